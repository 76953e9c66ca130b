#pragma once

// An inter-column bound: the dividing line between two neighbouring text columns of a
// zone, a polyline from the zone's top to its bottom through the white gap between
// the columns. Its vertices are ordered by y (equal y allowed); two consecutive
// vertices share x (a vertical piece), share y (a horizontal step) or differ in both
// (a diagonal across a gap). A region between bounds gives each stretch of y between
// two consecutive vertex heights the x of the vertex that ends the stretch.
//
// CInterColumnBoundCreator makes a bound and builds it; the page model cuts its zone
// into the regions left and right of its bounds with the three region operations.

#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"
#include "UnSup/Quality.h"

class CInterColumnsBound {
public:
    // Takes over the points (the array is left empty); top and bottom -1 take the
    // first and the last point's y when the bound is built.
    CInterColumnsBound(OxObj::CArray<OxObj::CPoint>& points, int top, int bottom);

    // Finds the lines (sorted by top) the bound cuts, the vertical separators it
    // follows and the horizontal ones it passes through, its x extent and its quality;
    // then the bound is complete. Internal error ("CInterColumnsBound") without points.
    void Build(const OxObj::CArray<CImageObject*>& lines, const OxObj::CArray<CImageObject*>& verticalSeparators,
               const OxObj::CArray<CImageObject*>& horizontalSeparators);

    // The x of point start, or of a following point above the line's bottom, lies
    // strictly between the line's left and right edges.
    bool CrossesLine(const CImageObject& line, int start) const;
    // The bound passes through the object's rectangle (edges included).
    bool TouchesObject(const CImageObject& object) const;
    // Lists a vertical separator the bound follows; one overlapping separators already
    // listed replaces them when its share is larger than their united shares.
    void AddAlongSeparator(CImageObject* separator);
    // The separator's quality times the part of the bound's height it covers.
    CQuality GetSeparatorShare(const CImageObject& separator) const;

    // The region between two built bounds from top to bottom; internal errors
    // ("CInterColumnsBound") for a bound not built, top above a bound's top, bottom
    // below a bound's bottom, or top not above bottom.
    static Rgn::CRegion RegionBetween(const CInterColumnsBound& left, const CInterColumnsBound& right, int top,
                                      int bottom);
    // The region between the bound on the left and the line at x on the right.
    static Rgn::CRegion RegionFromBoundToX(const CInterColumnsBound& bound, int x, int top, int bottom);
    // The region between the line at x on the left and the bound on the right.
    static Rgn::CRegion RegionFromXToBound(int x, const CInterColumnsBound& bound, int top, int bottom);

    const OxObj::CArray<OxObj::CPoint>& Points() const { return points; }
    const OxObj::CArray<CImageObject*>& CrossedLines() const { return crossedLines; }
    const OxObj::CArray<CImageObject*>& AlongSeparators() const { return alongSeparators; }
    const OxObj::CArray<CImageObject*>& CrossingSeparators() const { return crossingSeparators; }
    CQuality Quality() const { return quality; }
    bool IsBuilt() const { return built; }
    int Top() const { return top; }
    int Bottom() const { return bottom; }
    int MinimumX() const { return minimumX; }
    int MaximumX() const { return maximumX; }

    // The quality of a separator object (black, dotted or white); internal error
    // ("CInterColumnsBound") and the minimum for another kind.
    static CQuality SeparatorQuality(const CImageObject& separator);
    // The quality of a text line or text object: its text quality where it has one.
    static CQuality LineQuality(const CImageObject& line);

private:
    OxObj::CArray<OxObj::CPoint> points;
    OxObj::CArray<CImageObject*> crossedLines;
    OxObj::CArray<CImageObject*> alongSeparators;
    OxObj::CArray<CImageObject*> crossingSeparators;
    CQuality quality;
    bool built = false;
    int top;
    int bottom;
    std::int16_t minimumX = -1;
    std::int16_t maximumX = -1;

    void CheckQuery(int queryTop, int queryBottom) const;
    // The rectangles between the bound and x over [top, bottom); boundOnLeft: the
    // bound gives the left edge.
    static Rgn::CRegion RegionBesideX(const CInterColumnsBound& bound, int x, int top, int bottom, bool boundOnLeft);
};
