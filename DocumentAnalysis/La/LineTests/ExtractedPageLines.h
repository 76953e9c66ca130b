#pragma once

// The text lines of an area of a drawn page, extracted and rated as the line stages
// hand them to the paragraph and column stages, with the arrays the extraction fills.

#include "LineTests/RenderedTextPage.h"
#include "Src/Lines/LineExtractor.h"
#include "TestSupport/TextPageObjects.h"

struct CExtractedPageLines {
    CExtractedImageObjects objects;
    CLineArray lines;
    CDropCapArray dropCaps;
    OxObj::CArray<CLineInterval> failures;
    OxObj::CArray<CImageObject*> noise;
    CImageObjectList newObjects;

    // Fills the page's objects and extracts the lines of the area.
    void Extract(const CRenderedTextPage& page, const Rgn::CRegion& area,
                 const CLineExtractionOptions& options = CLineExtractionOptions()) {
        FillTextPageObjects(page.Body(), CRenderedTextPage::Resolution, objects);
        const OxObj::CArray<CLineInterval> noIntervals;
        CLineExtractor extractor(area, objects, noIntervals, options);
        extractor.Extract(lines, dropCaps, failures, noise, newObjects);
        extractor.RateLines(lines);
    }
};
