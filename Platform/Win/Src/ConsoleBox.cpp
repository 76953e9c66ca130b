#include "Win/ConsoleBox.h"

#include <atomic>
#include <cstdio>

namespace Win {

namespace {

constexpr UINT iconMask = 0xF0;
constexpr UINT stopIcon = 0x10;

std::atomic<unsigned long> stopBoxes{0};

} // namespace

void ShowConsoleBox(const std::string& caption, const std::string& text, UINT flags) {
    const std::string line = caption + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if ((flags & iconMask) == stopIcon) {
        stopBoxes.fetch_add(1);
    }
}

unsigned long StopBoxesShown() { return stopBoxes.load(); }

} // namespace Win
