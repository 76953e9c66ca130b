// A button drawn as a link: coloured text, optionally after an icon or an
// image-list picture, a hand cursor, an optional soft highlight while the
// mouse is over it and a focus rectangle.
#pragma once

#include "OxObj/Geometry.h"
#include "Tesk/Controls.h"
#include "Tesk/OwnerDraw.h"

class CLinkButton : public Tesk::COwnerDrawControl<Tesk::CButton> {
public:
    explicit CLinkButton(bool ownsIcon);
    ~CLinkButton() override;

    // With a list the index must not be -1 (an internal error); a null list
    // goes back to the button's icon.
    void SetImage(HIMAGELIST list, int index);
    // The size the button needs at most the width wide.
    OxObj::CSize GetIdealSize(int maxWidth) const;
    // Gives the window its ideal width, keeping its left edge, its centre
    // (BS_CENTER) or its right edge (BS_RIGHT); the height stays.
    void FitToContent(int maxWidth);
    // Shows the button's cursor; without one the default handling.
    bool OnSetCursor();
    bool IsHot() const { return hot; }

    bool DrawItem(DRAWITEMSTRUCT* item) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // A system colour index; -1 stands for COLOR_HOTLIGHT.
    int TextColour = COLOR_HOTLIGHT;
    bool FocusRectangle = true;
    // A hot button is highlighted; reserves a two-pixel border.
    bool HoverHighlight = false;
    bool NoText = false;

protected:
    void DrawHighlight(HDC dc, const OxObj::CRect& rect) const;

private:
    // The base code, with the push-button bit that tells the dialog manager
    // to move the default look to or from this button.
    LRESULT GetDialogCode(WPARAM wParam, LPARAM lParam);
    OxObj::CSize MeasureLinkText(int maxWidth, const std::u16string& text) const;
    OxObj::CSize GetImageSize() const;

    HCURSOR cursor;
    bool ownsIcon;
    bool hot = false;
    HIMAGELIST imageList = nullptr;
    int imageIndex = -1;
};
