#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Src/TextColumns/TextColumnExtractor.h"
#include "Tests/ModelObjectFixtures.h"

namespace {

const Rgn::CRegion page(OxObj::CRect(0, 0, 2000, 3000));

// A column's object stages by hand: a table of contents of four entries (a title
// [100, 700) and a page number [900, 950) every 40 rows from 200) and pictures.
struct CColumnObjects {
    CFixedModelObjectRatings ratings;
    CTestWords words;
    CTestModelObjects models;
    OxObj::CPtr<CImagesAndObjectsStore> store{new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, 2000, 3000))};
    CTextColumnFoundObjects found;

    CColumnObjects() { store->SetObjects(new CExtractedImageObjects()); }

    CTableOfContentsDocumentModelObject* Contents() {
        OxObj::CArray<CTableOfContentsEntry> entries;
        for (int i = 0; i < 4; i++) {
            const int y = 200 + 40 * i;
            CTableOfContentsEntry entry;
            entry.Title = models.Line(words, y, y + 30, {100, 700});
            entry.Number = models.Line(words, y, y + 30, {900, 950});
            entries.Add(entry);
        }
        CTableOfContentsDocumentModelObject* contents = CTableOfContentsDocumentModelObject::Create();
        contents->SetEntries(entries);
        contents->Build(page, false);
        found.tablesOfContents.Add(contents);
        return contents;
    }
    CPictureDocumentModelObject* Picture(const CRectangularArea& rect, CQuality quality,
                                         CParagraphDocumentModelObject* footer = nullptr) {
        CPictureDocumentModelObject* picture =
                CPictureDocumentModelObject::Create(Rgn::CRegion(rect.ToRect()), quality, {}, {});
        if (footer != nullptr) {
            CParagraphArray footers;
            footers.Add(footer);
            picture->SetFooterParagraphs(footers);
        }
        picture->Finish();
        found.pictures.Add(picture);
        return picture;
    }
    CTextColumnExtractor Extractor() const {
        CTextColumnExtractorParameters parameters;
        parameters.Region = &page;
        parameters.Store = store.Get();
        return CTextColumnExtractor(parameters);
    }
    void Resolve() { Extractor().ResolveConflicts(page, found); }
    OxObj::CArray<CDocumentModelObject*> Collect(CParagraphList& paragraphs) {
        return Extractor().CollectColumnContents(paragraphs, found);
    }
};

// A finished paragraph over the lines, for a paragraph list that owns it.
CParagraphDocumentModelObject* OwnedParagraph(std::initializer_list<CLineDocumentModelObject*> lines) {
    CParagraphDocumentModelObject* paragraph = CParagraphDocumentModelObject::Create(1, 0);
    for (CLineDocumentModelObject* line : lines) {
        paragraph->AddLine(line);
    }
    paragraph->Finish(false);
    return paragraph;
}

// The lines of the column contents' paragraphs, each of which must hold one line.
std::vector<const CLineDocumentModelObject*> LinesOfSingles(const OxObj::CArray<CDocumentModelObject*>& contents) {
    std::vector<const CLineDocumentModelObject*> lines;
    for (const CDocumentModelObject* object : contents) {
        if (object->Kind() == DMOK_Paragraph) {
            const auto* paragraph = static_cast<const CParagraphDocumentModelObject*>(object);
            EXPECT_EQ(paragraph->Lines().Size(), 1);
            lines.push_back(paragraph->Lines()[0]);
        }
    }
    return lines;
}

} // namespace

TEST(TextColumnObjectConflicts, OfATableOfContentsAndAPictureInTheSameRowsTheWeakerGoes) {
    const struct {
        const char* name;
        CRectangularArea picture;
        int pictureQuality;
        int contentsLeft;
        int picturesLeft;
    } cases[] = {
            {"a strong picture beside it", CRectangularArea(1100, 180, 1900, 400), 1024, 0, 1},
            {"a weak picture beside it", CRectangularArea(1100, 180, 1900, 400), 100, 1, 0},
            // A picture ten times its size around it takes it whatever its quality.
            {"a picture around it", CRectangularArea(0, 0, 2000, 1500), 1024, 0, 1},
            {"a picture far below it", CRectangularArea(100, 1000, 900, 1400), 1024, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CColumnObjects column;
        const CTableOfContentsDocumentModelObject* contents = column.Contents();
        ASSERT_LT(static_cast<int>(contents->Quality()), 896);
        ASSERT_GT(static_cast<int>(contents->Quality()), 100 * 1024 / 896);
        column.Picture(c.picture, CQuality(c.pictureQuality));
        column.Resolve();
        EXPECT_EQ(column.found.tablesOfContents.Size(), c.contentsLeft);
        EXPECT_EQ(column.found.pictures.Size(), c.picturesLeft);
    }
}

TEST(TextColumnObjectConflicts, ACaptionReachingIntoAnotherObjectIsDroppedAndBothStay) {
    CColumnObjects column;
    column.Contents();
    // A picture above the entries whose caption paragraph reaches into their rows.
    CLineDocumentModelObject* caption = column.models.Line(column.words, 160, 205, {100, 600});
    CPictureDocumentModelObject* picture =
            column.Picture(CRectangularArea(100, 0, 900, 150), CQuality::Maximum, column.models.Paragraph({caption}));
    ASSERT_EQ(picture->Rect().bottom, 205);
    column.Resolve();
    ASSERT_EQ(column.found.tablesOfContents.Size(), 1);
    ASSERT_EQ(column.found.pictures.Size(), 1);
    EXPECT_TRUE(picture->Captions().FooterParagraphs.IsEmpty());
    EXPECT_EQ(picture->Rect(), CRectangularArea(100, 0, 900, 150));
}

TEST(TextColumnObjectConflicts, AParagraphIsBlockedFromAnEighthOfItsLineStepOfSharedRows) {
    CTestWords words;
    CTestModelObjects models;
    CFixedModelObjectRatings ratings;
    // Lines 30 high every 50 rows: a line step of 50, an eighth of it 6.
    CParagraphDocumentModelObject* paragraph =
            models.Paragraph({models.Line(words, 100, 130, {100, 800}), models.Line(words, 150, 180, {100, 800})});
    ASSERT_EQ(paragraph->LineStep(), 50);
    const struct {
        int top;
        int bottom;
        bool blocked;
    } cases[] = {{0, 106, false}, {0, 107, true}, {174, 400, false}, {173, 400, true}, {120, 140, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << ".." << c.bottom);
        EXPECT_EQ(IsParagraphBlockedBy(*paragraph, CRectangularArea(900, c.top, 1500, c.bottom)), c.blocked);
    }
}

TEST(TextColumnObjectConflicts, LinesBesideAPictureStayInTheColumnAndLinesOverItGo) {
    // A paragraph of five lines 30 high every 40 rows from 100: the first above a
    // picture at one edge of the column, three beside it and the last running over it.
    const struct {
        const char* name;
        CRectangularArea picture;
        int besideLeft;
        int besideRight;
        bool besideKept;
    } cases[] = {
            {"a picture at the left edge", CRectangularArea(100, 135, 600, 300), 640, 1900, true},
            {"a picture at the right edge", CRectangularArea(1400, 135, 1900, 300), 100, 1360, true},
            // Ink reaching an eighth of a line's step (its height, 30: 3) into the
            // picture still runs beside it; a pixel more runs into it.
            {"a line touching the picture", CRectangularArea(100, 135, 600, 300), 597, 1900, true},
            {"a line reaching into the picture", CRectangularArea(100, 135, 600, 300), 596, 1900, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CColumnObjects column;
        CLineDocumentModelObject* above = column.models.Line(column.words, 100, 130, {100, 1900});
        CLineDocumentModelObject* over = column.models.Line(column.words, 260, 290, {100, 1900});
        std::vector<CLineDocumentModelObject*> beside;
        for (int i = 1; i <= 3; i++) {
            beside.push_back(
                    column.models.Line(column.words, 100 + 40 * i, 130 + 40 * i, {c.besideLeft, c.besideRight}));
        }
        CParagraphList paragraphs;
        paragraphs.Add(OwnedParagraph({above, beside[0], beside[1], beside[2], over}));
        const CPictureDocumentModelObject* picture = column.Picture(c.picture, CQuality::Maximum);
        const OxObj::CArray<CDocumentModelObject*> contents = column.Collect(paragraphs);

        // One-line paragraphs of the line above and the three beside, then the picture.
        const std::vector<const CLineDocumentModelObject*> kept = LinesOfSingles(contents);
        if (!c.besideKept) {
            EXPECT_EQ(kept, (std::vector<const CLineDocumentModelObject*>{above}));
            continue;
        }
        EXPECT_EQ(kept, (std::vector<const CLineDocumentModelObject*>{above, beside[0], beside[1], beside[2]}));
        ASSERT_EQ(contents.Size(), 5);
        EXPECT_EQ(contents.Last(), picture);

        // The column reads the picture before the lines that begin beside it.
        std::unique_ptr<CTextColumnDocumentModelObject> built(CTextColumnDocumentModelObject::Create());
        built->AddObjects(contents);
        ASSERT_EQ(built->Objects().Size(), 5);
        EXPECT_EQ(built->Objects()[1], picture);
    }
}

TEST(TextColumnObjectConflicts, AParagraphWhollyBesideAPictureStaysWhole) {
    CColumnObjects column;
    CParagraphList paragraphs;
    paragraphs.Add(OwnedParagraph({column.models.Line(column.words, 140, 170, {640, 1900}),
                                   column.models.Line(column.words, 180, 210, {640, 1900})}));
    // A line over the picture's rows and columns is not beside it.
    paragraphs.Add(OwnedParagraph({column.models.Line(column.words, 220, 250, {100, 1900})}));
    column.Picture(CRectangularArea(100, 135, 600, 300), CQuality::Maximum);
    const OxObj::CArray<CDocumentModelObject*> contents = column.Collect(paragraphs);
    ASSERT_EQ(contents.Size(), 2);
    EXPECT_EQ(contents[0], paragraphs[0]);
    EXPECT_EQ(contents[1]->Kind(), DMOK_Picture);
    EXPECT_EQ(paragraphs.Size(), 2);
}

TEST(TextColumnObjectConflicts, ADropCapParagraphRunningOnBesideAPictureKeepsItsLines) {
    CColumnObjects column;
    OxObj::CArray<CImageObject*> letters;
    letters.Add(column.words.Add(100, 100, 170, 170));
    std::unique_ptr<CDropCapDocumentModelObject> dropCap(CDropCapDocumentModelObject::Create(letters));
    // Two full lines beside the drop cap, then two beside a picture at the right edge.
    CParagraphDocumentModelObject* paragraph =
            OwnedParagraph({column.models.Line(column.words, 100, 130, {190, 1900}),
                            column.models.Line(column.words, 140, 170, {190, 1900}),
                            column.models.Line(column.words, 180, 210, {100, 1300}),
                            column.models.Line(column.words, 220, 250, {100, 1300})});
    paragraph->SetDropCap(dropCap.get());
    paragraph->Finish(false);
    CParagraphList paragraphs;
    paragraphs.Add(paragraph);
    column.Picture(CRectangularArea(1400, 180, 1900, 300), CQuality::Maximum);
    const OxObj::CArray<CDocumentModelObject*> contents = column.Collect(paragraphs);

    // Every line as a paragraph of its own, the first with the drop cap, then the picture.
    ASSERT_EQ(contents.Size(), 5);
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(contents[i]->Kind(), DMOK_Paragraph);
        const auto* single = static_cast<const CParagraphDocumentModelObject*>(contents[i]);
        EXPECT_EQ(single->Lines()[0], paragraph->Lines()[i]);
        EXPECT_EQ(single->DropCap(), i == 0 ? dropCap.get() : nullptr);
    }
    EXPECT_EQ(contents[4]->Kind(), DMOK_Picture);
}

TEST(TextColumnObjectConflicts, TheWordsOfALineBesideAPictureItRunsIntoStayAsALineOfTheirOwn) {
    // A line 30 high (a tolerance of 3) in the rows of a picture, its words given by
    // their x extents, joined with the picture's own text as one line over both.
    const struct {
        const char* name;
        CRectangularArea picture;
        std::initializer_list<int> words;
        std::vector<int> keptLefts;
    } cases[] = {
            {"a box line joined with the column line beside it",
             CRectangularArea(100, 135, 600, 300),
             {150, 550, 640, 900, 1000, 1900},
             {640, 1000}},
            {"at the right edge",
             CRectangularArea(1400, 135, 1900, 300),
             {100, 500, 600, 1350, 1450, 1850},
             {100, 600}},
            {"a word reaching an eighth of its step into the picture",
             CRectangularArea(100, 135, 600, 300),
             {150, 550, 597, 900},
             {597}},
            // A word across the picture's edge goes with the words inside it.
            {"a word straddling the picture's edge",
             CRectangularArea(100, 135, 600, 300),
             {150, 450, 500, 700, 1000, 1900},
             {1000}},
            // A stroke or a dot inside the picture, narrower than the tolerance, is in it.
            {"a stroke narrower than the tolerance inside the picture",
             CRectangularArea(100, 135, 600, 300),
             {150, 153, 200, 550, 640, 900},
             {640}},
            {"a word a pixel further in", CRectangularArea(100, 135, 600, 300), {150, 550, 596, 900}, {}},
            // Words on both sides of a picture amid the column would read across it.
            {"words on both sides of the picture",
             CRectangularArea(800, 135, 1200, 300),
             {100, 700, 850, 1150, 1300, 1900},
             {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CColumnObjects column;
        CLineDocumentModelObject* above = column.models.Line(column.words, 100, 130, {100, 1900});
        CLineDocumentModelObject* joined = column.models.Line(column.words, 180, 210, c.words);
        CParagraphList paragraphs;
        paragraphs.Add(OwnedParagraph({above, joined}));
        const CPictureDocumentModelObject* picture = column.Picture(c.picture, CQuality::Maximum);
        const OxObj::CArray<CDocumentModelObject*> contents = column.Collect(paragraphs);

        const std::vector<const CLineDocumentModelObject*> kept = LinesOfSingles(contents);
        EXPECT_EQ(contents.Last(), picture);
        if (c.keptLefts.empty()) {
            EXPECT_EQ(kept, (std::vector<const CLineDocumentModelObject*>{above}));
            EXPECT_TRUE(column.found.besideLines.IsEmpty());
            continue;
        }
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(kept[0], above);
        // A new line of the beside words, owned with the column's found objects.
        const CLineDocumentModelObject* beside = kept[1];
        ASSERT_EQ(column.found.besideLines.Size(), 1);
        EXPECT_EQ(column.found.besideLines[0], beside);
        std::vector<int> lefts;
        for (const CImageObject* word : beside->Words()) {
            lefts.push_back(word->left);
        }
        EXPECT_EQ(lefts, c.keptLefts);
        EXPECT_TRUE(beside->IsFinished());
        EXPECT_EQ(beside->Rect().left, c.keptLefts.front());
        EXPECT_EQ(beside->UpperBound(), 180);
        EXPECT_EQ(beside->LowerBound(), 210);
        // The joined line keeps its words; the picture reads before the line beside it.
        EXPECT_EQ(joined->Words().Size(), static_cast<int>(c.words.size() / 2));
        std::unique_ptr<CTextColumnDocumentModelObject> built(CTextColumnDocumentModelObject::Create());
        built->AddObjects(contents);
        ASSERT_EQ(built->Objects().Size(), 3);
        EXPECT_EQ(built->Objects()[1], picture);
        EXPECT_EQ(built->Objects()[2], contents[1]);
    }
}
