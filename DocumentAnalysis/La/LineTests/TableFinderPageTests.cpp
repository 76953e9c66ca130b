// The table finder on pages drawn with Qt at 300 dpi: ruled and unruled tables among
// paragraphs, a table with its caption above, and text that holds no table.
#include <gtest/gtest.h>

#include <memory>

#include "LineTests/RenderedTextPage.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Stages/Paragraphs/ParagraphBuilder.h"
#include "Stages/Paragraphs/ParagraphRatings.h"
#include "Stages/Separators/BlackSeparatorExtractor.h"
#include "Stages/TableFinder/FoundTableStructure.h"
#include "Stages/TableFinder/TableFinder.h"
#include "Stages/Tables/TableAnalyzer.h"
#include "Stages/Tables/TableConnections.h"
#include "Stages/Tables/TableNeighbourServices.h"
#include "Stages/TextColumns/TextColumnTables.h"
#include "TestSupport/TextPageObjects.h"

namespace {

const int dpi = CRenderedTextPage::Resolution;
const int pageWidth = 2400;
const int pageHeight = 2200;

// A page drawn in layers: its text, whose components become the page objects, and
// its horizontal and its vertical rules, from which the separator stage's extractor
// takes the rules of each direction, as the object extraction leaves them.
class CTablePage {
public:
    CTablePage() : text(pageWidth, pageHeight), horizontal(pageWidth, pageHeight), vertical(pageWidth, pageHeight) {}

    void Text(int x, int baseline, const QString& words, int points = 11) { text.Text(x, baseline, words, points); }
    void HorzRule(int left, int y, int right) { horizontal.Box(left, y - 2, right, y + 2); }
    void VertRule(int x, int top, int bottom) { vertical.Box(x - 2, top, x + 2, bottom); }
    // A grid of rules over the rows' and columns' boundaries.
    void Grid(const std::vector<int>& xs, const std::vector<int>& ys) {
        for (int y : ys) {
            HorzRule(xs.front() - 2, y, xs.back() + 2);
        }
        for (int x : xs) {
            VertRule(x, ys.front() - 2, ys.back() + 2);
        }
    }
    // A paragraph of running text over the full width.
    int Paragraph(int baseline, int lineCount) {
        static const char* const sentences[] = {"The quick brown fox jumps over the lazy dog again and again today",
                                                "Pack my box with five dozen liquor jugs before the night is over",
                                                "How vexingly quick daft zebras jump when the wind blows hard now",
                                                "Sphinx of black quartz judge my vow and keep the promise you made"};
        for (int i = 0; i < lineCount; i++) {
            Text(150, baseline, QString::fromLatin1(sentences[i % 4]), 11);
            baseline += 60;
        }
        return baseline;
    }

    void Prepare() {
        objects = new CExtractedImageObjects();
        FillTextPageObjects(text.Body(), dpi, *objects);
        CBlackSeparatorExtractor extractor(dpi, false);
        CImageObjectList rules;
        extractor.Extract(horizontal.Body(), Rgn::CRegion(), true, rules);
        objects->BlackSeparators().AddListLast(rules);
        extractor.Extract(vertical.Body(), Rgn::CRegion(), false, rules);
        objects->BlackSeparators().AddListLast(rules);
        store = new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, pageWidth, pageHeight));
        store->SetObjects(objects.Get());
    }

    // The tables of the region (the whole page by default).
    void Find(CTableObjectArray& tables, const Rgn::CRegion& region) {
        Prepare();
        CTableFinderRequest request;
        request.Region = &region;
        request.Store = store.Get();
        BeginTableStructureCache();
        FindTablesInRegion(request, tables);
        EndTableStructureCache();
    }

    CRenderedTextPage text;
    CRenderedTextPage horizontal;
    CRenderedTextPage vertical;
    OxObj::CPtr<CExtractedImageObjects> objects;
    OxObj::CPtr<CImagesAndObjectsStore> store;
};

// The table objects of one search, deleted with it.
struct CFoundTables {
    ~CFoundTables() {
        for (CTableDocumentModelObject* table : tables) {
            delete table;
        }
    }
    CTableObjectArray tables;
};

int RowCount(const CTableDocumentModelObject& table) {
    return table.Structure()->GetHorizontalSplitPoints().Size() + 1;
}
int ColumnCount(const CTableDocumentModelObject& table) {
    return table.Structure()->GetVerticalSplitPoints().Size() + 1;
}
int FilledCellCount(const CTableDocumentModelObject& table) {
    OxObj::CArray<CTableModelCell> cells;
    table.Structure()->GetCells(cells);
    int filled = 0;
    for (const CTableModelCell& cell : cells) {
        filled += cell.ContentRect.IsEmpty() ? 0 : 1;
    }
    return filled;
}

Rgn::CRegion WholePage() { return Rgn::CRegion(OxObj::CRect(0, 0, pageWidth, pageHeight)); }

bool Near(const CRectangularArea& a, const CRectangularArea& b, int tolerance) {
    return std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance &&
           std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance;
}

// A ruled grid of four rows and three columns with a word or number in every cell.
void DrawRuledTable(CTablePage& page, int top) {
    const std::vector<int> xs = {300, 900, 1400, 1900};
    std::vector<int> ys;
    for (int row = 0; row <= 4; row++) {
        ys.push_back(top + row * 90);
    }
    page.Grid(xs, ys);
    const char* const cells[4][3] = {
            {"Region", "Sales", "Profit"}, {"North", "1250", "310"}, {"South", "980", "205"}, {"West", "1420", "388"}};
    for (int row = 0; row < 4; row++) {
        for (int column = 0; column < 3; column++) {
            page.Text(xs[column] + 40, ys[row] + 62, QString::fromLatin1(cells[row][column]));
        }
    }
}

// Three paragraph lines, a stub of seven labels with three columns of figures and
// three more lines; gives the table's top.
int DrawFiguresTable(CTablePage& page) {
    const int after = page.Paragraph(150, 3);
    const char* const labels[] = {"Wheat", "Barley", "Oats", "Maize", "Rye", "Millet", "Sorghum"};
    const char* const figures[][3] = {{"1204", "1310", "1288"}, {"877", "905", "921"}, {"402", "388", "415"},
                                      {"2210", "2305", "2380"}, {"151", "149", "160"}, {"96", "102", "99"},
                                      {"640", "655", "671"}};
    const int top = after + 60;
    for (int row = 0; row < 7; row++) {
        const int baseline = top + 50 + row * 70;
        page.Text(600, baseline, QString::fromLatin1(labels[row]));
        for (int column = 0; column < 3; column++) {
            page.Text(900 + column * 250, baseline, QString::fromLatin1(figures[row][column]));
        }
    }
    page.Paragraph(top + 7 * 70 + 120, 3);
    return top;
}

} // namespace

TEST(TableFinderPage, ARuledTableBetweenTwoParagraphsIsOneTableWithItsCells) {
    CTablePage page;
    const int after = page.Paragraph(150, 4);
    DrawRuledTable(page, after + 40);
    page.Paragraph(after + 40 + 360 + 110, 4);
    CFoundTables found;
    page.Find(found.tables, WholePage());
    ASSERT_EQ(found.tables.Size(), 1);
    const CTableDocumentModelObject& table = *found.tables[0];
    EXPECT_TRUE(Near(table.TableRect(), CRectangularArea(298, after + 38, 1902, after + 40 + 362), 12))
            << table.TableRect().left << "," << table.TableRect().top << "," << table.TableRect().right << ","
            << table.TableRect().bottom;
    EXPECT_EQ(RowCount(table), 4);
    EXPECT_EQ(ColumnCount(table), 3);
    EXPECT_EQ(FilledCellCount(table), 12);
    EXPECT_GE(static_cast<int>(table.Quality()), 512);
}

TEST(TableFinderPage, AnUnruledTableOfFiguresInAColumnIsFound) {
    CTablePage page;
    const int top = DrawFiguresTable(page);
    CFoundTables found;
    page.Find(found.tables, WholePage());
    ASSERT_EQ(found.tables.Size(), 1);
    const CTableDocumentModelObject& table = *found.tables[0];
    EXPECT_EQ(RowCount(table), 7);
    EXPECT_EQ(ColumnCount(table), 4);
    EXPECT_EQ(FilledCellCount(table), 28);
    EXPECT_LE(table.TableRect().top, top + 20);
    EXPECT_GE(table.TableRect().bottom, top + 6 * 70 + 50);
}

TEST(TableFinderPage, ACaptionAboveATableDoesNotJoinItsCells) {
    CTablePage page;
    page.Text(300, 160, QStringLiteral("Table 1. Sales and profit by region"), 11);
    DrawRuledTable(page, 220);
    CFoundTables found;
    page.Find(found.tables, WholePage());
    ASSERT_EQ(found.tables.Size(), 1);
    const CTableDocumentModelObject& table = *found.tables[0];
    EXPECT_GE(table.TableRect().top, 210);
    EXPECT_EQ(RowCount(table), 4);
    EXPECT_EQ(ColumnCount(table), 3);
}

TEST(TableFinderPage, PlainTwoColumnTextHoldsNoTable) {
    CTablePage page;
    static const char* const words[] = {"The quick brown fox jumps over", "the lazy dog while the farmer",
                                        "sleeps under an old oak tree", "and dreams of a rich harvest"};
    for (int line = 0; line < 20; line++) {
        const QString text = QString::fromLatin1(words[line % 4]);
        page.Text(150, 150 + line * 60, text);
        page.Text(1300, 150 + line * 60, text);
    }
    CFoundTables found;
    page.Find(found.tables, WholePage());
    EXPECT_EQ(found.tables.Size(), 0);
}


// In a text column the paragraph right above the table is its header caption, and the
// table object covers it; the paragraph further down is no caption.
// The captioned ruled table of the column tests: a caption line, the table
// under it, a paragraph of three lines lower down.
void DrawCaptionedTable(CTablePage& page) {
    page.Text(300, 160, QStringLiteral("Table 1. Sales and profit by region"), 11);
    DrawRuledTable(page, 220);
    page.Paragraph(800, 3);
    page.Prepare();
}

// A text column's paragraphs, built from the lines of the page outside its
// table, as the column reading builds them. The paragraphs refer to the line
// objects left in lines, which must outlive them.
void BuildColumnParagraphs(CTablePage& page, CLineArray& lines, CParagraphList& paragraphs) {
    Rgn::CRegion outside = WholePage();
    outside.Combine(Rgn::CRegion(OxObj::CRect(290, 210, 1910, 590)), Rgn::SubtractRuns);
    const OxObj::CArray<CLineInterval> noIntervals;
    CDropCapArray dropCaps;
    OxObj::CArray<CLineInterval> failures;
    OxObj::CArray<CImageObject*> noise;
    CImageObjectList newObjects;
    CLineExtractor lineExtractor(outside, *page.objects, noIntervals, CLineExtractionOptions());
    lineExtractor.Extract(lines, dropCaps, failures, noise, newObjects);
    lineExtractor.RateLines(lines);
    CParagraphBuilder(lines, dropCaps, noise, failures, *page.objects, false, false, false).BuildParagraphs(paragraphs);
}

TEST(TableFinderPage, InAColumnTheCaptionAboveATableIsItsHeader) {
    InstallParagraphRatings();
    CTablePage page;
    DrawCaptionedTable(page);
    // The column's paragraphs, from the lines outside the table.
    CLineArray lines;
    CParagraphList paragraphs;
    BuildColumnParagraphs(page, lines, paragraphs);
    ASSERT_EQ(paragraphs.Size(), 2);
    CParagraphPointers column;
    for (CParagraphDocumentModelObject* paragraph : paragraphs) {
        column.Add(paragraph);
    }

    const Rgn::CRegion region = WholePage();
    CTableFinderRequest request;
    request.Region = &region;
    request.Store = page.store.Get();
    CFoundTables found;
    CLineArray sideLines;
    CParagraphList sideParagraphs;
    CImageObjectList sideObjects;
    BeginTableStructureCache();
    FindTablesInColumn(request, column, CTableCaptionFlags(), found.tables, sideLines, sideParagraphs, sideObjects);
    EndTableStructureCache();
    ASSERT_EQ(found.tables.Size(), 1);
    const CTableDocumentModelObject& table = *found.tables[0];
    ASSERT_EQ(table.Captions().HeaderParagraphs.Size(), 1);
    EXPECT_EQ(table.Captions().HeaderParagraphs[0], paragraphs[0]);
    EXPECT_TRUE(table.Captions().FooterParagraphs.IsEmpty());
    EXPECT_LE(table.top, paragraphs[0]->top);
    EXPECT_EQ(table.bottom, table.TableRect().bottom);
    EXPECT_EQ(RowCount(table), 4);
    // The table spans the column's width: nothing stands beside it.
    EXPECT_TRUE(sideParagraphs.IsEmpty());
}

// The tables of a column area through a search of their own, as every reading
// of the column made them before the page's searches were kept.
void FindTablesAnew(const Rgn::CRegion& area, CTablePage& page, const CParagraphList& paragraphs,
                    CColumnTables& found) {
    CParagraphPointers column;
    for (CParagraphDocumentModelObject* paragraph : paragraphs) {
        column.Add(paragraph);
    }
    CTableFinderRequest request;
    request.Region = &area;
    request.Store = page.store.Get();
    request.ColumnMode = true;
    FindTablesInColumn(request, column, CTableCaptionFlags(), found.Tables, found.SideLines, found.SideParagraphs,
                       found.SideObjects);
}

// The models read one column of a page several times, each reading with
// paragraphs of its own; the tables of an area are searched for once per set
// of page objects. Every reading gets the tables a search of its own finds,
// captioned by its own paragraphs (never by an earlier reading's), and a page
// whose objects were replaced is searched again.
TEST(TableFinderPage, EachReadingOfAColumnGetsItsTablesWithItsOwnCaptions) {
    InstallParagraphRatings();
    CTablePage page;
    DrawCaptionedTable(page);
    const Rgn::CRegion area = WholePage();
    // Three readings of the same area: two with paragraphs of their own, then
    // one without the caption above the table.
    CLineArray lines[3];
    CParagraphList paragraphs[3];
    for (int i = 0; i < 3; i++) {
        BuildColumnParagraphs(page, lines[i], paragraphs[i]);
        ASSERT_FALSE(paragraphs[i].IsEmpty());
    }
    paragraphs[2].DeleteAt(0);
    BeginTableStructureCache();
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        CColumnTables kept;
        CColumnTables anew;
        FindColumnTables(area, *page.store, paragraphs[i], CColumnTableOptions(), kept);
        FindTablesAnew(area, page, paragraphs[i], anew);
        ASSERT_EQ(kept.Tables.Size(), 1);
        ASSERT_EQ(anew.Tables.Size(), 1);
        const CTableDocumentModelObject& table = *kept.Tables[0];
        const CTableDocumentModelObject& expected = *anew.Tables[0];
        EXPECT_EQ(table.TableRect(), expected.TableRect());
        EXPECT_EQ(static_cast<const CRectangularArea&>(table), static_cast<const CRectangularArea&>(expected));
        EXPECT_EQ(RowCount(table), 4);
        EXPECT_EQ(ColumnCount(table), 3);
        EXPECT_EQ(table.TableQuality(), expected.TableQuality());
        for (const auto member : {&CCaptionParagraphs::HeaderParagraphs, &CCaptionParagraphs::FooterParagraphs,
                                  &CCaptionParagraphs::LeftCaptions, &CCaptionParagraphs::RightCaptions}) {
            const CParagraphPointers& captions = table.Captions().*member;
            const CParagraphPointers& wanted = expected.Captions().*member;
            ASSERT_EQ(captions.Size(), wanted.Size());
            for (int c = 0; c < captions.Size(); c++) {
                EXPECT_EQ(captions[c], wanted[c]);
            }
        }
        EXPECT_EQ(kept.SideParagraphs.Size(), anew.SideParagraphs.Size());
    }
    EndTableStructureCache();
    // The first reading's caption above the table is its header.
    CColumnTables first;
    FindColumnTables(area, *page.store, paragraphs[0], CColumnTableOptions(), first);
    ASSERT_EQ(first.Tables.Size(), 1);
    ASSERT_EQ(first.Tables[0]->Captions().HeaderParagraphs.Size(), 1);
    EXPECT_EQ(first.Tables[0]->Captions().HeaderParagraphs[0], paragraphs[0][0]);

    // The same area over the page's letters alone, without its rules: the
    // search runs again and finds what a search of its own finds.
    OxObj::CPtr<CExtractedImageObjects> letters(new CExtractedImageObjects());
    FillTextPageObjects(page.text.Body(), dpi, *letters);
    page.store->SetObjects(letters.Get());
    CColumnTables kept;
    CColumnTables anew;
    FindColumnTables(area, *page.store, paragraphs[0], CColumnTableOptions(), kept);
    FindTablesAnew(area, page, paragraphs[0], anew);
    EXPECT_EQ(kept.Tables.Size(), anew.Tables.Size());
    EXPECT_LT(kept.Tables.Size(), 1);
}

// The header test of tall bands rebuilds the letters of a band's lines into lines
// running downwards: a heading written downwards, one letter a line, is one long line.
TEST(TableFinderPage, ADownwardHeadingRebuiltFromItsLettersIsALongLine) {
    const CTableConnections saved = TableConnections();
    ConnectTableNeighbourServices();
    ASSERT_NE(TableConnections().countElongatedRebuiltLines, nullptr);
    CTablePage page;
    const char* const letters[] = {"T", "O", "T", "A", "L", "S", "U", "M"};
    for (int i = 0; i < 8; i++) {
        page.Text(400, 300 + i * 36, QString::fromLatin1(letters[i]), 11);
    }
    page.Prepare();
    OxObj::CArray<CImageObject*> components;
    for (CImageObject* object = page.objects->Objects().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        components.Add(object);
    }
    CImageObjectList lines;
    TableConnections().buildTableLines(dpi, lines, components, OxObj::CArray<CImageObject*>());
    OxObj::CArray<CImageObject*> found;
    for (CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        found.Add(line);
    }
    ASSERT_EQ(found.Size(), 8);
    EXPECT_EQ(TableConnections().countElongatedRebuiltLines(found, dpi), 1);
    TableConnections() = saved;
}
