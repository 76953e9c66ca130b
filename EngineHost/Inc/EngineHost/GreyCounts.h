// How many pixels of a grey image have each of the 256 grey levels, counted
// from runs of grey bytes. Most of a page is paper of one level: eight pixels
// of one grey are counted at once, and a single histogram raised pixel after
// pixel would wait on its own last raise of that level every time, so the
// counts are kept in four, each pixel of four raising its own, and summed when
// they are read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace EngineHost {

class CGreyCounts {
public:
    // Counts the count greys from greys on. Eight pixels of one grey (paper,
    // most of a clean page) are counted in one step.
    void Add(const std::uint8_t* greys, int count) {
        int x = 0;
        for (; x + 8 <= count; x += 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, greys + x, sizeof eight);
            if (eight == greys[x] * 0x0101010101010101ull) {
                counts[0][greys[x]] += 8;
                continue;
            }
            for (int k = 0; k < 8; k++) {
                counts[static_cast<std::size_t>(k % 4)][greys[x + k]]++;
            }
        }
        for (; x < count; x++) {
            counts[0][greys[x]]++;
        }
    }

    // Adds the counts to histogram[0 .. 256) and starts counting again from
    // none (in the same pass: a tile's counts are read and dropped in turn).
    template <typename T>
    void MoveTo(T* histogram) {
        for (std::size_t level = 0; level < levels; level++) {
            histogram[level] += static_cast<T>(std::uint64_t{counts[0][level]} + counts[1][level] + counts[2][level] +
                                               counts[3][level]);
            counts[0][level] = counts[1][level] = counts[2][level] = counts[3][level] = 0;
        }
    }

private:
    static constexpr std::size_t levels = 256;
    // Four bytes a count keep the four histograms small enough to stay in the
    // fastest memory beside the pixels: a caller moves the counts out before
    // 2^32 pixels are counted (a page's tile, a row of tiles, a block).
    std::array<std::array<std::uint32_t, levels>, 4> counts{};
};

} // namespace EngineHost
