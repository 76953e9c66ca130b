// The engine draws a page through its own device, which collects the page's
// objects and decodes each image once for itself and the renderer into
// buffers it does not clear first: the page's pixels must still be the
// renderer's own, on a page that is one image at the render size (a scan
// drawn at its own resolution) as on pages drawn otherwise.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <poppler/GlobalParams.h>
#include <poppler/PDFDoc.h>
#include <poppler/SplashOutputDev.h>
#include <poppler/splash/SplashBitmap.h>

#include "PagePixels.h"
#include "PdfFile.h"
#include "TestPdf.h"

namespace EngineTesting {

namespace {

const int testResolution = 100;
// The page is 288 x 396 points: 400 x 550 pixels at the test resolution.
const int pageWidth = 400, pageHeight = 550;

// The page's pixels as poppler's renderer draws them on its own, with the
// settings the engine renders with (blue, green, red rows on white paper,
// smoothed fonts and drawings), as blue, green, red rows.
std::vector<uint8_t> PlainRendering(const std::string& path, int index, int resolution) {
    static GlobalParamsIniter params(nullptr);
    PDFDoc document(std::make_unique<GooString>(path.c_str()));
    EXPECT_TRUE(document.isOk());
    SplashColor paper = {255, 255, 255};
    SplashOutputDev device(splashModeBGR8, 1, false, paper);
    device.setFontAntialias(true);
    device.setVectorAntialias(true);
    device.startDoc(&document);
    document.displayPageSlice(&device, index + 1, resolution, resolution, 0, false, true, false, -1, -1, -1, -1);
    SplashBitmap* bitmap = device.getBitmap();
    std::vector<uint8_t> pixels;
    for (int y = 0; y < bitmap->getHeight(); y++) {
        const uint8_t* row = bitmap->getDataPtr() + static_cast<size_t>(y) * bitmap->getRowSize();
        pixels.insert(pixels.end(), row, row + static_cast<size_t>(bitmap->getWidth()) * 3);
    }
    return pixels;
}

// The engine's rendering of the page as blue, green, red rows (a grey page
// image spread to three channels).
std::vector<uint8_t> EngineRendering(const std::string& path, int index, int resolution) {
    std::shared_ptr<Engine::CPdfFile> file = Engine::CPdfFile::Open(path, nullptr, nullptr);
    EXPECT_TRUE(file);
    if (!file) {
        return {};
    }
    OxObj::CPtr<IAnalysisPage> page = file->RenderPage(index, resolution, Engine::CRenderLimits());
    EXPECT_FALSE(page.IsNull());
    if (page.IsNull()) {
        return {};
    }
    Image::IImageDocument* document = page->GetImageDocument();
    std::vector<uint8_t> pixels = PixelsOf(document);
    if (document->GetColorImage()->GetColorKind() != Image::CK_Gray) {
        return pixels;
    }
    std::vector<uint8_t> spread;
    for (uint8_t value : pixels) {
        spread.insert(spread.end(), {value, value, value});
    }
    return spread;
}

// An image of the page's size: grey or colour, with marks that show a row
// or column out of place (a gradient across, bands down).
std::string ImageObject(bool colour, int width, int height) {
    std::string pixels;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const char value = static_cast<char>((x * 255 / width) ^ ((y / 7) % 2 == 0 ? 0 : 0x55));
            pixels += value;
            if (colour) {
                pixels += static_cast<char>(y * 255 / height);
                pixels += static_cast<char>((x + y) % 256);
            }
        }
    }
    return PdfStream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                             std::to_string(height) + " /ColorSpace " + (colour ? "/DeviceRGB" : "/DeviceGray") +
                             " /BitsPerComponent 8",
                     pixels);
}

// One page of 288 x 396 points drawing the content with image /Im1 (object
// 5), font /F1 and the half-transparent fill state /GS1.
void WriteImagePage(const std::string& path, const std::string& image, const std::string& content) {
    WritePdfObjects(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 396] /Resources << /XObject << /Im1 5 0 "
                           "R >> /Font << /F1 6 0 R >> /ExtGState << /GS1 7 0 R >> >> /Contents 4 0 R >>",
                           PdfStream("", content), image, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                           "<< /Type /ExtGState /ca 0.5 >>"});
}

} // namespace

TEST(ImagePagePixels, PixelsAreTheRenderersOnPagesThatAreOneImageOrNot) {
    struct CCase {
        const char* name;
        bool colour;
        int imageWidth, imageHeight;
        std::string content;
    };
    const std::vector<CCase> cases = {
            // One image over the whole page at the render size.
            {"grey image over the page", false, pageWidth, pageHeight, "q 288 0 0 396 0 0 cm /Im1 Do Q"},
            {"colour image over the page", true, pageWidth, pageHeight, "q 288 0 0 396 0 0 cm /Im1 Do Q"},
            {"image upside down", true, pageWidth, pageHeight, "q 288 0 0 -396 0 396 cm /Im1 Do Q"},
            {"image with text over it", false, pageWidth, pageHeight,
             "q 288 0 0 396 0 0 cm /Im1 Do Q BT /F1 14 Tf 20 300 Td (Over the scan) Tj ET"},
            {"image after a drawing", true, pageWidth, pageHeight,
             "1 0 0 rg 10 10 100 100 re f q 288 0 0 396 0 0 cm /Im1 Do Q"},
            // Images drawn otherwise.
            {"image of another size", true, 200, 275, "q 288 0 0 396 0 0 cm /Im1 Do Q"},
            {"image on part of the page", false, pageWidth, pageHeight,
             "BT /F1 12 Tf 10 380 Td (A heading) Tj ET q 144 0 0 198 72 72 cm /Im1 Do Q"},
            {"image shifted", false, pageWidth, pageHeight, "q 288 0 0 396 3.5 0 cm /Im1 Do Q"},
            {"image clipped", true, pageWidth, pageHeight, "q 20 20 200 300 re W n 288 0 0 396 0 0 cm /Im1 Do Q"},
            {"image half transparent", false, pageWidth, pageHeight, "q /GS1 gs 288 0 0 396 0 0 cm /Im1 Do Q"},
            {"image turned", true, pageHeight, pageWidth, "q 0 396 -288 0 288 0 cm /Im1 Do Q"},
    };
    CScratchFolder folder;
    for (const CCase& test : cases) {
        const std::string path = folder.File("page.pdf");
        WriteImagePage(path, ImageObject(test.colour, test.imageWidth, test.imageHeight), test.content);
        const std::vector<uint8_t> plain = PlainRendering(path, 0, testResolution);
        ASSERT_EQ(plain.size(), static_cast<size_t>(pageWidth) * pageHeight * 3) << test.name;
        EXPECT_TRUE(EngineRendering(path, 0, testResolution) == plain) << test.name;
    }
}

// A real scan: the scanned sample's first page, a 300 dpi JPEG over the page.
TEST(ImagePagePixels, AScanDrawnAtItsOwnResolutionIsTheRenderersToo) {
    const std::string path = std::string(CALVEX_SAMPLES_DIR) + "/scanned.pdf";
    const std::vector<uint8_t> plain = PlainRendering(path, 0, 300);
    ASSERT_FALSE(plain.empty());
    EXPECT_TRUE(EngineRendering(path, 0, 300) == plain);
}

} // namespace EngineTesting
