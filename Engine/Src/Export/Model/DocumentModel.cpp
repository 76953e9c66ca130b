/*
 * Turns a page's tree of sections, columns and items into plain text, styled spans, positioned
 * lines and answers about its tables. Paragraph text takes one path: StyledTextOf joins the lines,
 * mends words broken at line ends and gives each character its style bits; Text keeps the
 * characters and SpansFrom cuts them into runs, so an offset into one fits the other. Cell text is
 * built from paragraph texts, and HeaderRowCount judges rows by those cell texts. The members are
 * const and work their result out afresh on each call, so a caller in a loop should keep it.
 */
#include "DocumentModel.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "NumberCell.h"

namespace Engine::Export {

// Red sits in the low byte and blue in the third, so 0x000000FF gives "FF0000". Bits above the
// third byte are dropped; the buffer holds six digits and the closing null.
std::string RgbHex(std::uint32_t color) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    return text;
}

namespace {

constexpr char16_t softHyphen = 0x00AD;

// Empty parts are skipped together with their separator, so "a", "", "b" joined by a line break
// has one break, not two.
template <class T>
std::u16string Join(const std::vector<T>& parts, const std::u16string& separator) {
    std::u16string text;
    for (const T& part : parts) {
        const std::u16string piece = part.Text();
        if (piece.empty()) {
            continue;
        }
        if (!text.empty()) {
            text += separator;
        }
        text += piece;
    }
    return text;
}

// Appends copies of the paragraph's lines that keep only words with both a place and text. The
// copy carries the font size, the words and a rectangle worked out anew from the words kept; a
// line left with none is dropped.
void CollectLines(const CDocParagraph& paragraph, std::vector<CDocLine>& lines) {
    for (const CDocLine& line : paragraph.Lines) {
        CDocLine positioned;
        positioned.FontSize = line.FontSize;
        for (const CDocWord& word : line.Words) {
            if (!word.Rect.IsEmpty() && !word.Text.empty()) {
                positioned.Words.push_back(word);
                // The first word is united with itself, so the rectangle starts from that word and
                // not from its default value.
                positioned.Rect.Union(positioned.Words.size() == 1 ? word.Rect : positioned.Rect, word.Rect);
            }
        }
        if (!positioned.Words.empty()) {
            lines.push_back(std::move(positioned));
        }
    }
}

} // namespace

// The words as they stand: a soft hyphen at the line's end stays in the text, and callers that
// show or join lines must deal with it.
std::u16string CDocLine::Text() const {
    std::u16string text;
    for (const CDocWord& word : Words) {
        if (!text.empty()) {
            text += u' ';
        }
        text += word.Text;
    }
    return text;
}

namespace {

// Style bits of a character of a paragraph's text.
constexpr unsigned char boldStyle = 0x1;
constexpr unsigned char italicStyle = 0x2;

unsigned char StyleOf(const CDocWord& word) {
    return static_cast<unsigned char>((word.Bold ? boldStyle : 0) | (word.Italic ? italicStyle : 0));
}

// A paragraph's text with the style bits of each of its characters.
struct CStyledText {
    std::u16string text;
    // One entry for each character of text, at the same index. Adding or removing goes through
    // Append and PopBack, which keep the two in step.
    std::vector<unsigned char> styles;

    void Append(char16_t code, unsigned char style) {
        text.push_back(code);
        styles.push_back(style);
    }
    void PopBack() {
        text.pop_back();
        styles.pop_back();
    }
};

// The lines joined by spaces, as CDocParagraph::Text describes; a space
// between words has the style bits both words share.
CStyledText StyledTextOf(const std::vector<CDocLine>& lines) {
    CStyledText styled;
    // Style of the last word taken; it lives across lines, so the space that joins two lines is
    // styled like one inside a line.
    unsigned char before = 0;
    for (const CDocLine& line : lines) {
        bool lineStarted = false;
        for (const CDocWord& word : line.Words) {
            const unsigned char style = StyleOf(word);
            if (!lineStarted && !styled.text.empty() && !word.Text.empty()) {
                // The line's first word: joined to the line before it.
                if (styled.text.back() == softHyphen) {
                    // A soft hyphen marks a word broken by the line end: "exam" with its soft
                    // hyphen and then "ple" become "example".
                    styled.PopBack();
                } else if (styled.text.back() != u'-' || styled.text.size() < 2 ||
                           styled.text[styled.text.size() - 2] == u' ') {
                    // After a hyphen that ends a word no space is added, so "well-" and "known"
                    // give "well-known". A hyphen standing alone is a dash and does get its space.
                    styled.Append(u' ', before & style);
                }
            } else if (lineStarted) {
                styled.Append(u' ', before & style);
            }
            if (word.Text.empty() && !lineStarted) {
                // An empty word at the head of a line must not count as its start, or the next
                // word would miss the joining rules above.
                continue;
            }
            for (char16_t code : word.Text) {
                styled.Append(code, style);
            }
            lineStarted = true;
            before = style;
        }
    }
    // A word broken at the paragraph's last line has no half to join: its hyphen shows.
    if (!styled.text.empty() && styled.text.back() == softHyphen) {
        // Replaced in place, so the style at this index still fits.
        styled.text.back() = u'-';
    }
    return styled;
}

} // namespace

std::u16string CDocParagraph::Text() const { return StyledTextOf(Lines).text; }

// Start is an index into Text(); at or past its end there are no spans. The paragraph's own bold
// and italic are added to each character's. In a plain paragraph, bold "Net" before plain "sum"
// gives "Net" bold and " sum" plain, as the space has only the shared bits.
std::vector<CDocParagraph::CSpan> CDocParagraph::SpansFrom(size_t start) const {
    const CStyledText styled = StyledTextOf(Lines);
    const unsigned char own = static_cast<unsigned char>((Bold ? boldStyle : 0) | (Italic ? italicStyle : 0));
    std::vector<CSpan> spans;
    for (size_t i = start; i < styled.text.size(); i++) {
        const unsigned char style = styled.styles[i] | own;
        const bool bold = (style & boldStyle) != 0;
        const bool italic = (style & italicStyle) != 0;
        if (spans.empty() || spans.back().Bold != bold || spans.back().Italic != italic) {
            spans.push_back({std::u16string(), bold, italic});
        }
        spans.back().Text.push_back(styled.text[i]);
    }
    return spans;
}

// Here line breaks are kept, so a broken word is not mended: its soft hyphen becomes a visible
// one. Empty lines are left out, so an index here may differ from that in Lines.
std::vector<std::u16string> CDocParagraph::LineTexts() const {
    std::vector<std::u16string> texts;
    for (const CDocLine& line : Lines) {
        std::u16string piece = line.Text();
        if (piece.empty()) {
            continue;
        }
        if (piece.back() == softHyphen) {
            piece.back() = u'-';
        }
        texts.push_back(std::move(piece));
    }
    return texts;
}

const char* FaceName(TDocFontFamily family) {
    switch (family) {
    case TDocFontFamily::Sans:
        return "Arial";
    case TDocFontFamily::Mono:
        return "Courier New";
    case TDocFontFamily::Narrow:
        return "Arial Narrow";
    default:
        return "Times New Roman";
    }
}

// Holds for a word of dots alone. The ellipsis character counts as three: alone it is no leader,
// with one more dot it is. An empty word has no dots and fails.
bool IsLeaderWord(const CDocWord& word) {
    // More than the three dots of an ellipsis in running text.
    constexpr size_t leaderDots = 4;
    size_t dots = 0;
    for (char16_t code : word.Text) {
        if (code == u'.') {
            dots++;
        } else if (code == 0x2026) {
            dots += 3;
        } else {
            return false;
        }
    }
    return dots >= leaderDots;
}

// Takes the first line without its last two words, the leader and the number: "Scope of work ....
// 12" gives "Scope of work". The caller must know the line has this shape. Fewer than three words
// give an empty title; i + 2 avoids an unsigned subtraction that would wrap there.
std::u16string CDocParagraph::EntryTitle() const {
    std::u16string title;
    if (Lines.empty()) {
        return title;
    }
    const std::vector<CDocWord>& words = Lines.front().Words;
    for (size_t i = 0; i + 2 < words.size(); i++) {
        title += (title.empty() ? u"" : u" ") + words[i].Text;
    }
    return title;
}

// Cuts the first word, the item's mark, and the space after it: "1. Scope" gives "Scope". Without
// a space right after the mark, as when it is the only word, the whole text is returned.
std::u16string CDocParagraph::ItemText() const {
    const std::u16string text = Text();
    if (!ListItem || Lines.empty() || Lines.front().Words.empty()) {
        return text;
    }
    const size_t mark = Lines.front().Words.front().Text.size();
    return mark < text.size() && text[mark] == u' ' ? text.substr(mark + 1) : text;
}

bool IsBulletWord(const CDocWord& word) {
    static const std::u16string bullets = u"\u2022\u25AA\u25E6\u25CF\u25A0";
    return word.Text.size() == 1 && bullets.find(word.Text[0]) != std::u16string::npos;
}

std::u16string CDocParagraph::EntryNumber() const {
    return Lines.empty() || Lines.front().Words.empty() ? std::u16string() : Lines.front().Words.back().Text;
}

std::u16string CDocCell::Text() const { return Join(Paragraphs, u"\n"); }

// Finds a cell only by the position where it starts; use CoveringCell for a position inside a
// span. The pointer leads into Cells and lasts only while that vector is unchanged.
const CDocCell* CDocTable::CellAt(int row, int column) const {
    for (const CDocCell& cell : Cells) {
        if (cell.Row == row && cell.Column == column) {
            return &cell;
        }
    }
    return nullptr;
}

// Needs Rows + 1 edges: with edges 0, 40, 100, row 1 is 60 high. Zero also stands for an unknown
// height or a row out of range.
int CDocTable::RowHeight(int row) const {
    if (RowEdges.size() != static_cast<size_t>(Rows) + 1 || row < 0 || row >= Rows) {
        return 0;
    }
    return std::max(0, RowEdges[row + 1] - RowEdges[row]);
}

const CDocCell* CDocTable::CoveringCell(int row, int column) const {
    for (const CDocCell& cell : Cells) {
        if (row >= cell.Row && row < cell.Row + cell.RowSpan && column >= cell.Column &&
            column < cell.Column + cell.ColumnSpan) {
            return &cell;
        }
    }
    return nullptr;
}

// An empty list means that every edge is ruled; once the list has entries, an edge outside it is
// not.
bool CDocTable::IsRowRuled(int edge) const {
    return RuledRows.empty() || (edge >= 0 && edge < static_cast<int>(RuledRows.size()) && RuledRows[edge]);
}

bool CDocTable::IsColumnRuled(int edge) const {
    return RuledColumns.empty() || (edge >= 0 && edge < static_cast<int>(RuledColumns.size()) && RuledColumns[edge]);
}

// True only for positions a span reaches beyond its starting cell: a cell at (0, 0) two columns
// wide covers (0, 1) but not (0, 0). A position with no cell is not covered.
bool CDocTable::IsCovered(int row, int column) const {
    const CDocCell* cell = CoveringCell(row, column);
    return cell != nullptr && (cell->Row != row || cell->Column != column);
}

namespace {

// A year that heads a column ("2019"): four digits alone, read as a date
// rather than a figure.
bool IsYear(std::u16string_view text) {
    constexpr int firstYear = 1800;
    constexpr int lastYear = 2199;
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\n')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\n')) {
        text.remove_suffix(1);
    }
    // Exactly four characters also keep the sum below small enough for an int.
    if (text.size() != 4) {
        return false;
    }
    int year = 0;
    for (char16_t code : text) {
        if (code < u'0' || code > u'9') {
            return false;
        }
        year = year * 10 + (code - u'0');
    }
    return year >= firstYear && year <= lastYear;
}

} // namespace

// Counts the leading rows that have text but no figures, then returns 0 unless the rows beneath
// bear them out as heads. A merged cell counts only for the row it starts in.
int CDocTable::HeaderRowCount() const {
    std::vector<std::u16string> texts;
    for (const CDocCell& cell : Cells) {
        texts.push_back(cell.Text());
    }
    const CNumberReader numbers(texts);
    // Whether each row shows a figure in a cell that starts in it.
    std::vector<bool> hasFigures(static_cast<size_t>(std::max(Rows, 0)), false);
    std::vector<bool> hasText(hasFigures.size(), false);
    for (size_t i = 0; i < Cells.size(); i++) {
        const CDocCell& cell = Cells[i];
        if (cell.Row < 0 || cell.Row >= Rows || texts[i].empty()) {
            continue;
        }
        if (numbers.Read(texts[i]) && !IsYear(texts[i])) {
            hasFigures[cell.Row] = true;
        } else {
            hasText[cell.Row] = true;
        }
    }
    int headers = 0;
    // A row with no text at all ends the run too, and the check below then finds no figures in it
    // and gives 0.
    while (headers < Rows && !hasFigures[headers] && hasText[headers]) {
        headers++;
    }
    // The heads stand over at least as many rows of figures, and no head
    // reaches down into them.
    if (headers == 0 || headers >= Rows || !hasFigures[headers] || 2 * headers > Rows) {
        return 0;
    }
    // With one head row, a cell from row 0 spanning two rows ends at 2, past the boundary at 1, so
    // the table has no separate head.
    for (const CDocCell& cell : Cells) {
        if (cell.Row < headers && cell.Row + cell.RowSpan > headers) {
            return 0;
        }
    }
    return headers;
}

std::vector<CDocLine> CDocPage::PositionedLines() const {
    // What a recogniser read off a picture lies over the picture: it is no
    // text of the page (the page's own words are, wherever they stand).
    std::vector<OxObj::CRect> pictures;
    // Pictures are gathered in a pass of their own because one may come after the paragraph that
    // lies over it. On a page with its own text the list stays empty and no line is removed.
    for (const CDocSection& section : Sections) {
        for (const CDocColumn& column : section.Columns) {
            for (const CDocItem& item : column.Items) {
                if (const auto* picture = std::get_if<CDocPicture>(&item); picture != nullptr && !OwnText) {
                    pictures.push_back(picture->Rect);
                }
            }
        }
    }
    const auto overPicture = [&pictures](const CDocLine& line) {
        const OxObj::CPoint centre((line.Rect.left + line.Rect.right) / 2, (line.Rect.top + line.Rect.bottom) / 2);
        return std::any_of(pictures.begin(), pictures.end(),
                           [&centre](const OxObj::CRect& picture) { return picture.PtInRect(centre); });
    };
    std::vector<CDocLine> lines;
    for (const CDocSection& section : Sections) {
        for (const CDocColumn& column : section.Columns) {
            for (const CDocItem& item : column.Items) {
                if (const auto* paragraph = std::get_if<CDocParagraph>(&item)) {
                    // An index, not an iterator, since adding lines may move the vector's storage.
                    // Only this paragraph's lines are tested; lines from table cells are kept even
                    // over a picture.
                    const auto first = static_cast<std::ptrdiff_t>(lines.size());
                    CollectLines(*paragraph, lines);
                    if (!pictures.empty()) {
                        lines.erase(std::remove_if(lines.begin() + first, lines.end(), overPicture), lines.end());
                    }
                } else if (const auto* table = std::get_if<CDocTable>(&item)) {
                    for (const CDocCell& cell : table->Cells) {
                        for (const CDocParagraph& inner : cell.Paragraphs) {
                            CollectLines(inner, lines);
                        }
                    }
                }
            }
        }
    }
    return lines;
}

// Sections and columns without items still make an empty page.
bool CDocPage::IsEmpty() const {
    for (const CDocSection& section : Sections) {
        for (const CDocColumn& column : section.Columns) {
            if (!column.Items.empty()) {
                return false;
            }
        }
    }
    return true;
}

} // namespace Engine::Export
