/*
 * Builds a dialog window from a template, runs it modally or modeless, and moves data between its
 * controls and the program. DoModal and Create share CreateFromTemplate, which adopts the built
 * window and sends it WM_INITDIALOG, so that OnInitDialog loads the data before the dialog is
 * shown. OK and Cancel commands arrive in OnCommand and end in EndDialog, which records the result
 * and sets the flag that the modal loop watches.
 */
#include "Tesk/Dialog.h"

#include "Tesk/ModalState.h"

#include "Controls/DialogBuilder.h"
#include "WindowRegistry.h"
#include "WindowWidget.h"

#include "Win/Errors.h"

#include <QWidget>

#include <cstdlib>
#include <string>

namespace Tesk {

namespace {

constexpr DWORD ResourceNameNotFound = 1814;

// The loop of a modal dialog: it runs until the dialog ends or its window is gone.
class CModalDialogLoop : public CMessageLoop {
public:
    CModalDialogLoop(CDialog& dialog, const bool& ended) : m_dialog(dialog), m_ended(ended) {}

    // The flag is held by reference, so an EndDialog made inside a message handler is seen at the
    // next check.
    bool Continue() override { return CMessageLoop::Continue() && !m_ended && m_dialog.IsWindow(); }

    bool OnIdle(LONG idleCount) override {
        // Only count 0 refreshes the UI; later idle calls with higher counts skip it.
        if (idleCount == 0) {
            m_dialog.DoUpdateUI();
        }
        return CMessageLoop::OnIdle(idleCount);
    }

private:
    CDialog& m_dialog;
    const bool& m_ended;
};

} // namespace

CDialog::CDialog(const std::u16string& templateName) : m_templateName(templateName) {}

// Only the address is kept, so the template must outlive its use by the dialog.
CDialog::CDialog(const CDialogTemplate& dialogTemplate) : m_template(&dialogTemplate) {}

// The derived part is already gone here, so virtual calls made while the window is destroyed no
// longer reach a derived class's overrides.
CDialog::~CDialog() {
    if (IsWindow()) {
        DestroyWindow();
    }
}

bool CDialog::CreateFromTemplate(HWND parent, bool modal) {
    if (IsWindow()) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return false;
    }
    // A template found by name is kept, so creating the dialog again skips the lookup.
    if (m_template == nullptr) {
        m_template = FindDialogTemplate(m_templateName);
    }
    if (m_template == nullptr) {
        SetLastError(ResourceNameNotFound);
        return false;
    }
    HWND window = Detail::BuildDialogWindow(*m_template, parent, this);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // The handle must be adopted before WM_INITDIALOG, because SendMessage and the IsWindow check
    // below work on this object's own window.
    AdoptWindow(window);
    m_modal = modal;
    // Reset before WM_INITDIALOG, so that an EndDialog called from OnInitDialog is not
    // overwritten. The result stays -1 if the window goes away without EndDialog.
    m_ended = false;
    m_result = -1;

    if (IsHeadless()) {
        Detail::AttachProgressEcho(window);
    }
    // The first control that takes the focus gets it unless OnInitDialog sets it.
    HWND first = nullptr;
    Detail::ForEachWindow([&](HWND handle, Detail::CWindowRecord& record) {
        // Only direct children count, and visibility is read from the style bits because the
        // dialog itself is not shown yet.
        if (::GetParent(handle) == window && record.Widget->focusPolicy() == Qt::StrongFocus &&
            (record.Style & WS_VISIBLE) != 0 && (record.Style & WS_DISABLED) == 0) {
            first = handle;
            return false;
        }
        return true;
    });
    // A true result leaves the focus to this method; false means the handler has set it.
    const bool setFocus = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0) != 0;
    // OnInitDialog may have destroyed the window, and then creation counts as failed.
    if (!IsWindow()) {
        return false;
    }
    if (setFocus && first != nullptr) {
        ::SetFocus(first);
    }
    if ((m_template->Style & DS_CENTER) != 0 && (m_template->Style & WS_CHILD) == 0) {
        CenterWindow();
    }
    return true;
}

int CDialog::DoModal(HWND parent) {
    EnsureApplication();
    if (!CreateFromTemplate(parent, true)) {
        return -1;
    }
    QWidget* widget = Detail::WidgetOf(m_hWnd);
    widget->setWindowModality(Qt::ApplicationModal);
    CModalState modal;
    modal.Begin(m_hWnd, parent);
    widget->show();
    CModalDialogLoop loop(*this, m_ended);
    loop.DoMessageLoop();
    modal.End();
    // EndDialog leaves a modal window in place, so it is destroyed here; the loop may also have
    // stopped because the window was already gone.
    if (IsWindow()) {
        DestroyWindow();
    }
    return m_result;
}

bool CDialog::Create(HWND parent) {
    EnsureApplication();
    if (!CreateFromTemplate(parent, false)) {
        return false;
    }
    if ((m_template->Style & WS_VISIBLE) != 0) {
        ShowWindow(SW_SHOW);
    }
    return true;
}

// A modeless dialog is only hidden: its window still exists, and Create fails until it is
// destroyed.
void CDialog::EndDialog(int result) {
    m_result = result;
    m_ended = true;
    if (!m_modal && IsWindow()) {
        ShowWindow(SW_HIDE);
    }
}

// Before a template is known, as with a named dialog not yet created, the rectangle comes back
// unconverted.
RECT CDialog::MapDialogRect(const RECT& dialogUnits) const {
    if (m_template == nullptr) {
        return dialogUnits;
    }
    // The units the window was made with, so that the rectangles stay those
    // of its controls when the desktop's font changes later.
    const auto* window = dynamic_cast<const Detail::CWindowWidget*>(Detail::WidgetOf(m_hWnd));
    const Detail::CDialogUnits units =
            window != nullptr ? window->GetDialogUnits() : Detail::DialogUnitsOf(*m_template);
    return RECT{units.X(dialogUnits.left), units.Y(dialogUnits.top), units.X(dialogUnits.right),
                units.Y(dialogUnits.bottom)};
}

bool CDialog::SetDlgItemText(int id, const std::u16string& text) {
    HWND control = GetDlgItem(id);
    return control != nullptr && ::SetWindowTextW(control, text.c_str()) != FALSE;
}

std::u16string CDialog::GetDlgItemText(int id) const { return ::GetWindowTextW(GetDlgItem(id)); }

bool CDialog::CheckDlgButton(int id, int state) {
    HWND control = GetDlgItem(id);
    if (control == nullptr) {
        return false;
    }
    ::SendMessageW(control, BM_SETCHECK, static_cast<WPARAM>(state), 0);
    return true;
}

int CDialog::IsDlgButtonChecked(int id) const {
    return static_cast<int>(::SendMessageW(GetDlgItem(id), BM_GETCHECK, 0, 0));
}

bool CDialog::SetDlgItemInt(int id, int value) {
    const std::string digits = std::to_string(value);
    // Digits and the minus sign are ASCII, so widening each char gives valid UTF-16.
    return SetDlgItemText(id, std::u16string(digits.begin(), digits.end()));
}

// The whole text must be a number: "42" gives 42, while "42 px" stops strtol at the space and
// gives 0 with translated false. Empty text fails too. As 0 is also a valid value, callers need
// translated to tell them apart.
int CDialog::GetDlgItemInt(int id, bool* translated) const {
    const std::u16string text = GetDlgItemText(id);
    std::string narrow;
    for (char16_t c : text) {
        // A non-ASCII character becomes '?', which strtol cannot consume, so the conversion fails.
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    char* end = nullptr;
    const long value = std::strtol(narrow.c_str(), &end, 10);
    const bool ok = !narrow.empty() && end != nullptr && *end == '\0';
    if (translated != nullptr) {
        *translated = ok;
    }
    return ok ? static_cast<int>(value) : 0;
}

int CDialog::GetDefID() const {
    // IDOK is the answer when no direct child is a default push button.
    int id = IDOK;
    Detail::ForEachWindow([&](HWND handle, Detail::CWindowRecord& record) {
        if (record.Kind == CK_DefaultPushButton && ::GetParent(handle) == m_hWnd) {
            id = record.Id;
            return false;
        }
        return true;
    });
    return id;
}

void CDialog::GotoDlgCtrl(HWND control) { ::SetFocus(control); }

bool CDialog::UpdateData(TUpdateDataStatus status) {
    CDataExchange exchange{status, this};
    try {
        DoDataExchange(exchange);
        return true;
    } catch (...) {
        // The program's own exceptions (a refused value) make the exchange fail.
        TExceptionFilter filter = GetExceptionFilter();
        // The filter takes no argument, so it must run inside the catch block, where the current
        // exception can still be rethrown and examined. If it declines, the exception goes on to
        // the caller.
        if (filter != nullptr && filter()) {
            return false;
        }
        throw;
    }
}

bool CDialog::LoadData() { return UpdateData(UDS_Load); }

bool CDialog::ValidateData() { return UpdateData(UDS_Validate); }

bool CDialog::SaveData() { return UpdateData(UDS_Save); }

void CDialog::DoDataExchange(CDataExchange& exchange) {}

bool CDialog::OnInitDialog(HWND focus) {
    // The result is ignored, so a failed load does not keep the dialog from opening.
    LoadData();
    return true;
}

void CDialog::OnOK() {
    // Validation comes first, so a refused value leaves the dialog open with nothing saved.
    if (ValidateData() && SaveData()) {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoUpdateUI() {}

SIZE CDialog::GetMinSize() const { return SIZE{0, 0}; }

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // This value is what SendMessage returns to CreateFromTemplate, where it decides the
        // focus.
        return OnInitDialog(reinterpret_cast<HWND>(wParam)) ? TRUE : FALSE;
    }
    return CWindow::WindowProc(message, wParam, lParam);
}

bool CDialog::OnCommand(WORD id, WORD notifyCode, HWND control) {
    if (notifyCode != BN_CLICKED && notifyCode != 1) {
        return false;
    }
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

void CDialog::OnClose() { OnCancel(); }

} // namespace Tesk
