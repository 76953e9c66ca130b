// The message boxes of programs without a desktop, which show their text on
// the console. Each such box is noted here with its flags, and those with the
// stop icon are counted for the whole process, so that a program that hosts
// other modules (an office program and its add-ins) learns that one of them
// reported a failure to its user.
#pragma once

#include "Win/Types.h"

namespace Win {

// Notes a box just shown on the console with these message-box flags.
void NoteConsoleBox(UINT flags);

// How many boxes with the stop icon (MB_ICONSTOP, 0x10) this process has shown.
unsigned long StopBoxesShown();

} // namespace Win
