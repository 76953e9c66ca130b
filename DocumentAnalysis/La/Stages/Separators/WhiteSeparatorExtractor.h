#pragma once

// The white separator extractor: finds the vertical white stripes between the objects
// of a page region (the gaps that separate text columns) from the rectangles of the
// objects, not from pixels, and returns them as vertical white separators (kind 9)
// with a quality.
//
// Extract runs, in order: white components (per column the complement of the
// obstacles' vertical ranges, runs joined column to column), the split into wide and
// narrow candidates, the bridging of wide candidates through touching narrow ones,
// and the classification (edge, size and shape limits, the neighbour quality with a
// trimmed rectangle, the size quality, one survivor of every overlapping group).
//
// Sizes: S the typical object height, S2 the line spacing (-1: (S + 1) / 2), S3 the
// word spacing (-1: S). Minimum height Hmin = (S2 + S) x 4, minimum width
// Wmin = S3 x width factor (1/2, 1/4 for CJK text), both rounded to nearest.

#include "OxObj/Array.h"
#include "OxObj/Rational.h"
#include "Core/Objects/ImageObject.h"

class CWhiteSeparatorExtractor {
public:
    // The objects must be sorted by left edge (internal error "WhiteSeparatorExtractor"
    // 398 otherwise); S > 0 (394); S2 >= 0 or -1 (395); S3 >= 0 or -1 (396). Neither
    // array is owned; both must outlive the extractor.
    CWhiteSeparatorExtractor(const OxObj::CArray<CImageObject*>& objects, const OxObj::CArray<CImageObject*>& anchors,
                             int resolution, int s, int s2, int s3);

    // Replaces the width factor (1/2). Internal error "WhiteSeparatorExtractor" 176
    // when negative.
    void SetWidthFactor(const OxObj::rational& factor);

    // When false the neighbour step of the classification is skipped.
    bool classify = true;

    // Fills the list (the caller passes it empty) with the white separators of the
    // region the objects cover, in left-edge order; nothing when that region is lower
    // than the minimum height.
    void Extract(CImageObjectList& output);

    // Appends every object of the list lying wholly inside the rectangle whose text
    // quality or marked quality is at least 512.
    static void CollectObjectsInRect(const CImageObjectList& list, const CRectangularArea& rect,
                                     OxObj::CArray<CImageObject*>& found);

    int MinimumHeight() const;
    int MinimumWidth() const;

private:
    const OxObj::CArray<CImageObject*>& objects;
    const OxObj::CArray<CImageObject*>& anchors;
    int resolution;
    int s;
    int s2;
    int s3;
    OxObj::rational heightFactor{4};
    OxObj::rational widthFactor{1, 2};
    OxObj::rational shapeFactor{1, 2};

    void FindCandidates(const CRectangularArea& region, CImageObjectList& output) const;
    void Bridge(CImageObjectList& wide, const CImageObjectList& narrow) const;
    void Classify(const CRectangularArea& region, CImageObjectList& candidates) const;
    // The neighbour quality; trims the candidate's rectangle to its neighbours' rows.
    CQuality NeighbourQuality(CImageObject& candidate) const;
    CQuality SizeQuality(const CRectangularArea& region, const CImageObject& candidate) const;
    void KeepOnePerOverlappingGroup(CImageObjectList& candidates) const;
};
