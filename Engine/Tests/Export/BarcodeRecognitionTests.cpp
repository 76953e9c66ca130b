// Barcodes through a conversion: with the setting "RecognizeBarcodes" on, a
// Code 128 symbol printed beside text becomes a barcode block with its value,
// which the exported document keeps, and the text beside it is still read;
// with the setting off (the default) no barcode is looked for. On a page
// shown turned the block lands where the symbol stands on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "ExportFixture.h"
#include "Host/Blocks.h"
#include "OxObj/Setup.h"
#include "ScannedPdf.h"
#include "SymbolModules.h"

namespace EngineTesting {

namespace {

const char* const symbolValue = "CALVEX-2026-65";

// A Code 128 symbol of 1.5-point modules and 54 points high at (72, 300) from
// the page's top, and three lines of Helvetica 12 above it.
CTestPage PageWithBarcode() {
    CTestPage page{612, 500, "", false};
    const ZXing::BitMatrix matrix =
            ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128).setMargin(0).encode(symbolValue, 1, 1);
    std::string content = "0 g\n";
    const double module = 1.5;
    const int top = 300;
    const int height = 54;
    for (const BarcodeTesting::CModuleRun& run : BarcodeTesting::ModuleRuns(matrix, 0)) {
        content += std::to_string(72 + run.Start * module) + " " + std::to_string(page.height - top - height) + " " +
                   std::to_string((run.End - run.Start) * module) + " " + std::to_string(height) + " re f\n";
    }
    const char* const lines[] = {"Order form for the spring delivery", "Please keep this sheet with the goods",
                                 "The code below names the order"};
    for (int i = 0; i < 3; i++) {
        content += "BT /F1 12 Tf 72 " + std::to_string(page.height - 100 - i * 20) + " Td (" + lines[i] + ") Tj ET\n";
    }
    page.content = content;
    return page;
}

std::vector<std::string> BarcodeValues(IBatchPage* page, std::vector<OxObj::CRect>* rects = nullptr) {
    std::vector<std::string> values;
    ILABlockList* blocks = page->GetLayoutPage()->GetLayout()->GetBlocks();
    for (int i = 0; i < blocks->GetCount(); i++) {
        if (auto* barcode = dynamic_cast<ILABarcodeBlock*>(blocks->GetItem(i))) {
            values.push_back(barcode->GetText()->GetPlainText().ToUtf8());
            if (rects != nullptr) {
                rects->push_back(barcode->GetRegion()->GetBoundingRect());
            }
        }
    }
    return values;
}

// The symbol's modules as filled squares of module points, its top left
// corner at (left, top) from the page's top.
std::string SymbolContent(const ZXing::BitMatrix& matrix, int pageHeight, double left, double top, double module,
                          double rowHeight) {
    std::string content = "0 g\n";
    for (int row = 0; row < matrix.height(); row++) {
        for (const BarcodeTesting::CModuleRun& run : BarcodeTesting::ModuleRuns(matrix, row)) {
            content += std::to_string(left + run.Start * module) + " " +
                       std::to_string(pageHeight - top - (row + 1) * rowHeight) + " " +
                       std::to_string((run.End - run.Start) * module) + " " + std::to_string(rowHeight) + " re f\n";
        }
    }
    return content;
}

// A page of two lines of text and a Code 128, a QR and a PDF417 symbol
// below them.
CTestPage PageWithThreeSymbols() {
    CTestPage page{612, 500, "", false};
    page.content = "BT /F1 12 Tf 72 440 Td (Delivery note for the spring order) Tj ET\n"
                   "BT /F1 12 Tf 72 420 Td (Keep the codes below with the goods) Tj ET\n";
    const ZXing::BitMatrix linear =
            ZXing::MultiFormatWriter(ZXing::BarcodeFormat::Code128).setMargin(0).encode(symbolValue, 1, 1);
    page.content += SymbolContent(linear, page.height, 72, 120, 1.5, 54);
    const ZXing::BitMatrix square =
            ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode(symbolValue, 1, 1);
    page.content += SymbolContent(square, page.height, 72, 220, 3, 3);
    const ZXing::BitMatrix stacked =
            ZXing::MultiFormatWriter(ZXing::BarcodeFormat::PDF417).setMargin(0).encode(symbolValue, 1, 1);
    page.content += SymbolContent(stacked, page.height, 250, 220, 1.5, 4.5);
    return page;
}

// The words of the DOCX the file's page converts into, with the setting
// "RecognizeBarcodes" as given; the values of the barcode blocks found.
std::string ConvertedWords(const std::string& source, bool barcodes, std::vector<std::string>& values) {
    OxObj::CSetup<bool> setting{u"Engine", u"RecognizeBarcodes", false};
    setting.Set(barcodes);
    CExportFixture fixture(source);
    EXPECT_EQ(fixture.RecognizeInEnglish(), 0u);
    values = BarcodeValues(fixture.Page(0));
    const std::string path = fixture.File("symbols.docx");
    EXPECT_EQ(fixture.Export(3, path), 0u);
    setting.SetDefault();
    return WordsOf(TextsOf(ReadPackage(path).at("word/document.xml"), "w:t"));
}

} // namespace

// The bars of a symbol are no letters: with the default settings a page
// with a Code 128, a QR and a PDF417 symbol converts into its two lines of
// text, drawn or scanned, and nothing read from the bars.
TEST(BarcodeRecognition, TheBarsOfSymbolsNeverBecomeText) {
    CScratchFolder folder;
    const std::string drawn = folder.File("drawn.pdf");
    WritePdf(drawn, {PageWithThreeSymbols()});
    const std::string scanned = folder.File("scanned.pdf");
    WriteScan(drawn, scanned, 300);
    const std::string lines = "Delivery note for the spring order Keep the codes below with the goods";
    for (const std::string& source : {drawn, scanned}) {
        SCOPED_TRACE(source);
        std::vector<std::string> values;
        // Off (the default): the symbols stay a picture.
        EXPECT_EQ(ConvertedWords(source, false, values), lines);
        EXPECT_TRUE(values.empty());
        // On: each symbol's value is in the document, and nothing else is.
        const std::string words = ConvertedWords(source, true, values);
        EXPECT_EQ(values, std::vector<std::string>(3, symbolValue));
        EXPECT_EQ(words, lines + " " + symbolValue + " " + symbolValue + " " + symbolValue);
    }
}

TEST(BarcodeRecognition, TheSettingDecidesWhetherAConversionReadsBarcodes) {
    OxObj::CSetup<bool> setting{u"Engine", u"RecognizeBarcodes", false};
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        setting.Set(on);
        CExportFixture fixture({PageWithBarcode()});
        ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
        const std::vector<std::string> values = BarcodeValues(fixture.Page(0));
        const std::string path = fixture.File("order.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        const std::string text = TextsOf(ReadPackage(path).at("word/document.xml"), "w:t");
        EXPECT_NE(text.find("spring delivery"), std::string::npos) << text;
        if (on) {
            EXPECT_EQ(values, std::vector<std::string>{symbolValue});
            EXPECT_NE(text.find(symbolValue), std::string::npos) << text;
        } else {
            EXPECT_TRUE(values.empty());
            EXPECT_EQ(text.find(symbolValue), std::string::npos) << text;
        }
    }
    setting.SetDefault();
}

// On a page shown turned (its /Rotate), the page is read upright, its text
// standing: the barcode's block lands where the symbol stands on the upright
// page, and the page keeps the turn that takes it back to the way it shows.
TEST(BarcodeRecognition, ABarcodeOnATurnedPageLandsWhereItStandsOnThePageReadUpright) {
    OxObj::CSetup<bool> setting{u"Engine", u"RecognizeBarcodes", false};
    setting.Set(true);
    OxObj::CRect upright;
    const struct {
        int rotate;
        int rotationCode; // the turn that stood the page upright
    } cases[] = {{0, Image::RC_None}, {90, Image::RC_TurnMinus90}, {180, Image::RC_Turn180}, {270, Image::RC_Turn90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotate);
        CTestPage page = PageWithBarcode();
        page.rotate = c.rotate;
        CExportFixture fixture({page});
        ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
        std::vector<OxObj::CRect> rects;
        ASSERT_EQ(BarcodeValues(fixture.Page(0), &rects), std::vector<std::string>{symbolValue});
        const OxObj::CRect found = rects.front();
        EXPECT_EQ(fixture.Page(0)->GetLayoutPage()->GetRotationCode(), c.rotationCode);
        if (c.rotate == 0) {
            const double scale = fixture.Page(0)->GetResolution() / 72.0;
            // Within a millimetre: the block keeps a little room around the bars.
            EXPECT_NEAR(found.left, 72 * scale, 12);
            EXPECT_NEAR(found.top, 300 * scale, 12);
            EXPECT_NEAR(found.bottom, 354 * scale, 12);
            upright = found;
            continue;
        }
        EXPECT_NEAR(found.left, upright.left, 4);
        EXPECT_NEAR(found.top, upright.top, 4);
        EXPECT_NEAR(found.right, upright.right, 4);
        EXPECT_NEAR(found.bottom, upright.bottom, 4);
    }
    setting.SetDefault();
}

} // namespace EngineTesting
