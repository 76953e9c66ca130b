/*
 * Holds back a combo box choice until it is confirmed, then hands it over through a posted
 * message. Enter, or a choice in the dropped list, sets pendingCommit, and PostCommit queues one
 * message; OnCommitMessage later moves the focus, calls OnCommit and refreshes the control from
 * its handler. A choice made while the list is closed only sets changedWhileClosed and is undone
 * when the focus leaves without a confirmation. Two free functions compute a dropped-list width
 * and a resized font.
 */
#include "Base/Controls/Combos/ComboBoxExt.h"

#include "Base/Controls/Bound/ControlNotifications.h"
#include "OxObj/Exception.h"
#include "Tesk/DialogTemplate.h"
#include "Base/Controls/Bound/UpdateControlCmdUI.h"

#include <algorithm>

namespace {

// The room a combo box gives its text beside the button.
constexpr int comboTextPadding = 4;
constexpr int droppedTextPadding = 3;

} // namespace

CComboBoxExt::CComboBoxExt(const OxObj::CUnicodeString& text) : text(text) {}

UINT CComboBoxExt::GetCommitMessage() {
    static const UINT message = ::RegisterWindowMessageW(u"{13829B46-A0D2-4179-84B3-BFE0D46D4C80}");
    return message;
}

bool CComboBoxExt::CreateControl(HWND parent, int id, DWORD style, const Tesk::CFont* font) {
    if (parent == nullptr) {
        OX_INTERNAL_ERROR_AT("ComboBoxExt", 48);
    }
    if (!::IsWindow(parent)) {
        OX_INTERNAL_ERROR_AT("ComboBoxExt", 49);
    }
    Tesk::CFont used;
    if (font != nullptr && font->IsCreated()) {
        used = *font;
    } else {
        used.CreateFromWindow(parent);
    }
    const OxObj::CUnicodeString sample = GetCurrentText();
    if (sample.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("ComboBoxExt", 200);
    }
    const SIZE measured = used.MeasureText(sample.Ptr());
    // A text 80 wide with a 17-pixel scroll bar and 1-pixel borders gives 80 + 17 + 2 + 4 = 103.
    // The height given at creation covers the dropped list, not just the field.
    const int width = static_cast<int>(measured.cx) + ::GetSystemMetrics(SM_CXVSCROLL) +
                      2 * ::GetSystemMetrics(SM_CXBORDER) + comboTextPadding;
    const RECT rect{0, 0, width, ::GetSystemMetrics(SM_CYFULLSCREEN) / 3};
    if (!CreateControlWindow(Tesk::ComboBoxClass, u"", style, 0, rect, parent, static_cast<UINT>(id))) {
        return false;
    }
    used.ApplyTo(m_hWnd);
    return true;
}

Tesk::CCmdTarget* CComboBoxExt::QueryHandler() const { return QueryControlHandler(NotifyTarget, m_hWnd, CommandCode); }

void CComboBoxExt::UpdateFromHandler() { UpdateControlFromHandler(*this, QueryHandler()); }

void CComboBoxExt::PostCommit() {
    if (!commitPosted) {
        PostMessage(GetCommitMessage());
        commitPosted = true;
    }
}

bool CComboBoxExt::HasFocusInside() const {
    // The focus may be on a child, such as the edit field, so its parents are walked up to this
    // window.
    for (HWND focus = ::GetFocus(); focus != nullptr; focus = ::GetParent(focus)) {
        if (focus == m_hWnd) {
            return true;
        }
    }
    return false;
}

bool CComboBoxExt::PreTranslateMessage(MSG& message) {
    // Taking Enter here keeps it from the dialog's default button. While the list is dropped,
    // Enter goes to the base class, and the choice arrives as CBN_SELENDOK.
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && !GetDroppedState()) {
        pendingCommit = true;
        PostCommit();
        return true;
    }
    return CComboBox::PreTranslateMessage(message);
}

void CComboBoxExt::OnIdleUpdateCmdUI() {
    CComboBox::OnIdleUpdateCmdUI();
    if (IdleUpdate && IsWindowVisible() && !GetDroppedState() && !HasFocusInside()) {
        UpdateFromHandler();
    }
}

void CComboBoxExt::OnReflectedCommand(WORD code) {
    switch (code) {
    case CBN_DROPDOWN:
        listDropped = true;
        break;
    case CBN_CLOSEUP:
        listDropped = false;
        break;
    case CBN_SELENDOK:
        if (listDropped) {
            pendingCommit = true;
            PostCommit();
        } else {
            changedWhileClosed = true;
        }
        break;
    case CBN_SETFOCUS:
        if (IdleUpdate && IsWindowVisible() && !GetDroppedState()) {
            UpdateFromHandler();
        }
        focusHandler = QueryHandler();
        pendingCommit = false;
        changedWhileClosed = false;
        break;
    case CBN_KILLFOCUS:
        // Covers a commit message that came while the list was still dropped and so left
        // pendingCommit set. A handler other than the one found when the focus arrived does not
        // cause a new post.
        if (focusHandler != nullptr && QueryHandler() == focusHandler && pendingCommit) {
            PostCommit();
        }
        if (changedWhileClosed && !pendingCommit) {
            // A change that was never confirmed is undone.
            UpdateFromHandler();
        }
        break;
    default:
        break;
    }
}

void CComboBoxExt::OnCommitMessage() {
    if (!GetDroppedState() && NotifyTarget != nullptr && pendingCommit) {
        // Both flags are cleared before SetFocus, because the focus change sends CBN_KILLFOCUS at
        // once: with changedWhileClosed still set, the undo there would overwrite the choice
        // before OnCommit reads it. commitPosted stays true until the end, so no second message is
        // queued meanwhile.
        pendingCommit = false;
        changedWhileClosed = false;
        Tesk::CWindow* activate = nullptr;
        Tesk::CCmdTarget* handler = QueryControlHandler(NotifyTarget, m_hWnd, CommandCode, &activate);
        if (activate != nullptr) {
            ::SetFocus(*activate);
        }
        if (handler != nullptr) {
            OnCommit();
            UpdateFromHandler();
        }
    }
    commitPosted = false;
}

LRESULT CComboBoxExt::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == GetCommitMessage()) {
        OnCommitMessage();
        return 0;
    }
    if (message == OCM_COMMAND) {
        OnReflectedCommand(HIWORD(wParam));
        return 0;
    }
    if (message == WM_NCDESTROY) {
        const LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
        // WM_NCDESTROY is the window's last message. The object may be gone after this, so
        // overrides must not touch members once the base call returns, and AutoDelete needs an
        // object made with new.
        if (AutoDelete) {
            delete this;
        }
        return result;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}

int CalcComboDroppedWidth(Tesk::CComboBox* combo, const Tesk::CFont* font) {
    if (combo == nullptr) {
        OX_INTERNAL_ERROR_AT("ComboBoxExt", 214);
    }
    Tesk::CFont used;
    if (font != nullptr && font->IsCreated()) {
        used = *font;
    } else {
        used.CreateFromWindow(*combo);
    }
    int widest = 0;
    for (int i = 0; i < combo->GetCount(); ++i) {
        widest = std::max(widest, static_cast<int>(used.MeasureText(combo->GetLBText(i)).cx));
    }
    int width = widest + 2 * ::GetSystemMetrics(SM_CXBORDER) + droppedTextPadding;
    const RECT dropped = combo->GetWindowRect();
    const int itemHeight = static_cast<int>(used.MeasureText(u"Xy").cy);
    if (combo->GetCount() > 0 && itemHeight > 0 && (dropped.bottom - dropped.top) / itemHeight < combo->GetCount()) {
        width += ::GetSystemMetrics(SM_CXVSCROLL);
    }
    return std::min(width, 2 * ::GetSystemMetrics(SM_CXSCREEN) / 5);
}

Tesk::CFont* CreateAdjustedFont(const Tesk::CFont* font, int heightChange) {
    auto* adjusted = new Tesk::CFont;
    if (font != nullptr && font->IsCreated()) {
        *adjusted = *font;
    } else {
        adjusted->CreateDefaultGui(u"MS Shell Dlg 2");
    }
    int height = adjusted->GetHeight();
    // The sign is kept, as GDI reads a negative height as character height and a positive one as
    // cell height. A change of 2 turns -12 into -10 and 14 into 12; the limits -1 and 1 keep the
    // result from reaching 0, which would mean a default size.
    if (height < 0) {
        height = std::min(-1, height + heightChange);
    } else if (height > 0) {
        height = std::max(1, height - heightChange);
    } else {
        height = 1;
    }
    adjusted->SetHeight(height);
    return adjusted;
}
