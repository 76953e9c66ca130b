/*
 * Applies an edit's text only after Enter, once the focus has left. Enter posts the commit
 * message; its handling sets the committed mark and moves the focus to the window the target
 * names. The reflected EN_KILLFOCUS then calls OnCommit, provided the handler is the one recorded
 * at EN_SETFOCUS.
 */
#include "Base/Controls/Edits/EditExt.h"

#include "Base/Controls/Bound/ControlNotifications.h"
#include "OxObj/Exception.h"
#include "Tesk/DialogTemplate.h"
#include "Tesk/Font.h"

#include <algorithm>

namespace {

// An edit is never lower than this.
constexpr int minEditHeight = 16;
// The frame an edit control adds around its text, each side.
constexpr int editFrameWidth = 4;
constexpr int editFrameHeight = 4;

} // namespace

CEditExt::CEditExt(const OxObj::CUnicodeString& sampleText) : sampleText(sampleText) {}

UINT CEditExt::GetCommitMessage() {
    static const UINT message = ::RegisterWindowMessageW(u"{6467011A-1B44-4507-91B8-1C9159190E50}");
    return message;
}

bool CEditExt::CreateControl(HWND parent, int id, DWORD style, DWORD extendedStyle) {
    if (parent == nullptr) {
        OX_INTERNAL_ERROR_AT("EditExt", 39);
    }
    const OxObj::CUnicodeString sample = GetSampleText();
    if (sample.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("EditExt", 117);
    }
    Tesk::CFont font;
    font.CreateFromWindow(parent);
    const SIZE text = font.MeasureText(sample.Ptr());
    // The frame is added on both sides: a text 30 by 20 gives 38 by 28. The minimum height only
    // takes effect for texts lower than 8.
    const RECT rect{0, 0, text.cx + 2 * editFrameWidth, std::max<LONG>(minEditHeight, text.cy + 2 * editFrameHeight)};
    return CreateControlWindow(Tesk::EditClass, u"", style, extendedStyle, rect, parent, static_cast<UINT>(id));
}

Tesk::CCmdTarget* CEditExt::QueryHandler() const { return QueryControlHandler(NotifyTarget, m_hWnd, CommandCode); }

bool CEditExt::PreTranslateMessage(MSG& message) {
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) {
        // Enter is consumed here and does not reach the base class; posting lets this call finish
        // before the focus moves.
        PostMessage(GetCommitMessage());
        return true;
    }
    return CBallonEdit::PreTranslateMessage(message);
}

LRESULT CEditExt::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == GetCommitMessage()) {
        Tesk::CWindow* activate = nullptr;
        if (NotifyTarget != nullptr) {
            QueryControlHandler(NotifyTarget, m_hWnd, CommandCode, &activate);
        }
        if (activate != nullptr) {
            // Must be set before SetFocus, which delivers the focus loss, and with it
            // EN_KILLFOCUS, before it returns.
            committed = true;
            ::SetFocus(*activate);
        }
        return 0;
    }
    if (message == OCM_COMMAND) {
        const WORD code = HIWORD(wParam);
        if (code == EN_SETFOCUS) {
            focusHandler = QueryHandler();
            committed = false;
        } else if (code == EN_KILLFOCUS) {
            if (focusHandler != nullptr && QueryHandler() == focusHandler && committed) {
                // Cleared first, so that another focus loss during OnCommit does not apply the
                // text again.
                committed = false;
                OnCommit();
            }
        }
        return 0;
    }
    if (message == WM_NCDESTROY) {
        // This is the window's last message, so the base class handles it before the object goes.
        // The result is held in a local because no member may be touched after the deletion;
        // AutoDelete therefore requires an object made with new.
        const LRESULT result = CBallonEdit::WindowProc(message, wParam, lParam);
        if (AutoDelete) {
            delete this;
        }
        return result;
    }
    return CBallonEdit::WindowProc(message, wParam, lParam);
}
