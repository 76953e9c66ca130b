#include <gtest/gtest.h>

#include <algorithm>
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
    void Resolve() {
        CTextColumnExtractorParameters parameters;
        parameters.Region = &page;
        parameters.Store = store.Get();
        CTextColumnExtractor(parameters).ResolveConflicts(page, found);
    }
};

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

// A paragraph whose lines run beside a picture at the column's edge (the first line with a
// letter-sized piece of the picture's edge as its first word) and on under it is cut into
// one-line paragraphs that all stay in the column; a line lying over the picture goes. A
// "drop cap" inside the picture is a piece of it and does not keep the lines out; a drop
// cap of the paragraph's own, beside the picture, leaves the paragraph out as a whole.
TEST(TextColumnObjectConflicts, TheLinesBesideAPictureAtTheColumnsEdgeStayInTheColumn) {
    const struct {
        const char* name;
        CRectangularArea dropCap;
        bool linesStay;
    } cases[] = {
            {"no drop cap", CRectangularArea(), true},
            {"a drop cap inside the picture", CRectangularArea(200, 210, 300, 320), true},
            {"a drop cap of its own", CRectangularArea(520, 200, 555, 280), false},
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

        CTextColumnExtractorParameters parameters;
        parameters.Region = &page;
        parameters.Store = column.store.Get();
        const OxObj::CArray<CDocumentModelObject*> contents =
                CTextColumnExtractor(parameters).CollectColumnContents(paragraphs, column.found);
        std::vector<const CLineDocumentModelObject*> read;
        bool pictureRead = false;
        for (const CDocumentModelObject* object : contents) {
            pictureRead = pictureRead || object == picture;
            if (object->Kind() == DMOK_Paragraph) {
                for (const CLineDocumentModelObject* line :
                     static_cast<const CParagraphDocumentModelObject&>(*object).Lines()) {
                    read.push_back(line);
                }
            }
        }
        EXPECT_TRUE(pictureRead);
        EXPECT_EQ(std::count(read.begin(), read.end(), over), 0);
        for (const CLineDocumentModelObject* line : kept) {
            EXPECT_EQ(std::count(read.begin(), read.end(), line), c.linesStay ? 1 : 0) << "the line at " << line->top;
        }
    }
}
