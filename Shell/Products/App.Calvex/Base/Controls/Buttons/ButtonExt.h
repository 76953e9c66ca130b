// A push button drawn by the program in the desktop's button style, hot
// tracked, with an icon or an image-list picture laid out with its text by
// the button's alignment styles; and the drawing helpers buttons share.
#pragma once

#include "OxObj/Geometry.h"
#include "Tesk/Controls.h"
#include "Tesk/OwnerDraw.h"

// The DrawText flags of a button's text by its style, which are also the
// AlignRect flags of its content: for measuring DT_WORDBREAK with
// BS_MULTILINE, else DT_SINGLELINE | DT_END_ELLIPSIS; for placing also
// centre or right, and vertical centre or bottom.
UINT GetButtonAlignFlags(DWORD style, bool measuring);
// Draws the icon embossed in grey, as a disabled button shows it; a null
// icon is an internal error.
void DrawDisabledIcon(HDC dc, const OxObj::CPoint& at, HICON icon);

// What the program's owner-drawn buttons do alike before the default
// handling of a message: hot tracking (the first mouse move sets hot once
// the leave report is granted, the mouse leaving clears it; each change
// repaints the button) and, with ownsIcon, destroying the button's icon
// with its window.
void TrackButtonMessage(HWND button, UINT message, bool& hot, bool ownsIcon);

// The size of the button's picture: the image list's pictures, else the
// button's icon (for links only with BS_ICON), else nothing.
OxObj::CSize GetButtonImageSize(HWND button, HIMAGELIST list, bool iconNeedsStyle);

class CButtonExt : public Tesk::COwnerDrawControl<Tesk::CButton> {
public:
    explicit CButtonExt(bool ownsIcon);

    // The pictures come from the list (index) instead of the button's icon;
    // a null list goes back to the icon.
    void SetImage(HIMAGELIST list, int index);
    bool IsHot() const { return hot; }

    bool DrawItem(DRAWITEMSTRUCT* item) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct CMargins {
        int Left = 0;
        int Top = 0;
        int Right = 0;
        int Bottom = 0;
    };
    CMargins GetMargins() const;
    OxObj::CSize GetContentSize(int width, const CMargins& margins) const;
    // Draws the picture at its end of the block; the rest is the text's.
    OxObj::CRect DrawImage(HDC dc, const OxObj::CRect& block);

    bool hot = false;
    bool ownsIcon;
    HIMAGELIST imageList = nullptr;
    int imageIndex = -1;
};
