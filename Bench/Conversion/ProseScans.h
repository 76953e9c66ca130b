// The conversion benchmark's page sets: letter pages full of prose (a heading
// and about fifty lines in paragraphs, Helvetica and Times in turn) drawn by
// poppler at 300 dpi, as a clean black-and-white scan (one Flate-packed
// picture a page) or as a worn office scan (turned by up to a degree and a
// half, blurred, on grey paper with grain, kept as a JPEG of middling
// quality), each page with the text it shows.
#pragma once

#include <jpeglib.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TestPdfWriter.h"

namespace ConversionPages {

// The scans' resolution: what office scanners are set to for text.
constexpr int scanDpi = 300;
constexpr int pageWidth = 612, pageHeight = 792;
// The body's lines: size and distance in points, the left and top edges, and
// at most this many characters (Helvetica 11 keeps them inside the margins).
constexpr int bodySize = 11, bodyLeading = 14, left = 60, top = 730, lineCharacters = 80, bodyLines = 46;
// The worn scan: the most it is turned (degrees), its blur (pixels), the
// paper's and the ink's grey, the grain's spread and the JPEG quality.
constexpr double maxTurn = 1.5, blurSigma = 0.9, grainSigma = 9.0;
constexpr int paperGrey = 238, inkGrey = 35, jpegQuality = 60;

struct CDrawnPage {
    std::string text; // what the page shows, a line a line
    std::string scan; // one page's PDF, as the programs get it
};

// A grey picture, a byte a pixel, rows one after the other.
struct CGrey {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    unsigned char At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

const std::vector<std::string>& Words() {
    static const std::vector<std::string> words = {
            "the",       "council",   "agreed",    "that",     "new",      "roads",   "would",    "be",
            "built",     "before",    "winter",    "and",      "report",   "shows",   "costs",    "of",
            "water",     "supply",    "in",        "each",     "district", "during",  "last",     "year",
            "members",   "asked",     "whether",   "schools",  "could",    "open",    "earlier",  "on",
            "market",    "days",      "while",     "farmers",  "brought",  "grain",   "to",       "town",
            "committee", "will",      "publish",   "its",      "findings", "after",   "careful",  "review",
            "budget",    "figures",   "for",       "health",   "services", "rose",    "by",       "three",
            "percent",   "although",  "transport", "fell",     "slightly", "as",      "fuel",     "prices",
            "changed",   "most",      "residents", "support",  "plan",     "but",     "some",     "worry",
            "about",     "noise",     "from",      "trucks",   "near",     "river",   "bridge",   "library",
            "museum",    "hospital",  "station",   "harbour",  "village",  "people",  "families", "children",
            "teachers",  "doctors",   "workers",   "visitors", "travel",   "between", "north",    "south",
            "east",      "west",      "under",     "over",     "through",  "around",  "against",  "within",
            "quickly",   "slowly",    "often",     "rarely",   "always",   "never",   "again",    "together",
            "meeting",   "evening",   "morning",   "weekend",  "season",   "weather", "storm",    "light",
            "paper",     "letter",    "number",    "record",   "account",  "office",  "building", "garden",
            "important", "different", "possible",  "general",  "public",   "private", "local",    "national",
            "small",     "large",     "early",     "late",     "young",    "old",     "strong",   "clear",
            "1998",      "2004",      "17",        "250",      "3.5",      "12,000",  "42",       "608"};
    return words;
}

// The page's lines of prose: sentences of 6 to 16 words, commas now and then,
// lines broken at word ends, paragraphs of 5 to 10 lines with an empty line
// between them (which holds no text).
std::vector<std::string> ProseLines(std::minstd_rand& pick) {
    std::vector<std::string> lines;
    std::string line;
    int sentenceLeft = 0, paragraphLeft = 5 + static_cast<int>(pick() % 6);
    while (static_cast<int>(lines.size()) < bodyLines) {
        std::string word = Words()[pick() % Words().size()];
        if (sentenceLeft == 0) {
            sentenceLeft = 6 + static_cast<int>(pick() % 11);
            word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        }
        if (--sentenceLeft == 0) {
            word += '.';
        } else if (pick() % 9 == 0) {
            word += ',';
        }
        if (!line.empty() && line.size() + 1 + word.size() > static_cast<size_t>(lineCharacters)) {
            lines.push_back(line);
            line.clear();
            if (--paragraphLeft == 0) {
                lines.emplace_back();
                paragraphLeft = 5 + static_cast<int>(pick() % 6);
            }
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return lines;
}

// The born-digital page of the prose: a heading in 16 points, the body in
// the font; its text joined a line a line.
std::string DrawProse(const std::string& path, int number, const char* font, std::minstd_rand& pick) {
    const std::string heading = "Report " + std::to_string(number) + ": district services and public works";
    std::string content = std::string("BT ") + font + " 16 Tf " + std::to_string(left) + " " +
                          std::to_string(top + 30) + " Td (" + heading + ") Tj ET\n";
    content += std::string("BT ") + font + " " + std::to_string(bodySize) + " Tf " + std::to_string(bodyLeading) +
               " TL " + std::to_string(left) + " " + std::to_string(top) + " Td\n";
    std::string text = heading + "\n";
    for (const std::string& line : ProseLines(pick)) {
        content += "(" + line + ") '\n";
        text += line + "\n";
    }
    content += "ET\n";
    EngineTesting::CTestPage page;
    page.width = pageWidth;
    page.height = pageHeight;
    page.content = content;
    EngineTesting::WritePdf(path, {page});
    return text;
}

// The first page of the PDF drawn in grey at the scan's resolution.
CGrey Render(const std::string& pdf) {
    CGrey grey;
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(pdf));
    if (!document) {
        return grey;
    }
    std::unique_ptr<poppler::page> page(document->create_page(0));
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::text_antialiasing | poppler::page_renderer::antialiasing);
    const poppler::image image = renderer.render_page(page.get(), scanDpi, scanDpi);
    grey.width = image.width();
    grey.height = image.height();
    grey.pixels.resize(static_cast<size_t>(grey.width) * grey.height);
    for (int y = 0; y < grey.height; y++) {
        const auto* row = reinterpret_cast<const unsigned char*>(image.const_data()) + y * image.bytes_per_row();
        for (int x = 0; x < grey.width; x++) {
            grey.pixels[static_cast<size_t>(y) * grey.width + x] = row[4 * x + 1];
        }
    }
    return grey;
}

// A one-page PDF of the picture object's dictionary keys and data, over the
// whole letter page.
void WriteImagePage(const std::string& path, const CGrey& size, const std::string& keys, const std::string& data) {
    EngineTesting::WritePdfObjects(
            path, {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 5 0 R >> "
                   ">> /Contents 4 0 R >>",
                   EngineTesting::PdfStream("", "q 612 0 0 792 0 0 cm /Im1 Do Q\n"),
                   EngineTesting::PdfStream("/Type /XObject /Subtype /Image /Width " + std::to_string(size.width) +
                                                    " /Height " + std::to_string(size.height) + " " + keys,
                                            data)});
}

// The clean scan: black where the drawing is darker than mid-grey.
bool WriteCleanScan(const CGrey& grey, const std::string& path) {
    const size_t rowBytes = (static_cast<size_t>(grey.width) + 7) / 8;
    std::string rows(rowBytes * static_cast<size_t>(grey.height), '\0');
    for (int y = 0; y < grey.height; y++) {
        for (int x = 0; x < grey.width; x++) {
            if (grey.At(x, y) >= 128) {
                rows[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) / 8] |=
                        static_cast<char>(0x80 >> (x % 8));
            }
        }
    }
    uLongf size = compressBound(rows.size());
    std::string packed(size, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
                 rows.size()) != Z_OK) {
        return false;
    }
    packed.resize(size);
    WriteImagePage(path, grey, "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode", packed);
    return true;
}

// The picture turned by the angle about its centre (bilinear, white where
// it brings in nothing).
CGrey Turned(const CGrey& grey, double degrees) {
    CGrey turned = grey;
    const double angle = degrees * M_PI / 180, c = std::cos(angle), s = std::sin(angle);
    const double cx = grey.width / 2.0, cy = grey.height / 2.0;
    for (int y = 0; y < grey.height; y++) {
        for (int x = 0; x < grey.width; x++) {
            const double sx = c * (x - cx) + s * (y - cy) + cx, sy = -s * (x - cx) + c * (y - cy) + cy;
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            double value = 255;
            if (x0 >= 0 && y0 >= 0 && x0 + 1 < grey.width && y0 + 1 < grey.height) {
                const double fx = sx - x0, fy = sy - y0;
                value = (1 - fy) * ((1 - fx) * grey.At(x0, y0) + fx * grey.At(x0 + 1, y0)) +
                        fy * ((1 - fx) * grey.At(x0, y0 + 1) + fx * grey.At(x0 + 1, y0 + 1));
            }
            turned.pixels[static_cast<size_t>(y) * grey.width + x] = static_cast<unsigned char>(value + 0.5);
        }
    }
    return turned;
}

// The picture blurred by a Gaussian of the sigma, rows then columns.
CGrey Blurred(const CGrey& grey, double sigma) {
    const int radius = static_cast<int>(std::ceil(2.5 * sigma));
    std::vector<double> kernel;
    double sum = 0;
    for (int i = -radius; i <= radius; i++) {
        kernel.push_back(std::exp(-i * i / (2 * sigma * sigma)));
        sum += kernel.back();
    }
    for (double& weight : kernel) {
        weight /= sum;
    }
    CGrey pass = grey, out = grey;
    for (int step = 0; step < 2; step++) {
        const CGrey& from = step == 0 ? grey : pass;
        CGrey& to = step == 0 ? pass : out;
        for (int y = 0; y < grey.height; y++) {
            for (int x = 0; x < grey.width; x++) {
                double value = 0;
                for (int i = -radius; i <= radius; i++) {
                    const int sx = step == 0 ? std::clamp(x + i, 0, grey.width - 1) : x;
                    const int sy = step == 1 ? std::clamp(y + i, 0, grey.height - 1) : y;
                    value += kernel[static_cast<size_t>(i + radius)] * from.At(sx, sy);
                }
                to.pixels[static_cast<size_t>(y) * grey.width + x] = static_cast<unsigned char>(value + 0.5);
            }
        }
    }
    return out;
}

// The grey picture as a JPEG of the quality.
std::string Jpeg(const CGrey& grey, int quality) {
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compressor, &buffer, &size);
    compressor.image_width = static_cast<JDIMENSION>(grey.width);
    compressor.image_height = static_cast<JDIMENSION>(grey.height);
    compressor.input_components = 1;
    compressor.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, quality, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW row =
                const_cast<unsigned char*>(&grey.pixels[static_cast<size_t>(compressor.next_scanline) * grey.width]);
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    std::string data(reinterpret_cast<const char*>(buffer), size);
    free(buffer);
    return data;
}

// The worn scan: turned, blurred, ink and paper greys, grain, JPEG.
bool WriteWornScan(const CGrey& grey, const std::string& path, std::minstd_rand& pick) {
    const double turn = (static_cast<double>(pick() % 1000) / 999.0 * 2 - 1) * maxTurn;
    CGrey worn = Blurred(Turned(grey, turn), blurSigma);
    std::normal_distribution<double> grain(0, grainSigma);
    for (unsigned char& pixel : worn.pixels) {
        const double value = inkGrey + (paperGrey - inkGrey) * pixel / 255.0 + grain(pick);
        pixel = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0) + 0.5);
    }
    WriteImagePage(path, worn, "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode",
                   Jpeg(worn, jpegQuality));
    return true;
}

// count pages of prose in the folder (page<i>.pdf born digital, scan<i>.pdf
// the scan), worn scans or clean ones; the same seed gives the same pages.
std::vector<CDrawnPage> DrawPages(const std::string& folder, int count, bool worn, unsigned seed) {
    std::minstd_rand pick(seed);
    std::vector<CDrawnPage> pages;
    for (int i = 0; i < count; i++) {
        const std::string born = folder + "/page" + std::to_string(i + 1) + ".pdf";
        CDrawnPage page;
        page.text = DrawProse(born, i + 1, i % 2 == 0 ? "/F1" : "/F2", pick);
        page.scan = folder + "/scan" + std::to_string(i + 1) + ".pdf";
        const CGrey grey = Render(born);
        if (grey.pixels.empty() || !(worn ? WriteWornScan(grey, page.scan, pick) : WriteCleanScan(grey, page.scan))) {
            return {};
        }
        pages.push_back(page);
    }
    return pages;
}

} // namespace ConversionPages
