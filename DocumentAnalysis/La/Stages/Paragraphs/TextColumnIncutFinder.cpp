/*
 * Finds rectangles cut into a text column from its left or right edge, using vertical separators,
 * vertical cuts between blocks and tall noise among the lines. FindIncuts drives the work: the
 * enabled sources yield candidates or noise groups, these are tested and given a side, and the
 * accepted records are sorted by top, merged per side and filtered until no two vertical ranges
 * overlap. A candidate takes its side from the rules that form corners with it or, given line data
 * and the line gap flag, from the areas and then the free rows beside it. The tests share the
 * column bounds, line height, gap, depth and ratios, so these must be set before FindIncuts runs.
 * The shorter constructor works without lines, drop capitals and noise; the longer one checks
 * their order and derives the line height from them.
 */
#include "Stages/Paragraphs/TextColumnIncutFinder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Core/Objects/QualifiedImageObject.h"

namespace {

const char* const sourceName = "TextColumnIncutFinder.cpp";
const char* const headerName = "TextColumnIncutFinder.h";

// Equal tops are ordered by left edge, and two equal rectangles count as sorted, so duplicates do
// not trip the constructor's checks.
bool IsSortedByTopAndLeft(const CRectangularArea* previous, const CRectangularArea* next) {
    return previous->top < next->top || (previous->top == next->top && previous->left <= next->left);
}

// Ranges are half open: rows 10 to 20 and rows 20 to 30 touch but do not overlap.
bool OverlapVertically(int top, int bottom, const CRectangularArea& rect) {
    return top < rect.bottom && rect.top < bottom;
}

// The objects of a list in its order.
std::vector<const CImageObject*> ObjectsOf(const CImageObjectList& list) {
    std::vector<const CImageObject*> found;
    for (const CImageObject* object = list.First(); object != nullptr; object = object->Next()) {
        found.push_back(object);
    }
    return found;
}

// The quality of a separator object (kinds 6 to 9).
CQuality SeparatorQuality(const CImageObject& separator) {
    return static_cast<const CQualifiedImageObject&>(separator).Quality();
}

// The mean thickness of a horizontal black separator: its pixels over its length.
int MeanThickness(const CImageObject& separator) {
    // A black separator's pixel count is divided by its longer coverage, rounded to nearest: 1400
    // pixels over a length of 400 give (1400 + 200) / 400 = 4. Other kinds, and a black separator
    // without pixels or length, fall back to the shorter side of the rectangle, which also keeps
    // the division from meeting zero.
    if (separator.Kind() == IOK_BlackSeparator) {
        const auto& black = static_cast<const CBlackSeparatorImageObject&>(separator);
        const int length = std::max(black.HorizontalCoverage(), black.VerticalCoverage());
        if (length > 0 && black.BodyPixelCount() > 0) {
            return (black.BodyPixelCount() + length / 2) / length;
        }
    }
    return separator.MinSide();
}

int CenterX(const CRectangularArea& rect) { return (rect.left + rect.right) / 2; }

int CenterY(const CRectangularArea& rect) { return (rect.top + rect.bottom) / 2; }

// Of two items that overlap vertically by at least half the shorter one, the one whose
// quality is below 896/1024 of the other's goes. The items are sorted by top first.
template <class TItem, class TRect, class TQuality>
void DropWeakerOverlapping(std::vector<TItem>& items, TRect rectOf, TQuality qualityOf) {
    // Stable, so items with equal tops keep their input order and the outcome does not vary
    // between runs. The kept items leave the function in this order.
    std::stable_sort(items.begin(), items.end(),
                     [&](const TItem& a, const TItem& b) { return rectOf(a).top < rectOf(b).top; });
    // Losers are only marked here and removed at the end, which keeps the indexes valid during the
    // pair loop. Once an item is marked it is compared no further, so it cannot drop later items.
    std::vector<bool> dropped(items.size(), false);
    for (size_t i = 0; i < items.size(); i++) {
        for (size_t j = i + 1; j < items.size() && !dropped[i]; j++) {
            const CRectangularArea& a = rectOf(items[i]);
            const CRectangularArea& b = rectOf(items[j]);
            if (dropped[j] || b.top >= a.bottom) {
                continue;
            }
            const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            // Half of the shorter height is enough: heights 100 and 40 with 20 shared rows are
            // compared, with 19 both stay.
            if (2 * overlap < std::min(a.Height(), b.Height())) {
                continue;
            }
            // Clearly weaker: below 896/1024 of the other's quality.
            constexpr std::int64_t weakerShare = 896;
            // Widened to 64 bits before the products. Qualities 600 and 700 give 614400 < 627200,
            // so the first goes; 620 against 700 gives 634880, which is not below 627200, and both
            // stay.
            const std::int64_t qa = qualityOf(items[i]);
            const std::int64_t qb = qualityOf(items[j]);
            if (1024 * qa < weakerShare * qb) {
                dropped[i] = true;
            } else if (1024 * qb < weakerShare * qa) {
                dropped[j] = true;
            }
        }
    }
    std::vector<TItem> kept;
    for (size_t i = 0; i < items.size(); i++) {
        if (!dropped[i]) {
            kept.push_back(items[i]);
        }
    }
    items.swap(kept);
}

// The areas of the parts of a rectangle over a row band, split at the column edges and
// at a candidate's edges.
struct CAreasBeside {
    std::int64_t left = 0;
    std::int64_t right = 0;
    std::int64_t beyondLeft = 0;
    std::int64_t beyondRight = 0;

    void Add(const CRectangularArea& rect, const CRectangularArea& candidate, const CRectangularArea& column) {
        // Only rows shared with the candidate count. No shared rows, or an empty rectangle, add
        // nothing.
        const int rows = std::min(rect.bottom, candidate.bottom) - std::max(rect.top, candidate.top);
        if (rows <= 0 || rect.IsEmpty()) {
            return;
        }
        const auto part = [&](int from, int to) {
            return static_cast<std::int64_t>(
                           std::max(0, std::min<int>(rect.right, to) - std::max<int>(rect.left, from))) *
                   rows;
        };
        // One rectangle may feed several sums. With the column starting at 150 and the candidate
        // at 250, a rectangle from 100 to 300 sharing 20 rows adds 100 * 20 = 2000 to left and 50
        // * 20 = 1000 to beyondLeft. The part over the candidate itself goes to no sum.
        left += part(column.left, candidate.left);
        right += part(candidate.right, column.right);
        beyondLeft += part(INT16_MIN, column.left);
        beyondRight += part(column.right, INT16_MAX);
    }
};

// Takes the line's text bounds for the rows instead of its top and bottom, so the area and gap
// decisions measure the text, while SideOf uses the full line rectangle.
CRectangularArea TextBoundsOf(const CLineDocumentModelObject& line) {
    return CRectangularArea(line.left, line.UpperBound(), line.right, line.LowerBound());
}

// The free rows across a row y within a band: from the lowest bottom at or above y to
// the highest top at or below y; 0 when either side has nothing.
struct CFreeRows {
    // The two extreme values mark a side on which nothing was seen; Height tests for them before
    // subtracting.
    int lowestBottom = INT32_MIN;
    int highestTop = INT32_MAX;

    // A rectangle lying across y changes neither limit. Since a bottom is taken only at or above y
    // and a top only at or below it, the difference in Height cannot be negative.
    void Add(const CRectangularArea& rect, int y) {
        if (rect.bottom <= y) {
            lowestBottom = std::max<int>(lowestBottom, rect.bottom);
        }
        if (rect.top >= y) {
            highestTop = std::min<int>(highestTop, rect.top);
        }
    }
    int Height() const { return lowestBottom == INT32_MIN || highestTop == INT32_MAX ? 0 : highestTop - lowestBottom; }
};

} // namespace

// For callers without line data: the line height comes from outside and the line gap source starts
// switched off, since it reads lines, drop capitals, noise and failure intervals.
CTextColumnIncutFinder::CTextColumnIncutFinder(const Rgn::CRegion& region, const CSplitPointArray* usedSplitPoints,
                                               CExtractedImageObjects& objects, int lineHeight)
    : region(region), usedSplitPoints(usedSplitPoints), objects(objects), flags(0x3F & ~LineGaps),
      lineHeight(lineHeight) {
    const OxObj::CRect rect = region.GetBoundingRect();
    bounds = CRectangularArea(rect.left, rect.top, rect.right, rect.bottom);
}

// The addresses of lines, dropCaps, noise and failureIntervals are kept, not copies, so these
// arrays must outlive the finder and stay as they were checked here. Line gaps start switched on.
CTextColumnIncutFinder::CTextColumnIncutFinder(const Rgn::CRegion& region, const CSplitPointArray* usedSplitPoints,
                                               CExtractedImageObjects& objects, const CLineArray& lines,
                                               const CDropCapArray& dropCaps, const OxObj::CArray<CImageObject*>& noise,
                                               const OxObj::CArray<CLineInterval>& failureIntervals)
    : region(region), usedSplitPoints(usedSplitPoints), objects(objects), lines(&lines), dropCaps(&dropCaps),
      noise(&noise), failureIntervals(&failureIntervals), flags(0x3F | LineGaps) {
    const OxObj::CRect rect = region.GetBoundingRect();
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
        // The median, taking the upper of the two middle values for an even count: sorted heights
        // 10, 12, 14, 30 give 14. A few very tall or flat lines therefore hardly move the
        // thresholds built on it. Without lines the division into a middle is skipped and the line
        // height is left alone.
        lineHeight = heights[heights.Size() / 2];
    }
}

// The line gap flag is accepted only when all four inputs are present, because AddLineGapIncuts
// and its helpers use them without further checks.
void CTextColumnIncutFinder::SetFlags(int value) {
    if ((value & LineGaps) != 0) {
        if (lines == nullptr) {
            OX_INTERNAL_ERROR_AT(sourceName, 982);
        }
        if (dropCaps == nullptr) {
            OX_INTERNAL_ERROR_AT(sourceName, 983);
        }
        if (noise == nullptr) {
            OX_INTERNAL_ERROR_AT(sourceName, 984);
        }
        if (failureIntervals == nullptr) {
            OX_INTERNAL_ERROR_AT(sourceName, 985);
        }
    }
    flags = value;
}

// A negative gap is refused because AddSideIncut relies on it: the gap test there is what keeps an
// incut's margin from going below zero.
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

// New incuts are appended, but the sort, merge and filter run over the whole array, so records the
// caller put in beforehand take part and may be merged or removed.
void CTextColumnIncutFinder::FindIncuts(CTextColumnIncutArray& incuts) const {
    // The block cuts give no candidates.
    if ((flags & SplitPoints) != 0) {
        for (const CCandidate& candidate : SplitPointCandidates()) {
            AddCandidateIncut(candidate, incuts);
        }
    }
    const struct {
        int flag;
        CImageObjectList* list;
    } separatorSources[] = {{BlackSeparators, &objects.BlackSeparators()},
                            {DottedSeparators, &objects.DottedSeparators()},
                            {GradientSeparators, &objects.GradientSeparators()},
                            {WhiteSeparators, &objects.WhiteSeparators()}};
    for (const auto& source : separatorSources) {
        if ((flags & source.flag) != 0) {
            for (const CCandidate& candidate : SeparatorCandidates(*source.list, source.flag)) {
                AddCandidateIncut(candidate, incuts);
            }
        }
    }
    if ((flags & LineGaps) != 0 && HasLineData()) {
        AddLineGapIncuts(incuts);
    }
    // Both following steps need the order by top: they look only forward from an incut and treat
    // its bottom as the end of its rivals. Merging comes first so that overlapping finds on one
    // side become one incut; the filter then meets overlaps only between different sides.
    OxObj::QuickSort(incuts.Ptr(), incuts.Size(),
                     [](const CTextColumnIncut& a, const CTextColumnIncut& b) { return a.rect.top < b.rect.top; });
    MergeIncuts(incuts);
    FilterIncuts(incuts);
}

void CTextColumnIncutFinder::MergeIncuts(CTextColumnIncutArray& incuts) {
    for (int i = 0; i < incuts.Size(); i++) {
        for (int j = i + 1; j < incuts.Size();) {
            // With the array sorted by top, one forward pass is enough although the bottom grows:
            // a later incut on the same side is either taken in or starts below the bottom
            // reached. Touching incuts stay apart. The first incut keeps its source and takes the
            // larger margin.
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

// Expects incuts sorted by top. Example: for an incut ending at row 200, one at rows 150 to 180 is
// deleted as contained; one at 190 to 260 crosses it, so both go, along with one at 250 to 300
// that starts inside the crossing range. One starting at 310 stays and is examined next.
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
            // The contained incuts before j are already deleted, so i to end is exactly the
            // crossing chain. Index i then names the next survivor and must not be advanced.
            incuts.DeleteAt(i, end - i);
            crossed = true;
            break;
        }
        if (!crossed) {
            i++;
        }
    }
}

// Computes heightRatio * numerator * lineHeight, rounded to nearest with halves up. A ratio of 3/2
// and a line height of 15 give (45 + 1) / 2 = 23 for numerator 1. This rounding is right for
// non-negative values, which SetHeightRatio ensures for the ratio.
int CTextColumnIncutFinder::RoundedHeightRatioTimes(int numerator) const {
    const std::int64_t top = static_cast<std::int64_t>(heightRatio.numerator) * numerator * lineHeight;
    const std::int64_t denominator = heightRatio.denominator;
    return static_cast<int>((top + denominator / 2) / denominator);
}

// Seeds are noise objects that meet the column and are tall for its lines; seeds that meet are
// united, then smaller noise touching the result is added. The groups may reach past the column,
// and AddLineGapIncuts clips them later.
std::vector<CRectangularArea> CTextColumnIncutFinder::GroupTallNoise() const {
    const int tall = RoundedHeightRatioTimes(2);
    const int high = RoundedHeightRatioTimes(1);
    std::vector<const CImageObject*> collected;
    for (const CImageObject* object : *noise) {
        if (!object->Intersects(bounds)) {
            continue;
        }
        bool inFailure = false;
        for (const CLineInterval& interval : *failureIntervals) {
            inFailure = inFailure || (object->top < interval.end && interval.start < object->bottom);
        }
        // With a ratio of 3/2 and a line height of 20, an object must be higher than 60 to count
        // anywhere, but 30 is enough where line extraction failed, since unread rows are more
        // likely to hold something other than text.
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
        // The group rectangle grows while later seeds are tested, so a seed may join through an
        // earlier one without meeting the first object itself.
        CRectangularArea group = *collected[i];
        used[i] = true;
        for (size_t j = i + 1; j < collected.size(); j++) {
            if (!used[j] && group.Intersects(*collected[j])) {
                group.Union(group, *collected[j]);
                used[j] = true;
            }
        }
        // Every noise object that meets the rectangle belongs to it.
        for (const CImageObject* object : *noise) {
            if (group.Intersects(*object)) {
                group.Union(group, *object);
            }
        }
        groups.push_back(group);
    }
    return groups;
}

// Decides whether text runs through the rectangle, in which case it cannot be something the text
// flows around. Lines that stay within one band height of both sides are tolerated as part of the
// content.
bool CTextColumnIncutFinder::IsCrossedByLine(const CRectangularArea& rect) const {
    for (const CLineDocumentModelObject* line : *lines) {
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
        // A word gap of -1 means none is known; the band height stands in for it.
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
        // The gap must hold the edge and be at least a quarter of the typical one: for a typical
        // gap of 12, a gap of 3 passes and 2 does not. A line with a single word has no gap, so if
        // it reaches past one side it counts as crossing.
        if (gapAtEdge < 0 || 4 * gapAtEdge < typicalGap) {
            return true;
        }
    }
    return false;
}

// A rectangle that touches just one column edge belongs to that side, and one that touches both
// has no side. Otherwise the text lines in its rows are weighed by area to the left, to the right
// and inside.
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
    for (const CLineDocumentModelObject* line : *lines) {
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
    // Too little text beside it compared with the text inside: 400 outside against 1000 inside
    // gives 800 < 1000 and no side. Such a rectangle covers text instead of standing next to it.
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

// Depth runs from the column edge to the far side of the candidate, so depth minus width is the
// room between edge and candidate. A width of 0, as line gap incuts pass, makes the ratio test
// hold for any depth that is not negative.
bool CTextColumnIncutFinder::PassesDepthTests(int depth, int width) const {
    if (depth - width < minimumGap || depth > maximumDepth) {
        return false;
    }
    // Compares depth / width with the ratio by cross products, avoiding a division by a zero
    // width. With a ratio of 3 and a width of 10, depth 30 passes and 29 fails.
    return static_cast<std::int64_t>(depth) * widthRatio.denominator >=
           static_cast<std::int64_t>(widthRatio.numerator) * width;
}

// Checks full line rectangles, drop capitals and noise of any size, so even a speck between two
// rows prevents joining them.
bool CTextColumnIncutFinder::HoldsNothingBetween(const CRectangularArea& rect) const {
    const auto meets = [&](const CRectangularArea& other) { return other.Intersects(rect); };
    return std::none_of(lines->begin(), lines->end(),
                        [&](const CLineDocumentModelObject* line) { return meets(line->Rect()); }) &&
           std::none_of(dropCaps->begin(), dropCaps->end(),
                        [&](const CDropCapDocumentModelObject* dropCap) { return meets(dropCap->Rect()); }) &&
           std::none_of(noise->begin(), noise->end(), [&](const CImageObject* object) { return meets(*object); });
}

void CTextColumnIncutFinder::JoinAlignedGroups(std::vector<CRectangularArea>& groups) const {
    // One object whose parts are parted by a light band (a bottle's pale label on a white
    // ground) falls into tall noise above and under the band: when the two rows of noise
    // have sides that run on level across it, within a line height, and nothing of the
    // column lies between them, they are one incut, and the reading of the incut tells
    // one picture from two. A row is the groups whose rows overlap (a light stripe down
    // the object parts it too).
    std::sort(groups.begin(), groups.end(),
              [](const CRectangularArea& a, const CRectangularArea& b) { return a.top < b.top; });
    struct CRow {
        CRectangularArea rect;
        std::vector<CRectangularArea> members;
    };
    std::vector<CRow> rows;
    // Needs the sort by top: a group is compared only with the last row, whose rectangle grows as
    // members join. A group that starts exactly at the row's bottom opens a new row.
    for (const CRectangularArea& group : groups) {
        if (!rows.empty() && group.top < rows.back().rect.bottom) {
            rows.back().rect.Union(rows.back().rect, group);
            rows.back().members.push_back(group);
        } else {
            rows.push_back({group, {group}});
        }
    }
    std::vector<CRectangularArea> joined;
    for (size_t i = 0; i < rows.size(); i++) {
        CRectangularArea rect = rows[i].rect;
        size_t last = i;
        while (last + 1 < rows.size()) {
            const CRectangularArea& lower = rows[last + 1].rect;
            const CRectangularArea between(std::min(rect.left, lower.left), rows[last].rect.bottom,
                                           std::max(rect.right, lower.right), lower.top);
            const CRectangularArea& upper = rows[last].rect;
            // Sides are compared with the row directly above, not with the joined rectangle, so
            // the outline may drift by up to a line height at each step. Rows that merely touch
            // leave an empty rectangle between them and are not joined.
            if (std::abs(upper.left - lower.left) > lineHeight || std::abs(upper.right - lower.right) > lineHeight ||
                between.IsEmpty() || !HoldsNothingBetween(between)) {
                break;
            }
            rect.Union(rect, lower);
            last++;
        }
        // A row that found no partner gives back its original groups, not their common rectangle;
        // groups that only share rows, one at each column edge for example, must remain separate
        // incuts.
        if (last == i) {
            joined.insert(joined.end(), rows[i].members.begin(), rows[i].members.end());
        } else {
            joined.push_back(rect);
        }
        i = last;
    }
    groups = std::move(joined);
}

// The crossing and side tests run on the group as found. Only then is it clipped to the column's
// rows and stretched to the column edge on its side.
void CTextColumnIncutFinder::AddLineGapIncuts(CTextColumnIncutArray& incuts) const {
    std::vector<CRectangularArea> groups = GroupTallNoise();
    JoinAlignedGroups(groups);
    for (const CRectangularArea& group : groups) {
        if (IsCrossedByLine(group)) {
            continue;
        }
        const int side = SideOf(group);
        if (side == IS_None) {
            continue;
        }
        const int top = std::max(group.top, bounds.top);
        const int bottom = std::min(group.bottom, bounds.bottom);
        const CRectangularArea rect = side == IS_Left ? CRectangularArea(bounds.left, top, group.right, bottom)
                                                      : CRectangularArea(group.left, top, bounds.right, bottom);
        const int depth = rect.Width();
        if (PassesDepthTests(depth, 0)) {
            // A line gap incut starts at the column edge itself, so its margin carries the whole
            // depth instead of a distance to a near edge.
            incuts.Add(CTextColumnIncut(rect, depth, side, ISRC_LineGaps));
        }
    }
}

// Requires text in the candidate's rows both left and right of it. A candidate that touches or
// passes a column edge has no band on that side and fails at once.
bool CTextColumnIncutFinder::HasTextOnBothSides(const CRectangularArea& candidate) const {
    if (candidate.left <= bounds.left || candidate.right >= bounds.right) {
        return false;
    }
    const CRectangularArea bands[] = {CRectangularArea(bounds.left, candidate.top, candidate.left, candidate.bottom),
                                      CRectangularArea(candidate.right, candidate.top, bounds.right, candidate.bottom)};
    const int tallEnough = RoundedHeightRatioTimes(1);
    for (const CRectangularArea& band : bands) {
        CRectangularArea text;
        const auto add = [&](const CRectangularArea& rect) {
            // Items must lie wholly within the candidate's rows. Text that only starts or ends
            // there would run past the candidate and says nothing about what it separates.
            if (rect.top >= band.top && rect.bottom <= band.bottom) {
                const CRectangularArea part = CRectangularArea::IntersectionOf(rect, band);
                if (!part.IsEmpty()) {
                    text.Union(text, part);
                }
            }
        };
        for (const CLineDocumentModelObject* line : *lines) {
            for (const CImageObject* word : line->Words()) {
                // Words and noise whose longer side is under half a line height, such as dots or
                // specks, are ignored; drop capitals are taken at any size.
                if (2 * word->MaxSide() >= lineHeight) {
                    add(*word);
                }
            }
        }
        for (const CDropCapDocumentModelObject* dropCap : *dropCaps) {
            add(dropCap->Rect());
        }
        for (const CImageObject* object : *noise) {
            if (2 * object->MaxSide() >= lineHeight) {
                add(*object);
            }
        }
        // The height is that of the common rectangle of the items found, so two small words far
        // apart vertically can satisfy it. Both bands have to pass.
        if (text.IsEmpty() || text.Height() < tallEnough) {
            return false;
        }
    }
    return true;
}

// Builds the incut from the column edge through the candidate and returns false, adding nothing,
// when the depth tests fail, so that the caller can try another way to a side. Example: a column
// starting at 100 and a candidate from 300 to 310 on the left give depth 210 and margin 200.
bool CTextColumnIncutFinder::AddSideIncut(const CCandidate& candidate, int side, CTextColumnIncutArray& incuts) const {
    const CRectangularArea& c = candidate.rect;
    const int top = std::max(c.top, bounds.top);
    const int bottom = std::min(c.bottom, bounds.bottom);
    const bool left = side == IS_Left;
    CRectangularArea rect = left ? CRectangularArea(bounds.left, top, c.right, bottom)
                                 : CRectangularArea(c.left, top, bounds.right, bottom);
    const int depth = left ? c.right - bounds.left : bounds.right - c.left;
    if (!PassesDepthTests(depth, c.Width())) {
        return false;
    }
    // Limits come from the free rows around a separator's ends. The union first brings back the
    // candidate's own rows that were cut at the column bounds; then a limit other than -1 replaces
    // the top or bottom.
    if (candidate.useLimits) {
        rect.Union(rect, c);
        if (candidate.topLimit != -1) {
            rect.top = static_cast<std::int16_t>(candidate.topLimit);
        }
        if (candidate.bottomLimit != -1) {
            rect.bottom = static_cast<std::int16_t>(candidate.bottomLimit);
        }
    }
    // Not negative: the gap test above holds it at the minimum gap or more.
    const int margin = left ? c.left - bounds.left : bounds.right - c.right;
    incuts.Add(CTextColumnIncut(rect, margin, side, candidate.source));
    return true;
}

// Tries up to three ways to a side, strongest first: the corner hint, the areas beside the
// candidate, the free rows around its ends. The first that passes the depth tests adds one incut
// and ends the search. A hint naming both sides is an internal error.
void CTextColumnIncutFinder::AddCandidateIncut(const CCandidate& candidate, CTextColumnIncutArray& incuts) const {
    if (HasLineData() && !HasTextOnBothSides(candidate.rect)) {
        return;
    }
    switch (candidate.sideHint) {
    case IS_None:
        break;
    case IS_Left:
    case IS_Right:
        if (AddSideIncut(candidate, candidate.sideHint, incuts)) {
            return;
        }
        break;
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 1554);
        return;
    }
    // The remaining decisions read lines and noise. Without them, a candidate with no usable hint
    // is dropped here.
    if ((flags & LineGaps) == 0 || !HasLineData()) {
        return;
    }
    const int byArea = AreaDecision(candidate.rect);
    if (byArea != IS_None && AddSideIncut(candidate, byArea, incuts)) {
        return;
    }
    const int byGaps = GapDecision(candidate.rect);
    if (byGaps != IS_None) {
        AddSideIncut(candidate, byGaps, incuts);
    }
}

// Chooses the side that holds the foreign matter: where noise prevails over text. All tests are
// strict, so with no text and no noise at all the result is IS_None.
int CTextColumnIncutFinder::AreaDecision(const CRectangularArea& c) const {
    CAreasBeside text;
    CAreasBeside other;
    for (const CLineDocumentModelObject* line : *lines) {
        text.Add(TextBoundsOf(*line), c, bounds);
    }
    for (const CImageObject* object : *noise) {
        other.Add(*object, c, bounds);
    }
    // Content that sticks out past just one column edge settles the matter before any proportions
    // are looked at.
    const bool beyondLeft = text.beyondLeft + other.beyondLeft > 0;
    const bool beyondRight = text.beyondRight + other.beyondRight > 0;
    if (beyondLeft != beyondRight) {
        return beyondLeft ? IS_Left : IS_Right;
    }
    const std::int64_t ll = text.left;
    const std::int64_t lr = text.right;
    const std::int64_t ol = other.left;
    const std::int64_t orr = other.right;
    // The widths turn the areas into densities in the tests below without dividing: ll * wr
    // against lr * wl compares ll / wl with lr / wr.
    const std::int64_t wl = c.left - bounds.left;
    const std::int64_t wr = bounds.right - c.right;
    // Almost no noise: nothing beside the candidate to cut out.
    constexpr std::int64_t textOverNoise = 128;
    // A share a quarter of another is small against it; a third or a half by density.
    constexpr std::int64_t small = 4;
    constexpr std::int64_t sparser = 2;
    constexpr std::int64_t weaker = 3;
    if ((ol + orr) * textOverNoise < ll + lr) {
        return IS_None;
    }
    // Noise on one side and text on the other.
    if (small * orr < lr && small * ll < ol) {
        return IS_Left;
    }
    if (small * ol < ll && small * lr < orr) {
        return IS_Right;
    }
    // Text sparser and noise denser on one side, for the widths of the two sides.
    if (sparser * ll * wr < lr * wl && sparser * orr * wl < ol * wr) {
        // Example: text 1000 over width 100 and 9000 over width 300 gives 2 * 1000 * 300 = 600000
        // < 900000. Noise 2000 left and 1500 right gives 2 * 1500 * 100 = 300000 < 600000. The
        // left has the thinner text and the denser noise, so the incut is there.
        return IS_Left;
    }
    if (sparser * lr * wl < ll * wr && sparser * ol * wr < orr * wl) {
        return IS_Right;
    }
    // Text and noise in cross proportion.
    const std::int64_t t = ll * orr;
    const std::int64_t u = ol * lr;
    // Needs both products above zero, as a zero would win against anything. With ll and orr at
    // 1000 and ol and lr at 2000, t is 1 million and u is 4 million; 3 < 4, so the side is left.
    if (t > 0 && weaker * t < u) {
        return IS_Left;
    }
    if (u > 0 && weaker * u < t) {
        return IS_Right;
    }
    // When one product is zero the ratio means nothing, so the text on the opposite side must also
    // outweigh the noise and the text around it four times.
    if (t == 0 && u > 0 && small * orr < lr && small * ll < lr) {
        return IS_Left;
    }
    if (u == 0 && t > 0 && small * ol < ll && small * lr < ll) {
        return IS_Right;
    }
    return IS_None;
}

// Looks for the white space that sets a box off from the text: for the band on either side of the
// candidate it measures the free rows across the candidate's top and across its bottom, and
// prefers the side with more.
int CTextColumnIncutFinder::GapDecision(const CRectangularArea& c) const {
    // Above and below the candidate, in the left band and in the right band.
    CFreeRows free[2][2];
    const int bandLeft[2] = {bounds.left, c.right};
    const int bandRight[2] = {c.left, bounds.right};
    const auto add = [&](const CRectangularArea& rect) {
        for (int band = 0; band < 2; band++) {
            // An object spanning both bands counts in both. One that lies only over the
            // candidate's own columns counts in neither.
            if (rect.left < bandRight[band] && bandLeft[band] < rect.right) {
                free[band][0].Add(rect, c.top);
                free[band][1].Add(rect, c.bottom);
            }
        }
    };
    for (const CLineDocumentModelObject* line : *lines) {
        add(TextBoundsOf(*line));
    }
    for (const CImageObject* object : *noise) {
        add(*object);
    }
    const int leftAbove = free[0][0].Height();
    const int leftBelow = free[0][1].Height();
    const int rightAbove = free[1][0].Height();
    const int rightBelow = free[1][1].Height();
    // A consistency check on CFreeRows, whose heights are zero or more by the way they are
    // collected.
    if (leftAbove < 0 || leftBelow < 0 || rightAbove < 0 || rightBelow < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 1662);
        return IS_None;
    }
    const bool freeLeft = leftAbove > 0 || leftBelow > 0;
    const bool freeRight = rightAbove > 0 || rightBelow > 0;
    if (freeRight && !freeLeft) {
        return IS_Right;
    }
    if (freeLeft && !freeRight) {
        return IS_Left;
    }
    // Both ends must be clearly freer: left 30 and 24 against right 12 and 10 gives 30 > 24 and 24
    // > 20, so left.
    if (leftAbove > 2 * rightAbove && leftBelow > 2 * rightBelow) {
        return IS_Left;
    }
    if (rightAbove > 2 * leftAbove && rightBelow > 2 * leftBelow) {
        return IS_Right;
    }
    // Free rows at both ends without a clear winner are ambiguous. Past this point at least one
    // end has no free rows in either band, and the totals decide.
    if ((leftAbove > 0 || rightAbove > 0) && (leftBelow > 0 || rightBelow > 0)) {
        return IS_None;
    }
    const std::int64_t leftTotal = static_cast<std::int64_t>(leftAbove) + leftBelow;
    const std::int64_t rightTotal = static_cast<std::int64_t>(rightAbove) + rightBelow;
    // Example: 5 free rows above on the left, 30 on the right, none below. The doubled test fails
    // on 0 > 0, but here 4 * 5 = 20 < 30 gives right.
    if (4 * leftTotal < rightTotal) {
        return IS_Right;
    }
    if (4 * rightTotal < leftTotal) {
        return IS_Left;
    }
    return IS_None;
}

// Removes candidates with a horizontal black or dotted rule running over them. The rule must
// extend at least one candidate width past both sides: for columns 300 to 310 it has to cover 290
// to 320. A rule that ends nearer is no reason to drop the candidate here.
void CTextColumnIncutFinder::DropCrossedCandidates(std::vector<CCandidate>& candidates) const {
    const auto crossed = [&](const CCandidate& candidate) {
        const CRectangularArea& c = candidate.rect;
        for (CImageObjectList* list : {&objects.BlackSeparators(), &objects.DottedSeparators()}) {
            for (const CImageObject* separator : ObjectsOf(*list)) {
                if (!separator->IsVertical() && OverlapVertically(c.top, c.bottom, *separator) &&
                    separator->left <= c.left - c.Width() && separator->right >= c.right + c.Width()) {
                    return true;
                }
            }
        }
        return false;
    };
    candidates.erase(std::remove_if(candidates.begin(), candidates.end(), crossed), candidates.end());
}

std::vector<CTextColumnIncutFinder::CCandidate> CTextColumnIncutFinder::SplitPointCandidates() const {
    // The cuts between side-by-side blocks, of at least half the quality range.
    constexpr int usableQuality = 512;
    std::vector<const CSplitPoint*> points;
    if (usedSplitPoints != nullptr) {
        for (const OxObj::CPtr<CSplitPoint>& point : *usedSplitPoints) {
            // The cut must lie inside the column bounds with no tolerance; a cut leaving the
            // column separates something larger than its text.
            if (!point->IsHorizontal && point->Quality >= usableQuality &&
                bounds.ContainsWithTolerance(point->BoundingRect, 0, 0)) {
                points.push_back(point.Get());
            }
        }
    }
    DropWeakerOverlapping(
            points, [](const CSplitPoint* point) -> const CRectangularArea& { return point->BoundingRect; },
            [](const CSplitPoint* point) { return static_cast<int>(point->Quality); });
    std::vector<CCandidate> candidates;
    for (const CSplitPoint* point : points) {
        // Rivals were compared as whole cuts above; from here the intervals of a surviving cut are
        // judged separately, so one cut can lead to several incuts.
        for (const CSplitInterval& interval : point->Intervals) {
            CCandidate candidate;
            candidate.rect = interval.rect;
            candidate.source = ISRC_SplitPoints;
            candidates.push_back(candidate);
        }
    }
    DropCrossedCandidates(candidates);
    return candidates;
}

// An object belongs to the rows in which its top lies, even if it reaches below them; one that
// starts above is left out although it overlaps. It must also lie inside the region itself, not
// just its bounding rectangle.
std::vector<const CImageObject*> CTextColumnIncutFinder::TextObjectsInRows(int top, int bottom) const {
    std::vector<const CImageObject*> found;
    for (CImageObjectList* list : {&objects.Objects(), &objects.WhiteObjects()}) {
        for (const CImageObject* object : ObjectsOf(*list)) {
            if (object->Kind() != IOK_NonRectangularSimple && top <= object->top && object->top < bottom &&
                region.ContainsRect(object->ToRect())) {
                found.push_back(object);
            }
        }
    }
    return found;
}

// Looks for a horizontal rule near one end of v that does not have to meet it, for use when
// FindCorners gave no edge there. The first match is returned, with black separators tried before
// dotted ones.
const CImageObject* CTextColumnIncutFinder::SearchEdge(const CImageObject& v, int side, bool atTop) const {
    const int bandLeft = side == IS_Left ? bounds.left : v.right;
    const int bandRight = side == IS_Left ? v.left : bounds.right;
    const int reach = 3 * v.Width();
    for (CImageObjectList* list : {&objects.BlackSeparators(), &objects.DottedSeparators()}) {
        for (const CImageObject* h : ObjectsOf(*list)) {
            if (h->IsVertical() || h->Width() < 3 * lineHeight) {
                continue;
            }
            // The rule may lie up to three widths of v beyond the end or one line height inside
            // it. For v with top 200 and width 4 and a line height of 20, its bottom must be at
            // 188 or lower on the page and its top at 220 or higher.
            const bool near = atTop ? h->bottom >= v.top - reach && h->top <= v.top + lineHeight
                                    : h->top <= v.bottom + reach && h->bottom >= v.bottom - lineHeight;
            const int overlap = std::min<int>(h->right, bandRight) - std::max<int>(h->left, bandLeft);
            // A rule 60 wide at line height 20 needs more than min(60, 40) = 40 columns on the
            // incut's side, so a rule that mostly belongs to the other side is refused.
            if (near && overlap > std::min(3 * lineHeight, 2 * h->Width() / 3)) {
                return h;
            }
        }
    }
    return nullptr;
}

// Picks the row at which the incut should end: the middle of the longest run of free rows near the
// separator's end or, if a rule lies there, near that rule. Returns -1 when no row is free, which
// AddSideIncut reads as leaving the edge alone.
int CTextColumnIncutFinder::SeparatorLimit(const CImageObject& v, const CImageObject* edge, int side,
                                           bool atTop) const {
    if (edge == nullptr) {
        edge = SearchEdge(v, side, atTop);
    }
    int first = 0;
    int last = 0;
    if (atTop) {
        // With a rule the window runs from three line heights outside it to just inside, so the
        // cut does not fall into the box. Without one it also takes in two line heights of the
        // separator. The bottom window mirrors this.
        first = edge != nullptr ? edge->top - 3 * lineHeight : v.top - 3 * lineHeight;
        last = edge != nullptr ? std::max<int>(bounds.top, edge->top) + 1 : v.top + 2 * lineHeight;
    } else {
        first = edge != nullptr ? std::min<int>(bounds.bottom, edge->bottom) - 1 : v.bottom - 2 * lineHeight;
        last = edge != nullptr ? edge->bottom + 3 * lineHeight : v.bottom + 3 * lineHeight;
    }
    if (last < first) {
        return -1;
    }
    const int bandLeft = side == IS_Left ? bounds.left : v.right;
    const int bandRight = side == IS_Left ? v.left : bounds.right;
    std::vector<bool> taken(static_cast<size_t>(last - first + 1), false);
    for (const CImageObject* object : ObjectsOf(objects.Objects())) {
        const int kind = object->Kind();
        if ((kind != IOK_Simple && kind != IOK_NonRectangularSimple && kind != IOK_XText) ||
            object->right <= bandLeft || object->left >= bandRight) {
            continue;
        }
        // Clamped to the window at both ends, which keeps the index into taken within range for
        // objects that start above or end below it.
        for (int y = std::max<int>(object->top, first); y < object->bottom && y <= last; y++) {
            taken[static_cast<size_t>(y - first)] = true;
        }
    }
    // The longest free run; the lowest of equal ones above the separator, the highest below it.
    int bestStart = -1;
    int bestLength = 0;
    for (int y = first; y <= last;) {
        if (taken[static_cast<size_t>(y - first)]) {
            y++;
            continue;
        }
        int end = y;
        while (end + 1 <= last && !taken[static_cast<size_t>(end + 1 - first)]) {
            end++;
        }
        const int length = end - y + 1;
        // On a tie the later run wins at the top and the earlier run at the bottom, so in both
        // cases the cut stays nearer to the separator's middle.
        if (length > bestLength || (atTop && length == bestLength)) {
            bestLength = length;
            bestStart = y;
        }
        y = end + 1;
    }
    // Free rows 100 to 104 give 102, and 100 to 103 give 101.
    return bestStart == -1 ? -1 : bestStart + (bestLength - 1) / 2;
}

bool CTextColumnIncutFinder::HasTextAcross(const CImageObject& v) const {
    // The text on each side must add up to more than two widths of the column there.
    Rgn::CRegion across;
    // The region need not be a rectangle, so the column's width is measured in the rows of v and
    // not taken from the overall bounds.
    Rgn::Intersect(across, region, Rgn::CRegion(OxObj::CRect(bounds.left, v.top, bounds.right, v.bottom)));
    const std::int64_t needed = 2 * static_cast<std::int64_t>(across.GetBoundingRect().Width());
    std::int64_t leftWidth = 0;
    std::int64_t rightWidth = 0;
    // Widths are summed over all objects in the rows, so this measures an amount of text, not its
    // extent: with the column 500 wide, each side needs more than 1000. An object centred exactly
    // on v counts for neither side.
    for (const CImageObject* object : TextObjectsInRows(v.top, v.bottom)) {
        if (CenterX(*object) < CenterX(v)) {
            leftWidth += object->Width();
        } else if (CenterX(*object) > CenterX(v)) {
            rightWidth += object->Width();
        }
    }
    return leftWidth > needed && rightWidth > needed;
}

// Judges the horizontal rules that meet v. One that does not form a proper corner rejects v
// outright; otherwise the result holds the side the rules point to and the widest rule at each
// end. If no rule meets v, the side stays IS_None and v is not rejected.
CTextColumnIncutFinder::CCorners CTextColumnIncutFinder::FindCorners(const CImageObject& v) const {
    // A corner: a rule at one end of v, to one side of it, long enough for v's width.
    constexpr int widerThanRule = 3;
    constexpr int farBeyond = 2;
    constexpr int endReach = 2;
    constexpr int cornerProportion = 6;
    const int vCenter = CenterX(v);
    CCorners corners;
    for (CImageObjectList* edges : {&objects.BlackSeparators(), &objects.DottedSeparators()}) {
        for (const CImageObject* h : ObjectsOf(*edges)) {
            if (h->IsVertical()) {
                continue;
            }
            // Black rules are widened by three thicknesses so that a small break between rule and
            // separator still counts as meeting. Dotted rules must intersect v as they are.
            CRectangularArea reach = *h;
            if (h->Kind() == IOK_BlackSeparator) {
                const int widening = widerThanRule * MeanThickness(*h);
                reach.Inflate(widening, widening);
            }
            if (!reach.Intersects(v)) {
                continue;
            }
            const int thickness = h->Height();
            // For v in columns 300 to 304, a rule that starts left of 292 and ends right of 312
            // passes through instead of forming a corner. The rule must also be at least 24 wide,
            // and v at least six times as high as the rule is thick.
            const bool beyondBoth =
                    h->left < v.left - farBeyond * v.Width() && h->right > v.right + farBeyond * v.Width();
            const bool atEnd = h->bottom <= v.top + endReach * thickness || h->top >= v.bottom - endReach * thickness;
            if (beyondBoth || !atEnd || h->Width() < cornerProportion * v.Width() ||
                v.Height() < cornerProportion * thickness) {
                corners.rejected = true;
                return corners;
            }
            // The rule's length is split at the centre of v and the longer part names the side;
            // equal parts count as right. The bits add up over all rules, so rules on different
            // sides end with both bits set.
            const int leftPart = std::max(0, std::min<int>(h->right, vCenter) - h->left);
            const int rightPart = std::max(0, h->right - std::max<int>(h->left, vCenter));
            corners.side |= leftPart > rightPart ? IS_Left : IS_Right;
            const CImageObject*& edge = std::abs(CenterY(*h) - v.top) <= std::abs(CenterY(*h) - v.bottom)
                                                ? corners.topEdge
                                                : corners.bottomEdge;
            if (edge == nullptr || h->Width() > edge->Width()) {
                edge = h;
            }
        }
    }
    // Corners on both sides belong to no box.
    corners.rejected = corners.side == (IS_Left | IS_Right);
    return corners;
}

// Checks that the rules span all the text on their side. Example: left rules starting at 120 and
// 140 give an end of 120, and an object centred at 110 lies beyond it, so the rules do not close a
// box at the column's edge.
bool CTextColumnIncutFinder::IsTextBeyondCorners(const CImageObject& v, const CCorners& corners) const {
    const int vCenter = CenterX(v);
    int end = vCenter;
    for (const CImageObject* edge : {corners.topEdge, corners.bottomEdge}) {
        if (edge != nullptr) {
            end = corners.side == IS_Left ? std::min<int>(end, edge->left) : std::max<int>(end, edge->right);
        }
    }
    // No rule reaches out from the centre, so there is no end to compare text with.
    if (end == vCenter) {
        return false;
    }
    for (const CImageObject* object : TextObjectsInRows(v.top, v.bottom)) {
        if (corners.side == IS_Left ? CenterX(*object) < end : CenterX(*object) > end) {
            return true;
        }
    }
    return false;
}

std::vector<CTextColumnIncutFinder::CCandidate> CTextColumnIncutFinder::SeparatorCandidates(CImageObjectList& list,
                                                                                            int source) const {
    // Vertical separators of good quality that meet the region and have text on both sides.
    constexpr int goodQualityShare = 614;
    // About 60 percent of the way up the quality range: a range of 1000 gives 614000 >> 10 = 599
    // above the minimum.
    const int goodQuality = CQuality::Minimum + ((CQuality::Maximum - CQuality::Minimum) * goodQualityShare >> 10);
    std::vector<const CImageObject*> separators;
    for (const CImageObject* v : ObjectsOf(list)) {
        if (v->IsVertical() && SeparatorQuality(*v) >= goodQuality && v->Intersects(region) && HasTextAcross(*v)) {
            separators.push_back(v);
        }
    }
    // Done before the corner tests, so a weaker separator is removed by a stronger neighbour in
    // the same rows even if that neighbour is rejected below.
    DropWeakerOverlapping(
            separators, [](const CImageObject* v) -> const CRectangularArea& { return *v; },
            [](const CImageObject* v) { return static_cast<int>(SeparatorQuality(*v)); });

    std::vector<CCandidate> candidates;
    // The separators are sorted by top, so this goes from the bottom of the page up. FindIncuts
    // sorts the finished incuts again and does not depend on it.
    for (auto it = separators.rbegin(); it != separators.rend(); ++it) {
        const CImageObject& v = **it;
        // The horizontal rules that meet it must form corners with it on one side, and
        // the corners must reach the end of the text on that side.
        const CCorners corners = FindCorners(v);
        if (corners.rejected || (corners.side != IS_None && IsTextBeyondCorners(v, corners))) {
            continue;
        }
        CCandidate candidate;
        candidate.rect = v;
        candidate.sideHint = corners.side;
        candidate.source = source;
        // Black and dotted separators are drawn lines, whose incut may be moved to the free rows
        // around the box. Incuts from gradient and white separators keep the separator's own rows
        // within the column.
        candidate.useLimits = source == BlackSeparators || source == DottedSeparators;
        if (corners.side != IS_None) {
            // A null corner edge makes SeparatorLimit search for a nearby rule itself. The side
            // must be known, as it selects the band whose rows are examined.
            candidate.topLimit = SeparatorLimit(v, corners.topEdge, corners.side, true);
            candidate.bottomLimit = SeparatorLimit(v, corners.bottomEdge, corners.side, false);
        }
        candidates.push_back(candidate);
    }
    DropCrossedCandidates(candidates);
    return candidates;
}
