/*
 * Ties the dialog window, the modal state and the state bits of one operation together. Start
 * creates the window and begins the modal state, PumpMessages is called during the work, and
 * Finish decides from the bits whether the dialog stays open. Cancel and the quit message only set
 * bits; the working code must read them to stop.
 */
#include "TaskProcessor/Source/ProcessContextImpl.h"

#include "TaskProcessor/Source/LongOperation.h"
#include "OxObj/Exception.h"
#include "Tesk/MessageLoop.h"

namespace {

// Joins the attribute word with the object base so that a CPtr can hold it.
class CProcessAttributes : public CBinaryAttributesImpl<IBinaryAttributes>, public OxObj::CObject {};

} // namespace

CProcessContext::CProcessContext(IProcessCallback* callback, const OxObj::CUnicodeString& name_,
                                 const OxObj::CUnicodeString& description_)
    : processCallback(callback), attributes(new CProcessAttributes), name(name_), description(description_) {
    dialog.SetCancelCallback(this);
}

CProcessContext::~CProcessContext() {
    if (dialog.IsWindow()) {
        // The parent is enabled before the dialog goes; otherwise Windows could activate a window
        // of another program.
        EndModal();
        dialog.DestroyWindow();
    }
    processCallback = nullptr;
}

void CProcessContext::Start(HWND parent) {
    if (!dialog.CreateWindow(parent)) {
        OX_INTERNAL_ERROR();
        return;
    }
    dialog.SetCaption(name);
    dialog.SetStepText(description);
    dialog.ShowWindow(SW_SHOW);
    // The parent is disabled while the operation runs; the focus comes back
    // to the window that had it.
    HWND focus = GetFocus();
    modalState.Begin(dialog.GetSafeHwnd(), parent);
    // Checked after Begin, which may have disabled the very window that had the focus.
    if (focus && ::IsWindow(focus) && IsWindowEnabled(focus) && IsWindowVisible(focus)) {
        SetFocus(focus);
    }
}

void CProcessContext::Finish() {
    const DWORD word = attributes->GetAttributes();
    // A word of 0x100 (error logged) goes on and keeps the dialog; 0x101 also has the cancelled
    // bit and returns. A failed operation, 0x102, still shows its log, as PA_Failed is not in
    // PA_StoppedByUser.
    if ((word & PA_LogHasLines) == 0 || (word & PA_StoppedByUser) != 0 || !dialog.IsWindow()) {
        return;
    }
    dialog.Complete();
    // Must precede SetFinished, which runs a message loop until the window closes; the parent
    // would stay disabled all that time.
    EndModal();
    dialog.SetFinished();
}

bool CProcessContext::HasDialogWindow() const { return dialog.IsWindow(); }

IProcessDialog* CProcessContext::GetDialog() {
    if (!dialog.IsWindow()) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    return &dialog;
}

HWND CProcessContext::GetDialogWindow() const { return dialog.IsWindow() ? dialog.GetSafeHwnd() : nullptr; }

IProcessCallback* CProcessContext::GetProcessCallback() {
    if (!processCallback) {
        OX_INTERNAL_ERROR();
    }
    return processCallback;
}

IBinaryAttributes* CProcessContext::GetAttributes() {
    if (attributes.IsNull()) {
        OX_INTERNAL_ERROR();
    }
    return attributes.Get();
}

void CProcessContext::PumpMessages() {
    // Without the dialog only painting goes on: no input reaches windows the
    // operation has disabled.
    const bool running = dialog.IsWindow() ? Tesk::PumpMessages() : Tesk::PumpMessages(nullptr, WM_PAINT, WM_PAINT);
    if (!running) {
        attributes->ModifyAttributes(0, PA_Quit);
    }
    // Messages just handled may have changed the cursor, so the wait cursor is put back.
    CLongOperation::RestoreWaitCursor();
}

void CProcessContext::Cancel() { attributes->ModifyAttributes(0, PA_Cancelled); }

void CProcessContext::EndModal() {
    // Lets Finish and the destructor both call this: when this state is not the current one,
    // nothing happens.
    if (Tesk::CModalState::GetCurrent() == &modalState) {
        modalState.End();
    }
}
