#include "PdfTextLayer.h"

#include <cstdio>

#include <qpdf/QPDFObjectHandle.hh>

#include "GlyphlessFont.h"
#include "PdfStreams.h"

namespace Engine::Export {

namespace {

// Glyph metrics of the layer's font, in thousandths of the font size.
constexpr int glyphWidth = CGlyphlessFont::GlyphWidth;
constexpr int ascent = CGlyphlessFont::Ascent;
constexpr int descent = CGlyphlessFont::Descent;
// A ToUnicode map may hold at most 100 ranges in one block.
constexpr int rangesPerBlock = 100;

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", value);
    return text;
}

std::string ToUnicodeMap() {
    std::vector<int> highBytes;
    for (int high = 0; high < 256; high++) {
        if (high < 0xD8 || high > 0xDF) { // surrogates are never written
            highBytes.push_back(high);
        }
    }
    std::string map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (size_t first = 0; first < highBytes.size(); first += rangesPerBlock) {
        const size_t count = std::min<size_t>(rangesPerBlock, highBytes.size() - first);
        map += std::to_string(count) + " beginbfrange\n";
        for (size_t i = first; i < first + count; i++) {
            char line[48];
            std::snprintf(line, sizeof(line), "<%02X00> <%02XFF> <%02X00>\n", highBytes[i], highBytes[i], highBytes[i]);
            map += line;
        }
        map += "endbfrange\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

std::string HexCodes(const std::u16string& text) {
    std::string hex = "<";
    for (char16_t code : text) {
        if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;
        }
        char unit[8];
        std::snprintf(unit, sizeof(unit), "%04X", static_cast<unsigned>(code));
        hex += unit;
    }
    return hex + ">";
}

} // namespace

QPDFObjectHandle CPdfTextLayer::MakeFont(QPDF& pdf) {
    QPDFObjectHandle descriptor = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /FontDescriptor /FontName /CalvexTextLayer /Flags 32 /FontBBox [0 " + std::to_string(descent) +
            " " + std::to_string(glyphWidth) + " " + std::to_string(ascent) + "] /ItalicAngle 0 /Ascent " +
            std::to_string(ascent) + " /Descent " + std::to_string(descent) + " /CapHeight 700 /StemV 80 >>"));
    const std::string program = CGlyphlessFont::TrueType();
    QPDFObjectHandle fontFile = CPdfStreams::Flate(pdf, program);
    fontFile.getDict().replaceKey("/Length1", QPDFObjectHandle::newInteger(static_cast<long long>(program.size())));
    descriptor.replaceKey("/FontFile2", fontFile);
    QPDFObjectHandle descendant = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /CalvexTextLayer /CIDSystemInfo << /Registry (Adobe) "
            "/Ordering (Identity) /Supplement 0 >> /DW " +
            std::to_string(glyphWidth) + " >>"));
    descendant.replaceKey("/FontDescriptor", descriptor);
    descendant.replaceKey("/CIDToGIDMap", CPdfStreams::Flate(pdf, CGlyphlessFont::CidToGidMap()));
    QPDFObjectHandle toUnicode = CPdfStreams::Flate(pdf, ToUnicodeMap());
    QPDFObjectHandle font = pdf.makeIndirectObject(QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /Type0 /BaseFont /CalvexTextLayer /Encoding /Identity-H >>"));
    font.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({descendant}));
    font.replaceKey("/ToUnicode", toUnicode);
    return font;
}

std::string CPdfTextLayer::Content(const CDocPage& page) {
    const std::vector<CDocLine> lines = page.PositionedLines();
    if (lines.empty()) {
        return {};
    }
    const double pageHeight = PixelsToPoints(page.Height, page.Resolution);
    std::string content = "BT\n3 Tr\n" + std::string(FontResourceName) + " 1 Tf\n";
    // A line's words share its height and its baseline, and a space follows
    // each word but the last: a reader of the layer finds the page's lines
    // in them, in the order they are written, and the words of each.
    for (const CDocLine& line : lines) {
        const double size = PixelsToPoints(line.Rect.Height(), page.Resolution);
        const double baseline =
                pageHeight - PixelsToPoints(line.Rect.bottom, page.Resolution) - size * descent / 1000.0;
        for (size_t i = 0; i < line.Words.size(); i++) {
            const CDocWord& word = line.Words[i];
            const double width = PixelsToPoints(word.Rect.Width(), page.Resolution);
            const double naturalWidth = word.Text.size() * glyphWidth / 1000.0;
            const double left = PixelsToPoints(word.Rect.left, page.Resolution);
            const bool last = i + 1 == line.Words.size();
            // The text matrix stretches the word to its rectangle across, to the line's height up.
            content += Number(width / naturalWidth) + " 0 0 " + Number(size) + " " + Number(left) + " " +
                       Number(baseline) + " Tm " + HexCodes(last ? word.Text : word.Text + u" ") + " Tj\n";
        }
    }
    return content + "ET\n";
}

} // namespace Engine::Export
