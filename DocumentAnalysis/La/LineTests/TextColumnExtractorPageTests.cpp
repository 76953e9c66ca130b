/*
 * Draws two four-line paragraphs, runs the line stage over them and checks the column that the
 * column stage builds from the result. The constructor takes the page as far as rated lines, and
 * Extract then hands those arrays to the column extractor, which moves the lines and the new
 * paragraphs into the kept array. The tests cover the column with its incuts and the case where no
 * lines are left to build from.
 */
#include <gtest/gtest.h>

#include <memory>

#include "LineTests/RenderedTextPage.h"
#include "Stages/Paragraphs/ParagraphRatings.h"
#include "Stages/TextColumns/TextColumnExtractor.h"
#include "TestSupport/TextPageObjects.h"

namespace {

// Taken from the renderer, so the page objects are filled at the same resolution the text was
// drawn at.
const int dpi = CRenderedTextPage::Resolution;
const int pageWidth = 1800;
const int pageHeight = 1000;

// Two indented paragraphs of 12-point text, their lines extracted, and a store over
// the page's objects.
class CColumnPage {
public:
    CColumnPage() : page(pageWidth, pageHeight), region(OxObj::CRect(0, 0, pageWidth, pageHeight)) {
        InstallParagraphRatings();
        int baseline = 110;
        // The baselines run 110, 180, 250, 320 and then 390, 460, 530, 600. The spacing between
        // the paragraphs is the same 70 as within them, so only the first line's indent (160
        // against 60) and the short last line show where one ends.
        for (int paragraph = 0; paragraph < 2; paragraph++) {
            page.Text(160, baseline, QStringLiteral("The quick brown fox jumps over the lazy dog"), 12);
            page.Text(60, baseline += 70, QStringLiteral("Pack my box with five dozen liquor jugs"), 12);
            page.Text(60, baseline += 70, QStringLiteral("How vexingly quick daft zebras jump at night and day"), 12);
            page.Text(60, baseline += 70, QStringLiteral("Sphinx of black quartz"), 12);
            baseline += 70;
        }
        objects = new CExtractedImageObjects();
        FillTextPageObjects(page.Body(), dpi, *objects);
        store = new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, pageWidth, pageHeight));
        store->SetObjects(objects.Get());
        OxObj::CArray<CLineInterval> excluded;
        CLineExtractor extractor(region, *objects, excluded, CLineExtractionOptions());
        extractor.Extract(lines, dropCaps, failures, noise, newObjects);
        extractor.RateLines(lines);
    }

    // Works once per page, because the extraction empties the member arrays it reads. The caller
    // owns the returned column, which is null when none was found, and must keep the page alive
    // while using the column's objects.
    CTextColumnDocumentModelObject* Extract(CTextColumnIncutArray& incuts) {
        CTextColumnExtractorParameters parameters;
        parameters.Region = &region;
        parameters.Store = store.Get();
        CTextColumnExtractor extractor(parameters);
        return extractor.ExtractColumnFull(lines, dropCaps, noise, failures, newObjects, incuts, kept, imageObjects);
    }

    CRenderedTextPage page;
    Rgn::CRegion region;
    OxObj::CPtr<CExtractedImageObjects> objects;
    OxObj::CPtr<CImagesAndObjectsStore> store;
    CLineArray lines;
    CDropCapArray dropCaps;
    OxObj::CArray<CLineInterval> failures;
    OxObj::CArray<CImageObject*> noise;
    CImageObjectList newObjects;
    CModelObjectArray kept;
    CImageObjectList imageObjects;
};

} // namespace

TEST(TextColumnExtractorPage, ParagraphsOfAColumnBecomeARatedColumn) {
    CColumnPage page;
    ASSERT_EQ(page.lines.Size(), 8);
    CTextColumnIncutArray incuts;
    // One incut at the right edge beside the text, one far below it.
    incuts.Add(CTextColumnIncut(CRectangularArea(1200, 100, 1800, 300), 0, IS_Right, ISRC_BlackSeparators));
    // Starts at row 900, while the last baseline is at 600, so no line stands beside it.
    incuts.Add(CTextColumnIncut(CRectangularArea(1500, 900, 1800, 990), 0, IS_Right, ISRC_BlackSeparators));
    std::unique_ptr<CTextColumnDocumentModelObject> column(page.Extract(incuts));
    ASSERT_NE(column, nullptr);
    EXPECT_GE(static_cast<int>(column->Quality()), 256);
    ASSERT_EQ(column->Objects().Size(), 2);
    for (const CDocumentModelObject* object : column->Objects()) {
        ASSERT_EQ(object->Kind(), DMOK_Paragraph);
        EXPECT_EQ(static_cast<const CParagraphDocumentModelObject*>(object)->Lines().Size(), 4);
    }
    // The kept objects: eight lines and two paragraphs; the input arrays are emptied.
    EXPECT_EQ(page.kept.Size(), 10);
    EXPECT_TRUE(page.lines.IsEmpty());
    // Only the incut beside the text stays, and the extraction region leaves it out.
    ASSERT_EQ(incuts.Size(), 1);
    EXPECT_EQ(incuts[0].rect.top, 100);
    // Both points have the same x; row 200 lies within the incut's rows 100 to 300, row 600 below
    // them.
    EXPECT_FALSE(column->Region().ContainsPoint(1700, 200));
    EXPECT_TRUE(column->Region().ContainsPoint(1700, 600));
}

TEST(TextColumnExtractorPage, NoLinesGiveNoColumn) {
    CColumnPage page;
    // Emptied after the constructor, so the page is otherwise extracted as usual and only the
    // lines are lacking.
    page.lines.Empty();
    CTextColumnIncutArray incuts;
    EXPECT_EQ(page.Extract(incuts), nullptr);
    EXPECT_TRUE(page.kept.IsEmpty());
}
