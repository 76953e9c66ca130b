// Pages drawn at 300 dpi through the page-layout analysis of LA.so, as the host
// (and la-host) runs it: the tables of a page come out as table blocks with their
// grid and cells, and a page of plain text gives none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "Host/Blocks.h"
#include "Lingotab/LanguageIds.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "Page/Results/OperationHelpers.h"
#include "RecognitionTestSupport.h"

namespace {

using EngineHost::Testing::CTextDrawing;
using OxObj::CPtr;
using OxObj::CRect;

const int pageWidth = 2400;
const int pageHeight = 2400;
// 11 points at 300 dpi; the drawing puts one line every one and a half sizes.
const int letterSize = 46;

struct CTableFound {
    CRect rect;
    int rows = 0;
    int columns = 0;
    std::vector<CRect> cells;
    std::vector<bool> inverted;
    std::vector<int> rotations;
    std::vector<int> rowPositions;
};

CTableFound ReadTable(ILATableBlock* table) {
    CTableFound found;
    found.rect = table->GetRegion()->GetBoundingRect();
    found.rows = table->GetHorizontalLines()->GetCount() - 1;
    found.columns = table->GetVerticalLines()->GetCount() - 1;
    for (int r = 0; r < table->GetHorizontalLines()->GetCount(); r++) {
        found.rowPositions.push_back(table->GetHorizontalLines()->GetItem(r)->GetPosition());
    }
    for (int c = 0; c < table->GetCells()->GetCount(); c++) {
        ITableCell* cell = table->GetCells()->GetItem(c);
        found.cells.push_back(cell->GetGridRect());
        found.inverted.push_back(cell->GetProperties()->IsInverted());
        found.rotations.push_back(cell->GetProperties()->GetRotation());
    }
    return found;
}

CPtr<IPageProcessingParams> LayoutParams() {
    // Tables are searched for, as la-host and a conversion ask.
    return EnglishPageParams(0x8);
}

struct CPageFound {
    std::vector<CTableFound> tables;
    std::vector<CRect> texts;
};

// A page of text and black boxes (the rules).
class CDrawnPage {
public:
    void Text(int left, int top, std::vector<std::string> lines) {
        CTextDrawing drawing;
        drawing.Lines = std::move(lines);
        drawing.Left = left;
        drawing.Top = top;
        drawing.Size = letterSize;
        texts.push_back(drawing);
    }
    // A paragraph of running text over most of the width; gives the bottom of its last line.
    int Paragraph(int top, int lineCount, int left = 200) {
        static const char* const sentences[] = {"The quick brown fox jumps over the lazy dog again and again",
                                                "Pack my box with five dozen liquor jugs before the night ends",
                                                "How vexingly quick daft zebras jump when the wind blows hard",
                                                "Sphinx of black quartz judge my vow and keep every promise"};
        std::vector<std::string> lines;
        for (int i = 0; i < lineCount; i++) {
            lines.push_back(sentences[i % 4]);
        }
        Text(left, top, lines);
        return top + lineCount * letterSize * 3 / 2;
    }
    void Grid(const std::vector<int>& xs, const std::vector<int>& ys) {
        for (int y : ys) {
            boxes.emplace_back(xs.front() - 2, y - 2, xs.back() + 2, y + 2);
        }
        for (int x : xs) {
            boxes.emplace_back(x - 2, ys.front() - 2, x + 2, ys.back() + 2);
        }
    }

    CPtr<IAnalysisPage> Page() const {
        return EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(pageWidth, pageHeight, texts, boxes).Get());
    }
    // The page as a scan in black and white only: the drawing's black-and-white layer.
    CPtr<IAnalysisPage> BlackAndWhitePage() const {
        CPtr<Image::IImageDocument> drawn = EngineHost::Testing::DrawTextPage(pageWidth, pageHeight, texts, boxes);
        CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
        CPtr<Image::IImageDocument> document;
        services->CreateDocumentOfImage(document, drawn->GetImage(), u"");
        return EngineHost::CreatePage(document.Get());
    }

    // With cellOrientation the analysis also decides how the text of each cell is turned.
    CPageFound Analyse(bool cellOrientation = false) const {
        CPtr<IAnalysisPage> page = Page();
        CPtr<IDocumentAnalyzer> analyzer = CreateDocumentAnalyzer();
        CPtr<IPageProcessingParams> params = LayoutParams();
        if (cellOrientation) {
            params->GetTableParams()->ModifyAttributes(0, 0x8);
        }
        int flags = 0;
        analyzer->AnalyzeLayout(page.Get(), params.Get(), &flags, nullptr);
        CPageFound found;
        ILABlockList* blocks = page->GetLayout()->GetBlocks();
        for (int i = 0; i < blocks->GetCount(); i++) {
            ILABlock* block = blocks->GetItem(i);
            if (auto* table = dynamic_cast<ILATableBlock*>(block)) {
                found.tables.push_back(ReadTable(table));
            } else if (IsTextBlock(block)) {
                found.texts.push_back(block->GetRegion()->GetBoundingRect());
            }
        }
        return found;
    }

    std::vector<CTextDrawing> texts;
    std::vector<CRect> boxes;
};

// A ruled grid of four rows and three columns with a word or a number in every cell;
// with a dark header the first row is a black bar with white words.
void DrawRuledTable(CDrawnPage& page, int top, bool darkHeader = false) {
    const std::vector<int> xs = {300, 900, 1400, 1900};
    std::vector<int> ys;
    for (int row = 0; row <= 4; row++) {
        ys.push_back(top + row * 100);
    }
    page.Grid(xs, ys);
    if (darkHeader) {
        page.boxes.emplace_back(xs.front(), ys[0], xs.back(), ys[1]);
    }
    const char* const cells[4][3] = {
            {"Region", "Sales", "Profit"}, {"North", "1250", "310"}, {"South", "980", "205"}, {"West", "1420", "388"}};
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < 3; column++) {
            page.Text(xs[column] + 40, ys[row] + 18, {cells[row][column]});
            page.texts.back().White = darkHeader && row == 0;
        }
    }
}

// Every grid position of the table is covered by exactly one cell.
bool CellsTileTheGrid(const CTableFound& table) {
    for (int row = 0; row < table.rows; row++) {
        for (int column = 0; column < table.columns; column++) {
            int covering = 0;
            for (const CRect& cell : table.cells) {
                covering += cell.left <= column && column < cell.right && cell.top <= row && row < cell.bottom;
            }
            if (covering != 1) {
                return false;
            }
        }
    }
    return true;
}

// A grid of rows x columns, one cell at every grid position.
void ExpectOneCellPerPosition(const CTableFound& table, int rows, int columns) {
    EXPECT_EQ(table.rows, rows);
    EXPECT_EQ(table.columns, columns);
    EXPECT_EQ(static_cast<int>(table.cells.size()), rows * columns);
    EXPECT_TRUE(CellsTileTheGrid(table));
}

} // namespace

TEST(TablePage, ARuledTableBetweenTwoParagraphsIsOneTableBlockWithItsCells) {
    CDrawnPage page;
    const int after = page.Paragraph(200, 4);
    DrawRuledTable(page, after + 80);
    page.Paragraph(after + 80 + 400 + 100, 4);
    const CPageFound found = page.Analyse();
    ASSERT_EQ(found.tables.size(), 1u);
    const CTableFound& table = found.tables[0];
    ExpectOneCellPerPosition(table, 4, 3);
    EXPECT_NEAR(table.rect.left, 300, 30);
    EXPECT_NEAR(table.rect.right, 1900, 30);
    EXPECT_NEAR(table.rect.top, after + 80, 30);
    EXPECT_NEAR(table.rect.bottom, after + 480, 30);
    // The paragraphs above and below stay text.
    int above = 0;
    int below = 0;
    for (const CRect& text : found.texts) {
        above += text.bottom <= table.rect.top;
        below += text.top >= table.rect.bottom;
    }
    EXPECT_GE(above, 1);
    EXPECT_GE(below, 1);
}

TEST(TablePage, AnUnruledTableOfFiguresInAColumnIsATableBlock) {
    CDrawnPage page;
    const int after = page.Paragraph(200, 3);
    const char* const labels[] = {"Wheat", "Barley", "Oats", "Maize", "Rye", "Millet", "Sorghum"};
    const char* const figures[][3] = {{"1204", "1310", "1288"}, {"877", "905", "921"}, {"402", "388", "415"},
                                      {"2210", "2305", "2380"}, {"151", "149", "160"}, {"96", "102", "99"},
                                      {"640", "655", "671"}};
    const int top = after + 100;
    for (int row = 0; row < 7; row++) {
        const int y = top + row * 80;
        page.Text(500, y, {labels[row]});
        for (int column = 0; column < 3; column++) {
            page.Text(1000 + column * 300, y, {figures[row][column]});
        }
    }
    page.Paragraph(top + 7 * 80 + 100, 3);
    const CPageFound found = page.Analyse();
    ASSERT_EQ(found.tables.size(), 1u);
    const CTableFound& table = found.tables[0];
    ExpectOneCellPerPosition(table, 7, 4);
}

TEST(TablePage, ACaptionAboveATableStaysTextOutsideTheTable) {
    CDrawnPage page;
    page.Text(300, 200, {"Table 1. Sales and profit by region"});
    DrawRuledTable(page, 320);
    const CPageFound found = page.Analyse();
    ASSERT_EQ(found.tables.size(), 1u);
    const CTableFound& table = found.tables[0];
    EXPECT_EQ(table.rows, 4);
    EXPECT_EQ(table.columns, 3);
    EXPECT_GE(table.rect.top, 300);
    bool caption = false;
    for (const CRect& text : found.texts) {
        caption = caption || (text.top < 300 && text.bottom <= table.rect.top + 5 && text.left < 400);
    }
    EXPECT_TRUE(caption);
}

TEST(TablePage, PlainTwoColumnTextHoldsNoTable) {
    CDrawnPage page;
    static const char* const words[] = {"The quick brown fox jumps over", "the lazy dog while the farmer",
                                        "sleeps under an old oak tree", "and dreams of a rich harvest"};
    std::vector<std::string> lines;
    for (int line = 0; line < 24; line++) {
        lines.push_back(words[line % 4]);
    }
    page.Text(150, 200, lines);
    page.Text(1300, 200, lines);
    const CPageFound found = page.Analyse();
    EXPECT_TRUE(found.tables.empty());
    EXPECT_FALSE(found.texts.empty());
}

// The cells of a white-on-black header row are inverted in the host's table block,
// the others are not.
TEST(TablePage, TheCellsOfADarkHeaderRowAreInvertedInTheHostTable) {
    CDrawnPage page;
    const int after = page.Paragraph(200, 3);
    DrawRuledTable(page, after + 80, true);
    page.Paragraph(after + 80 + 400 + 100, 3);
    const CPageFound found = page.Analyse();
    ASSERT_EQ(found.tables.size(), 1u);
    const CTableFound& table = found.tables[0];
    ASSERT_EQ(table.rows, 4);
    ASSERT_EQ(table.columns, 3);
    int invertedHeader = 0;
    int invertedBody = 0;
    for (size_t i = 0; i < table.cells.size(); i++) {
        (table.cells[i].top == 0 ? invertedHeader : invertedBody) += table.inverted[i] ? 1 : 0;
    }
    EXPECT_EQ(invertedHeader, 3);
    EXPECT_EQ(invertedBody, 0);
}

// The table-block operation: one layout block is analysed as a table and replaced
// by the table; a block over blank paper is the user error that no table is there.
TEST(TablePage, TheTableBlockOperationTurnsALayoutBlockIntoItsTable) {
    CDrawnPage page;
    DrawRuledTable(page, 400);
    CPtr<IAnalysisPage> analysed = page.Page();
    const auto addBlock = [&](const CRect& rect) {
        CPtr<ILABlock> block = OxObj::CreateObject<ILABlock>(u"LATextBlock");
        CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
        region->SetRect(rect);
        block->SetRegion(region.Get());
        ILABlockList* blocks = analysed->GetLayout()->GetBlocks();
        blocks->InsertAt(blocks->GetCount(), block.Get());
    };
    addBlock(CRect(280, 380, 1920, 820));
    addBlock(CRect(300, 1500, 1900, 1900));
    CPtr<IDocumentAnalyzer> analyzer = CreateDocumentAnalyzer();
    int flags = 0;
    analyzer->AnalyzeLayoutWithSynthesis(analysed.Get(), LayoutParams().Get(), 0, &flags, nullptr);
    ILABlockList* blocks = analysed->GetLayout()->GetBlocks();
    ASSERT_EQ(blocks->GetCount(), 2);
    auto* table = dynamic_cast<ILATableBlock*>(blocks->GetItem(0));
    ASSERT_NE(table, nullptr);
    const CTableFound found = ReadTable(table);
    ExpectOneCellPerPosition(found, 4, 3);

    std::u16string error;
    try {
        analyzer->AnalyzeLayoutWithSynthesis(analysed.Get(), LayoutParams().Get(), 1, &flags, nullptr);
    } catch (OxObj::CCheckException* exception) {
        error = exception->GetError().GetName();
        exception->Delete();
    }
    EXPECT_EQ(error, u"ERR_LA_CANT_ANALYZE_TABLE");
    EXPECT_EQ(dynamic_cast<ILATableBlock*>(blocks->GetItem(1)), nullptr);
}

// With the table flag that asks for the turn of the cells' text, the orientation
// expert reads the cells with the page's languages (its copy of the recognition
// parameters once lost them, and the analysis of the page failed with "no
// language"); the cells of the turned words carry a quarter turn and the cells of
// upright text keep none.
TEST(TablePage, AskingForTheTurnOfTheCellsReadsThemWithThePagesLanguages) {
    CDrawnPage page;
    const std::vector<int> xs = {300, 900, 1400, 1900};
    const std::vector<int> ys = {400, 500, 850, 1200};
    page.Grid(xs, ys);
    const char* const header[] = {"Region", "Sales", "Trend"};
    const char* const body[2][3] = {{"North", "1250", "Rising"}, {"South", "980", "Falling"}};
    for (int column = 0; column < 3; column++) {
        page.Text(xs[column] + 40, ys[0] + 18, {header[column]});
    }
    for (int row = 0; row < 2; row++) {
        for (int column = 0; column < 2; column++) {
            page.Text(xs[column] + 40, ys[row + 1] + 18, {body[row][column]});
        }
        page.Text(xs[2] + 200, ys[row + 2] - 30, {body[row][2]});
        page.texts.back().Turned = true;
    }
    CPageFound found;
    EXPECT_NO_THROW(found = page.Analyse(true));
    ASSERT_EQ(found.tables.size(), 1u);
    const CTableFound& table = found.tables[0];
    EXPECT_EQ(table.columns, 3);
    EXPECT_EQ(table.rows, 3);
    int turned = 0;
    for (size_t i = 0; i < table.cells.size(); i++) {
        const CRect& cell = table.cells[i];
        if (cell.right <= 2 || cell.top == 0) {
            EXPECT_EQ(table.rotations[i], 0) << i;
        } else {
            EXPECT_TRUE(table.rotations[i] == 1 || table.rotations[i] == 3) << i;
            turned++;
        }
    }
    EXPECT_EQ(turned, 2);
}

// Ruled columns whose last column holds words turned a quarter to the left, one in
// each tall body cell, under a white-on-black header row.
struct CTurnedColumnTable {
    std::vector<int> xs = {300, 900, 1400, 1700};
    std::vector<int> ys = {400, 500, 850, 1200, 1550};
};

void DrawTurnedColumnTable(CDrawnPage& page, const CTurnedColumnTable& grid, int bodyRows) {
    const std::vector<int>& xs = grid.xs;
    const std::vector<int> ys(grid.ys.begin(), grid.ys.begin() + bodyRows + 2);
    page.Grid(xs, ys);
    page.boxes.emplace_back(xs.front(), ys[0], xs.back(), ys[1]);
    const char* const header[] = {"Region", "Sales", "Trend"};
    const char* const body[3][3] = {
            {"North", "1250", "Rising"}, {"South", "980", "Falling"}, {"West", "1420", "Steady"}};
    for (int column = 0; column < 3; column++) {
        page.Text(xs[column] + 40, ys[0] + 18, {header[column]});
        page.texts.back().White = true;
    }
    for (int row = 0; row < bodyRows; row++) {
        for (int column = 0; column < 2; column++) {
            page.Text(xs[column] + 40, ys[row + 1] + 18, {body[row][column]});
        }
        // The word runs upwards from near the bottom of its cell.
        page.Text(xs[2] + 120, ys[row + 2] - 40, {body[row][2]});
        page.texts.back().Turned = true;
    }
}

// With the table flag that asks for the turn of the cells' text, the orientation
// expert reads the cells with the page's languages (its copy of the recognition
// parameters once lost them, and the analysis of the page failed with "no
// language"). The turned words are one line each, so the ruled grid alone makes the
// rows (their letters once came out as a stack of rows); the cells of the turned
// column carry the turn and the upright cells none, and the dark header row stays
// inverted.
TEST(TablePage, ATurnedColumnKeepsTheRuledRowsAndItsCellsCarryTheTurn) {
    const CTurnedColumnTable grid;
    for (const int bodyRows : {2, 3}) {
        CDrawnPage page;
        DrawTurnedColumnTable(page, grid, bodyRows);
        CPageFound found;
        EXPECT_NO_THROW(found = page.Analyse(true));
        ASSERT_EQ(found.tables.size(), 1u) << bodyRows;
        const CTableFound& table = found.tables[0];
        ExpectOneCellPerPosition(table, bodyRows + 1, 3);
        ASSERT_EQ(table.rowPositions.size(), static_cast<size_t>(bodyRows + 2));
        for (int row = 0; row <= bodyRows + 1; row++) {
            EXPECT_NEAR(table.rowPositions[row], grid.ys[row], 6) << bodyRows << " " << row;
        }
        int turn = -1;
        for (size_t i = 0; i < table.cells.size(); i++) {
            const CRect& cell = table.cells[i];
            EXPECT_EQ(table.inverted[i], cell.top == 0) << bodyRows << " " << i;
            if (cell.top == 0 || cell.left < 2) {
                EXPECT_EQ(table.rotations[i], 0) << bodyRows << " " << i;
                continue;
            }
            // A quarter turn, the same in every cell of the column.
            EXPECT_TRUE(table.rotations[i] == 1 || table.rotations[i] == 3) << bodyRows << " " << i;
            if (turn == -1) {
                turn = table.rotations[i];
            }
            EXPECT_EQ(table.rotations[i], turn) << bodyRows << " " << i;
        }
    }
}

// Without that flag the turned cells are found the same way and stay unturned.
TEST(TablePage, WithoutTheTurnFlagTheTurnedColumnIsRuledAndUnturned) {
    CDrawnPage page;
    DrawTurnedColumnTable(page, CTurnedColumnTable(), 3);
    const CPageFound found = page.Analyse();
    ASSERT_EQ(found.tables.size(), 1u);
    const CTableFound& table = found.tables[0];
    ExpectOneCellPerPosition(table, 4, 3);
    for (int rotation : table.rotations) {
        EXPECT_EQ(rotation, 0);
    }
}

// The table-block operation over the same table finds the same ruled rows and turns.
TEST(TablePage, TheTableBlockOperationGivesTheTurnedColumnItsTurn) {
    const CTurnedColumnTable grid;
    CDrawnPage page;
    DrawTurnedColumnTable(page, grid, 3);
    CPtr<IAnalysisPage> analysed = page.Page();
    CPtr<ILABlock> block = OxObj::CreateObject<ILABlock>(u"LATextBlock");
    CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    region->SetRect(CRect(grid.xs.front() - 20, grid.ys.front() - 20, grid.xs.back() + 20, grid.ys.back() + 20));
    block->SetRegion(region.Get());
    analysed->GetLayout()->GetBlocks()->InsertAt(0, block.Get());
    CPtr<IPageProcessingParams> params = LayoutParams();
    params->GetTableParams()->ModifyAttributes(0, 0x8);
    int flags = 0;
    CreateDocumentAnalyzer()->AnalyzeLayoutWithSynthesis(analysed.Get(), params.Get(), 0, &flags, nullptr);
    auto* table = dynamic_cast<ILATableBlock*>(analysed->GetLayout()->GetBlocks()->GetItem(0));
    ASSERT_NE(table, nullptr);
    const CTableFound found = ReadTable(table);
    ExpectOneCellPerPosition(found, 4, 3);
    for (size_t i = 0; i < found.cells.size(); i++) {
        const bool turned = found.cells[i].left == 2 && found.cells[i].top > 0;
        EXPECT_EQ(found.rotations[i] != 0, turned) << i;
        EXPECT_EQ(found.inverted[i], found.cells[i].top == 0) << i;
    }
}

namespace {

// The words of a text, split at spaces and line ends.
std::vector<std::string> WordsOf(const std::string& text) {
    std::vector<std::string> words(1);
    for (const char c : text) {
        if (c == ' ' || c == '\n') {
            if (!words.back().empty()) {
                words.emplace_back();
            }
        } else {
            words.back() += c;
        }
    }
    if (words.back().empty()) {
        words.pop_back();
    }
    return words;
}

} // namespace

// A scanned ruled table (grey grain on the paper) read through the whole
// recognition of the page: every cell gets the words drawn in it. The rules
// around each cell's words once made the recogniser lose them, and most cells
// came out empty. The white-on-black cells of a dark header row are read as
// inverted cells (their inverted flag once never reached the parameters the
// recognition of a cell reads). A single misread word per table is allowed.
// On a black-and-white scan the cells take their objects from one extraction
// of the whole page, which the table's rulings come from as well.
TEST(TablePage, EveryCellOfAScannedRuledTableIsRead) {
    const char* const words[] = {"Region", "Sales", "Profit", "North", "1250", "310", "South", "980",
                                 "205",    "West",  "1420",   "388",   "East", "760", "144"};
    struct Case {
        int rows;
        int columns;
        bool darkHeader;
        bool blackAndWhite;
    } cases[] = {{3, 3, false, false}, {5, 3, true, false}, {4, 3, false, true}, {5, 3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.columns) +
                     (c.blackAndWhite ? " black and white" : ""));
        CDrawnPage page;
        std::vector<int> xs;
        for (int column = 0; column <= c.columns; column++) {
            xs.push_back(300 + column * 560);
        }
        std::vector<int> ys;
        for (int row = 0; row <= c.rows; row++) {
            ys.push_back(600 + row * 110);
        }
        page.Grid(xs, ys);
        if (c.darkHeader) {
            page.boxes.emplace_back(xs.front(), ys[0], xs.back(), ys[1]);
        }
        for (int row = 0; row < c.rows; row++) {
            for (int column = 0; column < c.columns; column++) {
                page.Text(xs[column] + 40, ys[row] + 20, {words[(row * c.columns + column) % 15]});
                page.texts.back().Noise = 30;
                page.texts.back().White = c.darkHeader && row == 0;
            }
        }
        page.Paragraph(ys.back() + 150, 2);
        CPtr<IAnalysisPage> analysed = c.blackAndWhite ? page.BlackAndWhitePage() : page.Page();
        CPtr<IDocumentAnalyzer> analyzer = CreateDocumentAnalyzer();
        int flags = 0;
        analyzer->AnalyzeLayout(analysed.Get(), LayoutParams().Get(), &flags, nullptr);
        CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
        analyzer->AnalyzeLayoutWithRecognition(analysed.Get(), synthesis.Get(), &flags, nullptr);
        ILATableBlock* table = nullptr;
        ILABlockList* blocks = analysed->GetLayout()->GetBlocks();
        for (int i = 0; i < blocks->GetCount(); i++) {
            table = table != nullptr ? table : dynamic_cast<ILATableBlock*>(blocks->GetItem(i));
        }
        ASSERT_NE(table, nullptr);
        ExpectOneCellPerPosition(ReadTable(table), c.rows, c.columns);
        int misread = 0;
        std::string misreadings;
        for (int i = 0; i < table->GetCells()->GetCount(); i++) {
            ITableCell* cell = table->GetCells()->GetItem(i);
            const CRect grid = cell->GetGridRect();
            const std::string expected = words[(grid.top * c.columns + grid.left) % 15];
            const std::string read = cell->GetText()->GetPlainText().ToUtf8();
            if (WordsOf(read) != std::vector<std::string>{expected}) {
                misread++;
                misreadings += " [" + std::to_string(grid.left) + "," + std::to_string(grid.top) + "] \"" + read +
                               "\" for \"" + expected + "\"";
            }
        }
        EXPECT_LE(misread, 1) << misreadings;
    }
}
