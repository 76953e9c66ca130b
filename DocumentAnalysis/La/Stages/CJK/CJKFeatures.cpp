/*
 * Computes numeric features of a component's shape as exact fractions of its sides, black pixels,
 * run counts and scale. Both computing functions first build a CShape through MakeShape, which
 * rejects input that would put a zero in a denominator, and then apply the rows of one function
 * table. The scale from CJKScale makes the features that are lengths independent of the page
 * resolution. The box functions at the end pass on to the general feature ranges.
 */
#include "Stages/CJK/CJKFeatures.h"

#include <algorithm>
#include <cstdint>

#include "Export/RationalFunctions.h"
#include "OxObj/Exception.h"

namespace {

// Lengths of the CJK code are measured in pixels of a 75-dpi page.
const int scaleResolution = 75;

// The quantities every feature is built from, widened to 64 bits.
struct CShape {
    // Sides and counts are widened before any product is formed, so products such as w * h are
    // computed in 64 bits.
    std::int64_t w;
    std::int64_t h;
    std::int64_t black;
    std::int64_t rowRuns;
    std::int64_t columnRuns;
    // Filled from fourthCount. Like longestRun it may be zero, so the table uses both only in
    // numerators.
    std::int64_t holes;
    std::int64_t longestRun;
    OxObj::rational scale;

    std::int64_t MaxSide() const { return std::max(w, h); }
    std::int64_t MinRuns() const { return std::min(rowRuns, columnRuns); }
    // h - round(B / Rh), the quotient rounded half away from zero (B and Rh positive).
    std::int64_t HeightLessMeanRun() const { return h - (black + rowRuns / 2) / rowRuns; }
    // x / S = 75 x / r as the fraction n / (d S).
    OxObj::rational PerScale(std::int64_t n, std::int64_t d) const {
        return SafeMakeRational(n * scale.denominator, d * scale.numerator);
    }
};

using TFeature = OxObj::rational (*)(const CShape&);

OxObj::rational Fraction(std::int64_t n, std::int64_t d) { return SafeMakeRational(n, d); }

// The feature functions, one per index.
const struct {
    int index;
    TFeature compute;
} featureTable[FeatureCount] = {
        {0, [](const CShape& s) { return Fraction(s.w, s.h); }},
        {1, [](const CShape& s) { return s.PerScale(s.black, s.rowRuns); }},
        {2, [](const CShape& s) { return Fraction(s.black, s.h * s.rowRuns); }},
        {3, [](const CShape& s) { return Fraction(s.black, s.w * s.h); }},
        {4,
         [](const CShape& s) {
             // Runs per area shrink as the resolution grows, so the scale multiplies here instead
             // of dividing: 100 runs in 40 by 50 pixels at scale 4 give 400 / 2000 = 1/5.
             return SafeMakeRational(s.rowRuns * s.scale.numerator, s.w * s.h * s.scale.denominator);
         }},
        {5, [](const CShape& s) { return Fraction(s.rowRuns, s.w); }},
        {6, [](const CShape& s) { return Fraction(s.rowRuns, s.h); }},
        {7, [](const CShape& s) { return Fraction(s.rowRuns, s.MaxSide()); }},
        {8, [](const CShape& s) { return Fraction(s.black, s.MaxSide() * s.MaxSide()); }},
        {9, [](const CShape& s) { return Fraction(s.w * s.h - s.black, (s.h + s.rowRuns) * s.h); }},
        {10, [](const CShape& s) { return Fraction(s.columnRuns, s.w); }},
        {11, [](const CShape& s) { return Fraction(s.columnRuns, s.rowRuns); }},
        {12, [](const CShape& s) { return Fraction(s.black, s.h * s.columnRuns); }},
        {13, [](const CShape& s) { return Fraction(s.longestRun, s.h); }},
        {14, [](const CShape& s) { return Fraction(std::max(s.rowRuns, s.columnRuns) * s.longestRun, s.black); }},
        {15, [](const CShape& s) { return Fraction(s.rowRuns + s.columnRuns, s.MaxSide()); }},
        {16, [](const CShape& s) { return Fraction(s.h * s.holes, s.w); }},
        {17, [](const CShape& s) { return Fraction(s.HeightLessMeanRun() * s.holes, s.w); }},
        {18, [](const CShape& s) { return Fraction(s.h * s.holes, s.MinRuns()); }},
        {19, [](const CShape& s) { return Fraction(s.HeightLessMeanRun() * s.holes, s.MinRuns()); }},
        {20, [](const CShape& s) { return Fraction(s.holes, s.MinRuns()); }},
        {21, [](const CShape& s) { return Fraction(s.holes, s.black); }},
        {22, [](const CShape& s) { return Fraction(32 * s.black, s.rowRuns + s.columnRuns); }},
        {23, [](const CShape& s) { return s.PerScale(2 * s.w, 1); }},
        {24, [](const CShape& s) { return s.PerScale(2 * s.h, 1); }},
};

// The shape's quantities; false (with an internal error) when a feature would
// divide by zero.
bool MakeShape(const CRectangularArea& rect, const CComponentStatistics& statistics, const OxObj::rational& scale,
               CShape& shape) {
    // The scale's numerator is checked too, because PerScale puts it in the denominator.
    if (!CanComputeCJKFeatures(rect, statistics) || scale.numerator <= 0) {
        OX_INTERNAL_ERROR_AT("CJKFeatures", __LINE__);
        return false;
    }
    // The values are matched by position, so their order must follow the fields of CShape.
    shape = CShape{rect.Width(),
                   rect.Height(),
                   statistics.blackPixels,
                   statistics.horizontalRuns,
                   statistics.verticalRuns,
                   statistics.fourthCount,
                   statistics.maximum,
                   scale};
    return true;
}

} // namespace

// A resolution of 300 gives 4 and 150 gives 2. After the error for a resolution of zero or less,
// the scale of 1 treats the page as one of 75 dpi.
OxObj::rational CJKScale(int resolution) {
    if (resolution <= 0) {
        OX_INTERNAL_ERROR_AT("CJKFeatures", __LINE__);
        return OxObj::rational(1);
    }
    return OxObj::rational(resolution, scaleResolution);
}

// Lets a caller test a component beforehand and avoid the internal error. The scale is not covered
// by this test.
bool CanComputeCJKFeatures(const CRectangularArea& rect, const CComponentStatistics& statistics) {
    return !rect.IsEmpty() && statistics.blackPixels > 0 && statistics.horizontalRuns > 0 &&
           statistics.verticalRuns > 0;
}

CCJKFeatureVector ComputeCJKFeatures(const CRectangularArea& rect, const CComponentStatistics& statistics,
                                     const OxObj::rational& scale) {
    CCJKFeatureVector vector;
    CShape shape;
    if (!MakeShape(rect, statistics, scale, shape)) {
        return vector;
    }
    // One shape serves all the rows, so the checks run once per vector.
    for (const auto& feature : featureTable) {
        vector.Features[feature.index] = feature.compute(shape);
    }
    return vector;
}

// Computes a single feature without the rest of the vector. An index out of range or an unusable
// shape reports an internal error and gives a default rational.
OxObj::rational ComputeCJKFeature(int index, const CRectangularArea& rect, const CComponentStatistics& statistics,
                                  const OxObj::rational& scale) {
    if (index < 0 || index >= FeatureCount) {
        OX_INTERNAL_ERROR_AT("CJKFeatures", __LINE__);
        return OxObj::rational();
    }
    CShape shape;
    if (!MakeShape(rect, statistics, scale, shape)) {
        return OxObj::rational();
    }
    return featureTable[index].compute(shape);
}

bool IsInFeatureBox(const CCJKFeatureVector& vector, const CCJKFeatureBox& box) {
    return IsInFeatureRanges(vector.Features, box);
}

// The box number is passed through as it is, and the ranges come back by reference.
const CCJKFeatureBox& GetCJKFeatureBox(int box) { return GetFeatureRanges(box); }
