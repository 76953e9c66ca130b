/*
 * Shows and hides an edit's balloon tip by window messages and runs a watch timer while it shows.
 * WindowProc starts and stops the watch when those messages arrive, so it also works for a sender
 * that bypasses the two public methods.
 */
#include "Base/Controls/Edits/BallonEdit.h"

namespace {

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

UINT_PTR CBallonEdit::GetWatchTimerId() {
    // A registered message number is unique to its string within the session, which keeps it apart
    // from small hand-picked timer identifiers.
    static const UINT id = ::RegisterWindowMessageW(u"{405BB831-0F49-4846-BFA1-44BD35248796}");
    return id;
}

void CBallonEdit::ShowBalloonTip(const OxObj::CUnicodeString& title, const OxObj::CUnicodeString& text, int iconKind) {
    EDITBALLOONTIP tip{sizeof(EDITBALLOONTIP), title.Ptr(), text.Ptr(), iconKind};
    SendMessage(EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&tip));
}

void CBallonEdit::HideBalloonTip() { SendMessage(EM_HIDEBALLOONTIP); }

void CBallonEdit::StartWatching() {
    // Place and text are taken anew for each balloon, but a timer that already runs is kept.
    watchedRect = GetWindowRect();
    watchedText = GetWindowText();
    if (watchTimer == 0) {
        watchTimer = SetTimer(GetWatchTimerId(), watchPeriod);
    }
}

void CBallonEdit::StopWatching() {
    if (watchTimer != 0) {
        KillTimer(watchTimer);
        watchTimer = 0;
    }
}

void CBallonEdit::OnTimer(UINT_PTR id) {
    // KillTimer does not remove a WM_TIMER already queued, so a late one is dropped here.
    if (watchTimer == 0 || id != GetWatchTimerId()) {
        return;
    }
    if (SameRect(GetWindowRect(), watchedRect) && GetWindowText() == watchedText && IsWindowVisible()) {
        return;
    }
    // The hide message passes through WindowProc, which also stops the timer.
    HideBalloonTip();
}

LRESULT CBallonEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case EM_SHOWBALLOONTIP:
        StartWatching();
        return DefWindowProc(message, wParam, lParam);
    case EM_HIDEBALLOONTIP:
        StopWatching();
        return DefWindowProc(message, wParam, lParam);
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
        HideBalloonTip();
        break;
    case WM_DESTROY:
        // The window still exists at this point, so the timer can be ended through the usual hide
        // path.
        SendMessage(EM_HIDEBALLOONTIP);
        break;
    default:
        break;
    }
    return CEdit::WindowProc(message, wParam, lParam);
}
