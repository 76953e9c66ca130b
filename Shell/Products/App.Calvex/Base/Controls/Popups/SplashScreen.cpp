#include "Base/Controls/Popups/SplashScreen.h"

#include "OxObj/Exception.h"
#include "Tesk/DialogTemplate.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/Paint.h"
#include "Win/ResourceData.h"

CSplashScreen::CSplashScreen() : deepColour(Tesk::GetScreenBitsPerPixel() > 8) {}

CSplashScreen::~CSplashScreen() {
    if (IsWindow()) {
        DestroyWindow();
    }
    if (picture != nullptr) {
        DeleteObject(picture);
    }
}

bool CSplashScreen::Show(const std::u16string& lowColourName, const std::u16string& deepColourName,
                         const std::u16string& caption) {
    const std::u16string& name = deepColour ? deepColourName : lowColourName;
    unsigned size = 0;
    const void* data = Tesk::FindModuleResource(RT_BITMAP, name, &size);
    if (data == nullptr) {
        OX_INTERNAL_ERROR_AT("SplashScreen", 40);
        return false;
    }
    // The deep-colour picture keeps its own pixels and transparency.
    picture = Tesk::LoadBitmapData(data, size, deepColour ? LR_CREATEDIBSECTION : LR_DEFAULTCOLOR);
    BITMAP info{};
    if (picture == nullptr || GetObjectW(picture, sizeof info, &info) != sizeof info) {
        OX_INTERNAL_ERROR_AT("SplashScreen", 44);
        return false;
    }
    const int left = (::GetSystemMetrics(SM_CXSCREEN) - static_cast<int>(info.bmWidth)) / 2;
    const int top = (::GetSystemMetrics(SM_CYSCREEN) - static_cast<int>(info.bmHeight)) / 2;
    const RECT rect{left, top, left + info.bmWidth, top + info.bmHeight};
    if (!Create(deepColour ? u"CalvexSplashLayered" : u"CalvexSplash", caption.c_str(), WS_POPUP, rect)) {
        return false;
    }
    const HBITMAP shown = picture;
    Tesk::SetPaintHandler(m_hWnd, [shown](Tesk::CPainter& painter) { painter.DrawBitmap(shown, 0, 0); });
    ShowWindow(SW_SHOW);
    ::UpdateWindow(m_hWnd);
    // The loading that follows keeps the message loop from running: the
    // window system gets the picture now (painting only, no user input).
    Tesk::PumpMessages(m_hWnd, WM_PAINT, WM_PAINT);
    return true;
}

LRESULT CSplashScreen::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Every point of the window acts as its caption: a press and a move drag it.
    switch (message) {
    case WM_LBUTTONDOWN:
        dragging = ::GetCursorPos(&dragStart) != FALSE;
        return 0;
    case WM_MOUSEMOVE:
        if (dragging && (wParam & MK_LBUTTON) != 0) {
            POINT now{0, 0};
            ::GetCursorPos(&now);
            const RECT window = GetWindowRect();
            ::SetWindowPos(m_hWnd, nullptr, static_cast<int>(window.left + now.x - dragStart.x),
                           static_cast<int>(window.top + now.y - dragStart.y), 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            dragStart = now;
        }
        return 0;
    case WM_LBUTTONUP:
        dragging = false;
        return 0;
    default:
        return Tesk::CFrameWindow::WindowProc(message, wParam, lParam);
    }
}
