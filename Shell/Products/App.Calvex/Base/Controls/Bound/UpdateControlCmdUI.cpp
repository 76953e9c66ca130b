/*
 * A short-lived state object stands in for the control while the handler's update routine runs,
 * and its overrides pass the routine's calls on to the window.
 */
#include "Base/Controls/Bound/UpdateControlCmdUI.h"

#include "OxObj/Exception.h"

namespace {

UINT ControlId(Tesk::CWindow* control) {
    if (control == nullptr) {
        OX_INTERNAL_ERROR_AT("UpdateControlCmdUI", 13);
    }
    return static_cast<UINT>(control->GetDlgCtrlID());
}

} // namespace

// ControlId runs in the base initialiser, so a null control is caught before any member uses it.
CUpdateControlCmdUI::CUpdateControlCmdUI(Tesk::CWindow* control) : CCmdUI(0, ControlId(control)), control(control) {}

void CUpdateControlCmdUI::Enable(bool enable) {
    CCmdUI::Enable(enable);
    // Skipping an equal state spares the window a needless enable call on repeated updates.
    if (control->IsWindowEnabled() != enable) {
        control->EnableWindow(enable);
    }
}

void CUpdateControlCmdUI::Show(bool show) { control->ShowWindow(show ? SW_SHOW : SW_HIDE); }

void CUpdateControlCmdUI::SetText(const std::u16string& text) { control->SetWindowText(text); }

void UpdateControlFromHandler(Tesk::CWindow& control, Tesk::CCmdTarget* handler) {
    if (handler == nullptr) {
        return;
    }
    CUpdateControlCmdUI state(&control);
    state.DoUpdate(handler, true);
}
