#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Stages/TextColumns/TextColumnExtractor.h"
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
    // picture at one edge of the column, three beside it and the last over it (its text
    // mostly within the picture's columns).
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
            // picture still runs beside it; a line reaching further keeps its place as
            // long as most of its text lies beside the picture, and goes once most of it
            // lies over the picture.
            {"a line touching the picture", CRectangularArea(100, 135, 600, 300), 597, 1900, true},
            {"a line reaching into the picture", CRectangularArea(100, 135, 600, 300), 500, 1900, true},
            {"a line mostly over the picture", CRectangularArea(100, 135, 600, 300), 300, 800, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CColumnObjects column;
        CLineDocumentModelObject* above = column.models.Line(column.words, 100, 130, {100, 1900});
        CLineDocumentModelObject* over =
                column.models.Line(column.words, 260, 290, {c.picture.left, c.picture.right + 100});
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
    // A line over the picture's rows and, most of it, its columns is not beside it.
    paragraphs.Add(OwnedParagraph({column.models.Line(column.words, 220, 250, {100, 700})}));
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

// A paragraph whose lines run beside a picture at the column's edge (the first line with a
// letter-sized piece of the picture's edge as its first word) and on under it is cut into
// one-line paragraphs that all stay in the column (the first without the piece); a line
// lying over the picture goes. A
// "drop cap" inside the picture is a piece of it and goes with no line; a drop cap of the
// paragraph's own, beside the picture, stays with its first line.
TEST(TextColumnObjectConflicts, TheLinesBesideAPictureAtTheColumnsEdgeStayInTheColumn) {
    const struct {
        const char* name;
        CRectangularArea dropCap;
        bool ownDropCap;
    } cases[] = {
            {"no drop cap", CRectangularArea(), false},
            {"a drop cap inside the picture", CRectangularArea(200, 210, 300, 320), false},
            {"a drop cap of its own", CRectangularArea(520, 200, 555, 280), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CColumnObjects column;
        CPictureDocumentModelObject* picture = column.Picture(CRectangularArea(100, 200, 500, 600), CQuality::Maximum);
        std::unique_ptr<CDropCapDocumentModelObject> dropCap;
        CParagraphList paragraphs;
        CParagraphDocumentModelObject* beside = CParagraphDocumentModelObject::Create(1, 0);
        const std::vector<CLineDocumentModelObject*> kept = {
                column.models.Line(column.words, 200, 230, {470, 500, 560, 1000}),
                column.models.Line(column.words, 250, 280, {560, 1000}),
                column.models.Line(column.words, 300, 330, {560, 1000}),
                column.models.Line(column.words, 620, 650, {100, 1000})};
        for (CLineDocumentModelObject* line : kept) {
            beside->AddLine(line);
        }
        if (!c.dropCap.IsEmpty()) {
            OxObj::CArray<CImageObject*> letters;
            letters.Add(column.words.Add(c.dropCap.left, c.dropCap.top, c.dropCap.right, c.dropCap.bottom));
            dropCap.reset(CDropCapDocumentModelObject::Create(letters));
            beside->SetDropCap(dropCap.get());
        }
        beside->Finish(false);
        paragraphs.Add(beside);
        CLineDocumentModelObject* over = column.models.Line(column.words, 400, 430, {150, 450});
        CParagraphDocumentModelObject* overPicture = CParagraphDocumentModelObject::Create(1, 0);
        overPicture->AddLine(over);
        overPicture->Finish(false);
        paragraphs.Add(overPicture);

        const OxObj::CArray<CDocumentModelObject*> contents = column.Collect(paragraphs);
        std::vector<const CLineDocumentModelObject*> read;
        bool pictureRead = false;
        bool firstRead = false;
        for (const CDocumentModelObject* object : contents) {
            pictureRead = pictureRead || object == picture;
            if (object->Kind() == DMOK_Paragraph) {
                const auto& paragraph = static_cast<const CParagraphDocumentModelObject&>(*object);
                for (const CLineDocumentModelObject* line : paragraph.Lines()) {
                    read.push_back(line);
                }
                if (paragraph.Lines()[0]->top == kept[0]->top) {
                    firstRead = true;
                    EXPECT_EQ(paragraph.DropCap(), c.ownDropCap ? dropCap.get() : nullptr);
                }
            }
        }
        EXPECT_TRUE(pictureRead);
        EXPECT_TRUE(firstRead);
        EXPECT_EQ(std::count(read.begin(), read.end(), over), 0);
        // Every line is read once, the first as its words beside the picture: the picture's
        // piece leaves it.
        for (const CLineDocumentModelObject* line : kept) {
            const auto sameBand = [line](const CLineDocumentModelObject* other) {
                return other->top == line->top && other->bottom == line->bottom;
            };
            EXPECT_EQ(std::count_if(read.begin(), read.end(), sameBand), 1) << "the line at " << line->top;
        }
        const auto first = std::find_if(read.begin(), read.end(), [&kept](const CLineDocumentModelObject* line) {
            return line->top == kept[0]->top;
        });
        ASSERT_NE(first, read.end());
        ASSERT_EQ((*first)->Words().Size(), 1);
        EXPECT_EQ((*first)->Words()[0]->left, 560);
    }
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
