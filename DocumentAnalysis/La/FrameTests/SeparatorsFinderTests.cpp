// The layout separators and table rulings written into the host's page layout and
// table blocks, read back from the real host objects.
#include <vector>

#include "FrameTestSupport.h"
#include "Host/Blocks.h"
#include "Host/Layout.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Separators/SeparatorsFinder.h"

namespace {

// A black rule with a body of the given thickness along its rectangle.
CBlackSeparatorImageObject* Rule(const CRectangularArea& r, bool vertical) {
    // Returned as a raw pointer that the caller passes on to a separator list.
    CBlackSeparatorImageObject* rule = new CBlackSeparatorImageObject();
    rule->SetRect(r);
    rule->SetRegion(Rgn::CRegion(r.ToRect()));
    rule->SetFlags(vertical ? ImageObjectVerticalFlag : 0);
    CComponentStatistics body;
    // The statistics describe a solid bar: all pixels black, one horizontal run per row and one
    // vertical run per column. The finder's thickness follows from them, so a bar of 300 by 3
    // counts 900 pixels over 300 columns.
    body.blackPixels = r.Area();
    body.horizontalRuns = r.Height();
    body.verticalRuns = r.Width();
    rule->SetStatistics(body);
    return rule;
}

// A plain copy of one host separator. Orientation 0 is vertical and 1 is horizontal.
struct CWritten {
    int orientation;
    int dotted;
    int thickness;
    OxObj::CRect rect;
};

// Keeps the order of the host's collection, so the tests can check the order of writing as well as
// the values.
std::vector<CWritten> Written(IPageLayout* layout) {
    std::vector<CWritten> written;
    ISeparatorCollection* separators = layout->GetSeparators();
    for (int i = 0; i < separators->GetCount(); i++) {
        ILayoutSeparator* s = separators->GetItem(i);
        written.push_back({s->GetOrientation(), s->IsDotted(), s->GetThickness(), s->GetRect()});
    }
    return written;
}

OxObj::CPtr<CExtractedImageObjects> Objects(int resolution) {
    OxObj::CPtr<CExtractedImageObjects> objects(new CExtractedImageObjects());
    objects->SetExtractionResolution(resolution);
    // The page rectangle is in pixels of the extraction, so the same 2000 stands for twice as many
    // pixels of the analysed image when the objects are extracted at half its resolution.
    objects->SetPageRect(CRectangularArea(0, 0, 2000, 2000));
    return objects;
}

// A table node over columns and rows of boundaries, one cell per grid square, with a
// host table block on the same grid.
CLATextTable* Table(const std::vector<int>& columns, const std::vector<int>& rows) {
    // Returned as a raw pointer for the caller to add to a tree. At least two boundaries are
    // needed in each direction: front() and back() need a filled list, and a single boundary would
    // give no cell.
    CLATextTable* table = new CLATextTable;
    OxObj::CArray<int> columnArray, rowArray;
    for (int x : columns) {
        table->AddColumnBoundary(x);
        columnArray.Add(x);
    }
    for (int y : rows) {
        table->AddRowBoundary(y);
        rowArray.Add(y);
    }
    OxObj::CPtr<ILATableBlock> host = OxObj::CreateObject<ILATableBlock>(u"LATableBlock");
    // The host takes the rows first and the columns second, the reverse of this function's own
    // parameters.
    host->SetGrid(rowArray, columnArray);
    // The frame writes a found table's block.
    table->SetFoundTable(new CFoundTableBlock(
            CRect16::FromRect(OxObj::CRect(columns.front(), rows.front(), columns.back(), rows.back()))));
    table->SetHostTable(host);
    // Boundaries outnumber cells by one in each direction, hence the r + 1 and c + 1 limits. The
    // cells are added row by row, so First() is the top left one.
    for (int r = 0; r + 1 < static_cast<int>(rows.size()); r++) {
        for (int c = 0; c + 1 < static_cast<int>(columns.size()); c++) {
            table->AddLast(
                    new CLATextTableCell(OxObj::CRect(c, r, c + 1, r + 1),
                                         OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams"),
                                         OxObj::CreateObject<IRecognizerParams>(u"RecognizerParams")));
        }
    }
    return table;
}

} // namespace

// Two horizontal pieces leave a gap from 400 to 440 on nearly the same rows. They are joined into
// one rule unless the vertical one at 418 to 421, which runs from row 300 to 700, passes through
// that gap.
TEST(SeparatorsFinder, PiecesJoinUnlessARuleCrossesTheGap) {
    struct Case {
        const char* name;
        bool crossing;
        std::size_t horizontalCount;
    };
    const Case cases[] = {{"40 pixels apart: one rule", false, 1}, {"a vertical rule in the gap: two", true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OxObj::CPtr<IAnalysisPage> page = CreateTestPage();
        IPageLayout* layout = page->GetLayout();
        // Whatever the layout held is replaced.
        layout->GetSeparators()->Add();
        OxObj::CPtr<CExtractedImageObjects> objects = Objects(300);
        // The pieces are 3 and 4 pixels thick, so the joined rule needs a common thickness and a
        // rectangle that encloses both.
        objects->BlackSeparators().AddLast(Rule(CRectangularArea(100, 500, 400, 503), false));
        objects->BlackSeparators().AddLast(Rule(CRectangularArea(440, 500, 800, 504), false));
        if (c.crossing) {
            objects->BlackSeparators().AddLast(Rule(CRectangularArea(418, 300, 421, 700), true));
        }
        CTextTree tree;
        // The finder's resolution equals that of the extraction, so coordinates are written
        // without scaling.
        CSeparatorsFinder(300).FindLayoutSeparators(tree, *layout, nullptr, *objects);
        std::vector<CWritten> written = Written(layout);
        std::size_t horizontalCount = 0;
        for (const CWritten& w : written) {
            EXPECT_EQ(w.dotted, 0);
            // Counts the horizontals apart from the rest, because the crossing rule adds a
            // vertical one to the list.
            horizontalCount += w.orientation == 1 ? 1 : 0;
        }
        ASSERT_EQ(horizontalCount, c.horizontalCount);
        if (!c.crossing) {
            ASSERT_EQ(written.size(), 1u);
            EXPECT_EQ(written[0].rect, OxObj::CRect(100, 500, 800, 504));
            // (900 + 1440) pixels over 660 columns: 3.55 rounds to 4.
            EXPECT_EQ(written[0].thickness, 4);
        } else {
            // Verticals are written first.
            EXPECT_EQ(written[0].orientation, 0);
        }
        // The extracted objects keep their pieces.
        EXPECT_EQ(objects->BlackSeparators().NumberOfChildren(), c.crossing ? 3 : 2);
    }
}

// The objects are extracted at 150 and the analysed image is at 300, so every coordinate and
// thickness is doubled: (10, 50, 400, 53) becomes (20, 100, 800, 106), and 3 rows become 6.
TEST(SeparatorsFinder, ScaleAndDottedSeparatorsLast) {
    OxObj::CPtr<IAnalysisPage> page = CreateTestPage();
    IPageLayout* layout = page->GetLayout();
    OxObj::CPtr<CExtractedImageObjects> objects = Objects(150);
    objects->BlackSeparators().AddLast(Rule(CRectangularArea(10, 50, 400, 53), false));
    CDottedSeparatorImageObject* dotted = new CDottedSeparatorImageObject();
    dotted->SetRect(CRectangularArea(10, 100, 200, 102));
    for (int i = 0; i < 5; i++) {
        CConnectedComponent* dot = new CConnectedComponent();
        // Five solid dots of 2 by 2 pixels, 40 apart, the last ending at column 172. The written
        // rectangle still reaches 400, twice the 200 set on the separator itself, so it does not
        // come from the dots.
        dot->SetRect(CRectangularArea(10 + 40 * i, 100, 12 + 40 * i, 102));
        CComponentStatistics statistics;
        statistics.blackPixels = 4;
        statistics.horizontalRuns = 2;
        statistics.verticalRuns = 2;
        dot->SetStatistics(statistics);
        dotted->Dots().AddLast(dot);
    }
    objects->DottedSeparators().AddLast(dotted);
    CTextTree tree;
    CSeparatorsFinder(300).FindLayoutSeparators(tree, *layout, nullptr, *objects);
    const std::vector<CWritten> written = Written(layout);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].rect, OxObj::CRect(20, 100, 800, 106));
    EXPECT_EQ(written[0].thickness, 6);
    EXPECT_EQ(written[1].dotted, 1);
    EXPECT_EQ(written[1].rect, OxObj::CRect(20, 200, 400, 204));
    // The dots are 2 pixels high, which doubles to 4.
    EXPECT_EQ(written[1].thickness, 4);
    // An extraction finer than the analysed image is a broken contract.
    EXPECT_EQ(InternalErrorSourceOf(
                      [&] { CSeparatorsFinder(100).FindLayoutSeparators(tree, *layout, nullptr, *objects); }),
              "SeparatorsFinder");
}

// A ruled cell gets ruled borders; a table inside a cell of another table is
// visited as well: its unruled borders are written as not ruled.
TEST(SeparatorsFinder, CellBordersOfTablesNestedOrNot) {
    OxObj::CPtr<IAnalysisPage> page = CreateTestPage();
    IPageLayout* layout = page->GetLayout();
    OxObj::CPtr<CExtractedImageObjects> objects = Objects(300);
    // The rules lie just inside the outer table's borders, which run from 100 to 1000 across and
    // from 100 to 900 down.
    objects->BlackSeparators().AddLast(Rule(CRectangularArea(100, 100, 1000, 103), false));
    objects->BlackSeparators().AddLast(Rule(CRectangularArea(100, 897, 1000, 900), false));
    objects->BlackSeparators().AddLast(Rule(CRectangularArea(100, 100, 103, 900), true));
    // The right border is ruled over half the cell's height only.
    objects->BlackSeparators().AddLast(Rule(CRectangularArea(997, 100, 1000, 500), true));
    CTextTree tree;
    CLATextTable* outer = Table({100, 1000}, {100, 900});
    tree.AddLast(outer);
    // The inner table's borders at 300 and 600 are far from every rule, so any ruled border on it
    // would have been carried over from the outer one.
    CLATextTable* inner = Table({300, 600}, {300, 600});
    // Hangs the inner table under the outer table's one cell. It is not added to the tree
    // directly, so the finder reaches it only by going down into cells.
    outer->First()->AddLast(inner);
    CSeparatorsFinder(300).FindLayoutSeparators(tree, *layout, nullptr, *objects);
    ILATableBlock* outerHost = outer->GetHostTable();
    EXPECT_EQ(outerHost->GetVerticalLines()->GetItem(0)->GetCellType(0), 3);
    EXPECT_EQ(outerHost->GetVerticalLines()->GetItem(1)->GetCellType(0), 3);
    EXPECT_EQ(outerHost->GetHorizontalLines()->GetItem(0)->GetCellType(0), 3);
    EXPECT_EQ(outerHost->GetHorizontalLines()->GetItem(1)->GetCellType(0), 3);
    ILATableBlock* innerHost = inner->GetHostTable();
    for (int line = 0; line < 2; line++) {
        EXPECT_EQ(innerHost->GetVerticalLines()->GetItem(line)->GetCellType(0), 2);
        EXPECT_EQ(innerHost->GetHorizontalLines()->GetItem(line)->GetCellType(0), 2);
    }
}
