#include "RtfWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "Model/PageLayout.h"
#include "Model/ParagraphFinder.h"
#include "Model/PictureWrap.h"

namespace Engine::Export {

namespace {

constexpr int twipsPerInch = 1440;
constexpr int columnGapTwips = 360;
// Margins of a page without content.
constexpr int marginTwips = 720;
// The white inside a table cell's left and right borders.
constexpr int cellMarginTwips = 57;
// The number of the stylesheet's caption style.
constexpr const char* captionStyle = "1";

int Twips(double pixels, int resolution) { return static_cast<int>(std::lround(pixels * twipsPerInch / resolution)); }

std::string Number(int value) { return std::to_string(value); }

const char* AlignmentWord(TDocAlignment alignment) {
    switch (alignment) {
    case TDocAlignment::Centre:
        return "\\qc";
    case TDocAlignment::Right:
        return "\\qr";
    case TDocAlignment::Justified:
        return "\\qj";
    default:
        return "\\ql";
    }
}

struct CMargins {
    int Left = marginTwips;
    int Right = marginTwips;
    int Top = marginTwips;
    int Bottom = marginTwips;
};

CMargins MarginsOf(const CDocPage& page) {
    CMargins margins;
    if (!page.Body.IsEmpty()) {
        margins.Left = Twips(page.Body.left, page.Resolution);
        margins.Right = Twips(page.Width - page.Body.right, page.Resolution);
        margins.Top = Twips(page.Body.top, page.Resolution);
        margins.Bottom = Twips(page.Height - page.Body.bottom, page.Resolution);
    }
    return margins;
}

std::string Escaped(const std::u16string& text) {
    std::string out;
    for (char16_t code : text) {
        if (code == u'\\' || code == u'{' || code == u'}') {
            out.push_back('\\');
            out.push_back(static_cast<char>(code));
        } else if (code == u'\n') {
            out += "\\line ";
        } else if (code == u'\t') {
            out += "\\tab ";
        } else if (code < 0x20) {
            continue;
        } else if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else {
            // \uN takes a signed 16-bit number; '?' stands for readers without Unicode.
            out += "\\u" + std::to_string(static_cast<int16_t>(code)) + "?";
        }
    }
    return out;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2 + bytes.size() / 64);
    for (size_t i = 0; i < bytes.size(); i++) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0xF]);
        if (i % 64 == 63) {
            out.push_back('\n');
        }
    }
    return out;
}

class CRtfBuilder {
public:
    CRtfBuilder(const CExportOptions& options) : options(options) {}

    std::string Build(const CDocument& document) {
        // The fonts in the order of the families: with serifs, without, of one width, condensed.
        out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss "
              "Arial;}{\\f2\\fmodern Courier New;}{\\f3\\fswiss Arial Narrow;}}\n";
        out += ColourTable(document);
        // The word processors' caption style by name, setting nothing of its own.
        out += "{\\stylesheet{\\s0 Normal;}{\\s" + std::string(captionStyle) + "\\sbasedon0\\snext0 caption;}}\n";
        if (!document.Pages.empty()) {
            const CDocPage& first = document.Pages.front();
            const CMargins margins = MarginsOf(first);
            out += "\\paperw" + Number(Twips(first.Width, first.Resolution)) + "\\paperh" +
                   Number(Twips(first.Height, first.Resolution)) + "\\margl" + Number(margins.Left) + "\\margr" +
                   Number(margins.Right) + "\\margt" + Number(margins.Top) + "\\margb" + Number(margins.Bottom) + "\n";
        }
        for (size_t p = 0; p < document.Pages.size(); p++) {
            WritePage(document.Pages[p], p > 0);
        }
        out += "}\n";
        return out;
    }

private:
    void WritePage(const CDocPage& page, bool newPage) {
        resolution = page.Resolution;
        if (!options.KeepLayout) {
            if (newPage) {
                out += "\\page\n";
            }
            for (const CDocSection& section : page.Sections) {
                for (const CDocColumn& column : section.Columns) {
                    WriteItems(column);
                }
            }
            return;
        }
        if (page.Sections.empty()) {
            // An empty page stays a page: a section of one tiny empty paragraph.
            out += "\\sectd";
            out += newPage ? "\\sbkpage" : "\\sbknone";
            out += SectionPage(page);
            out += "\n\\pard\\plain\\fs2\\par\n\\sect\n";
            return;
        }
        for (size_t s = 0; s < page.Sections.size(); s++) {
            const CDocSection& section = page.Sections[s];
            out += "\\sectd";
            out += newPage && s == 0 ? "\\sbkpage" : "\\sbknone";
            out += SectionPage(page);
            out += SectionColumns(section);
            out += "\n";
            headPictures = PicturesAnchoredAtHead(section);
            acrossPictures = PicturesAcrossColumns(section);
            for (size_t c = 0; c < section.Columns.size(); c++) {
                if (c > 0) {
                    out += "\\column\n";
                } else if (section.Columns.size() > 1) {
                    // A line of a point heads the first column: a reader sets
                    // the white above a section's first paragraph above the
                    // whole section, so that the other columns' text would
                    // start that much lower too. It anchors the pictures
                    // that the text of several columns passes beside and
                    // that a column right of the first they meet holds, as
                    // shapes the text of every column wraps round.
                    out += "{\\pard\\plain\\sl-20\\slmult0\\fs2";
                    for (const auto& head : headPictures) {
                        out += Shape(*head.first);
                    }
                    out += "\\par}\n";
                }
                WriteItems(section.Columns[c]);
            }
            headPictures.clear();
            acrossPictures.clear();
            // A frame that ends a section is lost by readers that anchor a
            // frame to the paragraph after it (LibreOffice drops the right
            // column of a two-column page, and its picture, when the table
            // below starts a new section): a paragraph of a point ends the
            // section in the text flow.
            if (endsInFrame) {
                out += "\\pard\\plain\\fs2\\par\n";
                endsInFrame = false;
            }
            out += "\\sect\n";
        }
    }

    // The section's page size and margins: the page's own.
    static std::string SectionPage(const CDocPage& page) {
        const CMargins margins = MarginsOf(page);
        return "\\pgwsxn" + Number(Twips(page.Width, page.Resolution)) + "\\pghsxn" +
               Number(Twips(page.Height, page.Resolution)) + "\\marglsxn" + Number(margins.Left) + "\\margrsxn" +
               Number(margins.Right) + "\\margtsxn" + Number(margins.Top) + "\\margbsxn" + Number(margins.Bottom);
    }

    // The section's columns at their frames' widths and gaps.
    std::string SectionColumns(const CDocSection& section) const {
        if (section.Columns.size() < 2) {
            return {};
        }
        const std::vector<CPageLayout::CColumnSpan> spans = CPageLayout::ColumnSpans(section);
        std::string words =
                "\\cols" + Number(static_cast<int>(spans.size())) + "\\colsx" + Number(Twips(spans[0].Gap, resolution));
        for (size_t c = 0; c < spans.size(); c++) {
            words += "\\colno" + Number(static_cast<int>(c) + 1) + "\\colw" + Number(Twips(spans[c].Width, resolution));
            if (c + 1 < spans.size()) {
                words += "\\colsr" + Number(Twips(spans[c].Gap, resolution));
            }
        }
        return words;
    }

    void WriteItems(const CDocColumn& column) {
        underPictureInFlow = false; // a column starts its own flow
        for (const CDocItem& item : column.Items) {
            if (const auto* paragraph = std::get_if<CDocParagraph>(&item)) {
                WriteParagraph(*paragraph, false);
                endsInFrame = !paragraph->Frame.IsEmpty();
                underPictureInFlow = underPictureInFlow && endsInFrame;
            } else if (const auto* table = std::get_if<CDocTable>(&item)) {
                WriteTable(*table);
                endsInFrame = false;
                underPictureInFlow = false;
            } else if (const auto* picture = std::get_if<CDocPicture>(&item)) {
                if (std::any_of(headPictures.begin(), headPictures.end(),
                                [picture](const auto& head) { return head.first == picture; })) {
                    continue; // written at the head of its section
                }
                if (std::any_of(acrossPictures.begin(), acrossPictures.end(),
                                [picture](const auto& across) { return across.first == picture; })) {
                    // Across the gutter, at its place in its first column: a shape in a line of a
                    // point, which the text of its column and of the columns after it wraps round.
                    out += "{\\pard\\plain\\sl-20\\slmult0\\fs2" + Shape(*picture) + "\\par}\n";
                    endsInFrame = false;
                    continue;
                }
                WritePicture(*picture, column.Rect);
                if (!picture->Png.empty()) { // a picture left out writes nothing
                    endsInFrame = picture->Anchored && !picture->InFlow;
                    underPictureInFlow = underPictureInFlow || (picture->Anchored && picture->InFlow);
                }
            } else if (const auto* barcode = std::get_if<CDocBarcode>(&item)) {
                endsInFrame = false;
                underPictureInFlow = false;
                out += "{\\pard\\plain\\fs20 " + Escaped(barcode->Text) + "\\par}\n";
            }
        }
    }

    // A frame at its place on the page, as wide as it stands there (with a
    // little room for a face that sets wider) and at least the width the page's
    // placing gave it (writtenWidth, 0 for none); a picture's frame is as high
    // as the picture, a text frame as high as its text. The text flows
    // around it. Paragraphs of the same frame words share one frame.
    // A text frame that keeps its lines and was given no width takes that of
    // its longest line.
    std::string Frame(const OxObj::CRect& frame, bool picture, bool keepsLines = false, int writtenWidth = 0) const {
        const int room = picture || keepsLines ? 0 : frame.Width() / 40;
        std::string words = "\\phpg\\pvpg\\posx" + Number(Twips(std::max(0, frame.left - room), resolution)) +
                            "\\posy" + Number(Twips(frame.top, resolution));
        if (!keepsLines || writtenWidth > 0) {
            words += "\\absw" + Number(Twips(std::max(frame.Width() + 2 * room, writtenWidth), resolution));
        }
        if (picture) {
            words += "\\absh-" + Number(Twips(frame.Height(), resolution)); // exactly
        }
        return words + "\\dxfrtext0";
    }

    // The colours of the document's stamps, after the automatic colour (0):
    // a stamp's colour is its place in the list plus one.
    std::string ColourTable(const CDocument& document) {
        colours.clear();
        for (const CDocPage& page : document.Pages) {
            for (const CDocSection& section : page.Sections) {
                for (const CDocColumn& column : section.Columns) {
                    for (const CDocItem& item : column.Items) {
                        const auto* paragraph = std::get_if<CDocParagraph>(&item);
                        if (paragraph != nullptr && paragraph->Stamp &&
                            std::find(colours.begin(), colours.end(), paragraph->Color) == colours.end()) {
                            colours.push_back(paragraph->Color);
                        }
                        if (paragraph != nullptr && !paragraph->Fill.empty() &&
                            std::find(colours.begin(), colours.end(), ColourOfHex(paragraph->Fill)) == colours.end()) {
                            colours.push_back(ColourOfHex(paragraph->Fill));
                        }
                    }
                }
            }
        }
        if (colours.empty()) {
            return {};
        }
        std::string table = "{\\colortbl;";
        for (const std::uint32_t colour : colours) {
            table += "\\red" + Number(colour & 0xFF) + "\\green" + Number((colour >> 8) & 0xFF) + "\\blue" +
                     Number((colour >> 16) & 0xFF) + ";";
        }
        return table + "}\n";
    }

    // A colour "RRGGBB" as 0x00BBGGRR.
    static std::uint32_t ColourOfHex(const std::string& hex) {
        const auto value = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
        return ((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16);
    }

    std::string ColourNumber(std::uint32_t colour) const {
        return Number(static_cast<int>(std::find(colours.begin(), colours.end(), colour) - colours.begin()) + 1);
    }

    void WriteParagraph(const CDocParagraph& paragraph, bool inTable) {
        out += inTable ? "\\pard\\intbl\\plain" : "{\\pard\\plain";
        if (paragraph.Caption) {
            out += "\\s" + std::string(captionStyle);
        }
        if (!inTable && !paragraph.Frame.IsEmpty()) {
            out += Frame(paragraph.Frame, false, paragraph.InFrameOfItsLines(), paragraph.FrameWidth) +
                   (paragraph.TextBeside ? "" : "\\nowrap");
        }
        if (paragraph.Border) {
            out += "\\box\\brdrs\\brdrw20\\brsp40\\brdrcf" + ColourNumber(paragraph.Color);
        } else {
            // A rule over or under the paragraph, at the white the page leaves to its text.
            for (const auto& [side, space] :
                 {std::pair{"\\brdrt", paragraph.RuleAbove}, {"\\brdrb", paragraph.RuleBelow}}) {
                if (space >= 0) {
                    out += std::string(side) + "\\brdrs\\brdrw20\\brsp" + Number(Twips(space, resolution)) +
                           "\\brdrcf" + ColourNumber(paragraph.Color);
                }
            }
        }
        if (!paragraph.Fill.empty()) {
            out += "\\cbpat" + ColourNumber(ColourOfHex(paragraph.Fill));
        }
        out += AlignmentWord(paragraph.Alignment);
        if (paragraph.LeftIndent != 0) {
            out += "\\li" + Number(Twips(paragraph.LeftIndent, resolution));
        }
        if (paragraph.RightIndent != 0) {
            out += "\\ri" + Number(Twips(paragraph.RightIndent, resolution));
        }
        if (paragraph.FirstLineIndent != 0) {
            out += "\\fi" + Number(Twips(paragraph.FirstLineIndent, resolution));
        }
        // Below a picture of the section above, the readers start the text at
        // the picture's foot and then add the white, as DOCX's do; so does
        // the paragraph of the flow under a picture that stands in the flow,
        // whose line holds it.
        const bool underPicture =
                paragraph.BelowPictureOfSectionAbove ||
                (!inTable && paragraph.Frame.IsEmpty() && underPictureInFlow && paragraph.SpaceBelowObjects >= 0);
        const int before = underPicture ? paragraph.SpaceBelowObjects : paragraph.SpaceBefore;
        if (before > 0) {
            out += "\\sb" + Number(Twips(before, resolution));
        }
        if (paragraph.LinePitch > 0) {
            // A positive line spacing is the least height of a line, a negative one its exact height.
            out += "\\sl" + std::string(CParagraphFinder::SetsExactPitch(paragraph, resolution) ? "-" : "") +
                   Number(Twips(paragraph.LinePitch, resolution)) + "\\slmult0";
        }
        if (paragraph.LeaderTab > 0) {
            // A right tab whose leader draws the dots up to the entry's number.
            out += "\\tqr\\tldot\\tx" + Number(Twips(paragraph.LeaderTab, resolution));
        }
        out += "\\f" + Number(static_cast<int>(paragraph.Family));
        out += "\\fs" + std::to_string(static_cast<int>(std::lround(paragraph.FontSize * 2)));
        if (paragraph.Bold) {
            out += "\\b";
        }
        if (paragraph.Italic) {
            out += "\\i";
        }
        if (paragraph.Stamp) {
            out += "\\cf" + ColourNumber(paragraph.Color);
        }
        if (paragraph.Underline) {
            out += "\\ul";
        }
        if (paragraph.LeaderTab > 0) {
            out += " " + Escaped(paragraph.EntryTitle()) + "\\tab " + Escaped(paragraph.EntryNumber());
        } else if (!inTable && paragraph.InFrameOfItsLines()) {
            const std::vector<std::u16string> lines = paragraph.LineTexts();
            for (size_t i = 0; i < lines.size(); i++) {
                out += (i > 0 ? "\\line " : " ") + Escaped(lines[i]);
            }
        } else {
            out += " ";
            // Words in bold or italic among plain ones: a group for each such stretch.
            for (const CDocParagraph::CSpan& span : paragraph.TextSpans()) {
                const bool styled = span.Bold != paragraph.Bold || span.Italic != paragraph.Italic;
                if (styled) {
                    out += std::string("{") + (span.Bold ? "\\b" : "\\b0") + (span.Italic ? "\\i" : "\\i0") + " ";
                }
                out += Escaped(span.Text);
                out += styled ? "}" : "";
            }
        }
        out += inTable ? "\\par\n" : "\\par}\n";
    }

    void WriteTable(const CDocTable& table) {
        if (table.Rows == 0 || table.Columns == 0) {
            return;
        }
        if (Twips(table.SpaceBefore, resolution) > 0) {
            // A table has no white of its own above it: an empty paragraph
            // of that height stands before it.
            out += "{\\pard\\plain\\sl-" + Number(Twips(table.SpaceBefore, resolution)) + "\\slmult0\\fs2\\par}\n";
        }
        // Cell edges are measured from the column's left edge.
        const int left = table.ColumnEdges.front() - table.LeftIndent;
        // The rows that head the columns repeat where the table breaks over pages.
        const int headerRows = table.HeaderRowCount();
        for (int row = 0; row < table.Rows; row++) {
            std::string definition = "\\trowd\\trgaph" + Number(cellMarginTwips) + "\\trleft" +
                                     Number(Twips(table.LeftIndent, resolution) - cellMarginTwips) +
                                     (row < headerRows ? "\\trhdr" : "");
            // A row is at least as high as on the page, not shrunk round its text.
            if (const int height = table.RowHeight(row); height > 0) {
                definition += "\\trrh" + Number(Twips(height, resolution));
            }
            std::string content;
            for (int column = 0; column < table.Columns;) {
                const CDocCell* cell = table.CoveringCell(row, column);
                const int span = cell ? cell->ColumnSpan - (column - cell->Column) : 1;
                if (cell && cell->RowSpan > 1) {
                    definition += cell->Row == row ? "\\clvmgf" : "\\clvmrg";
                }
                const bool top = (cell == nullptr || cell->Row == row) && table.IsRowRuled(row);
                const bool bottom =
                        (cell == nullptr || cell->Row + cell->RowSpan == row + 1) && table.IsRowRuled(row + 1);
                definition += top ? "\\clbrdrt\\brdrs" : "";
                definition += table.IsColumnRuled(column) ? "\\clbrdrl\\brdrs" : "";
                definition += bottom ? "\\clbrdrb\\brdrs" : "";
                definition += table.IsColumnRuled(column + span) ? "\\clbrdrr\\brdrs" : "";
                definition += "\\cellx" + std::to_string(Twips(table.ColumnEdges[column + span] - left, resolution));
                if (cell && cell->Row == row && !cell->Paragraphs.empty()) {
                    for (size_t p = 0; p < cell->Paragraphs.size(); p++) {
                        std::string saved;
                        std::swap(saved, out);
                        WriteParagraph(cell->Paragraphs[p], true);
                        std::swap(saved, out);
                        // The last paragraph of a cell ends with \cell, not \par.
                        if (p + 1 == cell->Paragraphs.size()) {
                            saved.resize(saved.size() - std::string("\\par\n").size());
                        }
                        content += saved;
                    }
                    content += "\\cell\n";
                } else {
                    content += "\\pard\\intbl\\cell\n";
                }
                column += span;
            }
            out += definition + "\n" + content + "\\row\n";
        }
        out += "\\pard\n";
    }

    // The picture's image data with its size and description.
    std::string Picture(const CDocPicture& picture) const {
        // The text the picture shows is its description.
        const std::string description =
                picture.Text.empty() ? ""
                                     : "{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv " + Escaped(picture.Text) + "}}}";
        return "{\\pict" + description + "\\pngblip\\picw" + Number(picture.Width) + "\\pich" + Number(picture.Height) +
               "\\picwgoal" + Number(Twips(picture.Rect.Width(), resolution)) + "\\pichgoal" +
               Number(Twips(picture.Rect.Height(), resolution)) + "\n" + Hex(picture.Png) + "}";
    }

    // A picture at its place on the page as a shape with the text wrapped round it on both sides,
    // kept off it by the page's own white beside and under it.
    std::string Shape(const CDocPicture& picture) const {
        if (picture.Png.empty()) {
            return {};
        }
        constexpr int emuPerInch = 914400;
        const auto emus = [this](int pixels) {
            return Number(static_cast<int>(static_cast<long long>(pixels) * emuPerInch / resolution));
        };
        const auto property = [](const char* name, const std::string& value) {
            return std::string("{\\sp{\\sn ") + name + "}{\\sv " + value + "}}";
        };
        const OxObj::CRect& rect = picture.Rect;
        return "{\\shp{\\*\\shpinst\\shpleft" + Number(Twips(rect.left, resolution)) + "\\shptop" +
               Number(Twips(rect.top, resolution)) + "\\shpright" + Number(Twips(rect.right, resolution)) +
               "\\shpbottom" + Number(Twips(rect.bottom, resolution)) +
               "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr2\\shpwrk0\\shpfblwtxt0\\shpz0" +
               property("shapeType", "75") + property("dxWrapDistLeft", emus(picture.GapLeft)) +
               property("dxWrapDistRight", emus(picture.GapRight)) + property("dyWrapDistTop", "0") +
               property("dyWrapDistBottom", emus(picture.GapBottom)) + property("pib", Picture(picture)) + "}}";
    }

    void WritePicture(const CDocPicture& picture, const OxObj::CRect& column) {
        if (picture.Png.empty()) {
            return;
        }
        // An anchored picture stands in a frame of its own size at its place,
        // the text beside it only where its column leaves room; one that
        // fills its column's width stands in the flow, in its own paragraph.
        const std::string place =
                picture.Anchored && !picture.InFlow
                        ? Frame(picture.Rect, true) + (TextPassesBeside(picture, column) ? "" : "\\nowrap")
                        : "\\sb" + Number(Twips(picture.SpaceBefore, resolution)) + "\\li" +
                                  Number(Twips(picture.LeftIndent, resolution)) + "\\sl-" +
                                  Number(Twips(picture.Rect.Height(), resolution)) + "\\slmult0";
        out += "{\\pard\\plain" + place + Picture(picture) + "\\par}\n";
    }

    const CExportOptions& options;
    int resolution = 300;
    std::string out;
    bool endsInFrame = false;           // the last thing written stands in a frame
    bool underPictureInFlow = false;    // the last of the flow written is a picture in it
    std::vector<std::uint32_t> colours; // of the colour table, from its second entry
    // The pictures across columns of the section being written, and those of them anchored at its head.
    std::vector<std::pair<const CDocPicture*, const OxObj::CRect*>> acrossPictures;
    std::vector<std::pair<const CDocPicture*, const OxObj::CRect*>> headPictures;
};

} // namespace

std::string CRtfWriter::Write(const CDocument& document, const CExportOptions& options) {
    return CRtfBuilder(options).Build(document);
}

} // namespace Engine::Export
