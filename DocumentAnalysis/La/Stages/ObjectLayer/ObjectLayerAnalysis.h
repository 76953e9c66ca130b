#pragma once

// What the analysis of a page that brings its own objects adds to the image
// analysis: whether to use the object layer at all, the page's own objects taken
// from the caller's page layout, the preparation that reads them and decides what
// the image analysis must still cover, the model mask, and the choice of the best
// of the inner analyzer's results.
//
// The analyzer of the frame calls these in this order: UseObjectLayerAnalyzer;
// PrepareObjectLayer (then its own image preparation over the returned region and,
// unless every word is suspicious, CXObjectsSet::ApplyToStore); ObjectLayerModelMask;
// ChooseBestObjectLayerResult.

#include <functional>

#include "Host/Layout.h"
#include "Page/Images/XObjectsSet.h"
#include "Core/Regions/RegionN.h"

// True when the setting Final_ProhibitUsingAuxInfo is off and there are page objects.
bool UseObjectLayerAnalyzer(IPageObjectSource* source);

// The page's own objects from the caller's layout; null when there are none. A host
// failure is reported as a warning (code 16) and gives null; an internal error
// passes through.
OxObj::CPtr<IPageObjectSource> GetPageObjectSource(IPageLayout* layout);

struct CObjectLayerPreparation {
    // The part of the region the image analysis must still cover: unreliable words,
    // shaded boxes meeting them, images, annotations and unknown objects.
    Rgn::CRegion AnalysisRegion;
    // Every word of known direction is suspicious (true for no words).
    bool AllWordsSuspicious = true;
    // The page's stored preprocessing data is not to be reused.
    bool ReplacePreprocessingData = true;
    // The inner analyzer's second preparation flag: the given flag, when raster
    // images cover at least half of the region.
    bool SecondPreparation = false;
};

// Reads the supplied objects of the region into the set (restart kind 2 on a host
// failure), marks the words whose text is not reliable suspicious, and decides
// the preparation. Internal error "XDocumentAnalyzer" 158 for
// no source.
CObjectLayerPreparation PrepareObjectLayer(IPageObjectSource* source, const Rgn::CRegion& region, int resolution,
                                           bool secondFlag, CXObjectsSet& set);

// The model mask for the inner analyzer: without the bits 0x1 and 0x4 unless every
// supplied word is suspicious.
DWORD ObjectLayerModelMask(DWORD mask, bool allWordsSuspicious);

// One result of the inner analyzer's model search: whether it holds a result, its
// quality, and the search's bound on any result still to come.
struct CObjectLayerResult {
    bool HasResult = false;
    int Quality = 0;
    int Bound = 0;
    // The caller's handle of the result.
    int Index = -1;
};

// Asks next() for results while the last bound exceeds the best quality so far;
// the first of the highest quality wins. A growing bound is internal error
// "XDocumentAnalyzer" 114. A first record without a result is returned as it is.
CObjectLayerResult ChooseBestObjectLayerResult(const std::function<CObjectLayerResult()>& next);
