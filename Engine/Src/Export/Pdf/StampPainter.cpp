/*
 * Draws stamps into the pixels of a page raster with cairo. For each stamp, Paint copies the
 * page's pixels under it to a surface of the stamp's full size, DrawStamp draws the border and
 * text over them, and the part lying on the page is copied back. Smoothed letter edges so blend
 * with the page instead of a blank ground. The raster is changed in place and may turn from grey
 * to colour, so its channel count must be read after painting.
 */
#include "StampPainter.h"

#include <algorithm>
#include <cairo.h>
#include <memory>
#include <string>

namespace Engine::Export {

namespace {

// The white between a stamp's border and its text, in points.
constexpr double borderPadPoints = 3;
// The width of a stamp's border and of its underline, in points.
constexpr double lineWidthPoints = 1;

// Lets unique_ptr release the surface on each way out of the loop body, the early continue
// included.
struct CSurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// Starts with one empty line, so the result is never empty and DrawStamp can divide by its size.
// "A\r\n\nB" gives "A", "" and "B"; an empty line still takes its height.
std::vector<std::string> LinesOf(const CMarkedArea& stamp) {
    std::vector<std::string> lines(1);
    for (const char c : stamp.Text.ToUtf8()) {
        if (c == '\n') {
            lines.emplace_back();
        } else if (c != '\r') {
            lines.back() += c;
        }
    }
    return lines;
}

// Compares the three low bytes and ignores the top one: 0x808080 is grey, 0x0000FF (red) is not.
bool IsGrey(DWORD colour) {
    return (colour & 0xFF) == ((colour >> 8) & 0xFF) && (colour & 0xFF) == ((colour >> 16) & 0xFF);
}

// The stamp drawn on a cairo surface of its rectangle that holds the page's pixels there.
void DrawStamp(cairo_t* context, const CMarkedArea& stamp, int width, int height, int resolution) {
    const double points = resolution / 72.0;
    cairo_set_source_rgb(context, (stamp.Color & 0xFF) / 255.0, ((stamp.Color >> 8) & 0xFF) / 255.0,
                         ((stamp.Color >> 16) & 0xFF) / 255.0);
    // At 300 dpi a line is about 4.17 pixels; below 72 dpi it is held at one pixel.
    const double line = std::max(1.0, lineWidthPoints * points);
    cairo_set_line_width(context, line);
    if ((stamp.Attributes & MSA_Border) != 0) {
        // A stroke is centred on its path, so the inset of half a line keeps the whole border on
        // the surface.
        cairo_rectangle(context, line / 2, line / 2, width - line, height - line);
        cairo_stroke(context);
    }
    const std::string face = stamp.FontName.IsEmpty() ? std::string("Sans") : stamp.FontName.ToUtf8();
    cairo_select_font_face(context, face.c_str(),
                           (stamp.Attributes & MSA_Italic) != 0 ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           (stamp.Attributes & MSA_Bold) != 0 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    const std::vector<std::string> lines = LinesOf(stamp);
    const double pad = borderPadPoints * points;
    double size = std::max(1, stamp.Size > 0 ? stamp.Size : 12) * points;
    cairo_set_font_size(context, size);
    // Set smaller until the widest line and all the lines fit inside the pad.
    double widest = 0;
    for (const std::string& text : lines) {
        cairo_text_extents_t extents;
        cairo_text_extents(context, text.c_str(), &extents);
        widest = std::max(widest, extents.x_advance);
    }
    cairo_font_extents_t font;
    cairo_font_extents(context, &font);
    // At 300 dpi the pad is 12.5 pixels: a width of 200 and a widest line of 350 give 175 / 350 =
    // 0.5. Lines without any advance put no limit on the width.
    const double fit = std::min({1.0, widest > 0 ? (width - 2 * pad) / widest : 1.0,
                                 (height - 2 * pad) / (font.height * static_cast<double>(lines.size()))});
    if (fit < 1) {
        // A rectangle smaller than its two pads makes fit negative; the size then stays at one
        // pixel.
        size = std::max(1.0, size * fit);
        cairo_set_font_size(context, size);
        // The line positions below need the metrics of the reduced size.
        cairo_font_extents(context, &font);
    }
    const double top = (height - font.height * static_cast<double>(lines.size())) / 2;
    for (size_t i = 0; i < lines.size(); i++) {
        cairo_text_extents_t extents;
        cairo_text_extents(context, lines[i].c_str(), &extents);
        const double x = (width - extents.x_advance) / 2;
        const double baseline = top + font.height * static_cast<double>(i) + font.ascent;
        cairo_move_to(context, x, baseline);
        cairo_show_text(context, lines[i].c_str());
        if ((stamp.Attributes & MSA_Underline) != 0) {
            // The underline's upper edge lies one line width below the baseline, as half its
            // thickness reaches up from 1.5.
            cairo_move_to(context, x, baseline + line * 1.5);
            cairo_rel_line_to(context, extents.x_advance, 0);
            cairo_stroke(context);
        }
    }
}

} // namespace

// Stamps are painted in list order, and each reads the pixels left by those before it, so a later
// one lies on top.
void CStampPainter::Paint(CPageRaster& raster, const std::vector<CMarkedArea>& areas, int resolution) {
    for (const CMarkedArea& stamp : areas) {
        OxObj::CRect rect;
        if (stamp.Kind != MAK_Stamp || stamp.Text.IsEmpty() ||
            !rect.Intersect(stamp.Rect, OxObj::CRect(0, 0, raster.Width(), raster.Height()))) {
            continue;
        }
        // One coloured stamp converts the whole raster, which stays in colour for the stamps after
        // it.
        if (raster.Channels() == 1 && !IsGrey(stamp.Color)) {
            raster = raster.InColour();
        }
        // The full size, not the part on the page, so that a stamp reaching over the edge keeps
        // its text size and centring.
        const int width = stamp.Rect.Width();
        const int height = stamp.Rect.Height();
        std::unique_ptr<cairo_surface_t, CSurfaceDeleter> surface(
                cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
            continue; // no memory for the stamp's surface: the page stays as it is
        }
        // The page's pixels under the stamp (white where it reaches off the page).
        const auto pixelAt = [&](int x, int y) {
            return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface.get()) +
                                               static_cast<size_t>(y) * cairo_image_surface_get_stride(surface.get())) +
                   x;
        };
        cairo_surface_flush(surface.get());
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                unsigned char rgb[3] = {255, 255, 255};
                if (rect.PtInRect(OxObj::CPoint(stamp.Rect.left + x, stamp.Rect.top + y))) {
                    raster.GetColour(stamp.Rect.left + x, stamp.Rect.top + y, rgb);
                }
                *pixelAt(x, y) = (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
            }
        }
        // Cairo must be told that its pixels were written directly, or it may draw from stale
        // ones.
        cairo_surface_mark_dirty(surface.get());
        {
            std::unique_ptr<cairo_t, CContextDeleter> context(cairo_create(surface.get()));
            DrawStamp(context.get(), stamp, width, height, resolution);
        }
        // Finishes pending drawing before the pixels are read directly.
        cairo_surface_flush(surface.get());
        for (int y = rect.top; y < rect.bottom; y++) {
            for (int x = rect.left; x < rect.right; x++) {
                // Page coordinates become surface ones: with the stamp's left at -20, page column
                // 0 reads surface column 20.
                const uint32_t value = *pixelAt(x - stamp.Rect.left, y - stamp.Rect.top);
                const unsigned char rgb[3] = {static_cast<unsigned char>(value >> 16),
                                              static_cast<unsigned char>(value >> 8),
                                              static_cast<unsigned char>(value)};
                raster.SetColour(x, y, rgb);
            }
        }
    }
}

} // namespace Engine::Export
