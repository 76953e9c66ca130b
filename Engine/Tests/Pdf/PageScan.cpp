/*
 * Moves test pages between pictures and PDF files in both directions. A Leptonica picture becomes
 * a one-page PDF either as an embedded JPEG with optional invisible text over it, or as page
 * operators that draw its dark pixels as filled rectangles. The way back has poppler render a
 * PDF's first page into an 8-bit grey picture. Sizes convert through the resolution at 72 points
 * per inch, so writing and rendering at one dpi keeps the pixel scale.
 */
#include "PageScan.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <cstdio>

#include "TestPdfWriter.h"

namespace EngineTesting {

CPix RenderGreyPage(const std::string& pdf, int dpi) { return RenderGreyPage(pdf, dpi, dpi); }

// Gives an empty picture when the file does not open or has no pages, so callers test the result
// before reading pixels.
CPix RenderGreyPage(const std::string& pdf, int xDpi, int yDpi) {
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdf));
    if (!document || document->pages() < 1) {
        return nullptr;
    }
    std::unique_ptr<poppler::page> page(document->create_page(0));
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::text_antialiasing);
    const poppler::image image = renderer.render_page(page.get(), xDpi, yDpi);
    CPix grey(pixCreate(image.width(), image.height(), 8));
    for (int y = 0; y < image.height(); y++) {
        // Rows are stepped by bytes_per_row, since a row may take more bytes than its pixels need.
        const auto* row = reinterpret_cast<const unsigned char*>(image.const_data()) + y * image.bytes_per_row();
        for (int x = 0; x < image.width(); x++) {
            // The grey level is one colour byte of poppler's four-byte pixel, not a weighted mix,
            // which is exact where the page is black, white or grey. The Leptonica row offset
            // counts 32-bit words.
            SET_DATA_BYTE(pixGetData(grey.get()) + y * pixGetWpl(grey.get()), x, row[4 * x + 1]);
        }
    }
    return grey;
}

void WriteGreyPicturePdf(const std::string& path, PIX* grey, int dpi) { WritePicturePdf(path, grey, dpi); }

void WritePicturePdf(const std::string& path, PIX* picture, int dpi, const std::string& hiddenText, int quality) {
    l_uint8* jpeg = nullptr;
    size_t size = 0;
    pixWriteMemJpeg(&jpeg, &size, picture, quality, 0);
    const std::string data(reinterpret_cast<const char*>(jpeg), size);
    lept_free(jpeg);
    // The page as large as the picture at the resolution, as a scanner sizes it
    // (an A4 scan at 300 dpi is 595.2 points wide).
    const auto points = [dpi](int pixels) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", pixels * 72.0 / dpi);
        return std::string(text);
    };
    const std::string width = points(pixGetWidth(picture)), height = points(pixGetHeight(picture));
    std::string content = "q " + width + " 0 0 " + height + " 0 0 cm /Im1 Do Q\n";
    if (!hiddenText.empty()) {
        // Text mode 3 neither fills nor strokes. The text runs after Q, so its coordinates are
        // points, not picture units, and it can select the font as /F1.
        content += "3 Tr\n" + hiddenText;
    }
    // Objects refer to each other by their place in this list, counted from 1: the image is 5, the
    // font 6.
    WritePdfObjects(path,
                    {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height +
                             "] /Resources << /XObject << /Im1 5 0 R >> /Font << /F1 6 0 R >> >> /Contents 4 0 R >>",
                     "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
                     "<< /Type /XObject /Subtype /Image /Width " + std::to_string(pixGetWidth(picture)) + " /Height " +
                             std::to_string(pixGetHeight(picture)) +
                             (pixGetDepth(picture) == 32 ? " /ColorSpace /DeviceRGB" : " /ColorSpace /DeviceGray") +
                             " /BitsPerComponent 8 /Filter /DCTDecode /Length " + std::to_string(data.size()) +
                             " >>\nstream\n" + data + "\nendstream",
                     "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

std::string InkAsShapes(PIX* grey, int dpi) {
    const double scale = 72.0 / dpi;
    const int width = pixGetWidth(grey), height = pixGetHeight(grey);
    std::string content = "0 g\n";
    char rect[96];
    for (int y = 0; y < height; y++) {
        const l_uint32* row = pixGetData(grey) + static_cast<size_t>(y) * pixGetWpl(grey);
        for (int x = 0; x < width;) {
            if (GET_DATA_BYTE(row, x) >= 128) {
                x++;
                continue;
            }
            const int start = x;
            while (x < width && GET_DATA_BYTE(row, x) < 128) {
                x++;
            }
            // PDF y grows upwards, hence the flipped row. At 300 dpi, pixels 10 to 14 of the top
            // row of a picture 100 high give "2.40 23.76 1.20 0.24 re".
            std::snprintf(rect, sizeof rect, "%.2f %.2f %.2f %.2f re\n", start * scale, (height - y - 1) * scale,
                          (x - start) * scale, scale);
            content += rect;
        }
    }
    return content + "f\n";
}

} // namespace EngineTesting
