// The engine draws a page through its own device, which collects the page's
// objects and decodes each image once for itself and the renderer into
// buffers it does not clear first. A page that is one opaque image over the
// whole page at the render size (a scan drawn at its own resolution), with
// nothing else that shows, is made of the image's own pixels, placed as the
// page shows them; every other page's pixels are the renderer's own.
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <set>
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

// The samples of the test images: a gradient across with bands down, so
// that a row or column out of place shows.
enum TSampleKind {
    SK_Grey,           // 8-bit DeviceGray
    SK_Colour,         // 8-bit DeviceRGB
    SK_GreyColour,     // 8-bit DeviceRGB whose every pixel is grey
    SK_GreyTopColour,  // 8-bit DeviceRGB whose pixels are grey down to the middle row, colour below
    SK_OneBit,         // 1-bit DeviceGray (as a fax or JBIG2 scan decodes)
    SK_OneBitInverted, // the same with the decode array [1 0]
    SK_Indexed,        // 8-bit indices into four colours
    SK_Grey16,         // 16-bit DeviceGray
    SK_GreyInverted,   // 8-bit DeviceGray stored inverted, with the decode array [1 0]
    SK_ColourInverted  // 8-bit DeviceRGB stored inverted, with the decode array [1 0 1 0 1 0]
};

// The palette of SK_Indexed: red, green, blue, black.
const uint8_t palette[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}};

// The red, green and blue of the image's pixel at column x, row y.
std::array<uint8_t, 3> Sample(TSampleKind kind, int x, int y, int width, int height) {
    const auto grey = static_cast<uint8_t>((x * 255 / width) ^ ((y / 7) % 2 == 0 ? 0 : 0x55));
    const bool bit = (x / 3 + y / 5) % 2 == 1;
    switch (kind) {
    case SK_Grey:
    case SK_GreyColour:
    case SK_Grey16:
    case SK_GreyInverted:
        return {grey, grey, grey};
    case SK_Colour:
    case SK_ColourInverted:
        return {grey, static_cast<uint8_t>(y * 255 / height), static_cast<uint8_t>((x + y) % 256)};
    case SK_GreyTopColour:
        return y < height / 2 ? std::array<uint8_t, 3>{grey, grey, grey} : Sample(SK_Colour, x, y, width, height);
    case SK_OneBit:
    case SK_OneBitInverted: {
        const uint8_t value = bit == (kind == SK_OneBit) ? 255 : 0;
        return {value, value, value};
    }
    case SK_Indexed: {
        const uint8_t* colour = palette[(x + 2 * y) % 4];
        return {colour[0], colour[1], colour[2]};
    }
    }
    return {};
}

// The image object of the samples, with more keys (a mask) when given.
std::string ImageObject(TSampleKind kind, int width, int height, const std::string& keys = "") {
    std::string data;
    const int oneBitRow = (width + 7) / 8;
    if (kind == SK_OneBit || kind == SK_OneBitInverted) {
        data.assign(static_cast<size_t>(oneBitRow) * height, '\0');
    }
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const std::array<uint8_t, 3> rgb = Sample(kind, x, y, width, height);
            switch (kind) {
            case SK_Grey:
                data += static_cast<char>(rgb[0]);
                break;
            case SK_Colour:
            case SK_GreyColour:
            case SK_GreyTopColour:
                data.append({static_cast<char>(rgb[0]), static_cast<char>(rgb[1]), static_cast<char>(rgb[2])});
                break;
            case SK_OneBit:
            case SK_OneBitInverted:
                // A set bit is white; the decode array [1 0] stores the samples inverted.
                if ((rgb[0] == 255) == (kind == SK_OneBit)) {
                    data[static_cast<size_t>(y) * oneBitRow + x / 8] |= static_cast<char>(0x80 >> (x % 8));
                }
                break;
            case SK_Indexed:
                data += static_cast<char>((x + 2 * y) % 4);
                break;
            case SK_Grey16:
                // The grey as its 16-bit value (v * 257).
                data.append({static_cast<char>(rgb[0]), static_cast<char>(rgb[0])});
                break;
            case SK_GreyInverted:
                data += static_cast<char>(255 - rgb[0]);
                break;
            case SK_ColourInverted:
                data.append({static_cast<char>(255 - rgb[0]), static_cast<char>(255 - rgb[1]),
                             static_cast<char>(255 - rgb[2])});
                break;
            }
        }
    }
    std::string space = "/ColorSpace /DeviceGray /BitsPerComponent 8";
    if (kind == SK_Colour || kind == SK_GreyColour || kind == SK_GreyTopColour) {
        space = "/ColorSpace /DeviceRGB /BitsPerComponent 8";
    } else if (kind == SK_OneBit) {
        space = "/ColorSpace /DeviceGray /BitsPerComponent 1";
    } else if (kind == SK_OneBitInverted) {
        space = "/ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]";
    } else if (kind == SK_Grey16) {
        space = "/ColorSpace /DeviceGray /BitsPerComponent 16";
    } else if (kind == SK_GreyInverted) {
        space = "/ColorSpace /DeviceGray /BitsPerComponent 8 /Decode [1 0]";
    } else if (kind == SK_ColourInverted) {
        space = "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Decode [1 0 1 0 1 0]";
    } else if (kind == SK_Indexed) {
        space = "/ColorSpace [/Indexed /DeviceRGB 3 <FF000000FF000000FF000000>] /BitsPerComponent 8";
    }
    return PdfStream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                             std::to_string(height) + " " + space + keys,
                     data);
}

// One page (288 x 396 points unless given, turned by the page's rotation)
// drawing the content with image /Im1 (object 5), font /F1, the
// half-transparent fill state /GS1 and the soft mask /SM (object 8, grey).
void WriteImagePage(const std::string& path, const std::string& image, const std::string& content,
                    const std::string& mediaBox = "0 0 288 396", int rotate = 0, const std::string& annots = "") {
    WritePdfObjects(path,
                    {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox + "] /Rotate " + std::to_string(rotate) +
                             (annots.empty() ? "" : " /Annots [" + annots + "]") +
                             " /Resources << /XObject << /Im1 5 0 R >> /Font << /F1 6 0 R >> /ExtGState << /GS1 7 "
                             "0 R >> >> /Contents 4 0 R >>",
                     PdfStream("", content), image, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                     "<< /Type /ExtGState /ca 0.5 >>", ImageObject(SK_Grey, 40, 55)});
}

// Where a page pixel (x, y) comes from in the image: its column and row.
using TPlace = std::function<std::array<int, 2>(int x, int y)>;

// The page's pixels as blue, green, red rows when it is the image's own,
// placed on a page of the size.
std::vector<uint8_t> RasterPixels(TSampleKind kind, int imageWidth, int imageHeight, int width, int height,
                                  const TPlace& place) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const std::array<int, 2> at = place(x, y);
            const std::array<uint8_t, 3> rgb = Sample(kind, at[0], at[1], imageWidth, imageHeight);
            pixels.insert(pixels.end(), {rgb[2], rgb[1], rgb[0]});
        }
    }
    return pixels;
}

// The pixels of the page's one own raster; null when it has none or more.
Image::IImage* OwnRaster(IAnalysisPage* page) {
    IPageObjectSource* objects = page->GetOwnObjects();
    if (objects == nullptr || objects->GetRasters()->GetCount() != 1) {
        return nullptr;
    }
    OxObj::CPtr<IPageImageObject> raster = OxObj::CastObject<IPageImageObject>(objects->GetRasters()->GetItem(0));
    return raster.IsNull() ? nullptr : raster->GetImage();
}

// Whether the page image and its own raster are one buffer of pixels.
bool SharePixels(IAnalysisPage* page) {
    Image::IImage* own = OwnRaster(page);
    Image::IImage* shown = page->GetImageDocument()->GetColorImage();
    if (own == nullptr || shown == nullptr || own->GetColorKind() != shown->GetColorKind()) {
        return false;
    }
    OxObj::CPtr<Image::IImageReader> ownRows = own->GetReader();
    OxObj::CPtr<Image::IImageReader> shownRows = shown->GetReader();
    const bool grey = own->GetColorKind() == Image::CK_Gray;
    const void* first = grey ? static_cast<const void*>(static_cast<Image::IGrayImageReader*>(ownRows.Get())->GetRow(0))
                             : static_cast<const void*>(static_cast<Image::IRGBImageReader*>(ownRows.Get())->GetRow(0));
    const void* second =
            grey ? static_cast<const void*>(static_cast<Image::IGrayImageReader*>(shownRows.Get())->GetRow(0))
                 : static_cast<const void*>(static_cast<Image::IRGBImageReader*>(shownRows.Get())->GetRow(0));
    ownRows->ReleaseRow(0);
    shownRows->ReleaseRow(0);
    return first == second;
}

} // namespace

// A table of pages that are one image and pages drawn otherwise: those of
// the first kind are the image's own pixels (flipped or turned as the page
// shows them, grey when every pixel is grey, the image's own buffer where
// it stands as the page shows it), the others the renderer's.
TEST(ImagePagePixels, APageThatIsOneImageIsTheImagesOwnPixelsAndOtherPagesTheRenderers) {
    struct CCase {
        const char* name;
        TSampleKind kind;
        int imageWidth, imageHeight;
        std::string content;
        // Where the page's pixels come from in the image; null: the renderer's pixels.
        TPlace place;
        std::string imageKeys = "";
        std::string mediaBox = "0 0 288 396";
        int rotate = 0;
        bool grey = false; // the page image is grey (else colour)
        std::string annots = "";
    };
    const auto same = [](int x, int y) { return std::array<int, 2>{x, y}; };
    const std::string whole = "q 288 0 0 396 0 0 cm /Im1 Do Q";
    const std::vector<CCase> cases = {
            // One image over the whole page at the render size.
            {"grey image over the page", SK_Grey, pageWidth, pageHeight, whole, same, "", "0 0 288 396", 0, true},
            {"colour image over the page", SK_Colour, pageWidth, pageHeight, whole, same},
            {"colour image of grey pixels", SK_GreyColour, pageWidth, pageHeight, whole, same, "", "0 0 288 396", 0,
             true},
            {"colour image grey down to its middle", SK_GreyTopColour, pageWidth, pageHeight, whole, same},
            {"one-bit image", SK_OneBit, pageWidth, pageHeight, whole, same, "", "0 0 288 396", 0, true},
            {"one-bit image decoded inverted", SK_OneBitInverted, pageWidth, pageHeight, whole, same, "", "0 0 288 396",
             0, true},
            {"indexed image", SK_Indexed, pageWidth, pageHeight, whole, same},
            {"16-bit image", SK_Grey16, pageWidth, pageHeight, whole, same, "", "0 0 288 396", 0, true},
            // Eight-bit samples through a decode array: the pixels are the decoded ones, not the samples.
            {"grey image decoded inverted", SK_GreyInverted, pageWidth, pageHeight, whole, same, "", "0 0 288 396", 0,
             true},
            {"colour image decoded inverted", SK_ColourInverted, pageWidth, pageHeight, whole, same},
            {"image upside down", SK_Colour, pageWidth, pageHeight, "q 288 0 0 -396 0 396 cm /Im1 Do Q",
             [](int x, int y) {
                 return std::array<int, 2>{x, pageHeight - 1 - y};
             }},
            {"image mirrored", SK_Grey, pageWidth, pageHeight, "q -288 0 0 396 288 0 cm /Im1 Do Q",
             [](int x, int y) {
                 return std::array<int, 2>{pageWidth - 1 - x, y};
             },
             "", "0 0 288 396", 0, true},
            {"image turned a quarter", SK_Colour, pageHeight, pageWidth, "q 0 396 -288 0 288 0 cm /Im1 Do Q",
             [](int x, int y) {
                 return std::array<int, 2>{pageHeight - 1 - y, x};
             }},
            // The page shown turned clockwise: its top left pixel is the image's bottom left.
            {"page turned a quarter", SK_Colour, pageWidth, pageHeight, whole,
             [](int x, int y) {
                 return std::array<int, 2>{y, pageHeight - 1 - x};
             },
             "", "0 0 288 396", 90},
            {"image after a drawing it hides", SK_Colour, pageWidth, pageHeight, "1 0 0 rg 10 10 100 100 re f " + whole,
             same},
            {"image under invisible text", SK_Grey, pageWidth, pageHeight,
             whole + " BT 3 Tr /F1 14 Tf 20 300 Td (Read from the scan) Tj ET", same, "", "0 0 288 396", 0, true},
            {"image after invisible text", SK_Grey, pageWidth, pageHeight,
             "BT 3 Tr /F1 14 Tf 20 300 Td (Read from the scan) Tj ET " + whole, same, "", "0 0 288 396", 0, true},
            {"image under a link that draws nothing", SK_Grey, pageWidth, pageHeight, whole, same, "", "0 0 288 396", 0,
             true, "<< /Type /Annot /Subtype /Link /Rect [20 20 120 50] /Border [0 0 0] >>"},
            // A page a tenth of a point shorter than the image: within a pixel.
            {"page a fraction short of the image", SK_Grey, pageWidth, pageHeight, whole, same, "", "0 0 288 395.9", 0,
             true},
            // Images drawn otherwise.
            {"image with text over it", SK_Grey, pageWidth, pageHeight,
             whole + " BT /F1 14 Tf 20 300 Td (Over the scan) Tj ET", nullptr},
            {"image with a drawing over it", SK_Grey, pageWidth, pageHeight, whole + " 0 0 1 RG 20 20 m 200 200 l S",
             nullptr},
            {"image of another size", SK_Colour, 200, 275, whole, nullptr},
            {"image on part of the page", SK_Grey, pageWidth, pageHeight,
             "BT /F1 12 Tf 10 380 Td (A heading) Tj ET q 144 0 0 198 72 72 cm /Im1 Do Q", nullptr},
            {"image shifted", SK_Grey, pageWidth, pageHeight, "q 288 0 0 396 3.5 0 cm /Im1 Do Q", nullptr},
            {"image turned two degrees", SK_Grey, pageWidth, pageHeight,
             "q 287.82 10.05 -13.82 395.76 7 -5 cm /Im1 Do Q", nullptr},
            {"image clipped by text", SK_Grey, pageWidth, pageHeight,
             "BT 7 Tr /F1 60 Tf 20 200 Td (Clip) Tj ET " + whole, nullptr},
            {"image after a drawing over it", SK_Grey, pageWidth, pageHeight,
             "q 288 0 0 396 0 0 cm /Im1 Do Q 0 0 1 RG 20 20 m 200 200 l S " + whole + " 1 0 0 rg 10 10 50 50 re f",
             nullptr},
            // The page's raster and then something over it: the renderer draws
            // the raster from the pixels the first pass read where they are its
            // samples, else from its data.
            {"colour image with text over it", SK_Colour, pageWidth, pageHeight,
             whole + " BT /F1 14 Tf 20 300 Td (Over the scan) Tj ET", nullptr},
            {"colour image of grey pixels with a drawing over it", SK_GreyColour, pageWidth, pageHeight,
             whole + " 0 0 1 RG 20 20 m 200 200 l S", nullptr},
            {"colour image grey down to its middle with a drawing over it", SK_GreyTopColour, pageWidth, pageHeight,
             whole + " 0 0 1 RG 20 20 m 200 200 l S", nullptr},
            {"indexed image with a drawing over it", SK_Indexed, pageWidth, pageHeight,
             whole + " 0 0 1 RG 20 20 m 200 200 l S", nullptr},
            {"16-bit image with a drawing over it", SK_Grey16, pageWidth, pageHeight,
             whole + " 0 0 1 RG 20 20 m 200 200 l S", nullptr},
            {"image decoded inverted with a drawing over it", SK_Grey, pageWidth, pageHeight,
             whole + " 0 0 1 RG 20 20 m 200 200 l S", nullptr, " /Decode [1 0]"},
            {"image clipped", SK_Colour, pageWidth, pageHeight, "q 20 20 200 300 re W n " + whole, nullptr},
            {"image half transparent", SK_Grey, pageWidth, pageHeight, "q /GS1 gs " + whole, nullptr},
            {"image under a square note", SK_Grey, pageWidth, pageHeight, whole, nullptr, "", "0 0 288 396", 0, false,
             "<< /Type /Annot /Subtype /Square /Rect [20 20 120 50] /C [1 0 0] /Border [0 0 3] >>"},
            {"image with a colour key mask", SK_Grey, pageWidth, pageHeight, whole, nullptr, " /Mask [0 40]"},
            {"image with a soft mask", SK_Colour, pageWidth, pageHeight, whole, nullptr, " /SMask 8 0 R"},
    };
    const std::set<std::string> copied = {"image upside down", "image mirrored", "image turned a quarter",
                                          "page turned a quarter"};
    CScratchFolder folder;
    for (const CCase& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = folder.File("page.pdf");
        WriteImagePage(path, ImageObject(test.kind, test.imageWidth, test.imageHeight, test.imageKeys), test.content,
                       test.mediaBox, test.rotate, test.annots);
        const bool turned = test.rotate % 180 != 0;
        const int width = turned ? pageHeight : pageWidth, height = turned ? pageWidth : pageHeight;
        const std::vector<uint8_t> plain = PlainRendering(path, 0, testResolution);
        ASSERT_EQ(plain.size(), static_cast<size_t>(width) * height * 3);
        std::shared_ptr<Engine::CPdfFile> file = Engine::CPdfFile::Open(path, nullptr, nullptr);
        ASSERT_TRUE(file);
        OxObj::CPtr<IAnalysisPage> page = file->RenderPage(0, testResolution, Engine::CRenderLimits());
        ASSERT_FALSE(page.IsNull());
        const std::vector<uint8_t> pixels = EngineRendering(path, 0, testResolution);
        if (!test.place) {
            EXPECT_TRUE(pixels == plain);
            continue;
        }
        // An image that stands as the page shows it, of the page's kind, lends
        // the page its pixels; the others are placed (or made grey) in a copy.
        const bool asShown = copied.count(test.name) == 0;
        EXPECT_EQ(SharePixels(page.Get()), asShown);
        EXPECT_EQ(page->GetImageDocument()->GetColorImage()->GetColorKind(),
                  test.grey ? Image::CK_Gray : Image::CK_Color);
        const std::vector<uint8_t> expected =
                RasterPixels(test.kind, test.imageWidth, test.imageHeight, width, height, test.place);
        ASSERT_EQ(pixels.size(), expected.size());
        size_t differ = 0;
        for (size_t i = 0; i < pixels.size(); i++) {
            differ += pixels[i] != expected[i] ? 1 : 0;
        }
        EXPECT_EQ(differ, 0u) << "of " << pixels.size() << " bytes";
    }
}

// A page's raster is the page's alone: once the page goes, nothing of the
// file's renderers (kept while the file is open) holds its pixels, whether the
// page is its raster or was drawn over it.
TEST(ImagePagePixels, TheRenderersKeepNoRasterOfAPageGone) {
    const std::string whole = "q 288 0 0 396 0 0 cm /Im1 Do Q";
    const struct {
        const char* name;
        TSampleKind kind;
        std::string content;
    } cases[] = {
            {"one image over the page", SK_Colour, whole},
            {"image with text over it", SK_Colour, whole + " BT /F1 14 Tf 20 300 Td (Over the scan) Tj ET"},
            {"indexed image with a drawing over it", SK_Indexed, whole + " 0 0 1 RG 20 20 m 200 200 l S"},
    };
    CScratchFolder folder;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = folder.File("page.pdf");
        WriteImagePage(path, ImageObject(test.kind, pageWidth, pageHeight), test.content);
        std::shared_ptr<Engine::CPdfFile> file = Engine::CPdfFile::Open(path, nullptr, nullptr);
        ASSERT_TRUE(file);
        OxObj::CPtr<IAnalysisPage> page = file->RenderPage(0, testResolution, Engine::CRenderLimits());
        ASSERT_FALSE(page.IsNull());
        OxObj::CPtr<Image::IImage> raster(OwnRaster(page.Get()));
        ASSERT_FALSE(raster.IsNull());
        page.Release();
        EXPECT_EQ(raster->GetReferenceCount(), 1);
    }
}

// A real scan: the scanned sample's first page, a 300 dpi colour JPEG over
// the page whose pixels are all grey, is a grey page of its image's pixels,
// which its raster holds grey in the same buffer.
TEST(ImagePagePixels, AScanDrawnAtItsOwnResolutionIsItsImagesOwnPixels) {
    const std::string path = std::string(CALVEX_SAMPLES_DIR) + "/scanned.pdf";
    std::shared_ptr<Engine::CPdfFile> file = Engine::CPdfFile::Open(path, nullptr, nullptr);
    ASSERT_TRUE(file);
    OxObj::CPtr<IAnalysisPage> page = file->RenderPage(0, 300, Engine::CRenderLimits());
    ASSERT_FALSE(page.IsNull());
    Image::IImage* raster = OwnRaster(page.Get());
    ASSERT_NE(raster, nullptr);
    EXPECT_EQ(raster->GetColorKind(), Image::CK_Gray);
    EXPECT_EQ(page->GetImageDocument()->GetColorImage()->GetColorKind(), Image::CK_Gray);
    EXPECT_TRUE(SharePixels(page.Get()));
}

// A page that draws nothing is white paper of the page's size, made without
// a render; a page that draws anything at all (white paint included, an
// annotation's appearance) is rendered, and what shows is kept.
TEST(ImagePagePixels, APageThatDrawsNothingIsWhitePaperAndAnyDrawingIsRendered) {
    struct CCase {
        const char* name;
        std::string content;
        std::string annots;
        bool white;
    };
    const std::vector<CCase> cases = {
            {"no content", "", "", true},
            {"a path that paints nothing", "q 10 10 100 100 re n Q", "", true},
            {"a black square", "0 g 10 10 20 20 re f", "", false},
            {"a white square", "1 g 10 10 20 20 re f", "", true},
            {"an annotation that draws", "",
             "<< /Type /Annot /Subtype /Square /Rect [10 10 60 60] /AP << /N 5 0 R >> >>", false},
    };
    CScratchFolder folder;
    for (const CCase& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = folder.File("page.pdf");
        WritePdfObjects(path,
                        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 396] /Contents 4 0 R" +
                                 (test.annots.empty() ? "" : " /Annots [" + test.annots + "]") + " >>",
                         PdfStream("", test.content),
                         PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 50 50]", "0 0 1 rg 0 0 50 50 re f")});
        std::shared_ptr<Engine::CPdfFile> file = Engine::CPdfFile::Open(path, nullptr, nullptr);
        ASSERT_TRUE(file);
        OxObj::CPtr<IAnalysisPage> page = file->RenderPage(0, testResolution, Engine::CRenderLimits());
        ASSERT_FALSE(page.IsNull());
        Image::IImage* image = page->GetImageDocument()->GetColorImage();
        EXPECT_EQ(image->GetInfo()->GetWidth(), pageWidth);
        EXPECT_EQ(image->GetInfo()->GetHeight(), pageHeight);
        const std::vector<uint8_t> pixels = PixelsOf(page->GetImageDocument());
        const bool white = std::all_of(pixels.begin(), pixels.end(), [](uint8_t value) { return value == 255; });
        EXPECT_EQ(white, test.white);
    }
}

// A row is grey only when each of its pixels is: a pixel with any one of its
// bytes off the other two makes it colour, wherever it lies (first, last, in
// or after the groups of pixels the test compares together).
TEST(ImagePagePixels, ARowIsGreyUnlessAnyOfItsPixelsIsColoured) {
    struct CCase {
        int width;
        int colouredPixel;
    };
    const CCase cases[] = {{1, 0},    {7, 6},     {8, 7},     {9, 8},     {200, 0},  {200, 5},
                           {200, 10}, {200, 127}, {200, 128}, {200, 192}, {200, 199}};
    for (const CCase& test : cases) {
        // Grey pixels of every level, each its three bytes the same.
        std::vector<unsigned char> row(static_cast<size_t>(test.width) * 3);
        for (int x = 0; x < test.width; x++) {
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<unsigned char>(x * 7);
        }
        EXPECT_TRUE(Engine::IsGreyRow(row.data(), test.width)) << test.width << " grey pixels";
        for (int byte = 0; byte < 3; byte++) {
            std::vector<unsigned char> coloured = row;
            coloured[3 * test.colouredPixel + byte] ^= 0x81;
            EXPECT_FALSE(Engine::IsGreyRow(coloured.data(), test.width))
                    << test.width << " pixels, pixel " << test.colouredPixel << " byte " << byte;
        }
    }
}

} // namespace EngineTesting
