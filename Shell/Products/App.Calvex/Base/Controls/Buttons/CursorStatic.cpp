/*
 * Two static controls: one owns a pair of icons and swaps them to follow its enabled state, the
 * other shows a hand cursor. The swap happens only when UpdateEnabledIcon is called after the
 * state changes.
 */
#include "Base/Controls/Buttons/CursorStatic.h"

#include "OxObj/Exception.h"
#include "Tesk/DialogTemplate.h"

#include <string>

namespace {

HICON LoadIconById(int id, int size) {
    const std::string digits = std::to_string(id);
    // A numeric resource is named by # and its decimal digits, so 123 becomes #123.
    return LoadIconResource(u"#" + std::u16string(digits.begin(), digits.end()), size, size);
}

} // namespace

CIconStatic::CIconStatic(int enabledIconId, int disabledIconId, int size)
    : enabledIcon(LoadIconById(enabledIconId, size)), disabledIcon(LoadIconById(disabledIconId, size)) {}

CIconStatic::~CIconStatic() {
    DestroyIcon(enabledIcon);
    DestroyIcon(disabledIcon);
}

bool CIconStatic::Create(HWND parent, const RECT& rect, int id) {
    if (::GetDlgItem(parent, id) != nullptr) {
        OX_INTERNAL_ERROR_AT("Ui\\Controls\\CursorStatic", 31);
        return false;
    }
    const DWORD style = WS_CHILD | WS_VISIBLE | SS_REALSIZEIMAGE | SS_CENTERIMAGE | SS_NOTIFY | SS_ICON;
    if (!CreateControlWindow(Tesk::StaticClass, u"", style, 0, rect, parent, static_cast<UINT>(id))) {
        return false;
    }
    SendMessage(STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(disabledShown ? disabledIcon : enabledIcon));
    return true;
}

void CIconStatic::UpdateEnabledIcon() {
    // Unequal flags mean the picture is already right: disabled icon shown (true), window enabled
    // (false). Equal flags call for a swap.
    if (!IsWindow() || disabledShown != IsWindowEnabled()) {
        return;
    }
    disabledShown = !disabledShown;
    SendMessage(STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(disabledShown ? disabledIcon : enabledIcon));
}

LRESULT CCursorStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETCURSOR) {
        // Loaded on the first request and then shared by every such control.
        static HCURSOR hand = [] {
            HCURSOR loaded = LoadCursorResource(u"IDR_CV_HAND");
            return loaded != nullptr ? loaded : LoadCursorW(nullptr, IDC_HAND);
        }();
        SetCursor(hand);
        // TRUE ends the handling; the default would set the cursor again.
        return TRUE;
    }
    return Tesk::CStatic::WindowProc(message, wParam, lParam);
}
