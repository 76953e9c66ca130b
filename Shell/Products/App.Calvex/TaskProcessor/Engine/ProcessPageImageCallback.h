// The callback of the page-image stage: as the recognition's for progress;
// page messages are logged as they come, and a page of the source file can
// be turned.
#pragma once

#include "TaskProcessor/Engine/RecognizeCallback.h"

class CProcessPageImageCallback : public CRecognizeCallback {
public:
    explicit CProcessPageImageCallback(IProcessContext* context) : CRecognizeCallback(context) {}

    OxObj::CUnicodeString GetStageTitle() const override;
    int GetStageIcon() const override { return 2; }

    void OnPageMessage(IBatchPage* page, const OxObj::CUnicodeString& text, int severity, int kind) override;
    void OnPageStarted(IBatchPage*) override {}
    bool OnPageFinished(IBatchPage*) override { return false; }
    void OnPageAreaChanged(IBatchPage*, int, int) override {}
    // Turns the page in its source file a quarter turn (clockwise when the
    // flag is false) and lets the page render again; false when it could not.
    bool RotateSourcePage(IBatchPage* page, const OxObj::CUnicodeString& sourcePath, const OxObj::CString& password,
                          bool counterClockwise) override;

    // How a page of a PDF file is turned: (path, password, 0-based page,
    // clockwise) → whether it was. Set by the PDF tasks; none: pages are not turned.
    using TRotateSourcePage = bool (*)(const OxObj::CUnicodeString& path, const OxObj::CString& password, int page,
                                       bool clockwise);
    static void SetSourcePageRotation(TRotateSourcePage rotate);
};
