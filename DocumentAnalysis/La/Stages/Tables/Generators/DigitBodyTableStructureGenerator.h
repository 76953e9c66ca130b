#pragma once

// The structure generator of tables with a stub column of text labels at the left,
// header rows of text above (perhaps note rows below) and a body of short numbers
// without ruling. For every reading of the rows (all rows, or header rows closed by a
// rule in the upper quarter and footer rows opened by one in the lower quarter) and
// the one reading of the columns with a stub at least eight line heights wide, it
// proposes one structure whose header rows and stub column are kept apart from the
// body, when the body's words are clearly narrower than the header's.

#include "Stages/Tables/Generators/TableStructureGenerator.h"

// One way of reading the rows or the columns: the split points (sorted by position),
// the index of the one closing the header rows at the top (or the stub at the left)
// and of the one opening the rows at the bottom (always -1 for columns); -1 for none.
struct SplitPointVariant {
    CSplitPointArray splitPoints;
    int firstHeaderIndex = -1;
    int lastHeaderIndex = -1;
};

class CDigitBodyTableStructureGenerator : public CTableStructureGenerator {
public:
    CDigitBodyTableStructureGenerator(const CRectangularArea& table, CExtractedImageObjects& objects,
                                      const CTableBandArray& rowBands, const CTableBandArray& columnBands,
                                      const CImageObjectList& lines, const CImageObjectList& additional, int h);

    void Generate(const CSplitPointArray& horz, const CSplitPointArray& vert, CTableStructureArray& out) override;

    // Header rows in a sorted array: on success the header and footer zones keep only
    // their rules and the indexes of the closing and opening rules are given.
    bool FindHeaderRows(CSplitPointArray& points, int& firstIndex, int& lastIndex) const;
    // A stub column at least 8h wide; its closing split point's index is given.
    bool FindStubColumn(CSplitPointArray& points, int& firstIndex) const;
    // The header words are at least 3/2 as wide as the body words and the body holds
    // at most three words a cell.
    bool CheckHeaderAndBodyWords(const CImageObjectList& tableLines, const CRectangularArea& body,
                                 const CSplitPointArray& horz, const CSplitPointArray& vert) const;
    // Adds the body's own column gaps to the points (sorted afterwards); the one at the
    // stub index may be replaced by the body's.
    void AddBodyVertSplitPoints(const CRectangularArea& body, const CImageObjectList& tableLines,
                                CSplitPointArray& points, int stubIndex) const;
    // A split point over the rectangle would cut the words of more than a quarter of
    // the regular lines it meets.
    static bool CutsText(const CImageObjectList& lines, const CRectangularArea& rect, int h);

protected:
    void AfterCuts(CTableStructure& structure) override;
    void AfterFinish(CTableStructure& structure) override;

private:
    CRectangularArea body;

    CTableStructurePtr BuildVariantStructure(const SplitPointVariant& rows, const SplitPointVariant& columns);
    void ExtractBodyVertSplitPoints(const CRectangularArea& body, const CImageObjectList& tableLines,
                                    CSplitPointArray& out) const;
    void SetHeaderCounts(CTableStructure& structure) const;
};
