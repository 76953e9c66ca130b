/*
 * Finds incuts, rectangles at the left or right edge of a text column that its lines leave free,
 * from tall noise objects. The noise is grouped into rectangles; groups crossed by lines or
 * without a clear side are dropped, and the rest are stretched to the column edge and tested for
 * depth. The resulting incuts are then sorted by top, merged per side and cleared of overlaps. The
 * constructor checks the order of its inputs and derives the line height on which the noise
 * thresholds rest.
 */
#include "Src/Paragraphs/TextColumnIncutFinder.h"

#include <algorithm>
#include <cstdint>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"

namespace {

const char* const sourceName = "TextColumnIncutFinder.cpp";
const char* const headerName = "TextColumnIncutFinder.h";

bool IsSortedByTopAndLeft(const CRectangularArea* previous, const CRectangularArea* next) {
    // Equal positions count as sorted, so duplicates pass the checks in the constructor.
    return previous->top < next->top || (previous->top == next->top && previous->left <= next->left);
}

bool OverlapVertically(int top, int bottom, const CRectangularArea& rect) {
    // Ranges that only touch do not overlap: a line from 10 to 20 misses a rectangle that starts
    // at 20.
    return top < rect.bottom && rect.top < bottom;
}

} // namespace

CTextColumnIncutFinder::CTextColumnIncutFinder(const Rgn::CRegion& region, CExtractedImageObjects& objects,
                                               const CLineArray& lines, const CDropCapArray& dropCaps,
                                               const OxObj::CArray<CImageObject*>& noise,
                                               const OxObj::CArray<CLineInterval>& failureIntervals)
    : objects(objects), lines(lines), dropCaps(dropCaps), noise(noise), failureIntervals(failureIntervals) {
    const OxObj::CRect rect = region.GetBoundingRect();
    // Only the bounding rectangle of the region is kept, so later tests against the column edges
    // ignore any steps in its outline.
    bounds = CRectangularArea(rect.left, rect.top, rect.right, rect.bottom);
    if (!AreLinesSortedByLowerBound(lines)) {
        OX_INTERNAL_ERROR_AT(sourceName, 950);
    }
    for (int i = 1; i < dropCaps.Size(); i++) {
        if (!IsSortedByTopAndLeft(dropCaps[i - 1], dropCaps[i])) {
            OX_INTERNAL_ERROR_AT(sourceName, 952);
        }
    }
    for (int i = 1; i < noise.Size(); i++) {
        if (!IsSortedByTopAndLeft(noise[i - 1], noise[i])) {
            OX_INTERNAL_ERROR_AT(sourceName, 954);
        }
    }
    for (const CLineInterval& interval : failureIntervals) {
        if (interval.start > interval.end) {
            OX_INTERNAL_ERROR_AT(sourceName, 955);
        }
    }
    if (!lines.IsEmpty()) {
        OxObj::CArray<int> heights;
        for (const CLineDocumentModelObject* line : lines) {
            heights.Add(line->BandHeight());
        }
        OxObj::QuickSort(heights.Ptr(), heights.Size());
        // The median, taking the upper of the two middle values for an even count: 10, 12, 30, 40
        // gives 30. A few unusually tall or flat lines therefore hardly shift the noise
        // thresholds. Without lines, lineHeight is not set here.
        lineHeight = heights[heights.Size() / 2];
    }
}

void CTextColumnIncutFinder::SetMinimumGap(int value) {
    if (value < 0) {
        OX_INTERNAL_ERROR_AT(headerName, 211);
    }
    minimumGap = value;
}

void CTextColumnIncutFinder::SetMaximumDepth(int value) {
    if (value < 0) {
        OX_INTERNAL_ERROR_AT(headerName, 217);
    }
    maximumDepth = value;
}

void CTextColumnIncutFinder::SetHeightRatio(const OxObj::rational& value) {
    if (value < OxObj::rational(0)) {
        OX_INTERNAL_ERROR_AT(headerName, 223);
    }
    heightRatio = value;
}

void CTextColumnIncutFinder::SetWidthRatio(const OxObj::rational& value) {
    if (value < OxObj::rational(0)) {
        OX_INTERNAL_ERROR_AT(headerName, 229);
    }
    widthRatio = value;
}

void CTextColumnIncutFinder::FindIncuts(CTextColumnIncutArray& incuts) const {
    if ((flags & LineGaps) != 0) {
        AddLineGapIncuts(incuts);
    }
    // Incuts already in the array are not cleared but sorted, merged and filtered with the new
    // ones. Both later steps rely on the order by top.
    OxObj::QuickSort(incuts.Ptr(), incuts.Size(),
                     [](const CTextColumnIncut& a, const CTextColumnIncut& b) { return a.rect.top < b.rect.top; });
    MergeIncuts(incuts);
    FilterIncuts(incuts);
}

void CTextColumnIncutFinder::MergeIncuts(CTextColumnIncutArray& incuts) {
    for (int i = 0; i < incuts.Size(); i++) {
        for (int j = i + 1; j < incuts.Size();) {
            // Left incuts at 100 to 200 and 150 to 260 become one at 100 to 260; one that starts
            // exactly at 200 stays separate. Since the list is sorted, the union keeps the top of
            // incut i and the order by top still holds.
            if (incuts[j].side == incuts[i].side && incuts[j].rect.top < incuts[i].rect.bottom) {
                incuts[i].rect.Union(incuts[i].rect, incuts[j].rect);
                incuts[i].margin = std::max(incuts[i].margin, incuts[j].margin);
                incuts.DeleteAt(j);
            } else {
                j++;
            }
        }
    }
}

// Removes the vertical overlaps that merging left, such as those between opposite sides. An incut
// within the range of an earlier one goes alone, while ranges that cross remove the whole chain.
// With 100 to 200, 150 to 260 and 250 to 300, all three go, although the first and third do not
// meet.
void CTextColumnIncutFinder::FilterIncuts(CTextColumnIncutArray& incuts) {
    for (int i = 0; i < incuts.Size();) {
        const int bottom = incuts[i].rect.bottom;
        bool crossed = false;
        for (int j = i + 1; j < incuts.Size() && incuts[j].rect.top < bottom;) {
            if (incuts[j].rect.bottom <= bottom) {
                // Inside the incut's vertical range.
                incuts.DeleteAt(j);
                continue;
            }
            // Ranges that cross: the incut, this one and all that start above their bottom go.
            int running = incuts[j].rect.bottom;
            int end = j + 1;
            while (end < incuts.Size() && incuts[end].rect.top < running) {
                running = std::max(running, static_cast<int>(incuts[end].rect.bottom));
                end++;
            }
            // Contained incuts before j are already deleted, so the run from i to end holds just
            // the chain. The next incut moves to position i, which is why i does not advance.
            incuts.DeleteAt(i, end - i);
            crossed = true;
            break;
        }
        if (!crossed) {
            i++;
        }
    }
}

int CTextColumnIncutFinder::RoundedHeightRatioTimes(int numerator) const {
    // The cast comes first so that the whole product is formed in 64 bits. Adding half the
    // denominator rounds to nearest: a ratio of 3/2 with a line height of 15 gives 45/2, rounded
    // to 23, for numerator 1, and 45 for numerator 2.
    const std::int64_t top = static_cast<std::int64_t>(heightRatio.numerator) * numerator * lineHeight;
    const std::int64_t denominator = heightRatio.denominator;
    return static_cast<int>((top + denominator / 2) / denominator);
}

std::vector<CRectangularArea> CTextColumnIncutFinder::GroupTallNoise() const {
    const int tall = RoundedHeightRatioTimes(2);
    const int high = RoundedHeightRatioTimes(1);
    std::vector<const CImageObject*> collected;
    for (const CImageObject* object : noise) {
        if (!object->Intersects(bounds)) {
            continue;
        }
        bool inFailure = false;
        for (const CLineInterval& interval : failureIntervals) {
            inFailure = inFailure || (object->top < interval.end && interval.start < object->bottom);
        }
        // Above twice the scaled line height an object counts anywhere; from one scaled height on
        // it counts only where it overlaps a failure interval. With the ratio 3/2 and a line
        // height of 15, that means over 45, or 23 and more.
        if (object->Height() > tall || (object->Height() >= high && inFailure)) {
            collected.push_back(object);
        }
    }
    std::vector<CRectangularArea> groups;
    std::vector<bool> used(collected.size(), false);
    for (size_t i = 0; i < collected.size(); i++) {
        if (used[i]) {
            continue;
        }
        CRectangularArea group = *collected[i];
        used[i] = true;
        for (size_t j = i + 1; j < collected.size(); j++) {
            // The test uses the rectangle grown so far, so an object can join through another one
            // without meeting the first.
            if (!used[j] && group.Intersects(*collected[j])) {
                group.Union(group, *collected[j]);
                used[j] = true;
            }
        }
        // Every noise object that meets the rectangle belongs to it.
        for (const CImageObject* object : noise) {
            if (group.Intersects(*object)) {
                group.Union(group, *object);
            }
        }
        groups.push_back(group);
    }
    return groups;
}

// Tells whether text runs through the rectangle, so that it cannot be an incut. A line may reach
// past a side by up to its own band height; one past both sides crosses, and one past a single
// side is accepted only with a word gap at that edge.
bool CTextColumnIncutFinder::IsCrossedByLine(const CRectangularArea& rect) const {
    for (const CLineDocumentModelObject* line : lines) {
        if (!line->Intersects(rect)) {
            continue;
        }
        const int h = line->BandHeight();
        const bool beyondLeft = line->left < rect.left - h;
        const bool beyondRight = line->right > rect.right + h;
        if (beyondLeft && beyondRight) {
            return true;
        }
        if (!beyondLeft && !beyondRight) {
            continue;
        }
        // A line reaching past one side needs a gap between its words at that edge.
        const int edge = beyondLeft ? rect.left : rect.right;
        // A word gap of -1 stands for no value, and the band height takes its place.
        const int typicalGap = line->WordGap() != -1 ? line->WordGap() : h;
        int gapAtEdge = -1;
        const OxObj::CArray<CImageObject*>& words = line->Words();
        for (int k = 1; k < words.Size(); k++) {
            const int gapStart = words[k - 1]->right;
            const int gapEnd = words[k]->left;
            if (gapStart <= edge && edge <= gapEnd) {
                gapAtEdge = gapEnd - gapStart;
            }
        }
        // The gap has to be at least a quarter of the typical one: with 20, a gap of 5 passes and
        // 4 counts as crossed. If the edge cuts a word, or the line has a single word, gapAtEdge
        // stays -1 and the line crosses.
        if (gapAtEdge < 0 || 4 * gapAtEdge < typicalGap) {
            return true;
        }
    }
    return false;
}

// Contact with one column edge decides the side at once, and contact with both gives none, since
// no text would be left beside it. Otherwise the line area to the left, to the right and inside
// the rectangle decides.
int CTextColumnIncutFinder::SideOf(const CRectangularArea& rect) const {
    const bool reachesLeft = rect.left <= bounds.left;
    const bool reachesRight = rect.right >= bounds.right;
    if (reachesLeft && reachesRight) {
        return IS_None;
    }
    if (reachesLeft) {
        return IS_Left;
    }
    if (reachesRight) {
        return IS_Right;
    }
    std::int64_t leftArea = 0;
    std::int64_t rightArea = 0;
    std::int64_t insideArea = 0;
    for (const CLineDocumentModelObject* line : lines) {
        if (!OverlapVertically(line->top, line->bottom, rect)) {
            continue;
        }
        const int height = line->Height();
        leftArea += static_cast<std::int64_t>(std::max(0, std::min<int>(line->right, rect.left) - line->left)) * height;
        rightArea +=
                static_cast<std::int64_t>(std::max(0, line->right - std::max<int>(line->left, rect.right))) * height;
        insideArea += static_cast<std::int64_t>(std::max(0, std::min<int>(line->right, rect.right) -
                                                                    std::max<int>(line->left, rect.left))) *
                      height;
    }
    // Text beside the rectangle has to amount to at least half of the text within its width: 40
    // beside and 100 inside gives none, as 80 is less than 100. With no text at all the test lets
    // the case through, and the last return gives none.
    if (2 * (leftArea + rightArea) < insideArea) {
        return IS_None;
    }
    // The incut lies on the side away from the text beside it.
    if (leftArea == 0 && rightArea > 0) {
        return IS_Left;
    }
    if (leftArea > 0 && rightArea == 0) {
        return IS_Right;
    }
    return IS_None;
}

bool CTextColumnIncutFinder::PassesDepthTests(int depth, int width) const {
    if (depth - width < minimumGap || depth > maximumDepth) {
        return false;
    }
    // Compares depth / width with the ratio by cross-multiplying, so a width of 0 needs no special
    // case. AddLineGapIncuts passes 0, which leaves the minimum gap and the maximum depth as the
    // deciding limits there.
    return static_cast<std::int64_t>(depth) * widthRatio.denominator >=
           static_cast<std::int64_t>(widthRatio.numerator) * width;
}

void CTextColumnIncutFinder::AddLineGapIncuts(CTextColumnIncutArray& incuts) const {
    for (const CRectangularArea& group : GroupTallNoise()) {
        if (IsCrossedByLine(group)) {
            continue;
        }
        const int side = SideOf(group);
        if (side == IS_None) {
            continue;
        }
        // Grouping can carry a rectangle beyond the column, so its vertical range is cut to the
        // bounds.
        const int top = std::max(group.top, bounds.top);
        const int bottom = std::min(group.bottom, bounds.bottom);
        // The incut runs from the column edge to the far side of the group, including the space
        // between edge and noise. For a column starting at 100 and a left group from 130 to 180,
        // it spans 100 to 180 with depth 80.
        const CRectangularArea rect = side == IS_Left ? CRectangularArea(bounds.left, top, group.right, bottom)
                                                      : CRectangularArea(group.left, top, bounds.right, bottom);
        const int depth = rect.Width();
        if (PassesDepthTests(depth, 0)) {
            incuts.Add(CTextColumnIncut(rect, depth, side, ISRC_LineGaps));
        }
    }
}
