/*
 * Writes small PDF files object by object. WritePdf turns page descriptions into a list of object
 * bodies, and WritePdfObjects numbers these by their place in the list and adds the header,
 * cross-reference table and trailer; PdfStream and NestedForms make bodies for such a list.
 * References are plain numbers worked out beforehand, so the order in which WritePdf adds its
 * objects and the sums in MoreFonts have to change together.
 */
#include "TestPdfWriter.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace EngineTesting {

namespace {

// The fonts /F2 to /F5 where the content uses them (their objects follow
// the pages' and the pattern's: /F2, /F3, /F2's text map when it has one,
// /F4, /F5).
std::string MoreFonts(const std::string& content, size_t pageCount, bool mappedF2) {
    std::string fonts;
    // With one page the pattern is object 6, /F2 is 7 and /F3 is 8. A text map takes 9 and moves
    // /F4 and /F5 from 9 and 10 to 10 and 11.
    const size_t first = 5 + 2 * pageCount;
    const size_t boldAndOblique = first + (mappedF2 ? 3 : 2);
    const std::pair<const char*, size_t> named[] = {
            {"/F2", first}, {"/F3", first + 1}, {"/F4", boldAndOblique}, {"/F5", boldAndOblique + 1}};
    for (const auto& [name, object] : named) {
        // The space keeps /F2 from matching a longer name such as /F20. Content therefore has to
        // put a space, not a line break, after the font name to get the font.
        if (content.find(std::string(name) + " ") != std::string::npos) {
            fonts += std::string(" ") + name + " " + std::to_string(object) + " 0 R";
        }
    }
    return fonts;
}

// /F2's text map as ranges and their count; empty when no page asks for one.
std::pair<std::string, int> F2TextMap(const std::vector<CTestPage>& pages) {
    // The file has a single /F2, so the first page that asks for a map decides for all pages.
    for (const CTestPage& p : pages) {
        if (p.scrambledF2) {
            // Letters read as the next one while the space stays: a drawn "Cat" is extracted as
            // "Dbu".
            return {"<20> <20> <0020> <41> <59> <0042> <61> <79> <0062>", 3};
        }
        if (!p.f2TextMap.empty()) {
            // Each range must be written as three hex strings, so six "<" make two ranges.
            return {p.f2TextMap, static_cast<int>(std::count(p.f2TextMap.begin(), p.f2TextMap.end(), '<')) / 3};
        }
    }
    return {std::string(), 0};
}

} // namespace

// The drawn text and the expected text are written out separately, so a change to one needs the
// same change to the other. A drawn line ends without a space where the expected text has one. T*
// goes down 16 points, the TL value, from the start of the line, and the doubled T* leaves a blank
// line between the paragraphs.
CTestPage BoldAndItalicPage(std::string& text) {
    CTestPage page;
    page.width = 612;
    page.height = 792;
    page.content = "BT /F4 18 Tf 60 720 Td (Harbour Notes) Tj ET\n"
                   "BT /F1 12 Tf 16 TL 60 690 Td "
                   "(The harbour master said the answer was ) Tj /F5 12 Tf (simply) Tj /F1 12 Tf "
                   "( that the boats) Tj T* "
                   "(had left before the storm came in from the north, and the) Tj T* "
                   "(fishermen would return when the ) Tj /F5 12 Tf (wind settled) Tj /F1 12 Tf "
                   "( over the bay.) Tj T* T* "
                   "/F4 12 Tf (Letters arrive twice a week by the river road.) Tj T* "
                   "/F1 12 Tf (The market opens at eight and closes when the bread is sold.) Tj ET\n";
    text = "Harbour Notes The harbour master said the answer was simply that the boats had left before the storm "
           "came in from the north, and the fishermen would return when the wind settled over the bay. Letters "
           "arrive twice a week by the river road. The market opens at eight and closes when the bread is sold.";
    return page;
}

void WritePdf(const std::string& path, const std::vector<CTestPage>& pages) {
    // Objects: 1 catalogue, 2 page tree, 3 font, then a page and its content
    // per page, then the tiling pattern /P1 (a 2-point square every 4 points)
    // and the fonts /F2 to /F5.
    const auto [ranges, rangeCount] = F2TextMap(pages);
    const bool mapped = rangeCount > 0;
    std::vector<std::string> objects;
    // Has to come first, as the trailer names object 1 as the root.
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (size_t i = 0; i < pages.size(); i++) {
        // Pages and contents take turns: the first page is 4 with content 5, the second 6 with
        // content 7.
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    }
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (size_t i = 0; i < pages.size(); i++) {
        const CTestPage& page = pages[i];
        objects.push_back(
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(page.width) + " " +
                std::to_string(page.height) + "] /Rotate " + std::to_string(page.rotate) +
                " /Resources << /Font << /F1 3 0 R" + MoreFonts(page.content, pages.size(), mapped) +
                " >> /Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceRGB "
                "/Coords [0 0 72 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> "
                "/Pattern << /P1 " +
                std::to_string(4 + 2 * pages.size()) +
                " 0 R >> >> "
                "/Contents " +
                std::to_string(5 + 2 * i) + " 0 R >>");
        std::string content;
        if (page.redBox) {
            content += "1 0 0 rg 0 0 20 20 re f\n";
        }
        // Sets black again because the box's red would otherwise colour the text. The text goes
        // into the PDF string as it stands, so a backslash or an unpaired bracket has to arrive
        // escaped.
        if (!page.text.empty()) {
            content += "0 0 0 rg BT /F1 12 Tf 10 20 Td (" + page.text + ") Tj ET\n";
        }
        content += page.content;
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
    }
    const std::string cell = "0 0 2 2 re f\n";
    objects.push_back("<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 "
                      "/Resources << >> /Length " +
                      std::to_string(cell.size()) + " >>\nstream\n" + cell + "endstream");
    // The sum is taken before this font joins the list: with one page there are six objects, so
    // /F2 becomes 7, /F3 8 and the map 6 + 3 = 9.
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman" +
                      (mapped ? " /ToUnicode " + std::to_string(objects.size() + 3) + " 0 R" : std::string()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    if (mapped) {
        const std::string map = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                                "/CMapName /Scrambled-UCS def /CMapType 2 def\n"
                                "1 begincodespacerange <00> <FF> endcodespacerange\n" +
                                std::to_string(rangeCount) + " beginbfrange " + ranges +
                                " endbfrange\n"
                                "endcmap CMapName currentdict /CMap defineresource pop end end\n";
        objects.push_back(PdfStream("", map));
    }
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Oblique >>");
    WritePdfObjects(path, objects);
}

void WritePdfObjects(const std::string& path, const std::vector<std::string>& objects) {
    std::ostringstream out;
    out << "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); i++) {
        // The bytes written so far are the object's offset, which the cross-reference table needs.
        offsets.push_back(static_cast<size_t>(out.tellp()));
        out << i + 1 << " 0 obj\n" << objects[i] << "\nendobj\n";
    }
    const size_t xref = static_cast<size_t>(out.tellp());
    // Entry 0 heads the list of free objects, so the table has one entry more than there are
    // objects.
    out << "xref\n0 " << objects.size() + 1 << "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        // An entry has to be exactly 20 bytes long, as readers reach the n-th by multiplying; the
        // space before the line feed makes up the count.
        std::snprintf(line, sizeof(line), "%010zu 00000 n \n", offset);
        out << line;
    }
    out << "trailer\n<< /Size " << objects.size() + 1 << " /Root 1 0 R >>\nstartxref\n" << xref << "\n%%EOF\n";
    // Binary mode keeps each line feed a single byte on Windows too, or the offsets counted above
    // would not match the file.
    std::ofstream(path, std::ios::binary) << out.str();
}

std::string PdfStream(const std::string& dictionary, const std::string& data) {
    // The length leaves out the line feed before endstream, which is not part of the data.
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Each form draws the next one fanout times, so a few objects stand for fanout to the power of
// depth rectangles: depth 3 and fanout 10 give 1000. The forms refer to each other by number, so
// the caller has to place them in order with the first as object number first. A depth of 0 gives
// no forms.
std::vector<std::string> NestedForms(int first, int depth, int fanout) {
    std::vector<std::string> forms;
    for (int level = 0; level < depth; level++) {
        const bool last = level + 1 == depth;
        std::string content;
        for (int i = 0; i < fanout; i++) {
            content += last ? std::to_string(i) + " " + std::to_string(i) + " 1 1 re f\n" : "/F Do\n";
        }
        const std::string resources =
                last ? "" : " /Resources << /XObject << /F " + std::to_string(first + level + 1) + " 0 R >> >>";
        forms.push_back(PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 72 72]" + resources, content));
    }
    return forms;
}

} // namespace EngineTesting
