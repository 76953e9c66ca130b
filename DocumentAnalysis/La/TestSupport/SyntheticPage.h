#pragma once

// A synthetic page drawn pixel by pixel for the tests and benchmarks: text-like
// glyphs (rings, stems, arches) in lines, rules and solid picture blocks, handed out
// as run-length rows.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

class CSyntheticPage {
public:
    using TRuns = std::vector<std::pair<int, int>>;

    CSyntheticPage(int width, int height) : width(width), height(height), pixels(std::size_t(width) * height, 0) {}

    int Width() const { return width; }
    int Height() const { return height; }

    void FillRect(int left, int top, int right, int bottom) {
        for (int y = std::max(top, 0); y < std::min(bottom, height); y++) {
            for (int x = std::max(left, 0); x < std::min(right, width); x++) {
                pixels[std::size_t(y) * width + x] = 1;
            }
        }
    }

    // An elliptic ring in the box, stroke pixels thick.
    void Ring(int left, int top, int right, int bottom, int stroke) {
        const double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
        const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
        for (int y = top; y < bottom; y++) {
            for (int x = left; x < right; x++) {
                const double dx = (x - cx) / rx, dy = (y - cy) / ry;
                const double outer = dx * dx + dy * dy;
                const double ix = (x - cx) / std::max(rx - stroke, 1.0), iy = (y - cy) / std::max(ry - stroke, 1.0);
                if (outer <= 1.0 && ix * ix + iy * iy > 1.0) {
                    Set(x, y);
                }
            }
        }
    }

    // One glyph of x-height h at (x, y) (top of the x-height), of kind 0 ring, 1 arch
    // (an 'n'), 2 ascender stem (an 'l'), 3 an 'h'; returns its advance.
    int Glyph(int kind, int x, int y, int h) {
        const int stroke = std::max(2, h / 8);
        const int w = h * 3 / 4;
        switch (kind % 4) {
        case 0:
            Ring(x, y, x + w, y + h, stroke);
            return w + stroke * 2;
        case 1:
            FillRect(x, y, x + stroke, y + h);
            FillRect(x + w - stroke, y + h / 4, x + w, y + h);
            Ring(x, y, x + w, y + h / 2, stroke);
            Clear(x + stroke, y + h / 4, x + w - stroke, y + h);
            return w + stroke * 2;
        case 2:
            FillRect(x, y - h / 2, x + stroke, y + h);
            return stroke * 3;
        default:
            FillRect(x, y - h / 2, x + stroke, y + h);
            FillRect(x + w - stroke, y + h / 4, x + w, y + h);
            Ring(x, y, x + w, y + h / 2, stroke);
            Clear(x + stroke, y + h / 4, x + w - stroke, y + h);
            return w + stroke * 2;
        }
    }

    // A line of words: glyphs of x-height h from x to right, words of 5 glyphs.
    void TextLine(int x, int y, int right, int h, int seed = 0) {
        int glyph = seed;
        while (x + h < right) {
            for (int i = 0; i < 5 && x + h < right; i++) {
                x += Glyph((glyph * 7 + i) % 4, x, y, h);
                glyph++;
            }
            x += h;
        }
    }

    // The black runs of row y.
    TRuns Row(int y) const {
        TRuns runs;
        const std::uint8_t* row = &pixels[std::size_t(y) * width];
        for (int x = 0; x < width; x++) {
            if (row[x] != 0 && (x == 0 || row[x - 1] == 0)) {
                runs.push_back({x, x + 1});
            } else if (row[x] != 0) {
                runs.back().second++;
            }
        }
        return runs;
    }

    bool IsBlack(int x, int y) const { return pixels[std::size_t(y) * width + x] != 0; }

private:
    int width;
    int height;
    std::vector<std::uint8_t> pixels;

    void Set(int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < height) {
            pixels[std::size_t(y) * width + x] = 1;
        }
    }
    void Clear(int left, int top, int right, int bottom) {
        for (int y = std::max(top, 0); y < std::min(bottom, height); y++) {
            for (int x = std::max(left, 0); x < std::min(right, width); x++) {
                pixels[std::size_t(y) * width + x] = 0;
            }
        }
    }
};

// A 300 dpi text page of the size: lines of glyphs of x-height h every 2.2 h, a
// horizontal rule below the first lines and a solid picture block on the right.
inline CSyntheticPage DrawTextPage(int width, int height, int h) {
    CSyntheticPage page(width, height);
    const int margin = width / 12;
    const int pictureLeft = width * 2 / 3;
    const int pictureTop = height / 5, pictureBottom = pictureTop + height / 6;
    page.FillRect(pictureLeft, pictureTop, width - margin, pictureBottom);
    page.FillRect(margin, margin + 6 * h, width - margin, margin + 6 * h + 6);
    int seed = 0;
    for (int y = margin; y + 2 * h < height - margin; y += h * 22 / 10 + h / 2) {
        if (y <= margin + 6 * h + 6 && y + h >= margin + 6 * h) {
            continue;
        }
        const int right = y + h >= pictureTop && y - h / 2 <= pictureBottom ? pictureLeft - h : width - margin;
        page.TextLine(margin, y, right, h, seed++);
    }
    return page;
}
