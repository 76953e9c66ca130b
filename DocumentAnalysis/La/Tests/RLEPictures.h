/*
 * Converts between text pictures and run-length bodies, so that tests can write their input and
 * compare results as readable rows. Each row becomes a list of half-open runs closed by a
 * terminator, and reading back paints those runs onto a white picture.
 */
#pragma once

// Run-length bodies drawn as rows of '#' (black) and '.' (white), and back.

#include <random>
#include <string>
#include <vector>

#include "Core/RunLength/RLEImageBody.h"

using TPicture = std::vector<std::string>;

// A body drawn as rows of '#' (black) and '.' (white).
inline OxObj::CPtr<CRLEImageBody> BodyOf(const TPicture& picture, int chunkSize = CRLEImageBody::DefaultChunkSize) {
    // The first row sets the width, so the picture needs at least one row and all rows must be
    // equally long.
    const int width = static_cast<int>(picture[0].size());
    OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(width, static_cast<int>(picture.size()), chunkSize));
    for (const std::string& line : picture) {
        std::vector<RLELine::CRun> row;
        for (int x = 0; x < width; x++) {
            // A run opens at a black pixel with no black one to its left; "##.#" gives {0, 2} and
            // {3, 4}. Testing x == 0 first avoids reading before the row.
            if (line[x] == '#' && (x == 0 || line[x - 1] != '#')) {
                row.push_back(RLELine::CRun{static_cast<std::int16_t>(x), static_cast<std::int16_t>(x + 1)});
            } else if (line[x] == '#') {
                row.back().end++;
            }
        }
        // AppendRow gets only a pointer, so the terminator marks the row's end, even for a blank
        // row.
        row.push_back(RLELine::Terminator);
        body->AppendRow(row.data());
    }
    return body;
}

inline TPicture PictureOf(const CRLEImageBody& body) {
    TPicture picture(body.Height(), std::string(body.Width(), '.'));
    for (int y = 0; y < body.Height(); y++) {
        for (const RLELine::CRun* run = body.RowStart(y); !run->IsTerminator(); run++) {
            for (int x = run->start; x < run->End(); x++) {
                picture[y][x] = '#';
            }
        }
    }
    return picture;
}

// A picture of 1..maxWidth x 1..maxHeight pixels, each black with probability 2/5.
inline TPicture RandomPicture(std::mt19937& random, int maxWidth = 20, int maxHeight = 8) {
    // Both maxima must be at least 1, because the remainder is taken by them.
    const int width = 1 + static_cast<int>(random() % maxWidth);
    const int height = 1 + static_cast<int>(random() % maxHeight);
    TPicture picture(height, std::string(width, '.'));
    for (std::string& line : picture) {
        for (char& pixel : line) {
            pixel = random() % 5 < 2 ? '#' : '.';
        }
    }
    return picture;
}
