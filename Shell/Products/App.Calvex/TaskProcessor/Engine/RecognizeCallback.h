// The callback of the recognition stages: progress by pages, page messages
// as log lines bound to their page, and the task processor following the
// page being recognised.
#pragma once

#include <functional>

#include "TaskProcessor/Engine/CallbackBase.h"
#include "Engine/Callbacks.h"

class CRecognizeCallback : public CCallbackBase, public IBatchProcessCallback, public OxObj::CObject {
public:
    explicit CRecognizeCallback(IProcessContext* context) : CCallbackBase(context) {}

    OxObj::CUnicodeString GetStageTitle() const override;
    int GetStageIcon() const override { return 5; }

    void Pump() override { CommonPump(); }
    bool Continue() override { return CommonContinue(); }
    void Reserved() override {}
    void Wake() override { CommonWake(); }
    void OnPageCounts(int done, int left) override;
    int ShowMessageBox(int reserved, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& caption,
                       UINT flags) override;
    void OnPageMessage(IBatchPage* page, const OxObj::CUnicodeString& text, int severity, int kind) override;
    void OnPageStarted(IBatchPage* page) override;
    bool OnPageFinished(IBatchPage* page) override;
    void OnPageAreaChanged(IBatchPage* page, int first, int second) override;
    void OnPagePercent(IBatchPage* page, int percent) override;
    bool RotateSourcePage(IBatchPage* page, const OxObj::CUnicodeString& sourcePath, const OxObj::CString& password,
                          bool counterClockwise) override;

protected:
    // Checks kind (0-8) and severity (0-3); false when the message is not logged.
    static bool IsLoggedPageMessage(int severity, int kind);
    void ReportPageProgress();

    int pagesDone = 0;
    int pagesLeft = 0;
    int percentInPage = 0;
};

// The callback of a conversion's recognition that also hands each page the
// stage is done with to the caller (IConvertedPageCallback).
class CConversionCallback : public CRecognizeCallback, public IConvertedPageCallback {
public:
    using TConverted = std::function<void(IBatchPage* page, bool hasBlocks)>;
    CConversionCallback(IProcessContext* context, TConverted converted_)
        : CRecognizeCallback(context), converted(std::move(converted_)) {}

    void OnPageConverted(IBatchPage* page, bool hasBlocks) override { converted(page, hasBlocks); }

private:
    TConverted converted;
};
