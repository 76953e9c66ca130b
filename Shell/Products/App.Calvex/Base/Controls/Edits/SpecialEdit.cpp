/*
 * Lets the edit control apply a WM_CHAR or WM_PASTE first and then judges the resulting text, so
 * neither message has to be interpreted beforehand. CheckedInput notes text and selection before
 * the input and puts them back on a refusal.
 */
#include "Base/Controls/Edits/SpecialEdit.h"

void CSpecialEdit::SetAllowedCharacters(const OxObj::CUnicodeString& characters, const OxObj::CUnicodeString& text,
                                        const OxObj::CUnicodeString& title, int iconKind) {
    allowed.Clear();
    allowed.Add(characters.Ptr());
    balloonText = text;
    balloonTitle = title;
    balloonIcon = iconKind;
}

LRESULT CSpecialEdit::CheckedInput(UINT message, WPARAM wParam, LPARAM lParam) {
    // Redrawing stays off while the input may be undone, and comes back on
    // also when the check fails with an exception.
    struct CRedrawGuard {
        CSpecialEdit& Edit;
        ~CRedrawGuard() {
            Edit.SendMessage(WM_SETREDRAW, TRUE);
            ::InvalidateRect(Edit, nullptr, TRUE);
        }
    };
    SendMessage(WM_SETREDRAW, FALSE);
    // The guard's destructor runs after any undo, so the refused text is not painted in between.
    CRedrawGuard guard{*this};
    int start = 0;
    int end = 0;
    GetSel(start, end);
    const std::u16string before = GetWindowText();
    const LRESULT result = CBallonEdit::WindowProc(message, wParam, lParam);
    const std::u16string after = GetWindowText();
    // The whole text is checked, not just the new part: if the program had set "a1" in a
    // digits-only box, typing 2 would be undone too.
    if (!allowed.IsEmpty() && allowed.FirstExcluding(after.c_str()) >= 0) {
        SetWindowText(before);
        SetSel(start, end);
        ShowBalloonTip(balloonTitle, balloonText, balloonIcon);
        ::MessageBeep(MB_ICONWARNING);
    }
    return result;
}

LRESULT CSpecialEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR || message == WM_PASTE) {
        return CheckedInput(message, wParam, lParam);
    }
    return CBallonEdit::WindowProc(message, wParam, lParam);
}
