#pragma once

// Reads everything a born-digital page supplies from the host's page-object source
// into one supplied-objects set, phase by phase: text words, raster images (pieces
// that fill their union merged, background images marked), shading images, vector
// images with the black, dotted and gradient separator images cut from them, and
// annotations; then everything but the annotations is clipped to the analysed region.
//
// A failure of the host while reading is reported as a warning (code 16) and the
// analysis restarts without the page's own objects (restart kind 2).
//
// Order of calls: construct, Extract once.

#include "Host/Layout.h"
#include "Page/Images/XObjectsSet.h"
#include "Stages/ObjectLayer/XWordMap.h"

class CXObjectsExtractor {
public:
    // Internal errors "XObjectsExtractor" 127 for no source, "ExtractedXObjects" 125
    // for a resolution of 0 or less.
    CXObjectsExtractor(IPageObjectSource* source, const CRectangularArea& pageRect, int resolution);

    // Runs the phases and moves the result into the target set.
    void Extract(const Rgn::CRegion& region, CXObjectsSet& target);

private:
    OxObj::CPtr<IPageObjectSource> source;
    CRectangularArea pageRect;
    int resolution;
    CXObjectsSet set;
    CXWordMap words;

    void ExtractPhases(const Rgn::CRegion& region);
    void ExtractPlainObjects(IObjectCollection* items, bool annotations, CXObjectsSet::TRecords<CXObject>& out) const;
    void ClipToRegion(const Rgn::CRegion& region);
};

// The raster images of a page: pieces clipped to the page, touching pieces that
// fill nine tenths of their union merged, and background images (most of the page,
// or lying under text) given the background mark.
void ExtractRasterImages(IObjectCollection* rasters, const CRectangularArea& pageRect, const CXWordMap& words,
                         CXObjectsSet::TRecords<CXRasterImage>& images);
// Merges touching pieces of the array (see ExtractRasterImages).
void MergeRasterImages(CXObjectsSet::TRecords<CXRasterImage>& images);
