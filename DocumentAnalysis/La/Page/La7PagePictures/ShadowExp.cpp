/*
 * Tells dark shades along the page's edges from real content. The constructor fixes the state that
 * the tests read: the inner rectangle, the two side zones bounded by white channels and, through
 * FindEdgeBands, at most one long band per side. IsShadow then asks for stronger evidence from
 * text than from other objects, which fall through zone, band and shape tests to
 * CrossesInnerSides. Distances to the edges allow for the skew that source reports. Several limits
 * scale with the global context's resolution, so the context has to be set for construction and
 * queries alike.
 */
#include "Page/La7PagePictures/ShadowExp.h"

#include <algorithm>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "Core/Types/PageEdgeBands.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7Pictures/La7SeparatorBuilder.h"
#include "OxObj/Exception.h"

namespace LA7 {

namespace {

constexpr std::uint32_t ExcludedClass = 0x400000;
constexpr std::uint32_t TextClasses = 0x41200;
constexpr std::uint32_t LineOrBlockClasses = 0x2400 | 0x40000;
constexpr std::uint32_t WhiteChannelClass = 0x20;
constexpr std::uint32_t VerticalRuleClass = 0x8;
constexpr std::uint32_t VerticalSeparatorClasses = 0x20000028;
constexpr std::uint32_t HorizontalSeparatorClasses = 0x10000014;
// Objects this close to the edges of the shadow zones still belong to them.
constexpr int zoneSlack = 2;

// value > share x base, exactly.
bool Exceeds(long long value, const OxObj::rational& share, long long base) {
    // Multiplying across avoids the rounding of a division and assumes a positive denominator: 3
    // against 1/3 of 10 compares 9 with 10 and fails. Equality fails here and in Below.
    return value * share.denominator > static_cast<long long>(share.numerator) * base;
}

// value < share x base, exactly.
bool Below(long long value, const OxObj::rational& share, long long base) {
    return value * share.denominator < static_cast<long long>(share.numerator) * base;
}

long long AreaOf(const CRectangularArea& r) { return static_cast<long long>(r.Width()) * r.Height(); }

} // namespace

CShadowFilter::CShadowFilter(const CRectangularArea& pageRect, const CImageObjectList& objects, const CImageSrc& source,
                             const CShadowFilterParams& params)
    : inner(pageRect), page(pageRect), rightShadowStart(pageRect.right), leftShadowEnd(0), source(source),
      params(params) {
    if (OxObj::CompareRationals(params.insetFraction, OxObj::rational(1, 3)) >= 0) {
        OX_INTERNAL_ERROR_AT("ShadowExp", 33);
    }
    const int h = page.Height();
    const int w = page.Width();
    const OxObj::rational& inset = params.insetFraction;
    const int insetY = static_cast<int>(static_cast<long long>(h) * inset.numerator / inset.denominator);
    const int insetX = static_cast<int>(static_cast<long long>(w) * inset.numerator / inset.denominator);
    // The margins take the larger of the inset and a resolution-based minimum, capped at a quarter
    // of the page, so the inner rectangle keeps at least half of each side. For h 3300 and an
    // inset of 1/20, insetY is 165 and the cap 825.
    const int dy = std::min(h / 4, std::max(insetY, ScaleByResolution(1, 8)));
    const int skewAtMiddle = (source.SkewOffsetByRowReversed(h / 2) + source.SkewOffsetByRow(h / 2)) / 2;
    const int dx = std::min(w / 4, std::max(insetX, ScaleByResolution(2, 3) + skewAtMiddle));
    inner = CRectangularArea(page.left + dx, page.top + dy, std::max(page.left + dx, page.right - dx),
                             std::max(page.top + dy, page.bottom - dy));

    // White channels running most of the page's height outside the inner rectangle
    // bound the shadow zones.
    for (const CImageObject* node = objects.First(); node != nullptr; node = CImageObjectList::Next(node)) {
        const auto& o = *static_cast<const COldImageObject*>(node);
        if (!o.ClassBits().HasAny(WhiteChannelClass) || 3 * o.Height() < 2 * inner.Height()) {
            continue;
        }
        const int centre = (o.left + o.right) / 2;
        // The innermost channel on each side wins, which makes the zone as wide as possible. With
        // no such channel the starting values, page.right and 0, leave no page area in the zones
        // when the page starts at 0.
        if (o.right > inner.right) {
            rightShadowStart = std::min(rightShadowStart, centre);
        }
        if (o.left < inner.left) {
            leftShadowEnd = std::max(leftShadowEnd, centre);
        }
    }
    FindEdgeBands(objects);
}

// The vertical rules near the sides, merged along their length into edge bands; the
// first band on each side that runs most of the page's height is that side's shadow.
void CShadowFilter::FindEdgeBands(const CImageObjectList& objects) {
    const int halfInch = ScaleByResolution(1, 2);
    for (const CImageObject* node = objects.First(); node != nullptr; node = CImageObjectList::Next(node)) {
        const auto& o = *static_cast<const COldImageObject*>(node);
        if (o.ClassBits().HasAny(VerticalRuleClass) &&
            (o.left + halfInch >= inner.right || o.right - halfInch <= inner.left)) {
            edgeBands.AddLast(o.Clone(true));
        }
    }
    SortObjectsByTopLeft(edgeBands);
    const CSeparatorBuilderParams builderParams(ScaleByResolution(1, 20), ScaleByResolution(1, 1),
                                                ScaleByResolution(1, 1));
    CSeparatorBuilder(edgeBands, builderParams).Build();
    for (CImageObject* band = edgeBands.First(); band != nullptr; band = CImageObjectList::Next(band)) {
        // The next loop reads heights and sides as they stand after this swap, so the swap has to
        // come first.
        static_cast<COldImageObject*>(band)->Transpose();
    }
    const int centre = (inner.left + inner.right) / 2;
    for (const CImageObject* band = edgeBands.First(); band != nullptr; band = CImageObjectList::Next(band)) {
        if (3 * band->Height() < 2 * inner.Height()) {
            continue;
        }
        // The pointers lead into edgeBands, so that list must stay unchanged while they are in
        // use. A band reaching across the centre can serve for both sides.
        if (leftShadow == nullptr && band->left < centre) {
            leftShadow = static_cast<const COldImageObject*>(band);
        }
        if (rightShadow == nullptr && band->right > centre) {
            rightShadow = static_cast<const COldImageObject*>(band);
        }
    }
}

bool CShadowFilter::IsShadow(const COldImageObject& o) const {
    if (o.ClassBits().HasAny(ExcludedClass)) {
        return false;
    }
    const bool inShadowZone = o.right < leftShadowEnd - zoneSlack || o.left > rightShadowStart + zoneSlack;
    // Text needs two signs, lying in a side zone and touching a band or the edge, or else must
    // pass the corner test. For the other objects below, one sign is enough.
    if (o.ClassBits().HasAny(TextClasses)) {
        if (TestSessionParamsFlag()) {
            return false;
        }
        if (inShadowZone && (TouchesShadow(o) || IsAtSideEdge(o))) {
            return true;
        }
        return IsAtCorner(o);
    }
    if (inShadowZone || TouchesShadow(o) || IsFragment(o)) {
        return true;
    }
    return CrossesInnerSides(o);
}

// Vertical separators are measured against the side edges and horizontal ones against top and
// bottom, with the skew taken at the object's middle. Other classes are never in the band.
bool CShadowFilter::IsInEdgeBand(const COldImageObject& o, int dx, int dy) const {
    if (o.ClassBits().HasAny(VerticalSeparatorClasses)) {
        const int y = (o.top + o.bottom) / 2;
        return o.left - page.left <= dx + source.SkewOffsetByRow(y) ||
               page.right - o.right <= dx + source.SkewOffsetByRowReversed(y);
    }
    if (o.ClassBits().HasAny(HorizontalSeparatorClasses)) {
        const int x = (o.left + o.right) / 2;
        return o.top - page.top <= dy + source.SkewOffsetByColumnReversed(x) ||
               page.bottom - o.bottom <= dy + source.SkewOffsetByColumn(x);
    }
    return false;
}

bool CShadowFilter::IsFragment(const COldImageObject& o) const {
    const int h = o.Height();
    const int w = o.Width();
    const bool acrossInnerRows = o.IntersectsVertically(inner, 0);
    const bool acrossInnerColumns = o.IntersectsHorizontally(inner, 0);
    // A candidate is a strip that is elongated sideways above or below the inner rectangle, or
    // elongated downwards beside it. Fewer than eight runs per row, 160 in total at height 20,
    // then make it a fragment, so strips broken into many runs are kept.
    const bool notLongAcross = !Exceeds(w, params.elongation, h) || acrossInnerRows;
    const bool notLongDown = !Exceeds(h, params.elongation, w) || acrossInnerColumns;
    if (notLongAcross && notLongDown) {
        return false;
    }
    return o.Statistics().horizontalRuns < 8 * h;
}

bool CShadowFilter::IsSolidAndElongated(const COldImageObject& o) const {
    const long long black = o.Statistics().blackPixels;
    const long long area = AreaOf(o);
    const long long resolution = CGlobalContext::Current().resolution;
    // The second way to be solid suits big areas: as black can't exceed area, it takes an area
    // above four times the squared resolution, 360000 at 300.
    if (!Exceeds(black, params.solidFraction, area) && black * 10 <= 8 * (area + resolution * resolution)) {
        return false;
    }
    return 2 * o.Height() < o.Width() || 2 * o.Width() < o.Height();
}

bool CShadowFilter::IsBlob(const COldImageObject& o) const {
    const long long black = o.Statistics().blackPixels;
    const long long area = AreaOf(o);
    const long long runs = o.Statistics().horizontalRuns;
    if (Below(runs, params.sparseRuns, o.Height()) && Exceeds(black, params.denseFraction, area)) {
        return true;
    }
    if (16 * black < area && AreaOf(page) < 3 * area) {
        return true;
    }
    // Text lines and blocks lying in it: a large dark area holding text is a blob.
    long long textArea = 0;
    // o has to be linked in a list sorted by top: the walk starts at its successor and stops below
    // it, so text placed before it is not counted.
    for (const CImageObject* next = CImageObjectList::Next(&o); next != nullptr && next->top < o.bottom;
         next = CImageObjectList::Next(next)) {
        const auto& x = *static_cast<const COldImageObject*>(next);
        const int cx = (x.left + x.right) / 2;
        const int cy = (x.top + x.bottom) / 2;
        if (x.ClassBits().HasAny(LineOrBlockClasses) && cx >= o.left && cx < o.right && cy >= o.top && cy < o.bottom) {
            textArea += AreaOf(x);
        }
    }
    // Up to half the page the limit is a third of the object; beyond that it stays at a sixth of
    // the page. On a page of 6000000, an object of 4500000 needs over 1000000 of text, not
    // 1500000.
    return textArea > std::min(area / 3, AreaOf(page) / 6);
}

bool CShadowFilter::IsTexture(const COldImageObject& o) const {
    const long long black = o.Statistics().blackPixels;
    const long long area = AreaOf(o);
    const long long runs = o.Statistics().horizontalRuns;
    if ((Below(runs, params.textureRunsLow, o.Height()) || Exceeds(runs, params.textureRunsHigh, o.Height())) &&
        Exceeds(black, params.denseFraction, area)) {
        return true;
    }
    // Column and row profiles of the parts' black pixels: a band is dark over most of
    // its length.
    std::vector<double> columns(std::max(o.Width(), 0), 0.0);
    std::vector<double> rows(std::max(o.Height(), 0), 0.0);
    for (const CImageObject* node = o.Parts().First(); node != nullptr; node = CImageObjectList::Next(node)) {
        const auto& part = *static_cast<const COldImageObject*>(node);
        const double partBlack = part.Statistics().blackPixels;
        // A part's black is spread evenly over its columns and then its rows: 200 black in a part
        // 10 wide adds 20 to each column. Clipping to o keeps the index inside the vector, and the
        // width test guards the division.
        for (int x = std::max<int>(part.left, o.left); x < std::min<int>(part.right, o.right) && part.Width() > 0;
             x++) {
            columns[x - o.left] += partBlack / part.Width();
        }
        for (int y = std::max<int>(part.top, o.top); y < std::min<int>(part.bottom, o.bottom) && part.Height() > 0;
             y++) {
            rows[y - o.top] += partBlack / part.Height();
        }
    }
    double darkSum = 0;
    int darkCount = 0;
    for (double value : columns) {
        if (4 * value > 3.0 * o.Height()) {
            darkSum += value;
            darkCount++;
        }
    }
    for (double value : rows) {
        if (4 * value > 3.0 * o.Width()) {
            darkSum += value;
            darkCount++;
        }
    }
    // The dark columns and rows together must hold over 80 percent of the black, or be numerous
    // enough. A pixel can count in both directions. Without parts the profiles are zero, so just
    // the run test above can succeed.
    return 8 * black < 10 * darkSum || ScaleByResolution(3, 10) < darkCount;
}

bool CShadowFilter::CrossesInnerSides(const COldImageObject& o) const {
    const int crossed = (o.bottom > inner.bottom ? 1 : 0) + (o.top < inner.top ? 1 : 0) +
                        (o.left < inner.left ? 1 : 0) + (o.right > inner.right ? 1 : 0);
    // A photograph bleeding off a corner of the page, or across it, crosses those sides as
    // a shade does; but a shade is a band along one side.
    if (crossed < 2 || IsPictureNotEdgeShade(o.Rect(), page, CGlobalContext::Current().resolution)) {
        return false;
    }
    // Solid strips pass in either case. With exactly two sides crossed a blob will do; with three
    // or four the object has to look like a texture.
    return IsSolidAndElongated(o) || (crossed < 3 ? IsBlob(o) : IsTexture(o));
}

// Being beyond the band's inner edge is enough; the object has to share rows with the band but
// need not meet it.
bool CShadowFilter::TouchesShadow(const CRectangularArea& o) const {
    if (leftShadow != nullptr && o.right < leftShadow->right && o.IntersectsVertically(*leftShadow, 0)) {
        return true;
    }
    return rightShadow != nullptr && rightShadow->left < o.left && o.IntersectsVertically(*rightShadow, 0);
}

bool CShadowFilter::NearSideEdge(const CRectangularArea& o, int margin) const {
    const int y = (o.top + o.bottom) / 2;
    return o.left - page.left <= margin + source.SkewOffsetByRow(y) ||
           page.right - o.right <= margin + source.SkewOffsetByRowReversed(y);
}

bool CShadowFilter::NearTopOrBottomEdge(const CRectangularArea& o, int margin) const {
    const int x = (o.left + o.right) / 2;
    return o.top - page.top <= margin + source.SkewOffsetByColumnReversed(x) ||
           page.bottom - o.bottom <= margin + source.SkewOffsetByColumn(x);
}

// A group must be near the edge itself and have at least half of its parts there, judged the same
// way down the tree: of three parts, two are needed.
bool CShadowFilter::IsAtSideEdge(const COldImageObject& o) const {
    if (!NearSideEdge(o, ScaleByResolution(8, 72))) {
        return false;
    }
    if (o.Parts().IsEmpty()) {
        return true;
    }
    int atEdge = 0;
    int count = 0;
    for (const CImageObject* node = o.Parts().First(); node != nullptr; node = CImageObjectList::Next(node)) {
        count++;
        atEdge += IsAtSideEdge(*static_cast<const COldImageObject*>(node)) ? 1 : 0;
    }
    return 2 * atEdge >= count;
}

bool CShadowFilter::IsAtCorner(const COldImageObject& o) const {
    const int margin = ScaleByResolution(8, 72);
    if (!NearTopOrBottomEdge(o, margin) || 2 * o.Width() > page.Width() || !NearSideEdge(o, margin) ||
        2 * o.Height() > page.Height()) {
        return false;
    }
    // The two-unit growth lets an object that just misses the band still meet it. Without a band
    // on either side the answer is false.
    CRectangularArea widened = o.Rect();
    widened.Inflate(2, 2);
    return (leftShadow != nullptr && widened.Intersects(*leftShadow)) ||
           (rightShadow != nullptr && widened.Intersects(*rightShadow));
}

} // namespace LA7
