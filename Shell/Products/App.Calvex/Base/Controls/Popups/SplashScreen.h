// The picture shown centred on the screen while the program loads its
// engine and interface modules: the deep-colour picture in a window that
// keeps the picture's transparency, else the low-colour one. It can be
// dragged by any point; it closes when the object goes.
#pragma once

#include "Tesk/Bitmap.h"
#include "Tesk/FrameWindow.h"

#include <string>

class CSplashScreen : public Tesk::CFrameWindow {
public:
    CSplashScreen();
    ~CSplashScreen() override;

    // Shows the picture named by the bitmap resource (the deep-colour one
    // on a screen of more than 8 bits per pixel) with the caption. A picture
    // no resource module holds, or that cannot be read, is an internal error.
    bool Show(const std::u16string& lowColourName, const std::u16string& deepColourName, const std::u16string& caption);
    bool IsDeepColour() const { return deepColour; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool deepColour;
    HBITMAP picture = nullptr;
    // The mouse position a drag started at, in screen coordinates.
    POINT dragStart{0, 0};
    bool dragging = false;
};
