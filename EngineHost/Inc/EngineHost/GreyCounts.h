// How many pixels of a grey image have each of the 256 grey levels, counted
// from runs of grey bytes. Most of a page is paper of one level: a single
// histogram raised pixel after pixel would wait on its own last raise of that
// level every time, so the counts are kept in four, each pixel of four raising
// its own, and summed when they are read.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace EngineHost {

class CGreyCounts {
public:
    // Counts the count greys from greys on.
    void Add(const std::uint8_t* greys, int count) {
        int x = 0;
        for (; x + 4 <= count; x += 4) {
            counts[0][greys[x]]++;
            counts[1][greys[x + 1]]++;
            counts[2][greys[x + 2]]++;
            counts[3][greys[x + 3]]++;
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
            histogram[level] += static_cast<T>(counts[0][level] + counts[1][level] + counts[2][level] +
                                               counts[3][level]);
            counts[0][level] = counts[1][level] = counts[2][level] = counts[3][level] = 0;
        }
    }

private:
    static constexpr std::size_t levels = 256;
    // A page has far fewer than 2^63 pixels.
    std::array<std::array<std::int64_t, levels>, 4> counts{};
};

} // namespace EngineHost
