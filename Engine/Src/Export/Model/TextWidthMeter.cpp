#include "TextWidthMeter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "TextEncoding.h"

namespace Engine::Export {

namespace {

// Widths are measured at a large size and scaled: the font's hinting at small
// sizes rounds every advance to whole pixels of the measuring surface.
constexpr double measuringPoints = 100;

struct CCairoDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

} // namespace

double CTextWidthMeter::Points(const std::u16string& text, TDocFontFamily family, bool bold, bool italic, double size) {
    if (text.empty() || size <= 0) {
        return 0;
    }
    const std::unique_ptr<cairo_surface_t, CCairoDeleter> surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
    const std::unique_ptr<cairo_t, CCairoDeleter> context(cairo_create(surface.get()));
    cairo_select_font_face(context.get(), FaceName(family), italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(context.get(), measuringPoints);
    const std::string utf8 = CTextEncoding::Utf8(text);
    cairo_text_extents_t extents;
    cairo_text_extents(context.get(), utf8.c_str(), &extents);
    if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
        return 0;
    }
    return extents.x_advance * size / measuringPoints;
}

int CTextWidthMeter::WidestLine(const CDocParagraph& paragraph, int resolution) {
    double widest = 0;
    for (const std::u16string& line : paragraph.LineTexts()) {
        widest = std::max(widest, Points(line, paragraph.Family, paragraph.Bold, paragraph.Italic, paragraph.FontSize));
    }
    return static_cast<int>(std::ceil(widest * resolution / 72.0));
}

} // namespace Engine::Export
