// Progress monitors of an analysis call. Each monitor maps its own 0..100
// onto a slice of the caller's 0..100, never lets the reported position go
// back, and passes a stop answer of the caller's callback down to every
// monitor below it. Monitors stack in the session and are closed in reverse
// order of opening.
#pragma once

#include "Host/Progress.h"
#include "OxObj/UnicodeString.h"

// The parameters of a monitor: callback (may be null), silent flag (no
// messages) and the slice [from, to] of the caller's scale.
struct CProgressRange {
    IAnalysisProgressCallback* Callback = nullptr;
    bool Silent = true;
    int From = 0;
    int To = 100;
};

class CLAProgressMonitor {
public:
    // Opens the monitor on top of the session's stack (a session must be
    // open) and reports its first position; from > to is an internal error.
    explicit CLAProgressMonitor(const CProgressRange& range);
    // Reports the end of the slice and takes the monitor off the stack.
    virtual ~CLAProgressMonitor();
    CLAProgressMonitor(const CLAProgressMonitor&) = delete;
    CLAProgressMonitor& operator=(const CLAProgressMonitor&) = delete;

    // Reports percent (0..100, else an internal error) of the slice.
    void SetProgress(int percent);
    // Reports the current position again, so that the caller may stop.
    void ReportCurrent();
    // A message to the callback unless the monitor is silent.
    void Warn(int code, const OxObj::CUnicodeString& text, int value);
    // A step notice to the callback; false cancels as a progress answer does.
    void NotifyStep(int step, int stepCount);
    bool IsCancelled() const { return cancelled; }
    int GetPosition() const { return pos; }
    int GetFrom() const { return from; }
    int GetTo() const { return to; }
    bool IsSilent() const { return silent; }
    IAnalysisProgressCallback* GetCallback() const { return callback; }

private:
    void Update(int position);
    void CancelDownwards();

    IAnalysisProgressCallback* callback;
    bool silent;
    int from;
    int to;
    int span;
    int divisor;
    int base;
    int pos;
    bool cancelled;
    CLAProgressMonitor* next;
};

// The monitor of an analyzer.
class CAnalysisProgressMonitor : public CLAProgressMonitor {
public:
    using CLAProgressMonitor::CLAProgressMonitor;
};

// The monitor of a recognition run.
class CRecognitionProgressMonitor : public CLAProgressMonitor {
public:
    using CLAProgressMonitor::CLAProgressMonitor;
};

// The monitor of a synthesis run; it is also the callback that the host's
// text synthesizer calls.
class CSynthesisProgressMonitor : public CLAProgressMonitor, public ISynthesisProcessingCallback {
public:
    explicit CSynthesisProgressMonitor(const CProgressRange& range) : CLAProgressMonitor(range) {}
    // Reports the position; true asks the synthesis to stop.
    bool OnProgress(int percent) override;
    void OnMessage(int code, const OxObj::CUnicodeString& text) override;
};

// A message (code, text, 0) through the session's top monitor; nothing when
// no monitor is open.
void ReportWarning(const OxObj::CUnicodeString& text, int code);

// The three slices of the recognition in regions: from..a, a..b, b..to with
// a = from + round(s / 8) and b = to - round(s / 16), s = to - from, halves
// rounded away from zero.
struct CProgressSlices {
    int Bounds[4];
};
CProgressSlices SplitProgressRange(int from, int to);

// Rounds x / 100 half away from zero, truncating divisions.
int RoundPercentPosition(int x);
