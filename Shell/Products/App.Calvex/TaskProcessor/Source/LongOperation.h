// A lengthy step on the user-interface thread: shows the wait cursor while
// it runs, nesting correctly; a step made without the wait cursor keeps
// every wait cursor away while it runs. Operations form a process-wide stack.
#pragma once

#include <memory>

#include "OxObj/UnicodeString.h"
#include "Tesk/ModalState.h"

class CLongOperation {
public:
    // delay 0 starts the operation at once; a later start is its owner's.
    CLongOperation(const OxObj::CUnicodeString& statusText, bool showsWaitCursor, int delayMilliseconds);
    ~CLongOperation();
    CLongOperation(const CLongOperation&) = delete;
    CLongOperation& operator=(const CLongOperation&) = delete;

    // A running operation is an internal error.
    void Start();
    void End();
    bool IsRunning() const { return running; }
    bool HasWaitCursor() const { return waitCursor != nullptr; }
    DWORD GetDueTime() const { return dueTime; }

    // Shows the wait cursor again when an operation runs and none suppresses it.
    static void RestoreWaitCursor();
    static CLongOperation* GetInnermost();
    static int GetSuppressingCount();

private:
    OxObj::CUnicodeString statusText;
    bool showsWaitCursor;
    DWORD dueTime;
    bool running = false;
    std::unique_ptr<Tesk::CWaitCursor> waitCursor;
    CLongOperation* previous = nullptr;
};
