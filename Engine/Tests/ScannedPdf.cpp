#include "ScannedPdf.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "TestPdf.h"

namespace EngineTesting {

std::string ScanProseLine(int seed, size_t length) {
    static const std::vector<std::string> words = {"the",   "harbour", "morning", "letters", "garden", "window",
                                                   "under", "river",   "winter",  "stone",   "bright", "quiet",
                                                   "road",  "evening", "houses",  "summer",  "field",  "market"};
    std::minstd_rand pick(static_cast<unsigned>(seed) + 7);
    std::string line = words[pick() % words.size()];
    while (line.size() < length) {
        line += " " + words[pick() % words.size()];
    }
    return line;
}

CPix Turned(const CPix& pix, double degrees, int quarters) {
    CPix skewed(
            pixRotate(pix.get(), static_cast<float>(degrees * M_PI / 180), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
    return CPix(pixRotateOrth(skewed.get(), quarters));
}

void WriteScan(const std::string& textPdf, const std::string& path, int dpi, int quarters, double skew,
               const std::function<void(PIX*)>& mark) {
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(textPdf));
    ASSERT_TRUE(document) << textPdf;
    std::unique_ptr<poppler::page> page(document->create_page(0));
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::text_antialiasing);
    const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    CPix grey(pixCreate(image.width(), image.height(), 8));
    for (int y = 0; y < image.height(); y++) {
        const auto* row = reinterpret_cast<const unsigned char*>(image.const_data()) + y * image.bytes_per_row();
        for (int x = 0; x < image.width(); x++) {
            SET_DATA_BYTE(pixGetData(grey.get()) + y * pixGetWpl(grey.get()), x, row[4 * x + 1]);
        }
    }
    if (mark) {
        mark(grey.get());
    }
    CPix turned = Turned(grey, skew, quarters);
    l_uint8* jpeg = nullptr;
    size_t size = 0;
    pixWriteMemJpeg(&jpeg, &size, turned.get(), 90, 0);
    const std::string data(reinterpret_cast<const char*>(jpeg), size);
    lept_free(jpeg);
    // The page as large as the picture at the resolution, as a scanner sizes it
    // (an A4 scan at 300 dpi is 595.2 points wide).
    const auto points = [dpi](int pixels) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4f", pixels * 72.0 / dpi);
        return std::string(text);
    };
    const std::string width = points(pixGetWidth(turned.get())), height = points(pixGetHeight(turned.get()));
    const std::string content = "q " + width + " 0 0 " + height + " 0 0 cm /Im1 Do Q\n";
    WritePdfObjects(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height +
                                   "] /Resources << /XObject << /Im1 5 0 R >> >> /Contents 4 0 R >>",
                           "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
                           "<< /Type /XObject /Subtype /Image /Width " + std::to_string(pixGetWidth(turned.get())) +
                                   " /Height " + std::to_string(pixGetHeight(turned.get())) +
                                   " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode /Length " +
                                   std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream"});
}

} // namespace EngineTesting
