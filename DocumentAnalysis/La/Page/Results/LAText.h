// The text tree: the library's record of what went to recognition and what
// came back. One node per text block and per table, one child per table
// cell; every text-carrying node owns the host "RecognizerText" that the
// host's recogniser fills, and its text statistics once collected.
#pragma once

#include "Page/Results/FoundTableBlock.h"
#include "Host/Blocks.h"
#include "Host/Text.h"
#include "OxObj/Array.h"
#include "OxObj/Tree.h"

class CFoundTextBlock;

// Fourteen counters of recognised text: 0-2 the sums of the variants' three
// scores, 3 characters, 4 first-kind words, 5 second-kind words, 6 other-kind
// words, 7 marked words, 8 long marked words, 9 words with variant attribute
// 0x1, 10 words, 11 the sum of (confidence - 55) and 12 the number of the
// characters outside the punctuation set, 13 long first-kind words.
struct CTextStatistics {
    static constexpr int Count = 14;
    int Values[Count] = {};

    void Copy(const CTextStatistics& other);
    void Add(const CTextStatistics& other);
    // Whether the text is read well enough to decide the orientation by it.
    bool IsReliable() const;
};

// The statistics of one recognised line: the sum over its words.
CTextStatistics CollectRecognizedLineStatistics(IRecognizedLine* line);

class CLeafTree : public OxObj::CTree<CLeafTree> {
public:
    // The first leaf below the node; null when the node has no children.
    CLeafTree* GetFirstLeaf();
    // The next leaf after this leaf below stop (internal error on a node with
    // children, "LeafTree"); null at the end.
    CLeafTree* GetNextLeaf(CLeafTree* stop);
    int GetChildCount() const { return NumberOfChildren(); }
};

class CTextTree : public CLeafTree {
public:
    ~CTextTree() override = default;
    // 0 the root, 1 a text block, 2 a table, 3 a table cell.
    virtual int GetKind() const { return 0; }
};

class CLATextBlockBase : public CTextTree {
public:
    // Creates the node's "RecognizerText" under the caller's memory manager.
    CLATextBlockBase();

    IRecognizerText* GetRecognizedText() const { return recognizedText.Get(); }
    void SetRecognizedText(IRecognizerText* text) { recognizedText = text; }
    bool IsSynthesized() const { return synthesized; }
    void SetSynthesized(bool value) { synthesized = value; }

    // Fills one record per line of the recognised text and their sum.
    void CollectLineStatistics();
    const CTextStatistics& GetStatistics() const { return statistics; }
    const OxObj::CArray<CTextStatistics>& GetLineStatistics() const { return lineStatistics; }

private:
    OxObj::CPtr<IRecognizerText> recognizedText;
    bool synthesized = false;
    CTextStatistics statistics;
    OxObj::CArray<CTextStatistics> lineStatistics;
};

class CLATextBlock : public CLATextBlockBase {
public:
    int GetKind() const override { return 1; }

    void SetRecognitionHostBlock(ILATextBlock* block);
    void SetFoundBlock(CFoundTextBlock* block);
    void SetHostBlock(ILATextBlock* block);
    IHostText* GetHostBlockText() const;

    ILATextBlock* GetHostBlock() const { return hostBlock.Get(); }
    CFoundTextBlock* GetFoundBlock() const { return foundBlock.Get(); }
    int GetOrigin() const { return origin; }

private:
    OxObj::CPtr<ILATextBlock> hostBlock;
    OxObj::CPtr<CFoundTextBlock> foundBlock;
    int origin = 0;
};

class CLATextTableCell;

class CLATextTable : public CTextTree {
public:
    int GetKind() const override { return 2; }

    void SetRecognitionHostTable(ILATableBlock* table);
    void SetFoundTable(CFoundTableBlock* table);
    void SetHostTable(ILATableBlock* table);
    ILATableBlock* GetHostTable() const { return hostTable.Get(); }
    CFoundTableBlock* GetFoundTable() const { return foundTable.Get(); }
    int GetOrigin() const { return origin; }

    // Boundaries never decrease (internal error otherwise).
    void AddColumnBoundary(int x);
    void AddRowBoundary(int y);
    const OxObj::CArray<int>& GetColumnBoundaries() const { return columns; }
    const OxObj::CArray<int>& GetRowBoundaries() const { return rows; }
    OxObj::CRect GetRect() const;
    OxObj::CRect GetCellRect(const OxObj::CRect& grid) const;

    // Adds the cell's statistics to the table's; the cell must be a child.
    void AddCellStatistics(const CLATextTableCell& cell);
    const CTextStatistics& GetStatistics() const { return statistics; }

private:
    OxObj::CPtr<ILATableBlock> hostTable;
    OxObj::CPtr<CFoundTableBlock> foundTable;
    int origin = 0;
    OxObj::CArray<int> columns;
    OxObj::CArray<int> rows;
    CTextStatistics statistics;
};

class CLATextTableCell : public CLATextBlockBase {
public:
    // grid: left column, top row, right column, bottom row indexes. Null
    // parameter objects are internal errors.
    CLATextTableCell(const OxObj::CRect& grid, IBlockPreprocessingParams* blockParams, IRecognizerParams* textParams);
    int GetKind() const override { return 3; }

    void SetRecognitionHostCell(ITableCell* cell);
    void SetFoundCell(CFoundTableCell* cell);
    void SetHostCell(ITableCell* cell);
    IHostText* GetHostCellText() const;

    const OxObj::CRect& GetGridRect() const { return grid; }
    ITableCell* GetHostCell() const { return hostCell.Get(); }
    CFoundTableCell* GetFoundCell() const { return foundCell.Get(); }
    IBlockPreprocessingParams* GetBlockParams() const { return blockParams.Get(); }
    IRecognizerParams* GetTextParams() const { return textParams.Get(); }

private:
    OxObj::CPtr<IRecognizerParams> textParams;
    OxObj::CPtr<IBlockPreprocessingParams> blockParams;
    OxObj::CPtr<ITableCell> hostCell;
    OxObj::CPtr<CFoundTableCell> foundCell;
    OxObj::CRect grid;
};

// The union of the word rectangles of a recognised line (no words: internal error).
OxObj::CRect GetRecognizedTextRect(IRecognizedLine* line);
// The union of the character rectangles of the word's best variant, leaving
// out characters with flag 0x40.
OxObj::CRect GetRecognizedWordRect(IRecognizedWord* word);
