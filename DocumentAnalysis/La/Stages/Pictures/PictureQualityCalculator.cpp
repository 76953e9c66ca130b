/*
 * Rates how much a rectangle looks like a picture rather than running text, from its size, from
 * the text lines in it or from its single words. The line rating first fixes a text height: the
 * given one, or, when that is -1, the area-weighted mean height of the lines. At that height each
 * line inside the rectangle gets a text value, which is spread over a profile of the columns and
 * one of the rows; these are accumulated and then sorted into empty, poor and good positions.
 * Signs of text become factors that are multiplied together, so one strong sign is enough to sink
 * the rating.
 */
#include "Stages/Pictures/PictureQualityCalculator.h"

#include <algorithm>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "Page/Interpretation/WordQualities.h"
#include "OxObj/Exception.h"
#include "Core/Objects/LineImageObject.h"
#include "Stages/Pictures/QualityRamps.h"
#include "Stages/Pictures/TextLikeness.h"

namespace {

// A line is good text from this value (of 100) on.
constexpr int goodLineValue = 60;
// Mean line qualities from which on the rectangle looks like text.
constexpr int textMeanLow = 256;
// Upper end of two ramps: the mean over lines falls from textMeanLow to here, the mean over words
// from letterMeanLow, so words need a higher mean before they count against a picture.
constexpr int textMeanHigh = 682;
constexpr int letterMeanLow = 512;
constexpr int sureLetterClass = 768;

// A line of one word that is no good letter is left out of the mean height, since a large blot
// read as a line would raise it. The cast requires that the callers pass line objects only.
bool IsCountedLine(const CImageObject& line) {
    const CLineImageObject& textLine = static_cast<const CLineImageObject&>(line);
    return !(textLine.Words.Size() == 1 && !IsGoodLetter(*textLine.Words[0]));
}

// Such a word has no rating yet, so its 0 says nothing about text. Calculate keeps it out of the
// mean quality, which it would pull down, but still enters it in the profiles.
bool IsSingleUnratedSuppliedWord(const CLineImageObject& line) {
    return line.Words.Size() == 1 && line.Words[0]->Kind() == IOK_XText && GetTextQuality(*line.Words[0]) == 0;
}

// Count and value sums of the lines over the columns (or rows) of a rectangle.
struct CLineProfile {
    // Both arrays hold differences until Accumulate has run, and sums per position afterwards.
    // Their one extra slot takes the closing entry of an extent that ends exactly at the profile's
    // length.
    std::vector<long long> count;
    std::vector<long long> quality;

    explicit CLineProfile(int length) : count(length + 1, 0), quality(length + 1, 0) {}

    // Adds the extent [from, to) clipped to the profile with weight and value.
    void Add(int from, int to, long long weight, int value) {
        // Clipping keeps both indices inside the arrays. In a profile of length 10, Add(2, 5, 8,
        // 70) puts +8 at 2 and -8 at 5 in count, and +560 and -560 in quality; accumulated,
        // positions 2 to 4 hold 8 and 560, a mean value of 70.
        from = std::max(from, 0);
        to = std::min(to, Length());
        if (from >= to) {
            return;
        }
        count[from] += weight;
        count[to] -= weight;
        quality[from] += weight * value;
        quality[to] -= weight * value;
    }
    int Length() const { return static_cast<int>(count.size()) - 1; }
    // To be called once, after the last Add and before classifying: a second call would sum the
    // sums. The extra slot is left as it is, as no position reads it.
    void Accumulate() {
        for (int i = 1; i < Length(); i++) {
            count[i] += count[i - 1];
            quality[i] += quality[i - 1];
        }
    }
};

// Empty, poor and good positions of a profile.
struct CProfileClasses {
    int empty = 0;
    int poor = 0;
    int good = 0;
    long long goodCountSum = 0;
    // The total length of the runs of good positions (empty ones do not end a run).
    long long goodExtent = 0;
};

// emptyLimit must not be negative: a position with count 0 would then pass the quality test, 0 < 0
// being false, and be taken for good. With good positions 0 to 9, empty 10 to 14, good 15 to 24
// and poor 25, good is 20 but goodExtent is 25, because the gap between text lines belongs to the
// run.
CProfileClasses ClassifyProfile(const CLineProfile& profile, int emptyLimit) {
    CProfileClasses classes;
    int runStart = -1;
    int runLast = -1;
    for (int i = 0; i < profile.Length(); i++) {
        const long long count = profile.count[i];
        if (count <= emptyLimit) {
            classes.empty++;
            continue;
        }
        // Compares the weighted mean value with the limit without dividing: quality holds the sum
        // of weight times value, count the sum of weights.
        if (profile.quality[i] < goodLineValue * count) {
            classes.poor++;
            if (runStart >= 0) {
                classes.goodExtent += runLast - runStart + 1;
                runStart = -1;
            }
            continue;
        }
        classes.good++;
        classes.goodCountSum += count;
        if (runStart < 0) {
            runStart = i;
        }
        runLast = i;
    }
    if (runStart >= 0) {
        // A run still open at the end is closed at its last good position, so empty positions
        // after it add nothing.
        classes.goodExtent += runLast - runStart + 1;
    }
    return classes;
}

} // namespace

CQualityRange<int> PointsRangeToPixels(const CQualityRange<int>& points, int dpi) {
    if (dpi < 0) {
        OX_INTERNAL_ERROR_AT("Quality.h", 548);
    }
    // A point is 1/72 inch. The division drops the fraction: 5 points at 200 dpi give 1000 / 72 =
    // 13 pixels.
    return CQualityRange<int>(points.Low() * dpi / 72, points.High() * dpi / 72);
}

CPictureQualityCalculator::CPictureQualityCalculator(const CExtractedImageObjects& objects, int textHeight, bool cjk)
    : objects(objects), textHeight(textHeight), cjk(cjk) {}

CQuality CPictureQualityCalculator::RateSize(const CRectangularArea& rect) const {
    // Without a known text height there is no scale to judge by, so size does not count against
    // the rectangle.
    if (textHeight == -1) {
        return CQuality::Maximum;
    }
    // With a text height of 20 the quality of each side rises between 30 and 60 pixels, or between
    // 20 and 40 for CJK. The product requires both sides to be large enough, so a long thin strip
    // rates low.
    const int low = cjk ? textHeight : 3 * textHeight / 2;
    const int high = cjk ? 2 * textHeight : 3 * textHeight;
    const CQualityRange<int> range(low, high);
    return CQuality::Product(range.RisingQuality(rect.Width()), range.RisingQuality(rect.Height()));
}

int CPictureQualityCalculator::LineMeanHeight(const OxObj::CArray<CImageObject*>& lines) const {
    return MeanHeight(lines, IsCountedLine);
}

int CPictureQualityCalculator::LetterMeanHeight(const OxObj::CArray<CImageObject*>& words) const {
    return MeanHeight(words, IsGoodLetter);
}

int CPictureQualityCalculator::MeanHeight(const OxObj::CArray<CImageObject*>& candidates,
                                          bool (*counts)(const CImageObject&)) const {
    // Weighting by area lets large objects outweigh specks: area 1000 at height 10 and area 3000
    // at height 30 give 25, not 20.
    long long weighted = 0;
    long long total = 0;
    for (const CImageObject* object : candidates) {
        if (counts(*object)) {
            const long long area = object->Rect().Area();
            weighted += area * object->Height();
            total += area;
        }
    }
    // Also reached when the counted objects have no area; -1 tells the callers that no height is
    // known.
    if (total == 0) {
        return -1;
    }
    const long long mean = (weighted + total / 2) / total;
    return static_cast<int>(
            std::min<long long>(mean, PointsToPixels(largestTextHeightPoints, objects.ExtractionResolution())));
}

int CPictureQualityCalculator::RatingHeight(int lineMeanHeight) const {
    // Raises the -1 of an unknown mean to 0, so that the line rating is never given a negative
    // height.
    return textHeight != -1 ? textHeight : std::max(lineMeanHeight, 0);
}

CTextLineCover CPictureQualityCalculator::TextLineCover(const CRectangularArea& rect,
                                                        const OxObj::CArray<CImageObject*>& lines) const {
    // The height comes from all the lines passed in, including those not inside rect, as in
    // Calculate; with the same lines, goodArea therefore equals the textArea found there.
    const int ratingHeight = RatingHeight(LineMeanHeight(lines));
    CTextLineCover cover;
    for (const CImageObject* object : lines) {
        if (!rect.ContainsWithTolerance(object->Rect(), 0, 0)) {
            continue;
        }
        const CLineImageObject& line = static_cast<const CLineImageObject&>(*object);
        const long long area = line.Rect().Area();
        cover.allArea += area;
        if (LineTextQuality(line, ratingHeight).Interpolate(0, 100) >= goodLineValue) {
            cover.goodArea += area;
        }
    }
    return cover;
}

CQuality CPictureQualityCalculator::Calculate(const CRectangularArea& rect,
                                              const OxObj::CArray<CImageObject*>& lines) const {
    const int meanHeight = LineMeanHeight(lines);
    const int T = textHeight != -1 ? textHeight : meanHeight;
    const int ratingHeight = RatingHeight(meanHeight);
    const int width = rect.Width();
    const int height = rect.Height();
    CLineProfile columns(width);
    CLineProfile rows(height);
    long long textArea = 0;
    long long allArea = 0;
    OxObj::CArray<CWeightedQuality> collected;
    for (const CImageObject* object : lines) {
        // A line that sticks out of the rectangle adds nothing to the profiles and areas here,
        // though it has already counted in meanHeight.
        if (!rect.ContainsWithTolerance(object->Rect(), 0, 0)) {
            continue;
        }
        const CLineImageObject& line = static_cast<const CLineImageObject&>(*object);
        const CQuality quality = LineTextQuality(line, ratingHeight);
        const int value = quality.Interpolate(0, 100);
        const long long area = line.Rect().Area();
        if (value >= goodLineValue) {
            textArea += area;
        }
        // A column weighs a line by its height and a row by its width, so a position's count is
        // the length of text crossing it.
        columns.Add(line.left - rect.left, line.right - rect.left, line.Height(), value);
        rows.Add(line.top - rect.top, line.bottom - rect.top, line.Width(), value);
        if (!IsSingleUnratedSuppliedWord(line)) {
            AddWeightedQuality(collected, quality, static_cast<int>(area));
        }
    }
    if (columns.Length() != width) {
        OX_INTERNAL_ERROR_AT("PictureQualityCalculator", 416);
    }
    if (rows.Length() != height) {
        OX_INTERNAL_ERROR_AT("PictureQualityCalculator", 417);
    }
    columns.Accumulate();
    rows.Accumulate();
    const long long positiveT = std::max(T, 0);
    // The cap keeps a large rectangle from diluting its text. With T = 20 it is 819200 pixels; a
    // 400 by 300 rectangle stays below it with A = 120000, so the factor falls from 15000 pixels
    // of good text and reaches the minimum at 30000, with 22500 halfway. Without any height A is 0
    // and any good text gives the minimum.
    const long long A = std::min<long long>(static_cast<long long>(width) * height, 2048 * positiveT * positiveT);
    CQuality textAreaFactor = CQuality::Maximum;
    if (textArea > A / 8) {
        textAreaFactor = textArea >= A / 4 ? CQuality(CQuality::Minimum)
                                           : CQuality::FromRatio(static_cast<double>(A / 4 - textArea),
                                                                 static_cast<double>(A / 4 - A / 8));
    }
    bool anyWeight = false;
    for (const CWeightedQuality& pair : collected) {
        anyWeight = anyWeight || pair.weight > 0;
    }
    // With no weight there is no mean to take; 0 lies below textMeanLow, so a rectangle without
    // rated lines is not held to be text.
    const int meanQuality = anyWeight ? static_cast<int>(CQuality::WeightedMean(collected)) : 0;
    const CQuality meanFactor = RampDown(meanQuality, textMeanLow, textMeanHigh);
    // With T = 20 a column is empty up to 10 pixels of summed line height, a row up to 5 pixels of
    // summed line width. The emptiness ramps below end at twice the side, which the empty count
    // cannot reach.
    const CProfileClasses columnClasses = ClassifyProfile(columns, std::max(T / 2, 0));
    const CProfileClasses rowClasses = ClassifyProfile(rows, std::max(T / 4, 0));
    // Rows and columns without lines are white paper, unless the rectangle's tone was
    // erased as texture: then they are the picture's own light tones.
    const CQuality emptiness = toneErased ? CQuality(CQuality::Maximum)
                                          : CQuality::Product(RampDown(rowClasses.empty, height / 4, 2 * height),
                                                              RampDown(columnClasses.empty, width / 4, 2 * width));
    // Weighs good positions against poor ones: with 30 poor rows the factor starts to fall above
    // 30 good rows and ends its fall at 120.
    const CQuality goodText =
            CQuality::Product(RampDown(rowClasses.good, rowClasses.poor, 4LL * rowClasses.poor),
                              RampDown(columnClasses.good, columnClasses.poor, 4LL * columnClasses.poor));
    // J is the depth of text still tolerated, for example min(400 / 8, 4 * 20) = 50 pixels, with
    // the fall ending at 200. It is held against the extent of the good rows and against I, the
    // mean summed line height over the good columns, which is 0 when there are none.
    const long long J = std::max<long long>(std::min<long long>(height / 8, 4LL * T), 0);
    const long long I = columnClasses.good == 0 ? 0 : columnClasses.goodCountSum / columnClasses.good;
    const CQuality stack = CQuality::Product(RampDown(rowClasses.goodExtent, J, 4 * J), RampDown(I, J, 4 * J));
    CQuality q = CQuality::Product(textAreaFactor, meanFactor);
    q = CQuality::Product(q, emptiness);
    q = CQuality::Product(q, goodText);
    q = CQuality::Product(q, stack);
    // A run of regular text lines of about the typical height is text.
    if (T != -1) {
        const long long P = meanHeight;
        // Integer form of P lying between 0.4 and 2.5 times T, so 9 to 49 for T = 20. An unknown
        // or zero mean height fails the first test and skips the block.
        if (2 * T < 5 * P && 2 * P < 5 * T) {
            int regular = 0;
            long long regularArea = 0;
            for (const CImageObject* line : lines) {
                // Taken over every line passed in, inside rect or not, just like regularArea, so
                // that the two can be compared.
                allArea += line->Rect().Area();
                const long long h = line->Height();
                // What is left of an erased tone is its darkest patches, and a photograph's
                // grain is specks: the line builder cuts both into lines of one height, so
                // only lines that read as text count.
                const bool readsAsText = LineTextQuality(static_cast<const CLineImageObject&>(*line), ratingHeight)
                                                 .Interpolate(0, 100) >= goodLineValue;
                if (2 * P < 5 * h && 2 * h < 5 * P && IsCountedLine(*line) && readsAsText) {
                    regular++;
                    regularArea += line->Rect().Area();
                }
            }
            // Two regular lines cost nothing, three give 2/3, four 1/3, and five or more the
            // minimum.
            const CQuality few = regular <= 2  ? CQuality(CQuality::Maximum)
                                 : regular > 4 ? CQuality(CQuality::Minimum)
                                               : CQuality::FromRatio(5 - regular, 3);
            // The regular lines' share of the line area starts to count at one third and counts
            // fully at two thirds.
            const CQuality little = RampDown(regularArea, allArea / 3, 2 * allArea / 3);
            q = CQuality::Product(q, CQuality::CombineIndependent(few, little));
        }
    }
    return q;
}

// The counterpart of Calculate for words instead of lines. The words are not tested against rect,
// so the caller has to choose those that belong to it.
CQuality CPictureQualityCalculator::RateObjects(const CRectangularArea& rect,
                                                const OxObj::CArray<CImageObject*>& words) const {
    const int T = textHeight != -1 ? textHeight : LetterMeanHeight(words);
    long long letterArea = 0;
    OxObj::CArray<CWeightedQuality> classes;
    for (const CImageObject* word : words) {
        const CQuality classQuality = GetTextQuality(*word);
        if (classQuality >= sureLetterClass) {
            letterArea += word->Rect().Area();
        }
        AddWeightedQuality(classes, classQuality, word->GetArea());
    }
    bool anyWeight = false;
    for (const CWeightedQuality& pair : classes) {
        anyWeight = anyWeight || pair.weight > 0;
    }
    const int mean = anyWeight ? static_cast<int>(CQuality::WeightedMean(classes)) : 0;
    const CQuality meanFactor = RampDown(mean, letterMeanLow, textMeanHigh);
    const long long positiveT = std::max(T, 0);
    // As with A in Calculate, the cap scales with the text height. For a 200 by 200 rectangle and
    // T = 20, v is 40000: the factor falls from 10000 pixels of sure letters and reaches the
    // minimum at 20000.
    const long long v = std::min<long long>(rect.Area(), 1024 * positiveT * positiveT);
    CQuality letterFactor = CQuality::Maximum;
    if (letterArea > v / 4) {
        letterFactor = letterArea >= v / 2 ? CQuality(CQuality::Minimum)
                                           : CQuality::FromRatio(static_cast<double>(v / 2 - letterArea),
                                                                 static_cast<double>(v / 2 - v / 4));
    }
    return CQuality::Product(meanFactor, letterFactor);
}
