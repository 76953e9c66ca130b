#pragma once

// The dotted separator extractor: turns rows of small connected components (dotted
// table-of-contents leaders, dotted form lines, dashed rules) into separators of kind
// 7 that own their dots, horizontal ones first, then vertical ones.
//
// One direction (FindSeparators) runs: selection of the components inside the area,
// their dot rating (bit 0x1 dot, 0x2 no dot in the flag word), zones of like dots
// (one per thickness class and band of at least three overlapping dots), zone
// expansion, the runs of candidates inside each zone joined across small gaps, the
// minimal dot count, the correction of stray end and off-line dots, the merge of
// separators sharing dots, and the quality (dot count, share of sure dots, elongation,
// regularity). Filter then weighs the raw separators against each other: too many
// parallel neighbours, and horizontal and vertical rows sharing their dots.

#include "OxObj/Array.h"
#include "Src/Objects/ConnectedComponent.h"
#include "Src/Objects/QualifiedImageObject.h"
#include "Src/Regions/RegionN.h"

// The mean length of the dots (heights for a vertical separator, widths otherwise),
// rounded half away from zero; -1 without dots.
int GetAverageDotLength(const CDottedSeparatorImageObject& separator);
// The mean distance between the centres of neighbouring dots along the separator,
// touching or overlapping dots taken as one; rounded half away from zero; -1 when
// fewer than two such dots remain.
int GetAverageDotPitch(const CDottedSeparatorImageObject& separator);

class CDottedSeparatorExtractor {
public:
    // The area is borrowed and must outlive the extractor.
    CDottedSeparatorExtractor(const Rgn::CRegion& area, int resolution);

    // The request builds only the legacy block model.
    bool legacyMode = false;
    // A recognition language is Chinese, Japanese or Korean.
    bool cjkMode = false;

    // Empties the output list and fills it with the filtered horizontal separators and
    // then the vertical ones. The chain is read; the components' flag bits change.
    void Extract(const CConnectedComponentList& components, CImageObjectList& output);
    // The raw separators of both directions, those below 512 deleted.
    void ExtractRaw(const CConnectedComponentList& components, CImageObjectList& horizontal,
                    CImageObjectList& vertical);
    // Weighs the raw separators against each other; both lists change in place.
    void Filter(CImageObjectList& horizontal, CImageObjectList& vertical);

private:
    const Rgn::CRegion& area;
    int resolution;

    void FindSeparators(const CConnectedComponentList& components, bool horizontal, CImageObjectList& output) const;
    void FilterBySeparators(CImageObjectList& list) const;
    void FilterByContext(CImageObjectList& horizontal, CImageObjectList& vertical) const;
};

// The flag-word bits the extraction writes into a component's statistics.
constexpr std::uint16_t DotComponentFlag = 0x1;
constexpr std::uint16_t NoDotComponentFlag = 0x2;
