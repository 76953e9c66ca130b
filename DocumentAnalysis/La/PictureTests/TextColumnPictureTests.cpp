// A text column with a picture in it, through the text column extractor: the
// picture comes out as a picture of the column and the text around it as paragraphs.
#include <gtest/gtest.h>

#include <QPainter>
#include <memory>

#include "LineTests/ExtractedPageLines.h"
#include "Stages/Paragraphs/ParagraphRatings.h"
#include "Stages/TextColumns/TextColumnExtractor.h"

namespace {

const int dpi = CRenderedTextPage::Resolution;
const int pageWidth = 1800;
const int pageHeight = 1800;
const CRectangularArea drawing(300, 560, 1300, 1160);

class CColumnWithPicture {
public:
    CColumnWithPicture() : page(pageWidth, pageHeight), region(OxObj::CRect(0, 0, pageWidth, pageHeight)) {
        InstallParagraphRatings();
        for (int baseline = 150; baseline < 450; baseline += 60) {
            page.Text(100, baseline, QStringLiteral("Pack my box with five dozen liquor jugs and go home"), 12);
        }
        QPainter painter(&page.Canvas());
        painter.setPen(QPen(Qt::black, 5));
        painter.setBrush(Qt::NoBrush);
        const QRect r(drawing.left, drawing.top, drawing.Width(), drawing.Height());
        painter.drawRect(r);
        painter.drawEllipse(r.adjusted(60, 60, -60, -60));
        painter.drawLine(r.topLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomLeft());
        painter.end();
        for (int baseline = 1300; baseline < 1600; baseline += 60) {
            page.Text(100, baseline, QStringLiteral("How vexingly quick daft zebras jump over the fence"), 12);
        }
        CLineExtractionOptions options;
        options.findDropCaps = true;
        // The strokes of the drawing are parts of the picture, as the picture tests read them.
        extracted.extractSeparators = false;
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
};

} // namespace

TEST(TextColumnPicture, APictureInAColumnComesOutWithTheTextAboveAndBelowIt) {
    CColumnWithPicture page;
    std::unique_ptr<CTextColumnDocumentModelObject> column(page.Extract(true));
    ASSERT_NE(column, nullptr);
    int pictures = 0;
    int above = 0;
    int below = 0;
    for (const CDocumentModelObject* object : column->Objects()) {
        if (object->Kind() == DMOK_Picture) {
            pictures++;
            const CRectangularArea& rect = static_cast<const CPictureDocumentModelObject*>(object)->PictureRect();
            const int covered = CRectangularArea::IntersectionOf(rect, drawing).Area();
            EXPECT_GE(100LL * covered, 90LL * drawing.Area());
            continue;
        }
        ASSERT_EQ(object->Kind(), DMOK_Paragraph);
        // The text keeps clear of the picture's rows.
        EXPECT_TRUE(object->bottom <= drawing.top || object->top >= drawing.bottom) << object->top;
        above += object->bottom <= drawing.top
                         ? static_cast<const CParagraphDocumentModelObject*>(object)->Lines().Size()
                         : 0;
        below += object->top >= drawing.bottom
                         ? static_cast<const CParagraphDocumentModelObject*>(object)->Lines().Size()
                         : 0;
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(above, 5);
    EXPECT_EQ(below, 5);
    // The picture is the caller's now, with everything else that was kept.
    int keptPictures = 0;
    for (const CDocumentModelObject* object : page.kept) {
        keptPictures += object->Kind() == DMOK_Picture ? 1 : 0;
    }
    EXPECT_EQ(keptPictures, 1);
}

TEST(TextColumnPicture, WithoutThePictureStageTheColumnHoldsOnlyParagraphs) {
    CColumnWithPicture page;
    std::unique_ptr<CTextColumnDocumentModelObject> column(page.Extract(false));
    ASSERT_NE(column, nullptr);
    for (const CDocumentModelObject* object : column->Objects()) {
        EXPECT_EQ(object->Kind(), DMOK_Paragraph);
    }
}
