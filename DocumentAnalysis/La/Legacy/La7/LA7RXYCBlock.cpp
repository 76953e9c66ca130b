/*
 * Splits a page region into a tree of blocks and estimates the character height, line gap and word
 * gap of the text in them. A split builds two children, moves objects out of this block into the
 * child that holds them, re-estimates the children's statistics, hands out separators and then
 * adopts the children that received objects. The statistics build on one another: character height
 * first, then line gap, then word gap. The gap searches stop early, so they need objects ordered
 * by top. The column test compares a block with the leaves of the whole tree.
 */
#include "Legacy/La7/LA7RXYCBlock.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Export/RoundingDivisions.h"
#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "OxObj/Exception.h"

namespace LA7 {

namespace {

constexpr const char* SourceName = "LA7RXYCBlock";

constexpr std::uint32_t TextObjectMask = 0x1200;
constexpr std::uint32_t PictureBit = 0x1;
constexpr std::uint32_t InvertedBit = 0x800000;
constexpr std::uint32_t HorizontalSeparatorMask = 0x10000014;
constexpr std::uint32_t VerticalSeparatorMask = 0x20000028;
constexpr std::uint32_t PlainSeparatorMask = 0xc;
constexpr std::uint32_t VerticalRuleBit = 0x8;
constexpr std::uint32_t DashedRuleBit = 0x20;
constexpr std::uint32_t TransparentRuleBits = 0x8000000;
// A block where at most this share of the objects has a measured neighbour keeps
// its estimated word gap.
constexpr OxObj::rational fewMeasuredGaps(1, 20);

// The cast is unchecked, so the object and separator lists must hold old image objects.
const COldImageObject& Old(const CImageObject* object) { return *static_cast<const COldImageObject*>(object); }
bool IsText(const CImageObject* object) { return Old(object).ClassBits().HasAny(TextObjectMask); }

// The position of i weighted by the bins of [a, b], rounded with halves away from
// zero; a when the range holds nothing.
int RoundedMeanPosition(const CHisto& histogram, int a, int b) {
    std::int64_t weighted = 0;
    std::int64_t total = 0;
    for (int i = a; i <= b; i++) {
        weighted += static_cast<std::int64_t>(i) * histogram.Value(i);
        total += histogram.Value(i);
    }
    if (total <= 0) {
        return a;
    }
    // Half the total is added with the sign of the sum: a sum of 7 over 2 entries gives 8 / 2 = 4,
    // while -7 gives -8 / 2 = -4.
    return static_cast<int>(weighted > 0 ? (weighted + total / 2) / total : (weighted - total / 2) / total);
}

// Rectangles that merely share an edge do not intersect here.
bool IntersectStrictly(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Adds up the leaves under the node, so that area / heights is their mean width weighted by
// height. Leaves of 100x300 and 200x100 give 50000 / 400 = 125.
void SumLeafAreas(const CRXYCBlock& node, std::int64_t& area, std::int64_t& heights) {
    if (!node.HasChildren()) {
        area += static_cast<std::int64_t>(node.Width()) * node.Height();
        heights += node.Height();
        return;
    }
    for (const CRXYCBlock* child = node.First(); child != nullptr; child = child->Next()) {
        SumLeafAreas(*child, area, heights);
    }
}

// Sums again over the leaves whose width differs from the given one by less than the tolerance.
// The weighted sum divided by the area gives their mean character height, with large leaves
// counting more.
void SumSimilarLeafAreas(const CRXYCBlock& node, std::int64_t width, int tolerance, std::int64_t& area,
                         std::int64_t& heights, std::int64_t& weighted) {
    if (!node.HasChildren()) {
        if (std::llabs(node.Width() - width) < tolerance) {
            const std::int64_t leafArea = static_cast<std::int64_t>(node.Width()) * node.Height();
            area += leafArea;
            heights += node.Height();
            weighted += leafArea * node.charHeight;
        }
        return;
    }
    for (const CRXYCBlock* child = node.First(); child != nullptr; child = child->Next()) {
        SumSimilarLeafAreas(*child, width, tolerance, area, heights, weighted);
    }
}

} // namespace

CRXYCBlock::CRXYCBlock(const CRXYCBlock* parent)
    : CRectangularArea(parent->Rect()), invertedFlag(parent->invertedFlag), cellRect(parent->cellRect),
      rightLimit(parent->rightLimit) {}

CRXYCBlock::CRXYCBlock(const CRectangularArea& rect) : CRectangularArea(rect), cellRect(rect), rightLimit(rect.right) {}

bool CRXYCBlock::HoldsEnoughOf(const CRectangularArea& objectRect, const OxObj::rational& fraction) const {
    // An inverted reach would make the intersection below meaningless; whoever moves the right
    // edge must keep the limit at or beyond it.
    if (rightLimit < right) {
        OX_INTERNAL_ERROR_AT(SourceName, 227);
    }
    const CRectangularArea reach(left, top, rightLimit, bottom);
    const CRectangularArea inside = CRectangularArea::IntersectionOf(reach, objectRect);
    if (inside.IsEmpty()) {
        return false;
    }
    const std::int64_t area = objectRect.Area();
    const std::int64_t outside = area - inside.Area();
    // Cross-multiplied to stay in integers. With a fraction of 1/4, an object of area 100 may have
    // 25 outside the block, but not 26.
    return outside == 0 || outside * fraction.denominator <= area * fraction.numerator;
}

// Takes the mean height of the text objects weighted by width, rounded up, so that wide words
// outweigh small marks. Objects of 30x10 and 10x20 give 500 / 40, hence 13.
void CRXYCBlock::EstimateCharHeight(int defaultHeight) {
    std::int64_t area = 0;
    std::int64_t widths = 0;
    for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (IsText(o)) {
            area += static_cast<std::int64_t>(o->Width()) * o->Height();
            widths += o->Width();
        }
    }
    charHeight = widths == 0 ? defaultHeight : static_cast<int>(DivideCeiling(area, widths));
}

// Pairs a text object with the next one in the list that overlaps it horizontally and is less than
// twice as high or low, and records the vertical distance between them.
OxObj::rational CRXYCBlock::CollectLineGaps(CHisto& histogram) const {
    int n = 0;
    int counted = 0;
    for (const CImageObject* a = objects.First(); a != nullptr; a = CImageObjectList::Next(a)) {
        n++;
        if (!IsText(a)) {
            continue;
        }
        const CImageObject* b = nullptr;
        const int stopTop = a->bottom + 8 * a->Height();
        for (const CImageObject* x = CImageObjectList::Next(a); x != nullptr; x = CImageObjectList::Next(x)) {
            // The list is ordered by top, so nothing later can be nearer than eight heights. The
            // object that ends the search still serves as the neighbour, whether or not it is
            // text, and yields a gap of at least eight heights.
            if (x->top >= stopTop) {
                b = x;
                break;
            }
            if (IsText(x) && a->Height() < 2 * x->Height() && x->Height() < 2 * a->Height() && a->left < x->right &&
                x->left < a->right) {
                b = x;
                break;
            }
        }
        // Objects that share rows stand side by side and have no line gap between them.
        if (b == nullptr || (a->top < b->bottom && b->top < a->bottom)) {
            continue;
        }
        const int gap = std::max(b->top - a->bottom, a->top - b->bottom);
        if (gap < histogram.Last()) {
            histogram.Bin(std::max(gap, histogram.First()))++;
            counted++;
        }
    }
    return OxObj::rational(counted, std::max(n, 1));
}

// Looks for the first group of gaps that holds more than half of those measured and sets the line
// gap at its far edge or somewhat beyond its centre. Needs the character height, which bounds the
// histogram.
void CRXYCBlock::EstimateLineGap(int defaultGap) {
    const int last = std::min(8 * charHeight, Height() / 2);
    if (last <= 0) {
        lineGap = defaultGap;
        return;
    }
    CHisto histogram(0, last);
    CollectLineGaps(histogram);
    const int first = histogram.First();
    const std::int64_t total = histogram.SumRange(first, last);
    int i = first;
    for (;;) {
        int g = i;
        // Climbs while the bins do not fall; equal neighbours count as climbing, so a plateau is
        // crossed whole.
        while (g < last && !(histogram.Value(g + 1) < histogram.Value(g))) {
            g++;
        }
        i = g + 1;
        int h = 0;
        for (int k = first; k <= i; k++) {
            h = std::max(h, histogram.Value(k));
        }
        // Follows the falling side until a bin drops to a tenth of the highest bin so far. A
        // higher bin met on the way raises that threshold.
        while (histogram.Value(i) > h / 10 && i < last) {
            h = std::max(h, histogram.Value(i));
            i++;
        }
        // A group with half the gaps or fewer is taken as a side peak, and the search goes on to
        // the next rise with the earlier bins still included.
        if (histogram.SumRange(first, i) > total / 2) {
            const int peak = histogram.FindMaximumIndex(first, i) * 12 / 10;
            const int mean = RoundedMeanPosition(histogram, first, i) * 14 / 10;
            // With the peak at 10, the mean at 11 and the group ending before bin 14, the
            // candidates are 12, 15 and 13, and the line gap becomes 15.
            lineGap = std::max(std::max(peak, mean), i - 1);
            return;
        }
        if (i >= last) {
            lineGap = defaultGap;
            return;
        }
    }
}

// Tests the joint rectangle of the pair against vertical rules, passing over those that carry all
// the transparent bits. The cursor moves forward for good: a separator ending above this pair also
// ends above later pairs, because the objects come in order of top.
bool CRXYCBlock::NoSeparatorBetween(const CRectangularArea& b, const CRectangularArea& a) {
    const CRectangularArea u = CRectangularArea::UnionOf(a, b);
    while (separatorCursor != nullptr && separatorCursor->bottom < u.top) {
        separatorCursor = CImageObjectList::Next(separatorCursor);
    }
    for (const CImageObject* s = separatorCursor; s != nullptr && s->top < u.bottom; s = CImageObjectList::Next(s)) {
        const CImageObjectClassBits bits = Old(s).ClassBits();
        if (bits.HasAny(VerticalRuleBit) && !bits.HasAll(TransparentRuleBits) && IntersectStrictly(*s, u)) {
            return false;
        }
    }
    return true;
}

// Measures for a text object the nearest horizontal gap to a later text object on its row. The
// current word gap must be set beforehand, since it bounds both the search and the gaps that are
// recorded.
OxObj::rational CRXYCBlock::CollectWordGaps(CHisto& histogram) {
    const int limit = std::min(histogram.Last(), 4 * wordGap);
    separatorCursor = separators.First();
    int n = 0;
    int counted = 0;
    for (const CImageObject* a = objects.First(); a != nullptr; a = CImageObjectList::Next(a)) {
        n++;
        // Text wider than half the block gets no measurement and, in the inner loop, serves as no
        // neighbour.
        if (!IsText(a) || Width() < 2 * a->Width()) {
            continue;
        }
        int best = -1;
        // An object starting at or below the middle of this one belongs to a lower row; the order
        // by top lets the search end there.
        for (const CImageObject* b = CImageObjectList::Next(a); b != nullptr && b->top < a->top + a->Height() / 2;
             b = CImageObjectList::Next(b)) {
            if (!IsText(b) || b->Width() > Width() / 2) {
                continue;
            }
            const int gap = std::max(b->left - a->right, a->left - b->right);
            if (gap > 0 && (best < 0 || gap < best) && NoSeparatorBetween(*b, *a)) {
                best = gap;
                // A gap below the current word gap is close enough, so the rest of the row is not
                // searched for a smaller one.
                if (best < wordGap) {
                    break;
                }
            }
        }
        if (best >= 0 && best < limit) {
            histogram.Bin(std::max(std::min(best, histogram.Last()), histogram.First()))++;
            counted++;
        }
    }
    // The cursor is valid only for this pass; cleared, it cannot point at a separator that is
    // later moved or deleted.
    separatorCursor = nullptr;
    return OxObj::rational(counted, std::max(n, 1));
}

// Skips the first twenty-fifth of an inch, then takes the first filled bin. At 300 dpi the search
// starts at bin 12, and a first gap of 20 gives 26. With no filled bin the result is the last
// index.
int CRXYCBlock::FindFirstGapEnd(const CHisto& histogram) {
    const int s = histogram.First() + ScaleByResolution(1, 25);
    int i = s;
    while (i <= histogram.Last() && histogram.Value(i) <= 0) {
        i++;
    }
    return std::min(i * 13 / 10, histogram.Last());
}

int CRXYCBlock::FindGapValley(const CHisto& histogram) {
    const int last = histogram.Last();
    const int s = histogram.First() + ScaleByResolution(1, 25);
    // The added one keeps the threshold above zero, so that a stretch of empty bins, which also
    // passes the peak test below, is rejected.
    const std::int64_t quarter = histogram.SumRange(s, last) / 4 + 1;
    const auto bin = [&](int i) { return histogram.Value(i); };
    for (int j = s + 1; j < last - 1; j++) {
        if (!(bin(j) >= bin(j - 1) && bin(j) >= bin(j + 1))) {
            continue;
        }
        const int third = bin(j) / 3;
        int k = j + 1;
        // Walks right to the foot of the peak: an empty bin, or a local low below a third of the
        // peak. The next loop does the same to the left.
        while (k < last - 1) {
            if ((bin(k - 1) >= bin(k) && bin(k) < bin(k + 1) && bin(k) < third) || bin(k) < 1) {
                break;
            }
            k++;
        }
        int g = j;
        while (g >= s) {
            if ((bin(g) < bin(g - 1) && bin(g) < bin(g + 1) && bin(g) < third) || bin(g) == 0) {
                break;
            }
            g--;
        }
        // Reaching the end means the peak has no foot on the right; a peak with no more than the
        // quarter threshold is too weak. Either way the next local maximum is tried.
        if (k == last - 1 || histogram.SumRange(g, k) <= quarter) {
            continue;
        }
        int t = std::min(last, histogram.FindMaximumIndex(g, k) * 13 / 10);
        t = std::max(t, k);
        // Mean and peak cap the result so that a long tail cannot stretch it. With the peak at 20,
        // its foot at 24 and the mean at 18, the value is 26, under the caps of 38 and 42.
        t = std::min(t, RoundedMeanPosition(histogram, s, t) * 17 / 8);
        return std::min(t, histogram.FindMaximumIndex(s, t) * 17 / 8);
    }
    return 0;
}

void CRXYCBlock::EstimateWordGap(int minimum) {
    // A first guess from the other two statistics, needed before gaps are collected. Line gap 20,
    // character height 30 and minimum 24 give max(25, 21, 18) = 25.
    wordGap = std::max(std::max((lineGap + charHeight) / 2, lineGap * 17 / 16), minimum * 3 / 4);
    CHisto histogram(0, std::max(0, std::min(8 * charHeight, Width())));
    const OxObj::rational share = CollectWordGaps(histogram);
    if (share <= fewMeasuredGaps) {
        wordGap = std::max(wordGap, minimum);
        return;
    }
    int end = FindGapValley(histogram);
    if (end == 0) {
        end = std::max(FindFirstGapEnd(histogram), minimum);
    }
    // Caps the measured value at two character heights; the first guess still wins if it is
    // larger.
    end = std::min(end, 2 * charHeight);
    wordGap = std::max(end, wordGap);
}

void CRXYCBlock::WidenWordGapForDashedRules() {
    int narrowest = 32767;
    for (const CImageObject* s = separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (Old(s).ClassBits().HasAny(DashedRuleBit)) {
            narrowest = std::min(narrowest, s->Width());
        }
    }
    // With character height 20 and a narrowest dashed rule of 24, the word gap is raised to at
    // least min(18, 30) = 18. Without dashed rules the start value of 32767 normally fails this
    // test.
    if (narrowest < 4 * charHeight) {
        wordGap = std::max(wordGap, std::min(narrowest * 3 / 4, charHeight * 3 / 2));
    }
}

// Zero width or height passes; a coordinate at the 16-bit maximum or swapped sides do not. The
// line argument only identifies the check in the error.
void CRXYCBlock::CheckChildRect(const CRXYCBlock& child, int line) {
    const int maximum = 32767;
    if (child.left == maximum || child.top == maximum || child.right == maximum || child.bottom == maximum ||
        child.right < child.left || child.bottom < child.top) {
        OX_INTERNAL_ERROR_AT(SourceName, line);
    }
}

// Needed above all for a child built from a bare rectangle, whose constructor leaves the inverted
// flag and rotation at their defaults.
CRXYCBlock* CRXYCBlock::NewChild(CRXYCBlock* child) const {
    child->rotation = rotation;
    child->invertedFlag = invertedFlag;
    return child;
}

bool CRXYCBlock::SplitAtCut(const OxObj::rational& fraction) {
    if (cutDirection == NoCut) {
        OX_INTERNAL_ERROR_AT(SourceName, 139);
        return false;
    }
    // The pointers own the children until adoption, so an exception in between frees them.
    std::unique_ptr<CRXYCBlock> firstChild(NewChild(new CRXYCBlock(this)));
    std::unique_ptr<CRXYCBlock> secondChild(NewChild(new CRXYCBlock(this)));
    CRXYCBlock* first = firstChild.get();
    CRXYCBlock* second = secondChild.get();
    const auto at = static_cast<std::int16_t>(cutPosition);
    if (cutDirection == CutAlongVerticalLine) {
        second->left = second->cellRect.left = at;
        first->right = first->cellRect.right = at;
        // Without this the first child would keep the parent's limit and go on claiming objects
        // beyond the cut. The second child keeps the parent's limit on purpose of its own right
        // edge.
        first->rightLimit = first->right;
    } else {
        second->top = second->cellRect.top = at;
        first->bottom = first->cellRect.bottom = at;
    }
    CheckChildRect(*first, 152);
    CheckChildRect(*second, 153);
    // Each child's rows are narrowed to its text, with a margin of a tenth of an inch.
    const int margin = ScaleByResolution(1, 10);
    // Must run while the objects are still in this block, and before they are distributed, because
    // the rows decide which child holds an object. The rows can only shrink, and the cell
    // rectangle keeps the full area.
    for (CRXYCBlock* child : {first, second}) {
        const CRectangularArea text = BoundingRectOfClassInside(objects, *child, TextObjectMask);
        if (!text.IsEmpty()) {
            child->top = static_cast<std::int16_t>(std::max<int>(child->top, text.top - margin));
            child->bottom = static_cast<std::int16_t>(std::min<int>(child->bottom, text.bottom + margin));
        }
    }
    DistributeObjects(*first, *second, fraction, false);
    DistributeSeparators(*first, *second, false);
    return AdoptChildren(firstChild.release(), secondChild.release());
}

bool CRXYCBlock::SplitOffRect(const CRectangularArea& rect, const OxObj::rational& fraction) {
    std::unique_ptr<CRXYCBlock> firstChild(NewChild(new CRXYCBlock(rect)));
    // The second child keeps the whole rectangle of this block and so overlaps the first; for that
    // reason the first has precedence in both distributions below.
    std::unique_ptr<CRXYCBlock> secondChild(NewChild(new CRXYCBlock(this)));
    CRXYCBlock* first = firstChild.get();
    CRXYCBlock* second = secondChild.get();
    CheckChildRect(*first, 180);
    CheckChildRect(*second, 181);
    DistributeObjects(*first, *second, fraction, true);
    DistributeSeparators(*first, *second, true);
    return AdoptChildren(firstChild.release(), secondChild.release());
}

// Moves an object to the child that holds enough of it. One held by neither child stays in this
// block, as does one held by both unless the first is preferred.
void CRXYCBlock::DistributeObjects(CRXYCBlock& first, CRXYCBlock& second, const OxObj::rational& fraction,
                                   bool preferFirst) {
    CImageObject* o = objects.First();
    while (o != nullptr) {
        // The successor is read before the object is detached, since detaching it breaks its link
        // to this list.
        CImageObject* following = CImageObjectList::Next(o);
        const bool a = first.HoldsEnoughOf(*o, fraction);
        const bool b = second.HoldsEnoughOf(*o, fraction);
        if (a && (!b || preferFirst)) {
            o->Detach();
            first.objects.AddLast(o);
        } else if (b && !a) {
            o->Detach();
            second.objects.AddLast(o);
        }
        o = following;
    }
    for (CRXYCBlock* child : {&first, &second}) {
        // The order matters: the line gap uses the new character height, and the word gap uses
        // both. The values of this block serve as fallbacks.
        child->EstimateCharHeight(charHeight);
        child->EstimateLineGap(lineGap);
        child->EstimateWordGap(wordGap);
        // The estimate alone may fall below the parent's word gap; after a cut between rows the
        // child may not join words less readily than its parent.
        if (cutDirection == CutAlongHorizontalLine) {
            child->wordGap = std::max(wordGap, child->wordGap);
        }
    }
}

// Gives a separator to the children it runs along. Must follow the distribution of objects,
// because whether this block still has any decides between cloning and moving.
void CRXYCBlock::DistributeSeparators(CRXYCBlock& first, CRXYCBlock& second, bool preferFirst) {
    // The root, and a block that still has objects, keep their own separators and pass on clones.
    const bool keep = !(Parent() != nullptr && objects.IsEmpty());
    const int d = ScaleByResolution(1, 5);
    const auto runsAlong = [d](const CImageObject& s, const CRXYCBlock& q) {
        if (Old(&s).ClassBits().HasAny(HorizontalSeparatorMask)) {
            // A horizontal separator must reach more than a fifth of an inch into the block along
            // its length, while any overlap across it is enough. Vertical ones are tested with the
            // axes exchanged.
            return q.left + d < s.right && s.left < q.right - d && q.top < s.bottom && s.top < q.bottom;
        }
        return q.left < s.right && s.left < q.right && q.top + d < s.bottom && s.top < q.bottom - d;
    };
    CImageObject* s = separators.First();
    while (s != nullptr) {
        CImageObject* following = CImageObjectList::Next(s);
        if (Old(s).ClassBits().HasAny(PlainSeparatorMask)) {
            const bool inFirst = runsAlong(*s, first);
            const bool insideFirst = s->left >= first.left && s->top >= first.top && s->right <= first.right &&
                                     s->bottom <= first.bottom;
            const bool inSecond = (preferFirst && insideFirst) ? false : runsAlong(*s, second);
            // One object cannot be in two lists, so a separator that concerns both children is
            // cloned for each.
            const bool copy = keep || (inFirst && inSecond);
            for (CRXYCBlock* child : {inFirst ? &first : nullptr, inSecond ? &second : nullptr}) {
                if (child == nullptr) {
                    continue;
                }
                if (copy) {
                    child->separators.AddLast(s->Clone(false));
                } else {
                    s->Detach();
                    child->separators.AddLast(s);
                }
            }
        }
        s = following;
    }
}

// Takes ownership of both children: those with objects join the tree in order, empty ones are
// deleted.
bool CRXYCBlock::AdoptChildren(CRXYCBlock* first, CRXYCBlock* second) {
    CRXYCBlock* survivor = nullptr;
    int survivors = 0;
    for (CRXYCBlock* child : {first, second}) {
        if (child->objects.IsEmpty()) {
            delete child;
        } else {
            AddLast(child);
            survivor = child;
            survivors++;
        }
    }
    // With objects in one child only, the cut has parted nothing, so that child is marked final.
    if (survivors == 1) {
        survivor->finalFlag = true;
    }
    return survivors > 0;
}

bool CRXYCBlock::HasLargeObject() const {
    for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (Old(o).ClassBits().HasAny(PictureBit | InvertedBit) && o->MaxSide() > charHeight * 3 / 2) {
            return true;
        }
    }
    return false;
}

bool CRXYCBlock::HasInnerVerticalSeparator() const {
    // Separators lying wholly within one and a half character heights of the left or right edge
    // count as borders, not as inner ones.
    const int e = 3 * charHeight / 2;
    for (const CImageObject* s = separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        const CImageObjectClassBits bits = Old(s).ClassBits();
        if (bits.HasAny(VerticalSeparatorMask) && !bits.HasAll(TransparentRuleBits) && s->right > left + e &&
            s->left < right - e) {
            return true;
        }
    }
    return false;
}

// Compares the block with the leaves of the whole tree: their typical width is found first, then
// refined over leaves near that width, and the block must match the result in width and character
// height.
bool CRXYCBlock::IsRegularColumn() const {
    if (Width() < 10 * charHeight || HasLargeObject() || HasInnerVerticalSeparator() ||
        (Parent() != nullptr && Parent()->HasLargeObject())) {
        return false;
    }
    const CRXYCBlock* root = this;
    while (root->Parent() != nullptr) {
        root = root->Parent();
    }
    std::int64_t area = 0;
    std::int64_t heights = 0;
    SumLeafAreas(*root, area, heights);
    // Leaves stacked in one column add up to about the page height; more than one and a half times
    // that means columns side by side. Three columns of 2900 on a page 3000 high give 8700 against
    // 4500. Passing also ensures a nonzero divisor below.
    if (root->Height() * 3 / 2 >= heights) {
        return false;
    }
    const std::int64_t meanWidth = area / heights;
    std::int64_t area2 = 0;
    std::int64_t heights2 = 0;
    std::int64_t weighted = 0;
    SumSimilarLeafAreas(*root, meanWidth, 4 * root->charHeight, area2, heights2, weighted);
    // The leaves of similar width must again show several columns, and must cover at least a
    // quarter of the page.
    if (root->Height() * 3 / 2 >= heights2 || area2 < static_cast<std::int64_t>(root->Height()) * root->Width() / 4 ||
        area2 <= 0) {
        return false;
    }
    const std::int64_t c = weighted / area2;
    // The width tolerance is the larger of the two: a width of 800 and a character height of 30
    // give max(25, 120) = 120.
    const std::int64_t m = std::max<std::int64_t>(Width() / 32, 4 * c);
    if (std::llabs(Width() - area2 / heights2) >= m) {
        return false;
    }
    // The character height must differ by less than a quarter: for a typical 40, values from 31 to
    // 49 pass.
    return 4 * std::llabs(charHeight - c) < c;
}

} // namespace LA7
