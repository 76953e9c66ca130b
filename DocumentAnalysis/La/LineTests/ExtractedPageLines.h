#pragma once

// The text lines of an area of a drawn page, extracted and rated as the line stages
// hand them to the paragraph and column stages, with the arrays the extraction fills.

#include "LineTests/RenderedTextPage.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Stages/Lines/LineExtractor.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Stages/Pictures/InvertedZoneStages.h"
#include "Stages/Separators/SeparatorStages.h"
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

// The objects of a drawn page as the page extraction makes them: words, white
// objects and, when asked, black and dotted separators.
inline void ExtractDrawnPageObjects(const CRenderedTextPage& page, bool separators, CExtractedImageObjects& objects) {
    RegisterGeneralImageObjectClassifiers();
    ConnectSeparatorStages();
    ConnectInvertedZoneStages();
    CImageObjectsExtractor extraction(nullptr);
    extraction.ExtractWhite = true;
    extraction.ExtractObjects = true;
    extraction.ExtractBlackSeparators = separators;
    extraction.ExtractDottedSeparators = separators;
    extraction.Extract(page.Body(), CRenderedTextPage::Resolution, objects);
}

// The objects of a drawn page as the page extraction makes them (words, white, black
// and dotted separators), in a store, and the lines of an area over them.
struct CExtractedStoredPage {
    OxObj::CPtr<CExtractedImageObjects> objects{new CExtractedImageObjects()};
    OxObj::CPtr<CImagesAndObjectsStore> store;
    CLineArray lines;
    CDropCapArray dropCaps;
    OxObj::CArray<CLineInterval> failures;
    OxObj::CArray<CImageObject*> noise;
    CImageObjectList newObjects;
    // Rules and dotted lines become separators; without it they stay page objects.
    bool extractSeparators = true;

    void Extract(const CRenderedTextPage& page, const Rgn::CRegion& area,
                 const CLineExtractionOptions& options = CLineExtractionOptions()) {
        ExtractDrawnPageObjects(page, extractSeparators, *objects);
        store = new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, page.Image().width(), page.Image().height()));
        store->SetObjects(objects.Get());
        const OxObj::CArray<CLineInterval> noIntervals;
        CLineExtractor extractor(area, *objects, noIntervals, options);
        extractor.Extract(lines, dropCaps, failures, noise, newObjects);
        extractor.RateLines(lines);
    }
};
