// What every stage callback shares: the process context of the stage, the
// stage line of the progress log (written at the first warning or error, or
// at the first pump when every stage is logged), warning and error lines,
// progress, and the four base operations of the engine's callbacks.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Tesk/Controls.h"

class IProcessContext;

class CCallbackBase {
public:
    // A null context is an internal error.
    explicit CCallbackBase(IProcessContext* context);
    virtual ~CCallbackBase() = default;
    CCallbackBase(const CCallbackBase&) = delete;
    CCallbackBase& operator=(const CCallbackBase&) = delete;

    virtual OxObj::CUnicodeString GetStageTitle() const = 0;
    virtual int GetStageIcon() const = 0;

    // The process-wide switch that writes every stage's line at its first pump.
    static void SetLogAllStages(bool on);
    static bool GetLogAllStages();

    // Log images of the lines.
    static constexpr int WarningImage = 15;
    static constexpr int ErrorImage = 14;

protected:
    // Base operations 0, 1 and 3 of the engine's callbacks.
    void CommonPump();
    bool CommonContinue();
    void CommonWake();

    // Writes the stage line once; internal error without a dialog.
    void WriteStageLine();
    // A warning line (PA_WarningLogged) under the stage line, bound to the page
    // index when it is not -1; without a dialog a box with the stage title.
    void WarningLine(const OxObj::CUnicodeString& text, int page);
    // An error line (PA_ErrorLogged, with stop also PA_Failed).
    void ErrorLine(const OxObj::CUnicodeString& text, bool stop, int page);
    // The percent into the dialog's current sub-range (nothing without a dialog).
    void ReportProgress(int percent);
    // The next line writes the stage line again, under the dialog's current group.
    void RestartStageLine();

    IProcessContext* context;

private:
    void AddLine(const OxObj::CUnicodeString& text, int image, UINT boxFlags, int page);

    bool stageLineWritten = false;
    HTREEITEM stageLine = nullptr;
};

// The percent of a page stage with done pages finished, left pages to go and
// percentInPage of the current page done: each page takes its share.
int PageProgressPercent(int done, int left, int percentInPage);
