/*
 * Builds PDFs that look like scanned paper, from prose that is repeatable by its seed. ProsePage
 * lays out lines and gives them back as plain text; from a PDF of text, WriteScan or
 * WriteBitonalScan renders a grey page, lets the caller mark its pixels and writes it as one
 * picture. The ASSERT checks return early, so a failed render writes no file.
 */
#include "ScannedPdf.h"

#include <cmath>
#include <random>
#include <vector>

#include <zlib.h>

#include "TestPdf.h"

namespace EngineTesting {

// The same seed gives the same line everywhere, as the C++ standard fixes what minstd_rand yields.
// length is a minimum, since whole words are added: a line of 9 characters asked for 10 gets one
// more word.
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

// The baseline starts at top and falls by pitch, as PDF measures up from the bottom: top 780 and
// pitch 20 put the third line at 740. The caller picks values that keep the last line on the page.
CTestPage ProsePage(int lines, int firstSeed, size_t length, int fontSize, int top, int pitch, std::string& text) {
    constexpr int A4Width = 595;
    constexpr int A4Height = 842;
    CTestPage page{A4Width, A4Height, "", false};
    text.clear();
    for (int i = 0; i < lines; i++) {
        const std::string line = ScanProseLine(firstSeed + i, length);
        page.content += "BT /F1 " + std::to_string(fontSize) + " Tf 60 " + std::to_string(top - i * pitch) + " Td (" +
                        line + ") Tj ET\n";
        text += (text.empty() ? "" : " ") + line;
    }
    return page;
}

// The skew keeps the picture's size, so corners turned out of it are lost and the gaps become
// white. quarters is 0 to 3, as pixRotateOrth takes it.
CPix Turned(const CPix& pix, double degrees, int quarters) {
    CPix skewed(
            pixRotate(pix.get(), static_cast<float>(degrees * M_PI / 180), L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0));
    return CPix(pixRotateOrth(skewed.get(), quarters));
}

namespace {

// Pixels as points at the resolution, as a scanner sizes its page.
std::string PointsOf(int pixels, int dpi) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", pixels * 72.0 / dpi);
    return text;
}

// A PDF of one page covered by one picture object (its dictionary's own keys and its data).
void WritePicturePage(const std::string& path, const std::string& width, const std::string& height,
                      const std::string& picture, const std::string& data) {
    const std::string content = "q " + width + " 0 0 " + height + " 0 0 cm /Im1 Do Q\n";
    WritePdfObjects(path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + " " + height +
                                   "] /Resources << /XObject << /Im1 5 0 R >> >> /Contents 4 0 R >>",
                           "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
                           "<< /Type /XObject /Subtype /Image " + picture + " /Length " + std::to_string(data.size()) +
                                   " >>\nstream\n" + data + "\nendstream"});
}

} // namespace

void WriteBitonalScan(const std::string& textPdf, const std::string& path, int xDpi, int yDpi,
                      const std::function<void(PIX*)>& mark) {
    CPix grey = RenderGreyPage(textPdf, xDpi, yDpi);
    ASSERT_TRUE(grey);
    // Set bits are ink, as Leptonica has them; the PDF's 1-bit grey has 0 as black.
    CPix binary(pixThresholdToBinary(grey.get(), 128));
    if (mark) {
        mark(binary.get());
    }
    const int width = pixGetWidth(binary.get()), height = pixGetHeight(binary.get());
    // PDF rows end on a byte, Leptonica's on a 32-bit word: 1654 pixels take 207 bytes here but
    // 208 there, so the rows are packed anew.
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    std::string rows(rowBytes * static_cast<size_t>(height), '\0');
    for (int y = 0; y < height; y++) {
        const l_uint32* line = pixGetData(binary.get()) + static_cast<size_t>(y) * pixGetWpl(binary.get());
        for (int x = 0; x < width; x++) {
            if (GET_DATA_BIT(line, x) == 0) {
                // The leftmost pixel is the highest bit: a white pixel at x = 10 sets 0x20 in byte
                // 1.
                rows[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) / 8] |=
                        static_cast<char>(0x80 >> (x % 8));
            }
        }
    }
    uLongf packedSize = compressBound(rows.size());
    std::string packed(packedSize, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                       reinterpret_cast<const Bytef*>(rows.data()), rows.size()),
              Z_OK);
    // compress has put the real size in packedSize; the unused tail must go, as /Length is taken
    // from the string.
    packed.resize(packedSize);
    WritePicturePage(path, PointsOf(width, xDpi), PointsOf(height, yDpi),
                     "/Width " + std::to_string(width) + " /Height " + std::to_string(height) +
                             " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode",
                     packed);
}

void WriteScan(const std::string& textPdf, const std::string& path, int dpi, int quarters, double skew,
               const std::function<void(PIX*)>& mark) {
    CPix grey = RenderGreyPage(textPdf, dpi);
    ASSERT_TRUE(grey) << textPdf;
    if (mark) {
        // Marked before turning, so the marks skew and turn with the page.
        mark(grey.get());
    }
    CPix turned = Turned(grey, skew, quarters);
    WriteGreyPicturePdf(path, turned.get(), dpi);
}

} // namespace EngineTesting
