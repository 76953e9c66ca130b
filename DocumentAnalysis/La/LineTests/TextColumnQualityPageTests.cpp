#include <gtest/gtest.h>

#include <memory>

#include "LineTests/RenderedTextPage.h"
#include "Stages/Paragraphs/ParagraphRatings.h"
#include "Stages/TextColumns/TextColumnExtractor.h"
#include "Stages/TextColumns/TextColumnQualityCalculator.h"
#include "TestSupport/TextPageObjects.h"

namespace {

const int dpi = CRenderedTextPage::Resolution;
const int pageWidth = 1800;
const int pageHeight = 1400;

// A justified column of 12-point text in two paragraphs over the upper part of the
// page, optionally with a large black box drawn below the text inside the column's
// region; the column extracted from its lines and rated by the calculator.
class CRatedColumnPage {
public:
    explicit CRatedColumnPage(bool withBox)
        : page(pageWidth, pageHeight), region(OxObj::CRect(0, 0, pageWidth, pageHeight)) {
        InstallParagraphRatings();
        const char* const text[] = {
                "The quick brown fox jumps over the lazy dog again", "Pack my box with five dozen liquor jugs at once",
                "How vexingly quick daft zebras jump all the night", "Sphinx of black quartz judge my vow of silence"};
        int baseline = 110;
        for (int paragraph = 0; paragraph < 2; paragraph++) {
            for (const char* line : text) {
                page.Text(60, baseline, QString::fromLatin1(line), 12);
                baseline += 70;
            }
            baseline += 40;
        }
        if (withBox) {
            page.Box(400, 900, 1000, 1300);
        }
        objects = new CExtractedImageObjects();
        FillTextPageObjects(page.Body(), dpi, *objects);
        store = new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, pageWidth, pageHeight));
        store->SetObjects(objects.Get());
        OxObj::CArray<CLineInterval> excluded;
        CLineExtractor extractor(region, *objects, excluded, CLineExtractionOptions());
        extractor.Extract(lines, dropCaps, failures, noise, newObjects);
        extractor.RateLines(lines);

        CTextColumnExtractorParameters parameters;
        parameters.Region = &region;
        parameters.Store = store.Get();
        CTextColumnExtractor columnExtractor(parameters);
        CTextColumnIncutArray incuts;
        column.reset(columnExtractor.ExtractColumnFull(lines, dropCaps, noise, failures, newObjects, incuts, kept,
                                                       imageObjects));
        calculator.Init(*objects, false, false);
        if (column) {
            CTextColumnQualityCalculator::CollectLines(*column, columnLines);
        }
    }

    // The column's free-region rating: the page objects its contents leave uncovered.
    CQuality UncoveredQuality() const {
        OxObj::CArray<const CTextColumnDocumentModelObject*> columns;
        columns.Add(column.get());
        const Rgn::CRegion contents = calculator.BuildContentsRegion(columnLines, columns);
        return calculator.CalculateUncoveredObjectsQuality(region, contents, column->TextHeight());
    }
    // The product of the ratings the single-column model asks for besides the blocks.
    int Rating() const {
        int q = calculator.CalculateSeparatorsQuality(columnLines, *column);
        q = CQuality::Product(q, calculator.CalculateLayoutQuality(columnLines, *column));
        q = CQuality::Product(q, UncoveredQuality());
        return CQuality::Product(q, CTextColumnQualityCalculator::RateObjectSequence(*column));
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
    std::unique_ptr<CTextColumnDocumentModelObject> column;
    CTextColumnQualityCalculator calculator;
    CColumnLineArray columnLines;
};

} // namespace

TEST(TextColumnQualityPage, CleanColumnRatesAboveAColumnWithABigObject) {
    const CRatedColumnPage clean(false);
    const CRatedColumnPage boxed(true);
    ASSERT_NE(clean.column, nullptr);
    ASSERT_NE(boxed.column, nullptr);
    EXPECT_EQ(clean.columnLines.Size(), 8);
    EXPECT_EQ(boxed.columnLines.Size(), 8);

    // Every letter of the clean column is explained by its lines.
    EXPECT_EQ(static_cast<int>(clean.UncoveredQuality()), CQuality::Maximum);
    EXPECT_GE(clean.Rating(), CQuality::Level(768));
    // The box stays outside the contents: its free region falls to a quarter (a box
    // has no text quality, so it costs its size, not lost text).
    EXPECT_LE(static_cast<int>(boxed.UncoveredQuality()), CQuality::Level(256) + 1);
    EXPECT_LT(boxed.Rating(), clean.Rating());
}
