// The first half of the shadow expert's noise-removal mode: the unshaded rectangle is
// trimmed one direction at a time by comparing a projection profile of the text with
// one of the noise in it, so that the specks and smears of a shadow band fall outside
// while the text stays inside. A tall white gap beside the kernel may serve as the cut.

#include <algorithm>

#include "OxObj/Exception.h"
#include "Export/RoundingDivisions.h"
#include "Stages/Shadows/ShadowExpert.h"
#include "Stages/Shadows/ShadowTools.h"
#include "UnSup/Histogram.h"
#include "UnSup/ProfileFunctions.h"

namespace {

// The weak pair decides what counts as text in the profiles and noise bands. The sure pair
// replaces it for a white separator that touches an object marked as outside.
constexpr int weakTextQuality = 245;
constexpr int weakTextPoints = 3;
constexpr int sureTextQuality = 501;
constexpr int sureTextPoints = 4;
constexpr int textIntervalPoints = 40;
constexpr int longDottedRulePoints = 72;

// A half-open run [start, end); a start of -1 stands for no run.
struct CRun {
    int start = -1;
    int end = -1;
    bool IsNone() const { return start < 0; }
    int Length() const { return end - start; }
};

// The bounds are clamped to the profile, so callers may pass a range that sticks out or is empty.
// The sum is 64-bit because it adds up object sizes over a whole page side.
std::int64_t SumOver(const std::vector<int>& values, int from, int to) {
    std::int64_t sum = 0;
    for (int i = std::max(from, 0); i < std::min<int>(to, static_cast<int>(values.size())); i++) {
        sum += values[i];
    }
    return sum;
}

// The last run of non-zero values that ends at or before the bound.
CRun FindLastRunBefore(const std::vector<int>& values, int bound) {
    CRun run;
    // A run that crosses the bound is cut off at it: values 0 5 5 5 with bound 3 give start 1 and
    // end 3.
    for (int i = std::min<int>(bound, static_cast<int>(values.size())) - 1; i >= 0; i--) {
        if (values[i] != 0) {
            run.end = i + 1;
            while (i > 0 && values[i - 1] != 0) {
                i--;
            }
            run.start = i;
            return run;
        }
    }
    return run;
}

// The first run of non-zero values from the bound on.
CRun FindFirstRunAfter(const std::vector<int>& values, int bound) {
    CRun run;
    const int n = static_cast<int>(values.size());
    // When the bound falls inside a run, the result starts at the bound and ignores the part
    // before it.
    for (int i = std::max(bound, 0); i < n; i++) {
        if (values[i] != 0) {
            run.start = i;
            while (i < n && values[i] != 0) {
                i++;
            }
            run.end = i;
            return run;
        }
    }
    return run;
}

int FirstNonZero(const std::vector<int>& values, int from, int to) {
    for (int i = std::max(from, 0); i < std::min<int>(to, static_cast<int>(values.size())); i++) {
        if (values[i] != 0) {
            return i;
        }
    }
    return -1;
}

int LastNonZero(const std::vector<int>& values, int from, int to) {
    for (int i = std::min<int>(to, static_cast<int>(values.size())) - 1; i >= std::max(from, 0); i--) {
        if (values[i] != 0) {
            return i;
        }
    }
    return -1;
}

// Unlike SumOver this does not clamp, so from and to must lie within the values. Entry i already
// includes values[from + i]; differences taken against entry 0 therefore leave out the first
// value.
std::vector<std::int64_t> RunningSums(const std::vector<int>& values, int from, int to) {
    std::vector<std::int64_t> sums;
    std::int64_t sum = 0;
    for (int i = from; i < to; i++) {
        sum += values[i];
        sums.push_back(sum);
    }
    return sums;
}

// (first index of the first run of maximal scores + the index after it) / 2.
int GetMaximumPlateauMiddle(const std::vector<int>& scores) {
    // For scores 1 7 7 7 2 the first maximum is at 1 and the index after the run is 4, which gives
    // 2. The scores must not be empty.
    const int best = FindMaximumIndex(scores.data(), 0, static_cast<int>(scores.size()));
    int after = best;
    while (after < static_cast<int>(scores.size()) && scores[after] == scores[best]) {
        after++;
    }
    return (best + after) / 2;
}

// Every run of equal scores grows by its score times its length over the maximum.
void BoostPlateaus(std::vector<int>& scores, int maximum) {
    // Lets a broad plateau beat a narrow peak of nearly the same height. With a maximum of 200, a
    // score of 100 held over 5 positions gains 100 * 5 / 200 = 2, while a maximum held over 50
    // positions gains 50. The maximum must be positive, which FindProfileCut checks before the
    // call.
    const int n = static_cast<int>(scores.size());
    for (int i = 0; i < n;) {
        int j = i;
        while (j < n && scores[j] == scores[i]) {
            j++;
        }
        const std::int64_t boost = static_cast<std::int64_t>(scores[i]) * (j - i) / maximum;
        for (int k = i; k < j; k++) {
            scores[k] += static_cast<int>(boost);
        }
        i = j;
    }
}

} // namespace

// TrimVertically and IsNoiseBand count such a rule as text, so a long thin dotted line is not
// taken for noise and cut away.
bool CShadowExpert::IsLongDottedRule(const CImageObject& object) const {
    return object.Kind() == IOK_DottedSeparator && object.MaxSide() > Points(longDottedRulePoints) &&
           object.MinSide() < textHeight / 2;
}

bool CShadowExpert::IsGoodWhiteSeparator(const CImageObject& separator) {
    // A gap that lies within the kernel's width separates parts of the kernel itself and cannot
    // bound it.
    if (kernelRect.left <= separator.left && separator.right <= kernelRect.right) {
        return false;
    }
    // The map is built on first need, since the searches below depend on it.
    if (!objects.IsObjectsMapBuilt()) {
        objects.BuildObjectsMap();
    }
    CRectangularArea grown = separator.Rect();
    // Growing by one pixel makes objects that merely adjoin the separator count as touching it.
    grown.Inflate(1, 1);
    OxObj::CArray<CImageObject*> near;
    objects.FindObjectsInRect(grown, near);
    // For a separator that is not a rectangle the bounding box is too coarse, so its real outline,
    // grown by the same pixel, must be met as well.
    Rgn::CRegion shape;
    if (!separator.IsRectangular()) {
        separator.GetRegion(shape);
        shape.Inflate(1, 1);
    }
    const bool touchesShadow = std::any_of(near.begin(), near.end(), [&](const CImageObject* object) {
        return description.IsOutside(object, mode) && object->Intersects(grown) &&
               (separator.IsRectangular() || object->Intersects(shape));
    });
    // Beside an object marked as outside, the gap is likely to be the border of a shadow. Objects
    // above or below must then pass the higher limits before they can rule the separator out.
    const int quality = touchesShadow ? sureTextQuality : weakTextQuality;
    const int size = Points(touchesShadow ? sureTextPoints : weakTextPoints);
    // The two bands prolong the separator up and down to the edges of the unshaded rectangle. Text
    // in either one means that a cut along the separator would run through content. A separator
    // that already reaches an edge leaves an empty band there, which is skipped.
    const CRectangularArea bands[2] = {{separator.left, unshadedRect.top, separator.right, separator.top},
                                       {separator.left, separator.bottom, separator.right, unshadedRect.bottom}};
    for (const CRectangularArea& band : bands) {
        if (band.IsEmpty()) {
            continue;
        }
        OxObj::CArray<CImageObject*> inBand;
        objects.FindObjectsInRect(band, inBand);
        for (const CImageObject* object : inBand) {
            if (!description.IsOutside(object, mode) && IsTextObject(*object, quality, size) &&
                object->Intersects(band)) {
                return false;
            }
        }
    }
    return true;
}

void CShadowExpert::ChooseBoundingWhiteSeparators(CRectangularArea& left, CRectangularArea& right) {
    const CImageObject* chosen[2] = {nullptr, nullptr};
    const auto overlapsByHalfWidth = [](const CImageObject& a, const CImageObject& b) {
        const int overlap = std::max(0, std::min<int>(a.right, b.right) - std::max<int>(a.left, b.left));
        return 2 * overlap > a.Width() || 2 * overlap > b.Width();
    };
    for (CImageObject* separator : whiteSeparators) {
        // The separator must be about two thirds as tall as the kernel: for a kernel 900 high, 600
        // passes (3 * 600 / 2 = 900) and 599 fails with 898. The costlier object search in
        // IsGoodWhiteSeparator comes last.
        if (!separator->IsVertical() || 3 * separator->Height() / 2 < kernelRect.Height() ||
            !region.ContainsRect(separator->Rect().ToRect()) || !IsGoodWhiteSeparator(*separator)) {
            continue;
        }
        // The smaller signed offset picks the side. For a kernel from 100 to 900, a separator from
        // 50 to 80 gives -50 against 820 and goes left; one from 920 to 950 gives 820 against -50
        // and goes right.
        const int side = separator->left - kernelRect.left < kernelRect.right - separator->right ? 0 : 1;
        const CImageObject* current = chosen[side];
        bool replace = current == nullptr;
        // Two separators that share more than half the width of either are treated as the same
        // gap, and the taller one wins. Otherwise the one nearer the kernel wins, so that more of
        // the margin falls outside.
        if (!replace && overlapsByHalfWidth(*separator, *current)) {
            replace = separator->Height() > current->Height();
        } else if (!replace) {
            replace = side == 0 ? separator->right > current->right : separator->left < current->left;
        }
        if (replace) {
            chosen[side] = separator;
        }
    }
    // An empty rectangle tells TrimHorizontally that this side has no separator to cut at.
    left = chosen[0] != nullptr ? chosen[0]->Rect() : CRectangularArea();
    right = chosen[1] != nullptr ? chosen[1]->Rect() : CRectangularArea();
}

// Alternates the two directions until neither trims any more. A cut in one direction changes which
// objects lie in the rectangle, and with them the other direction's profiles, so each successful
// cut asks for another pass of the other one. The flag opening holds for the first round only.
void CShadowExpert::RemoveNoiseByProfiles(const CRectangularArea& leftSeparator,
                                          const CRectangularArea& rightSeparator) {
    bool horizontal = true;
    bool vertical = true;
    bool opening = true;
    while ((horizontal || vertical) && !unshadedRect.IsEmpty()) {
        if (horizontal) {
            const CSpan cut = TrimHorizontally(leftSeparator, rightSeparator, opening);
            // Both trim methods return page coordinates, so the result compares directly with the
            // rectangle's sides.
            if (cut.lo > unshadedRect.left || cut.hi < unshadedRect.right) {
                unshadedRect.left = static_cast<std::int16_t>(cut.lo);
                unshadedRect.right = static_cast<std::int16_t>(cut.hi);
                vertical = true;
            }
            horizontal = false;
        }
        if (vertical && !unshadedRect.IsEmpty()) {
            const CSpan cut = TrimVertically(opening);
            if (cut.lo > unshadedRect.top || cut.hi < unshadedRect.bottom) {
                unshadedRect.top = static_cast<std::int16_t>(cut.lo);
                unshadedRect.bottom = static_cast<std::int16_t>(cut.hi);
                horizontal = true;
            }
            vertical = false;
        }
        opening = false;
    }
}

bool CShadowExpert::IsHorizontalText(const CImageObject& object) const {
    // Marks already set for this mode decide before the look of the object does. An unmarked
    // object must also have a plausible size: with a text height of 30, less than 60 high and more
    // than 5 wide.
    if (description.IsOutside(&object, mode)) {
        return false;
    }
    if (description.IsInside(&object, mode)) {
        return true;
    }
    return IsTextObject(object, weakTextQuality, Points(weakTextPoints)) && object.Height() < 2 * textHeight &&
           object.Width() > textHeight / 6;
}

// Turns the non-zero runs of the total profile into half-open intervals, in ascending order and
// without overlap. The cut searches treat each interval as one group of objects to be kept or
// dropped whole.
std::vector<CShadowExpert::CInterval> CShadowExpert::BuildObjectIntervals(const std::vector<int>& total,
                                                                          const std::vector<int>& text) const {
    std::vector<CInterval> intervals;
    const int n = static_cast<int>(total.size());
    const int longRun = 4 * textHeight;
    const int shortest = std::max(textHeight, 1);
    for (int b = 0; b < n;) {
        if (total[b] == 0) {
            b++;
            continue;
        }
        int a = b;
        while (a < n && total[a] != 0) {
            a++;
        }
        // Runs of up to four text heights stay whole even when they mix text and noise.
        if (a <= b + longRun) {
            intervals.push_back({b, a});
        } else {
            // A long run is split where the text starts or stops.
            for (int p = b; p < a;) {
                int q = p + 1;
                while (q < a && (text[q] != 0) == (text[q - 1] != 0)) {
                    q++;
                }
                // Each piece is at least one text height long, unless the run ends first. With a
                // text height of 30, a run from 0 to 200 with text from 50 to 60 gives 0 to 50, 50
                // to 80 and 80 to 200; the stop at 60 is passed over.
                q = std::min(std::max(q, p + shortest), a);
                intervals.push_back({p, q});
                p = q;
            }
        }
        b = a;
    }
    return intervals;
}

CShadowExpert::CSpan CShadowExpert::TrimHorizontally(const CRectangularArea& leftSeparator,
                                                     const CRectangularArea& rightSeparator, bool opening) {
    const CRectangularArea& u = unshadedRect;
    const int n = u.Width();
    const int dpi = Resolution();
    CCoverageProfile textSteps(0, n);
    CCoverageProfile noiseSteps(0, n);
    for (const CImageObject* object : description.Objects()) {
        // Only objects wholly inside the rectangle count here, so an object that an earlier cut
        // went through drops out of these profiles. TrimVertically is more lenient and takes those
        // that merely intersect.
        if (!IsRectWithin(object->Rect(), u)) {
            continue;
        }
        // Text weighs by its width and noise by its height, so long words and tall smears stand
        // out in their columns. An object that is no text but shares columns with the kernel
        // enters neither profile.
        if (IsHorizontalText(*object)) {
            textSteps.Add(object->left - u.left, object->right - u.left, object->Width());
        } else if (object->right <= kernelRect.left || object->left >= kernelRect.right) {
            noiseSteps.Add(object->left - u.left, object->right - u.left, object->Height());
        }
    }
    const std::vector<int> text = textSteps.Values();
    const std::vector<int> noise = noiseSteps.Values();
    // The smoothed copies serve only the two separator tests below; FindProfileCut gets the raw
    // profiles.
    std::vector<int> filteredText = text;
    std::vector<int> filteredNoise = noise;
    ClipSpikes(filteredText.data(), 0, n);
    SmoothByMovingAverage(filteredText.data(), n, textHeight);
    SmoothByMovingAverage(filteredNoise.data(), n, std::max(textHeight / 4, 1));
    std::vector<int> total(n);
    for (int i = 0; i < n; i++) {
        total[i] = text[i] + noise[i];
    }
    const std::vector<CInterval> intervals = BuildObjectIntervals(total, text);
    // From here on the kernel span, the separators and the cuts are offsets from the rectangle's
    // left side; it is added back in the return value.
    CSpan span{kernelRect.left - u.left, kernelRect.right - u.left};
    // Text columns beside the kernel join its span.
    if (intervals.size() >= 3) {
        // The first and last intervals are left out, so an object group at the outer edge cannot
        // widen the span. At 300 dpi an inner one joins with a text sum over 1800 and a noise sum
        // under 150, provided it is narrower than 40 points.
        for (std::size_t i = 1; i + 1 < intervals.size(); i++) {
            const CInterval& in = intervals[i];
            if (SumOver(text, in.start, in.end) > 6 * dpi && SumOver(noise, in.start, in.end) < dpi / 2 &&
                in.end - in.start < Points(textIntervalPoints)) {
                span.lo = std::min(span.lo, in.start);
                span.hi = std::max(span.hi, in.end);
            }
        }
    }
    const CRectangularArea leftS(leftSeparator.left - u.left, leftSeparator.top, leftSeparator.right - u.left,
                                 leftSeparator.bottom);
    const CRectangularArea rightS(rightSeparator.left - u.left, rightSeparator.top, rightSeparator.right - u.left,
                                  rightSeparator.bottom);

    // Whether the left separator may serve as the cut.
    const auto canCutAtLeft = [&]() {
        // The separator must end before the widened span begins, or the cut would go through text
        // that has just been joined to the kernel.
        if (leftSeparator.IsEmpty() || span.lo < leftS.right) {
            return false;
        }
        // A gap that reaches the rectangle's edge has nothing beyond it, so cutting there loses no
        // object.
        if (leftS.left <= 0) {
            return true;
        }
        // Looks at what comes first on the kernel side of the gap. If it is noise, the gap does
        // not divide noise from text, and the profile search has to find the cut.
        const int firstNoise = FirstNonZero(filteredNoise, leftS.right, n);
        const int firstText = FirstNonZero(filteredText, leftS.right, n);
        if (firstNoise != -1 && (firstText == -1 || firstNoise < firstText)) {
            return false;
        }
        // Run a is the text nearest to the gap on its outer side and b the nearest noise. Without
        // text out there the cut is free; with text and no noise it is refused.
        const CRun a = FindLastRunBefore(filteredText, leftS.left);
        if (a.IsNone()) {
            return true;
        }
        const CRun b = FindLastRunBefore(filteredNoise, leftS.left);
        if (b.IsNone()) {
            return false;
        }
        // Where the runs do not overlap, the one nearer the gap decides: noise allows the cut and
        // text forbids it.
        if (a.end <= b.start) {
            return true;
        }
        if (b.end <= a.start) {
            return false;
        }
        // For overlapping runs one sign of noise is enough: a noise run longer than half the text
        // run, a text sum under a third of the dpi, or a noise sum above half the text sum. A text
        // sum of 1000 thus gives way to a noise sum of 501.
        const std::int64_t textSum = SumOver(filteredText, a.start, a.end);
        return a.Length() / 2 < b.Length() || textSum < dpi / 3 || 2 * SumOver(filteredNoise, b.start, b.end) > textSum;
    };
    // Mirrors canCutAtLeft, with the runs sought to the right of the gap and the order tests
    // reversed.
    const auto canCutAtRight = [&]() {
        if (rightSeparator.IsEmpty() || rightS.left < span.hi) {
            return false;
        }
        if (rightS.right >= n - 1) {
            return true;
        }
        const int lastNoise = LastNonZero(filteredNoise, 0, rightS.left);
        const int lastText = LastNonZero(filteredText, 0, rightS.left);
        // With no text at all lastText is -1, so any noise found lies beyond it and refuses the
        // cut without a separate test.
        if (lastNoise != -1 && lastNoise > lastText) {
            return false;
        }
        const CRun a = FindFirstRunAfter(filteredText, rightS.right);
        if (a.IsNone()) {
            return true;
        }
        const CRun b = FindFirstRunAfter(filteredNoise, rightS.right);
        if (b.IsNone()) {
            return false;
        }
        if (b.end <= a.start) {
            return true;
        }
        if (a.end <= b.start) {
            return false;
        }
        const std::int64_t textSum = SumOver(filteredText, a.start, a.end);
        return a.Length() / 2 < b.Length() || textSum < dpi / 3 || 2 * SumOver(filteredNoise, b.start, b.end) > textSum;
    };
    // A usable separator is cut on its kernel side, which puts the white gap itself outside as
    // well.
    int leftCut = canCutAtLeft() ? leftS.right : FindProfileCut(text, noise, span, true, intervals);
    int rightCut = canCutAtRight() ? rightS.left : FindProfileCut(text, noise, span, false, intervals);
    if (leftCut == -1) {
        const int first = FirstNonZero(text, 0, span.lo);
        leftCut = opening && span.lo > 1 ? (first != -1 ? first : span.lo) / 2 : 0;
    }
    if (rightCut == -1) {
        const int last = LastNonZero(text, span.hi, n);
        rightCut = opening && span.hi < n - 1 ? ((last != -1 ? last : span.hi - 1) + n) / 2 : n;
    }
    // A cut inside the span would slice the kernel or a column joined to it, so both sides are
    // checked before the offsets are turned into page coordinates.
    if (leftCut > span.lo) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 3520);
    }
    if (rightCut < span.hi) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 3521);
    }
    return {u.left + leftCut, u.left + rightCut};
}

// Tells whether a margin is too mixed, or too rich in text, to be cut boldly. For a margin of 80
// columns the noise must centre between 30 and 50, extend over more than 72 columns and sum to
// between 1.5 and 2.5 times the text. A text sum above ten times the dpi is enough by itself, but
// a margin without noise never qualifies.
bool CShadowExpert::IsNoisyMargin(const std::vector<int>& text, const std::vector<int>& noise) const {
    const int n = static_cast<int>(noise.size());
    const int first = FirstNonZero(noise, 0, n);
    if (first == -1) {
        return false;
    }
    const int last = LastNonZero(noise, 0, n);
    const int centre = RoundHalfAwayFromZero(WeightedMeanIndex(noise.data(), 0, n));
    const std::int64_t t = SumOver(text, 0, n);
    const std::int64_t v = SumOver(noise, 0, n);
    const bool spread =
            3 * n / 8 < centre && centre < 5 * n / 8 && 3 * t / 2 < v && v < 5 * t / 2 && last - first + 1 > 9 * n / 10;
    return spread || t > 10 * static_cast<std::int64_t>(Resolution());
}

int CShadowExpert::FindProfileCut(const std::vector<int>& text, const std::vector<int>& noise, const CSpan& span,
                                  bool left, const std::vector<CInterval>& intervals) const {
    const int length = static_cast<int>(text.size());
    // Only the margin beside the span is searched: [0, span.lo) on the left, [span.hi, length) on
    // the right. An empty margin gives -1.
    const int from = left ? 0 : span.hi;
    const int to = left ? span.lo : length;
    const int n = to - from;
    if (n <= 0) {
        return -1;
    }
    const std::vector<int> marginText(text.begin() + from, text.begin() + to);
    const std::vector<int> marginNoise(noise.begin() + from, noise.begin() + to);
    const bool noisy = IsNoisyMargin(marginText, marginNoise);
    const std::vector<std::int64_t> pt = RunningSums(marginText, 0, n);
    const std::vector<std::int64_t> pn = RunningSums(marginNoise, 0, n);
    // In a noisy margin text that is cut off costs three times its sum instead of once, and noise
    // that is kept costs once instead of twice. Both changes push the cut outwards and keep more.
    const int k = noisy ? 3 : 1;
    const int b = noisy ? 1 : 2;
    std::vector<int> scores(n);
    for (int i = 0; i < n; i++) {
        // Scores a cut at each position: text on the kernel side and noise on the outer side add
        // to the score, text lost and noise kept take from it. The right side uses the same terms
        // with the directions swapped.
        const std::int64_t score =
                left ? 2 * (pt[n - 1] - pt[i]) - b * (pn[n - 1] - pn[i]) - k * (pt[i] - pt[0]) + (pn[i] - pn[0])
                     : 2 * (pt[i] - pt[0]) - k * (pt[n - 1] - pt[i]) - b * (pn[i] - pn[0]) + (pn[n - 1] - pn[i]);
        // The sums are 64-bit, so the score is limited before it is narrowed to int.
        scores[i] = static_cast<int>(std::clamp<std::int64_t>(score, -(1 << 30), 1 << 30));
    }
    SmoothByMovingAverage(scores.data(), n, std::max(textHeight / 4, 1));
    const int best = FindMaximumIndex(scores.data(), 0, n);
    const int maximum = scores[best];
    // Without a positive score the plateau boost has no valid divisor, so the best position is
    // returned as it is, without snapping to an interval.
    if (maximum <= 0) {
        return best + from;
    }
    BoostPlateaus(scores, maximum);
    const int g = GetMaximumPlateauMiddle(scores) + from;
    // Snap to the object interval the cut falls in.
    const CInterval* holder = nullptr;
    for (const CInterval& in : intervals) {
        if (in.start <= g && g < in.end) {
            holder = &in;
        }
    }
    if (holder == nullptr) {
        return g;
    }
    // An interval that reaches into the kernel span is never treated as noise, whatever its sums
    // are.
    const bool overlapsSpan = holder->start < span.hi && span.lo < holder->end;
    const bool noiseInterval =
            !overlapsSpan && SumOver(text, holder->start, holder->end) < 2 * SumOver(noise, holder->start, holder->end);
    // The cut moves to one end of the interval, so it does not run through a group of objects.
    // Take an interval from 40 to 70 with a text sum of 100 in a margin that is not noisy: a noise
    // sum of 80 makes it noise (100 < 160) and the left cut goes to 70; a noise sum of 40 does
    // not, and the cut goes to 40.
    if (left) {
        return noiseInterval && !noisy ? holder->end : holder->start;
    }
    return noiseInterval && !noisy ? holder->start : holder->end;
}

CShadowExpert::CSpan CShadowExpert::TrimVertically(bool opening) {
    const CRectangularArea& u = unshadedRect;
    const CRectangularArea& k = kernelRect;
    const int n = u.Height();
    // Collects the horizontal black rules above or below the kernel that are thicker than half the
    // text height. They are weighed like other objects, and what lies on them is not accepted as
    // text on its looks.
    std::vector<const CImageObject*> thickRules;
    for (const CImageObject* rule = objects.BlackSeparators().First(); rule != nullptr;
         rule = CImageObjectList::Next(rule)) {
        if (!rule->IsVertical() && (rule->top >= k.bottom || rule->bottom <= k.top) &&
            rule->Height() > textHeight / 2) {
            thickRules.push_back(rule);
        }
    }
    const auto isOnThickRule = [&thickRules](const CImageObject& object) {
        return std::any_of(thickRules.begin(), thickRules.end(), [&object](const CImageObject* rule) {
            // The object must lie within the rule's width and share more than a third of its
            // height with it: for a height of 30, an overlap of 11 is enough and 10 is not.
            const int overlap = std::min(object.bottom, rule->bottom) - std::max(object.top, rule->top);
            return rule->left <= object.left && object.right <= rule->right && 3 * overlap > object.Height();
        });
    };
    CCoverageProfile textSteps(0, n);
    CCoverageProfile noiseSteps(0, n);
    for (const CImageObject* object : description.Objects()) {
        if (!object->Intersects(u)) {
            continue;
        }
        // An outside mark overrules everything and an inside mark overrules the looks of the
        // object. The thick rules only block the text test, so a marked object or a long dotted
        // rule on one still counts as text.
        const bool isText =
                !description.IsOutside(object, mode) &&
                (description.IsInside(object, mode) ||
                 (IsTextObject(*object, weakTextQuality, Points(weakTextPoints)) && !isOnThickRule(*object)) ||
                 IsLongDottedRule(*object));
        const bool thinRule = object->Kind() == IOK_BlackSeparator && !object->IsVertical() &&
                              std::find(thickRules.begin(), thickRules.end(), object) == thickRules.end();
        // A thin horizontal rule weighs by its height, because its width would outweigh whole
        // lines of text in the few rows it covers.
        const int weight = thinRule ? object->Height() : object->Width();
        if (isText) {
            // As in the horizontal pass, an object that is no text but shares rows with the kernel
            // is left out of both profiles.
            textSteps.Add(object->top - u.top, object->bottom - u.top, weight);
        } else if (object->bottom <= k.top || object->top >= k.bottom) {
            noiseSteps.Add(object->top - u.top, object->bottom - u.top, weight);
        }
    }
    const std::vector<int> text = textSteps.Values();
    const std::vector<int> noise = noiseSteps.Values();
    std::vector<int> total(n);
    for (int i = 0; i < n; i++) {
        total[i] = text[i] + noise[i];
    }
    const std::vector<CInterval> intervals = BuildObjectIntervals(total, text);
    const CSpan span{k.top - u.top, k.bottom - u.top};
    int topCut = FindTopCut(text, noise, span, intervals);
    int bottomCut = FindBottomCut(text, noise, span, intervals);
    // FindTopCut gives -1 when there is no noise above the kernel. The first round then still cuts
    // halfway to the first text, or to the kernel if there is none: with the kernel at 200 and
    // text from 120 on the cut is 60, without that text it is 100. Later rounds leave the edge
    // alone, or they would halve the margin again and again.
    if (topCut == -1) {
        const int first = FirstNonZero(text, 0, span.lo);
        topCut = opening && span.lo > 1 ? (first != -1 ? first : span.lo) / 2 : 0;
    }
    // The same halving at the bottom: for a height of 1000 and the last text row at 899 the cut is
    // (899 + 1000) / 2 = 949.
    if (bottomCut == -1) {
        const int last = LastNonZero(text, span.hi, n);
        bottomCut = opening && span.hi < n - 1 ? ((last != -1 ? last : span.hi - 1) + n) / 2 : n;
    }
    if (topCut > span.lo) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 3557);
    }
    if (bottomCut < span.hi) {
        OX_INTERNAL_ERROR_AT("ShadowExpert", 3558);
    }
    return {u.top + topCut, u.top + bottomCut};
}

namespace {

// The strip quality of an edge interval: its length on a trapezoid times the rising
// quality of its noise-to-text ratio over [low, high] (low = ln / ld, high = hn / hd).
int StripQuality(int length, const CQualityTrapezoid<int>& lengths, std::int64_t noise, std::int64_t text, int ln,
                 int ld, int hn, int hd) {
    // noise / text against ln / ld and hn / hd, in cross products.
    int ratioQuality = CQuality::Minimum;
    // Cross products avoid a division and keep the comparison exact. The text sum must be
    // positive; both callers skip an interval without text.
    if (noise * ld <= ln * text) {
        ratioQuality = CQuality::Minimum;
    } else if (noise * hd >= hn * text) {
        ratioQuality = CQuality::Maximum;
    } else {
        // (noise / text - low) / (high - low), with all terms over text x ld x hd.
        const double value = static_cast<double>(noise) * ld * hd - static_cast<double>(ln) * hd * text;
        const double range = static_cast<double>(hn) * ld * text - static_cast<double>(ln) * hd * text;
        ratioQuality = CQuality::FromRatio(value, range);
    }
    return CQuality::Product(lengths.GetQuality(length), ratioQuality);
}

} // namespace

int CShadowExpert::FindTopCut(const std::vector<int>& text, const std::vector<int>& noise, const CSpan& span,
                              const std::vector<CInterval>& intervals) const {
    const int n = span.lo;
    // With no noise above the kernel there is nothing to weigh, and TrimVertically chooses the
    // edge itself.
    if (n <= 0 || SumOver(noise, 0, n) == 0) {
        return -1;
    }
    const std::vector<std::int64_t> pt = RunningSums(text, 0, n);
    const std::vector<std::int64_t> pn = RunningSums(noise, 0, n);
    std::vector<int> scores(n);
    for (int i = 0; i < n; i++) {
        // Text that is cut off weighs four times and text that is kept twice, against once for
        // noise, so the search gives up rows of text only for a lot of noise.
        const std::int64_t s = 2 * (pt[n - 1] - pt[i]) - 4 * (pt[i] - pt[0]) + (pn[i] - pn[0]) - (pn[n - 1] - pn[i]);
        scores[i] = static_cast<int>(std::clamp<std::int64_t>(s, -(1 << 30), 1 << 30));
    }
    const int g = GetMaximumPlateauMiddle(scores);
    int cut = g;
    int from = -1;
    // The intervals ascend, so this ends on the last one that starts above g.
    for (int j = 0; j < static_cast<int>(intervals.size()); j++) {
        if (intervals[j].start < g) {
            from = j;
        }
    }
    if (from != -1) {
        // The score only proposes where to start. If no interval from there up to the top proves
        // to be a noise band, the cut falls back to the first interval's start and all of them are
        // kept.
        cut = intervals.front().start;
        // Goes outwards from the proposed cut and stops at the noise band nearest the kernel;
        // everything above that band is cut off with it.
        for (int j = from; j >= 0; j--) {
            if (IsNoiseBand(span, intervals[j], weakTextQuality, Points(weakTextPoints))) {
                // Cuts midway between the band and the next interval: a band that ends at 40
                // before one that starts at 60 gives 50. The limit span.lo - 1 counts when the
                // next interval starts inside the kernel span.
                cut = j + 1 == static_cast<int>(intervals.size())
                              ? intervals[j].end
                              : (std::min(intervals[j + 1].start, span.lo - 1) + intervals[j].end) / 2;
                break;
            }
        }
    }
    // A short band of mostly noise at the very top.
    if (!intervals.empty()) {
        const CInterval& first = intervals.front();
        const bool overlapsSpan = first.start < span.hi && span.lo < first.end;
        const std::int64_t t = SumOver(text, first.start, first.end);
        if (!overlapsSpan && t != 0) {
            // The strip rates highest when its length fits the trapezoid and its noise is at least
            // equal to its text; at half the text or less the ratio gives the minimum.
            const CQualityTrapezoid<int> lengths(Points(17), Points(25), Points(35), Points(50));
            const int q = StripQuality(first.end - first.start, lengths, SumOver(noise, first.start, first.end), t, 1,
                                       2, 1, 1);
            constexpr int stripThreshold = 409;
            // The strip can only move the cut further down, never give back rows already cut.
            if (q > stripThreshold && first.end > cut) {
                cut = first.end;
            }
        }
    }
    return cut;
}

// Mirrors FindTopCut for the rows below the kernel. The sums and scores are indexed from span.hi,
// while the intervals and the returned cut count from the rectangle's top.
int CShadowExpert::FindBottomCut(const std::vector<int>& text, const std::vector<int>& noise, const CSpan& span,
                                 const std::vector<CInterval>& intervals) const {
    const int length = static_cast<int>(text.size());
    const int n = length - span.hi;
    if (n <= 0 || SumOver(noise, span.hi, length) == 0) {
        return -1;
    }
    const std::vector<std::int64_t> pt = RunningSums(text, span.hi, length);
    const std::vector<std::int64_t> pn = RunningSums(noise, span.hi, length);
    std::vector<int> scores(n);
    for (int i = 0; i < n; i++) {
        const std::int64_t s = 2 * (pt[i] - pt[0]) - 4 * (pt[n - 1] - pt[i]) + (pn[n - 1] - pn[i]) - (pn[i] - pn[0]);
        scores[i] = static_cast<int>(std::clamp<std::int64_t>(s, -(1 << 30), 1 << 30));
    }
    const int g = GetMaximumPlateauMiddle(scores) + span.hi;
    int cut = g;
    int from = -1;
    // Running backwards, this ends on the first interval that reaches past g.
    for (int j = static_cast<int>(intervals.size()) - 1; j >= 0; j--) {
        if (intervals[j].end > g) {
            from = j;
        }
    }
    if (from != -1) {
        cut = intervals.back().end;
        for (int j = from; j < static_cast<int>(intervals.size()); j++) {
            if (IsNoiseBand(span, intervals[j], weakTextQuality, Points(weakTextPoints))) {
                // Midway again: a band that starts at 900 after an interval that ends at 850 gives
                // 875. The limit span.hi + 1 keeps the midpoint below the kernel when the previous
                // interval ends inside it.
                cut = j == 0 ? intervals[j].start
                             : (std::max(span.hi + 1, intervals[j - 1].end) + intervals[j].start) / 2;
                break;
            }
        }
    }
    if (!intervals.empty()) {
        const CInterval& last = intervals.back();
        const bool overlapsSpan = last.start < span.hi && span.lo < last.end;
        const std::int64_t t = SumOver(text, last.start, last.end);
        if (!overlapsSpan && t != 0) {
            // The bottom strip has its own limits: a wider range of lengths, a ratio that rises
            // from 1/3 to 2, and a higher threshold.
            const CQualityTrapezoid<int> lengths(Points(14), Points(20), Points(40), Points(50));
            const int q =
                    StripQuality(last.end - last.start, lengths, SumOver(noise, last.start, last.end), t, 1, 3, 2, 1);
            constexpr int stripThreshold = 512;
            if (q > stripThreshold && last.start < cut) {
                cut = last.start;
            }
        }
    }
    return cut;
}

bool CShadowExpert::IsNoiseBand(const CSpan& span, const CInterval& interval, int qualityThreshold, int size) const {
    // A band that shares rows with the kernel is never noise.
    if (interval.start < span.hi && span.lo < interval.end) {
        return false;
    }
    const int l = textHeight;
    // The band takes the kernel's width, so objects in the side margins do not affect the verdict.
    // The interval counts from the top of the unshaded rectangle, which must not have changed
    // since the profiles were built.
    const CRectangularArea band(kernelRect.left, unshadedRect.top + interval.start, kernelRect.right,
                                unshadedRect.top + interval.end);
    // A block of text lines in the band, in the objects or in the white objects, is no noise.
    for (CImageObjectList* list : {&objects.Objects(), &objects.WhiteObjects()}) {
        // The block is gathered afresh for each list, so ordinary and white objects are not
        // combined into one.
        CRectangularArea block;
        for (const CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            if (object->Intersects(band) && l / 4 < object->Height() && object->Height() < 3 * l) {
                block = UniteRects(block, object->Rect());
            }
        }
        // For a text height of 30 the block must be at least 180 high and 300 wide, match the
        // band's top and bottom to within 90, and extend no more than 120 past the kernel on
        // either side.
        if (!block.IsEmpty() && block.Height() >= 6 * l && block.Width() >= 10 * l &&
            std::abs(block.top - band.top) <= 3 * l && std::abs(block.bottom - band.bottom) <= 3 * l &&
            block.left >= band.left - 4 * l && block.right <= band.right + 4 * l) {
            return false;
        }
    }
    const int n = band.Width();
    if (n <= 0) {
        return false;
    }
    // Each object counts as one here, so the profiles tell how many objects lie over a column,
    // whatever their size.
    CCoverageProfile textSteps(0, n);
    CCoverageProfile noiseSteps(0, n);
    for (const CImageObject* object : description.Objects()) {
        if (!object->Intersects(band)) {
            continue;
        }
        // An inside mark does not make an object text here, as it does in TrimVertically; it must
        // pass the text test or be a long dotted rule.
        const bool isText = !description.IsOutside(object, mode) &&
                            (IsTextObject(*object, qualityThreshold, size) || IsLongDottedRule(*object));
        (isText ? textSteps : noiseSteps).Add(object->left - band.left, object->right - band.left, 1);
    }
    const std::vector<int> textCount = textSteps.Values();
    const std::vector<int> noiseCount = noiseSteps.Values();
    std::int64_t t = 0;
    std::int64_t v = 0;
    std::int64_t x = 0;
    std::int64_t s2 = 0;
    for (int i = 0; i < n; i++) {
        t += textCount[i];
        v += noiseCount[i];
        // x grows where text and noise share columns. s2 is the same sum of the text with itself
        // and serves as the measure for x.
        x += static_cast<std::int64_t>(textCount[i]) * noiseCount[i];
        s2 += static_cast<std::int64_t>(textCount[i]) * textCount[i];
    }
    // Rates the amount of noise: best up to half the text, worst from five times the text on. For
    // a text sum of 100, noise of 275 gives (500 - 275) / (500 - 50), one half. A band with noise
    // but no text gets the minimum.
    const int q1 = v <= t / 2  ? CQuality::Maximum
                   : v < 5 * t ? static_cast<int>(CQuality::FromRatio(static_cast<double>(5 * t - v),
                                                                      static_cast<double>(5 * t - t / 2)))
                               : CQuality::Minimum;
    // Rates how far the noise keeps out of the text's columns: best with no shared column, worst
    // once x reaches s2.
    const int q2 = x <= 0 ? CQuality::Maximum
                   : x < s2
                           ? static_cast<int>(CQuality::FromRatio(static_cast<double>(s2 - x), static_cast<double>(s2)))
                           : CQuality::Minimum;
    constexpr int noiseLimit = 512;
    // Both ratings are high for text, so a low product marks the band as noise.
    return CQuality::Product(q1, q2) < noiseLimit;
}
