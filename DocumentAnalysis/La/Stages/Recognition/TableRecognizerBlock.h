#pragma once

// A found or given table as the host's recogniser reads it: one recognition
// block per cell, or (the default) one per run of cells stacked in one column
// with equal parameters, the group's row positions handed to the lines
// extractor as row boundaries. After the run every cell receives its own
// recognised text: each recognised line goes to the first cell of its group
// whose bottom lies below the line's centre (the last cell when none does).
// The table's own store gives the blocks their grid lines (row and column
// separators of kind 0, when the table is ruled) and turns dotted separators
// standing inside a column into text objects (dot leaders read as dots).

#include <vector>

#include "Stages/Recognition/RecognizerBlock.h"
#include "Page/Results/LAText.h"

class IRecognitionStorePreparer;

class CTableRecognizerBlock : public CRecognizerBlockBase {
public:
    // node: the table of the text tree (not owned; its cells are reordered by
    // left column, then top row). Cell rectangles are page coordinates. The
    // table's area is prepared here into the table's own store.
    CTableRecognizerBlock(ILABlock* givenBlock, CLATextTable& node, IRecognitionStorePreparer& preparer,
                          Image::IImageDocument* document);
    ~CTableRecognizerBlock() override;

    bool IsTextBlock() const override { return false; }
    void MarkTextFlowEnd() override {}
    void Prepare(IRecognizerSession* session) override;
    void Finish() override;
    void CollectBlocks(OxObj::CArray<CRecognizerBlock*>& blocks) override;

    int GetGroupCount() const { return groups.Size(); }
    // The recognition block of a cell group (in recognition order).
    CRecognizerBlock& GetGroupBlock(int index) const { return *groups[index]->block; }
    // The objects made of dotted separators inside columns, shared by the cell blocks.
    const CImageObjectList& GetExtraObjects() const { return extraObjects; }
    // The page's preprocessing data (not counted), handed to every cell block.
    void SetPreprocessingData(CImagePreprocessingData* data) { preprocessingData = data; }

    // Which separators (ascending left edges, extraction coordinates) stand
    // inside a column rather than on one of its edges (ascending column edges,
    // the table's outer edges included): a separator within tolerance of an
    // edge is that edge's rule. Indexes into separators, in order.
    static std::vector<int> FindSeparatorsInsideColumns(const std::vector<CRectangularArea>& separators,
                                                        const std::vector<int>& edges, int tolerance);

private:
    struct CCellGroup {
        OxObj::CPtr<CRecognizerBlock> block;
        CLATextBlock node;
        OxObj::CArray<CLATextTableCell*> cells;
    };

    OxObj::CPtr<ILABlock> givenBlock;
    CLATextTable& table;
    IRecognitionStorePreparer& preparer;
    Image::IImageDocument* document;
    OxObj::CArray<CCellGroup*> groups;
    OxObj::CPtr<CImagesAndObjectsStore> store;
    CImageObjectList extraObjects;
    CImagePreprocessingData* preprocessingData = nullptr;

    void SortCells(OxObj::CArray<CLATextTableCell*>& cells);
    static bool ContinuesGroup(const CLATextTableCell& previous, const CLATextTableCell& next);
    void MakeHolder(const OxObj::CArray<CLATextTableCell*>& cells, bool withRowBoundaries);
    void DistributeLines(CCellGroup& group);
    void MakeObjectsFromDottedSeparators();
    void AddSeparators();
    void AddRowSeparators();
    void AddColumnSeparators();
    // The page band in the coordinates of the block's image, clipped to it; a
    // new host region of it, or null when nothing is left.
    static OxObj::CPtr<Image::IRegion> BandRegion(const CRecognizerBlock& block, OxObj::CRect band,
                                                  OxObj::CRect& mapped);
};
