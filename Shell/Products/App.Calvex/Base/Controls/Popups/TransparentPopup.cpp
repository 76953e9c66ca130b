#include "Base/Controls/Popups/TransparentPopup.h"

#include "OxObj/Exception.h"

namespace {

constexpr const char* sourceName = "TransparentPopup";

int StepOf(int maximum, int time, int tick, int zeroTickLine, int shortTimeLine) {
    if (tick == 0) {
        OX_INTERNAL_ERROR_AT(sourceName, zeroTickLine);
    }
    const int ticks = time / tick;
    if (ticks == 0) {
        OX_INTERNAL_ERROR_AT(sourceName, shortTimeLine);
    }
    return maximum / ticks;
}

} // namespace

CTransparentPopup::CParameters CTransparentPopup::DefaultParameters() { return {255, 96, 20, 500, 500, 1, 10}; }

CTransparentPopup::CTransparentPopup(const CParameters& parameters)
    : parameters(parameters), fadeInStep(StepOf(parameters.MaxOpacity, parameters.FadeInTime, parameters.Tick, 46, 47)),
      fadeOutStep(StepOf(parameters.MaxOpacity, parameters.FadeOutTime, parameters.Tick, 53, 54)) {
    Reset();
}

CTransparentPopup::~CTransparentPopup() { SetTimeout(0); }

bool CTransparentPopup::Create(HWND owner) {
    if (!CreateEx(u"CalvexTransparentPopup", u"", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, RECT{0, 0, 0, 0},
                  owner)) {
        return false;
    }
    Reset();
    return true;
}

SIZE CTransparentPopup::AdoptChild(HWND child) {
    if (child == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 89);
    }
    if (!::IsWindow(child)) {
        OX_INTERNAL_ERROR_AT(sourceName, 90);
    }
    RECT rect{0, 0, 0, 0};
    ::GetWindowRect(child, &rect);
    const int width = static_cast<int>(rect.right - rect.left);
    const int height = static_cast<int>(rect.bottom - rect.top);
    ::SetParentWindow(child, m_hWnd);
    ::SetWindowPos(child, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The popup has no frame: its outer size is the child's.
    return SIZE{width, height};
}

void CTransparentPopup::Reset() {
    opacity = 0;
    mouseOver = false;
    state = S_Holding;
    holdCounter = 0;
    if (IsScheduled()) {
        SetTimeout(0);
    }
}

void CTransparentPopup::Show(bool visible, bool keepFade) {
    if (!visible) {
        Reset();
        ShowWindow(SW_HIDE);
    } else if (!IsShowing()) {
        Start();
    } else if (!keepFade) {
        opacity = parameters.MaxOpacity;
        state = S_Holding;
        holdCounter = 0;
    }
}

void CTransparentPopup::Start() {
    if (IsScheduled()) {
        OX_INTERNAL_ERROR_AT(sourceName, 214);
    }
    opacity = 1;
    state = S_FadingIn;
    SetTimeout(parameters.Tick);
}

void CTransparentPopup::ApplyOpacity() {
    if (opacity < 0 || opacity > parameters.MaxOpacity) {
        OX_INTERNAL_ERROR_AT(sourceName, 353);
    }
    ShowWindow(opacity > 0 ? SW_SHOWNA : SW_HIDE);
    ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(opacity), LWA_ALPHA);
}

bool CTransparentPopup::IsMouseOver() const {
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    const RECT rect = GetWindowRect();
    return ::PtInRect(&rect, cursor) != FALSE;
}

void CTransparentPopup::OnMouseChange(bool over) {
    mouseOver = !mouseOver;
    if (mouseOver != over) {
        OX_INTERNAL_ERROR_AT(sourceName, 251);
    }
    if (over) {
        if (state == S_FadingIn || state == S_FadingOut) {
            opacity = parameters.MaxOpacity;
            state = S_Holding;
            holdCounter = 0;
        } else if (state == S_Holding) {
            if (opacity != parameters.MaxOpacity) {
                OX_INTERNAL_ERROR_AT(sourceName, 258);
            }
            holdCounter = 0;
        } else {
            OX_INTERNAL_ERROR_AT(sourceName, 262);
        }
    } else if (state == S_Holding || state == S_FadingIn) {
        state = S_FadingOut;
    }
}

void CTransparentPopup::OnTimer() {
    if (::GetCapture() == nullptr) {
        if (opacity == 0) {
            ShowWindow(SW_HIDE);
            return;
        }
        const bool over = IsMouseOver();
        if (over != mouseOver) {
            OnMouseChange(over);
        }
        switch (state) {
        case S_FadingIn:
            opacity += fadeInStep;
            if (opacity >= parameters.MaxOpacity) {
                opacity = parameters.MaxOpacity;
                state = S_Holding;
                holdCounter = 0;
            }
            ApplyOpacity();
            break;
        case S_FadingOut: {
            const int next = opacity - fadeOutStep;
            if (next > parameters.MinOpacity) {
                opacity = next;
                ApplyOpacity();
            } else {
                // The window keeps the last value applied.
                opacity = parameters.MinOpacity;
            }
            break;
        }
        case S_Holding:
            if (opacity != parameters.MaxOpacity) {
                OX_INTERNAL_ERROR_AT(sourceName, 174);
            }
            if (!mouseOver) {
                holdCounter += parameters.Tick;
                if (holdCounter >= parameters.HoldTime) {
                    state = S_FadingOut;
                }
            }
            ApplyOpacity();
            break;
        default:
            OX_INTERNAL_ERROR_AT(sourceName, 189);
        }
    }
    if (IsScheduled()) {
        OX_INTERNAL_ERROR_AT(sourceName, 361);
    }
    if (opacity > 0) {
        SetTimeout(parameters.Tick);
    }
}

void CTransparentPopup::OnClose() {
    if (parameters.HideOnClose != 0) {
        ShowWindow(SW_HIDE);
    } else {
        CFrameWindow::OnClose();
    }
}
