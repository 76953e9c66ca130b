#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "Models/MultiColumn/InterColumnBoundAdapter.h"
#include "Models/MultiColumn/MultyColumnDocumentModelGenerator.h"
#include "Models/MultiColumn/MultyColumnTables.h"
#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Stages/Tables/TableTypes.h"
#include "Page/Interpretation/PictureDocumentModelObject.h"
#include "Page/Results/FoundBlock.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "TestSupport/ScriptedModels.h"
#include "Tests/ModelObjectFixtures.h"
#include "Tests/RXYCTestPage.h"
#include "Tests/TextColumnServiceDoubles.h"

namespace {

// Text-column services for object pages: the material of a region is its words
// grouped into lines by their top edge, and the column is built from it by the real
// column extractor. Every rating is the maximum, so a reading stands or falls by the
// model's own factors.
void WordLines(const CDocumentModelContext& context, const CColumnExtractorSettings&, CTextMaterial& material) {
    std::map<int, CLineDocumentModelObject*> byTop;
    CExtractedImageObjectList& words = context.GetObjects().Objects();
    for (CImageObject* word = words.First(); word != nullptr; word = CImageObjectList::Next(word)) {
        if (!context.Region.ContainsRect(word->Rect().ToRect())) {
            continue;
        }
        CLineDocumentModelObject*& line = byTop[word->Rect().top];
        if (!line) {
            line = CLineDocumentModelObject::Create(word->Rect().bottom, word->Rect().top, true);
        }
        line->AddWord(word);
    }
    for (auto& [top, line] : byTop) {
        line->Finish(CLineRatingOptions());
        material.Lines.Add(line);
    }
}
void NoIncuts(const CDocumentModelContext&, const Rgn::CRegion&, const CTextMaterial&, const CIncutFinderLimits&,
              CTextColumnIncutArray&) {}
CTextColumnDocumentModelObject* ColumnOfRegion(const CDocumentModelContext& context,
                                               const CColumnExtractorSettings& settings, CTextColumnIncutArray& incuts,
                                               CModelObjectArray& objects, CImageObjectList& list) {
    CTextMaterial material;
    WordLines(context, settings, material);
    return ExtractColumnFromMaterial(context, settings, material, incuts, objects, list);
}
Rgn::CRegion ParagraphRects(const CDocumentModelContext&, const OxObj::CArray<CDocumentModelObject*>& paragraphs,
                            const CTextColumnDocumentModelObject&) {
    Rgn::CRegion region;
    for (const CDocumentModelObject* paragraph : paragraphs) {
        region.AddRect(paragraph->Rect().ToRect());
    }
    return region;
}
class CObjectPageServices {
public:
    CObjectPageServices() {
        CTextColumnServices& services = TextColumnServices();
        services.ExtractColumns = &WordLines;
        services.FindIncuts = &NoIncuts;
        services.ExtractColumn = &ColumnOfRegion;
        services.ContentRegion = &ParagraphRects;
        ColumnServiceDoubles::SetFullRatings(services);
        RegisterSingleColumnModel();
        RegisterMultyColumnModel();
    }
    ~CObjectPageServices() {
        UnregisterDocumentModelGenerator(SingleColumn);
        UnregisterDocumentModelGenerator(MultyColumn);
        TextColumnServices() = CTextColumnServices();
    }
};

// A page of object words: a header line, a spanning title, N columns of body lines,
// optionally a boxed quote over the last two columns at mid height, and a footer line
// (or a page number: a digit of half text quality between two dashes that hold no text).
// A running header or footer of column width has a run over the first and one over the
// last column (the header) or one over the first column (the footer).
class MultiColumnPage : public ::testing::Test {
protected:
    CFixedModelObjectRatings ratings;
    CRXYCTestPage page;
    OxObj::CPtr<CRXYCPage> tree;
    CDocumentModelContext context;
    static constexpr int Gutter = 80;
    static constexpr int IncutTop = 1300;
    static constexpr int IncutBottom = 1430;

    void Build(int columns, bool incut, bool dashedNumber = false, bool wideHeader = false, bool wideFooter = false) {
        const int width = (2080 - (columns - 1) * Gutter) / columns;
        if (wideHeader) {
            const int last = 200 + (columns - 1) * (width + Gutter);
            page.Line(200, 120, 200 + width - 10, 1);
            page.Line(last + 10, 120, last + width, 2);
        } else {
            page.Line(200, 120, 700, 1); // header
        }
        page.Line(500, 330, 1900, 2); // title
        for (int i = 0; i < columns; i++) {
            const int left = 200 + i * (width + Gutter);
            for (int k = 0; k < 30; k++) {
                const int y = 600 + 50 * k;
                if (incut && i >= columns - 2 && y + 30 > IncutTop - 60 && y < IncutBottom + 60) {
                    continue;
                }
                page.Line(left, y, left + width, 3 * i + k);
            }
        }
        if (incut) {
            const int left = 200 + (columns - 2) * (width + Gutter);
            for (int y = IncutTop; y < IncutBottom; y += 50) {
                page.Line(left + 40, y, 2280 - 40, y / 50);
            }
        }
        if (dashedNumber) {
            page.Word(CRectangularArea(1200, 3314, 1212, 3318), CQuality::Minimum);
            page.Word(CRectangularArea(1224, 3300, 1240, 3330), CQuality::Level(512));
            page.Word(CRectangularArea(1252, 3314, 1264, 3318), CQuality::Minimum);
        } else if (wideFooter) {
            page.Line(200, 3300, 200 + width, 4);
        } else {
            page.Line(1100, 3300, 1400, 4); // footer
        }
        Finish();
    }

    // The block tree of the words drawn and the context of the whole page over it.
    void Finish() {
        tree = page.Page();
        context.Region = WholePage();
        context.Page = tree.Get();
        context.Store = page.store.Get();
        context.AllowedModels = 0;
    }
};

TEST_F(MultiColumnPage, ColumnsComeOutInReadingOrderWithHeaderTitleIncutAndFooterApart) {
    // A running header or footer line as wide as a column stands more than 4H away from
    // the columns' text: it is no column block but the header or the footer.
    const struct {
        int columns;
        bool incut;
        bool wideHeader;
        bool wideFooter;
    } cases[] = {{2, false, false, false}, {3, false, false, false}, {3, true, false, false}, {2, false, true, false},
                 {3, false, true, false},  {3, false, false, true},  {3, true, true, true}};
    for (const auto& item : cases) {
        SCOPED_TRACE(testing::Message() << item.columns << " columns" << (item.incut ? " and an incut" : "")
                                        << (item.wideHeader ? ", a wide header" : "")
                                        << (item.wideFooter ? ", a wide footer" : ""));
        const CObjectPageServices services;
        tree = OxObj::CPtr<CRXYCPage>();
        page = CRXYCTestPage();
        Build(item.columns, item.incut, false, item.wideHeader, item.wideFooter);
        CMultyColumnDocumentModelGenerator generator;
        generator.InitOnce(context, nullptr);
        ASSERT_FALSE(generator.IsStopped());
        CDocumentModelInstancePtr instance = generator.GetNextInstance();
        ASSERT_FALSE(instance.IsNull());
        auto& reading = dynamic_cast<CMultyColumnDocumentModelInstance&>(*instance);
        ASSERT_EQ(reading.Columns().Size(), item.columns);
        ASSERT_NE(reading.Header(), nullptr);
        ASSERT_NE(reading.Footer(), nullptr);
        EXPECT_EQ(reading.Incuts().Size(), item.incut ? 1 : 0);
        EXPECT_GT(instance->GetQuality(), 0);

        // Every block is the header, the title, a paragraph of column i, the incut or
        // the footer (blocks carry a margin of a few pixels), and they come in that order.
        const int width = (2080 - (item.columns - 1) * Gutter) / item.columns;
        const int incutCategory = 2 + item.columns;
        const auto category = [&](const CRect16& r) {
            if (r.Bottom < 200) {
                return 0;
            }
            if (r.Top > 300 && r.Bottom < 400) {
                return 1;
            }
            if (r.Top > 3200) {
                return incutCategory + 1;
            }
            if (item.incut && r.Top >= IncutTop - 10 && r.Bottom <= IncutBottom + 10 && r.Right - r.Left > width) {
                return incutCategory;
            }
            for (int i = 0; i < item.columns; i++) {
                const int left = 200 + i * (width + Gutter);
                if (r.Top > 500 && r.Bottom < 2200 && r.Left >= left - 10 && r.Right <= left + width + 10) {
                    return 2 + i;
                }
            }
            return -1;
        };
        OxObj::CPtr<CDocumentAnalysisResult> result = instance->GetResult();
        std::vector<int> order;
        for (int i = 0; i < result->GetBlockCount(); i++) {
            ASSERT_EQ(result->GetBlock(i)->GetKind(), FBK_Text);
            const int c = category(result->GetBlock(i)->GetRect());
            ASSERT_GE(c, 0) << "block " << i;
            ASSERT_TRUE(order.empty() || order.back() <= c) << "block " << i;
            order.push_back(c);
        }
        for (int c = 0; c <= incutCategory + 1; c++) {
            if (c != incutCategory || item.incut) {
                EXPECT_NE(std::find(order.begin(), order.end(), c), order.end()) << "category " << c;
            }
        }
    }
}

// Column text at the top of every column stays in its column when it lies within 4H of the
// text below it or is more than a line band (4H) tall: only a line standing apart is a
// running header.
TEST_F(MultiColumnPage, TextAtTheTopOfTheColumnsStaysInThem) {
    const struct {
        int lines;
        int gap;
    } cases[] = {{2, 100}, {3, 300}};
    for (const auto& item : cases) {
        SCOPED_TRACE(testing::Message() << item.lines << " lines " << item.gap << " pixels above the text");
        const CObjectPageServices services;
        tree = OxObj::CPtr<CRXYCPage>();
        page = CRXYCTestPage();
        const int width = (2080 - Gutter) / 2;
        for (int i = 0; i < 2; i++) {
            const int left = 200 + i * (width + Gutter);
            for (int k = 0; k < item.lines; k++) {
                page.Line(left, 600 + 50 * k, left + width, 5 * i + k);
            }
            const int top = 600 + 50 * (item.lines - 1) + CRXYCTestPage::WordHeight + item.gap;
            for (int k = 0; k < 24; k++) {
                page.Line(left, top + 50 * k, left + width, 3 * i + k);
            }
        }
        page.Line(1100, 3300, 1400, 4); // footer
        Finish();
        CMultyColumnDocumentModelGenerator generator;
        generator.InitOnce(context, nullptr);
        CDocumentModelInstancePtr instance = generator.GetNextInstance();
        ASSERT_FALSE(instance.IsNull());
        auto& reading = dynamic_cast<CMultyColumnDocumentModelInstance&>(*instance);
        ASSERT_EQ(reading.Columns().Size(), 2);
        EXPECT_EQ(reading.Header(), nullptr);
        for (const CTextColumnDocumentModelObject* column : reading.Columns()) {
            EXPECT_LE(column->top, 600);
        }
    }
}

// A page number far below the columns whose rows hold too little text width for the
// trimming of the work rectangle is still page content: the work rectangle reaches it
// and the reading has a footer.
TEST_F(MultiColumnPage, APageNumberBetweenDashesStaysInTheWorkRectangleAsTheFooter) {
    const CObjectPageServices services;
    Build(2, false, true);
    CMultyColumnDocumentModelGenerator generator;
    generator.InitOnce(context, nullptr);
    ASSERT_FALSE(generator.IsStopped());
    EXPECT_GE(generator.WorkRect().bottom, 3330);
    EXPECT_LE(generator.WorkRect().top, 120);
    CDocumentModelInstancePtr instance = generator.GetNextInstance();
    ASSERT_FALSE(instance.IsNull());
    auto& reading = dynamic_cast<CMultyColumnDocumentModelInstance&>(*instance);
    EXPECT_EQ(reading.Columns().Size(), 2);
    EXPECT_NE(reading.Footer(), nullptr);
}

// A photograph across both columns of a two-column page whose top and bottom rows were
// found as two separators on its edges, the columns' text above and below it.
const CRectangularArea photograph(300, 1300, 2200, 1800);
std::unique_ptr<CDocumentModelObject> photographPicture;
// A column read over a region that holds the whole photograph is the photograph alone.
CTextColumnDocumentModelObject* ColumnWithPhotograph(const CDocumentModelContext& context,
                                                     const CColumnExtractorSettings& settings,
                                                     CTextColumnIncutArray& incuts, CModelObjectArray& objects,
                                                     CImageObjectList& list) {
    if (!context.Region.ContainsRect(photograph.ToRect())) {
        return ColumnOfRegion(context, settings, incuts, objects, list);
    }
    CPictureDocumentModelObject* picture =
            CPictureDocumentModelObject::Create(Rgn::CRegion(photograph.ToRect()), CQuality::Maximum, {}, {});
    picture->Finish();
    photographPicture.reset(picture);
    return ColumnServiceDoubles::FinishedColumnOf({photographPicture.get()});
}

// Two separators of like ends over one another frame what lies between them: a box of
// text across the columns is a frame no bound may cross, but the top and bottom edges of
// a picture that the column of the page finds there are the picture's own.
TEST_F(MultiColumnPage, APicturesOwnEdgesAreNoFrameAcrossTheColumns) {
    for (const bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "a picture between the separators" : "text between the separators");
        const CObjectPageServices services;
        if (picture) {
            TextColumnServices().ExtractColumn = &ColumnWithPhotograph;
        }
        tree = OxObj::CPtr<CRXYCPage>();
        page = CRXYCTestPage();
        for (const int left : {200, 1280}) {
            page.Column(left, 600, left + 1000, 14);
            page.Column(left, 1900, left + 1000, 20);
        }
        page.Rule(CRectangularArea(photograph.left, photograph.top, photograph.right, photograph.top + 8));
        page.Rule(CRectangularArea(photograph.left, photograph.bottom - 8, photograph.right, photograph.bottom));
        Finish();
        CMultyColumnDocumentModelGenerator generator;
        generator.InitOnce(context, nullptr);
        ASSERT_FALSE(generator.IsStopped());
        const CRectangularArea& work = generator.WorkRect();
        EXPECT_EQ(generator.IsCrossedBySeparatorLine((work.left + work.right) / 2), !picture);
        // Beyond its ends (within a text height of them) nothing crosses.
        EXPECT_FALSE(generator.IsCrossedBySeparatorLine(photograph.left + 10));
        photographPicture.reset();
    }
}

} // namespace

namespace {

// The grid of a 2000-pixel work rectangle from x = 100, with H = 40, W = 20, L = 60.
class ColumnGrid : public ::testing::Test {
protected:
    CMultyColumnDocumentModelGenerator generator;
    void SetUp() override {
        generator.SetWorkRect(CRectangularArea(100, 100, 2100, 3000));
        generator.SetTextMeasures(40, 20, 60);
    }
};

TEST_F(ColumnGrid, CellsAndBoundariesOfTwoColumns) {
    // w = 1001: the cell of a rectangle is that of its centre, with L to spare.
    const struct {
        CRectangularArea rect;
        int index;
        bool crosses;
    } cases[] = {
            {{150, 0, 1000, 10}, 0, false},
            {{1200, 0, 2050, 10}, 1, false},
            // A block 1.5 cells wide centred on the middle with both edges far from a
            // boundary: one cell apart but not near one, so it does not cross.
            {{600, 0, 1600, 10}, -1, false},
            // An edge within max(3L/2, 5H/2) = 100 of the boundary at 1100.
            {{600, 0, 1150, 10}, 0, true},
            {{1000, 0, 1160, 10}, 0, true},
    };
    generator.SetColumnCount(2);
    for (const auto& item : cases) {
        EXPECT_EQ(generator.GetColumnIndex(item.rect), item.index) << item.rect.left << "," << item.rect.right;
        EXPECT_EQ(generator.CrossesColumnBoundary(item.rect), item.crosses) << item.rect.left << "," << item.rect.right;
    }
    generator.SetColumnCount(3);
    // Three cells of 667: a rectangle reaching from cell 0 over cell 1 into cell 2.
    EXPECT_TRUE(generator.CrossesColumnBoundary(CRectangularArea(300, 0, 1500, 10)));
}

TEST_F(ColumnGrid, ColumnBlocksFitTheirCellInWidthAndHeight) {
    generator.SetColumnCount(2);
    // c = 1000, g = max(100, 90) = 100.
    EXPECT_TRUE(generator.IsColumnBlock(CRectangularArea(150, 0, 1050, 10), 40));
    EXPECT_FALSE(generator.IsColumnBlock(CRectangularArea(150, 0, 1050, 10), -1));
    // Text 1.5 times the page's height is no column text.
    EXPECT_FALSE(generator.IsColumnBlock(CRectangularArea(150, 0, 1050, 10), 61));
    // Too narrow (below c - 2g) and too wide (above c + g/2).
    EXPECT_FALSE(generator.IsColumnBlock(CRectangularArea(150, 0, 900, 10), 40));
    EXPECT_FALSE(generator.IsColumnBlock(CRectangularArea(100, 0, 1160, 10), 40));
}

TEST_F(ColumnGrid, SeparatorGroupsCrossingADivisionLine) {
    // No groups: nothing crosses.
    EXPECT_FALSE(generator.IsCrossedBySeparatorLine(1100));
}

TEST(MultiColumnQuality, AlignmentBonusesAndPrevailingAlignment) {
    EXPECT_EQ(MultyColumnQuality::AlignmentBonus(0), 0);
    EXPECT_EQ(MultyColumnQuality::AlignmentBonus(1), 128);
    EXPECT_EQ(MultyColumnQuality::AlignmentBonus(2), 64);
    EXPECT_EQ(MultyColumnQuality::AlignmentBonus(3), 341);
    EXPECT_EQ(MultyColumnQuality::AlignmentBonus(4), 64);
    EXPECT_EQ(InternalErrorSourceOf([] { MultyColumnQuality::AlignmentBonus(5); }),
              "MultyColumnDocumentModelGenerator");
    CTextColumnArray none;
    EXPECT_EQ(MultyColumnQuality::PrevailingAlignment(none, 0), 0);
}

// The text widths of columns side by side: a column that is mostly picture holds only
// the picture's labels, and their width is no column width to compare.
TEST(MultiColumnQuality, AColumnThatIsMostlyPictureHasNoTextWidthToCompare) {
    struct Case {
        const char* name;
        OxObj::CRect picture; // of the third column, 100 wide as its one line 2000..2100 at 600
        int expected;
    };
    const Case cases[] = {
            {"the picture fills the column", {2000, 100, 2100, 640}, 1024},
            {"the picture covers half of the column", {2000, 100, 2100, 370}, 1024},
            // A narrow column among two of 400 rates 0, combined 256 + 0.
            {"a small picture over a narrow column of text", {2000, 100, 2100, 150}, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFixedModelObjectRatings ratings;
        CTestWords words;
        CTestModelObjects models;
        CTextColumnArray columns;
        for (const int left : {100, 1000}) {
            columns.Add(ColumnServiceDoubles::FinishedColumnOf(
                    {models.Paragraph({models.Line(words, 100, 130, {left, left + 400}),
                                       models.Line(words, 140, 170, {left, left + 400})})}));
        }
        CPictureDocumentModelObject* picture =
                models.Keep(CPictureDocumentModelObject::Create(Rgn::CRegion(c.picture), CQuality::Maximum, {}, {}));
        picture->Finish();
        columns.Add(ColumnServiceDoubles::FinishedColumnOf(
                {picture, models.Paragraph({models.Line(words, 600, 630, {2000, 2100})})}));
        EXPECT_EQ(static_cast<int>(MultyColumnQuality::Widths(columns)), c.expected);
    }
}

// A table structure of given rows and columns.
class CGridTable : public CTableModelStructure {
public:
    CGridTable(const CRectangularArea& rect, std::initializer_list<int> rows, std::initializer_list<int> columns,
               int textHeight)
        : rect(rect), textHeight(textHeight) {
        for (const int y : rows) {
            horizontal.Add(new CSplitPoint(true, CRectangularArea(rect.left, y - 2, rect.right, y + 2), SPK_Black));
            horizontal.Last()->Position = static_cast<std::int16_t>(y);
        }
        for (const int x : columns) {
            vertical.Add(new CSplitPoint(false, CRectangularArea(x - 2, rect.top, x + 2, rect.bottom), SPK_Black));
            vertical.Last()->Position = static_cast<std::int16_t>(x);
        }
    }
    CRectangularArea GetRect() const override { return rect; }
    int GetSizeCount() const override { return horizontal.Size(); }
    std::uint32_t GetFlags() const override { return 0; }
    int GetTextHeight() const override { return textHeight; }
    CSplitPoint* GetBorder(TTableBorderSide) const override { return nullptr; }
    const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& GetHorizontalSplitPoints() const override { return horizontal; }
    const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& GetVerticalSplitPoints() const override { return vertical; }
    void GetCells(OxObj::CArray<CTableModelCell>&) const override {}
    OxObj::CPtr<CTableModelStructure> AnalyzeAgain(CExtractedImageObjects&) const override {
        return OxObj::CPtr<CTableModelStructure>();
    }

private:
    CRectangularArea rect;
    int textHeight;
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> horizontal;
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> vertical;
};

TEST(MultiColumnTables, TablesSideBySideWithMatchingRows) {
    const int h = 40;
    OxObj::CPtr<CGridTable> left = new CGridTable({100, 500, 1000, 900}, {600, 700, 800}, {400, 700}, 40);
    // Same rows; one column boundary fewer: the rows say one table, the columns two.
    OxObj::CPtr<CGridTable> other = new CGridTable({1100, 500, 2000, 900}, {600, 700, 800}, {1500}, 40);
    EXPECT_EQ(MultyColumnTables::RowsMatch(*left, *other), 1024);
    EXPECT_EQ(MultyColumnTables::SameColumns(*left, *other, h), 0);
    EXPECT_EQ(MultyColumnTables::TwoTables(*left, *other, h), 0);
    // Equal widths and matching relative boundaries: one table per column is fine.
    OxObj::CPtr<CGridTable> same = new CGridTable({1100, 500, 2000, 900}, {600, 700, 800}, {1400, 1700}, 40);
    EXPECT_EQ(MultyColumnTables::TwoTables(*left, *same, h), 1024);
    // Tops more than (40 + 40) / 8 apart never lower the factor.
    OxObj::CPtr<CGridTable> lower = new CGridTable({1100, 511, 2000, 900}, {600, 700, 800}, {1500}, 40);
    EXPECT_EQ(MultyColumnTables::TwoTables(*left, *lower, h), 1024);
}

TEST(MultiColumnTables, AnUnknownTableTextHeightIsMeasuredByTheReadingsTextHeight) {
    const int h = 40;
    // Tops 8 apart: within (40 + 40) / 8 = 10, so the tables are compared (and their
    // columns differ); with the unknown mark taken as a length the tolerance would be
    // (-1 + -1) / 8 = 0 and the pair would pass unexamined.
    OxObj::CPtr<CGridTable> left = new CGridTable({100, 500, 1000, 900}, {600, 700, 800}, {400, 700}, -1);
    OxObj::CPtr<CGridTable> other = new CGridTable({1100, 508, 2000, 900}, {600, 700, 800}, {1500}, -1);
    EXPECT_EQ(MultyColumnTables::TwoTables(*left, *other, h), 0);
    OxObj::CPtr<CGridTable> measured = new CGridTable({1100, 508, 2000, 900}, {600, 700, 800}, {1500}, 40);
    EXPECT_EQ(MultyColumnTables::TwoTables(*left, *measured, h), 0);
}

TEST(MultiColumnTables, EachUnmatchedRowCostsLittle) {
    OxObj::CPtr<CGridTable> a = new CGridTable({100, 500, 1000, 900}, {600, 700, 800}, {}, 40);
    OxObj::CPtr<CGridTable> b = new CGridTable({1100, 500, 2000, 900}, {600, 800}, {}, 40);
    // One unmatched row of a (c1 = 0, c2 = 1, n = 3): 1024 x (6 - 1) / 6.
    EXPECT_EQ(MultyColumnTables::RowsMatch(*a, *b), CQuality::FromRatio(5, 6));
}

} // namespace

namespace {

// Columns of one left-aligned paragraph of object lines, and readings of fixed blocks.
class MultiColumnReading : public ::testing::Test {
protected:
    CFixedModelObjectRatings ratings;
    CRXYCTestPage page;
    CTestWords words;

    CTextColumnDocumentModelObject* Column(int left, int top, int right, int lines, CModelObjectArray& objects) {
        return ColumnServiceDoubles::FinishedColumnOf(
                {AddParagraphOfLines(words, left, (left + right) / 2, right, top, lines, objects)});
    }
    OxObj::CPtr<CScriptedReading> Reading(const OxObj::CRect& block) {
        OxObj::CPtr<CScriptedReading> reading = new CScriptedReading(page.store.Get(), 700, 30, 20, block);
        reading->Blocks->AddBlock(new CFoundPictureBlock(Rgn::CRegion(block)));
        return reading;
    }
};

TEST_F(MultiColumnReading, ResultOrderIsHeaderIncutsAboveColumnsIncutsBelowOthersFooter) {
    CTextColumnArray columns;
    CModelObjectArray objects;
    columns.Add(Column(200, 600, 1100, 10, objects));
    columns.Add(Column(1300, 900, 2200, 10, objects));
    OxObj::CPtr<CScriptedReading> header = Reading(OxObj::CRect(200, 100, 2200, 150));
    OxObj::CPtr<CScriptedReading> footer = Reading(OxObj::CRect(200, 3300, 2200, 3350));
    OxObj::CPtr<CScriptedReading> aboveRight = Reading(OxObj::CRect(1300, 600, 2200, 850));
    OxObj::CPtr<CScriptedReading> beside = Reading(OxObj::CRect(1150, 700, 1250, 800));
    OxObj::CPtr<CScriptedReading> below = Reading(OxObj::CRect(200, 1200, 1100, 1300));
    CIncutLayoutArray incuts;
    const auto incut = [&](const OxObj::CRect& rect, CScriptedReading* reading) {
        CTextColumnIncut record;
        record.rect = CRectangularArea(rect.left, rect.top, rect.right, rect.bottom);
        incuts.Add(CIncutLayout{record, CDocumentModelInstancePtr(reading)});
    };
    incut(OxObj::CRect(200, 1200, 1100, 1300), below.Get());
    incut(OxObj::CRect(1150, 700, 1250, 800), beside.Get());
    incut(OxObj::CRect(1300, 600, 2200, 850), aboveRight.Get());
    CImageObjectList list;
    OxObj::CPtr<CMultyColumnDocumentModelInstance> reading =
            new CMultyColumnDocumentModelInstance(WholePage(), page.store.Get(), columns, objects, list, header.Get(),
                                                  footer.Get(), incuts, CQuality(800), 1);
    EXPECT_TRUE(columns.IsEmpty());
    EXPECT_TRUE(incuts.IsEmpty());
    EXPECT_EQ(reading->GetQuality(), 800);
    // Both columns have 10 lines of text height 30 in one paragraph: 9 pairs each.
    EXPECT_EQ(reading->GetTextHeight(), 30);

    OxObj::CPtr<CDocumentAnalysisResult> result = reading->GetResult();
    std::vector<int> tops;
    std::vector<int> kinds;
    for (int i = 0; i < result->GetBlockCount(); i++) {
        tops.push_back(result->GetBlock(i)->GetRect().Top);
        kinds.push_back(result->GetBlock(i)->GetKind());
    }
    ASSERT_GE(tops.size(), 7u);
    EXPECT_EQ(tops.front(), 100); // header
    EXPECT_EQ(tops[1], 600);      // the incut above the right column
    EXPECT_EQ(kinds[1], FBK_Picture);
    EXPECT_EQ(kinds[2], FBK_Text);          // the columns
    EXPECT_EQ(tops[tops.size() - 3], 1200); // below the left column
    EXPECT_EQ(tops[tops.size() - 2], 700);  // beside both: the other list
    EXPECT_EQ(tops.back(), 3300);           // footer

    // The objects region bridges the two columns over their common height.
    EXPECT_TRUE(reading->ObjectsRegion().ContainsPoint(1200, 1000));
    EXPECT_FALSE(reading->ObjectsRegion().ContainsPoint(1200, 650) &&
                 !reading->ObjectsRegion().ContainsPoint(1200, 700));
}

TEST_F(MultiColumnReading, OneColumnIsNoMultiColumnReading) {
    CTextColumnArray columns;
    CModelObjectArray objects;
    columns.Add(Column(200, 600, 1100, 3, objects));
    CIncutLayoutArray incuts;
    CImageObjectList list;
    EXPECT_EQ(InternalErrorSourceOf([&] {
                  OxObj::CPtr<CMultyColumnDocumentModelInstance> reading =
                          new CMultyColumnDocumentModelInstance(WholePage(), page.store.Get(), columns, objects, list,
                                                                nullptr, nullptr, incuts, CQuality(800), 1);
              }),
              "MultyColumnDocumentModelInstance");
}

} // namespace

namespace {

// A straight bound at the free x nearest to the request's x inside its rectangle: a
// vertical line that no head object crosses.
class CStraightBound : public CColumnBound {
public:
    CStraightBound(int x, int top, int bottom) : x(x), top(top), bottom(bottom) {}
    int Top() const override { return top; }
    int Bottom() const override { return bottom; }
    int LeftmostX() const override { return x; }
    int RightmostX() const override { return x; }
    Rgn::CRegion RegionFromX(int from, int t, int b) const override { return Rect(from, t, x, b); }
    Rgn::CRegion RegionToX(int to, int t, int b) const override { return Rect(x, t, to, b); }
    Rgn::CRegion RegionTo(const CColumnBound& right, int t, int b) const override {
        return Rect(x, t, right.LeftmostX(), b);
    }

private:
    int x;
    int top;
    int bottom;
    static Rgn::CRegion Rect(int l, int t, int r, int b) { return Rgn::CRegion(OxObj::CRect(l, t, r, b)); }
};

// Three columns of 560 with gutters of 200, and the context over the whole page.
struct CThreeColumnPage {
    CRXYCTestPage page;
    OxObj::CPtr<CRXYCPage> tree;
    CDocumentModelContext context;

    CThreeColumnPage() {
        for (int i = 0; i < 3; i++) {
            page.Column(200 + 760 * i, 400, 760 + 760 * i, 40, 5 * i);
        }
        tree = page.Page();
        context.Region = WholePage();
        context.Page = tree.Get();
        context.Store = page.store.Get();
        context.AllowedModels = 0;
    }
};

int boundRequests = 0;
CColumnBound* FreeLineBound(const CColumnBoundRequest& request) {
    boundRequests++;
    int best = -1;
    for (int x = request.Rect.left + 1; x < request.Rect.right; x++) {
        bool free = true;
        for (const CImageObject* object : request.HeadObjects) {
            free = free && !(object->Rect().left <= x && x < object->Rect().right);
        }
        if (free && (best < 0 || std::abs(x - request.X) < std::abs(best - request.X))) {
            best = x;
        }
    }
    return best < 0 ? nullptr : new CStraightBound(best, request.Rect.top, request.Rect.bottom);
}

TEST(MultiColumnBounds, ColumnsAreReadBetweenBoundsFoundNearTheDivisionLines) {
    CFixedModelObjectRatings ratings;
    const CObjectPageServices services;
    ColumnBoundServices().CreateBound = &FreeLineBound;
    boundRequests = 0;
    CThreeColumnPage page;
    CMultyColumnDocumentModelGenerator generator;
    generator.InitOnce(page.context, nullptr);
    // Two columns: no free line near the middle, and the failed search is kept.
    generator.SetColumnCount(2);
    EXPECT_TRUE(generator.TryBoundsLayout().IsNull());
    EXPECT_TRUE(generator.TryBoundsLayout().IsNull());
    EXPECT_EQ(boundRequests, 1);
    // Three: one bound in each gutter.
    generator.SetColumnCount(3);
    CDocumentModelInstancePtr instance = generator.TryBoundsLayout();
    ColumnBoundServices() = CColumnBoundServices();
    ASSERT_FALSE(instance.IsNull());
    EXPECT_EQ(boundRequests, 3);
    EXPECT_TRUE(generator.HasRated(3));
    const auto& columns = dynamic_cast<CMultyColumnDocumentModelInstance&>(*instance).Columns();
    ASSERT_EQ(columns.Size(), 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_GE(columns[i]->left, 200 + 760 * i - 10);
        EXPECT_LE(columns[i]->right, 760 + 760 * i + 10);
    }
    // Once rated, the bounds phase skips that number of columns.
    EXPECT_TRUE(generator.TryBoundsLayout().IsNull());
}

} // namespace

namespace {

// The context of the whole page over the block tree of its words, no model allowed in
// nested searches.
CDocumentModelContext WholePageContext(CRXYCTestPage& page, const OxObj::CPtr<CRXYCPage>& tree) {
    CDocumentModelContext context;
    context.Region = WholePage();
    context.Page = tree.Get();
    context.Store = page.store.Get();
    context.AllowedModels = 0;
    return context;
}

// The separator stage's bounds, as the module's start-up connects them, for one test.
class CSeparatorBoundsScope {
public:
    CSeparatorBoundsScope() { ConnectInterColumnBounds(); }
    ~CSeparatorBoundsScope() { ColumnBoundServices() = CColumnBoundServices(); }
};

// The line gap of a band of charts: each chart's scale is five figures 100 apart (70
// between them), its caption a lone line with no spacing of its own. The scales hold
// fewer letters than the captions, and their spacing is none of the band's: the gap
// falls back to twice the text height. A band of real lines keeps the spacing its
// blocks show.
TEST(MultiColumnBounds, TheLineGapOfABandIsNotAScalesSpacing) {
    for (const bool charts : {true, false}) {
        SCOPED_TRACE(charts ? "three charts' scales and captions" : "three columns of lines");
        CFixedModelObjectRatings ratings;
        const CObjectPageServices services;
        CRXYCTestPage page;
        for (int i = 0; i < 3; i++) {
            const int left = 200 + 760 * i;
            if (charts) {
                for (int k = 0; k < 5; k++) {
                    page.Word(CRectangularArea(left, 400 + 100 * k, left + 50, 430 + 100 * k));
                }
                page.Line(left + 100, 1000, left + 600, 3 * i);
            } else {
                page.Column(left, 400, left + 600, 12, 5 * i);
            }
        }
        OxObj::CPtr<CRXYCPage> tree = page.Page();
        CMultyColumnDocumentModelGenerator generator;
        generator.InitOnce(WholePageContext(page, tree), nullptr);
        ASSERT_EQ(generator.TextHeight(), CRXYCTestPage::WordHeight);
        EXPECT_EQ(generator.LineGap(), charts ? 2 * CRXYCTestPage::WordHeight : 20);
    }
}

TEST(MultiColumnBounds, TheSeparatorStageFindsTheBoundsInTheGutters) {
    CFixedModelObjectRatings ratings;
    const CObjectPageServices services;
    const CSeparatorBoundsScope bounds;
    CThreeColumnPage page;
    CMultyColumnDocumentModelGenerator generator;
    generator.InitOnce(page.context, nullptr);
    // Two columns would cut the middle column: the bound found there steps out of the
    // work rectangle's reach or is refused, and no reading is made.
    generator.SetColumnCount(2);
    EXPECT_TRUE(generator.TryBoundsLayout().IsNull());
    generator.SetColumnCount(3);
    CDocumentModelInstancePtr instance = generator.TryBoundsLayout();
    ASSERT_FALSE(instance.IsNull());
    const auto& columns = dynamic_cast<CMultyColumnDocumentModelInstance&>(*instance).Columns();
    ASSERT_EQ(columns.Size(), 3);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_GE(columns[i]->left, 200 + 760 * i - 10);
        EXPECT_LE(columns[i]->right, 760 + 760 * i + 10);
        EXPECT_GT(columns[i]->Objects().Size(), 0);
    }
}

// Two columns (200-1190 and 1270-2260) under a line of words 90 high whose words meet
// over the gutter: at a word's spacing they are one title above both columns, read as
// the header; further apart they are two headings, each at the top of its column. A
// title that ends just past the gutter, the bound stepping round its last word, is the
// header too; one that ends short of the gutter's middle heads the first column alone.
TEST(MultiColumnBounds, ATitleAcrossTheGutterAtItsWordSpacingIsTheHeaderOfTheColumns) {
    struct CCase {
        const char* name;
        int titleLeft;
        int gapLeft;
        int gapRight;
        int titleRight;
        bool oneTitle;
    };
    const CCase cases[] = {{"words a word's space apart over the gutter", 300, 1210, 1234, 2100, true},
                           {"two headings a gutter apart", 300, 1150, 1300, 2100, false},
                           {"a title whose last word ends past the gutter", 430, 1262, 1262, 1262, true},
                           {"a title that ends in the gutter's first half", 791, 1215, 1215, 1215, false}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFixedModelObjectRatings ratings;
        const CObjectPageServices services;
        const CSeparatorBoundsScope bounds;
        CRXYCTestPage page;
        page.Column(200, 600, 1190, 40, 0);
        page.Column(1270, 600, 2260, 40, 7);
        constexpr int titleTop = 400;
        constexpr int titleBottom = 490;
        for (const auto& [from, to] : {std::pair(c.titleLeft, c.gapLeft), std::pair(c.gapRight, c.titleRight)}) {
            for (int x = from; x < to; x += 224) {
                page.Word(CRectangularArea(x, titleTop, std::min(x + 200, to), titleBottom));
            }
        }
        const OxObj::CPtr<CRXYCPage> tree = page.Page();
        const CDocumentModelContext context = WholePageContext(page, tree);
        CMultyColumnDocumentModelGenerator generator;
        generator.InitOnce(context, nullptr);
        generator.SetColumnCount(2);
        CDocumentModelInstancePtr instance = generator.TryBoundsLayout();
        ASSERT_FALSE(instance.IsNull());
        const auto& reading = dynamic_cast<CMultyColumnDocumentModelInstance&>(*instance);
        ASSERT_EQ(reading.Columns().Size(), 2);
        if (c.oneTitle) {
            ASSERT_NE(reading.Header(), nullptr);
            const OxObj::CPtr<CDocumentAnalysisResult> head = reading.Header()->GetResult();
            bool whole = false;
            for (int i = 0; i < head->GetBlockCount(); i++) {
                const OxObj::CRect r = head->GetBlock(i)->GetRect().ToRect();
                whole = whole || (r.left <= c.titleLeft && r.right >= c.titleRight && r.top <= titleTop &&
                                  r.bottom >= titleBottom);
            }
            EXPECT_TRUE(whole);
            for (const CTextColumnDocumentModelObject* column : reading.Columns()) {
                EXPECT_GE(column->top, titleBottom);
            }
        } else {
            EXPECT_EQ(reading.Header(), nullptr);
            // Each column under the line takes its part of it.
            for (const CTextColumnDocumentModelObject* column : reading.Columns()) {
                if (column->left < c.titleRight) {
                    EXPECT_LE(column->top, titleTop);
                }
            }
        }
    }
}

TEST(MultiColumnBounds, AdapterRegionsFollowTheBoundAndRefuseAForeignBound) {
    OxObj::CArray<OxObj::CPoint> leftPoints;
    leftPoints.Add(OxObj::CPoint(300, 100));
    leftPoints.Add(OxObj::CPoint(300, 500));
    auto left = std::make_unique<CInterColumnsBound>(leftPoints, 100, 500);
    OxObj::CArray<OxObj::CPoint> rightPoints;
    rightPoints.Add(OxObj::CPoint(700, 100));
    rightPoints.Add(OxObj::CPoint(700, 500));
    auto right = std::make_unique<CInterColumnsBound>(rightPoints, 100, 500);
    const OxObj::CArray<CImageObject*> none;
    left->Build(none, none, none);
    right->Build(none, none, none);
    const CInterColumnBoundAdapter a(std::move(left));
    const CInterColumnBoundAdapter b(std::move(right));
    EXPECT_EQ(a.Top(), 100);
    EXPECT_EQ(a.Bottom(), 500);
    EXPECT_EQ(a.LeftmostX(), 300);
    EXPECT_EQ(a.RightmostX(), 300);
    const OxObj::CRect before = a.RegionFromX(0, 100, 500).GetBoundingRect();
    EXPECT_EQ(before.left, 0);
    EXPECT_EQ(before.right, 300);
    const OxObj::CRect between = a.RegionTo(b, 100, 500).GetBoundingRect();
    EXPECT_EQ(between.left, 300);
    EXPECT_EQ(between.right, 700);
    EXPECT_EQ(between.top, 100);
    EXPECT_EQ(between.bottom, 500);
    const OxObj::CRect after = b.RegionToX(1000, 100, 500).GetBoundingRect();
    EXPECT_EQ(after.left, 700);
    EXPECT_EQ(after.right, 1000);

    const CStraightBound foreign(500, 100, 500);
    EXPECT_EQ(InternalErrorSourceOf([&] { (void)a.RegionTo(foreign, 100, 500); }), "InterColumnBoundAdapter");
}

TEST(MultiColumnBounds, NoBoundWithoutPositiveUnits) {
    CColumnBoundRequest request;
    request.X = 500;
    request.Rect = CRectangularArea(0, 0, 1000, 1000);
    request.LineGap = 0;
    request.TextHeight = 30;
    request.WordGap = 10;
    EXPECT_EQ(CreateInterColumnBound(request), nullptr);
}

} // namespace

namespace {

// The column of a region as the object pages give it, and an object too large to be a
// word lying in the region is a picture of the column, as the picture extraction of a
// real page finds a photograph.
constexpr int PictureSide = 200;

CTextColumnDocumentModelObject* ColumnWithPictures(const CDocumentModelContext& context,
                                                   const CColumnExtractorSettings& settings,
                                                   CTextColumnIncutArray& incuts, CModelObjectArray& objects,
                                                   CImageObjectList& list) {
    OxObj::CArray<CDocumentModelObject*> pictures;
    CExtractedImageObjectList& words = context.GetObjects().Objects();
    for (CImageObject* word = words.First(); word != nullptr; word = CImageObjectList::Next(word)) {
        if (word->Rect().MinSide() >= PictureSide && context.Region.ContainsRect(word->Rect().ToRect())) {
            CPictureDocumentModelObject* picture =
                    CPictureDocumentModelObject::Create(Rgn::CRegion(word->Rect().ToRect()), CQuality::Maximum, {}, {});
            picture->Finish();
            objects.Add(picture);
            pictures.Add(picture);
        }
    }
    CTextColumnDocumentModelObject* column = ColumnOfRegion(context, settings, incuts, objects, list);
    if (pictures.IsEmpty() || column == nullptr) {
        return column;
    }
    // The column's text, with its pictures in place of the picture's own line.
    OxObj::CArray<CDocumentModelObject*> contents;
    for (CDocumentModelObject* object : column->Objects()) {
        const bool inPicture = std::any_of(pictures.begin(), pictures.end(), [object](CDocumentModelObject* p) {
            return p->Rect().ContainsWithTolerance(object->Rect(), 0, 0);
        });
        if (!inPicture) {
            contents.Add(object);
        }
    }
    for (CDocumentModelObject* picture : pictures) {
        contents.Add(picture);
    }
    delete column;
    CTextColumnDocumentModelObject* withPictures = CTextColumnDocumentModelObject::Create();
    withPictures->AddObjects(contents);
    withPictures->Finish();
    return withPictures;
}

// The page of the test below, its photograph's upper lightTop rows as light as the paper
// and the second column's last blankLines lines above it left out (its paragraph ends
// there and the next begins beside the photograph).
void ExpectPictureOnTheGutterSetApart(int lightTop, int blankLines) {
    CFixedModelObjectRatings ratings;
    const CObjectPageServices services;
    TextColumnServices().ExtractColumn = &ColumnWithPictures;
    const CSeparatorBoundsScope bounds;
    CRXYCTestPage page;
    const CRectangularArea photograph(760, 1310, 1720, 1890);
    // The second column's lines stand half a line off the first's, so that no white row
    // runs across both.
    for (int k = 0; k < 40; k++) {
        for (const int column : {0, 1}) {
            const int top = 600 + CRXYCTestPage::LinePitch * k + column * CRXYCTestPage::LinePitch / 2;
            const bool beside = top + CRXYCTestPage::WordHeight > photograph.top && top < photograph.bottom;
            const int left = column == 0 ? 200 : beside ? photograph.right + 40 : 1270;
            const int right = column == 1 ? 2260 : beside ? photograph.left - 40 : 1190;
            const bool blank = column == 1 && top + CRXYCTestPage::WordHeight <= photograph.top &&
                               top + blankLines * CRXYCTestPage::LinePitch >= photograph.top;
            if (!blank) {
                page.Line(left, top, right, k + 7 * column);
            }
        }
    }
    // The photograph's dark part: one object too large to be a word over pieces of word
    // size that fill it, as a scan's photograph breaks up.
    const CRectangularArea dark(photograph.left, photograph.top + lightTop, photograph.right, photograph.bottom);
    page.Word(dark, CQuality::Minimum);
    for (int y = dark.top + 3; y + 30 < dark.bottom; y += 41) {
        for (int x = dark.left + 5; x + 40 < dark.right; x += 47) {
            page.Word(CRectangularArea(x, y, x + 40, y + 30));
        }
    }
    for (int x = 300; x < 2100; x += 224) {
        page.Word(CRectangularArea(x, 400, x + 200, 490));
    }
    const OxObj::CPtr<CRXYCPage> tree = page.Page();
    const CDocumentModelContext context = WholePageContext(page, tree);
    CMultyColumnDocumentModelGenerator generator;
    generator.InitOnce(context, nullptr);
    CDocumentModelInstancePtr instance = generator.GetNextInstance();
    ASSERT_FALSE(instance.IsNull()) << "no reading in columns";
    const auto& reading = dynamic_cast<CMultyColumnDocumentModelInstance&>(*instance);
    ASSERT_EQ(reading.Columns().Size(), 2);
    ASSERT_NE(reading.Header(), nullptr);
    const bool setApart = std::any_of(reading.Incuts().begin(), reading.Incuts().end(), [&](const CIncutLayout& incut) {
        return incut.Incut.rect.ContainsWithTolerance(photograph, 0, 0);
    });
    EXPECT_TRUE(setApart) << "the photograph is no incut";
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        const CTextColumnDocumentModelObject& column = *reading.Columns()[i];
        EXPECT_GE(column.top, 490);
        EXPECT_FALSE(column.Region().IntersectsRect(photograph.ToRect()));
        EXPECT_LE(column.top, 600 + i * CRXYCTestPage::LinePitch / 2);
        bool besidePhotograph = false;
        for (const CDocumentModelObject* object : column.Objects()) {
            besidePhotograph = besidePhotograph || (object->top < photograph.bottom && photograph.top < object->bottom);
        }
        EXPECT_TRUE(besidePhotograph) << "the lines beside the photograph are not in the column";
        EXPECT_LE(column.right, i == 0 ? 1200 : 2270);
        EXPECT_GE(column.left, i == 0 ? 190 : 1260);
    }
}

} // namespace

// Two columns (200-1190 and 1270-2260) under a title whose words run over the gutter,
// and a photograph set on the gutter (760-1720) with the lines of both columns
// shortened beside it: no white runs down the gutter past the photograph or the title.
// The photograph is set apart as an incut, the title read above the columns, and each
// column holds its own lines, those beside the photograph too. So too where the
// photograph's upper part is as light as the paper and only its lower part is found as
// a picture: the text stands back from the whole of it; and where a paragraph of the
// second column ends a few lines above the photograph, its next one beginning beside it.
TEST(MultiColumnBounds, APictureOnTheGutterWithTextWrappedOnBothSidesLeavesTwoColumns) {
    struct CCase {
        const char* name;
        int lightTop;
        int blankLines;
    };
    for (const CCase& c : {CCase{"a dark photograph", 0, 0}, CCase{"a photograph with a light upper part", 200, 0},
                           CCase{"a paragraph break above the photograph in one column", 0, 2}}) {
        SCOPED_TRACE(c.name);
        ExpectPictureOnTheGutterSetApart(c.lightTop, c.blankLines);
    }
}
