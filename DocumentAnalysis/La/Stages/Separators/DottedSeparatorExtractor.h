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
// regularity). Filter then weighs the raw separators against each other and against
// the words of the page (built from the components that are no dots): too many
// parallel neighbours, gaps between dots that are wider than the letters, letters on
// or beside the row, rows of periods at the ends of crossing words, and horizontal and
// vertical rows sharing their dots. Every filter multiplies a separator's quality by
// a factor; separators that fall below 512 are deleted after each filter.

#include "OxObj/Array.h"
#include "Core/Objects/ConnectedComponent.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Regions/RegionN.h"

// The mean length of the dots (heights for a vertical separator, widths otherwise),
// rounded half away from zero; -1 without dots.
int GetAverageDotLength(const CDottedSeparatorImageObject& separator);
// The mean distance between the centres of neighbouring dots along the separator,
// touching or overlapping dots taken as one; rounded half away from zero; -1 when
// fewer than two such dots remain.
int GetAverageDotPitch(const CDottedSeparatorImageObject& separator);

// Deletes the separators of the list whose quality is below 512.
void DeleteWeakDottedSeparators(CImageObjectList& list);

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
    // Weighs the raw separators against each other and the words made of the other
    // components of the chain; both lists change in place.
    void Filter(const CConnectedComponentList& components, CImageObjectList& horizontal, CImageObjectList& vertical);

    // The words of both directions from the components that are no dot of a
    // separator; only sure text words are kept (ragged or marked ones are deleted).
    void BuildWords(const CConnectedComponentList& components, const CImageObjectList& horizontal,
                    const CImageObjectList& vertical, CImageObjectList& horizontalWords,
                    CImageObjectList& verticalWords) const;
    // The three word filters on each direction; the word lists are sorted by
    // position (horizontal words by rows, vertical words by columns).
    void FilterByWords(CImageObjectList& horizontal, CImageObjectList& vertical,
                       const CImageObjectList& horizontalWords, const CImageObjectList& verticalWords) const;

private:
    const Rgn::CRegion& area;
    int resolution;

    void FindSeparators(const CConnectedComponentList& components, bool horizontal, CImageObjectList& output) const;
    void FilterBySeparators(CImageObjectList& list) const;
    // Dots spaced much wider than the other-direction words are thick are no rule.
    void FilterByWordSize(CImageObjectList& list, const CImageObjectList& otherWords) const;
    // Letters on or beside the row.
    void FilterByLetters(CImageObjectList& list, const CImageObjectList& sameWords) const;
    // Crossing words, and rows of dots that line up with the ends or the middle of
    // the letters of crossing words (periods, dots of letters).
    void FilterByCrossingWords(CImageObjectList& list, const CImageObjectList& otherWords) const;
    void FilterByContext(CImageObjectList& horizontal, CImageObjectList& vertical) const;
};

// The flag-word bits the extraction writes into a component's statistics.
constexpr std::uint16_t DotComponentFlag = 0x1;
constexpr std::uint16_t NoDotComponentFlag = 0x2;
