/*
 * Links running operations through previous, with innermost as the top, and counts those that
 * suppress the wait cursor. Start pushes and End pops, and both use the shared count to decide
 * about the cursor.
 */
#include "TaskProcessor/Source/LongOperation.h"

#include "OxObj/Exception.h"
#include "Win/SystemTime.h"

namespace {

CLongOperation* innermost = nullptr;
int suppressingCount = 0;

} // namespace

CLongOperation::CLongOperation(const OxObj::CUnicodeString& statusText_, bool showsWaitCursor_, int delayMilliseconds)
    : statusText(statusText_), showsWaitCursor(showsWaitCursor_),
      dueTime(GetTickCount() + static_cast<DWORD>(delayMilliseconds)) {
    if (delayMilliseconds == 0) {
        Start();
    }
}

// Ending here keeps innermost from pointing to a destroyed operation.
CLongOperation::~CLongOperation() {
    if (running) {
        End();
    }
}

void CLongOperation::Start() {
    if (running) {
        OX_INTERNAL_ERROR();
        return;
    }
    previous = innermost;
    innermost = this;
    // Counted before the test below, so a suppressing operation gets no cursor of its own either.
    if (!showsWaitCursor) {
        suppressingCount++;
    }
    if (suppressingCount == 0) {
        if (waitCursor) {
            OX_INTERNAL_ERROR();
        }
        waitCursor = std::make_unique<Tesk::CWaitCursor>();
    }
    running = true;
}

void CLongOperation::End() {
    // Operations ended out of order leave no stack to trust.
    innermost = innermost == this ? previous : nullptr;
    if (suppressingCount == 0) {
        waitCursor.reset();
    }
    // Takes back the increment from Start, after the cursor test above, which therefore still
    // counts this operation.
    if (!showsWaitCursor) {
        if (suppressingCount <= 0) {
            OX_INTERNAL_ERROR();
        }
        suppressingCount--;
    }
    running = false;
}

void CLongOperation::RestoreWaitCursor() {
    if (innermost && suppressingCount == 0 && innermost->waitCursor) {
        innermost->waitCursor->Restore();
    }
}

CLongOperation* CLongOperation::GetInnermost() { return innermost; }

int CLongOperation::GetSuppressingCount() { return suppressingCount; }
