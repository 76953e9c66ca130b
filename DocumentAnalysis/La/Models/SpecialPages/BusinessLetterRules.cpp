/*
 * Stateless helpers that turn the context's modes into line-extraction switches, compare
 * rectangles and regions, and map a measured value onto a quality through a linear ramp between
 * two limits.
 */
#include "Models/SpecialPages/BusinessLetterRules.h"

CLineExtractionOptions LetterLineOptions(const CDocumentModelContext& context) {
    CLineExtractionOptions options;
    options.diacriticVariant = context.HasMode(0x40);
    options.finishingFlag = context.HasMode(0x80);
    options.letterPieces = context.IsCJK();
    options.pieceFlag = context.HasMode(0x100);
    return options;
}

bool LiesInsideRegion(const CImageObject& object, const Rgn::CRegion& region) {
    // A rectangular object needs only a test of its bounds, and an empty one counts as outside;
    // other shapes are first built as a region.
    if (object.IsRectangular()) {
        return !object.IsEmpty() && region.ContainsRect(object.ToRect());
    }
    Rgn::CRegion shape;
    object.GetRegion(shape);
    return region.Contains(shape);
}

bool RectsOverlap(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool RectContains(const CRectangularArea& outer, const CRectangularArea& inner) {
    return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
           inner.bottom <= outer.bottom;
}

CQuality FallingOver(long long x, long long a, long long b) {
    if (x <= a) {
        return CQuality::Maximum;
    }
    if (x >= b) {
        return CQuality::Minimum;
    }
    // The returns above leave only a < x < b, so the divisor is positive even if the limits come
    // equal or swapped. With a = 10, b = 20 and x = 13 the ratio is 7/10.
    return CQuality::FromRatio(static_cast<double>(b - x), static_cast<double>(b - a));
}

CQuality RisingOver(long long x, long long a, long long b) {
    if (x <= a) {
        return CQuality::Minimum;
    }
    if (x >= b) {
        return CQuality::Maximum;
    }
    return CQuality::FromRatio(static_cast<double>(x - a), static_cast<double>(b - a));
}

CQuality LetterTimes(CQuality a, CQuality b) { return CQuality::Product(a, b); }
