/*
 * Rates how well a row of word images fits a text band. Words are kept in left-edge order while
 * the line is built; Finish then unites their rectangles, clips the band to them, measures the
 * gaps and, unless the quality is fixed, rates each word and combines the ratings with factors for
 * overhang and wide gaps. Changing the band or adding or removing a word clears isFinished, and
 * quality and gaps may be read only after the next Finish. Since y grows downwards, the lower
 * bound is the larger number.
 */
#include "Page/Interpretation/LineDocumentModelObject.h"

#include <algorithm>
#include <climits>

#include "Export/RationalFunctions.h"
#include "OxObj/Exception.h"
#include "Core/Objects/LineImageObject.h"
#include "Page/Interpretation/WordQualities.h"
#include "Core/Objects/XTextImageObject.h"
#include "Core/RunLength/RLELine.h"
#include "Core/Session/UniqueIdGenerator.h"

namespace {

const char* const sourceName = "LineDocumentModelObject";

thread_local CUniqueIdGenerator lineIds;

// A huge gap between words costs the line at most this share of its quality.
const int wordGapFloorLevel = 682;
// Supplied word records agree with the band when both reference lines lie within
// a fifth of the band height of the band's bounds, for more than nine in ten records.
const int referenceToleranceDivisor = 5;

// Equal bounds pass, so a band of height 0 can be stored; Finish does not rate such a line but
// takes the words' rectangle as its band.
void CheckBounds(int lower, int upper) {
    if (upper < 0 || upper > lower) {
        OX_INTERNAL_ERROR_AT(sourceName, 99);
    }
}

// The maximum at or below low, the minimum at or above high, falling linearly between.
CQuality FallingFactor(int value, int low, int high) { return CQualityRange<int>(low, high).FallingQuality(value); }


// The reference lines of a text-line image object's words: the highest upper and the
// lowest lower reference that lie strictly inside the line, -1 when none, each with
// whether it came from a supplied text word.
struct CLineReferences {
    int upper = -1;
    int lower = -1;
    bool upperFromText = false;
    bool lowerFromText = false;
};

// Scans the words once and keeps the outermost references. In a line from 100 to 140, upper
// references 100, 105 and 108 give 105, because 100 lies on the line's edge and is not strictly
// inside. Entries that are null or not word objects are skipped.
CLineReferences FindLineReferences(const CLineImageObject& line) {
    CLineReferences references;
    for (const CImageObject* object : line.Words) {
        const CWordImageObject* word = object != nullptr ? AsWordImageObject(*object) : nullptr;
        if (word == nullptr) {
            continue;
        }
        const bool fromText = word->Kind() == IOK_XText;
        const int top = word->GetTopBound();
        if (top > line.top && top < line.bottom && (references.upper == -1 || top < references.upper)) {
            // The origin is stored together with the value, so the flag describes the word that
            // supplied the winning reference, not the last word seen.
            references.upper = top;
            references.upperFromText = fromText;
        }
        const int bottom = word->GetBottomBound();
        if (bottom > line.top && bottom < line.bottom && (references.lower == -1 || bottom > references.lower)) {
            references.lower = bottom;
            references.lowerFromText = fromText;
        }
    }
    return references;
}

// The unit trapezoids of the word position, in band heights, for one pair of shifts.
struct CPositionShifts {
    OxObj::rational top;
    OxObj::rational bottom;
};

// The first matching case wins: WideTolerance overrides LooseTolerance, and tall matters only when
// neither is set. A shift of 0 leaves the unit trapezoids as they are.
CPositionShifts SelectShifts(const CLineRatingOptions& options, bool tall) {
    if (options.WideTolerance) {
        return {OxObj::rational(1, 2), OxObj::rational(1, 2)};
    }
    if (options.LooseTolerance) {
        return {OxObj::rational(1, 3), OxObj::rational(1, 4)};
    }
    if (tall) {
        return {OxObj::rational(1, 4), OxObj::rational(1, 4)};
    }
    return {OxObj::rational(0), OxObj::rational(0)};
}

// Moves the two left corners down and the two right corners up by the shift, which widens the
// plateau but keeps the width of both slopes. With a shift of 1/4, a plateau from -1 to 1/8
// becomes -5/4 to 3/8.
CQualityTrapezoid<OxObj::rational> ShiftedTrapezoid(const OxObj::rational& a, const OxObj::rational& b,
                                                    const OxObj::rational& c, const OxObj::rational& d,
                                                    const OxObj::rational& shift) {
    return CQualityTrapezoid<OxObj::rational>(RationalDifference(a, shift), RationalDifference(b, shift),
                                              RationalSum(c, shift), RationalSum(d, shift));
}

} // namespace

CLineDocumentModelObject::CLineDocumentModelObject() : CDocumentModelObject(DMOK_Line, lineIds.GetNextId()) {}

CLineDocumentModelObject* CLineDocumentModelObject::Create(int lowerBound, int upperBound, bool hasTextBounds) {
    CheckBounds(lowerBound, upperBound);
    CLineDocumentModelObject* line = new CLineDocumentModelObject();
    line->lowerBound = lowerBound;
    line->upperBound = upperBound;
    line->hasTextBounds = hasTextBounds;
    return line;
}

// Each bound falls back separately to the edge of the image line when no word gives a reference
// for it. The band counts as text bounds only when both references came from supplied text words.
// The returned line is unfinished, so Finish must run before its quality is read.
CLineDocumentModelObject* CLineDocumentModelObject::CreateFromImageLine(const CLineImageObject& imageLine) {
    int upper = imageLine.top;
    int lower = imageLine.bottom;
    bool hasTextBounds = false;
    if (!imageLine.IsVertical()) {
        // References are looked up only for lines that are not vertical; a vertical line keeps its
        // rectangle's top and bottom as the band.
        const CLineReferences references = FindLineReferences(imageLine);
        upper = references.upper != -1 ? references.upper : imageLine.top;
        lower = references.lower != -1 ? references.lower : imageLine.bottom;
        hasTextBounds = references.upperFromText && references.lowerFromText && lower == references.lower;
    }
    CheckBounds(lower, upper);
    CLineDocumentModelObject* line = new CLineDocumentModelObject();
    line->lowerBound = lower;
    line->upperBound = upper;
    line->hasTextBounds = hasTextBounds;
    for (CImageObject* word : imageLine.Words) {
        line->AddWord(word);
    }
    return line;
}

CLineDocumentModelObject* CLineDocumentModelObject::Clone() const {
    CLineDocumentModelObject* copy = new CLineDocumentModelObject();
    copy->SetRect(Rect());
    copy->quality = quality;
    copy->lowerBound = lowerBound;
    copy->upperBound = upperBound;
    copy->wordGap = wordGap;
    copy->maxWordGap = maxWordGap;
    copy->hasFixedQuality = hasFixedQuality;
    copy->hasTextBounds = hasTextBounds;
    copy->isFinished = isFinished;
    // The array holds pointers, so both lines refer to the same word objects.
    copy->words = words;
    CopyFlagsTo(*copy);
    return copy;
}

void CLineDocumentModelObject::SetTextBounds(int lower, int upper, bool textBounds) {
    CheckBounds(lower, upper);
    lowerBound = lower;
    upperBound = upper;
    hasTextBounds = textBounds;
    isFinished = false;
}

void CLineDocumentModelObject::AddWord(CImageObject* word) {
    if (word == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 110);
        return;
    }
    // The binary search relies on the words already being in left-edge order, which holds as long
    // as words enter here or replace one with the same left edge.
    InsertInOrder(words, word, [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
    isFinished = false;
}

void CLineDocumentModelObject::RemoveWordAt(int index) {
    if (index < 0 || index >= words.Size()) {
        OX_INTERNAL_ERROR_AT(sourceName, 131);
        return;
    }
    words.DeleteAt(index);
    isFinished = false;
}

void CLineDocumentModelObject::ReplaceWordAt(int index, CImageObject* copy) {
    if (index < 0 || index >= words.Size() || copy == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 131);
        return;
    }
    // Neither the order nor isFinished is touched, so the copy must have the rectangle of the word
    // it replaces. Another left edge could break the order that AddWord searches in, and another
    // size would leave the computed gaps and quality stale.
    words[index] = copy;
}

// The rectangle is rebuilt from the words alone, so anything added through ExtendRect is dropped
// here. The bounds are overwritten as well, so a later Finish starts from the clipped band and not
// from the one first set.
void CLineDocumentModelObject::Finish(const CLineRatingOptions& options) {
    CRectangularArea rect;
    for (const CImageObject* word : words) {
        if (word->IsEmpty()) {
            OX_INTERNAL_ERROR_AT(sourceName, 407);
        }
        rect.Union(rect, *word);
    }
    SetRect(rect);
    // Clips the band to the words: a band from 100 to 130 over words from 105 to 140 becomes 105
    // to 130.
    const int lower = std::min(lowerBound, static_cast<int>(rect.bottom));
    const int upper = std::max(upperBound, static_cast<int>(rect.top));
    // The strict comparison guarantees a band height of at least 1 for the gap and quality steps.
    if (upper < lower) {
        CheckBounds(lower, upper);
        lowerBound = lower;
        upperBound = upper;
        // Must come before CalculateQuality, which reads maxWordGap, and after the new bounds are
        // stored, since the rating measures everything in band heights.
        CalculateWordGaps();
        quality = hasFixedQuality ? CQuality(CQuality::Maximum) : CalculateQuality(options);
    } else {
        // The band lies outside the words, or the line had none: the words' rectangle
        // becomes the band and the line is not rated.
        if (rect.top < 0 || rect.bottom < rect.top) {
            OX_INTERNAL_ERROR_AT(sourceName, 99);
        }
        lowerBound = rect.bottom;
        upperBound = rect.top;
        hasTextBounds = false;
        // This holds even for a line with fixed quality, as hasFixedQuality is consulted only in
        // the other branch.
        quality = CQuality::Minimum;
        wordGap = -1;
        maxWordGap = -1;
    }
    isFinished = true;
}

// Needs the rectangle set by Finish, because the buffers are sized from Width. Each disjoint run
// covers at least one pixel, so the runs and their terminator fit. Words that overlap horizontally
// melt into one run and leave no gap between them.
void CLineDocumentModelObject::CalculateWordGaps() {
    // The words' horizontal extents merged into disjoint runs, in x order.
    const int room = Width() + 2;
    OxObj::CArray<RLELine::CRun> merged;
    OxObj::CArray<RLELine::CRun> next;
    OxObj::CArray<RLELine::CRun> single;
    merged.SetSize(room);
    next.SetSize(room);
    single.SetSize(2);
    // Starts with an empty run list, so the first Or yields just the first word's run.
    merged[0] = RLELine::Terminator;
    for (const CImageObject* word : words) {
        single[0] = RLELine::CRun{word->left, word->right};
        single[1] = RLELine::Terminator;
        RLELine::Or(merged.Ptr(), single.Ptr(), next.Ptr());
        // The result becomes the input of the next round, and the old input serves as its output
        // buffer.
        std::swap(merged, next);
    }
    OxObj::CArray<int> gaps;
    // The current run is tested first, so the element after the terminator is not read. A single
    // run gives no gap.
    for (int i = 0; !merged[i].IsTerminator() && !merged[i + 1].IsTerminator(); i++) {
        gaps.Add(merged[i + 1].start - merged[i].End());
    }
    OxObj::QuickSort(gaps.Ptr(), gaps.Size());
    const int n = gaps.Size();
    if (n == 0) {
        wordGap = -1;
        maxWordGap = -1;
        return;
    }
    // Around the median, take in the neighbouring gaps that are at least half as large
    // as the next one towards the median.
    const int median = (n - 1) / 2;
    int lo = median;
    while (lo > 0 && 2 * gaps[lo - 1] >= gaps[lo]) {
        lo--;
    }
    int hi = median;
    while (hi < n - 1 && 2 * gaps[hi] >= gaps[hi + 1]) {
        hi++;
    }
    int sum = 0;
    for (int i = lo; i <= hi; i++) {
        sum += gaps[i];
    }
    // The range holds at least the median, so the divisor is never 0; the mean is rounded down.
    wordGap = sum / (hi - lo + 1);
    maxWordGap = gaps[n - 1];
}

// Averages the word ratings, softens the mean and then multiplies in penalties that concern the
// line as a whole. Each penalty is a factor, so it can only be judged against the band height h.
CQuality CLineDocumentModelObject::CalculateQuality(const CLineRatingOptions& options) const {
    if (words.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 486);
        return CQuality::Minimum;
    }
    const int h = BandHeight();
    OxObj::CArray<CWeightedQuality> pairs;
    int topMost = INT_MAX;
    int bottomMost = INT_MIN;
    // The band's position trapezoids are the same for every word of a kind:
    // they are scaled and shifted once for the line.
    CWordPositionBands bands;
    for (const CImageObject* word : words) {
        // Weighting by area lets a speck barely affect the line: a word of 60 by 20 counts 1200, a
        // dot of 3 by 4 only 12.
        AddWeightedQuality(pairs, RateWord(word, options, bands), word->Width() * word->Height());
        // Supplied text words take part in the mean but not in the overhang, which is measured on
        // the other words only.
        if (word->Kind() != IOK_XText) {
            topMost = std::min(topMost, static_cast<int>(word->top));
            bottomMost = std::max(bottomMost, static_cast<int>(word->bottom));
        }
    }
    // The sixth root of the mean on the quality scale.
    CQuality result = CQuality::CombineGeometric(CQuality::Maximum, 5, CQuality::WeightedMean(pairs), 1);
    const bool hasTop = topMost != INT_MAX;
    const bool hasBottom = bottomMost != INT_MIN;
    // With supplied text words only, the line is done here, so neither overhang nor wide gaps
    // lower its quality.
    if (!hasTop && !hasBottom) {
        return result;
    }
    if (hasTop != hasBottom) {
        OX_INTERNAL_ERROR_AT(sourceName, 522);
    }
    if (topMost >= bottomMost) {
        OX_INTERNAL_ERROR_AT(sourceName, 526);
    }
    // Words reaching far above or below the band.
    const int overhangAbove = upperBound - topMost;
    const int aboveLow = (options.CJKText && hasTextBounds) || options.LooseTolerance ? h : h / 2;
    result = CQuality::Product(result, FallingFactor(overhangAbove, aboveLow, 5 * h / 2));
    const int overhangBelow = bottomMost - lowerBound;
    // Stricter than above the band: for h = 20 the factor falls from 10 and reaches the minimum at
    // 30.
    result = CQuality::Product(result, FallingFactor(overhangBelow, h / 2, 3 * h / 2));
    // A value of -1 means there is no gap to judge. For h = 20, gaps up to 80 cost nothing, and
    // the factor falls until 320.
    if (maxWordGap != -1) {
        const CQuality gapFactor = FallingFactor(maxWordGap, 4 * h, 16 * h);
        result = CQuality::Product(result, CQuality::CombineIndependent(CQuality::Level(wordGapFloorLevel), gapFactor));
    }
    return result;
}

// The cast is valid only for a word of kind IOK_XText, which the caller checks first.
bool CLineDocumentModelObject::HasSuppliedReferencesOnBand(const CImageObject& word) const {
    // Every supplied word record is one unit here: its baseline and ascender line are
    // the lower and upper reference.
    const CXTextImageObject& supplied = static_cast<const CXTextImageObject&>(word);
    // Integer division: a band 20 high allows a deviation of 4, and one below 5 demands exact
    // agreement.
    const int tolerance = BandHeight() / referenceToleranceDivisor;
    int agreeing = 0;
    for (const CXTextObject& record : supplied.Words()) {
        const int lower = record.Baseline();
        const int upper = record.Ascender();
        if (lower != -1 && upper != -1 && std::abs(lower - lowerBound) <= tolerance &&
            std::abs(upper - upperBound) <= tolerance) {
            agreeing++;
        }
    }
    // The comparison is strict: of 10 records all must agree, while of 11 records 10 are enough
    // (100 > 99). A word without records gives 0 > 0 and is rated like the others.
    return 10 * agreeing > 9 * supplied.Words().Size();
}

CQuality CLineDocumentModelObject::RateWord(const CImageObject* word, const CLineRatingOptions& options) const {
    CWordPositionBands bands;
    return RateWord(word, options, bands);
}

// Multiplies factors for width, height, optional letter quality and position, so a minimum in one
// of them rejects the word. The bands argument caches trapezoids and must be used with one line,
// one band and one set of options, as CalculateQuality does; otherwise stale positions would be
// applied.
CQuality CLineDocumentModelObject::RateWord(const CImageObject* word, const CLineRatingOptions& options,
                                            CWordPositionBands& bands) const {
    if (word == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 139);
        return CQuality::Minimum;
    }
    const int h = BandHeight();
    const bool supplied = word->Kind() == IOK_XText;
    // Supplied text whose own reference lines match the band skips the size and position tests.
    if (supplied && HasSuppliedReferencesOnBand(*word)) {
        return CQuality::Maximum;
    }
    const bool tall = options.CJKText && hasTextBounds && !supplied;
    const int minFullWidth = h / 3;
    const int width = word->Width();
    CQuality widthFactor = CQuality::Maximum;
    if (width <= 0) {
        widthFactor = CQuality::Minimum;
    } else if (width < minFullWidth) {
        widthFactor = CQuality::FromRatio(width, minFullWidth);
    }
    // For h = 20, ordinary words keep the full factor up to a height of 40 and lose it at 50; tall
    // ones up to 50 and at 60.
    const int fullHeight = tall ? 5 * h / 2 : 2 * h;
    const int zeroHeight = tall ? 3 * h : 5 * h / 2;
    CQuality rating = CQuality::Product(widthFactor, FallingFactor(word->Height(), fullHeight, zeroHeight));
    const CWordImageObject* wordObject = AsWordImageObject(*word);
    if (options.UseWordQuality && wordObject != nullptr) {
        rating = CQuality::Product(rating, wordObject->GetLetterQuality());
    }
    if (rating == CQuality::Minimum) {
        return CQuality::Minimum;
    }
    // Words more than one band height away from the band are rejected before the trapezoids are
    // needed.
    if (word->top > lowerBound + h || word->bottom < upperBound - h) {
        return CQuality::Minimum;
    }
    // Tall and ordinary words may need different shifts, so each has its own slot, filled by the
    // first word that gets this far.
    std::optional<CWordPositionBand>& band = bands[tall ? 1 : 0];
    if (!band) {
        const CPositionShifts shifts = SelectShifts(options, tall);
        // With h = 20, an upper bound of 100 and no shift, the corners for the word's top become
        // 75, 80, 102.5 and 110.
        const CQualityTrapezoid<OxObj::rational> unitTop = ShiftedTrapezoid(
                OxObj::rational(-5, 4), OxObj::rational(-1), OxObj::rational(1, 8), OxObj::rational(1, 2), shifts.top);
        const CQualityTrapezoid<OxObj::rational> unitBottom =
                ShiftedTrapezoid(OxObj::rational(-1, 2), OxObj::rational(-1, 8), OxObj::rational(1, 4),
                                 OxObj::rational(1), shifts.bottom);
        band = WordPositionBand(unitTop, unitBottom);
    }
    return CQuality::Product(band->Rate(*word), rating);
}

CQuality CLineDocumentModelObject::RateWordPosition(const CImageObject& word,
                                                    const CQualityTrapezoid<OxObj::rational>& unitTop,
                                                    const CQualityTrapezoid<OxObj::rational>& unitBottom) const {
    return WordPositionBand(unitTop, unitBottom).Rate(word);
}

CLineDocumentModelObject::CWordPositionBand
CLineDocumentModelObject::WordPositionBand(const CQualityTrapezoid<OxObj::rational>& unitTop,
                                           const CQualityTrapezoid<OxObj::rational>& unitBottom) const {
    const OxObj::rational h(BandHeight());
    const OxObj::rational one(1);
    CQualityTrapezoid<OxObj::rational> top = unitTop;
    // Scaling comes before the bound is added; the other way round the bound itself would be
    // multiplied by h. Rational numbers keep corners such as 1/8 of 20 exact.
    top.Scale(h, one);
    CQualityTrapezoid<OxObj::rational> bottom = unitBottom;
    bottom.Scale(h, one);
    const OxObj::rational upper(upperBound);
    const OxObj::rational lower(lowerBound);
    return CWordPositionBand{
            CQualityTrapezoid<OxObj::rational>(RationalSum(top.A(), upper), RationalSum(top.B(), upper),
                                               RationalSum(top.C(), upper), RationalSum(top.D(), upper)),
            CQualityTrapezoid<OxObj::rational>(RationalSum(bottom.A(), lower), RationalSum(bottom.B(), lower),
                                               RationalSum(bottom.C(), lower), RationalSum(bottom.D(), lower))};
}

CQuality CLineDocumentModelObject::CWordPositionBand::Rate(const CImageObject& word) const {
    return CQuality::Product(bottom.GetQuality(OxObj::rational(word.bottom)),
                             top.GetQuality(OxObj::rational(word.top)));
}

int CLineDocumentModelObject::GetLineSpan(const CLineDocumentModelObject* first,
                                          const CLineDocumentModelObject* second) {
    if (first == nullptr || second == nullptr || first->lowerBound > second->lowerBound) {
        OX_INTERNAL_ERROR();
        return 1;
    }
    // First line ending at 130 and second starting at 145 give 15; if the second starts at 125,
    // the overlap of -5 is raised to 1.
    return std::max(second->upperBound - first->lowerBound, 1);
}
