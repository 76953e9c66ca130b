// A text file drawn onto A4 pages of a PDF drawing in a monospaced font, as
// the printer prints it: read by CTextReader (any character, any encoding),
// laid out by CTextLayout (at most maximumPagesPerJob pages), each line drawn
// as it is made, so that neither the text nor its pages are kept in memory.
// The printer's own jobs and the print queue's text filter both draw so.
#pragma once

#include <cairo.h>

#include <functional>
#include <istream>
#include <string>

namespace Printer::Detail {

// A4 in points, and the margin of the printed pages.
constexpr double pageWidth = 595.0;
constexpr double pageHeight = 842.0;
constexpr double pageMargin = 56.0;

enum TTextPagesResult {
    TP_Drawn,        // the whole text, its last page ended
    TP_Stopped,      // goOn said no
    TP_TooManyPages, // the text holds more pages than a job may
};

// Draws the text of the stream onto pages of the context (a PDF surface of
// pageWidth by pageHeight points). goOn is asked after every line and page
// drawn; false (a refused drawing, a stopped job) stops the drawing.
TTextPagesResult DrawTextPages(std::istream& in, cairo_t* context, const std::function<bool()>& goOn);

// What a job whose text stopped at the page limit is told, of the text named.
std::string TooManyPagesText(const std::string& text);

} // namespace Printer::Detail
