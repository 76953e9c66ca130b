/*
 * Breaks a stream of characters into lines and pages and hands a line to the sink as soon as it is
 * complete. Put gathers UTF-8 bytes in the line buffer and counts characters in width, since one
 * character may take several bytes. EndLine starts a new page only when a further line needs it,
 * so a text that exactly fills a page leaves no blank page behind it. Once the sink refuses or the
 * page limit is met, Put and Finish return false.
 */
#include "TextLayout.h"

namespace Printer::Detail {

namespace {

constexpr size_t tabWidth = 8;

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

CTextLayout::CTextLayout(size_t columns, size_t rows, ITextPageSink& sink)
    : columns(columns > 0 ? columns : 1), rows(rows > 0 ? rows : 1), sink(sink) {}

bool CTextLayout::Put(char32_t c) {
    if (stopped) {
        return false;
    }
    const bool afterReturn = lastWasReturn;
    lastWasReturn = c == U'\r';
    if (c == U'\n' && afterReturn) {
        return true; // CR LF ends one line
    }
    if (c == U'\r' || c == U'\n') {
        return EndLine();
    }
    if (c == U'\f') {
        return (line.empty() || EndLine()) && EndPage();
    }
    if (c == U'\t') {
        if (width >= columns && !EndLine()) {
            return false; // a tab at the line's end starts the next line
        }
        // At least one space is added: with width 3 the tab fills up to 8, with width 8 up to 16,
        // but not past the last column.
        do {
            line += ' ';
            width++;
        } while (width % tabWidth != 0 && width < columns);
        return true;
    }
    // The wrap waits for the next character, so a full line followed by a line break does not give
    // an extra blank line.
    if (width >= columns && !EndLine()) {
        return false;
    }
    Append(c < 0x20 || c == 0x7F ? U' ' : c);
    return true;
}

void CTextLayout::Append(char32_t c) {
    AppendUtf8(c, line);
    width++;
}

bool CTextLayout::EndLine() {
    if (row >= rows && !EndPage()) {
        return false;
    }
    if (!line.empty() && !sink.Line(row, line)) {
        stopped = true;
        return false;
    }
    row++;
    line.clear();
    width = 0;
    return true;
}

bool CTextLayout::EndPage() {
    if (pagesEnded >= maximumPagesPerJob) {
        tooManyPages = true;
        stopped = true;
        return false;
    }
    if (!sink.EndPage()) {
        stopped = true;
        return false;
    }
    pagesEnded++;
    row = 0;
    return true;
}

bool CTextLayout::Finish() {
    if (stopped) {
        return false;
    }
    return (line.empty() || EndLine()) && EndPage();
}

} // namespace Printer::Detail
