// The profiles and intervals of the text kernel extraction: how far the regular text
// of a region reaches along its lines (the text columns) and across them.

#include <algorithm>

#include "OxObj/Exception.h"
#include "Core/Objects/LineImageObject.h"
#include "Export/RoundingDivisions.h"
#include "Stages/Separators/SeparatorLineRelation.h"
#include "Stages/Shadows/ShadowTextKernelExtractor.h"
#include "Stages/Shadows/ShadowTools.h"
#include "UnSup/Histogram.h"

namespace {

// Three steps of strictness for text: the good limit admits objects to the profiles that find the
// extent, while the other two set the weight of an object when a band is rated.
constexpr int goodTextQuality = 501;
constexpr int surelyTextQuality = 460;
constexpr int possiblyTextQuality = 307;
// The first limit marks an interval as good by itself; the second lowers the mean of the good
// range to the limit at which neighbours may still join it.
constexpr int goodRangeQuality = 512;
constexpr int rangeLowNumerator = 716;
constexpr int textObjectPoints = 4;
constexpr int cjkRatingPoints = 6;
constexpr int edgeMarginPoints = 1;

// These four let one piece of code serve both directions. Along means x for horizontal lines and y
// for vertical ones; across is the other axis.
int StartAlong(const CRectangularArea& r, bool horizontal) { return horizontal ? r.left : r.top; }
int EndAlong(const CRectangularArea& r, bool horizontal) { return horizontal ? r.right : r.bottom; }
int StartAcross(const CRectangularArea& r, bool horizontal) { return horizontal ? r.top : r.left; }
int EndAcross(const CRectangularArea& r, bool horizontal) { return horizontal ? r.bottom : r.right; }

// Summed in 64 bits because a long profile of high counts could overflow an int.
std::int64_t Sum(const std::vector<int>& values) {
    std::int64_t sum = 0;
    for (int v : values) {
        sum += v;
    }
    return sum;
}

// The part of the object inside the rectangle.
CRectangularArea GetObjectPartInRect(const CRectangularArea& rect, const CImageObject& object) {
    return GetClippedObjectBounds(object, rect);
}

// True for a separator that runs across the given direction: with horizontal set, it is the
// vertical rules that match.
bool IsSeparatorOfDirection(const CImageObject& object, bool horizontal) {
    return IsBlackOrDottedSeparator(object) && object.IsVertical() == horizontal;
}

// A separator across the text direction, or one that meets such a separator.
bool IsSeparatorAcross(bool horizontal, const std::vector<CImageObject*>& bandObjects, const CImageObject& object) {
    if (!IsBlackOrDottedSeparator(object)) {
        return false;
    }
    if (IsSeparatorOfDirection(object, horizontal)) {
        return true;
    }
    // A rule along the text that touches a crossing one is treated like it, as in the frame of a
    // table. The object itself is left out of the search, and a rule that meets no crossing one
    // gives false.
    return std::any_of(bandObjects.begin(), bandObjects.end(), [&](const CImageObject* other) {
        return other != &object && IsSeparatorOfDirection(*other, horizontal) && object.Intersects(*other);
    });
}

// Tests the separator against each line in turn, wrapped in an array of one because the relation
// searches a list of candidates. Vertical separators are turned away at once, so this can hold for
// horizontal rules alone.
bool RelatesToAnyLine(const CSeparatorLineRelation& relation, CImageObject& object, CImageObjectList& lines) {
    if (!IsBlackOrDottedSeparator(object) || object.IsVertical()) {
        return false;
    }
    OxObj::CArray<CImageObject*> single;
    single.Add(&object);
    for (CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (relation.FindRelatedSeparator(*static_cast<CLineImageObject*>(line), single) != nullptr) {
            return true;
        }
    }
    return false;
}

// Counts for each position along the lines how many words cover it. One good word is enough to
// admit the whole line, so weaker words beside it count too, while a line without any good word
// adds nothing.
std::vector<int> BuildLineObjectsProfile(const CRectangularArea& rect, CImageObjectList& white, CImageObjectList& black,
                                         int quality, int size, bool horizontal) {
    CCoverageProfile profile(StartAlong(rect, horizontal), EndAlong(rect, horizontal) - StartAlong(rect, horizontal));
    for (CImageObjectList* list : {&white, &black}) {
        for (CImageObject* line = list->First(); line != nullptr; line = CImageObjectList::Next(line)) {
            if (!line->Intersects(rect)) {
                continue;
            }
            const auto& words = static_cast<CLineImageObject*>(line)->Words;
            if (std::none_of(words.begin(), words.end(),
                             [&](const CImageObject* w) { return IsGoodTextObject(*w, quality, size); })) {
                continue;
            }
            for (const CImageObject* word : words) {
                profile.Add(StartAlong(*word, horizontal), EndAlong(*word, horizontal), 1);
            }
        }
    }
    return profile.Values();
}

// Clears the weak positions so that columns separate at sparsely covered gaps. With a mean of 20,
// values below 4 become 0; with a mean below 5 the limit is 0 and nothing is cleared.
void FilterProfile(int thickness, std::vector<int>& profile) {
    if (profile.empty()) {
        return;
    }
    // The mean is taken before the smoothing, so the limit rests on the raw counts.
    const int mean = static_cast<int>(Sum(profile) / static_cast<std::int64_t>(profile.size()));
    // The window follows the line thickness, which bridges the narrow gaps between words and
    // letters. Without lines the thickness is -1 and the profile stays as it is.
    if (thickness != -1) {
        SmoothByMovingAverage(profile.data(), static_cast<int>(profile.size()), thickness / 2);
    }
    for (int& value : profile) {
        if (value < mean / 5) {
            value = 0;
        }
    }
}

} // namespace

// The intervals are half open and count from the start of the profile, so callers must add the
// origin. The profile 0 0 3 1 0 2 gives 2 to 4 and 5 to 6. They come out in ascending order with
// at least one zero between them, and the later steps rely on that order.
CKernelIntervals CShadowTextKernelExtractor::ProfileToIntervals(const std::vector<int>& profile) {
    CKernelIntervals intervals;
    const int n = static_cast<int>(profile.size());
    for (int i = 0; i < n;) {
        if (profile[i] == 0) {
            i++;
            continue;
        }
        int j = i;
        while (j < n && profile[j] != 0) {
            j++;
        }
        CKernelInterval interval;
        interval.start = i;
        interval.end = j;
        intervals.push_back(interval);
        i = j;
    }
    return intervals;
}

void CShadowTextKernelExtractor::RemoveTinyIntervals(CKernelIntervals& intervals) {
    constexpr int tinyShare = 15;
    // Runs from the back so that erasing an entry does not move those still to be visited.
    for (int i = static_cast<int>(intervals.size()) - 1; i >= 0; i--) {
        if (intervals[i].Length() < static_cast<int>(intervals.size()) / tinyShare) {
            intervals.erase(intervals.begin() + i);
        }
    }
}

// Joins neighbours whose gap is at most a quarter of either length. The passes repeat because a
// merged interval is longer and tolerates a wider gap. With 0 to 40, 48 to 88 and 100 to 150, the
// gap of 12 is at first too wide for a length of 40; once the first two have become 0 to 88, the
// second pass joins the third as well, giving 0 to 150.
void CShadowTextKernelExtractor::MergeCloseIntervals(CKernelIntervals& intervals) {
    bool merged = true;
    while (merged) {
        merged = false;
        for (int n = static_cast<int>(intervals.size()) - 1; n >= 1; n--) {
            const int gap = intervals[n].start - intervals[n - 1].end;
            if (gap <= intervals[n].Length() / 4 && gap <= intervals[n - 1].Length() / 4) {
                intervals[n - 1].end = intervals[n].end;
                intervals.erase(intervals.begin() + n);
                merged = true;
            }
        }
    }
}

// With limits of 0 and 1000 and a margin of 10, c is 10, f is 990 and d is 326. A first column
// from 0 to 200 is dropped, one from 0 to 400 stays because of its length. At most one interval
// goes at each end.
void CShadowTextKernelExtractor::TrimEdgeIntervals(int start, int end, CKernelIntervals& intervals, int margin) {
    const int c = start + margin;
    const int f = end - margin;
    const int d = (f - c) / 3;
    const auto reachesMargin = [&](const CKernelInterval& i) { return (i.start < c || i.end > f) && i.Length() < d; };
    if (intervals.size() >= 2 && reachesMargin(intervals.front())) {
        intervals.erase(intervals.begin());
    }
    // The size is tested again because the first step may have left a single interval, which must
    // stay.
    if (intervals.size() >= 2 && reachesMargin(intervals.back())) {
        intervals.pop_back();
    }
}

// Spans the range from the first to the last good interval, then widens it over neighbours that
// are nearly as good. Without a good interval both outputs stay -1.
void CShadowTextKernelExtractor::GetRangeByQuality(const CKernelIntervals& intervals, bool black, int& start,
                                                   int& end) {
    start = -1;
    end = -1;
    const auto quality = [black](const CKernelInterval& i) -> int { return black ? i.blackQuality : i.whiteQuality; };
    const int n = static_cast<int>(intervals.size());
    int last = -1;
    int first = -1;
    for (int i = 0; i < n; i++) {
        if (quality(intervals[i]) >= goodRangeQuality) {
            last = i;
            if (first == -1) {
                first = i;
            }
        }
    }
    if (last == -1) {
        return;
    }
    // Poor intervals between good ones weigh double, so that they pull the mean down.
    OxObj::CArray<CWeightedQuality> pairs;
    for (int i = first; i <= last; i++) {
        // Ratings below 0 count as 0. Take qualities 600, 100, 600 with lengths 100, 50, 100: the
        // poor one weighs 100 instead of 50, and the mean falls from 500 to about 433.
        const int q = std::max(quality(intervals[i]), 0);
        const int length = intervals[i].Length();
        AddWeightedQuality(pairs, q, q < goodRangeQuality ? 2 * length : length);
    }
    const int mean = CQuality::WeightedMean(pairs);
    const int low = CQuality::Product(mean, rangeLowNumerator);
    // Widening stops at the first neighbour below the limit, so a better interval beyond it is not
    // reached. The mean is not updated as the range grows.
    while (last + 1 < n && quality(intervals[last + 1]) >= low) {
        last++;
    }
    while (first > 0 && quality(intervals[first - 1]) >= low) {
        first--;
    }
    start = intervals[first].start;
    end = intervals[last].end;
}

// Relies on the ascending order of the intervals: it skips those that end before the range and
// stops at the first one that starts behind it. For the range -1 to -1 of a failed search the sum
// is 0, since no interval starts below -1.
int CShadowTextKernelExtractor::SumIntervalWeights(const CKernelIntervals& intervals, bool black, int start, int end) {
    int sum = 0;
    std::size_t i = 0;
    while (i < intervals.size() && intervals[i].end < start) {
        i++;
    }
    for (; i < intervals.size() && intervals[i].start < end; i++) {
        sum += black ? intervals[i].blackWeight : intervals[i].whiteWeight;
    }
    return sum;
}

// Turns the coverage along the lines into columns and returns the span from the first to the last
// one, with the gaps between them included. Both outputs stay -1 when no column survives the
// filters.
void CShadowTextKernelExtractor::GetTextColumns(CImageObjectList& white, CImageObjectList& black, bool horizontal,
                                                int& start, int& end) {
    start = -1;
    end = -1;
    std::vector<int> profile =
            BuildLineObjectsProfile(regionRect, white, black, goodTextQuality, Points(textObjectPoints), horizontal);
    FilterProfile(typicalThickness, profile);
    CKernelIntervals intervals = ProfileToIntervals(profile);
    RemoveTinyIntervals(intervals);
    // The shift to page coordinates must come before the filters below: rating cuts bands out of
    // the region by these positions, and trimming compares them with the unshaded rectangle.
    const int origin = StartAlong(regionRect, horizontal);
    for (CKernelInterval& interval : intervals) {
        interval.start += origin;
        interval.end += origin;
    }
    MergeCloseIntervals(intervals);
    // Short columns go after the merging, so that pieces of one broken column are measured
    // together and not dropped one by one.
    FilterShortIntervals(intervals, white, black, horizontal);
    TrimEdgeIntervals(StartAlong(unshadedRect, horizontal), EndAlong(unshadedRect, horizontal), intervals,
                      Points(edgeMarginPoints));
    if (!intervals.empty()) {
        start = intervals.front().start;
        end = intervals.back().end;
    }
}

// Drops columns shorter than half the mean length. For lengths of 300, 280 and 50 the mean is 210
// and the limit 105, so the last one goes. The mean is fixed before the loop and does not move as
// entries are erased.
void CShadowTextKernelExtractor::FilterShortIntervals(CKernelIntervals& intervals, CImageObjectList& white,
                                                      CImageObjectList& black, bool horizontal) {
    if (!intervals.empty()) {
        int total = 0;
        for (const CKernelInterval& interval : intervals) {
            total += interval.Length();
        }
        const int mean = total / static_cast<int>(intervals.size());
        for (int i = static_cast<int>(intervals.size()) - 1; mean != 0 && i >= 0; i--) {
            if (intervals[i].Length() < mean / 2) {
                intervals.erase(intervals.begin() + i);
            }
        }
    }
    // On CJK pages the columns must also hold up in quality, whatever their length.
    if (isCJK) {
        FilterIntervalsByQuality(intervals, white, black, horizontal);
    }
}

// Rates each column on both grounds and keeps those that come close enough to the best one. The
// limit is relative, so a region whose columns are all weak is not emptied by a fixed threshold.
void CShadowTextKernelExtractor::FilterIntervalsByQuality(CKernelIntervals& intervals, CImageObjectList& white,
                                                          CImageObjectList& black, bool horizontal) {
    RateAlongIntervals(intervals, horizontal ? regionObjects : extraObjects, Points(cjkRatingPoints), white, black,
                       horizontal);
    // Either ground can carry a column, so both ratings are combined into one. Negative ratings
    // are raised to 0 before that.
    const auto combined = [](const CKernelInterval& i) {
        return static_cast<int>(
                CQuality::CombineIndependent(std::max<int>(i.blackQuality, 0), std::max<int>(i.whiteQuality, 0)));
    };
    int best = 0;
    for (const CKernelInterval& interval : intervals) {
        best = std::max(best, combined(interval));
    }
    for (int i = static_cast<int>(intervals.size()) - 1; i >= 0; i--) {
        // With a best rating of 0 the limit is 0 as well, and no column is dropped.
        if (combined(intervals[i]) < CQuality::Product(best, 512)) {
            intervals.erase(intervals.begin() + i);
        }
    }
}

// Builds one profile across the lines from dark objects and light words, cuts it into intervals
// and rates each of them for both grounds. The good range of each ground is then found separately,
// and the weights decide whether one of them or their union is returned.
void CShadowTextKernelExtractor::GetAcrossExtent(CImageObjectList& white, CImageObjectList& black,
                                                 const CRectangularArea& band, bool horizontal, int& start, int& end,
                                                 int& weight) {
    start = -1;
    end = -1;
    weight = 0;
    const OxObj::CArray<CImageObject*>& source = horizontal ? regionObjects : extraObjects;
    const int size = Points(textObjectPoints);
    const int origin = StartAcross(band, horizontal);
    CCoverageProfile profile(origin, EndAcross(band, horizontal) - origin);
    for (const CImageObject* object : source) {
        // Light objects are passed over here, because light text enters through the words of the
        // kept white lines below. Light specks that belong to no line thus add nothing to the
        // profile.
        if (IsLightOnDark(*object) || !IsGoodTextObject(*object, goodTextQuality, size)) {
            continue;
        }
        // At least nine tenths of the object must lie in the band: an area of 500 needs 450
        // pixels. The products are formed in 64 bits, as ten times a large area may not fit an
        // int.
        const std::int64_t inside = object->GetIntersectionArea(band);
        if (inside * 10 >= static_cast<std::int64_t>(object->GetArea()) * 9) {
            profile.Add(StartAcross(*object, horizontal), EndAcross(*object, horizontal), 1);
        }
    }
    for (CImageObject* line = white.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        for (const CImageObject* word : static_cast<CLineImageObject*>(line)->Words) {
            if (IsGoodTextObject(*word, goodTextQuality, size)) {
                profile.Add(StartAcross(*word, horizontal), EndAcross(*word, horizontal), 1);
            }
        }
    }
    const std::vector<int> values = profile.Values();
    if (values.empty()) {
        return;
    }
    CKernelIntervals intervals = ProfileToIntervals(values);
    // Rating compares the intervals with object coordinates, so they have to be shifted to the
    // page first.
    for (CKernelInterval& interval : intervals) {
        interval.start += origin;
        interval.end += origin;
    }
    // Fills in the qualities and weights of the intervals; the two range searches and the sums
    // below read them.
    RateAcrossIntervals(band, intervals, source, size, white, black, horizontal);
    int blackStart = -1;
    int blackEnd = -1;
    int whiteStart = -1;
    int whiteEnd = -1;
    GetRangeByQuality(intervals, true, blackStart, blackEnd);
    GetRangeByQuality(intervals, false, whiteStart, whiteEnd);
    // Dark text has no good range, so the light result is taken as it is. If that failed too,
    // start and end remain -1 and the weight is 0, which the caller treats as no text.
    if (blackStart == -1) {
        start = whiteStart;
        end = whiteEnd;
        weight = SumIntervalWeights(intervals, false, whiteStart, whiteEnd);
        return;
    }
    if (whiteStart == -1) {
        start = blackStart;
        end = blackEnd;
        weight = SumIntervalWeights(intervals, true, blackStart, blackEnd);
        return;
    }
    const int blackWeight = SumIntervalWeights(intervals, true, blackStart, blackEnd);
    const int whiteWeight = SumIntervalWeights(intervals, false, whiteStart, whiteEnd);
    // The limits differ: dark text must outweigh light text more than eightfold to stand alone,
    // light text more than fourfold. With dark 500 and light 100 neither limit is passed, and the
    // union with weight 600 results; with dark 100 and light 500 the light range wins, as 500 is
    // above 400.
    if (blackWeight > 8 * whiteWeight) {
        start = blackStart;
        end = blackEnd;
        weight = blackWeight;
    } else if (whiteWeight > 4 * blackWeight) {
        start = whiteStart;
        end = whiteEnd;
        weight = whiteWeight;
    } else {
        start = std::min(blackStart, whiteStart);
        end = std::max(blackEnd, whiteEnd);
        weight = blackWeight + whiteWeight;
    }
}

void CShadowTextKernelExtractor::RateAcrossIntervals(const CRectangularArea& band, CKernelIntervals& intervals,
                                                     const OxObj::CArray<CImageObject*>& bandSource, int size,
                                                     CImageObjectList& white, CImageObjectList& black,
                                                     bool horizontal) {
    RateIntervals(band, intervals, bandSource, size, white, black, horizontal, false);
}

// Columns are rated over the full region, because the extent across the lines is not yet known at
// this step.
void CShadowTextKernelExtractor::RateAlongIntervals(CKernelIntervals& intervals,
                                                    const OxObj::CArray<CImageObject*>& source, int size,
                                                    CImageObjectList& white, CImageObjectList& black, bool horizontal) {
    RateIntervals(regionRect, intervals, source, size, white, black, horizontal, true);
}

void CShadowTextKernelExtractor::RateIntervals(const CRectangularArea& band, CKernelIntervals& intervals,
                                               const OxObj::CArray<CImageObject*>& source, int size,
                                               CImageObjectList& white, CImageObjectList& black, bool horizontal,
                                               bool along) {
    // Intervals along the lines cut the band along the lines and are rated by profiles
    // across them, without correlation; intervals across the lines the other way round.
    const bool cutsX = horizontal == along;
    // Built once and shared by all the intervals, as it depends on the page objects and not on the
    // band.
    const CSeparatorLineRelation relation(objects);
    for (CKernelInterval& interval : intervals) {
        const CRectangularArea subBand = cutsX ? CRectangularArea(interval.start, band.top, interval.end, band.bottom)
                                               : CRectangularArea(band.left, interval.start, band.right, interval.end);
        std::vector<CImageObject*> bandObjects;
        for (CImageObject* object : source) {
            const int start = cutsX ? object->left : object->top;
            const int end = cutsX ? object->right : object->bottom;
            // Half-open overlap: an object that merely touches the edge of the interval is left
            // out. The other axis is not looked at here; GetBandQuality checks the intersection
            // with the band itself.
            if (start < interval.end && interval.start < end) {
                bandObjects.push_back(object);
            }
        }
        // The profile runs along the axis that is not cut. For horizontal lines, columns are cut
        // in x and profiled over y, and intervals across the lines are cut in y and profiled over
        // x.
        const bool horizontalProfile = along ? !horizontal : horizontal;
        // The two calls differ in the lines and in the kind, 0 for dark and 1 for light, so each
        // ground is rated against noise of its own kind.
        GetBandQuality(subBand, bandObjects, size, black, 0, !along, horizontalProfile, relation, interval.blackQuality,
                       interval.blackWeight);
        GetBandQuality(subBand, bandObjects, size, white, 1, !along, horizontalProfile, relation, interval.whiteQuality,
                       interval.whiteWeight);
    }
}

// Rates a band by how far its text outweighs its noise. Both are summed as coverage along the same
// axis, the ratio of the sums gives the base rating, and two further factors can lower it. The
// weight returned is the text sum, so a band with no text has weight 0 and the lowest quality.
void CShadowTextKernelExtractor::GetBandQuality(const CRectangularArea& subBand,
                                                const std::vector<CImageObject*>& bandObjects, int size,
                                                CImageObjectList& lines, int kind, bool correlation,
                                                bool horizontalProfile, const CSeparatorLineRelation& relation,
                                                CQuality& quality, int& weight) const {
    // Text: the parts of the lines' words inside the band, sure text counting double.
    const int origin = StartAlong(subBand, horizontalProfile);
    const int length = EndAlong(subBand, horizontalProfile) - origin;
    CCoverageProfile text(origin, length);
    for (CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (!line->Intersects(subBand)) {
            continue;
        }
        for (const CImageObject* word : static_cast<CLineImageObject*>(line)->Words) {
            if (!word->Intersects(subBand)) {
                continue;
            }
            const int w = IsGoodTextObject(*word, surelyTextQuality, size)     ? 2
                          : IsGoodTextObject(*word, possiblyTextQuality, size) ? 1
                                                                               : 0;
            // Words are clipped to the band, since a word that reaches beyond it should count with
            // the part inside alone.
            const CRectangularArea part = GetObjectPartInRect(subBand, *word);
            if (w > 0 && !part.IsEmpty()) {
                text.Add(StartAlong(part, horizontalProfile), EndAlong(part, horizontalProfile), w);
            }
        }
    }
    // Noise: the band's objects of the same ground that are neither text, nor a rule
    // across the lines, nor the underline of a line.
    CCoverageProfile noise(origin, length);
    for (CImageObject* object : bandObjects) {
        // The masked flag is compared with the kind as a number, so light objects match kind 1
        // just as long as the flag has the value 1.
        if (!object->Intersects(subBand) || IsSeparatorAcross(horizontalProfile, bandObjects, *object) ||
            static_cast<int>(object->Flags() & ImageObjectLightOnDarkFlag) != kind ||
            RelatesToAnyLine(relation, *object, lines) || IsGoodTextObject(*object, surelyTextQuality, size)) {
            continue;
        }
        const bool possible = IsGoodTextObject(*object, possiblyTextQuality, size);
        // Doubtful text is no noise on ordinary pages. On CJK pages it counts against the band,
        // but with weight 1 instead of the 2 of clear noise.
        if (possible && !isCJK) {
            continue;
        }
        const CRectangularArea part = GetObjectPartInRect(subBand, *object);
        if (!part.IsEmpty()) {
            noise.Add(StartAlong(part, horizontalProfile), EndAlong(part, horizontalProfile), possible ? 1 : 2);
        }
    }
    const std::vector<int> p = text.Values();
    const std::vector<int> n = noise.Values();
    const std::int64_t t = Sum(p);
    const std::int64_t s = Sum(n);
    // Set before the early return, so that a band without text also reports its weight.
    weight = static_cast<int>(t);
    if (t == 0) {
        quality = CQuality::Minimum;
        return;
    }
    // Noise up to the amount of text costs nothing, and six times as much brings the lowest
    // rating; between them the rating falls evenly. For t = 100 and s = 350 the ratio is 250 to
    // 500, one half.
    int q = s <= t ? CQuality::Maximum
                   : (s >= 6 * t ? CQuality::Minimum
                                 : static_cast<int>(CQuality::FromRatio(static_cast<double>(6 * t - s),
                                                                        static_cast<double>(5 * t))));
    // Noise hurts more where it lies on the text than beside it. For text 2 2 2 0 and noise 2 0 0
    // 2 the squares sum to 12, v is 8 and the overlap is 4, so the factor is (8 - 4) / 8, one
    // half. Were the noise all at the last position, the overlap would be 0 and the rating would
    // stay.
    if (correlation) {
        std::int64_t squares = 0;
        std::int64_t overlap = 0;
        // One index serves both profiles because they were made with the same origin and length.
        for (std::size_t k = 0; k < p.size(); k++) {
            squares += static_cast<std::int64_t>(p[k]) * p[k];
            overlap += static_cast<std::int64_t>(p[k]) * n[k];
        }
        const std::int64_t v = 2 * squares / 3;
        // A single covered position of weight 1 makes v equal to 0. Any overlap then falls into
        // the second case, so the division is not reached with 0.
        const int c = overlap <= 0
                              ? CQuality::Maximum
                              : (overlap >= v ? CQuality::Minimum
                                              : static_cast<int>(CQuality::FromRatio(static_cast<double>(v - overlap),
                                                                                     static_cast<double>(v))));
        q = CQuality::Product(q, c);
    }
    // When noise is at least as strong as text, the text must also be plentiful. In a band 800
    // wide the quarter is 200, so a text sum of 50 scales the rating by 50 to 200. A quarter of 0
    // gives the full factor and avoids the division.
    if (s >= t) {
        const int quarter = (subBand.right - subBand.left) / 4;
        if (quarter < 0) {
            OX_INTERNAL_ERROR_AT("Quality", 512);
        }
        const int r =
                t >= quarter ? CQuality::Maximum : static_cast<int>(CQuality::FromRatio(static_cast<int>(t), quarter));
        q = CQuality::Product(q, r);
    }
    quality = q;
}
