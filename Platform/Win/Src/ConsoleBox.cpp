/*
 * Counts the calls whose flags carry the stop icon, in one atomic counter that threads can share
 * without a lock.
 */
#include "Win/ConsoleBox.h"

#include <atomic>

namespace Win {

namespace {

constexpr UINT iconMask = 0xF0;
constexpr UINT stopIcon = 0x10;

std::atomic<unsigned long> stopBoxes{0};

} // namespace

void NoteConsoleBox(UINT flags) {
    if ((flags & iconMask) == stopIcon) {
        stopBoxes.fetch_add(1);
    }
}

unsigned long StopBoxesShown() { return stopBoxes.load(); }

} // namespace Win
