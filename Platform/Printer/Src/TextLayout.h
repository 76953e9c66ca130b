// The characters of a text file laid out in lines and pages of a fixed
// number of columns and rows.
//
// A line ends at a line break (CR, LF or CR LF) or where it reaches the
// column count; a form feed ends the page. Tabs stop every eight columns;
// other control characters are shown as spaces. The lines go to the sink as
// they are made, so that no page is kept: blank lines and empty pages cost no
// memory. A job holds at most maximumPagesPerJob pages: the page past it is
// refused and the layout stops.
#pragma once

#include <cstddef>
#include <string>

namespace Printer::Detail {

// More pages than a printed text file of a user has (some 6 MB of text);
// a file beyond it is no document to print but a log or a file of blank
// pages, whose job would take the machine's disk and minutes.
constexpr size_t maximumPagesPerJob = 10000;

// Where the laid-out text goes: the lines of a page top down, then the page's end.
class ITextPageSink {
public:
    virtual ~ITextPageSink() = default;
    // Draws a line (UTF-8) in the given row of the page; false stops the layout.
    virtual bool Line(size_t row, const std::string& text) = 0;
    // Ends the page; false stops the layout.
    virtual bool EndPage() = 0;
};

class CTextLayout {
public:
    CTextLayout(size_t columns, size_t rows, ITextPageSink& sink);

    // Lays out one more character; false once the layout has stopped.
    bool Put(char32_t character);
    // Ends the last line and page; false when the layout has stopped.
    bool Finish();
    // Whether the layout stopped at the page limit (not by the sink).
    bool TooManyPages() const { return tooManyPages; }
    size_t Pages() const { return pagesEnded; }

private:
    bool EndLine();
    bool EndPage();
    void Append(char32_t character);

    size_t columns;
    size_t rows;
    ITextPageSink& sink;
    std::string line;
    size_t width = 0;
    size_t row = 0;
    size_t pagesEnded = 0;
    bool lastWasReturn = false;
    bool stopped = false;
    bool tooManyPages = false;
};

} // namespace Printer::Detail
