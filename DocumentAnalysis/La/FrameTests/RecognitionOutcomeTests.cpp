// The recognition outcome on the host's layout blocks, the division of a
// recognition's progress, the order of the parts of a split page and the
// coverage of a region by content blocks.
#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "Frame/Analysis/LayoutQueries.h"
#include "Frame/Analysis/RecognitionOutcome.h"
#include "Frame/Analysis/RecognitionProgress.h"
#include "RecognitionTestSupport.h"
#include "Page/Results/OperationHelpers.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// A 300 x 100 table of three cells side by side.
CPtr<ILATableBlock> ThreeCellTable() {
    CPtr<ILATableBlock> table = BlockAt<ILATableBlock>(u"LATableBlock", CRect(0, 0, 300, 100));
    // The grid takes separator positions, so one row needs two entries (0 and 100) and three
    // columns need four (0, 100, 200, 300).
    OxObj::CArray<int> rows;
    rows.Add(0);
    rows.Add(100);
    OxObj::CArray<int> columns;
    for (int x = 0; x <= 300; x += 100) {
        columns.Add(x);
    }
    table->SetGrid(rows, columns);
    // Cells are placed in grid steps, not pixels: column 1 gives CRect(1, 0, 2, 1), which the grid
    // maps to x 100 to 200. The grid therefore has to be set to match these cells.
    for (int column = 0; column < 3; column++) {
        table->GetCells()->AddCell(CRect(column, 0, column + 1, 1));
    }
    return table;
}

// Appends one line at the end of the text and fills it character by character. Each char is
// widened on its own, so the helper suits plain ASCII only.
void AddLine(IHostText* text, const char* characters) {
    text->InsertEmptyLine(CTextPosition{text->GetLineCount(), 0});
    CPtr<ICharParams> params = OxObj::CreateObject<ICharParams>(u"CharParams");
    for (const char* c = characters; *c != 0; c++) {
        // The line count has already grown by one here, so count - 1 is the line just inserted.
        text->GetLine(text->GetLineCount() - 1)->AddChar(static_cast<WCHAR>(*c), params.Get(), 0);
    }
}

// A table node over the host table with one cell node per (state, lines).
struct CCellState {
    // In the cases below 0 stands for an unread cell, while 1 and 2 both stand for a read one;
    // they differ in how a cell without lines counts.
    int State;
    int Lines;
};

// The node is linked to the host table so that ApplyRecognitionState can write the status there.
// The caller hangs the returned node into a CTextTree.
CLATextTable* TableNode(ILATableBlock* host, std::initializer_list<CCellState> cells) {
    auto* node = new CLATextTable;
    node->SetRecognitionHostTable(host);
    int column = 0;
    for (const CCellState& cell : cells) {
        CPtr<IBlockPreprocessingParams> blockParams =
                OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
        // Cell nodes use the same grid steps as ThreeCellTable, starting at column 0. Two states
        // thus describe the first two of the three host cells.
        auto* cellNode = new CLATextTableCell(CRect(column, 0, column + 1, 1), blockParams.Get(),
                                              EngineHost::Testing::ParamsOf({"English"}).Get());
        column++;
        node->AddLast(cellNode);
        cellNode->GetRecognizedText()->SetState(cell.State);
        for (int i = 0; i < cell.Lines; i++) {
            cellNode->GetRecognizedText()->InsertLine(i);
        }
    }
    return node;
}

} // namespace

TEST(RecognitionOutcome, TableStatusFollowsItsCells) {
    struct Case {
        const char* name;
        std::initializer_list<CCellState> cells;
        int status;
    };
    // Status 2 needs every cell node read, which an empty table fulfils trivially. With an unread
    // cell the status is 1 if another cell counts as read, otherwise 0. State 1 counts even
    // without lines, but state 2 needs at least one line: {2, 0} beside an unread cell gives 0,
    // {2, 1} gives 1.
    const Case cases[] = {
            {"every cell read", {{1, 1}, {1, 0}}, 2},
            {"one cell unread, one read", {{0, 0}, {1, 0}}, 1},
            {"one cell unread, one read with nothing on it", {{0, 0}, {2, 0}}, 0},
            {"one cell unread, one read with lines", {{0, 0}, {2, 1}}, 1},
            {"no cells", {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table and tree for each case keep a status written by one case from satisfying the
        // next.
        CPtr<ILATableBlock> table = ThreeCellTable();
        CTextTree tree;
        tree.AddLast(TableNode(table.Get(), c.cells));
        ApplyRecognitionState(tree);
        EXPECT_EQ(table->GetStatus(), c.status);
    }
}

TEST(RecognitionOutcome, TextBlockTakesTheStateOfItsText) {
    CPtr<ILATextBlock> block = BlockAt<ILATextBlock>(u"LATextBlock", CRect(0, 0, 100, 50));
    CTextTree tree;
    auto* node = new CLATextBlock;
    node->SetRecognitionHostBlock(block.Get());
    tree.AddLast(node);
    // Unlike a table, a text block combines nothing: the 1 set on the node's text is expected
    // unchanged on the host block.
    node->GetRecognizedText()->SetState(1);
    ApplyRecognitionState(tree);
    EXPECT_EQ(block->GetStatus(), 1);
    // A node of neither kind is a broken tree.
    tree.AddLast(new CTextTree);
    EXPECT_EQ(InternalErrorSourceOf([&] { ApplyRecognitionState(tree); }), "DocumentAnalyzerManager");
}

TEST(RecognitionOutcome, PictureCellsBecomeRasterPictures) {
    CPtr<ILATableBlock> table = ThreeCellTable();
    ITableCellList* cells = table->GetCells();
    ASSERT_EQ(cells->GetCount(), 3);
    for (int i = 0; i < 3; i++) {
        AddLine(cells->GetItem(i)->GetText(), "text");
    }
    // Bit 0x1 of the attributes marks a cell as a picture. Cells 0 and 2 get it and cell 1 stays
    // text, so the first conversion meets a mixed table.
    cells->GetItem(0)->ModifyAttributes(0, 0x1);
    cells->GetItem(2)->ModifyAttributes(0, 0x1);
    // The status is fixed at 0 beforehand, so the check after the first conversion shows that a
    // table with a text cell left keeps its status.
    table->SetStatus(0);
    CLABlockArray written;
    written.Add(OxObj::CPtr<ILABlock>(table.Get()));
    ConvertPictureCells(written);
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        IHostText* text = cells->GetItem(i)->GetText();
        // The old text must be replaced, not added to: a single line remains, and the picture is
        // its only item.
        ASSERT_EQ(text->GetLineCount(), 1);
        ASSERT_EQ(text->GetLine(0)->GetItemCount(), 1);
        auto* picture = dynamic_cast<ILARasterPicture*>(text->GetLine(0)->GetObject(0));
        ASSERT_NE(picture, nullptr);
        // The picture lies in page pixels, although the cell was given in grid steps: cell 2
        // yields (200, 0, 300, 100).
        EXPECT_EQ(picture->GetRectObject()->GetRect(), CRect(i * 100, 0, i * 100 + 100, 100));
    }
    EXPECT_EQ(cells->GetItem(1)->GetText()->GetPlainText(), OxObj::CUnicodeString(u"text"));
    EXPECT_EQ(table->GetStatus(), 0);
    // Every cell a picture: the table is done.
    cells->GetItem(1)->ModifyAttributes(0, 0x1);
    // Cells 0 and 2 are still marked and already hold pictures, so this second pass also runs over
    // converted cells.
    ConvertPictureCells(written);
    EXPECT_EQ(table->GetStatus(), 2);
}

TEST(RecognitionOutcome, PicturesThatNoTextMeetsLoseTheirMark) {
    CPtr<IAnalysisPage> page = CreateTestPage();
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    blocks->RemoveAll();
    CPtr<ILABlock> isolated = BlockAt<ILABlock>(u"LAPictureBlock", CRect(0, 0, 50, 50));
    CPtr<ILABlock> touched = BlockAt<ILABlock>(u"LAPictureBlock", CRect(100, 0, 150, 50));
    CPtr<ILATableBlock> table = ThreeCellTable();
    // The table now starts at x = 140 and overlaps the touched picture, which ends at 150, by ten
    // pixels. The isolated picture ends at 50 and meets nothing.
    table->GetRegion()->SetRect(CRect(140, 0, 300, 100));
    // The cast gives the braced list a single element type, without which the loop could not
    // deduce it.
    for (ILABlock* block : {isolated.Get(), touched.Get(), static_cast<ILABlock*>(table.Get())}) {
        blocks->InsertAt(blocks->GetCount(), block);
    }
    isolated->ModifyAttributes(0, 0x1);
    touched->ModifyAttributes(0, 0x1);
    // A nonzero status on a picture lets the reset further down show that it leaves pictures as
    // they are.
    isolated->SetStatus(1);
    MarkIsolatedPictures(page->GetLayout());
    EXPECT_EQ(isolated->GetAttributes() & 0x1, 0u);
    EXPECT_EQ(touched->GetAttributes() & 0x1, 0x1u);
    // A reset for recognition leaves pictures alone and clears the rest.
    table->SetStatus(2);
    AddLine(table->GetCells()->GetItem(0)->GetText(), "old");
    // The table has to lose both its status, 2 to 0, and the line in its first cell, while the
    // picture keeps its status of 1.
    ResetBlocksForRecognition(CopyBlockList(blocks));
    EXPECT_EQ(isolated->GetStatus(), 1);
    EXPECT_EQ(table->GetStatus(), 0);
    EXPECT_EQ(table->GetCells()->GetItem(0)->GetText()->GetLineCount(), 0);
}

TEST(RecognitionOutcome, MergedLineBlocksHandTheirTextToTheirBlock) {
    CPtr<ILATextBlock> target = BlockAt<ILATextBlock>(u"LATextBlock", CRect(0, 0, 100, 100));
    CPtr<ILATextBlock> first = BlockAt<ILATextBlock>(u"LATextBlock", CRect(0, 0, 100, 50));
    CPtr<ILATextBlock> second = BlockAt<ILATextBlock>(u"LATextBlock", CRect(0, 50, 100, 100));
    CPtr<ILATextBlock> alone = BlockAt<ILATextBlock>(u"LATextBlock", CRect(200, 0, 300, 100));
    AddLine(first->GetText(), "one");
    AddLine(second->GetText(), "two");
    CMergedBlockMap map;
    // Two entries share the target as key, so the map must keep duplicates; with unique keys the
    // second line block would be dropped and its text lost.
    map.emplace(target.Get(), OxObj::CPtr<ILABlock>(first.Get()));
    map.emplace(target.Get(), OxObj::CPtr<ILABlock>(second.Get()));
    CLABlockArray blocks;
    blocks.Add(OxObj::CPtr<ILABlock>(target.Get()));
    blocks.Add(OxObj::CPtr<ILABlock>(alone.Get()));
    MergeMappedBlockTexts(blocks, map);
    // The texts are joined with a line break between them, the upper block's first. They are moved
    // rather than copied, which leaves the source block without lines.
    EXPECT_EQ(target->GetText()->GetPlainText(), OxObj::CUnicodeString(u"one\ntwo"));
    EXPECT_EQ(first->GetText()->GetLineCount(), 0);
    EXPECT_EQ(target->GetStatus(), 2);
    // A block without an entry in the map has nothing to merge but is still marked as done.
    EXPECT_EQ(alone->GetStatus(), 2);
}

TEST(RecognitionOutcome, OnlyBlocksMadeFromFoundBlocksLeaveAfterSynthesis) {
    CPtr<IAnalysisPage> page = CreateTestPage();
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    blocks->RemoveAll();
    CPtr<ILATextBlock> given = BlockAt<ILATextBlock>(u"LATextBlock", CRect(0, 0, 100, 50));
    CPtr<ILATextBlock> written = BlockAt<ILATextBlock>(u"LATextBlock", CRect(0, 60, 100, 100));
    blocks->InsertAt(0, given.Get());
    blocks->InsertAt(1, written.Get());
    CPtr<CFoundTextBlock> found(new CFoundTextBlock(Rgn::CRegion(CRect(0, 60, 100, 100)), 0, false, false));
    CTextTree tree;
    auto* givenNode = new CLATextBlock;
    // The two nodes differ in their links: this one has only a recognition host block, whereas the
    // other has a found block and the host block made from it.
    givenNode->SetRecognitionHostBlock(given.Get());
    auto* writtenNode = new CLATextBlock;
    writtenNode->SetFoundBlock(found.Get());
    writtenNode->SetHostBlock(written.Get());
    tree.AddLast(givenNode);
    tree.AddLast(writtenNode);
    // Both nodes are synthesized, so the flag alone cannot decide which block is removed.
    givenNode->SetSynthesized(true);
    writtenNode->SetSynthesized(true);
    CLABlockArray list;
    list.Add(OxObj::CPtr<ILABlock>(written.Get()));
    RemoveSynthesizedBlocks(tree, page->GetLayout(), list);
    // Removal has to reach three places together: the page layout, the caller's list and the text
    // tree. A block left in one of them would be out of step with the others.
    ASSERT_EQ(blocks->GetCount(), 1);
    EXPECT_EQ(blocks->GetItem(0), static_cast<ILABlock*>(given.Get()));
    EXPECT_EQ(list.Size(), 0);
    EXPECT_EQ(tree.GetChildCount(), 1);
}

TEST(RecognitionOutcome, ABlockHoldingTheSynthesizedTextStaysAfterSynthesis) {
    CPtr<IAnalysisPage> page = CreateTestPage();
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    blocks->RemoveAll();
    CPtr<ILATextBlock> written = BlockAt<ILATextBlock>(u"LATextBlock", CRect(0, 60, 100, 100));
    blocks->InsertAt(0, written.Get());
    // The host's synthesis wrote the reading into the block.
    AddLine(written->GetText(), "read");
    CPtr<CFoundTextBlock> found(new CFoundTextBlock(Rgn::CRegion(CRect(0, 60, 100, 100)), 0, false, false));
    CTextTree tree;
    auto* node = new CLATextBlock;
    // The links and the flag are those of the node removed in the previous test. Only the text in
    // the host block differs, and it keeps the block in the layout, the list and the tree.
    node->SetFoundBlock(found.Get());
    node->SetHostBlock(written.Get());
    node->SetSynthesized(true);
    tree.AddLast(node);
    CLABlockArray list;
    list.Add(OxObj::CPtr<ILABlock>(written.Get()));
    RemoveSynthesizedBlocks(tree, page->GetLayout(), list);
    ASSERT_EQ(blocks->GetCount(), 1);
    EXPECT_EQ(written->GetText()->GetPlainText(), OxObj::CUnicodeString(u"read"));
    EXPECT_EQ(list.Size(), 1);
    EXPECT_EQ(tree.GetChildCount(), 1);
}

TEST(RecognitionProgress, SlicesOfARecognition) {
    CProgressSlice analysis;
    CProgressSlice recognition;
    CProgressSlice final;
    // With an analysis step the range divides at 13 and 94. Without one, the analysis slice is
    // empty and recognition starts at 0, but the final slice stays at 94 to 100. Neighbouring
    // slices share their border, so progress has no gap.
    SplitRecognitionProgress(0, 100, true, analysis, recognition, final);
    EXPECT_EQ(analysis, (CProgressSlice{0, 13}));
    EXPECT_EQ(recognition, (CProgressSlice{13, 94}));
    EXPECT_EQ(final, (CProgressSlice{94, 100}));
    SplitRecognitionProgress(0, 100, false, analysis, recognition, final);
    EXPECT_EQ(analysis, (CProgressSlice{0, 0}));
    EXPECT_EQ(recognition, (CProgressSlice{0, 94}));
    EXPECT_EQ(final, (CProgressSlice{94, 100}));

    struct Case {
        const char* name;
        CProgressSlice range;
        std::initializer_list<int> weights;
        std::initializer_list<CProgressSlice> parts;
    };
    // Each share is rounded down and the last part takes whatever remains. For 13 to 94 the width
    // is 81 and the weights sum to 6: 81 * 3 / 6 gives 40 (to 53), 81 * 1 / 6 gives 13 (to 66),
    // and the last part runs to 94. When all weights are zero, the last part gets the whole range.
    const Case cases[] = {
            {"3 and 1 blocks, no extra", {0, 100}, {3, 1, 0}, {{0, 75}, {75, 100}, {100, 100}}},
            {"no blocks at all", {0, 100}, {0, 0, 0}, {{0, 0}, {0, 0}, {0, 100}}},
            {"3 and 1 blocks, 2 given", {13, 94}, {3, 1, 2}, {{13, 53}, {53, 66}, {66, 94}}},
            {"given blocks only", {0, 94}, {0}, {{0, 94}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OxObj::CArray<int> weights;
        for (int w : c.weights) {
            weights.Add(w);
        }
        OxObj::CArray<CProgressSlice> parts;
        SplitProgressByWeights(c.range, weights, parts);
        // The count is asserted first because the loop below indexes parts by the expected
        // entries.
        ASSERT_EQ(parts.Size(), static_cast<int>(c.parts.size()));
        int i = 0;
        for (const CProgressSlice& expected : c.parts) {
            EXPECT_EQ(parts[i].From, expected.From) << i;
            EXPECT_EQ(parts[i].To, expected.To) << i;
            i++;
        }
    }
}

TEST(LayoutQueries, SplitPagesComeInReadingOrder) {
    const CRect page(0, 0, 2400, 1700);
    const CRect left(0, 0, 1200, 1700);
    const CRect right(1200, 0, 2400, 1700);
    struct Case {
        const char* name;
        int orientation;
        const char* language;
        int kind;
        bool vertical;
        std::initializer_list<CRect> parts;
    };
    // Hebrew puts the right half first, and turning the page upside down reverses that again.
    // Japanese does so only when the text is vertical. The cut at 1200 is an x for SK_Vertical and
    // a y for SK_Horizontal; with SK_None the page comes back whole, whatever the language or
    // orientation.
    const Case cases[] = {
            {"upright, English", 0, "English", SK_Vertical, false, {left, right}},
            {"upright, Hebrew", 0, "Hebrew", SK_Vertical, false, {right, left}},
            {"upside down, Hebrew", 3, "Hebrew", SK_Vertical, false, {left, right}},
            {"Japanese with vertical text", 0, "Japanese", SK_Vertical, true, {right, left}},
            {"Japanese without vertical text", 0, "Japanese", SK_Vertical, false, {left, right}},
            {"one above the other",
             0,
             "English",
             SK_Horizontal,
             false,
             {CRect(0, 0, 2400, 1200), CRect(0, 1200, 2400, 1700)}},
            {"not split", 2, "Hebrew", SK_None, false, {page}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OxObj::CArray<CRect> output;
        OrderSplitPages(c.orientation, page, 1200, EngineHost::Testing::ParamsOf({c.language}).Get(), c.kind,
                        c.vertical, output);
        ASSERT_EQ(output.Size(), static_cast<int>(c.parts.size()));
        int i = 0;
        for (const CRect& expected : c.parts) {
            EXPECT_EQ(output[i++], expected);
        }
    }
    OxObj::CArray<CRect> output;
    // A kind of 5 is none of those used above. It must raise an internal error and leave the
    // output empty, not fall back to the whole page.
    EXPECT_EQ(InternalErrorSourceOf([&] { OrderSplitPages(0, page, 1200, nullptr, 5, false, output); }),
              "DocumentAnalyzerManager");
    EXPECT_EQ(output.Size(), 0);
}

TEST(LayoutQueries, ARegionIsCoveredByNineTenthsOfAContentBlock) {
    // A region of 1000 pixels: 100 x 10.
    const Rgn::CRegion region(CRect(0, 0, 100, 10));
    struct Case {
        const char* name;
        std::initializer_list<CRect> block;
        int textType;
        bool covered;
    };
    // The limit is inclusive: 89 * 10 + 1 * 9 = 899 pixels fall short, while 90 * 10 = 900
    // suffice. The last block covers all 1000 pixels, yet its text type 7 keeps it from counting.
    const Case cases[] = {
            {"899 pixels", {CRect(0, 0, 89, 10), CRect(89, 0, 90, 9)}, 0, false},
            {"900 pixels", {CRect(0, 0, 90, 10)}, 0, true},
            {"text inside a picture", {CRect(0, 0, 100, 10)}, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPtr<ILATextBlock> block = OxObj::CreateObject<ILATextBlock>(u"LATextBlock");
        // The region is put together from rectangles because the 899 pixel shape is not a
        // rectangle itself.
        for (const CRect& rect : c.block) {
            block->GetRegion()->AddRect(rect);
        }
        block->SetTextType(c.textType);
        CLABlockArray blocks;
        blocks.Add(OxObj::CPtr<ILABlock>(block.Get()));
        EXPECT_EQ(IsRegionCoveredByBlock(region, blocks), c.covered);
    }
}
