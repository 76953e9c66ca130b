/*
 * Rates and classifies simple image objects by handing the work to one classifier picked when the
 * front object is built. Creators are kept in a table shared by the whole program, one slot per
 * kind, so a creator must be registered before an object that needs its kind is constructed. The
 * constructor turns two flags into a slot, makes the classifier and stores it in one of two
 * owners, and each later request goes through that owner. The free functions keep no state: they
 * compare rectangles and run statistics with fixed limits and return a quality, using exact
 * integers or fractions.
 */
#include "Core/Objects/SimpleImageObjectClassifier.h"

#include <algorithm>
#include <cstdint>

#include "OxObj/Exception.h"
#include "Export/RationalFunctions.h"
#include "Core/Objects/SimpleImageObject.h"

namespace {

// Static storage starts every slot as null, which stands for a kind that has no creator yet.
TImageObjectClassifierCreator creators[SOCK_Count] = {};

TSimpleObjectClassifierKind KindFor(bool isCJK, bool olderGeneration) {
    if (olderGeneration) {
        return isCJK ? SOCK_CJK : SOCK_General;
    }
    return isCJK ? SOCK_CJKForLA8 : SOCK_GeneralForLA8;
}

// The result is a new classifier that the caller must own, or null when the slot is empty.
CImageObjectClassifierBase* CreateClassifier(TSimpleObjectClassifierKind kind, int a, int mode) {
    TImageObjectClassifierCreator creator = creators[kind];
    return creator != nullptr ? creator(a, mode) : nullptr;
}

// The rectangle and statistics read along the text: vertical swaps x and y and the
// two run counts.
struct CShapeAlongText {
    CRectangularArea rect;
    CComponentStatistics statistics;

    // Swapping the corner coordinates exchanges width and height: a vertical (10, 20, 30, 80)
    // becomes (20, 10, 80, 30), so its width is 60 and its height 20.
    CShapeAlongText(bool isVertical, const CRectangularArea& source, const CComponentStatistics& sourceStatistics)
        : rect(isVertical ? CRectangularArea(source.top, source.left, source.bottom, source.right) : source),
          statistics(isVertical ? sourceStatistics.Transposed() : sourceStatistics) {}
};

// Ink density bounds of a letter, in 128ths of height x horizontal runs.
const int sparseInkLimit = 5;
const int denseInkLimit = 115;
const int inkDensityScale = 128;

// A dot smaller than this in both directions is a dot whatever its statistics.
const OxObj::rational smallestRatedDot(3, 2);
const int largestCountOfFullDot = 1;
const int largestCountOfDot = 4;

} // namespace

// The order matters: the context step and the closing pass work on what the earlier steps left in
// the objects.
void CImageObjectClassifierBase::Classify(CImageObjectList& objects, const CImageObjectList& neighbours) {
    ClassifyEach(objects);
    ClassifyInContext(objects, neighbours);
    CompleteClasses(objects);
}

bool CImageObjectClassifierBase::IsSimpleImageObject(const CImageObject* object) {
    return object != nullptr && (object->Kind() == IOK_Simple || object->Kind() == IOK_NonRectangularSimple);
}

CImageObjectClassBits CImageObjectClassifierBase::GetClassBits(const CImageObject* object) {
    // The static cast below does no check of its own, so the kind must be established first; null
    // fails this test too.
    OX_ASSERT(IsSimpleImageObject(object));
    return static_cast<const CSimpleImageObject*>(object)->ClassBits();
}

CImageObjectClassBits& CImageObjectClassifierBase::GetClassBitsForUpdate(CImageObject* object) {
    OX_ASSERT(IsSimpleImageObject(object));
    return static_cast<CSimpleImageObject*>(object)->ClassBitsForUpdate();
}

const CComponentStatistics& CImageObjectClassifierBase::GetStatistics(const CImageObject* object) {
    OX_ASSERT(IsSimpleImageObject(object));
    return static_cast<const CSimpleImageObject*>(object)->Statistics();
}

void CSimpleImageObjectClassifier::RegisterCreator(TSimpleObjectClassifierKind kind,
                                                   TImageObjectClassifierCreator creator) {
    OX_ASSERT(kind >= 0 && kind < SOCK_Count);
    // A second registration for a kind replaces the first, but classifiers already made are not
    // affected.
    creators[kind] = creator;
}

TImageObjectClassifierCreator CSimpleImageObjectClassifier::Creator(TSimpleObjectClassifierKind kind) {
    OX_ASSERT(kind >= 0 && kind < SOCK_Count);
    return creators[kind];
}

CSimpleImageObjectClassifier::CSimpleImageObjectClassifier(int a, int mode, bool isCJK, bool olderGeneration)
    : a(a), mode(mode), isCJK(isCJK) {
    const TSimpleObjectClassifierKind kind = KindFor(isCJK, olderGeneration);
    CImageObjectClassifierBase* classifier = CreateClassifier(kind, a, mode);
    // Only the owner that matches the flag is filled; Owner() chooses by the same flag, which does
    // not change after construction.
    if (isCJK) {
        cjkClassifier.Reset(classifier);
        return;
    }
    generalClassifier.Reset(classifier);
    // The option belongs to the newer general kind alone. The classifier must start with it
    // switched on, so one registered here has to override the base method, which answers false. A
    // missing classifier is passed over, and the error comes with the first request instead.
    if (kind == SOCK_GeneralForLA8 && classifier != nullptr) {
        // Unclassified objects receive the default class of the closing pass.
        if (!classifier->LeavesUnclassifiedWithoutClass()) {
            OX_INTERNAL_ERROR_AT("SimpleImageObjectClassifier", 56);
        }
        classifier->SetLeavesUnclassifiedWithoutClass(false);
    }
}

OxObj::CPtrOwner<CImageObjectClassifierBase>& CSimpleImageObjectClassifier::Owner() {
    return isCJK ? cjkClassifier : generalClassifier;
}

void CSimpleImageObjectClassifier::ClassifyEach(CImageObjectList& objects) { Owner()->ClassifyEach(objects); }

void CSimpleImageObjectClassifier::ClassifyInContext(CImageObjectList& objects, const CImageObjectList& neighbours) {
    Owner()->ClassifyInContext(objects, neighbours);
}

void CSimpleImageObjectClassifier::CompleteClasses(CImageObjectList& objects) { Owner()->CompleteClasses(objects); }

void CSimpleImageObjectClassifier::Classify(CImageObjectList& objects, const CImageObjectList& neighbours) {
    // Calling the owned classifier's own Classify, not the three forwarding methods above, lets a
    // classifier that overrides the whole sequence take effect.
    Owner()->Classify(objects, neighbours);
}

// Every test is a plain pass or fail, so the result is one of the two extreme qualities and
// nothing between them.
CQuality IsLetterShape(bool isVertical, const CRectangularArea& rect, const CComponentStatistics& statistics,
                       int minimumHeight, CQuality threshold) {
    const CShapeAlongText shape(isVertical, rect, statistics);
    // The values are widened to 64 bits because the products below outgrow 32: 115 * 10000 * 10000
    // is already 11.5 billion.
    const std::int64_t height = shape.rect.Height();
    const std::int64_t width = shape.rect.Width();
    const std::int64_t longerSide = std::max(width, height);
    const std::int64_t ink = shape.statistics.blackPixels;
    const std::int64_t runs = shape.statistics.horizontalRuns;
    const std::int64_t crossRuns = shape.statistics.verticalRuns;
    const std::int64_t fourthCount = shape.statistics.fourthCount;
    const std::int64_t maximum = shape.statistics.maximum;

    const bool tooLow = height < minimumHeight;
    // Ink for the rows and runs it spans.
    const bool tooSparse = inkDensityScale * ink <= sparseInkLimit * height * runs;
    const bool tooDense = inkDensityScale * ink >= denseInkLimit * height * runs;
    // Run counts that do not fit the size.
    const bool runsMisfit = longerSide >= 2 * runs || runs >= 4 * longerSide || crossRuns >= 3 * width ||
                            crossRuns + runs - 2 * fourthCount >= 6 * longerSide;
    // The maximum may not reach eight times the average ink per row run: 400 pixels in 40 runs
    // average 10, so a maximum of 80 fails.
    const bool runsTooLong = maximum * runs >= 8 * ink;
    const bool fails = tooLow || tooSparse || tooDense || runsMisfit || runsTooLong;
    const CQuality result = fails ? CQuality::Minimum : CQuality::Maximum;
    return result < threshold ? CQuality(CQuality::Minimum) : result;
}

CQuality RateDot(bool isVertical, int resolution, const CRectangularArea& rect, const CComponentStatistics& statistics,
                 CQuality threshold) {
    // The width and height are divisors in the ratios below, so an empty rectangle cannot be
    // rated.
    OX_ASSERT(!rect.IsEmpty());
    const CShapeAlongText shape(isVertical, rect, statistics);
    const int w = shape.rect.Width();
    const int h = shape.rect.Height();
    // This exit comes before the threshold is looked at, so a tiny dot gets the maximum even under
    // a strict threshold.
    if (std::max(w, h) < FractionOfPointsToPixels(smallestRatedDot, resolution)) {
        return CQuality::Maximum;
    }
    const int rowRuns = shape.statistics.horizontalRuns;
    const int columnRuns = shape.statistics.verticalRuns;
    const int count = shape.statistics.fourthCount;

    // A count above 1 lowers the rating, one above 4 rules the dot out.
    CQuality q = CQuality::Maximum;
    // Counts 2, 3 and 4 give 3/4, 2/4 and 1/4; a count of 5 gives the minimum.
    if (count > largestCountOfFullDot) {
        q = count <= largestCountOfDot ? CQuality::FromRatio(largestCountOfDot + 1 - count, largestCountOfDot)
                                       : CQuality(CQuality::Minimum);
    }
    if (q < threshold) {
        return CQuality::Minimum;
    }
    const OxObj::rational aspect(w, h);
    const OxObj::rational lowestRatio(4, 3);
    const OxObj::rational highestRatio(4);
    // The share of inked pixels is scaled up for wide shapes: 36 pixels in a 12 by 6 box fill one
    // half, times the aspect 2 gives 1, as for a full 6 by 6 square.
    const OxObj::rational fullness =
            RationalProduct(SafeMakeRational(shape.statistics.blackPixels, static_cast<std::int64_t>(w) * h),
                            RationalMax(aspect, OxObj::rational(1)));
    // The aspect is held between 4/3 and 4, so wider shapes are allowed more runs for their size:
    // aspect 2 stays 2, aspect 6 becomes 4.
    const OxObj::rational widestRunRatio = MinRational(RationalMax(aspect, lowestRatio), highestRatio);
    // For a 10 by 10 shape the column runs are rated between 10 and 25 and the row runs between 10
    // and 100. The fullness range starts below zero, so a fullness of 0 already lies a third of
    // the way up and does not decide alone.
    const CQuality factors[] = {
            // Not much flatter than wide.
            CQualityRange<OxObj::rational>(OxObj::rational(1, 9), OxObj::rational(2, 3)).RisingQuality(aspect),
            // Few runs along the columns for the width and along the rows for the height.
            CQualityRange<OxObj::rational>(OxObj::rational(1), OxObj::rational(5, 2))
                    .FallingQuality(OxObj::rational(columnRuns, w)),
            CQualityRange<OxObj::rational>(OxObj::rational(1), OxObj::rational(10))
                    .FallingQuality(OxObj::rational(rowRuns, h)),
            // Filled.
            CQualityRange<OxObj::rational>(OxObj::rational(-1, 2), OxObj::rational(1)).RisingQuality(fullness),
            // Few runs in all for the size.
            CQualityRange<OxObj::rational>(lowestRatio, widestRunRatio)
                    .FallingQuality(OxObj::rational(rowRuns + columnRuns, w + h)),
    };
    for (const CQuality factor : factors) {
        q = CQuality::Product(q, factor);
        // Testing after each factor means the result is either the minimum or a product that met
        // the threshold at every step.
        if (q < threshold) {
            return CQuality::Minimum;
        }
    }
    return q;
}

CQuality LetterHeightSimilarity(const CRectangularArea& a, const CRectangularArea& b,
                                const OxObj::rational& fullOverlap) {
    const int smallerHeight = std::min(a.Height(), b.Height());
    const int largerHeight = std::max(a.Height(), b.Height());
    // A positive larger height also makes the span below positive, so this one test protects both
    // divisions.
    if (largerHeight <= 0) {
        return CQuality::Minimum;
    }
    const CQualityRange<OxObj::rational> heightRange(OxObj::rational(2, 5), OxObj::rational(3, 4));
    const CQuality heights = heightRange.RisingQuality(OxObj::rational(smallerHeight, largerHeight));
    // Letters that do not meet vertically give a negative difference, which counts as no overlap:
    // rows 100 to 120 and 130 to 150 give -10, taken as 0, over a span of 50.
    const int overlap = std::max(0, std::min(a.bottom, b.bottom) - std::max(a.top, b.top));
    const int span = std::max(a.bottom, b.bottom) - std::min(a.top, b.top);
    // Doubling the denominator halves the fraction, so a full overlap of 3/4 starts the range at
    // 3/8.
    const CQualityRange<OxObj::rational> overlapRange(
            OxObj::rational(static_cast<std::int64_t>(fullOverlap.numerator), 2LL * fullOverlap.denominator),
            fullOverlap);
    return CQuality::Product(heights, overlapRange.RisingQuality(OxObj::rational(overlap, span)));
}

CQuality LetterShapeSimilarity(const CRectangularArea& a, const CComponentStatistics& sa, const CRectangularArea& b,
                               const CComponentStatistics& sb) {
    // Ink per run in sixteenths: 200 pixels in 39 runs give 3200 / 40 + 8 = 88. The added 1 avoids
    // a zero divisor, and the added 8 keeps the value above zero, since it becomes a divisor
    // itself.
    const auto stroke = [](const CComponentStatistics& s) { return 16 * s.blackPixels / (s.horizontalRuns + 1) + 8; };
    // Runs per side length in sixteenths: 40 runs on a side of 20 give 640 / 20 + 1 = 33. The
    // final 1 again keeps the ratios defined.
    const auto density = [](const CRectangularArea& r, const CComponentStatistics& s) {
        return 16 * s.horizontalRuns / std::max(1, r.MaxSide()) + 1;
    };
    const CQualityRange<OxObj::rational> strokeRange(OxObj::rational(0), OxObj::rational(3, 4));
    // Of each pair of ratios one is at least 1 and lies above its range, so the smaller one
    // decides, whichever letter comes first. Densities may differ threefold before the rating
    // drops, and it reaches the bottom at fivefold.
    const CQualityRange<OxObj::rational> densityRange(OxObj::rational(1, 5), OxObj::rational(1, 3));
    const int strokeA = stroke(sa);
    const int strokeB = stroke(sb);
    const CQuality strokeQuality = CQuality::Product(strokeRange.RisingQuality(OxObj::rational(strokeA, strokeB)),
                                                     strokeRange.RisingQuality(OxObj::rational(strokeB, strokeA)));
    const int densityA = density(a, sa);
    const int densityB = density(b, sb);
    return CQuality::Product(
            CQuality::Product(strokeQuality, densityRange.RisingQuality(OxObj::rational(densityA, densityB))),
            densityRange.RisingQuality(OxObj::rational(densityB, densityA)));
}
