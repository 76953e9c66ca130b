#pragma once

// Tells the table finder how well each split point of a table hypothesis separates
// content. The objects of an examined rectangle are projected onto the axis across
// the split points (x for column boundaries, y for row boundaries), leaving out the
// zones around long separators and wide graphics; for each split point the emptiest
// gap of plausible width at its place gives a quality, a kind (content on both, one
// or neither side) and a small score.
//
// Made on the stack for one hypothesis and direction; the profile is built once at
// construction and shared by every split point of that direction.

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "Stages/Tables/TableStructure.h"
#include "UnSup/Quality.h"

class CExtractedImageObjects;

class CSplitEstimator {
public:
    // horizontal: the split points to rate are row boundaries (positions are y).
    CSplitEstimator(const CRectangularArea& examined, CExtractedImageObjects& objects,
                    const OxObj::CArray<CImageObject*>& candidates, const CTableStructure& structure, bool horizontal);

    // Rates one split point between its neighbours (either may be null). kind: 0 no
    // clean gap, 1 content on both sides, 2 on one side, 3 on neither; score in
    // -12..8. Internal error for a split point of the other direction.
    void Estimate(const CSplitPoint& point, const CSplitPoint* previous, const CSplitPoint* next, bool strict,
                  int& kind, int& score) const;

    struct CGapRating {
        CQuality quality;
        bool uncertain;
    };
    CGapRating RateSplitPoint(const CSplitPoint& point) const;
    // The best window of width c..b (b >= c) in [start, end) of the profile.
    CGapRating FindBestGap(int start, int end, int minWidth, int maxWidth) const;
    CQuality RateGap(int width, int ink, int minWidth, int maxWidth) const;
    // True when some object lies between the two split points.
    bool HasInkBetween(const CSplitPoint& a, const CSplitPoint& b) const;

    const OxObj::CArray<int>& Profile() const { return profile; }
    const OxObj::CArray<CRectangularArea>& Zones() const { return zones; }

private:
    CExtractedImageObjects& objects;
    int th;
    bool horizontal;
    const CRectangularArea& examined;
    const OxObj::CArray<CImageObject*>& candidates;
    OxObj::CArray<int> profile;
    int origin;
    OxObj::CArray<CRectangularArea> zones;

    void BuildProfile(const CRectangularArea& table);
    void CollectSeparatorZones(const CRectangularArea& united, bool vertical);
    void AddSeparatorZones(const CRectangularArea& united, const CImageObjectList& list, int margin, bool vertical,
                           OxObj::CArray<CRectangularArea>& out) const;
    bool LiesInZone(const CRectangularArea& rect) const;
    bool IsWideGraphic(const CImageObject& object) const;
    int AlongStart(const CRectangularArea& r) const { return horizontal ? r.top : r.left; }
    int AlongEnd(const CRectangularArea& r) const { return horizontal ? r.bottom : r.right; }
};
