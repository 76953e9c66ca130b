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

// A measuring context: a one-pixel surface that only its fonts are asked of.
class CMeasure {
public:
    CMeasure(TDocFontFamily family, bool bold, bool italic)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)), context(cairo_create(surface.get())) {
        cairo_select_font_face(context.get(), FaceName(family),
                               italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(context.get(), measuringPoints);
    }

    // The advance of the text in points at the size; 0 for empty text, a size
    // of 0 or less, or text the font cannot measure.
    double Points(const std::u16string& text, double size) const {
        if (text.empty() || size <= 0) {
            return 0;
        }
        const std::string utf8 = CTextEncoding::Utf8(text);
        cairo_text_extents_t extents;
        cairo_text_extents(context.get(), utf8.c_str(), &extents);
        if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS) {
            return 0;
        }
        return extents.x_advance * size / measuringPoints;
    }

private:
    std::unique_ptr<cairo_surface_t, CCairoDeleter> surface;
    std::unique_ptr<cairo_t, CCairoDeleter> context;
};

} // namespace

double CTextWidthMeter::Points(const std::u16string& text, TDocFontFamily family, bool bold, bool italic, double size) {
    if (text.empty() || size <= 0) {
        return 0;
    }
    return CMeasure(family, bold, italic).Points(text, size);
}

std::vector<double> CTextWidthMeter::Points(const std::vector<std::u16string>& texts, TDocFontFamily family, bool bold,
                                            bool italic, double size) {
    const CMeasure measure(family, bold, italic);
    std::vector<double> points;
    for (const std::u16string& text : texts) {
        points.push_back(measure.Points(text, size));
    }
    return points;
}

int CTextWidthMeter::WidestLine(const CDocParagraph& paragraph, int resolution) {
    const std::vector<double> widths =
            Points(paragraph.LineTexts(), paragraph.Family, paragraph.Bold, paragraph.Italic, paragraph.FontSize);
    const double widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
    return static_cast<int>(std::ceil(widest * resolution / 72.0));
}

std::vector<int> CTextWidthMeter::LineRooms(const std::vector<std::u16string>& texts, const CDocParagraph& paragraph,
                                            int resolution) {
    std::vector<int> rooms;
    for (const double points : Points(texts, paragraph.Family, paragraph.Bold, paragraph.Italic, paragraph.FontSize)) {
        const int width = static_cast<int>(std::ceil(points * resolution / 72.0));
        rooms.push_back(width + width / slackParts);
    }
    return rooms;
}

} // namespace Engine::Export
