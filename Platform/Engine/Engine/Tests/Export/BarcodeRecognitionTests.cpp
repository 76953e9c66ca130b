// Barcodes through a conversion: with the setting "RecognizeBarcodes" on, a
// Code 128 symbol printed beside text becomes a barcode block with its value,
// which the exported document keeps, and the text beside it is still read;
// with the setting off (the default) no barcode is looked for.
#include <gtest/gtest.h>

#include <string>

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "ExportFixture.h"
#include "Host/Blocks.h"
#include "OxObj/Setup.h"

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
    for (int x = 0; x < matrix.width();) {
        if (!matrix.get(x, 0)) {
            x++;
            continue;
        }
        int end = x;
        while (end < matrix.width() && matrix.get(end, 0)) {
            end++;
        }
        content += std::to_string(72 + x * module) + " " + std::to_string(page.height - top - height) + " " +
                   std::to_string((end - x) * module) + " " + std::to_string(height) + " re f\n";
        x = end;
    }
    const char* const lines[] = {"Order form for the spring delivery", "Please keep this sheet with the goods",
                                 "The code below names the order"};
    for (int i = 0; i < 3; i++) {
        content += "BT /F1 12 Tf 72 " + std::to_string(page.height - 100 - i * 20) + " Td (" + lines[i] + ") Tj ET\n";
    }
    page.content = content;
    return page;
}

std::vector<std::string> BarcodeValues(IBatchPage* page) {
    std::vector<std::string> values;
    ILABlockList* blocks = page->GetLayoutPage()->GetLayout()->GetBlocks();
    for (int i = 0; i < blocks->GetCount(); i++) {
        if (auto* barcode = dynamic_cast<ILABarcodeBlock*>(blocks->GetItem(i))) {
            values.push_back(barcode->GetText()->GetPlainText().ToUtf8());
        }
    }
    return values;
}

} // namespace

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

} // namespace EngineTesting
