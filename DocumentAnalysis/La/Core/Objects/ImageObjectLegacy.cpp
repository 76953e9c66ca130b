#include "Core/Objects/ImageObjectLegacy.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "Core/Objects/OldObjectLists.h"
#include "Core/Objects/OldObjectOrders.h"
#include "Core/Objects/RectStack.h"
#include "Core/Types/GlobalContext.h"
#include "OxObj/Exception.h"

namespace {

// value x n / d through the reduced fraction, rounded with halves away from zero.
int ScaleRounded(int value, const OxObj::rational& ratio) {
    const OxObj::rational product(static_cast<std::int64_t>(value) * ratio.numerator,
                                  static_cast<std::int64_t>(ratio.denominator));
    return DivideRoundedAwayFromZero(product.numerator, product.denominator);
}

// A point of an edge profile: x along the rows (a rectangle's vertical centre), y
// the distance to push out (a rectangle's right, or the mirrored left).
struct CEdgePoint {
    int x;
    int y;
};

// Direction of the turn at point g of the polyline: positive where it bends down
// (a dent of the outline), negative where it bends up.
int Turn(const std::vector<CEdgePoint>& p, int g) {
    return (p[g + 1].y - p[g].y) * (p[g].x - p[g - 1].x) - (p[g].y - p[g - 1].y) * (p[g + 1].x - p[g].x);
}

// Whether the point after e lies strictly above the chord from s to e.
bool NextAboveChord(const std::vector<CEdgePoint>& p, int s, int e) {
    return (p[e + 1].y - p[e].y) * (p[e].x - p[s].x) - (p[e].y - p[s].y) * (p[e + 1].x - p[e].x) >= 1;
}

// Whether the point before s lies strictly above the chord from s to e.
bool PreviousAboveChord(const std::vector<CEdgePoint>& p, int s, int e) {
    return (p[e].y - p[s].y) * (p[s].x - p[s - 1].x) - (p[s].y - p[s - 1].y) * (p[e].x - p[s].x) >= 1;
}

// Puts the points strictly between s and e onto the chord from s to e.
void Straighten(std::vector<CEdgePoint>& p, int s, int e) {
    const int last = static_cast<int>(p.size()) - 1;
    if (s >= e || s < 0 || e > last) {
        OX_INTERNAL_ERROR();
    }
    for (int i = s + 1; i < e; i++) {
        p[i].y = (p[i].x - p[s].x) * (p[e].y - p[s].y) / (p[e].x - p[s].x) + p[s].y;
    }
}

// Raises the polyline onto its upper outline: every concave stretch is replaced by
// the straight line between its ends; no point is lowered.
void RaiseToUpperOutline(std::vector<CEdgePoint>& p) {
    const int last = static_cast<int>(p.size()) - 1;
    if (last < 2) {
        OX_INTERNAL_ERROR();
    }
    int start = 1;
    while (start < last) {
        int s = start;
        while (s < last && Turn(p, s) == 0) {
            s++;
        }
        while (s < last && Turn(p, s) < 0) {
            s++;
        }
        if (s >= last) {
            break;
        }
        int e = s;
        while (e < last && Turn(p, e) == 0) {
            e++;
        }
        while (e < last && Turn(p, e) > 0) {
            e++;
        }
        for (;;) {
            while (e < last && NextAboveChord(p, s, e)) {
                e++;
            }
            if (s > 0 && PreviousAboveChord(p, s, e)) {
                while (s > 0 && PreviousAboveChord(p, s, e)) {
                    s--;
                }
                continue;
            }
            break;
        }
        Straighten(p, s, e);
        start = e;
    }
}

} // namespace

void COldImageObject::CopyOldDataTo(COldImageObject& target, bool transpose) const {
    target.SetRect(transpose ? CRectangularArea(top, left, bottom, right) : Rect());
    target.statistics = transpose ? statistics.Transposed() : statistics;
    target.classBits = classBits;
    target.regionRects = regionRects;
    target.letters = letters;
    for (const CImageObject* part = parts.First(); part != nullptr; part = CImageObjectList::Next(part)) {
        target.parts.AddLast(part->Clone(transpose));
    }
}

CImageObject* COldImageObject::Clone(bool transpose) const {
    COldImageObject* copy = new COldImageObject();
    CopyOldDataTo(*copy, transpose);
    return copy;
}

void COldImageObject::AbsorbAndDelete(CImageObject* other) {
    COldImageObject* old = dynamic_cast<COldImageObject*>(other);
    if (old == nullptr) {
        OX_INTERNAL_ERROR();
    }
    if (!old->parts.IsEmpty()) {
        parts.AddListLast(old->parts);
        OxObj::SortListByComparator(
                parts, [](const CImageObject* a, const CImageObject* b) { return CompareByTopThenLeft(a, b) < 0; });
    }
    CRectangularArea::Union(Rect(), old->Rect());
    statistics.Merge(old->statistics);
    classBits.Assign(old->classBits);
    for (const CXObject* letter : old->letters) {
        letters.Add(letter);
    }
    delete other;
}

void COldImageObject::Transpose() {
    SetRect(CRectangularArea(top, left, bottom, right));
    statistics = statistics.Transposed();
}

void COldImageObject::Scale(const OxObj::rational& ratio) {
    SetRect(ScaleRect16(Rect(), ratio));
    const OxObj::rational squared(static_cast<std::int64_t>(ratio.numerator) * ratio.numerator,
                                  static_cast<std::int64_t>(ratio.denominator) * ratio.denominator);
    statistics.blackPixels = ScaleRounded(statistics.blackPixels, squared);
    statistics.horizontalRuns = ScaleRounded(statistics.horizontalRuns, ratio);
    statistics.verticalRuns = ScaleRounded(statistics.verticalRuns, ratio);
    statistics.maximum = static_cast<std::int16_t>(ScaleRounded(statistics.maximum, ratio));
}

void COldImageObject::UpdateRegion() {
    regionRects.SetSize(0);
    if (parts.IsEmpty()) {
        regionRects.AddRect(ToRect());
        return;
    }
    for (const CImageObject* part = parts.First(); part != nullptr; part = CImageObjectList::Next(part)) {
        regionRects.AddRect(part->ToRect());
    }
    regionRects.Connect();
    SplitTallRegionRects();
}

void COldImageObject::SplitTallRegionRects() {
    // Pieces of a sixth of an inch keep the outline of a tall object close to its parts.
    const int pieceHeight = std::max(1, LA7::CGlobalContext::Current().resolution / 6);
    for (int i = regionRects.GetSize() - 1; i >= 0; i--) {
        const OxObj::CRect rect = regionRects[i];
        const int height = rect.Height();
        if (height <= pieceHeight * 3 / 2) {
            continue;
        }
        const int pieces = (height - 1) / pieceHeight;
        const int remainder = height - pieces * pieceHeight;
        regionRects[i].bottom = rect.top + remainder;
        for (int k = 0; k < pieces; k++) {
            const int pieceTop = rect.top + remainder + k * pieceHeight;
            regionRects.InsertAt(i + 1 + k, OxObj::CRect(rect.left, pieceTop, rect.right, pieceTop + pieceHeight));
        }
    }
}

void COldImageObject::SmoothRegionEdges() {
    const int count = regionRects.GetSize();
    if (count <= 2) {
        return;
    }
    std::vector<CEdgePoint> points(count);
    for (int i = 0; i < count; i++) {
        points[i] = {(regionRects[i].top + regionRects[i].bottom) / 2, regionRects[i].right};
    }
    RaiseToUpperOutline(points);
    int boundingRight = 0;
    for (int i = 0; i < count; i++) {
        regionRects[i].right = points[i].y;
        boundingRight = i == 0 ? points[i].y : std::max(boundingRight, points[i].y);
    }
    // The left edge mirrored at the bounding right is pushed out the same way.
    for (int i = 0; i < count; i++) {
        points[i].y = boundingRight - regionRects[i].left;
    }
    RaiseToUpperOutline(points);
    for (int i = 0; i < count; i++) {
        regionRects[i].left = boundingRight - points[i].y;
    }
}

int COldImageObject::RegionIntersectionArea(const COldImageObject& other) const {
    if (other.Parts().IsEmpty()) {
        return RegionIntersectionAreaWithRect(*this, other.Rect());
    }
    return PartsIntersectionAreaWithRects(other, regionRects);
}

CRectangularArea ScaleRect16(const CRectangularArea& rect, const OxObj::rational& ratio) {
    return CRectangularArea(ScaleRounded(rect.left, ratio), ScaleRounded(rect.top, ratio),
                            ScaleRounded(rect.right, ratio), ScaleRounded(rect.bottom, ratio));
}

CImageObject* CDerivedFromOldImageObject::Clone(bool transpose) const {
    OX_INTERNAL_ERROR();
    return nullptr;
}
