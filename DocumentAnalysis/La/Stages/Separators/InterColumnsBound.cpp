/*
 * Holds a finished bound between columns as vertices ordered from top to bottom, rates it, and
 * cuts page regions along it. Build must run first: it collects the lines and separators the bound
 * meets, derives the x extent and the quality from them, and sets the flag that CheckQuery
 * demands. The region functions then walk the vertices and stack rectangles between the bound and
 * a fixed x or a second bound. Lines must reach Build sorted by top, while separators may come in
 * any order.
 */
#include "Stages/Separators/InterColumnsBound.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"

namespace {

const char* const sourceName = "CInterColumnsBound";

// Fewer points make a straighter, better bound: the quality starts at
// max(16 - points, 1) sixteenths.
constexpr int pointsScale = 16;
// A horizontal separator the bound passes through keeps at least this quality.
constexpr int crossingFloor = 64;

// Stretches without width or height are dropped here, so the region functions can pass vertices
// above the query range, or a bound on the wrong side of x, without testing for them.
void AddStretch(OxObj::CArray<OxObj::CRect>& rects, int left, int right, int top, int bottom) {
    if (left < right && top < bottom) {
        rects.Add(OxObj::CRect(left, top, right, bottom));
    }
}

} // namespace

// Takes the vertices over by swapping and leaves the caller's list empty. A top or bottom of -1 is
// filled in by Build from the first or last vertex, but not both at once.
CInterColumnsBound::CInterColumnsBound(OxObj::CArray<OxObj::CPoint>& taken, int top, int bottom)
    : top(top), bottom(bottom) {
    points.Swap(taken);
    taken.Empty();
}

CQuality CInterColumnsBound::SeparatorQuality(const CImageObject& separator) {
    // The kind is checked before the static cast, so an object of another kind reports an error
    // and counts as the minimum quality.
    switch (separator.Kind()) {
    case IOK_BlackSeparator:
    case IOK_DottedSeparator:
    case IOK_WhiteSeparator:
        return static_cast<const CQualifiedImageObject&>(separator).Quality();
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 0);
        return CQuality::Minimum;
    }
}

CQuality CInterColumnsBound::LineQuality(const CImageObject& line) {
    if (const auto* word = AsWordObject(&line)) {
        return word->GetLetterQuality();
    }
    if (const auto* qualified = dynamic_cast<const CQualifiedImageObject*>(&line)) {
        return qualified->Quality();
    }
    return CQuality::Maximum;
}

bool CInterColumnsBound::CrossesLine(const CImageObject& line, int start) const {
    for (int i = start; i < points.Size(); i++) {
        // The vertex at start is tested even when it lies below the line, since the vertical piece
        // ending there may pass through the line. For a line from 100 to 120 and vertices at y = 0
        // and y = 300, start is the second one, and its x decides.
        if (i > start && points[i].y >= line.bottom) {
            break;
        }
        if (points[i].x > line.left && points[i].x < line.right) {
            return true;
        }
    }
    return false;
}

bool CInterColumnsBound::TouchesObject(const CImageObject& object) const {
    if (!(object.top < bottom && top < object.bottom)) {
        return false;
    }
    for (const OxObj::CPoint& p : points) {
        // Testing comes before the stop below, so the first vertex under the object still counts,
        // as the end of a piece that passes it. Unlike in CrossesLine, an x exactly on the
        // object's edge is a touch.
        if (p.y >= object.top && p.x >= object.left && p.x <= object.right) {
            return true;
        }
        if (p.y > object.bottom) {
            break;
        }
    }
    return false;
}

// The separator's quality weighted by the part of the bound's height it covers: on a bound from 0
// to 400, a separator from 100 to 300 has a ratio of one half.
CQuality CInterColumnsBound::GetSeparatorShare(const CImageObject& separator) const {
    const int covered = std::max(0, std::min<int>(separator.bottom, bottom) - std::max<int>(separator.top, top));
    const int height = bottom - top;
    if (height <= 0) {
        return CQuality::Minimum;
    }
    return CQuality::Product(SeparatorQuality(separator), CQuality::FromRatio(std::min(covered, height), height));
}

// Keeps the listed separators free of overlap in height, so that no stretch of the bound is
// credited twice. A newcomer replaces all those it overlaps, but only if its share exceeds their
// combined share; on a tie the listed ones stay.
void CInterColumnsBound::AddAlongSeparator(CImageObject* separator) {
    const auto overlaps = [separator](const CImageObject* listed) {
        return listed->top < separator->bottom && separator->top < listed->bottom;
    };
    CQuality listedShare = CQuality::Minimum;
    bool anyOverlap = false;
    for (const CImageObject* listed : alongSeparators) {
        if (overlaps(listed)) {
            anyOverlap = true;
            listedShare = CQuality::CombineIndependent(listedShare, GetSeparatorShare(*listed));
        }
    }
    if (anyOverlap) {
        if (GetSeparatorShare(*separator) <= listedShare) {
            return;
        }
        // Backwards, because a deletion moves the later entries down by one.
        for (int i = alongSeparators.Size() - 1; i >= 0; i--) {
            if (overlaps(alongSeparators[i])) {
                alongSeparators.DeleteAt(i);
            }
        }
    }
    alongSeparators.Add(separator);
}

void CInterColumnsBound::Build(const OxObj::CArray<CImageObject*>& lines,
                               const OxObj::CArray<CImageObject*>& verticalSeparators,
                               const OxObj::CArray<CImageObject*>& horizontalSeparators) {
    if (points.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 1);
        return;
    }
    if (top == -1 && bottom == -1) {
        OX_INTERNAL_ERROR_AT(sourceName, 2);
    }
    if (top == -1) {
        top = points[0].y;
    }
    if (bottom == -1) {
        bottom = points[points.Size() - 1].y;
    }
    crossedLines.Empty();
    alongSeparators.Empty();
    crossingSeparators.Empty();
    for (CImageObject* line : lines) {
        if (line->top > bottom) {
            break;
        }
        int first = 0;
        // The first vertex at or below the line's top. If there is none, the line starts below the
        // last vertex, and so do all later lines in the sorted list.
        while (first < points.Size() && points[first].y < line->top) {
            first++;
        }
        if (first == points.Size()) {
            break;
        }
        if (CrossesLine(*line, first)) {
            crossedLines.Add(line);
        }
    }
    for (CImageObject* separator : verticalSeparators) {
        if (TouchesObject(*separator)) {
            AddAlongSeparator(separator);
        }
    }
    for (CImageObject* separator : horizontalSeparators) {
        if (TouchesObject(*separator)) {
            crossingSeparators.Add(separator);
        }
    }
    int low = points[0].x, high = points[0].x;
    for (const OxObj::CPoint& p : points) {
        low = std::min(low, p.x);
        high = std::max(high, p.x);
    }
    // Stored as 16 bits, so the x coordinates must fit that range.
    minimumX = static_cast<std::int16_t>(low);
    maximumX = static_cast<std::int16_t>(high);
    // Two vertices start at 14 sixteenths, and 15 or more at one sixteenth. Crossed lines then
    // lower the value, separators along the bound are combined in as support, and those across it
    // come last.
    CQuality q = std::max(pointsScale - points.Size(), 1) * (CQuality::Maximum / pointsScale);
    for (const CImageObject* line : crossedLines) {
        q = CQuality::Product(q, CQuality::Product(LineQuality(*line), CQuality::Maximum / 2));
    }
    for (const CImageObject* separator : alongSeparators) {
        q = CQuality::CombineIndependent(q, GetSeparatorShare(*separator));
    }
    for (const CImageObject* separator : crossingSeparators) {
        // The better the crossing separator, the smaller its complement and the stronger the
        // reduction.
        q = CQuality::Product(
                q, CQuality::CombineIndependent(crossingFloor, CQuality::Maximum - SeparatorQuality(*separator)));
    }
    quality = q;
    built = true;
}

// A query must be a non-empty range inside the bound's own top and bottom, made after Build.
void CInterColumnsBound::CheckQuery(int queryTop, int queryBottom) const {
    if (!built) {
        OX_INTERNAL_ERROR_AT(sourceName, 10);
    }
    if (queryTop < top) {
        OX_INTERNAL_ERROR_AT(sourceName, 11);
    }
    if (queryBottom > bottom) {
        OX_INTERNAL_ERROR_AT(sourceName, 12);
    }
    if (queryTop >= queryBottom) {
        OX_INTERNAL_ERROR_AT(sourceName, 13);
    }
}

Rgn::CRegion CInterColumnsBound::RegionBesideX(const CInterColumnsBound& bound, int x, int top, int bottom,
                                               bool boundOnLeft) {
    bound.CheckQuery(top, bottom);
    OxObj::CArray<OxObj::CRect> rects;
    const auto add = [&](int boundX, int from, int to) {
        AddStretch(rects, boundOnLeft ? boundX : x, boundOnLeft ? x : boundX, from, to);
    };
    int current = top;
    // Each stretch down to a vertex takes that vertex's x. With vertices (50, 0), (50, 100), (70,
    // 100), (70, 200) on the left of x = 200, the rectangles span 50 to 200 above y = 100 and 70
    // to 200 below it.
    for (const OxObj::CPoint& p : bound.points) {
        if (current >= bottom) {
            break;
        }
        const int end = std::min(p.y, bottom);
        add(p.x, current, end);
        // The maximum keeps the position from moving back up for vertices above the queried top.
        current = std::max(current, p.y);
    }
    const OxObj::CPoint& last = bound.points[bound.points.Size() - 1];
    if (current < bottom) {
        add(last.x, current, bottom);
    }
    return Rgn::CRegion(rects);
}

Rgn::CRegion CInterColumnsBound::RegionFromBoundToX(const CInterColumnsBound& bound, int x, int top, int bottom) {
    return RegionBesideX(bound, x, top, bottom, true);
}

Rgn::CRegion CInterColumnsBound::RegionFromXToBound(int x, const CInterColumnsBound& bound, int top, int bottom) {
    return RegionBesideX(bound, x, top, bottom, false);
}

Rgn::CRegion CInterColumnsBound::RegionBetween(const CInterColumnsBound& left, const CInterColumnsBound& right, int top,
                                               int bottom) {
    left.CheckQuery(top, bottom);
    right.CheckQuery(top, bottom);
    OxObj::CArray<OxObj::CRect> rects;
    // Starting from the first vertices extends each bound straight up when the query begins above
    // them.
    int leftX = left.points[0].x, rightX = right.points[0].x;
    int current = top;
    int i = 0, k = 0;
    // The points of both bounds merged by y, the left bound's first at equal y.
    while ((i < left.points.Size() || k < right.points.Size()) && current < bottom) {
        const bool takeLeft =
                k >= right.points.Size() || (i < left.points.Size() && left.points[i].y <= right.points[k].y);
        const OxObj::CPoint& p = takeLeft ? left.points[i++] : right.points[k++];
        (takeLeft ? leftX : rightX) = p.x;
        // Only the bound whose vertex was taken changes its x; the other keeps its latest one.
        // Where the left bound is not left of the right one, nothing is added.
        AddStretch(rects, leftX, rightX, current, std::min(p.y, bottom));
        current = std::max(current, p.y);
    }
    // Below the last points the bounds keep their last x down to the bottom.
    AddStretch(rects, leftX, rightX, current, bottom);
    return Rgn::CRegion(rects);
}
