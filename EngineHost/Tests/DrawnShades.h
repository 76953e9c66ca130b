// Shades that scanned book pages carry, drawn into the grey rows of a page
// picture by tests of the layout library and of the engine alike.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace HostTesting {

// The paper's grain in a shade: each grain a square of size pixels whose grey
// differs from the shade's by up to depth either way.
struct CShadeGrain {
    int depth = 7;
    int size = 1;
};

// A binding shade as a straightened book scan leaves it: light grey at the
// top, darkening to nearly black at the foot, grainy, its inner border leaning
// a little (from topRight at the top to bottomRight at the foot), white paper
// on both sides. Over most of the text's height the shade is lighter than the
// middle grey, so only its lower part turns black. rows(y) is row y's grey
// bytes (0 black, 255 white), width of them.
template <class Rows>
void DrawFadingBindingShade(Rows rows, int width, int height, int left, int topRight, int bottomRight,
                            CShadeGrain grain = {}) {
    std::uint32_t state = 4242u;
    const auto next = [&] {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % (2 * grain.depth + 1)) - grain.depth;
    };
    // The grains of the current row of grains (coarse grain only).
    std::vector<int> grains(static_cast<size_t>(width / grain.size + 1));
    for (int y = 0; y < height - 6; y++) {
        const int right = topRight + (bottomRight - topRight) * y / height;
        const int level = 170 - 140 * y / height;
        if (grain.size > 1 && y % grain.size == 0) {
            std::generate(grains.begin(), grains.end(), next);
        }
        std::uint8_t* row = rows(y);
        for (int x = left; x < right && x < width; x++) {
            const int noise = grain.size > 1 ? grains[static_cast<size_t>(x / grain.size)] : next();
            row[x] = static_cast<std::uint8_t>(std::clamp(level + noise, 0, 255));
        }
    }
}

} // namespace HostTesting
