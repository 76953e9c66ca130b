/*
 * Links engine callbacks to the process context and its progress dialog. Warnings and errors first
 * mark the context's attributes, then go through AddLine, which writes to the dialog's log or,
 * without a dialog, to a message box. The stage line is created on demand and becomes the parent
 * of the lines that follow until RestartStageLine forgets it. Pumping and stop checks are passed
 * to the context.
 */
#include "TaskProcessor/Engine/CallbackBase.h"

#include "OxObj/Exception.h"
#include "OxObj/MessageHandlers.h"
#include "OxObj/Module.h"
#include "TaskProcessor/Source/ProcessContext.h"
#include "TaskProcessor/Source/ProcessDialog.h"

namespace {

// Shared by the callbacks of all stages in the process, not kept per object.
bool logAllStages = false;

} // namespace

CCallbackBase::CCallbackBase(IProcessContext* context_) : context(context_) {
    if (!context) {
        OX_INTERNAL_ERROR();
    }
}

void CCallbackBase::SetLogAllStages(bool on) { logAllStages = on; }

bool CCallbackBase::GetLogAllStages() { return logAllStages; }

void CCallbackBase::CommonPump() {
    if (logAllStages && context->HasDialogWindow()) {
        WriteStageLine();
    }
    context->PumpMessages();
}

bool CCallbackBase::CommonContinue() { return !context->IsStopped(); }

// WM_NULL does nothing when handled; posting it makes a message loop waiting in the main window's
// thread return and look again.
void CCallbackBase::CommonWake() {
    if (HWND main = OxObj::GetMainWindow()) {
        PostMessageW(main, WM_NULL, 0, 0);
    }
}

void CCallbackBase::WriteStageLine() {
    if (!context->HasDialogWindow()) {
        OX_INTERNAL_ERROR();
        return;
    }
    if (stageLineWritten) {
        return;
    }
    // An empty title adds no line, yet the stage still counts as written, so the title is not
    // asked for again. stageLine then stays null and AddLine uses the dialog's current group.
    const OxObj::CUnicodeString title = GetStageTitle();
    if (!title.IsEmpty()) {
        IProcessDialog* dialog = context->GetDialog();
        stageLine = dialog->AddLogLine(dialog->GetCurrentGroup(), title, GetStageIcon());
    }
    stageLineWritten = true;
}

// The handle is cleared along with the flag, because a stage whose title is now empty would
// otherwise go on hanging lines under the old one.
void CCallbackBase::RestartStageLine() {
    stageLineWritten = false;
    stageLine = nullptr;
}

// The page index matters only with a dialog; the message box shows the text under the stage title
// and drops the index.
void CCallbackBase::AddLine(const OxObj::CUnicodeString& text, int image, UINT boxFlags, int page) {
    if (context->HasDialogWindow()) {
        WriteStageLine();
        IProcessDialog* dialog = context->GetDialog();
        HTREEITEM line = dialog->AddLogLine(stageLine ? stageLine : dialog->GetCurrentGroup(), text, image);
        if (page != -1) {
            dialog->BindItemToPage(line, page);
        }
        return;
    }
    OxObj::CMessageHandlerSwitcher::DoMessage(OxObj::GetMainWindow(), text, GetStageTitle(), boxFlags);
}

void CCallbackBase::WarningLine(const OxObj::CUnicodeString& text, int page) {
    context->GetAttributes()->ModifyAttributes(0, PA_WarningLogged);
    AddLine(text, WarningImage, MB_ICONWARNING, page);
}

// The attributes are set before the line is shown, so the error is on record even if showing it
// fails. ReportIncompleteRun in the engine reads PA_ErrorLogged later.
void CCallbackBase::ErrorLine(const OxObj::CUnicodeString& text, bool stop, int page) {
    context->GetAttributes()->ModifyAttributes(0, stop ? PA_ErrorLogged | PA_Failed : PA_ErrorLogged);
    AddLine(text, ErrorImage, MB_ICONERROR, page);
}

void CCallbackBase::ReportProgress(int percent) {
    if (context->HasDialogWindow()) {
        // The engine's page shares can round past the ends; the bar shows 0 to 100.
        context->GetDialog()->SetProgress(percent < 0 ? 0 : (percent > 100 ? 100 : percent));
    }
}

// With 1 page done, 2 left and 50 percent of the current page, low is 33, high is 66 and the
// answer is 49. The high of one page equals the low of the next, so rounding leaves no gap between
// pages. With no pages at all the page percent is the whole answer.
int PageProgressPercent(int done, int left, int percentInPage) {
    const int pages = done + left;
    if (pages == 0) {
        return percentInPage;
    }
    const int low = done * 100 / pages;
    const int high = (done * 100 + 100) / pages;
    return low + (high - low) * percentInPage / 100;
}
