#pragma once

// Binary pages drawn in memory: filled rectangles (rules, bars, letter strokes) and
// simple letter shapes, turned into a run-length body.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Src/RunLength/RLEImageBody.h"

class CSyntheticPage {
public:
    CSyntheticPage(int width, int height) : width(width), height(height), pixels(std::size_t(width) * height, 0) {}

    int Width() const { return width; }
    int Height() const { return height; }

    // Blackens [left, right) x [top, bottom), clipped to the page.
    void Fill(int left, int top, int right, int bottom) {
        for (int y = std::max(0, top); y < std::min(height, bottom); y++) {
            for (int x = std::max(0, left); x < std::min(width, right); x++) {
                pixels[std::size_t(y) * width + x] = 1;
            }
        }
    }
    // Whitens [left, right) x [top, bottom).
    void Clear(int left, int top, int right, int bottom) {
        for (int y = std::max(0, top); y < std::min(height, bottom); y++) {
            for (int x = std::max(0, left); x < std::min(width, right); x++) {
                pixels[std::size_t(y) * width + x] = 0;
            }
        }
    }
    // A letter "o": a ring of the size with the stroke.
    void Ring(int left, int top, int w, int h, int stroke) {
        Fill(left, top, left + w, top + h);
        Clear(left + stroke, top + stroke, left + w - stroke, top + h - stroke);
    }
    // A word of count rings of w x h with the gap between them; returns the right end.
    int Word(int left, int top, int count, int w, int h, int stroke, int gap) {
        int x = left;
        for (int i = 0; i < count; i++) {
            Ring(x, top, w, h, stroke);
            x += w + gap;
        }
        return x - gap;
    }

    OxObj::CPtr<CRLEImageBody> Body() const {
        OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(width, height));
        std::vector<RLELine::CRun> row;
        for (int y = 0; y < height; y++) {
            row.clear();
            const std::uint8_t* line = pixels.data() + std::size_t(y) * width;
            for (int x = 0; x < width; x++) {
                if (line[x] != 0 && (x == 0 || line[x - 1] == 0)) {
                    row.push_back(RLELine::CRun{static_cast<std::int16_t>(x), static_cast<std::int16_t>(x + 1)});
                } else if (line[x] != 0) {
                    row.back().end++;
                }
            }
            row.push_back(RLELine::Terminator);
            body->AppendRow(row.data());
        }
        return body;
    }

private:
    int width;
    int height;
    std::vector<std::uint8_t> pixels;
};
