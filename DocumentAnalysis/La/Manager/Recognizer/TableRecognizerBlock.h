#pragma once

// A found or given table as the host's recogniser reads it: one recognition
// block per cell, or (the default) one per run of cells stacked in one column
// with equal parameters, the group's row positions handed to the lines
// extractor as row boundaries. After the run every cell receives its own
// recognised text: each recognised line goes to the first cell of its group
// whose bottom lies below the line's centre (the last cell when none does).

#include "Manager/Recognizer/RecognizerBlock.h"
#include "Src/Results/LAText.h"

class IRecognitionStorePreparer;

class CTableRecognizerBlock : public CRecognizerBlockBase {
public:
    // node: the table of the text tree (not owned; its cells are reordered by
    // left column, then top row). Cell rectangles are page coordinates.
    CTableRecognizerBlock(ILABlock* givenBlock, CLATextTable& node, IRecognitionStorePreparer& preparer,
                          Image::IImageDocument* document);
    ~CTableRecognizerBlock() override;

    bool IsTextBlock() const override { return false; }
    void MarkTextFlowEnd() override {}
    void Prepare(IRecognizerSession* session) override;
    void Finish() override;
    void CollectBlocks(OxObj::CArray<CRecognizerBlock*>& blocks) override;

    int GetGroupCount() const { return groups.Size(); }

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

    void SortCells(OxObj::CArray<CLATextTableCell*>& cells);
    static bool ContinuesGroup(const CLATextTableCell& previous, const CLATextTableCell& next);
    void MakeHolder(const OxObj::CArray<CLATextTableCell*>& cells, bool withRowBoundaries);
    void DistributeLines(CCellGroup& group);
};
