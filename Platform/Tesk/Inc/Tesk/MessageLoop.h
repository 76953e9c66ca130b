// Message loops: a loop runs while its continue test holds, dispatches posted
// messages and window-system events, and runs idle work when nothing waits.
#pragma once

#include "Tesk/WinUser.h"

namespace Tesk {

class CMessageLoop {
public:
    CMessageLoop() = default;
    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;
    virtual ~CMessageLoop() = default;

    // Runs the loop until Continue returns false. Returns the quit code when
    // the quit message ended it, otherwise 0.
    int DoMessageLoop();

    // The continue test; the base holds while no quit message has arrived.
    virtual bool Continue();
    // Called for every message before it is dispatched; true when handled.
    // The base passes the message to the application's hook.
    virtual bool PreTranslateMessage(MSG& message);
    // Idle work with the idle count since the last message; true when more idle
    // work is wanted. The base passes it to the application's hook.
    virtual bool OnIdle(LONG idleCount);
};

// Processes the pending window-system events and posted messages without
// waiting. A window limits the posted messages to that window; a filter range
// other than 0..0 limits them to messages in the range (WM_PAINT..WM_PAINT
// processes painting only, without user input). Returns false when the quit
// message has arrived.
bool PumpMessages(HWND window = nullptr, UINT filterFirst = 0, UINT filterLast = 0);

// Takes the next posted message that matches the filter, without waiting.
bool PeekMessage(MSG& message, HWND window = nullptr, UINT filterFirst = 0, UINT filterLast = 0);
// Sends a message to its window's procedure (timer messages with a procedure
// call the procedure).
LRESULT DispatchMessage(const MSG& message);

// Whether the quit message has arrived, and its exit code.
bool IsQuitPosted();
int GetQuitCode();
// Forgets a posted quit message and every queued message (between test cases).
void ResetMessageQueue();

// Every message loop of the thread (the program's own, modal dialogs,
// message boxes and pumps) watches the descriptor and runs the handler when
// it becomes readable: so timers and other sources of a module that keeps
// its own descriptor advance while any loop runs. One handler per
// descriptor, the last one given; a null handler ends the watch. The
// handler is called again while the descriptor stays readable.
void WatchDescriptor(int descriptor, void (*handler)());

} // namespace Tesk

// The same, by a name that modules which do not link the window library look
// up at run time ("TeskWatchDescriptor").
extern "C" void TeskWatchDescriptor(int descriptor, void (*handler)());
