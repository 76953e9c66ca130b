/*
 * Turns the recognition's page events into stage progress, log lines and updates of the page view.
 * Progress is worked out from three shared fields: pages done, pages left and the percent within
 * the current page; each event updates its part and then reports. Page messages are checked, made
 * into a line and written at once, whereas CConversionCallback stores the made lines until LogHeld
 * is called.
 */
#include "TaskProcessor/Engine/RecognizeCallback.h"

#include "Engine/Batch.h"
#include "TaskProcessor/Source/TaskViews.h"
#include "OxObj/Exception.h"
#include "OxObj/MessageHandlers.h"
#include "OxObj/Module.h"
#include "TaskProcessor/Source/ProcessCallback.h"
#include "TaskProcessor/Source/ProcessContext.h"
#include "Base/Application/StartupMessages.h"

namespace {

// Page-message kinds 0-2 are about the page's text; 3-8 are the engine's own.
constexpr int lastLoggedKind = 2;
constexpr int lastKind = 8;
constexpr int lastSeverity = 3;
constexpr int firstErrorSeverity = 2;

} // namespace

OxObj::CUnicodeString CRecognizeCallback::GetStageTitle() const { return MSG_CV_RECOGNIZE_MESSAGE_TITLE.UnicodeStr(); }

void CRecognizeCallback::ReportPageProgress() {
    ReportProgress(PageProgressPercent(pagesDone, pagesLeft, percentInPage));
}

void CRecognizeCallback::OnPageCounts(int done, int left) {
    pagesDone = done;
    pagesLeft = left;
    // The new counts start from a fresh page; a 100 left by OnPageFinished would otherwise be
    // added on top of them.
    percentInPage = 0;
    ReportPageProgress();
}

int CRecognizeCallback::ShowMessageBox(int, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& caption,
                                       UINT flags) {
    return OxObj::CMessageHandlerSwitcher::DoMessage(OxObj::GetMainWindow(), text, caption, flags);
}

bool CRecognizeCallback::IsLoggedPageMessage(int severity, int kind) {
    if (kind > lastKind) {
        OX_INTERNAL_ERROR();
    }
    if (severity < 0 || severity > lastSeverity) {
        OX_INTERNAL_ERROR();
        return false;
    }
    // Kinds 3 to 8 are valid but give false, so callers drop them without an error.
    return kind <= lastLoggedKind;
}

CRecognizeCallback::CPageLine CRecognizeCallback::MakePageLine(IBatchPage* page, const OxObj::CUnicodeString& text,
                                                               int severity, bool inFile) {
    CPageLine line;
    line.text = text;
    line.error = severity >= firstErrorSeverity;
    line.stop = severity == lastSeverity;
    if (page) {
        IBatchPageSource* source = page->GetSource();
        // The source index is 0-based and the page number 1-based. For page 7 of the document with
        // source index 2 in a file, inFile shows 3 and otherwise 7 is shown. A source that is not
        // a file always shows the document number.
        const int shown = inFile && source->GetKind() == PSK_File ? source->GetIndex() + 1 : page->GetPageNumber();
        const OxObj::CUnicodeString number = OxObj::CUnicodeString::Format(u"%d", shown);
        line.text = (line.error ? MSG_CV_PROCESS_PAGE_ERROR : MSG_CV_PROCESS_PAGE_WARNING).SubstParam(number, text);
        // Always the document's 0-based index, whichever number the text shows: page 7 gives 6.
        // Without a page it stays -1 and the text goes unnumbered.
        line.pageIndex = page->GetPageNumber() - 1;
    }
    return line;
}

void CRecognizeCallback::WritePageLine(const CPageLine& line) {
    if (line.error) {
        ErrorLine(line.text, line.stop, line.pageIndex);
    } else {
        WarningLine(line.text, line.pageIndex);
    }
}

void CRecognizeCallback::OnPageMessage(IBatchPage* page, const OxObj::CUnicodeString& text, int severity, int kind) {
    if (IsLoggedPageMessage(severity, kind)) {
        WritePageLine(MakePageLine(page, text, severity, false));
    }
}

void CRecognizeCallback::OnPageStarted(IBatchPage* page) {
    // Cleared before reporting, so that the previous page's percent is not credited to this one.
    percentInPage = 0;
    ReportPageProgress();
    try {
        // White paper is not shown: showing it would render it at full size
        // for nothing (the run does not render it).
        if (page == nullptr || !page->IsKnownBlankPaper()) {
            context->GetProcessCallback()->ShowPage(page);
        }
    } catch (OxObj::CException* exception) {
        // Following the page is a courtesy: the recognition goes on.
        exception->Delete();
    }
}

bool CRecognizeCallback::OnPageFinished(IBatchPage*) {
    percentInPage = 100;
    ReportPageProgress();
    // The overview may be absent; the answer is then false, otherwise it is the view's own.
    IOverView* view = context->GetProcessCallback()->GetOverview();
    return view ? view->OnPageFinished() : false;
}

void CRecognizeCallback::OnPageAreaChanged(IBatchPage* page, int first, int second) {
    IProcessCallback* callback = context->GetProcessCallback();
    // Area changes of a page other than the current one are dropped, since the overview would
    // apply them to the page it shows.
    if (callback->IsCurrentPage(page)) {
        if (IOverView* view = callback->GetOverview()) {
            view->OnPageAreaChanged(first, second);
        }
    }
}

void CRecognizeCallback::OnPagePercent(IBatchPage*, int percent) {
    if (percent < 0 || percent > 100) {
        OX_INTERNAL_ERROR();
        return;
    }
    percentInPage = percent;
    ReportPageProgress();
}

bool CRecognizeCallback::RotateSourcePage(IBatchPage*, const OxObj::CUnicodeString&, const OxObj::CString&, bool) {
    return false;
}

// Takes the same checks as the base class but numbers the page within its own file and stores the
// line instead of writing it.
void CConversionCallback::OnPageMessage(IBatchPage* page, const OxObj::CUnicodeString& text, int severity, int kind) {
    if (IsLoggedPageMessage(severity, kind)) {
        held.push_back(MakePageLine(page, text, severity, true));
    }
}

void CConversionCallback::OnPageConverted(IBatchPage* page, bool hasBlocks) {
    // The function passed on captures this callback, so it must not be called after the callback
    // is destroyed.
    converted(page, hasBlocks, [this] { LogHeld(); });
}

void CConversionCallback::LogHeld() {
    if (held.empty()) {
        return;
    }
    // Done only when there are lines to write; with nothing held the stage line is left alone.
    RestartStageLine();
    std::vector<CPageLine> lines;
    // The swap empties the held list before any line is written, so a message arriving meanwhile
    // waits for the next call and cannot disturb the loop, and no line is written twice.
    lines.swap(held);
    for (const CPageLine& line : lines) {
        WritePageLine(line);
    }
}
