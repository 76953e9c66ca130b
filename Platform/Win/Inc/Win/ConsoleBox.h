// The message box of a program without a desktop: the box's caption and text
// as one line on standard error. The boxes shown with the stop icon are
// counted for the whole process, so that a program that hosts other modules
// (an office program and its add-ins) learns that one of them reported a
// failure to its user.
#pragma once

#include <string>

#include "Win/Types.h"

namespace Win {

// Writes "caption: text" and a line end to standard error and notes the
// box's icon from its flags.
void ShowConsoleBox(const std::string& caption, const std::string& text, UINT flags);

// How many boxes with the stop icon (MB_ICONSTOP, 0x10) this process has shown.
unsigned long StopBoxesShown();

} // namespace Win
