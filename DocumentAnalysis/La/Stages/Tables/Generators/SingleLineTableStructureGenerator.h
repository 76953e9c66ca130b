#pragma once

// The structure generator of tables whose body rows each hold one row of text, with
// possible header rows at the top or bottom that are taller or ruled differently. A
// set of row boundaries is accepted only when every body band between two boundaries
// holds a single row of text; the header rows found are recorded as the structure's
// body bounds, which the cell mergers treat apart from the body.

#include "Stages/Tables/Generators/TableStructureGenerator.h"

class CSingleLineTableStructureGenerator : public CTableStructureGenerator {
public:
    CSingleLineTableStructureGenerator(const CRectangularArea& table, CExtractedImageObjects& objects,
                                       const CTableBandArray& rowBands, const CTableBandArray& columnBands,
                                       const CImageObjectList& lines, const CImageObjectList& additional, int h);
    void Generate(const CSplitPointArray& horz, const CSplitPointArray& vert, CTableStructureArray& out) override;

    bool IsHorzSplitPointDropped(const CSplitPoint& point, const CSplitPointArray& vertInput) const;

    // Header detection on a sorted list of horizontal split points (borders included);
    // on success the list loses the points inside the header rows that are not header
    // rules, and the counts of top and bottom header boundaries are given.
    bool FindHeadersInSplitPoints(CSplitPointArray& points, int& topCount, int& bottomCount) const;
    bool FindHeaderSplitPointsByKind(std::uint32_t mask, const CSplitPointPtr& top, const CSplitPointPtr& bottom,
                                     CSplitPointArray& inner, int& topCount, int& bottomCount) const;
    bool FindHeaderBandsByPitch(const CSplitPointPtr& top, const CSplitPointPtr& bottom, const CSplitPointArray& inner,
                                int& topCount, int& bottomCount) const;
    // Sets the leading and trailing rows of a built structure.
    void SetStructureHeaders(CTableStructure& structure) const;
    // Every band between the boundaries, without the header bands, holds one text row.
    bool AreBodyBandsSingleRow(const CSplitPointArray& points, int topCount, int bottomCount) const;
    bool IsSingleRowBand(int y0, int y1) const;
    bool HasLongRebuiltLines(int y0, int y1) const;
    bool HasMoreLongLinesWhenRebuilt(const OxObj::CArray<CImageObject*>& lineObjects, bool compare) const;

protected:
    void AfterCuts(CTableStructure& structure) override;
    void AfterFinish(CTableStructure& structure) override;

private:
    CSplitPointArray PrepareHorzSplitPoints(const CSplitPointArray& points, const CSplitPointArray& vertInput) const;
    CSplitPointArray PrepareVertSplitPoints(const CSplitPointArray& points) const;
    void MakeHorzAlternatives(const CSplitPointArray& points, CSplitPointSets& sets) const;
    void MakeVertAlternatives(const CSplitPointArray& points, CSplitPointSets& sets) const;
    int FindTopHeaderByKind(std::uint32_t mask, const CSplitPointPtr& top, const CSplitPointArray& inner,
                            OxObj::CArray<char>& marks) const;
    int FindBottomHeaderByKind(std::uint32_t mask, const CSplitPointPtr& bottom, const CSplitPointArray& inner,
                               OxObj::CArray<char>& marks) const;
    bool FindStructureHeadersByKind(const CTableStructure& structure, std::uint32_t mask, int& topCount,
                                    int& bottomCount) const;
    bool FindStructureHeadersByPitch(const CTableStructure& structure, int& topCount, int& bottomCount) const;
    void CollectLinesInBand(int y0, int y1, bool plausibleOnly, OxObj::CArray<CImageObject*>& found) const;
};

// The position of a split point's first kind bit in the order black, dotted,
// inversion, gradient, white (the earlier the stronger); 5 when it has none.
int KindStrength(std::uint32_t mask);
// The dominant difference of ascending positions, or -1.
int FindDominantPitch(const OxObj::CArray<int>& positions);
