/*
 * Looks for matrix symbols of square or moderately oblong shape. Objects and black separators
 * become level candidates, the builder joins pieces that form a compact whole, and IsCandidate
 * tests the proportions, runs and blackness. For the growth step, PrepareEnhancement first records
 * the candidates' rectangles; Enhance then grows a hypothesis over them and puts out the
 * rectangles reached on the way. Calling Enhance without recorded neighbours yields nothing.
 */
#include "Stages/BarCode/Square2DBarcodeExtractor.h"

#include <algorithm>
#include <cstdlib>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Stages/BarCode/BarcodeLocatorTools.h"
#include "Stages/BarCode/BarcodePDF417Extractor.h"

using namespace BarcodeLocation;

namespace {

constexpr DWORD SquareKinds = 0x38000;
// Data Matrix may be a rectangle up to about four times as wide as high.
constexpr DWORD RectangularKind = 0x10000;
constexpr int squareSetting = 15;
// Pixels of the builder's scan reach; it looks twice as far below a node.
constexpr int builderReach = 6;

// Longer side over shorter side as a fraction (n, d).
void AspectOf(const CRectangularArea& rect, std::int64_t& n, std::int64_t& d) {
    // The divisor is at least 1, so a rectangle without width or height still gives a valid
    // fraction.
    n = std::max(rect.Width(), rect.Height());
    d = std::max(1, std::min(rect.Width(), rect.Height()));
}

bool AspectLess(const CRectangularArea& a, const CRectangularArea& b) {
    std::int64_t an = 0;
    std::int64_t ad = 1;
    std::int64_t bn = 0;
    std::int64_t bd = 1;
    AspectOf(a, an, ad);
    AspectOf(b, bn, bd);
    // Comparing fractions keeps small differences that a whole-number quotient would lose: 30 by
    // 20 is less than 35 by 20, though both quotients are 1.
    return FractionLess(an, ad, bn, bd);
}

bool Contains(const CRectangularArea& outer, const CRectangularArea& inner) { return IsInside(inner, outer); }

} // namespace

CSquare2DBarcodeExtractor::CSquare2DBarcodeBuilder::CSquare2DBarcodeBuilder(CBarcodeList& list, int resolution)
    : CAbstractObjectBuilder<CBarcode>(list), resolution(resolution) {
    // The range tests below rely on the order by top.
    OxObj::SortList(list, ByTopThenLeft<CBarcode2DExtractor::CBarcode>);
}

bool CSquare2DBarcodeExtractor::CSquare2DBarcodeBuilder::IsInForwardRange(const CBarcode* node,
                                                                          const CBarcode* next) const {
    // This distance is in pixels at every resolution, unlike the PDF417 builder's reach: a node
    // ending at 200 sees candidates starting at up to 212.
    return next->top <= node->bottom + 2 * builderReach;
}

bool CSquare2DBarcodeExtractor::CSquare2DBarcodeBuilder::IsInBackwardRange(const CBarcode* node,
                                                                           const CBarcode* previous) const {
    return node->top <= previous->bottom + 2 * builderReach;
}

bool CSquare2DBarcodeExtractor::CSquare2DBarcodeBuilder::TryMerge(CBarcode*& node, CBarcode* other) {
    const int limit = resolution / 5;
    // Pieces may join in either direction, so nearness is tried side by side and then one above
    // the other.
    if (!LiesInsideAndMeets(*node, *other) && !AreNear(*node, *other, limit, true) &&
        !AreNear(*node, *other, limit, false)) {
        return false;
    }
    return MergeIntoFirst(node, other);
}

bool CSquare2DBarcodeExtractor::CSquare2DBarcodeBuilder::AreNear(const CBarcode& n, const CBarcode& o, int limit,
                                                                 bool alongX) const {
    const int nStart = alongX ? n.left : n.top;
    const int nEnd = alongX ? n.right : n.bottom;
    const int oStart = alongX ? o.left : o.top;
    const int oEnd = alongX ? o.right : o.bottom;
    // Overlapping spans count as gap 0. Spans 0 to 40 and 50 to 90 are 10 apart.
    const int gap = std::max(0, std::max(nStart, oStart) - std::min(nEnd, oEnd));
    if (gap > PointsToPixels(14, resolution)) {
        return false;
    }
    // A piece whose span along this axis lies within the other's, without being inside it, is
    // displaced across the axis. Such a pair is left to the call for the other direction.
    if (!IsInside(n, o) && nStart >= oStart && nEnd <= oEnd) {
        return false;
    }
    if (!IsInside(o, n) && oStart >= nStart && oEnd <= nEnd) {
        return false;
    }
    const int nExtent = alongX ? n.Height() : n.Width();
    const int oExtent = alongX ? o.Height() : o.Width();
    const int emin = std::min(nExtent, oExtent);
    const int emax = std::max(nExtent, oExtent);
    if (emin < 1) {
        OX_INTERNAL_ERROR_AT("Square2DBarcodeExtractor", 108);
        return false;
    }
    if (emax > 17 * emin) {
        return false;
    }
    const int overlap = alongX ? std::min(n.bottom, o.bottom) - std::max(n.top, o.top)
                               : std::min(n.right, o.right) - std::max(n.left, o.left);
    // The pieces must face each other over a fifth of the smaller extent, 10 pixels for an extent
    // of 50. Pieces that miss each other have a negative overlap and fail.
    if (overlap < emin / 5) {
        return false;
    }
    const std::int64_t areaN = AreaOf(n);
    const std::int64_t areaO = AreaOf(o);
    const std::int64_t united = AreaOf(CRectangularArea::UnionOf(n, o));
    // The joined rectangle may add at most two and a half times the smaller area in empty space.
    // Two pieces of 400 pixels each may fill a rectangle of 1800, but no more; overlapping pieces
    // can make the right side negative and then pass.
    if ((std::min(areaN, areaO) * 5) / 2 < united - areaN - areaO) {
        return false;
    }
    // The tolerance grows with the smaller extent, 5 pixels for 80, up to the caller's limit, and
    // applies along the tested axis only.
    const int tolerance = std::min(RoundedDivision(emin, 16), limit);
    return alongX ? n.TouchesWithTolerance(o, tolerance, 0) : n.TouchesWithTolerance(o, 0, tolerance);
}

CSquare2DBarcodeExtractor::~CSquare2DBarcodeExtractor() = default;

bool CSquare2DBarcodeExtractor::IsEnabled(IBarcodeParameters* params) const {
    return (params->GetTypeMask() & SquareKinds) != 0;
}

void CSquare2DBarcodeExtractor::SetRecognitionParameters(IBarcodeParameters* params, const CBarcode&, bool) {
    // Only those square kinds the caller asked for are tried, and the setting is the same for both
    // directions.
    params->SetTypeMask(Parameters()->GetTypeMask() & SquareKinds);
    params->SetSetting(squareSetting);
}

void CSquare2DBarcodeExtractor::CollectFromObjects(CImageObjectList& list) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        CComponentStatistics statistics;
        if (!StatisticsOf(*object, statistics)) {
            continue;
        }
        const std::int64_t area = AreaOf(object->Rect());
        const std::int64_t black = statistics.blackPixels;
        // Small objects pass whatever their blackness, up to 45000 pixels of area at a resolution
        // of 300. Larger ones need at least a tenth black and a tenth white, which keeps out solid
        // areas and sparse frames.
        if (area <= 150 * std::int64_t(Resolution()) || (10 * black >= area && 10 * (area - black) >= area)) {
            AddHorizontalCandidate(*object);
        }
    }
}

void CSquare2DBarcodeExtractor::CollectFromSeparators(CImageObjectList& list) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Kind() != IOK_BlackSeparator) {
            continue;
        }
        // One long side is enough here, so a thin bar can still become part of a symbol; Data
        // Matrix has solid bars along two of its sides.
        if (object->Height() > MinimumStroke() || object->Width() > MinimumStroke()) {
            AddHorizontalCandidate(*object);
        }
    }
}

bool CSquare2DBarcodeExtractor::IsCandidate(const CBarcode& c) const {
    const std::int64_t w = c.Width();
    const std::int64_t h = c.Height();
    if (w < MinimumStroke() || h < MinimumStroke()) {
        return false;
    }
    const bool rectangular = (Parameters()->GetTypeMask() & RectangularKind) != 0;
    const std::int64_t aspectN = rectangular ? 41 : 5;
    const std::int64_t aspectD = rectangular ? 10 : 4;
    // Multiplying out avoids fractions. The limit is 4.1 with the rectangular kind and 1.25
    // without it, where 125 by 100 just passes (500 against 500) and 126 by 100 fails.
    if (std::max(w, h) * aspectD > aspectN * std::min(w, h)) {
        return false;
    }
    // This asks for about 2.25 black runs per row and per column: a height of 40 needs 90
    // horizontal runs.
    if (c.Statistics.horizontalRuns < (9 * ((5 * h) / 2)) / 10 ||
        c.Statistics.verticalRuns < (9 * ((5 * w) / 2)) / 10) {
        return false;
    }
    const std::int64_t area = w * h;
    const std::int64_t black = c.Statistics.blackPixels;
    // Black and white must each fill at least a sixth: of 3600 pixels, 600 to 3000 may be black.
    return 6 * black >= area && 6 * (area - black) >= area;
}

void CSquare2DBarcodeExtractor::Build(CBarcodeList& list) {
    {
        CSquare2DBarcodeBuilder builder(list, Resolution());
        builder.Build();
    }
    // The second pass sorts the joined list again and retries it. Joined pieces have larger
    // extents and areas, so pairs refused before may now be within the limits of AreNear.
    CSquare2DBarcodeBuilder again(list, Resolution());
    again.Build();
}

void CSquare2DBarcodeExtractor::PrepareEnhancement(const CBarcodeList& list) {
    // Neighbours are recorded once and not cleared here, so a call after a filled one is an
    // internal error and leaves the first set in place.
    if (!neighbours.empty()) {
        OX_INTERNAL_ERROR_AT("Square2DBarcodeExtractor", 209);
        return;
    }
    if (hasNeighbours) {
        OX_INTERNAL_ERROR_AT("Square2DBarcodeExtractor", 215);
        return;
    }
    CRectangularArea united;
    for (const CBarcode* c = list.First(); c != nullptr; c = CBarcodeList::Next(c)) {
        neighbours.push_back(*c);
        united = CRectangularArea::UnionOf(united, *c);
    }
    // An empty list leaves this false, and Enhance then returns at once.
    hasNeighbours = !united.IsEmpty();
}

void CSquare2DBarcodeExtractor::Enhance(const CRectangularArea& hypothesis, std::vector<CRectangularArea>& output) {
    if (!hasNeighbours) {
        return;
    }
    CRectangularArea r = hypothesis;
    // Growth is measured against the original hypothesis, not the last step: one of 100 by 100 may
    // reach 40000 pixels.
    const std::int64_t limit = 4 * AreaOf(hypothesis);
    for (;;) {
        // Take in every smaller neighbour that meets the rectangle.
        for (bool grew = true; grew;) {
            // Each round tests against r as it stood at the start, so the order of the neighbours
            // does not affect the result. The rounds end when a whole pass changes nothing.
            CRectangularArea accumulated = r;
            for (const CRectangularArea& o : neighbours) {
                if (o.Intersects(r) && !Contains(o, r) && AreaOf(o) <= 2 * AreaOf(r)) {
                    accumulated = CRectangularArea::UnionOf(accumulated, o);
                }
            }
            grew = accumulated != r;
            r = accumulated;
        }
        // Tested after the intake, so a rectangle that has grown too large is dropped while those
        // already put out remain.
        if (AreaOf(r) > limit) {
            return;
        }
        if (r != hypothesis) {
            const CRectangularArea last = output.empty() ? hypothesis : output.back();
            std::int64_t n = 0;
            std::int64_t d = 1;
            AspectOf(last, n, d);
            // Growth stops once it makes a shape more oblong than the last one put out, if that
            // one was already beyond 3 to 1. An unchanged hypothesis is not put out at all.
            if (AspectLess(last, r) && n > 3 * d) {
                return;
            }
            output.push_back(r);
        }
        // One step towards a squarer rectangle.
        const CRectangularArea reach = Widened(r, r.Width() / 10, r.Height() / 10);
        const CRectangularArea* step = nullptr;
        for (const CRectangularArea& o : neighbours) {
            // The neighbour must lie partly outside r, so that each step grows it and the loop
            // comes to an end. A neighbour of 30 by 100 beside 60 by 100 can give 90 by 100, which
            // is squarer and qualifies.
            if (o.Intersects(reach) && !Contains(o, r) && !IsInside(o, r) && AreaOf(o) <= 2 * AreaOf(r) &&
                AspectLess(CRectangularArea::UnionOf(r, o), r)) {
                // The first neighbour that fits is taken, not the best one, so here the order of
                // the list does matter.
                step = &o;
                break;
            }
        }
        if (step == nullptr) {
            return;
        }
        r = CRectangularArea::UnionOf(r, *step);
    }
}
