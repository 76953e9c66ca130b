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
    // A page message as its log line, bound to the page's index in the document.
    struct CPageLine {
        OxObj::CUnicodeString text;
        bool error = false;
        bool stop = false;
        int pageIndex = -1;
    };

    // Checks kind (0-8) and severity (0-3); false when the message is not logged.
    static bool IsLoggedPageMessage(int severity, int kind);
    // The line of a logged page message: the text after the page's number,
    // counted in the page's own file where inFile (the document holds several
    // files) and in the document otherwise.
    static CPageLine MakePageLine(IBatchPage* page, const OxObj::CUnicodeString& text, int severity, bool inFile);
    void WritePageLine(const CPageLine& line);
    void ReportPageProgress();

    int pagesDone = 0;
    int pagesLeft = 0;
    int percentInPage = 0;
};

// The callback of a conversion's recognition that also hands each page the
// stage is done with to the caller (IConvertedPageCallback). The pages come
// from several files, each logged when its result is written: a page's
// messages are held back, numbered in its own file, until the caller has
// named the file in the log (logHeld), so that they stand under that file.
class CConversionCallback : public CRecognizeCallback, public IConvertedPageCallback {
public:
    using TConverted = std::function<void(IBatchPage* page, bool hasBlocks, const std::function<void()>& logHeld)>;
    CConversionCallback(IProcessContext* context, TConverted converted_)
        : CRecognizeCallback(context), converted(std::move(converted_)) {}

    void OnPageMessage(IBatchPage* page, const OxObj::CUnicodeString& text, int severity, int kind) override;
    void OnPageConverted(IBatchPage* page, bool hasBlocks) override;
    // Writes the held lines under the dialog's current group (the messages
    // come in the pages' order, each page's before the page is handed over).
    void LogHeld();

private:
    TConverted converted;
    std::vector<CPageLine> held;
};
