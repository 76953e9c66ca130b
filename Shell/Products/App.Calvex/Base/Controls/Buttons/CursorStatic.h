// Small statics of the option panes and task windows: one that shows one
// icon while enabled and another while disabled, and one that shows the
// hand cursor.
#pragma once

#include "Tesk/Controls.h"
#include "Tesk/OwnerDraw.h"

class CIconStatic : public Tesk::CStatic {
public:
    // Loads both icons (resource identifiers) at the size.
    CIconStatic(int enabledIconId, int disabledIconId, int size);
    ~CIconStatic() override;
    CIconStatic(const CIconStatic&) = delete;
    CIconStatic& operator=(const CIconStatic&) = delete;

    // Creates the icon static at the rectangle; an identifier the parent
    // already uses is an internal error. False (last error set) when the
    // window cannot be made.
    bool Create(HWND parent, const RECT& rect, int id);
    // Shows the icon that matches the window's enabled state.
    void UpdateEnabledIcon();
    bool ShowsDisabledIcon() const { return disabledShown; }

private:
    HICON enabledIcon;
    HICON disabledIcon;
    bool disabledShown = false;
};

class CCursorStatic : public Tesk::CStatic {
public:
    CCursorStatic() = default;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
