#include "PdfTextLayer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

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
// The mark of a word broken at a line's end in the document's words.
constexpr char16_t softHyphen = 0x00AD;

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

// The line's baseline (image pixels): where most of its letters end below
// (the descenders of a few end lower). Lines set one pitch apart keep that
// pitch, with descenders or without, so a reader finds them one block. -1
// when the line's letters were not placed.
int BaselineOf(const CDocLine& line) {
    std::vector<int> bottoms;
    for (const CDocWord& word : line.Words) {
        for (const OxObj::CRect& ink : word.Chars) {
            if (!ink.IsEmpty()) {
                bottoms.push_back(ink.bottom);
            }
        }
    }
    // Letters spread over the line's whole height (a reading without
    // places of its own) say nothing of the baseline.
    const bool placed = std::any_of(line.Words.begin(), line.Words.end(), [&](const CDocWord& word) {
        return std::any_of(word.Chars.begin(), word.Chars.end(), [&](const OxObj::CRect& ink) {
            return !ink.IsEmpty() && (ink.top > line.Rect.top || ink.bottom < line.Rect.bottom);
        });
    });
    if (bottoms.empty() || !placed) {
        return -1;
    }
    std::nth_element(bottoms.begin(), bottoms.begin() + bottoms.size() / 2, bottoms.end());
    return bottoms[bottoms.size() / 2];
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
    // Lines written one after another of about one height (a paragraph's,
    // a column's: within three tenths, as lines with descenders and without
    // differ) share one size, their middle height: a reader groups lines
    // into blocks by their size, and the ink height of each line (with
    // descenders or without) would break a column into pieces that it then
    // reads across the columns.
    std::vector<double> sizes(lines.size());
    for (size_t first = 0; first < lines.size();) {
        const int height = lines[first].Rect.Height();
        size_t end = first + 1;
        while (end < lines.size() &&
               10 * std::abs(lines[end].Rect.Height() - height) <= 3 * std::max(height, lines[end].Rect.Height())) {
            end++;
        }
        std::vector<int> heights;
        for (size_t i = first; i < end; i++) {
            heights.push_back(lines[i].Rect.Height());
        }
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        std::fill(sizes.begin() + first, sizes.begin() + end,
                  PixelsToPoints(heights[heights.size() / 2], page.Resolution));
        first = end;
    }
    for (size_t l = 0; l < lines.size(); l++) {
        const CDocLine& line = lines[l];
        const double size = sizes[l];
        // Without its letters' places, a line's box stands for its letters
        // with their descenders.
        const int letters = BaselineOf(line);
        const double baseline =
                letters >= 0 ? pageHeight - PixelsToPoints(letters, page.Resolution)
                             : pageHeight - PixelsToPoints(line.Rect.bottom, page.Resolution) - size * descent / 1000.0;
        for (size_t i = 0; i < line.Words.size(); i++) {
            const CDocWord& word = line.Words[i];
            const double width = PixelsToPoints(word.Rect.Width(), page.Resolution);
            const double naturalWidth = word.Text.size() * glyphWidth / 1000.0;
            const double left = PixelsToPoints(word.Rect.left, page.Resolution);
            const bool last = i + 1 == line.Words.size();
            // The text matrix stretches the word to its rectangle across, to the line's height up.
            // A word broken at the line's end shows its hyphen, as the page
            // does (a reader joins the halves at it); a soft hyphen would be
            // read as a character of its own.
            std::u16string text = word.Text;
            if (last && !text.empty() && text.back() == softHyphen) {
                text.back() = u'-';
            }
            content += Number(width / naturalWidth) + " 0 0 " + Number(size) + " " + Number(left) + " " +
                       Number(baseline) + " Tm " + HexCodes(last ? text : text + u" ") + " Tj\n";
        }
    }
    return content + "ET\n";
}

} // namespace Engine::Export
