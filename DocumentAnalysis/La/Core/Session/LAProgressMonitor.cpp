/*
 * Turns percentages of a piece of work into positions on the caller's scale and sends them to the
 * host callback. SetProgress scales a percent into the slice, then Update raises this monitor and
 * those beneath it before reporting. A stop answer only sets flags along that chain, so running
 * code has to poll IsCancelled. Callbacks run with the caller's memory manager current.
 */
#include "Core/Session/LAProgressMonitor.h"

#include <algorithm>

#include "Core/Session/LAHeapManager.h"
#include "Core/Session/LASession.h"
#include "OxObj/Exception.h"
#include "Export/RoundingDivisions.h"

// The 50 takes the sign of x because integer division truncates toward zero: 150 gives 2, 149
// gives 1 and -150 gives -2.
int RoundPercentPosition(int x) { return x > 0 ? (x + 50) / 100 : (x - 50) / 100; }

CLAProgressMonitor::CLAProgressMonitor(const CProgressRange& range)
    : callback(range.Callback), silent(range.Silent), from(range.From), to(range.To) {
    if (from > to) {
        OX_INTERNAL_ERROR();
        to = from;
    }
    span = to - from;
    divisor = 100;
    base = from * 100;
    pos = from;
    cancelled = false;
    CLASession* session = GetCurrentSession();
    if (session == nullptr) {
        OX_INTERNAL_ERROR();
        OxObj::ThrowUserException();
    }
    next = session->GetTopMonitor();
    // A nested monitor inherits a stop already requested and starts no lower than the one beneath:
    // with from 20 over a position of 35 it starts at 35.
    if (next != nullptr) {
        cancelled = next->cancelled;
        pos = std::max(from, next->pos);
    }
    session->SetTopMonitor(this);
    Update(from);
}

CLAProgressMonitor::~CLAProgressMonitor() {
    try {
        // Done before unlinking, so the monitors beneath are raised to the end of this slice too.
        SetProgress(100);
    } catch (OxObj::CException* exception) {
        // A failing report must not escape a destructor; the caller's view
        // of the progress is all that is lost.
        exception->Delete();
    }
    if (CLASession* session = GetCurrentSession()) {
        session->SetTopMonitor(next);
    }
}

void CLAProgressMonitor::SetProgress(int percent) {
    if (percent < 0 || percent > 100) {
        OX_INTERNAL_ERROR();
        return;
    }
    int position = from;
    if (span != 0) {
        // For the slice 20..60, base is 2000 and span 40, so 33 percent gives 3320 and position
        // 33; 100 percent lands exactly on 60.
        position = RoundPercentPosition(base + percent * span);
    }
    Update(position);
}

void CLAProgressMonitor::ReportCurrent() { Update(pos); }

void CLAProgressMonitor::Update(int position) {
    CCallerMemoryScope callerMemory;
    if (callback == nullptr) {
        return;
    }
    pos = std::max(pos, position);
    // The maximum is carried along the chain, so no monitor ends up behind the one above it.
    int highest = pos;
    for (CLAProgressMonitor* monitor = next; monitor != nullptr; monitor = monitor->next) {
        monitor->pos = std::max(monitor->pos, highest);
        highest = monitor->pos;
    }
    if (!callback->OnProgress(pos)) {
        CancelDownwards();
    }
}

void CLAProgressMonitor::CancelDownwards() {
    for (CLAProgressMonitor* monitor = this; monitor != nullptr; monitor = monitor->next) {
        monitor->cancelled = true;
    }
}

void CLAProgressMonitor::NotifyStep(int step, int stepCount) {
    CCallerMemoryScope callerMemory;
    if (callback == nullptr) {
        return;
    }
    if (!callback->OnStep(step, stepCount)) {
        CancelDownwards();
    }
}

void CLAProgressMonitor::Warn(int code, const OxObj::CUnicodeString& text, int value) {
    if (silent) {
        return;
    }
    CCallerMemoryScope callerMemory;
    if (callback != nullptr) {
        callback->OnMessage(code, text, value);
    }
}

bool CSynthesisProgressMonitor::OnProgress(int percent) {
    SetProgress(percent);
    // The answer is inverted here: the host callback returns false to stop, whereas the
    // synthesizer expects true.
    return IsCancelled();
}

void CSynthesisProgressMonitor::OnMessage(int code, const OxObj::CUnicodeString& text) {
    if (IsSilent()) {
        return;
    }
    CCallerMemoryScope callerMemory;
    if (GetCallback() != nullptr) {
        GetCallback()->OnMessage(code, text, 0);
    }
}

void ReportWarning(const OxObj::CUnicodeString& text, int code) {
    CLASession* session = GetCurrentSession();
    if (session == nullptr || session->GetTopMonitor() == nullptr) {
        return;
    }
    session->GetTopMonitor()->Warn(code, text, 0);
}

CProgressSlices SplitProgressRange(int from, int to) {
    const int span = to - from;
    CProgressSlices slices;
    slices.Bounds[0] = from;
    // The outer slices are measured from their own ends, so the middle one absorbs the rounding:
    // 0..80 gives 0, 10, 75, 80.
    slices.Bounds[1] = from + DivideRoundedAwayFromZero(span, 8);
    slices.Bounds[2] = to - DivideRoundedAwayFromZero(span, 16);
    slices.Bounds[3] = to;
    return slices;
}
