/*
 * Connects the reader, the layout and a cairo context: characters are pulled one at a time, laid
 * out, and drawn as each line completes. The grid of columns and rows is worked out from the
 * chosen font and the page margins before the first character is read.
 */
#include "TextPages.h"

#include "TextLayout.h"
#include "TextReader.h"

namespace Printer::Detail {

namespace {

constexpr double fontSize = 10.0;
constexpr double lineHeight = 12.5;
// A monospaced font's advance in em, where the font does not tell its own.
constexpr double usualAdvance = 0.6;

// Draws the laid-out lines onto the context's pages.
class CCairoTextPages : public ITextPageSink {
public:
    CCairoTextPages(cairo_t* context, const std::function<bool()>& goOn) : context(context), goOn(goOn) {}
    bool Line(size_t row, const std::string& text) override {
        // Cairo places text by its baseline, hence the added font size: row 0 lies at 56 + 10 = 66
        // points, row 1 at 78.5.
        cairo_move_to(context, pageMargin, pageMargin + fontSize + static_cast<double>(row) * lineHeight);
        cairo_show_text(context, text.c_str());
        return goOn();
    }
    bool EndPage() override {
        cairo_show_page(context);
        return goOn();
    }

private:
    cairo_t* context;
    const std::function<bool()>& goOn;
};

} // namespace

TTextPagesResult DrawTextPages(std::istream& in, cairo_t* context, const std::function<bool()>& goOn) {
    cairo_select_font_face(context, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(context, fontSize);
    cairo_text_extents_t extents{};
    cairo_text_extents(context, "M", &extents);
    const double advance = extents.x_advance > 0 ? extents.x_advance : fontSize * usualAdvance;
    CCairoTextPages pages(context, goOn);
    // The casts round down to whole cells: with an advance of 6 points, 483 / 6 gives 80 columns,
    // and 730 / 12.5 gives 58 rows.
    CTextLayout layout(static_cast<size_t>((pageWidth - 2 * pageMargin) / advance),
                       static_cast<size_t>((pageHeight - 2 * pageMargin) / lineHeight), pages);
    CTextReader reader(in);
    char32_t character = 0;
    bool going = true;
    while (going && reader.Next(character)) {
        going = layout.Put(character);
    }
    if (going) {
        going = layout.Finish();
    }
    // The page limit also makes going false, so it is tested first to be told apart from a stop by
    // goOn.
    return layout.TooManyPages() ? TP_TooManyPages : going ? TP_Drawn : TP_Stopped;
}

std::string TooManyPagesText(const std::string& text) {
    return text + " has more than " + std::to_string(maximumPagesPerJob) +
           " pages; a print job takes at most that many.";
}

} // namespace Printer::Detail
