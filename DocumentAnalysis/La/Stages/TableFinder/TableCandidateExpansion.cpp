// The growth of table candidates along the page's ruling lines: sideways to where
// horizontal rules end, up and down to where vertical rules end, along white
// separators, and every grown rectangle analysed again as a new candidate.

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "Page/Interpretation/WordQualities.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Stages/TableFinder/TableObjectExtractor.h"
#include "Stages/Tables/TableAnalyzer.h"

namespace {

// When a grown rectangle is compared with those already tried, the near tolerance applies along
// the direction of growth and the far one across it. A rectangle grown sideways is therefore new
// once its left or right side differs by more than 3 points, while its top or bottom must differ
// by more than 7.
const int farTolerancePoints = 7;
const int nearTolerancePoints = 3;

int Dpi(const CExtractedImageObjects& objects) { return objects.ExtractionResolution(); }

} // namespace

void CTableObjectExtractor::ExpandHorizontally(CRectangularAreaArray& tried, CTableObjectCandidateArray& out) {
    ExpandAlongRules(tried, out, false);
}

// Growth by vertical rules needs column mode; without it nothing is grown and neither array
// changes.
void CTableObjectExtractor::ExpandVertically(CRectangularAreaArray& tried, CTableObjectCandidateArray& out) {
    if (!columnMode) {
        OX_INTERNAL_ERROR_AT("TableObjectExtractor", 2139);
        return;
    }
    ExpandAlongRules(tried, out, true);
}

// Every candidate grown along the rules of one direction, and then, while the budget
// allows, every candidate and every grown one by columns (horizontal rules) or rows.
void CTableObjectExtractor::ExpandAlongRules(CRectangularAreaArray& tried, CTableObjectCandidateArray& out,
                                             bool vertical) {
    // Holds the results apart from the source list, so a candidate grown here is not grown along
    // the rules a second time in the same pass.
    CTableObjectCandidateArray grown;
    for (int i = 0; i < candidates.Size(); i++) {
        if (vertical) {
            ExtendAlongVerticalRules(*candidates[i], tried, grown);
        } else {
            ExtendAlongHorizontalRules(*candidates[i], tried, grown);
        }
    }
    // Both filters run before the second pass, so a rejected rectangle does not become a seed for
    // the column or row expansion.
    RemoveOutsideRegion(grown);
    RemoveLowQuality(grown);
    // The budget limits only the second pass: at 256 made candidates the rectangles grown along
    // rules are still handed over, but no column or row expansion starts.
    if (madeCount >= 256) {
        MoveCandidates(grown, out);
        return;
    }
    // The second pass reads grown while it runs, so its results go to a list of their own; adding
    // them to grown would make the loop feed on its own output.
    CTableObjectCandidateArray more;
    for (const CTableObjectCandidateArray* list : {&candidates, &grown}) {
        for (int i = 0; i < list->Size(); i++) {
            if (vertical) {
                ExpandRows(*(*list)[i], tried, more);
            } else {
                ExpandColumns(*(*list)[i], tried, more);
            }
        }
    }
    RemoveLowQuality(more);
    MoveCandidates(grown, out);
    MoveCandidates(more, out);
}

// Grows upwards and downwards only, with the white separators as the sole source of ends, and has
// no second pass by rows. Like the vertical expansion it needs column mode.
void CTableObjectExtractor::ExpandByWhiteSeparators(CRectangularAreaArray& tried, CTableObjectCandidateArray& out) {
    if (!columnMode) {
        OX_INTERNAL_ERROR_AT("TableObjectExtractor", 2172);
        return;
    }
    CTableObjectCandidateArray grown;
    for (int i = 0; i < candidates.Size(); i++) {
        ExtendAlongVerticalRules(*candidates[i], tried, grown, true);
    }
    RemoveOutsideRegion(grown);
    RemoveLowQuality(grown);
    MoveCandidates(grown, out);
}

// Tries both orders of growth for each source candidate: sideways and then up and down, and up and
// down and then sideways. The quality filter runs after each step, so weak results do not seed the
// next one, whereas the region filter runs once on the final collection.
void CTableObjectExtractor::ExpandBySeparators(CTableObjectCandidateArray& from, CRectangularAreaArray& tried,
                                               CTableObjectCandidateArray& out) {
    CTableObjectCandidateArray expanded;
    for (int i = 0; i < from.Size(); i++) {
        CTableObjectCandidate& c = *from[i];
        CTableObjectCandidateArray horizontal;
        ExtendAlongHorizontalRules(c, tried, horizontal);
        RemoveLowQuality(horizontal);
        CTableObjectCandidateArray vertical;
        ExtendAlongVerticalRules(c, tried, vertical);
        // Adds the sideways results grown vertically to the candidate's own vertical growth, so
        // the list holds rectangles of one and of two steps.
        for (int k = 0; k < horizontal.Size(); k++) {
            ExtendAlongVerticalRules(*horizontal[k], tried, vertical);
        }
        RemoveLowQuality(vertical);
        // The list is used again for the next round, so its first results must be moved out before
        // the loop below adds to it.
        MoveCandidates(horizontal, expanded);
        // Since the vertical list also holds rectangles that began with a sideways step, some of
        // the results here have gone through three steps: sideways, vertical and sideways again.
        for (int k = 0; k < vertical.Size(); k++) {
            ExtendAlongHorizontalRules(*vertical[k], tried, horizontal);
        }
        RemoveLowQuality(horizontal);
        MoveCandidates(horizontal, expanded);
        MoveCandidates(vertical, expanded);
    }
    RemoveOutsideRegion(expanded);
    MoveCandidates(expanded, out);
}

// Growth on both sides at once is preferred; the left and the right side are tried singly only
// when the rules give no common rectangle for both.
void CTableObjectExtractor::ExtendAlongHorizontalRules(CTableObjectCandidate& c, CRectangularAreaArray& tried,
                                                       CTableObjectCandidateArray& out) {
    CExtractedImageObjects& objects = Objects();
    OxObj::CArray<CImageObject*> rules;
    // The three kinds of rule are pooled, so the end of a black rule and that of a dotted one can
    // support the same new edge.
    CollectSeparatorsAcross(c.Rect(), objects.BlackSeparators(), false, rules);
    CollectSeparatorsAcross(c.Rect(), objects.DottedSeparators(), false, rules);
    CollectSeparatorsAcross(c.Rect(), objects.GradientSeparators(), false, rules);
    const CRectangularArea both = WidenToRuleEnds(c, rules, true, true);
    if (!both.IsEmpty()) {
        if (CTableObjectCandidate* grown = TryExpandedRect(both, c, tried, true)) {
            out.Add(grown);
        }
        // Leaves even when the two-sided rectangle was already known or scored too low: the single
        // sides replace a missing rectangle, not a rejected one.
        return;
    }
    for (int side = 0; side < 2; side++) {
        const CRectangularArea one = WidenToRuleEnds(c, rules, side == 0, side == 1);
        if (!one.IsEmpty()) {
            if (CTableObjectCandidate* grown = TryExpandedRect(one, c, tried, true)) {
                out.Add(grown);
            }
        }
    }
}

// The vertical counterpart of the horizontal growth, with the same preference for both sides.
// White separators are used alone and not mixed with the drawn rules.
void CTableObjectExtractor::ExtendAlongVerticalRules(CTableObjectCandidate& c, CRectangularAreaArray& tried,
                                                     CTableObjectCandidateArray& out, bool whiteSeparators) {
    CExtractedImageObjects& objects = Objects();
    OxObj::CArray<CImageObject*> rules;
    if (whiteSeparators) {
        CollectSeparatorsAcross(c.Rect(), objects.WhiteSeparators(), true, rules);
    } else {
        CollectSeparatorsAcross(c.Rect(), objects.BlackSeparators(), true, rules);
        CollectSeparatorsAcross(c.Rect(), objects.DottedSeparators(), true, rules);
        CollectSeparatorsAcross(c.Rect(), objects.GradientSeparators(), true, rules);
    }
    const CRectangularArea both = HeightenToRuleEnds(c, rules, true, true);
    if (!both.IsEmpty()) {
        if (CTableObjectCandidate* grown = TryExpandedRect(both, c, tried, false)) {
            out.Add(grown);
        }
        return;
    }
    for (int side = 0; side < 2; side++) {
        const CRectangularArea one = HeightenToRuleEnds(c, rules, side == 0, side == 1);
        if (!one.IsEmpty()) {
            if (CTableObjectCandidate* grown = TryExpandedRect(one, c, tried, false)) {
                out.Add(grown);
            }
        }
    }
}

// Keeps the separators of one direction that lie within the rectangle across their thickness and
// share more than 4 points of length with it. They may run far beyond it lengthwise, and those
// overhanging ends are what the growth looks for.
void CTableObjectExtractor::CollectSeparatorsAcross(const CRectangularArea& rect, const CImageObjectList& list,
                                                    bool vertical, OxObj::CArray<CImageObject*>& out) const {
    const int minOverlap = PointsToPixels(4, Dpi(Objects()));
    for (CImageObject* s = list.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (s->IsVertical() != vertical || !region.ContainsRect(s->Rect().ToRect())) {
            continue;
        }
        // Lets a rule on the border stick out by half its thickness, at most 3 pixels: a rule 4
        // pixels thick may stick out by 2, one 10 pixels thick by 3.
        const int t = std::min((vertical ? s->Width() : s->Height()) / 2, 3);
        if (vertical) {
            if (!(rect.left <= s->left + t && s->right - t <= rect.right)) {
                continue;
            }
            const int overlap = std::min(s->bottom, rect.bottom) - std::max(s->top, rect.top);
            if (std::max(overlap, 0) <= minOverlap) {
                continue;
            }
        } else {
            if (!(rect.top <= s->top + t && s->bottom - t <= rect.bottom)) {
                continue;
            }
            const int overlap = std::min(s->right, rect.right) - std::max(s->left, rect.left);
            if (std::max(overlap, 0) <= minOverlap) {
                continue;
            }
        }
        out.Add(s);
    }
}

CRectangularArea CTableObjectExtractor::WidenToRuleEnds(const CTableObjectCandidate& c,
                                                        const OxObj::CArray<CImageObject*>& rules, bool left,
                                                        bool right) const {
    return GrowToRuleEnds(c, rules, 0, left, right);
}

CRectangularArea CTableObjectExtractor::HeightenToRuleEnds(const CTableObjectCandidate& c,
                                                           const OxObj::CArray<CImageObject*>& rules, bool top,
                                                           bool bottom) const {
    return GrowToRuleEnds(c, rules, 1, top, bottom);
}

// Moves the near side (0 left or 1 top) and the far side (2 right or 3 bottom) of the
// candidate to where the rules' ends cluster, then adjusts the two other sides.
CRectangularArea CTableObjectExtractor::GrowToRuleEnds(const CTableObjectCandidate& c,
                                                       const OxObj::CArray<CImageObject*>& rules, int nearSide,
                                                       bool nearAsked, bool farAsked) const {
    // A new edge needs at least two rules ending close together, so a single rule cannot move
    // anything.
    if (rules.Size() <= 1) {
        return CRectangularArea();
    }
    if (!nearAsked && !farAsked) {
        OX_INTERNAL_ERROR_AT("TableObjectExtractor", 2445);
        return CRectangularArea();
    }
    CRectangularArea t = c.Rect();
    for (const int side : {nearSide, nearSide + 2}) {
        if (!(side == nearSide ? nearAsked : farAsked)) {
            continue;
        }
        OxObj::CArray<int> ends;
        CollectRuleEnds(rules, t, side, ends);
        const int v = FindDenseValue(ends);
        // One asked side without a cluster discards the whole rectangle, including a near side
        // already moved. This empty result is what makes the callers try the sides one by one.
        if (v == -1) {
            return CRectangularArea();
        }
        std::int16_t& edge = side == 0 ? t.left : side == 1 ? t.top : side == 2 ? t.right : t.bottom;
        edge = static_cast<std::int16_t>(v);
        AdjustEdge(t, side);
    }
    // The sides across the growth come last because their search bands span the whole grown
    // length: after widening, the top and bottom are fitted to what lies across the new width as
    // well.
    const int otherSide = 1 - nearSide;
    AdjustEdge(t, otherSide);
    AdjustEdge(t, otherSide + 2);
    return t;
}

// Gathers only ends that pass the given side outwards by more than 3 points, so rules ending at
// the present edge do not vote for staying there.
void CTableObjectExtractor::CollectRuleEnds(const OxObj::CArray<CImageObject*>& rules, const CRectangularArea& rect,
                                            int side, OxObj::CArray<int>& out) const {
    const int b = PointsToPixels(3, Dpi(Objects()));
    for (const CImageObject* s : rules) {
        switch (side) {
        case 0:
            if (s->left < rect.left - b) {
                out.Add(s->left);
            }
            break;
        case 1:
            if (s->top < rect.top - b) {
                out.Add(s->top);
            }
            break;
        case 2:
            if (s->right > rect.right + b) {
                out.Add(s->right);
            }
            break;
        case 3:
            if (s->bottom > rect.bottom + b) {
                out.Add(s->bottom);
            }
            break;
        default:
            break;
        }
    }
    // The dense value search slides a window over the ends and relies on ascending order.
    if (out.Size() > 1) {
        OxObj::QuickSort(out.Ptr(), out.Size(), [](int a, int b) { return a < b; });
    }
}

// Finds the window 4 points wide that holds the most values and returns its middle member, or -1
// when no two values fit in one window. With a width of 8 pixels, the ends 10, 12, 15, 40 and 41
// give the window 10 to 15 and the result 12. The result is a real rule end, not an average; of
// two middle members the lower is taken.
int CTableObjectExtractor::FindDenseValue(const OxObj::CArray<int>& values) const {
    const int n = values.Size();
    if (n <= 1) {
        return -1;
    }
    const int width = PointsToPixels(4, Dpi(Objects()));
    int bestStart = 0;
    int bestEnd = 0;
    int end = 0;
    // Once the window reaches the last value, later starts could only shorten it, so the loop
    // stops there.
    for (int start = 0; start < n && end < n; start++) {
        while (end < n && values[end] - values[start] <= width) {
            end++;
        }
        // The strict comparison keeps the first of equally full windows, which is the one with the
        // lowest coordinate.
        if (end - start > bestEnd - bestStart) {
            bestStart = start;
            bestEnd = end;
        }
    }
    if (bestEnd - bestStart < 2) {
        return -1;
    }
    return values[(bestStart + bestEnd - 1) / 2];
}

// Fits one side to its surroundings within a narrow band around it: a separator in the band
// decides first, otherwise the emptiest place in the projection of the page objects. The side
// stays as it is when the band does not lie wholly in the region.
void CTableObjectExtractor::AdjustEdge(CRectangularArea& rect, int side) const {
    const int d = FractionOfPointsToPixels(6, 2, Dpi(Objects()));
    // The band reaches about twice as far outwards as inwards. With d at 12, e is 7, so a left
    // side at 100 is searched from 88 to 107 and a right side at 500 from 493 to 512.
    const int e = d / 2 + 1;
    CRectangularArea band = rect;
    switch (side) {
    case 0:
        band.left = static_cast<std::int16_t>(rect.left - d);
        band.right = static_cast<std::int16_t>(rect.left + e);
        break;
    case 1:
        band.top = static_cast<std::int16_t>(rect.top - d);
        band.bottom = static_cast<std::int16_t>(rect.top + e);
        break;
    case 2:
        band.left = static_cast<std::int16_t>(rect.right - e);
        band.right = static_cast<std::int16_t>(rect.right + d);
        break;
    case 3:
        band.top = static_cast<std::int16_t>(rect.bottom - e);
        band.bottom = static_cast<std::int16_t>(rect.bottom + d);
        break;
    default:
        OX_INTERNAL_ERROR_AT("TableObjectExtractor", 2369);
        return;
    }
    // Clipping to the region's bounding rectangle is not enough, as the region itself may cover
    // less than that rectangle; hence the second test on the region.
    band = CRectangularArea::IntersectionOf(band, regionRect);
    if (band.IsEmpty() || !region.ContainsRect(band.ToRect())) {
        return;
    }
    const int edge = FindSeparatorEdge(band, side);
    std::int16_t& moved = side == 0 ? rect.left : side == 1 ? rect.top : side == 2 ? rect.right : rect.bottom;
    if (edge != -1) {
        moved = static_cast<std::int16_t>(edge);
        return;
    }
    OxObj::CArray<CImageObject*> found;
    CollectPageObjects(band, found);
    const bool alongX = side == 0 || side == 2;
    OxObj::CArray<int> profile;
    BuildProjection(found, band, PointsToPixels(2, Dpi(Objects())), alongX, profile);
    const int n = profile.Size();
    if (n == 0) {
        return;
    }
    // The minimum nearest the table: the last of equal minima on the left and top sides.
    const bool lastOfEqual = side == 0 || side == 1;
    int at = 0;
    for (int i = 1; i < n; i++) {
        // For the right and bottom sides the strict comparison alone applies and keeps the first
        // minimum, which is again the one on the table's side.
        if (profile[i] < profile[at] || (lastOfEqual && profile[i] == profile[at])) {
            at = i;
        }
    }
    // Looks on both sides of the minimum for the nearest larger values, and the edge goes midway
    // between them. For a left side and the profile 5 0 0 0 7, the minimum is at 3, before is 0
    // and after is 4, so the edge lands at offset 2, in the middle of the gap.
    int before = -1;
    for (int i = at - 1; i >= 0; i--) {
        if (profile[i] > profile[at]) {
            before = i;
            break;
        }
    }
    // A minimum on the first or last position of the band has no neighbour beyond it, so the
    // band's own end serves as the limit.
    if (at == 0) {
        before = 0;
    }
    int after = n;
    for (int i = at + 1; i < n; i++) {
        if (profile[i] > profile[at]) {
            after = i;
            break;
        }
    }
    if (at == n - 1) {
        after = at;
    }
    moved = static_cast<std::int16_t>((alongX ? band.left : band.top) + (before + after) / 2);
}

// Returns the outer edge of the separators that lie in the band across their thickness and overlap
// it lengthwise, or -1 when there are none. Taking the outermost edge keeps the rules themselves
// inside the rectangle.
int CTableObjectExtractor::FindSeparatorEdge(const CRectangularArea& band, int side) const {
    CExtractedImageObjects& objects = Objects();
    const bool vertical = side == 0 || side == 2;
    // The order is a ranking: the first list with a match decides, so a dotted rule counts only
    // where no black one fits, and a gradient one only after both.
    for (const CImageObjectList* list : {static_cast<const CImageObjectList*>(&objects.BlackSeparators()),
                                         static_cast<const CImageObjectList*>(&objects.DottedSeparators()),
                                         static_cast<const CImageObjectList*>(&objects.GradientSeparators())}) {
        int edge = -1;
        for (const CImageObject* s = list->First(); s != nullptr; s = CImageObjectList::Next(s)) {
            if (s->IsVertical() != vertical) {
                continue;
            }
            if (vertical) {
                if (!(band.left <= s->left && s->right <= band.right && s->top < band.bottom && band.top < s->bottom)) {
                    continue;
                }
                edge = side == 0 ? (edge == -1 ? s->left : std::min<int>(edge, s->left))
                                 : std::max<int>(edge, s->right);
            } else {
                if (!(band.top <= s->top && s->bottom <= band.bottom && s->left < band.right && band.left < s->right)) {
                    continue;
                }
                edge = side == 1 ? (edge == -1 ? s->top : std::min<int>(edge, s->top)) : std::max<int>(edge, s->bottom);
            }
        }
        if (edge != -1) {
            return edge;
        }
    }
    return -1;
}

// Adds up, for each pixel column or row of the band, the heights or widths of the objects over it,
// so that low values mark gaps between contents.
void CTableObjectExtractor::BuildProjection(const OxObj::CArray<CImageObject*>& objects, const CRectangularArea& band,
                                            int minSize, bool alongX, OxObj::CArray<int>& profile) {
    const int size = alongX ? band.Width() : band.Height();
    profile.SetSize(std::max(size, 0));
    for (int i = 0; i < profile.Size(); i++) {
        profile[i] = 0;
    }
    const int origin = alongX ? band.left : band.top;
    for (const CImageObject* object : objects) {
        const int kind = object->Kind();
        if (kind != IOK_Simple && kind != IOK_NonRectangularSimple && kind != IOK_XText) {
            continue;
        }
        if (!object->Rect().Intersects(band)) {
            continue;
        }
        // Small simple objects without any text quality are left out, so that specks do not fill a
        // gap; small objects with a positive quality still count.
        if (kind == IOK_Simple && object->MaxSide() < minSize && GetTextQuality(*object) <= 0) {
            continue;
        }
        if (!object->Intersects(band)) {
            continue;
        }
        // Clips the object to the band and shifts it to profile positions: with an origin of 88
        // and a size of 19, an object from 80 to 95 covers positions 0 to 6.
        const int start = std::max<int>(alongX ? object->left : object->top, origin) - origin;
        const int end = std::min<int>(alongX ? object->right : object->bottom, origin + size) - origin;
        // The weight is the object's full extent, including what lies outside the band.
        const int weight = alongX ? object->Height() : object->Width();
        for (int i = start; i < end; i++) {
            profile[i] += weight;
        }
    }
}

// Analyses a grown rectangle unless one close to it was tried before. The result is null for a
// known rectangle, a failed analysis or a quality below the minimum; otherwise the caller takes
// over the new candidate.
CTableObjectCandidate* CTableObjectExtractor::TryExpandedRect(const CRectangularArea& rect,
                                                              const CTableObjectCandidate& c,
                                                              CRectangularAreaArray& tried, bool horizontal) {
    const bool known = horizontal ? IsKnownRect(rect, tried, nearTolerancePoints, farTolerancePoints)
                                  : IsKnownRect(rect, tried, farTolerancePoints, nearTolerancePoints);
    if (known) {
        return nullptr;
    }
    CTableObjectCandidate* candidate = AnalyzeRect(rect, c.source, false);
    if (candidate != nullptr && candidate->quality < MinCandidateQuality) {
        delete candidate;
        return nullptr;
    }
    return candidate;
}

// Not a pure test: an unknown rectangle is added to the tried list at once, before its analysis,
// so a rectangle that fails is not analysed again either. All four sides must be within tolerance
// of the same earlier rectangle, so the order of calls decides which of several similar ones is
// analysed.
bool CTableObjectExtractor::IsKnownRect(const CRectangularArea& rect, CRectangularAreaArray& tried, int tolXPoints,
                                        int tolYPoints) const {
    const int tx = PointsToPixels(tolXPoints, Dpi(Objects()));
    const int ty = PointsToPixels(tolYPoints, Dpi(Objects()));
    for (const CRectangularArea& r : tried) {
        if (std::abs(r.left - rect.left) <= tx && std::abs(r.right - rect.right) <= tx &&
            std::abs(r.top - rect.top) <= ty && std::abs(r.bottom - rect.bottom) <= ty) {
            return true;
        }
    }
    tried.Add(rect);
    return false;
}
