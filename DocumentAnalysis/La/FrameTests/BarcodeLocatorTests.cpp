// The barcode locators on drawn pages read through the host's real barcode
// reader: symbols written with ZXing-C++ beside text and rules, level,
// turned a quarter, with other module sizes and on a grainy scan, must each
// give one barcode block with its value where it was drawn; a page of text,
// rules and a table gives none. The areas the locators read share the
// prepared page's view only while it is the plain page.
#include <algorithm>

#include <gtest/gtest.h>

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "Core/Objects/ImageObjectClassifier.h"
#include "Core/Objects/SimpleImageObject.h"
#include "EngineHost/EngineHost.h"
#include "Frame/Analysis/DocumentAnalyzerManager.h"
#include "FrameTests/FrameTestSupport.h"
#include "FrameTests/ModelSearchDoubles.h"
#include "Page/Results/OperationHelpers.h"
#include "RecognitionTestSupport.h"
#include "SymbolModules.h"
#include "Stages/BarCode/Barcode1DExtractor.h"
#include "Stages/BarCode/Barcode2DExtractor.h"
#include "Stages/BarCode/BarcodeLocators.h"
#include "Stages/BarCode/BarcodePostnetSymbolsFinder.h"
#include "Stages/BarCode/BarcodesRecognizer.h"
#include "Core/RunLength/ImageReader.h"
#include "Stages/Separators/SeparatorStages.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

// Every kind the host reads.
constexpr DWORD allKinds = 0x3ffff;

struct CSymbol {
    ZXing::BarcodeFormat Format;
    std::string Value;
    int Module = 4;      // pixels per module
    int BarHeight = 150; // of linear symbols
    bool Turned = false; // drawn turned a quarter clockwise
};

bool IsLinear(ZXing::BarcodeFormat format) {
    return format == ZXing::BarcodeFormat::Code128 || format == ZXing::BarcodeFormat::EAN13;
}

// The symbol's black modules as rectangles at (left, top), one per run of a
// module row; returns the rectangle the symbol covers.
CRect DrawSymbol(const CSymbol& symbol, int left, int top, std::vector<CRect>& boxes) {
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(symbol.Format).setMargin(0).encode(symbol.Value, 1, 1);
    const int rows = IsLinear(symbol.Format) ? 1 : matrix.height();
    const int m = symbol.Module;
    const int rowHeight = IsLinear(symbol.Format) ? symbol.BarHeight : m;
    for (int y = 0; y < rows; y++) {
        for (const BarcodeTesting::CModuleRun& run : BarcodeTesting::ModuleRuns(matrix, y)) {
            CRect box(left + run.Start * m, top + y * rowHeight, left + run.End * m, top + (y + 1) * rowHeight);
            if (symbol.Turned) {
                // A quarter turn clockwise (a transposition would mirror a matrix symbol).
                box = CRect(left + (rows - 1 - y) * rowHeight, top + run.Start * m, left + (rows - y) * rowHeight,
                            top + run.End * m);
            }
            boxes.push_back(box);
        }
    }
    const int width = matrix.width() * m;
    const int height = rows * rowHeight;
    return symbol.Turned ? CRect(left, top, left + height, top + width) : CRect(left, top, left + width, top + height);
}

// A page of two text lines and a rule with the symbol below them.
CPtr<IAnalysisPage> SymbolPage(const CSymbol& symbol, CRect& drawn, int noise = 0) {
    EngineHost::Testing::CTextDrawing text;
    text.Lines = {"Delivery note 4711 for the", "order of the third quarter"};
    text.Noise = noise;
    std::vector<CRect> boxes = {CRect(40, 170, 1500, 176)};
    drawn = DrawSymbol(symbol, 200, 260, boxes);
    return EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(1600, 1300, {text}, boxes).Get());
}

class CLibraryLocatorsScope {
public:
    CLibraryLocatorsScope() { ConnectLibraryBarcodeLocators(); }
    ~CLibraryLocatorsScope() { ConnectBarcodeLocators({}); }
};

class BarcodeLocation : public ::testing::Test {
protected:
    CExtractionStagesKept stages;
    CLibraryLocatorsScope locators;

    void SetUp() override {
        RegisterGeneralImageObjectClassifiers();
        ConnectSeparatorStages();
    }

    // The barcode blocks the extraction writes into the page's layout.
    std::vector<CPtr<ILABarcodeBlock>> Extract(IAnalysisPage* page, DWORD mask = allKinds) {
        CPtr<IBarcodeParameters> params = OxObj::CreateObject<IBarcodeParameters>(u"BarcodeParameters");
        params->SetTypeMask(mask);
        {
            CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
            manager.ExtractBarcodes(page->GetImageDocument(), params.Get(), 0, page->GetLayout());
        }
        std::vector<CPtr<ILABarcodeBlock>> found;
        ILABlockList* blocks = page->GetLayout()->GetBlocks();
        for (int i = 0; i < blocks->GetCount(); i++) {
            found.push_back(AsBarcodeBlock(blocks->GetItem(i)));
        }
        return found;
    }

    CPtr<CAnalyzerStandIn> analyzer{new CAnalyzerStandIn};
    CRecordingCallback callback;
    int flags = 0;
};

CRect BoundsOf(ILABarcodeBlock* barcode) {
    return OxObj::CastObject<ILABlock>(barcode)->GetRegion()->GetBoundingRect();
}

// The found rectangle covers most of the drawn symbol and not much more.
void ExpectOnSymbol(const CRect& found, const CRect& drawn) {
    CRect common;
    common.Intersect(found, drawn);
    EXPECT_GE(std::int64_t(common.Width()) * common.Height(), std::int64_t(drawn.Width()) * drawn.Height() / 2)
            << found.left << "," << found.top << "," << found.right << "," << found.bottom;
    const int margin = 120;
    EXPECT_GE(found.left, drawn.left - margin);
    EXPECT_GE(found.top, drawn.top - margin);
    EXPECT_LE(found.right, drawn.right + margin);
    EXPECT_LE(found.bottom, drawn.bottom + margin);
}

} // namespace

TEST_F(BarcodeLocation, EachSymbolOnAPageGivesOneBarcodeWithItsValueWhereItWasDrawn) {
    using ZXing::BarcodeFormat;
    const CSymbol symbols[] = {
            {BarcodeFormat::Code128, "CALVEX-2026", 4},
            {BarcodeFormat::Code128, "TURNED-65", 4, 150, true},
            {BarcodeFormat::Code128, "SMALL42", 3, 100},
            {BarcodeFormat::EAN13, "4006381333931", 4},
            {BarcodeFormat::EAN13, "9780201379624", 4, 150, true},
            {BarcodeFormat::PDF417, "Stacked rows of PDF417", 3},
            {BarcodeFormat::QRCode, "https://calvex.example/65", 8},
            {BarcodeFormat::QRCode, "Turned QR code", 6, 0, true},
            {BarcodeFormat::DataMatrix, "DATAMATRIX 2026", 10},
    };
    for (const CSymbol& symbol : symbols) {
        SCOPED_TRACE(symbol.Value);
        CRect drawn;
        CPtr<IAnalysisPage> page = SymbolPage(symbol, drawn);
        const std::vector<CPtr<ILABarcodeBlock>> found = Extract(page.Get());
        ASSERT_EQ(found.size(), 1u);
        ASSERT_FALSE(found[0].IsNull());
        EXPECT_EQ(found[0]->GetText()->GetPlainText().ToUtf8(), symbol.Value);
        ExpectOnSymbol(BoundsOf(found[0].Get()), drawn);
    }
}

TEST_F(BarcodeLocation, SymbolsOnAGrainyScanAreFound) {
    for (const CSymbol& symbol : {CSymbol{ZXing::BarcodeFormat::Code128, "GRAIN-7", 4},
                                  CSymbol{ZXing::BarcodeFormat::QRCode, "grainy QR", 8}}) {
        SCOPED_TRACE(symbol.Value);
        CRect drawn;
        CPtr<IAnalysisPage> page = SymbolPage(symbol, drawn, 40);
        const std::vector<CPtr<ILABarcodeBlock>> found = Extract(page.Get());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->GetText()->GetPlainText().ToUtf8(), symbol.Value);
        ExpectOnSymbol(BoundsOf(found[0].Get()), drawn);
    }
}

TEST_F(BarcodeLocation, APageOfTwoSymbolsGivesBothAndAPageOfTextAndATableNone) {
    std::vector<CRect> boxes;
    const CRect code = DrawSymbol({ZXing::BarcodeFormat::Code128, "LEFT-1", 4}, 100, 300, boxes);
    const CRect qr = DrawSymbol({ZXing::BarcodeFormat::QRCode, "right QR", 8}, 1000, 300, boxes);
    EngineHost::Testing::CTextDrawing text;
    text.Lines = {"Two codes on one page"};
    CPtr<IAnalysisPage> page =
            EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(1600, 900, {text}, boxes).Get());
    std::vector<CPtr<ILABarcodeBlock>> found = Extract(page.Get());
    ASSERT_EQ(found.size(), 2u);
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return BoundsOf(a.Get()).left < BoundsOf(b.Get()).left; });
    EXPECT_EQ(found[0]->GetText()->GetPlainText().ToUtf8(), "LEFT-1");
    ExpectOnSymbol(BoundsOf(found[0].Get()), code);
    EXPECT_EQ(found[1]->GetText()->GetPlainText().ToUtf8(), "right QR");
    ExpectOnSymbol(BoundsOf(found[1].Get()), qr);

    // Text, rules and a ruled table of numbers hold no barcode.
    EngineHost::Testing::CTextDrawing lines;
    lines.Lines = {"Quarterly figures of the northern region", "Item     Count     Price     Total",
                   "Bolts    1200      0.12      144.00", "Nuts     3400      0.05      170.00",
                   "Washers  9000      0.01       90.00"};
    std::vector<CRect> rules = {CRect(30, 140, 1500, 146), CRect(30, 400, 1500, 404)};
    for (int x : {30, 400, 700, 1000, 1500}) {
        rules.emplace_back(x, 140, x + 4, 404);
    }
    CPtr<IAnalysisPage> table =
            EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(1600, 700, {lines}, rules).Get());
    EXPECT_TRUE(Extract(table.Get()).empty());
}

TEST_F(BarcodeLocation, AMaskWithoutTheDrawnKindFindsNothing) {
    CRect drawn;
    CPtr<IAnalysisPage> page = SymbolPage({ZXing::BarcodeFormat::QRCode, "not asked for", 8}, drawn);
    // Only one-dimensional kinds and PDF417.
    EXPECT_TRUE(Extract(page.Get(), 0x7fff).empty());
    // No kind at all: every locator returns at once.
    EXPECT_TRUE(Extract(page.Get(), 0).empty());
}

TEST_F(BarcodeLocation, ARowOfPostalBarsIsOneSymbolLevelAndTurned) {
    // Tall and short bars of a postal code: 3 pixels wide, 9 apart.
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned);
        std::vector<CRect> boxes;
        for (int i = 0; i < 20; i++) {
            const int x = 200 + 9 * i;
            const int top = i % 3 == 0 ? 300 : 316;
            CRect bar(x, top, x + 4, 336);
            if (turned) {
                bar = CRect(bar.top, bar.left, bar.bottom, bar.right);
            }
            boxes.push_back(bar);
        }
        CPtr<IAnalysisPage> page = EngineHost::CreatePage(EngineHost::Testing::DrawTextPage(800, 800, {}, boxes).Get());
        CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
        CSessionParametersScope scope(manager, CSessionParameters());
        CPtr<CImagesAndObjectsStore> store =
                manager.PrepareStoreWithPreprocessingData(page->GetImageDocument(), false, page->GetLayout());
        CImageObjectList level;
        CImageObjectList upright;
        FindPostalSymbols(store->GetExtractedObjects().BlackComponents(), level, upright);
        CImageObjectList& found = turned ? upright : level;
        EXPECT_EQ((turned ? level : upright).NumberOfChildren(), 0);
        ASSERT_EQ(found.NumberOfChildren(), 1);
        const CRect symbol = found.First()->Rect().ToRect();
        const CRect expected = turned ? CRect(300, 200, 336, 375) : CRect(200, 300, 375, 336);
        EXPECT_NEAR(symbol.left, expected.left, 3);
        EXPECT_NEAR(symbol.right, expected.right, 3);
        EXPECT_NEAR(symbol.top, expected.top, 3);
        EXPECT_NEAR(symbol.bottom, expected.bottom, 3);
        level.DeleteAll();
        upright.DeleteAll();
    }
}

TEST(PostalBars, BarShapeAndAdjacency) {
    CComponentStatistics solid;
    solid.blackPixels = 3 * 6;
    solid.horizontalRuns = 6;
    solid.verticalRuns = 3;
    EXPECT_TRUE(IsPostalBar(CRectangularArea(0, 0, 3, 6), solid)); // exactly twice as tall
    CComponentStatistics twoRuns = solid;
    twoRuns.horizontalRuns = 7;
    EXPECT_FALSE(IsPostalBar(CRectangularArea(0, 0, 3, 6), twoRuns));
    // Narrower width 3: one pixel apart is too close, two are enough.
    EXPECT_FALSE(AreAdjacentPostalBars(CRectangularArea(0, 0, 3, 20), CRectangularArea(4, 0, 7, 20)));
    EXPECT_TRUE(AreAdjacentPostalBars(CRectangularArea(0, 0, 3, 20), CRectangularArea(5, 0, 8, 20)));
}

TEST(ModuleFilter, PeaksAndRegularSteps) {
    // Peaks right of the highest value only; a histogram that never falls
    // below a tenth of its highest value after it has none.
    EXPECT_EQ(FindHistogramPeaks({0, 9, 0, 0, 10, 0, 0, 0, 8, 0, 0, 0, 5, 0}), (std::vector<int>{4, 8, 12}));
    EXPECT_TRUE(FindHistogramPeaks({1, 2, 10, 9, 8, 9}).empty());
    // Widths of 1, 2, 3, 4 modules of 4 pixels give steps of 4.
    EXPECT_TRUE(HasRegularFive({3, 7, 11, 15}, {3, 7, 11}));
    EXPECT_FALSE(HasRegularFive({3, 10, 11, 30}, {2, 13, 40}));
}

TEST_F(BarcodeLocation, ThePageAnalysisAskedForBarcodesWritesTheirBlocks) {
    CRect drawn;
    CPtr<IAnalysisPage> page = SymbolPage({ZXing::BarcodeFormat::Code128, "IN-THE-LAYOUT", 4}, drawn);
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked);
        CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
        params->GetBarcodeParameters()->SetTypeMask(allKinds);
        params->GetPageFlags()->ModifyAttributes(0, asked ? 0x4 : 0);
        {
            CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
            manager.AnalyzeLayout(page.Get(), params.Get());
        }
        std::vector<CPtr<ILABarcodeBlock>> found;
        ILABlockList* blocks = page->GetLayout()->GetBlocks();
        for (int i = 0; i < blocks->GetCount(); i++) {
            if (IsBarcodeBlock(blocks->GetItem(i))) {
                found.push_back(AsBarcodeBlock(blocks->GetItem(i)));
            }
        }
        ASSERT_EQ(found.size(), asked ? 1u : 0u);
        if (asked) {
            EXPECT_EQ(found[0]->GetText()->GetPlainText().ToUtf8(), "IN-THE-LAYOUT");
            ExpectOnSymbol(BoundsOf(found[0].Get()), drawn);
        }
    }
}

namespace {

// The characters the text read and their rectangles on the page; empty when
// nothing was read.
struct CReading {
    std::u16string Value;
    std::vector<CRect> Chars;
    bool operator==(const CReading&) const = default;
};

CReading ReadArea(CBarcodesRecognizer& recognizer, const CRect& area, IBarcodeParameters* params) {
    const CPtr<Barcodes::CBarcodeText> text = recognizer.AddBarcode(area, params);
    recognizer.Recognize();
    CReading reading;
    for (int i = 0; !text.IsNull() && text->HasText() && i < text->GetCharCount(); i++) {
        reading.Value += text->GetCharCode(i);
        reading.Chars.push_back(text->GetPageRect(i));
    }
    return reading;
}

} // namespace

// A locator's areas are read from the prepared page's binarised view while
// that view is the page image as it is, and then read exactly as an area
// prepared alone from the page; a view that is no longer the plain page (a
// texture erased from it) is not used: the areas are read from the page.
TEST_F(BarcodeLocation, AreasAreReadFromThePreparedPageViewOnlyWhileItIsThePlainPage) {
    CRect drawn;
    CPtr<IAnalysisPage> page = SymbolPage({ZXing::BarcodeFormat::QRCode, "shared page view", 8}, drawn, 40);
    Image::IImageDocument* document = page->GetImageDocument();
    CDocumentAnalyzerManager manager(analyzer.Get(), &callback, &flags);
    const CPtr<CImagesAndObjectsStore> store =
            manager.PrepareStoreWithPreprocessingData(document, false, page->GetLayout());
    CImagePreprocessingData* data = manager.ReadPreprocessingData(page->GetLayout());
    CPtr<IBarcodeParameters> params = OxObj::CreateObject<IBarcodeParameters>(u"BarcodeParameters");
    params->SetTypeMask(0x8000);
    const CRect area(drawn.left - 30, drawn.top - 30, drawn.right + 30, drawn.bottom + 30);

    CBarcodesRecognizer alone(document, data, manager.MakeRange(0, 100));
    const CReading fromPage = ReadArea(alone, area, params.Get());
    ASSERT_EQ(fromPage.Value, u"shared page view");
    CBarcodesRecognizer shared(*store, data, manager.MakeRange(0, 100));
    EXPECT_EQ(ReadArea(shared, area, params.Get()), fromPage);

    // A blank view shows which image each recogniser reads.
    const OxObj::CPtr<CRLEImageBody> blank = CImageReader::Read(document->GetImage(), {}, 0, 0);
    store->SetImageBody(*blank);
    CBarcodesRecognizer overBlank(*store, data, manager.MakeRange(0, 100));
    EXPECT_EQ(ReadArea(overBlank, area, params.Get()), CReading());
    store->TextureRegion = Rgn::CRegion(CRect(0, 0, 100, 100));
    CBarcodesRecognizer overErased(*store, data, manager.MakeRange(0, 100));
    EXPECT_EQ(ReadArea(overErased, area, params.Get()), fromPage);
}
