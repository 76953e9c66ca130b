// A text column with a picture in it, through the text column extractor: the
// picture comes out as a picture of the column and the text around it as paragraphs.
#include <gtest/gtest.h>

#include <QPainter>
#include <memory>

#include "LineTests/ExtractedPageLines.h"
#include "PictureTests/DrawnPictures.h"
#include "Stages/Paragraphs/ParagraphRatings.h"
#include "Stages/TextColumns/TextColumnExtractor.h"

namespace {

const int dpi = CRenderedTextPage::Resolution;
const int pageWidth = 1800;
const int pageHeight = 1800;
const CRectangularArea drawing(300, 560, 1300, 1160);

// What the column holds between its paragraphs above and below.
enum class EColumnPicture { FramedDrawing, ThinDrawing, PhotographWithCaption };

// The caption line under the photograph.
const CRectangularArea captionRows(0, 1185, pageWidth, 1235);

class CColumnWithPicture {
public:
    explicit CColumnWithPicture(EColumnPicture kind = EColumnPicture::FramedDrawing)
        : page(pageWidth, pageHeight), region(OxObj::CRect(0, 0, pageWidth, pageHeight)) {
        InstallParagraphRatings();
        for (int baseline = 150; baseline < 450; baseline += 60) {
            page.Text(100, baseline, QStringLiteral("Pack my box with five dozen liquor jugs and go home"), 12);
        }
        switch (kind) {
        case EColumnPicture::FramedDrawing:
            DrawFramedDrawing(page.Canvas(), drawing);
            break;
        case EColumnPicture::ThinDrawing:
            DrawThinLineDrawing(page.Canvas(), drawing);
            break;
        case EColumnPicture::PhotographWithCaption:
            DrawGreyPicture(page.Canvas(), drawing);
            // A caption line in smaller type a little under the photograph, the body
            // text going on after a wider gap.
            page.Text(300, 1220, QStringLiteral("Figure 3. The old harbour at dawn, seen from the pier"), 9);
            break;
        }
        const int firstBody = kind == EColumnPicture::PhotographWithCaption ? 1340 : 1300;
        for (int baseline = firstBody; baseline < firstBody + 300; baseline += 60) {
            page.Text(100, baseline, QStringLiteral("How vexingly quick daft zebras jump over the fence"), 12);
        }
        ink = InkBounds(page.Canvas(), drawing);
        CLineExtractionOptions options;
        options.findDropCaps = true;
        // The strokes of the framed drawing are parts of the picture, as the picture tests
        // read them. The straight strokes of the thin drawing become separators, as on a
        // page the program reads, and its other parts objects that no word takes.
        extracted.extractSeparators = kind == EColumnPicture::ThinDrawing;
        extracted.Extract(page, region, options);
    }

    CTextColumnDocumentModelObject* Extract(bool pictures) {
        CTextColumnExtractorParameters parameters;
        parameters.Region = &region;
        parameters.Store = extracted.store.Get();
        CTextColumnExtractor extractor(parameters);
        extractor.M4 = pictures;
        CTextColumnIncutArray incuts;
        return extractor.ExtractColumnFull(extracted.lines, extracted.dropCaps, extracted.noise, extracted.failures,
                                           extracted.newObjects, incuts, kept, imageObjects);
    }

    CRenderedTextPage page;
    Rgn::CRegion region;
    CExtractedStoredPage extracted;
    CModelObjectArray kept;
    CImageObjectList imageObjects;
    // The bounds of what was drawn for the picture.
    CRectangularArea ink;
};

// The share of the rectangle that the picture covers, in percent.
int CoveredPercent(const CPictureDocumentModelObject& picture, const CRectangularArea& rect) {
    return static_cast<int>(100LL * CRectangularArea::IntersectionOf(picture.PictureRect(), rect).Area() / rect.Area());
}

// The lines of the column's paragraphs that lie above and below the rows.
struct CLinesAround {
    int above = 0;
    int below = 0;
};

CLinesAround CountLinesAround(const CTextColumnDocumentModelObject& column, const CRectangularArea& rows) {
    CLinesAround count;
    for (const CDocumentModelObject* object : column.Objects()) {
        if (object->Kind() != DMOK_Paragraph) {
            continue;
        }
        // The text keeps clear of the picture's rows.
        EXPECT_TRUE(object->bottom <= rows.top || object->top >= rows.bottom) << object->top;
        const int lines = static_cast<const CParagraphDocumentModelObject*>(object)->Lines().Size();
        count.above += object->bottom <= rows.top ? lines : 0;
        count.below += object->top >= rows.bottom ? lines : 0;
    }
    return count;
}

const CPictureDocumentModelObject* OnlyPicture(const CTextColumnDocumentModelObject& column) {
    const CPictureDocumentModelObject* found = nullptr;
    for (const CDocumentModelObject* object : column.Objects()) {
        if (object->Kind() == DMOK_Picture) {
            EXPECT_EQ(found, nullptr) << "a second picture at " << object->top;
            found = static_cast<const CPictureDocumentModelObject*>(object);
        } else {
            EXPECT_EQ(object->Kind(), DMOK_Paragraph);
        }
    }
    return found;
}

} // namespace

TEST(TextColumnPicture, APictureInAColumnComesOutWithTheTextAboveAndBelowIt) {
    struct Case {
        const char* name;
        EColumnPicture kind;
        int coveredPercent;
    };
    for (const Case c : {Case{"a framed drawing", EColumnPicture::FramedDrawing, 90},
                         Case{"a drawing in thin strokes", EColumnPicture::ThinDrawing, 85}}) {
        SCOPED_TRACE(c.name);
        CColumnWithPicture page(c.kind);
        std::unique_ptr<CTextColumnDocumentModelObject> column(page.Extract(true));
        ASSERT_NE(column, nullptr);
        const CPictureDocumentModelObject* picture = OnlyPicture(*column);
        ASSERT_NE(picture, nullptr);
        EXPECT_GE(CoveredPercent(*picture, page.ink), c.coveredPercent);
        const CLinesAround lines = CountLinesAround(*column, drawing);
        EXPECT_EQ(lines.above, 5);
        EXPECT_EQ(lines.below, 5);
        // The picture is the caller's now, with everything else that was kept.
        int keptPictures = 0;
        for (const CDocumentModelObject* object : page.kept) {
            keptPictures += object->Kind() == DMOK_Picture ? 1 : 0;
        }
        EXPECT_EQ(keptPictures, 1);
    }
}

// The caption under a photograph is the picture's, as a paragraph of its own: the body
// text after it does not take it in.
TEST(TextColumnPicture, ThePhotographKeepsItsCaptionApartFromTheTextBelow) {
    CColumnWithPicture page(EColumnPicture::PhotographWithCaption);
    std::unique_ptr<CTextColumnDocumentModelObject> column(page.Extract(true));
    ASSERT_NE(column, nullptr);
    const CPictureDocumentModelObject* picture = OnlyPicture(*column);
    ASSERT_NE(picture, nullptr);
    EXPECT_GE(CoveredPercent(*picture, page.ink), 85);
    EXPECT_LE(picture->PictureRect().bottom, captionRows.top);
    const CCaptionParagraphs& captions = picture->Captions();
    ASSERT_EQ(captions.FooterParagraphs.Size(), 1);
    const CParagraphDocumentModelObject& caption = *captions.FooterParagraphs[0];
    EXPECT_EQ(caption.Lines().Size(), 1);
    EXPECT_GE(caption.top, captionRows.top);
    EXPECT_LE(caption.bottom, captionRows.bottom);
    EXPECT_TRUE(captions.HeaderParagraphs.IsEmpty());
    EXPECT_TRUE(captions.LeftCaptions.IsEmpty() && captions.RightCaptions.IsEmpty());
    CRectangularArea rows = drawing;
    rows.bottom = captionRows.bottom;
    const CLinesAround lines = CountLinesAround(*column, rows);
    EXPECT_EQ(lines.above, 5);
    EXPECT_EQ(lines.below, 5);
}

// A drop capital over the first three lines of a column's paragraph is the paragraph's
// first letter: the column holds no picture, and the paragraph keeps its capital.
TEST(TextColumnPicture, ADropCapitalStaysTheLetterOfItsParagraph) {
    InstallParagraphRatings();
    CRenderedTextPage page(1800, 1000);
    page.Text(100, 370, QStringLiteral("S"), 80, QStringLiteral("DejaVu Serif"));
    for (int baseline : {150, 260, 370}) {
        page.Text(330, baseline, QStringLiteral("he packed my box with five dozen jugs"), 12);
    }
    for (int baseline : {480, 590, 700, 810}) {
        page.Text(100, baseline, QStringLiteral("How vexingly quick daft zebras jump over the fence"), 12);
    }
    const Rgn::CRegion region(OxObj::CRect(0, 0, 1800, 1000));
    CExtractedStoredPage extracted;
    CLineExtractionOptions options;
    options.findDropCaps = true;
    extracted.Extract(page, region, options);
    ASSERT_EQ(extracted.dropCaps.Size(), 1);
    CTextColumnExtractorParameters parameters;
    parameters.Region = &region;
    parameters.Store = extracted.store.Get();
    CTextColumnExtractor extractor(parameters);
    extractor.M4 = true;
    CTextColumnIncutArray incuts;
    CModelObjectArray kept;
    CImageObjectList imageObjects;
    std::unique_ptr<CTextColumnDocumentModelObject> column(
            extractor.ExtractColumnFull(extracted.lines, extracted.dropCaps, extracted.noise, extracted.failures,
                                        extracted.newObjects, incuts, kept, imageObjects));
    ASSERT_NE(column, nullptr);
    int capitals = 0;
    for (const CDocumentModelObject* object : column->Objects()) {
        EXPECT_EQ(object->Kind(), DMOK_Paragraph) << object->top;
        if (object->Kind() == DMOK_Paragraph) {
            capitals += static_cast<const CParagraphDocumentModelObject*>(object)->DropCap() != nullptr ? 1 : 0;
        }
    }
    EXPECT_EQ(capitals, 1);
}

TEST(TextColumnPicture, WithoutThePictureStageTheColumnHoldsOnlyParagraphs) {
    CColumnWithPicture page;
    std::unique_ptr<CTextColumnDocumentModelObject> column(page.Extract(false));
    ASSERT_NE(column, nullptr);
    for (const CDocumentModelObject* object : column->Objects()) {
        EXPECT_EQ(object->Kind(), DMOK_Paragraph);
    }
}
