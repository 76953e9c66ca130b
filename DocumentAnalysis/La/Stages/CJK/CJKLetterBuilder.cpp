#include "Stages/CJK/CJKLetterBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Stages/CJK/CJKFeatures.h"
#include "Core/Objects/SimpleImageObjectClassifier.h"

namespace {

using OxObj::rational;

// A quality passes at the middle of the scale.
const CQuality passingQuality = CQuality::Level(512);
// Lengths of the CJK code are measured in pixels of a 75-dpi page.
const int scaleResolution = 75;
// The letter-part test's own feature box.
const int letterPartBox = 11;

CQuality Times(CQuality a, CQuality b) { return CQuality::Product(a, b); }

// Full quality up to `full`, none from `none`, linear in between, for values
// compared as numerator over a common positive denominator.
CQuality FallingBetween(std::int64_t value, std::int64_t full, std::int64_t none) {
    if (value <= full) {
        return CQuality::Maximum;
    }
    if (value >= none) {
        return CQuality::Minimum;
    }
    return CQuality::FromRatio(static_cast<int>(none - value), static_cast<int>(none - full));
}

} // namespace

CCJKLetterParams::CCJKLetterParams(int resolution)
    : minGapUnit(resolution / scaleResolution), forwardReach(resolution / 10) {}

CCJKLetterBuilder::CCJKLetterBuilder(int resolution, CImageObjectList& list)
    : CAbstractObjectBuilder<CImageObject>(list), params(resolution), resolution(resolution) {}

void CCJKLetterBuilder::Build() {
    MarkLetterParts();
    CAbstractObjectBuilder<CImageObject>::Build();
}

bool CCJKLetterBuilder::IsCJKLetterPart(const CRectangularArea& rect, const CComponentStatistics& statistics,
                                        int resolution) {
    if (!CanComputeCJKFeatures(rect, statistics)) {
        return false;
    }
    const int r = resolution;
    const std::int64_t w = rect.Width();
    const std::int64_t h = rect.Height();
    const std::int64_t black = statistics.blackPixels;
    const std::int64_t rowRuns = statistics.horizontalRuns;
    const std::int64_t columnRuns = statistics.verticalRuns;
    const int holes = statistics.fourthCount;
    const int longestRun = statistics.maximum;
    const int maxSide = rect.MaxSide();
    const int minSide = rect.MinSide();
    // Too small, too large, or large with many holes for its width.
    if (maxSide < DivideRoundedAwayFromZero(r, 60) || maxSide > DivideRoundedAwayFromZero(11 * r, 6)) {
        return false;
    }
    if (maxSide > DivideRoundedAwayFromZero(r, 4) && 2 * holes > w) {
        return false;
    }
    // An almost solid rectangle.
    if (90 * black >= 89 * w * h) {
        return false;
    }
    // An elongated stroke: one run spans its width, or its runs are its length.
    if (3 * maxSide > 4 * minSide && maxSide < r && holes < 2) {
        if (w - longestRun < 2 || std::abs(maxSide - std::max(rowRuns, columnRuns)) < 2) {
            return true;
        }
    }
    const OxObj::rational scale = CJKScale(r);
    // At most one run per row.
    if (ComputeCJKFeature(6, rect, statistics, scale) < rational(1012, 1000)) {
        return true;
    }
    if (minSide < 2) {
        return false;
    }
    // A large plain bar.
    if (6 * minSide > r && longestRun == w && holes == 0 && 7 * black < w * h && 15 * rowRuns <= 16 * h &&
        15 * black < 2 * w * rowRuns && 15 * black < 2 * h * columnRuns) {
        return false;
    }
    const bool partLike = 5 * black >= w * h || 20 * columnRuns >= 21 * w || 5 * h <= r || 2 * rowRuns >= w || w <= r;
    return partLike && IsInFeatureBox(ComputeCJKFeatures(rect, statistics, scale), GetCJKFeatureBox(letterPartBox));
}

void CCJKLetterBuilder::MarkLetterParts() {
    for (CImageObject* object = List().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (!CImageObjectClassifierBase::IsSimpleImageObject(object)) {
            OX_INTERNAL_ERROR_AT("CJKLetterBuilder", 240);
            continue;
        }
        if (IsCJKLetterPart(object->Rect(), CImageObjectClassifierBase::GetStatistics(object), resolution)) {
            // Writing the class word makes the object compute its qualities again.
            CImageObjectClassifierBase::GetClassBitsForUpdate(object).Assign(CJKLetterPartBit);
        }
    }
}

bool CCJKLetterBuilder::IsSeed(const CImageObject* object) const {
    return CImageObjectClassifierBase::IsSimpleImageObject(object) &&
           CImageObjectClassifierBase::GetClassBits(object).HasAny(CJKLetterPartBit);
}

bool CCJKLetterBuilder::IsInForwardRange(const CImageObject* current, const CImageObject* next) const {
    return current->bottom + params.forwardReach >= next->top;
}

bool CCJKLetterBuilder::TryMerge(CImageObject*& current, CImageObject* candidate) {
    if (!IsSeed(candidate) || !CImageObjectClassifierBase::IsSimpleImageObject(current)) {
        return false;
    }
    const std::uint32_t shared =
            CImageObjectClassifierBase::GetClassBits(candidate) & CImageObjectClassifierBase::GetClassBits(current);
    if (shared == 0 || !CanMerge(params, resolution, current->Rect(), candidate->Rect())) {
        return false;
    }
    current->AbsorbAndDelete(candidate);
    return true;
}

CQuality CCJKLetterBuilder::VerticalGapQuality(const CCJKLetterParams& params, const CRectangularArea& current,
                                               const CRectangularArea& candidate) {
    const int h1 = current.Height();
    const int h2 = candidate.Height();
    const int heightMax = std::max(h1, h2);
    const int size = std::min(heightMax, std::min(current.Width(), candidate.Width()));
    const int unit = std::max(static_cast<int>(static_cast<std::int64_t>(size) * params.gapFactor.numerator /
                                               params.gapFactor.denominator),
                              params.minGapUnit);
    // Negative when the two overlap vertically.
    const int gap = std::max(candidate.top - current.bottom, current.top - candidate.bottom);
    // Full up to one unit, none from one and a half (in halves of a unit).
    CQuality q = FallingBetween(2LL * gap, 2LL * unit, 3LL * unit);
    // Parts of alike heights must also lie close for their height: full up to 9/30 of
    // it, none from 11/30.
    if (h1 + h2 >= 9 * std::abs(h1 - h2)) {
        q = Times(q, FallingBetween(30LL * gap, 9LL * heightMax, 11LL * heightMax));
    }
    return q;
}

CQuality CCJKLetterBuilder::HorizontalOverlapQuality(const CRectangularArea& a, const CRectangularArea& b) {
    const int span = std::max(a.right, b.right) - std::min(a.left, b.left);
    const int overlap = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int widthMin = std::min(a.Width(), b.Width());
    const int widthMax = std::max(a.Width(), b.Width());
    if (widthMax <= 0 || span <= 0 || overlap <= 0) {
        return CQuality::Minimum;
    }
    // Rising between width ratios 1/4 and 3/8.
    CQuality widths = CQuality::Maximum;
    if (8 * widthMin <= 2 * widthMax) {
        widths = CQuality::Minimum;
    } else if (8 * widthMin < 3 * widthMax) {
        widths = CQuality::FromRatio(8 * widthMin - 2 * widthMax, widthMax);
    }
    // Overlap over the united width: full from 1/5 and from 1/2.
    const CQuality fifth = 5 * overlap >= span ? CQuality(CQuality::Maximum) : CQuality::FromRatio(5 * overlap, span);
    const CQuality half = 2 * overlap >= span ? CQuality(CQuality::Maximum) : CQuality::FromRatio(2 * overlap, span);
    return Times(widths, Times(fifth, half));
}

bool CCJKLetterBuilder::IsWidePair(int resolution, const CRectangularArea& a, const CRectangularArea& b) {
    const bool narrow = std::min(a.Width(), b.Width()) < DivideRoundedAwayFromZero(7 * resolution, 30) &&
                        a.Width() + b.Width() < DivideRoundedAwayFromZero(17 * resolution, 30);
    return !narrow;
}

CQuality CCJKLetterBuilder::ShapeQuality(const CCJKLetterParams& params, const CRectangularArea& a,
                                         const CRectangularArea& b) {
    const CRectangularArea united = CRectangularArea::UnionOf(a, b);
    const int w1 = a.Width();
    const int w2 = b.Width();
    const int h1 = a.Height();
    const int h2 = b.Height();
    const rational one(1);
    const rational& t = params.shapeTolerance;
    // The pair may be somewhat higher than wide, not much more.
    const CQualityRange<rational> heightRange(RationalSum(one, t), RationalSum(one, RationalTimesInt(t, 2)));
    const CQuality height = heightRange.FallingQuality(rational(united.Height(), std::max(w1, w2)));
    // Parts of alike widths; parts of alike heights may differ a little more.
    const CQualityRange<rational> widthRange = 9 * std::abs(h1 - h2) <= h1 + h2
                                                       ? CQualityRange<rational>(rational(1, 4), rational(1, 2))
                                                       : CQualityRange<rational>(rational(5, 14), rational(1, 2));
    const CQuality widths = widthRange.FallingQuality(rational(std::abs(w1 - w2), w1 + w2));
    return Times(height, widths);
}

bool CCJKLetterBuilder::CanMerge(const CCJKLetterParams& params, int resolution, const CRectangularArea& current,
                                 const CRectangularArea& candidate) {
    CQuality q = VerticalGapQuality(params, current, candidate);
    if (q < passingQuality) {
        return false;
    }
    q = Times(q, HorizontalOverlapQuality(current, candidate));
    if (q < passingQuality) {
        return false;
    }
    if (IsWidePair(resolution, current, candidate)) {
        return true;
    }
    return Times(q, ShapeQuality(params, current, candidate)) >= passingQuality;
}
