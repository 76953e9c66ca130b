#pragma once

// The white-separator pass of the image-objects extractor: the page's text lines are
// built on the fly (with crude white separators between the letters as obstacles),
// and the white separators between the lines fill the page's list.

#include "OxObj/Array.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"

// The sizes both white-separator runs of a page use.
struct CWhiteSeparatorSizes {
    // Typical letter height e (the extractor's S).
    int letterHeight = -1;
    // Word spacing f (S3); -1 when unknown.
    int wordSpacing = -1;
    // Line spacing s (S2); -1 when unknown.
    int lineSpacing = -1;
};

// Builds the text lines of the objects into the list: the letters' crude white
// separators and the separators keep lines apart. Internal error
// "ImageObjectsExtractor" 386 when the letter height is -1. The objects and
// separators stay the caller's; lines of one weak word and lines lower than half the
// letter height are dropped.
void BuildLines(const OxObj::CArray<CImageObject*>& objects, const OxObj::CArray<CImageObject*>& separators,
                int resolution, const CWhiteSeparatorSizes& sizes, bool cjk, CImageObjectList& lines);

// Fills the set's white separators inside the region (given at the view resolution,
// reduced here to the extraction resolution) from the objects and separators that
// meet it; nothing when the letters give no typical height. Sets the set's typical
// letter height.
void ExtractPageWhiteSeparators(CExtractedImageObjects& set, const Rgn::CRegion& region, int viewResolution, bool cjk);

// Connects the white-separator pass of the image-objects extractor to the call above.
void ConnectWhiteSeparatorStage();
