#pragma once

// The text lines of one area as the comparator criteria read them, with the other
// outputs of the extraction; unlike the material handed to a column, the lines and
// drop caps die with it.

#include "Models/SingleColumn/TextColumnServices.h"
#include "Stages/Lines/LineExtractor.h"

struct CExtractedAreaLines : CTextMaterial {
    // Extracts the lines of the area (which must not be empty) and, when asked,
    // rates those without a quality.
    CExtractedAreaLines(const Rgn::CRegion& area, CExtractedImageObjects& objects,
                        const CLineExtractionOptions& options, bool rate) {
        const OxObj::CArray<CLineInterval> excluded;
        CLineExtractor extractor(area, objects, excluded, options);
        extractor.Extract(Lines, DropCaps, FailureIntervals, Noise, Remaining);
        if (rate) {
            extractor.RateLines(Lines);
        }
    }
    CExtractedAreaLines(const CExtractedAreaLines&) = delete;
    CExtractedAreaLines& operator=(const CExtractedAreaLines&) = delete;
    ~CExtractedAreaLines() {
        Lines.DeleteAll();
        DropCaps.DeleteAll();
    }
};
