/*
 * Proposes table rectangles from the ruling lines of a region, in three searches of growing
 * looseness: closed frames, crossing lines, and groups of similar parallel lines or pairs of lines
 * joined by a white gap. Each search loads the black separators into a conglomerate with its own
 * tolerances and connects them before reading crossings. The first two split the result into
 * connected parts, while the parallel search reads the whole set. Candidate rectangles are mostly
 * trimmed to where separators really cover them, and the results are appended in the order frame,
 * orthogonal, parallel. The length h scales nearly all tolerances.
 */
#include "Stages/TableFinder/SeparatorTableHypotheses.h"

#include <cstdlib>
#include <memory>

#include "Export/RoundingDivisions.h"
#include "OxObj/BitSet.h"
#include "OxObj/Exception.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Separators/DottedSeparatorExtractor.h"
#include "Stages/Separators/SeparatorsConglomerate.h"

namespace {

using CSeparator = CSeparatorsConglomerate::CSeparator;
using CConglomerateArray = OxObj::CArray<CSeparatorsConglomerate*>;

// Selects the pair of tolerances that AddWithTolerances gives a separator.
enum TSearch { Search_Frame, Search_Orthogonal, Search_Parallel };

// The separators of the owned conglomerates are deleted with them.
class CConglomerates {
public:
    // The array holds raw pointers, so the holder must stay in scope while the parts are read and
    // must not be copied, or two holders would delete the same parts.
    ~CConglomerates() {
        for (CSeparatorsConglomerate* conglomerate : parts) {
            delete conglomerate;
        }
    }
    CConglomerateArray parts;
};

// Returns -1 for a separator that is not dotted. Zero is a separate answer for a dotted one, and
// the tolerance choice treats the two differently.
int DotPitch(const CImageObject& separator) {
    if (separator.Kind() != IOK_DottedSeparator) {
        return -1;
    }
    return GetAverageDotPitch(static_cast<const CDottedSeparatorImageObject&>(separator));
}

void AddWithTolerances(CSeparatorsConglomerate& conglomerate, CImageObject* separator, TSearch search, int h) {
    const int pitch = DotPitch(*separator);
    int along = 0;
    int across = 0;
    switch (search) {
    case Search_Frame: {
        // The added 1 makes the halving round up. A solid line with h = 31 reaches 16 along its
        // direction, and a dotted one with pitch 7 reaches 4. A pitch of zero gives n = -1, which
        // halves to zero.
        int n = h + 1;
        if (pitch > 0) {
            n = pitch + 1;
        } else if (pitch == 0) {
            n = pitch - 1;
        }
        along = n / 2;
        across = DivideRoundedAwayFromZero(h, 8);
        break;
    }
    case Search_Orthogonal:
        // A dotted line may be extended by one full pitch, a solid one by about a quarter of h.
        along = pitch != -1 ? pitch : DivideRoundedAwayFromZero(h, 4);
        across = DivideRoundedAwayFromZero(h, 16);
        break;
    case Search_Parallel:
        // Parallel search reaches farthest along the line: with h = 30 a solid separator gets 60,
        // against 15 in the frame search.
        along = pitch != -1 ? 2 * pitch : 2 * h;
        across = DivideRoundedAwayFromZero(h, 16);
        break;
    }
    conglomerate.AddSeparator(separator, along, across);
}

// Counts per position how many of the rectangles cover [start, end) along one axis
// and gives the first and last position covered at least (most / 8 + 1) times.
bool TrimmedExtent(const OxObj::CArray<CRectangularArea>& parts, bool alongX, int start, int end, int& first,
                   int& last) {
    // Each part must already lie within [start, end), because its ends index the profile without a
    // check. PartsInside ensures this by clipping to the same rectangle. The extra slot receives
    // the closing step of a part that reaches the end.
    const int size = end - start;
    if (size <= 0) {
        return false;
    }
    OxObj::CArray<int> profile;
    profile.SetSize(size + 1);
    for (int i = 0; i <= size; i++) {
        profile[i] = 0;
    }
    for (const CRectangularArea& part : parts) {
        const int a = (alongX ? part.left : part.top) - start;
        const int b = (alongX ? part.right : part.bottom) - start;
        profile[a]++;
        profile[b]--;
    }
    int most = 0;
    int running = 0;
    for (int i = 0; i <= size; i++) {
        running += profile[i];
        profile[i] = running;
        most = std::max(most, running);
    }
    // Up to seven overlapping separators give a threshold of 1, so any covered position counts;
    // from eight on, a lone overhanging line is cut off. With eight lines over [10, 50) and one
    // over [0, 50), most is 9 and the threshold 2, which gives first = 10 and last = 49.
    const int threshold = most / 8 + 1;
    first = -1;
    last = -1;
    for (int i = 0; i < size; i++) {
        // Only the outer limits are kept, so a poorly covered stretch between them stays inside
        // the extent. The last position is inclusive, and callers add 1 to get an edge.
        if (profile[i] >= threshold) {
            if (first == -1) {
                first = i;
            }
            last = i;
        }
    }
    return first != -1;
}

// The parts inside rect of the separators (of one array) that meet it, and their box.
void PartsInside(const OxObj::CArray<CRectangularArea>& rects, const CRectangularArea& rect,
                 OxObj::CArray<CRectangularArea>& parts, CRectangularArea& box) {
    for (const CRectangularArea& r : rects) {
        // A separator that misses the rectangle is dropped here, so it affects neither the box nor
        // the coverage count.
        const CRectangularArea part = CRectangularArea::IntersectionOf(r, rect);
        if (!part.IsEmpty()) {
            parts.Add(part);
            box.Union(box, part);
        }
    }
}

OxObj::CArray<CRectangularArea> HorzRects(const CSeparatorsConglomerate& conglomerate) {
    OxObj::CArray<CRectangularArea> rects;
    for (int i = 0; i < conglomerate.GetHorzCount(); i++) {
        rects.Add(conglomerate.GetHorzSeparator(i)->rect);
    }
    return rects;
}

OxObj::CArray<CRectangularArea> VertRects(const CSeparatorsConglomerate& conglomerate) {
    OxObj::CArray<CRectangularArea> rects;
    for (int i = 0; i < conglomerate.GetVertCount(); i++) {
        rects.Add(conglomerate.GetVertSeparator(i)->rect);
    }
    return rects;
}

// The frame of horizontal separators j and i: between the outermost verticals that
// cross both, and the outermost horizontals that cross those two.
CRectangularArea GetFrameRect(const CSeparatorsConglomerate& conglomerate, int j, int i, OxObj::CDynamicBitSet& used) {
    if (i == j || i < 0 || j < 0) {
        OX_INTERNAL_ERROR_AT("TableObjectHypothesesFinder", 293);
        return CRectangularArea();
    }
    OxObj::CDynamicBitSet verticals;
    conglomerate.GetCommonVertConnections(j, i, verticals);
    // Two common verticals are the least that can form a left and a right side.
    if (verticals.Count() <= 1) {
        return CRectangularArea();
    }
    // The lowest and highest set indices serve as the outer sides, so the frame depends on the
    // conglomerate's index order following position. The same holds for the horizontals below.
    const int vFirst = verticals.FindNextSet(-1);
    const int vLast = verticals.FindPreviousSet(conglomerate.GetVertCount());
    if (vFirst < 0 || vLast <= vFirst) {
        OX_INTERNAL_ERROR_AT("TableObjectHypothesesFinder", 307);
        return CRectangularArea();
    }
    OxObj::CDynamicBitSet horizontals;
    conglomerate.GetCommonHorzConnections(vFirst, vLast, horizontals);
    if (horizontals.Count() <= 1) {
        return CRectangularArea();
    }
    // The inner horizontals are marked along with the outer ones, so a row line inside this frame
    // will not start another. The marking stands even if the caller later discards the rectangle.
    used |= horizontals;
    const int hFirst = horizontals.FindNextSet(-1);
    const int hLast = horizontals.FindPreviousSet(conglomerate.GetHorzCount());
    // Outer edges are used on each side, so the thickness of the ruling lines belongs to the
    // frame.
    return CRectangularArea(
            conglomerate.GetVertSeparator(vFirst)->rect.left, conglomerate.GetHorzSeparator(hFirst)->rect.top,
            conglomerate.GetVertSeparator(vLast)->rect.right, conglomerate.GetHorzSeparator(hLast)->rect.bottom);
}

void FindFrameHypothesesInConglomerate(CTableObjectHypothesesFinder& finder,
                                       const CSeparatorsConglomerate& conglomerate, CTableHypothesisArray& out) {
    OxObj::CDynamicBitSet used;
    const int count = conglomerate.GetHorzCount();
    for (int j = 0; j < count; j++) {
        if (used.Has(j)) {
            continue;
        }
        // Partners are tried from the highest index down, so the widest pairing comes first. With
        // four horizontals that share their outer verticals, pairing 0 with 3 marks the whole set
        // and no smaller frame is proposed. If some remain unmarked, the same j goes on to be
        // paired with them.
        for (int i = count - 1; i > j; i--) {
            if (used.Has(i)) {
                continue;
            }
            CRectangularArea rect = GetFrameRect(conglomerate, j, i, used);
            rect = CRectangularArea::IntersectionOf(rect, finder.RegionRect());
            // This check also catches a pair that yielded no frame, since GetFrameRect then
            // returns an empty rectangle.
            if (rect.IsEmpty()) {
                continue;
            }
            rect = TrimToSeparatorCoverage(conglomerate, rect);
            if (!rect.IsEmpty()) {
                finder.AddHypothesis(TableHypothesis{rect, THS_Frame}, out);
            }
        }
        used.Set(j);
    }
}

void PrepareAndSplit(CSeparatorsConglomerate& conglomerate, int minimalConnections, CConglomerateArray& parts) {
    // Connecting must come first, because both the removal of weak separators and the split work
    // on the connections. A minimum of zero keeps even unconnected separators.
    conglomerate.Connect();
    if (minimalConnections > 0) {
        conglomerate.RemoveWeaklyConnected(minimalConnections);
    }
    conglomerate.SplitIntoConnectedParts(parts);
}

void FindFrameHypotheses(CTableObjectHypothesesFinder& finder, const OxObj::CArray<CImageObject*>& black, int h,
                         CTableHypothesisArray& out) {
    CSeparatorsConglomerate all;
    CSeparatorsConglomerate solid;
    bool mixed = false;
    for (CImageObject* separator : black) {
        AddWithTolerances(all, separator, Search_Frame, h);
        if (separator->Kind() == IOK_BlackSeparator) {
            AddWithTolerances(solid, separator, Search_Frame, h);
        } else {
            mixed = true;
        }
    }
    CConglomerates parts;
    // Stages "FrameConglomerate" and "FrameConglomerate (separators)".
    PrepareAndSplit(all, 2, parts.parts);
    // Without dotted separators the solid set equals the full one and would only repeat its
    // frames. With them, the second pass can find a frame of solid lines that the dotted ones
    // would otherwise alter.
    if (mixed) {
        // Stages "FrameBlackConglomerate" and "FrameBlackConglomerate (separators)".
        PrepareAndSplit(solid, 2, parts.parts);
    }
    for (const CSeparatorsConglomerate* conglomerate : parts.parts) {
        FindFrameHypothesesInConglomerate(finder, *conglomerate, out);
    }
}

// Tells a grid or cross from a bare frame or corner, whose lines meet near their ends. Walking the
// horizontals is enough, as each crossing has a horizontal partner.
bool HasInnerCrossing(const CSeparatorsConglomerate& conglomerate) {
    for (int i = 0; i < conglomerate.GetHorzCount(); i++) {
        const CSeparator& horizontal = *conglomerate.GetHorzSeparator(i);
        const CRectangularArea& hr = horizontal.rect;
        for (const CSeparator* vertical : horizontal.connections) {
            const CRectangularArea& vr = vertical->rect;
            const int w = hr.Width();
            const int v = vr.Height();
            const int middleX = (vr.left + vr.right) / 2;
            const int middleY = (hr.top + hr.bottom) / 2;
            // One line being met away from its ends is sufficient. A horizontal from 0 to 80 has
            // margins of 10, so a vertical centred at 10 to 69 counts. A T-junction therefore
            // passes through one of the two conditions.
            if ((middleX >= hr.left + w / 8 && middleX < hr.right - w / 8) ||
                (middleY >= vr.top + v / 8 && middleY < vr.bottom - v / 8)) {
                return true;
            }
        }
    }
    return false;
}

CRectangularArea GetConglomerateRect(const CSeparatorsConglomerate& conglomerate) {
    CRectangularArea rect;
    for (int i = 0; i < conglomerate.GetHorzCount(); i++) {
        rect.Union(rect, conglomerate.GetHorzSeparator(i)->rect);
    }
    for (int i = 0; i < conglomerate.GetVertCount(); i++) {
        rect.Union(rect, conglomerate.GetVertSeparator(i)->rect);
    }
    return rect;
}

void FindOrthogonalHypotheses(CTableObjectHypothesesFinder& finder, const OxObj::CArray<CImageObject*>& black, int h,
                              CTableHypothesisArray& out) {
    CSeparatorsConglomerate all;
    for (CImageObject* separator : black) {
        AddWithTolerances(all, separator, Search_Orthogonal, h);
    }
    CConglomerates parts;
    // Stages "OrtogonalConglomerate" and "OrtogonalConglomerate (separators)".
    PrepareAndSplit(all, 0, parts.parts);
    for (const CSeparatorsConglomerate* conglomerate : parts.parts) {
        if (conglomerate->GetVertCount() == 0 || !HasInnerCrossing(*conglomerate)) {
            continue;
        }
        CRectangularArea rect =
                CRectangularArea::IntersectionOf(GetConglomerateRect(*conglomerate), finder.RegionRect());
        if (rect.IsEmpty()) {
            continue;
        }
        // Trimming comes before the expansion, so nearby objects are sought around the
        // well-covered area and not around a single line's overhang.
        rect = TrimToSeparatorCoverage(*conglomerate, rect);
        if (rect.IsEmpty()) {
            continue;
        }
        rect = finder.ExpandByNearbyObjects(rect, h / 4);
        if (!rect.IsEmpty()) {
            finder.AddHypothesis(TableHypothesis{rect, THS_Orthogonal}, out);
        }
    }
}

// Horizontal separators are read as they stand, vertical ones transposed, so that one
// group search serves both directions.
CRectangularArea Oriented(const CRectangularArea& rect, bool horizontal) {
    // Swaps the axes: a vertical line with left 5, top 10, right 8 and bottom 90 becomes one with
    // left 10, top 5, right 90 and bottom 8. Applying it twice restores the rectangle.
    return horizontal ? rect : CRectangularArea(rect.top, rect.left, rect.bottom, rect.right);
}

// Grows a group from the separator d in rounds until a round adds nothing. Each round adds at
// least one new index, so the loop ends after at most as many rounds as there are rectangles. The
// rectangles must be oriented as horizontals.
OxObj::CDynamicBitSet GrowParallelGroup(const OxObj::CArray<CRectangularArea>& rects, int d, int h) {
    OxObj::CDynamicBitSet group;
    group.Set(d);
    CRectangularArea box = rects[d];
    for (;;) {
        OxObj::CArray<int> candidates;
        CRectangularArea added;
        for (int c = 0; c < rects.Size(); c++) {
            const CRectangularArea& r = rects[c];
            // A cheap test against the group's box comes before the comparison with single
            // members.
            if (group.Has(c) || !box.IntersectsWithTolerance(r, h, 6 * h)) {
                continue;
            }
            for (int m = group.FindNextSet(-1); m >= 0; m = group.FindNextSet(m)) {
                const CRectangularArea& member = rects[m];
                const int gap = std::max(0, std::max(member.top - r.bottom, r.top - member.bottom));
                // Matching any one member is enough, so ends may drift gradually from the seed
                // along a chain of lines. The two end differences share one allowance: with h =
                // 20, shifts of 12 and 8 pass, while 12 and 9 fail. The distance across may reach
                // 120, and overlapping lines count as distance 0.
                if (gap <= 6 * h && std::abs(r.left - member.left) + std::abs(r.right - member.right) <= h) {
                    candidates.Add(c);
                    added.Union(added, r);
                    break;
                }
            }
        }
        if (candidates.IsEmpty() || added.IsEmpty()) {
            return group;
        }
        // Candidates join after the scan, so the result of a round does not depend on the order in
        // which separators were visited.
        for (int c : candidates) {
            group.Set(c);
        }
        box.Union(box, added);
    }
}

// Works on the members' own rectangles, not the transposed ones, hence the separate treatment of
// the two directions. A single long crossing line is enough to reject the group.
bool IsGroupCrossed(const OxObj::CArray<CSeparator*>& members, const OxObj::CDynamicBitSet& group, bool horizontal,
                    int h) {
    for (int m = group.FindNextSet(-1); m >= 0; m = group.FindNextSet(m)) {
        CRectangularArea inner = members[m]->rect;
        inner.Inflate(-h, -h);
        for (const CSeparator* crossing : members[m]->connections) {
            const CRectangularArea& r = crossing->rect;
            // Short crossing strokes are ignored. With h = 20, a vertical must be at least 60 high
            // to cross a horizontal group, and a horizontal at least 80 wide to cross a vertical
            // one.
            if ((horizontal ? r.Height() < 3 * h : r.Width() < 4 * h)) {
                continue;
            }
            if (r.Intersects(inner)) {
                return true;
            }
        }
    }
    return false;
}

// The members' parts inside the rectangle, with the extent along the group's
// direction cut to where enough members cover it.
CRectangularArea TrimGroupToCoverage(const OxObj::CArray<CSeparator*>& members, const OxObj::CDynamicBitSet& group,
                                     const CRectangularArea& rect, bool horizontal) {
    OxObj::CArray<CRectangularArea> rects;
    for (int m = group.FindNextSet(-1); m >= 0; m = group.FindNextSet(m)) {
        rects.Add(members[m]->rect);
    }
    OxObj::CArray<CRectangularArea> parts;
    CRectangularArea box;
    PartsInside(rects, rect, parts, box);
    int first = 0;
    int last = 0;
    const int start = horizontal ? rect.left : rect.top;
    const int end = horizontal ? rect.right : rect.bottom;
    // Trimming affects only the direction along the lines; across them the box keeps the extent of
    // the clipped members. If no member meets the rectangle, the empty box is returned.
    if (!box.IsEmpty() && TrimmedExtent(parts, horizontal, start, end, first, last)) {
        if (horizontal) {
            box.left = static_cast<std::int16_t>(start + first);
            box.right = static_cast<std::int16_t>(start + last + 1);
        } else {
            box.top = static_cast<std::int16_t>(start + first);
            box.bottom = static_cast<std::int16_t>(start + last + 1);
        }
    }
    return box;
}

void FindParallelGroupHypotheses(CTableObjectHypothesesFinder& finder, const OxObj::CArray<CSeparator*>& members,
                                 bool horizontal, int h, CTableHypothesisArray& out) {
    OxObj::CArray<CRectangularArea> rects;
    for (const CSeparator* member : members) {
        // The oriented rectangles keep the members' order, so an index found by GrowParallelGroup
        // is valid in both arrays.
        rects.Add(Oriented(member->rect, horizontal));
    }
    OxObj::CDynamicBitSet used;
    for (int d = 0; d < members.Size(); d++) {
        if (used.Has(d)) {
            continue;
        }
        const OxObj::CDynamicBitSet group = GrowParallelGroup(rects, d, h);
        // Two similar lines are too weak a sign by themselves. Such a small group stays unmarked,
        // so its lines may still act as seeds.
        if (group.Count() < 3) {
            continue;
        }
        // Marked before the crossing test, so that a rejected group is not grown again from its
        // other members. The marks only stop seeding; a later group may still take in a marked
        // line.
        used |= group;
        if (IsGroupCrossed(members, group, horizontal, h)) {
            continue;
        }
        CRectangularArea rect;
        for (int m = group.FindNextSet(-1); m >= 0; m = group.FindNextSet(m)) {
            rect.Union(rect, members[m]->rect);
        }
        rect = CRectangularArea::IntersectionOf(rect, finder.RegionRect());
        if (rect.IsEmpty()) {
            continue;
        }
        rect = TrimGroupToCoverage(members, group, rect, horizontal);
        rect = finder.ExpandByNearbyObjects(rect, h / 2);
        finder.AddHypothesis(TableHypothesis{rect, THS_Parallel}, out);
    }
}

// The uncrossed horizontal separator holding the point within h; null when none or
// several do.
const CSeparator* FindRuleAtPoint(const OxObj::CArray<CSeparator*>& horizontals, int x, int y, int h) {
    const CSeparator* found = nullptr;
    for (const CSeparator* rule : horizontals) {
        // The connections must have been computed beforehand, or crossed rules would also look
        // free.
        if (!rule->connections.IsEmpty()) {
            continue;
        }
        const CRectangularArea& r = rule->rect;
        // The point must keep h away from the rule's ends but may lie up to h above or below it.
        // For a rule from 100 to 500 across and 300 to 304 down, with h = 20, x may run from 120
        // to 479 and y from 280 to 323.
        if (x >= r.left + h && x < r.right - h && y >= r.top - h && y < r.bottom + h) {
            // A second match makes the choice ambiguous, so the point is given up instead of
            // taking the nearer rule.
            if (found != nullptr) {
                return nullptr;
            }
            found = rule;
        }
    }
    return found;
}

void FindWhiteGapHypotheses(const OxObj::CArray<CImageObject*>& white, const OxObj::CArray<CSeparator*>& horizontals,
                            int h, CTableHypothesisArray& out) {
    for (const CImageObject* gap : white) {
        if (!gap->IsVertical()) {
            continue;
        }
        // The gap's centre line is followed to its top and bottom, where a rule is looked for at
        // each end.
        const int middle = (gap->left + gap->right) / 2;
        const CSeparator* upper = FindRuleAtPoint(horizontals, middle, gap->top, h);
        const CSeparator* lower = FindRuleAtPoint(horizontals, middle, gap->bottom, h);
        if (upper == nullptr || lower == nullptr) {
            continue;
        }
        // The two rules must also agree in position and length, the left and right differences
        // together staying within h.
        if (std::abs(upper->rect.left - lower->rect.left) + std::abs(upper->rect.right - lower->rect.right) <= h) {
            out.Add(TableHypothesis{CRectangularArea::UnionOf(upper->rect, lower->rect), THS_Parallel});
        }
    }
}

void FindParallelHypotheses(CTableObjectHypothesesFinder& finder, const OxObj::CArray<CImageObject*>& black,
                            const OxObj::CArray<CImageObject*>& white, int h, CTableHypothesisArray& out) {
    CSeparatorsConglomerate all;
    for (CImageObject* separator : black) {
        AddWithTolerances(all, separator, Search_Parallel, h);
    }
    // Stages "ParallelConglomerate" and "ParallelConglomerate (separators)".
    all.Connect();
    OxObj::CArray<CSeparator*> horizontals;
    OxObj::CArray<CSeparator*> verticals;
    // These arrays borrow separators from the conglomerate, which stays alive until the function
    // returns.
    for (int i = 0; i < all.GetHorzCount(); i++) {
        horizontals.Add(all.GetHorzSeparator(i));
    }
    for (int i = 0; i < all.GetVertCount(); i++) {
        verticals.Add(all.GetVertSeparator(i));
    }
    CTableHypothesisArray horizontalGroups;
    CTableHypothesisArray verticalGroups;
    CTableHypothesisArray gaps;
    FindParallelGroupHypotheses(finder, horizontals, true, h, horizontalGroups);
    FindParallelGroupHypotheses(finder, verticals, false, h, verticalGroups);
    FindWhiteGapHypotheses(white, horizontals, h, gaps);
    finder.AppendHypotheses(horizontalGroups, out);
    finder.AppendHypotheses(verticalGroups, out);
    finder.AppendHypotheses(gaps, out);
}

} // namespace

CRectangularArea TrimToSeparatorCoverage(const CSeparatorsConglomerate& conglomerate, const CRectangularArea& rect) {
    CRectangularArea r = rect;
    OxObj::CArray<CRectangularArea> horizontalParts;
    CRectangularArea horizontalBox;
    // The horizontals are handled first because they fix the width within which the verticals are
    // then read.
    PartsInside(HorzRects(conglomerate), r, horizontalParts, horizontalBox);
    int first = 0;
    int last = 0;
    if (!horizontalBox.IsEmpty() && TrimmedExtent(horizontalParts, true, r.left, r.right, first, last)) {
        // Positions are relative to r.left and last is inclusive: with r.left = 100, first = 10
        // and last = 49, the new sides are 110 and 150.
        const int left = r.left + first;
        const int right = r.left + last + 1;
        horizontalBox.left = static_cast<std::int16_t>(left);
        horizontalBox.right = static_cast<std::int16_t>(right);
        r.left = static_cast<std::int16_t>(left);
        r.right = static_cast<std::int16_t>(right);
    }
    OxObj::CArray<CRectangularArea> verticalParts;
    CRectangularArea verticalBox;
    // The rectangle has been narrowed by now, so verticals outside the well-covered width no
    // longer contribute. If no horizontals were found, the full width still applies.
    PartsInside(VertRects(conglomerate), r, verticalParts, verticalBox);
    if (!verticalBox.IsEmpty() && TrimmedExtent(verticalParts, false, r.top, r.bottom, first, last)) {
        verticalBox.top = static_cast<std::int16_t>(r.top + first);
        verticalBox.bottom = static_cast<std::int16_t>(r.top + last + 1);
    }
    // The result spans both boxes, so horizontals lying above or below the trimmed verticals still
    // extend it. It is empty when no separator meets the rectangle.
    return CRectangularArea::UnionOf(horizontalBox, verticalBox);
}

void FindSeparatorsHypotheses(CTableObjectHypothesesFinder& finder, const OxObj::CArray<CImageObject*>& black,
                              const OxObj::CArray<CImageObject*>& white, int h, CTableHypothesisArray& out) {
    // Each search fills its own array and none reads another's results; the appending order below
    // alone decides their sequence in the output.
    CTableHypothesisArray frames;
    CTableHypothesisArray orthogonal;
    CTableHypothesisArray parallel;
    FindFrameHypotheses(finder, black, h, frames);
    // Stage "FrameSeparatorsHypotheses".
    FindOrthogonalHypotheses(finder, black, h, orthogonal);
    // Stage "OrtogonalSeparatorsHypotheses".
    FindParallelHypotheses(finder, black, white, h, parallel);
    // Stage "ParallelSeparatorsHypotheses".
    finder.AppendHypotheses(frames, out);
    finder.AppendHypotheses(orthogonal, out);
    finder.AppendHypotheses(parallel, out);
}
