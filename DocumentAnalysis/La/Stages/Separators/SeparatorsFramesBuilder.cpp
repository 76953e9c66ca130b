/*
 * Groups the vertical separators of one area into frames of four kinds: a facing pair, a pair
 * extended by one separator above and one below, a shifted pair, and a zigzag of three.
 * AddSeparators or AddSeparator must fill the lists first; BuildFrames then tries the kinds in a
 * fixed order and delivers the first that leaves a frame. The simple pairs are computed up front
 * because the extended frames grow out of them. The tests for text and for free space all go
 * through HasObjectsInside, which reads the object array given at construction.
 */
#include "Stages/Separators/SeparatorsFramesBuilder.h"

#include <algorithm>
#include <cstdlib>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Stages/Separators/SeparatorGeometry.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"

namespace {

int CentreX(const CImageObject* o) { return (o->left + o->right) / 2; }

// How an object rates itself: its letter quality, its quality, or certain for the
// kinds that carry no rating.
int RatingOf(const CImageObject* o) {
    // The kind alone decides the cast, so a kind may stand only beside the class that really
    // carries its rating. A rated kind missing from the list falls to the default and counts as
    // full content in HasObjectsInside.
    switch (o->Kind()) {
    case IOK_Simple:
    case IOK_NonRectangularSimple:
    case IOK_XText:
        return static_cast<const CWordImageObject*>(o)->GetLetterQuality();
    case IOK_InvertedZone:
    case IOK_BlackSeparator:
    case IOK_DottedSeparator:
    case IOK_GradientSeparator:
    case IOK_WhiteSeparator:
        return static_cast<const CQualifiedImageObject*>(o)->Quality();
    default:
        return CQuality::Maximum;
    }
}

// Signed: 100..300 against 250..500 gives 50, while 100..200 against 250..500 gives -50, the gap
// between them.
int VerticalOverlap(const CImageObject* a, const CImageObject* b) {
    return std::min(a->bottom, b->bottom) - std::max(a->top, b->top);
}

// Shared edges count as inside, so two equal rectangles each lie inside the other;
// RemoveContainedFrames relies on this to drop duplicates.
bool Inside(const CRectangularArea& inner, const CRectangularArea& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

// The constructors call this before they dereference their separators, so a failed condition must
// not return to them.
void CSeparatorsFrame::Check(bool condition) {
    if (!condition) {
        OX_INTERNAL_ERROR_AT("SeparatorsFramesBuilder", 0);
    }
}

// The frame reaches from the outer edge of one separator to the outer edge of the other, but only
// over the height they share: 100..900 and 120..880 give 120..880. The caller must pass them in
// left, right order.
CSimpleSeparatorsFrame::CSimpleSeparatorsFrame(CImageObject* left, CImageObject* right)
    : CSeparatorsFrame(1), leftSeparator(left), rightSeparator(right) {
    Check(left != nullptr && right != nullptr);
    *static_cast<CRectangularArea*>(this) = CRectangularArea(left->left, std::max(left->top, right->top), right->right,
                                                             std::min(left->bottom, right->bottom));
    Check(!IsEmpty());
}

void CSimpleSeparatorsFrame::GetSeparators(OxObj::CArray<CImageObject*>& separators) const {
    separators.Empty();
    separators.Add(leftSeparator);
    separators.Add(rightSeparator);
}

// Here the rectangle runs from the top of the upper separator to the bottom of the lower one. The
// height shared by the left and right separators is kept apart in commonTop and commonBottom,
// which BuildFrames tests against the area.
CExtendedSeparatorsFrame::CExtendedSeparatorsFrame(CImageObject* left, CImageObject* right, CImageObject* upper,
                                                   CImageObject* lower)
    : CSeparatorsFrame(2), leftSeparator(left), rightSeparator(right), upper(upper), lower(lower) {
    Check(left != nullptr && right != nullptr && upper != nullptr && lower != nullptr);
    commonTop = std::max(left->top, right->top);
    commonBottom = std::min(left->bottom, right->bottom);
    Check(commonTop < commonBottom);
    *static_cast<CRectangularArea*>(this) = CRectangularArea(left->left, upper->top, right->right, lower->bottom);
    Check(!IsEmpty());
}

void CExtendedSeparatorsFrame::GetSeparators(OxObj::CArray<CImageObject*>& separators) const {
    separators.Empty();
    separators.Add(leftSeparator);
    separators.Add(rightSeparator);
    separators.Add(upper);
    separators.Add(lower);
}

// The rectangle is the union of all three pieces, so it may be wider than any one of them. The
// bridge's own ends are kept because BuildFrames tests those, not the outer ends, against the
// area.
CZigzagSeparatorsFrame::CZigzagSeparatorsFrame(CImageObject* upper, CImageObject* bridge, CImageObject* lower)
    : CSeparatorsFrame(3), upper(upper), bridge(bridge), lower(lower) {
    Check(upper != nullptr && bridge != nullptr && lower != nullptr);
    bridgeTop = bridge->top;
    bridgeBottom = bridge->bottom;
    Check(bridgeTop < bridgeBottom);
    *static_cast<CRectangularArea*>(this) =
            CRectangularArea::UnionOf(CRectangularArea::UnionOf(*upper, *bridge), *lower);
    Check(!IsEmpty());
}

void CZigzagSeparatorsFrame::GetSeparators(OxObj::CArray<CImageObject*>& separators) const {
    separators.Empty();
    separators.Add(upper);
    separators.Add(bridge);
    separators.Add(lower);
}

// freeAbove and freeBelow are not further separators but the left and right ones again, named by
// role. That is why GetSeparators returns two entries. The rectangle covers the full reach of
// both, not just their common height.
CShiftedSeparatorsFrame::CShiftedSeparatorsFrame(CImageObject* left, CImageObject* right, CImageObject* freeAbove,
                                                 CImageObject* freeBelow)
    : CSeparatorsFrame(4), leftSeparator(left), rightSeparator(right), freeAbove(freeAbove), freeBelow(freeBelow) {
    Check(left != nullptr && right != nullptr && freeAbove != nullptr && freeBelow != nullptr);
    Check(freeAbove != freeBelow && (freeAbove == left || freeAbove == right) &&
          (freeBelow == left || freeBelow == right));
    commonTop = std::max(left->top, right->top);
    commonBottom = std::min(left->bottom, right->bottom);
    Check(commonTop < commonBottom);
    *static_cast<CRectangularArea*>(this) = CRectangularArea(left->left, std::min(left->top, right->top), right->right,
                                                             std::max(left->bottom, right->bottom));
    Check(!IsEmpty());
}

void CShiftedSeparatorsFrame::GetSeparators(OxObj::CArray<CImageObject*>& separators) const {
    separators.Empty();
    separators.Add(leftSeparator);
    separators.Add(rightSeparator);
}

CSeparatorsFramesBuilder::CSeparatorsFramesBuilder(const Rgn::CRegion& area,
                                                   const OxObj::CArray<CImageObject*>* objects, int resolution,
                                                   int unit)
    : area(area), objects(objects), resolution(resolution), unit(unit) {
    // areaRect is only the bounding box of the region; the strips above and below separators are
    // measured to its edges, even where the region itself is not rectangular.
    const OxObj::CRect bounds = area.GetBoundingRect();
    areaRect = CRectangularArea(bounds.left, bounds.top, bounds.right, bounds.bottom);
}

void CSeparatorsFramesBuilder::AddSeparators(const CImageObjectList& list) {
    for (CImageObject* o = list.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        AddSeparator(o);
    }
}

// Separators that do not lie mostly in the area are dropped silently, so a caller may pass a whole
// list unfiltered. The builders of frames read only the vertical list.
void CSeparatorsFramesBuilder::AddSeparator(CImageObject* object) {
    if (!LiesMostlyInArea(*object, areaRect, area)) {
        return;
    }
    (object->IsVertical() ? vertical : horizontal).Add(object);
}

// Both distances scale with L(): at 32 the gap unit is 24 and the near band is 2.
int CSeparatorsFramesBuilder::GapUnit() const { return DivideRounded(3 * L(), 4); }
int CSeparatorsFramesBuilder::NearBand() const { return DivideRounded(L(), 16); }

bool CSeparatorsFramesBuilder::HasObjectsInside(const CRectangularArea& rect) const {
    // An empty rectangle holds nothing. Callers depend on this: a separator that starts at the
    // area's top edge has an empty strip above it and so counts as free. Without an object array
    // nothing is ever found, and no simple pair can arise, since it needs content above or below.
    if (rect.IsEmpty() || objects == nullptr) {
        return false;
    }
    // Objects rated at the minimum are ignored, so they neither block a separator nor count as
    // text.
    return std::any_of(objects->begin(), objects->end(), [&](const CImageObject* o) {
        return RatingOf(o) > CQuality::Minimum && o->Rect().Intersects(rect);
    });
}

// Looks for content in a band on each side of the level y, leaving out the near band around it.
// With L() at 32 and y at 500 the bands are 476..498 and 502..524. Both must be hit, which one
// object reaching over the level does alone, while an object within 498..502 hits neither.
bool CSeparatorsFramesBuilder::IsTextAcross(int left, int right, int y) const {
    const int g = GapUnit(), n = NearBand();
    return HasObjectsInside(CRectangularArea(left, y - g, right, y - n)) &&
           HasObjectsInside(CRectangularArea(left, y + n, right, y + g));
}

bool CSeparatorsFramesBuilder::IsCrossedByText(const CRectangularArea& frame) const {
    return IsTextAcross(frame.left, frame.right, frame.top) || IsTextAcross(frame.left, frame.right, frame.bottom);
}

// Two verticals pair when they stand at least a gap unit apart and their tops and their bottoms
// nearly agree. The tolerance is also capped at a quarter of the shorter height: with L() at 32
// and heights of 400 and 200 it is 50 loose and 32 strict, so tops 40 apart pair only loosely.
bool CSeparatorsFramesBuilder::CanPairVerticals(const CImageObject* x, const CImageObject* y, bool strict) const {
    const int g = GapUnit();
    if (x == y || (x->left - g < y->right && y->left < x->right + g)) {
        return false;
    }
    const int c = std::min(strict ? L() : 2 * L(), std::min(x->Height(), y->Height()) / 4);
    return std::abs(x->top - y->top) <= c && std::abs(x->bottom - y->bottom) <= c;
}

// Collects the verticals with no content between the area's top and their own top, looking only at
// a strip as wide as the separator.
std::vector<CImageObject*> CSeparatorsFramesBuilder::FreeAbove() const {
    std::vector<CImageObject*> free;
    for (CImageObject* s : vertical) {
        if (!HasObjectsInside(CRectangularArea(s->left, areaRect.top, s->right, s->top))) {
            free.push_back(s);
        }
    }
    return free;
}

std::vector<CImageObject*> CSeparatorsFramesBuilder::FreeBelow() const {
    std::vector<CImageObject*> free;
    for (CImageObject* s : vertical) {
        if (!HasObjectsInside(CRectangularArea(s->left, s->bottom, s->right, areaRect.bottom))) {
            free.push_back(s);
        }
    }
    return free;
}

// Works greedily from the leftmost separator and tries partners from the far right inwards, so the
// widest acceptable pair wins. Each round removes at least the leftmost one, which ends the loop.
CSeparatorsFramesBuilder::CFrames CSeparatorsFramesBuilder::BuildSimpleHypotheses() const {
    std::vector<CImageObject*> copy(vertical.begin(), vertical.end());
    std::stable_sort(copy.begin(), copy.end(),
                     [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
    CFrames hypotheses;
    while (!copy.empty()) {
        CImageObject* p = copy.front();
        CImageObject* partner = nullptr;
        // Stops at index 1 because index 0 is the separator being paired.
        for (std::size_t k = copy.size(); k-- > 1;) {
            CImageObject* r = copy[k];
            if (!CanPairVerticals(p, r, false)) {
                continue;
            }
            const bool pLeft = CentreX(p) < CentreX(r);
            // The constructor's check for an empty rectangle holds here: tops and bottoms differ
            // by at most a quarter of the shorter height, so at least half of that height is
            // shared.
            auto frame = std::make_unique<CSimpleSeparatorsFrame>(pLeft ? p : r, pLeft ? r : p);
            const bool contentAbove =
                    HasObjectsInside(CRectangularArea(frame->left, areaRect.top, frame->right, frame->top));
            const bool contentBelow =
                    HasObjectsInside(CRectangularArea(frame->left, frame->bottom, frame->right, areaRect.bottom));
            // Text running across the top or bottom level means the pair does not bound a block of
            // its own. A pair with nothing above and nothing below it is passed over too.
            if (!IsCrossedByText(*frame) && (contentAbove || contentBelow)) {
                hypotheses.push_back(std::move(frame));
                partner = r;
                break;
            }
        }
        if (partner == nullptr) {
            copy.erase(copy.begin());
            continue;
        }
        // Besides the pair itself, every separator that could pair with either of them goes, so
        // inner dividers of the same height do not start frames of their own.
        copy.erase(std::remove_if(copy.begin(), copy.end(),
                                  [&](CImageObject* s) {
                                      return s == p || s == partner || CanPairVerticals(s, p, false) ||
                                             CanPairVerticals(s, partner, false);
                                  }),
                   copy.end());
    }
    return hypotheses;
}

// Looks, for each simple pair, for one vertical rising above it and one running below it, both
// within the pair's outer edges. The cast requires that the list holds simple frames only.
CSeparatorsFramesBuilder::CFrames CSeparatorsFramesBuilder::BuildExtendedHypotheses(const CFrames& simple) const {
    CFrames hypotheses;
    for (const auto& hypothesis : simple) {
        const CSimpleSeparatorsFrame& frame = static_cast<const CSimpleSeparatorsFrame&>(*hypothesis);
        CImageObject* x = frame.leftSeparator;
        CImageObject* y = frame.rightSeparator;
        const int t = std::min(2 * L(), std::min(x->Height(), y->Height()) / 4);
        std::vector<CImageObject*> uppers, lowers;
        for (CImageObject* r : vertical) {
            if (r == x || r == y || r->left < x->left || r->right > y->right) {
                continue;
            }
            // With the pair at 300..700 and L() at 32, t is 64: the upper separator must start at
            // 236 or higher and end within 236..636, so it may stop short of the pair or reach
            // down between its sides. It must also be free above.
            if (r->bottom >= x->top - t && r->bottom <= x->bottom - t && r->bottom >= y->top - t &&
                r->bottom <= y->bottom - t && r->top <= x->top - t && r->top <= y->top - t &&
                !HasObjectsInside(CRectangularArea(r->left, areaRect.top, r->right, r->top))) {
                uppers.push_back(r);
            }
            // The mirrored test: for the same pair the lower separator starts within 364..764 and
            // ends at 764 or below.
            if (r->top >= x->top + t && r->top <= x->bottom + t && r->top >= y->top + t && r->top <= y->bottom + t &&
                r->bottom >= x->bottom + t && r->bottom >= y->bottom + t &&
                !HasObjectsInside(CRectangularArea(r->left, r->bottom, r->right, areaRect.bottom))) {
                lowers.push_back(r);
            }
        }
        // Highest start first, and for the lower ones deepest end first, so the first that passes
        // below is the one reaching farthest out.
        std::stable_sort(uppers.begin(), uppers.end(),
                         [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; });
        std::stable_sort(lowers.begin(), lowers.end(),
                         [](const CImageObject* a, const CImageObject* b) { return a->bottom > b->bottom; });
        const int spanTop = std::max(x->top, y->top), spanBottom = std::min(x->bottom, y->bottom);
        CImageObject* upper = nullptr;
        for (CImageObject* r : uppers) {
            // Content between the upper separator and the pair's common height breaks the link. If
            // the separator already reaches into that height, the rectangle is empty and the test
            // passes.
            if (!HasObjectsInside(CRectangularArea(r->left, r->bottom, r->right, spanTop))) {
                upper = r;
                break;
            }
        }
        CImageObject* lower = nullptr;
        for (CImageObject* r : lowers) {
            if (!HasObjectsInside(CRectangularArea(r->left, spanBottom, r->right, r->top))) {
                lower = r;
                break;
            }
        }
        if (upper != nullptr && lower != nullptr) {
            hypotheses.push_back(std::make_unique<CExtendedSeparatorsFrame>(x, y, upper, lower));
        }
    }
    return hypotheses;
}

// Pairs a separator p, free above, with a separator q, free below, that starts and ends lower and
// stands well to the side. Each p takes the first fitting q from the end of the list, and that q
// is then removed, so neither role is filled twice by one separator.
CSeparatorsFramesBuilder::CFrames CSeparatorsFramesBuilder::BuildShiftedHypotheses() const {
    std::vector<CImageObject*> a = FreeAbove(), b = FreeBelow();
    CFrames hypotheses;
    const int g = GapUnit();
    for (std::size_t i = a.size(); i-- > 0;) {
        CImageObject* p = a[i];
        for (std::size_t k = b.size(); k-- > 0;) {
            CImageObject* q = b[k];
            const int t = std::min(2 * L(), std::min(p->Height(), q->Height()) / 4);
            const bool apart = !(p->left - 8 * g < q->right && q->left < p->right + 8 * g);
            const bool shifted = q->top >= p->top + t && q->bottom >= p->bottom + t;
            // Take p at 100..600 and q at 250..800 with L() at 32: t is 64, the shifts of 150 and
            // 200 pass, and the overlap of 350 exceeds 256, provided the narrower one is at most
            // 87 wide.
            const bool overlapping = VerticalOverlap(p, q) >= std::max(4 * std::min(p->Width(), q->Width()), 8 * L());
            if (p == q || !apart || !shifted || !overlapping) {
                continue;
            }
            const bool pLeft = CentreX(p) < CentreX(q);
            auto frame = std::make_unique<CShiftedSeparatorsFrame>(pLeft ? p : q, pLeft ? q : p, p, q);
            // The levels tested are q's top and p's bottom, the ends of the shared height, since
            // the outer ends belong to one separator alone.
            if (IsTextAcross(frame->left, frame->right, frame->commonTop) ||
                IsTextAcross(frame->left, frame->right, frame->commonBottom)) {
                continue;
            }
            hypotheses.push_back(std::move(frame));
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(k));
            break;
        }
    }
    return hypotheses;
}

// Finds the separator that links p above to q below, or null if there is none.
CImageObject* CSeparatorsFramesBuilder::FindZigzagBridge(CImageObject* p, CImageObject* q) const {
    const int f = std::min(2 * L(), std::min(p->Height(), q->Height()) / 4);
    const int g = GapUnit();
    std::vector<CImageObject*> candidates;
    for (CImageObject* r : vertical) {
        if (r == p || r == q) {
            continue;
        }
        // With p at 100..500, q at 600..1000 and L() at 32, f is 64: the bridge must start within
        // 164..536 and end within 564..936, so 480..620 fits. These bounds also force p to start
        // above q, which the caller's own test leaves open.
        if (!(r->top >= p->top + f && r->top <= p->bottom + f && r->bottom >= p->bottom + f &&
              r->bottom >= q->top - f && r->bottom <= q->bottom - f && r->top <= q->top - f)) {
            continue;
        }
        const int topLeft = std::min(p->left, r->left), topRight = std::max(p->right, r->right);
        const int bottomLeft = std::min(q->left, r->left), bottomRight = std::max(q->right, r->right);
        // A bridge end is crossed when there is content both just above and just below it, over
        // the width from the bridge to the separator it joins. One crossed end is enough to reject
        // the bridge.
        const bool crossedAtTop = HasObjectsInside(CRectangularArea(topLeft, r->top - g, topRight, r->top)) &&
                                  HasObjectsInside(CRectangularArea(topLeft, r->top, topRight, r->top + g));
        const bool crossedAtBottom =
                HasObjectsInside(CRectangularArea(bottomLeft, r->bottom, bottomRight, r->bottom + g)) &&
                HasObjectsInside(CRectangularArea(bottomLeft, r->bottom - g, bottomRight, r->bottom));
        if (!crossedAtTop && !crossedAtBottom) {
            candidates.push_back(r);
        }
    }
    if (candidates.empty()) {
        return nullptr;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
    const auto distance = [&](const CImageObject* r) {
        return std::abs(CentreX(r) - CentreX(p)) + std::abs(CentreX(r) - CentreX(q));
    };
    CImageObject* first = candidates.front();
    CImageObject* last = candidates.back();
    // Only the leftmost and rightmost candidates compete, and the one farther from both ends wins.
    // With centres p 200 and q 220, candidates at 150 and 300 score 120 and 180, so the right one
    // is taken; a tie goes to the left.
    return distance(last) > distance(first) ? last : first;
}

CSeparatorsFramesBuilder::CFrames CSeparatorsFramesBuilder::BuildZigzagHypotheses() const {
    std::vector<CImageObject*> a = FreeAbove(), b = FreeBelow();
    CFrames hypotheses;
    for (std::size_t i = a.size(); i-- > 0;) {
        CImageObject* p = a[i];
        for (std::size_t k = b.size(); k-- > 0;) {
            CImageObject* q = b[k];
            const int w = std::min(2 * L(), std::min(p->Width(), q->Width()));
            // The two must not share any height and must lie almost on one line: with widths 6 and
            // 8 the sideways gap has to be under 6, if 2 * L() is larger.
            const bool stacked = p != q && !(p->top < q->bottom && q->top < p->bottom) && p->left - w < q->right &&
                                 q->left < p->right + w;
            if (!stacked) {
                continue;
            }
            CImageObject* bridge = FindZigzagBridge(p, q);
            if (bridge == nullptr) {
                continue;
            }
            hypotheses.push_back(std::make_unique<CZigzagSeparatorsFrame>(p, bridge, q));
            b.erase(b.begin() + static_cast<std::ptrdiff_t>(k));
            break;
        }
    }
    return hypotheses;
}

// Keeps the outermost frames. Of two equal rectangles the later one is erased, because that case
// is tested first.
void CSeparatorsFramesBuilder::RemoveContainedFrames(CFrames& frames) {
    std::size_t i = 0;
    while (i < frames.size()) {
        bool restart = false;
        for (std::size_t k = frames.size(); k-- > i + 1;) {
            if (Inside(*frames[k], *frames[i])) {
                frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(k));
            } else if (Inside(*frames[i], *frames[k])) {
                frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(i));
                // Index i now holds the next frame, so it must be compared afresh without
                // advancing.
                restart = true;
                break;
            }
        }
        if (!restart) {
            i++;
        }
    }
}

// Leaves frames whose horizontal ranges are disjoint; two frames one above the other still
// compete, as height is not looked at. The larger area stays, and on equal areas the later frame
// does.
void CSeparatorsFramesBuilder::RemoveOverlappingFrames(CFrames& frames) {
    std::size_t i = 0;
    while (i < frames.size()) {
        bool restart = false;
        for (std::size_t k = frames.size(); k-- > i + 1;) {
            const CSeparatorsFrame& a = *frames[i];
            const CSeparatorsFrame& b = *frames[k];
            if (!(a.left < b.right && b.left < a.right)) {
                continue;
            }
            if (b.Area() >= a.Area()) {
                frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(i));
                restart = true;
                break;
            }
            frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(k));
        }
        if (!restart) {
            i++;
        }
    }
}

// Returns the number of the delivered kind, or 0 with an empty output. The mask only permits
// kinds; the order is extended, shifted, zigzag, then simple, and kinds are never mixed in one
// result.
int CSeparatorsFramesBuilder::BuildFrames(OxObj::CArray<CSeparatorsFrame*>& output, int mask) const {
    // The output owns its frames: those from an earlier call are deleted here, so pointers kept
    // from it become invalid.
    for (CSeparatorsFrame* frame : output) {
        delete frame;
    }
    output.Empty();
    const CFrames simple = BuildSimpleHypotheses();
    // Releasing hands each frame over to the output; frames not delivered are freed with their
    // vector.
    const auto deliver = [&](CFrames& frames, int kind) {
        for (auto& frame : frames) {
            output.Add(frame.release());
        }
        return kind;
    };
    // The comparison is strict, so a span that touches the area's top or bottom edge is refused.
    const auto spanInside = [&](int top, int bottom) { return areaRect.top < top && bottom < areaRect.bottom; };
    if ((mask & ExtendedFramesMask) != 0) {
        CFrames frames = BuildExtendedHypotheses(simple);
        RemoveOverlappingFrames(frames);
        // Runs after the overlap pass, so a frame refused here has already displaced the smaller
        // ones beside it; swapping the two steps would change the result.
        frames.erase(std::remove_if(frames.begin(), frames.end(),
                                    [&](const auto& f) {
                                        const auto& e = static_cast<const CExtendedSeparatorsFrame&>(*f);
                                        return !spanInside(e.commonTop, e.commonBottom);
                                    }),
                     frames.end());
        if (!frames.empty()) {
            return deliver(frames, 2);
        }
    }
    if ((mask & ShiftedFramesMask) != 0) {
        CFrames frames = BuildShiftedHypotheses();
        RemoveOverlappingFrames(frames);
        frames.erase(std::remove_if(frames.begin(), frames.end(),
                                    [&](const auto& f) {
                                        const auto& s = static_cast<const CShiftedSeparatorsFrame&>(*f);
                                        return !spanInside(s.commonTop, s.commonBottom);
                                    }),
                     frames.end());
        if (!frames.empty()) {
            return deliver(frames, 4);
        }
    }
    if ((mask & ZigzagFramesMask) != 0) {
        CFrames frames = BuildZigzagHypotheses();
        RemoveOverlappingFrames(frames);
        frames.erase(std::remove_if(frames.begin(), frames.end(),
                                    [&](const auto& f) {
                                        const auto& z = static_cast<const CZigzagSeparatorsFrame&>(*f);
                                        return !spanInside(z.bridgeTop, z.bridgeBottom);
                                    }),
                     frames.end());
        if (!frames.empty()) {
            return deliver(frames, 3);
        }
    }
    if ((mask & SimpleFramesMask) != 0) {
        CFrames frames;
        for (const auto& hypothesis : simple) {
            const auto& s = static_cast<const CSimpleSeparatorsFrame&>(*hypothesis);
            // The hypotheses were paired loosely to give the extended frames more to start from;
            // to be delivered as they are, pairs must meet the strict tolerance.
            if (CanPairVerticals(s.leftSeparator, s.rightSeparator, true)) {
                frames.push_back(std::make_unique<CSimpleSeparatorsFrame>(s.leftSeparator, s.rightSeparator));
            }
        }
        // Only nested frames are removed here, so simple frames that merely overlap sideways can
        // be delivered together.
        RemoveContainedFrames(frames);
        if (!frames.empty()) {
            return deliver(frames, 1);
        }
    }
    return 0;
}
