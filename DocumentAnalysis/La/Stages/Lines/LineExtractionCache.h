#pragma once

// The line extractions of one analysis pass, kept in the pass's cache: several
// page models ask for the lines of the same area of the same objects with the
// same switches, and each gets its own copy of what the first extraction found
// instead of extracting them again. A copy holds new line and drop-cap objects
// and new copies of the objects the extraction made (its split pieces and dot
// pieces); the words and letters from the page's objects are shared, as a new
// extraction would share them. Outside a pass (the cache off) nothing is kept.

#include <vector>

#include "Stages/Lines/LineExtractor.h"

// What names one extraction: the object set, the area, the excluded intervals
// and the switches.
struct CLineExtractionKey {
    int objectsId = 0;
    const Rgn::CRegion* area = nullptr;
    const OxObj::CArray<CLineInterval>* excluded = nullptr;
    CLineExtractionOptions options;
};

// The outputs of one extraction, as CLineExtractor::Extract fills them, and
// the extractor's stroke profile (with its first row), which the rating of
// the lines after the extraction reads.
struct CLineExtractionOutput {
    CLineArray& lines;
    CDropCapArray& dropCaps;
    OxObj::CArray<CLineInterval>& failures;
    OxObj::CArray<CImageObject*>& noise;
    CImageObjectList& newObjects;
    std::vector<int>& strokeProfile;
    int& strokeProfileTop;
};

// Fills the outputs with a copy of the kept extraction of the key (the arrays
// emptied first, the copies of the made objects appended to newObjects); false,
// the outputs untouched, when the cache is off or holds no such extraction.
bool CopyKeptLineExtraction(const CLineExtractionKey& key, const CLineExtractionOutput& output);
// Keeps a copy of the extraction just made under the key while the cache is
// on: the made objects are those of newObjects after firstNew (all of them
// when firstNew is null).
void KeepLineExtraction(const CLineExtractionKey& key, const CLineExtractionOutput& output,
                        const CImageObject* firstNew);
