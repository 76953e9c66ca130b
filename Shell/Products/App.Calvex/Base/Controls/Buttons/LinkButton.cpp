/*
 * Paints an owner-drawn button as link text, optionally after a picture, and answers the messages
 * that would bring back the plain button look. GetIdealSize and DrawItem each work out the layout
 * from the same picture size and text measure, so their margins have to change together.
 * WindowProc passes the messages it does not answer itself to TrackButtonMessage along with hot,
 * which DrawItem reads for the highlight. SetImage and the public fields do not repaint, so the
 * caller invalidates the window after changing them.
 */
#include "Base/Controls/Buttons/LinkButton.h"

#include "Base/Controls/Buttons/ButtonExt.h"
#include "Base/Controls/Drawing/GdiTools.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"

#include "OxObj/Exception.h"

#include <algorithm>

namespace {

RECT ToRect(const OxObj::CRect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

// The highlight's frame: the background moved a quarter of the way to the
// hot-light colour, channel by channel.
COLORREF HighlightFrameColour(COLORREF background, COLORREF hot) {
    // 64 * 257 / 65536 is just over a quarter. From 0 towards 255 the step is 63; from 240 towards
    // 0 it is -61, since the shift rounds down, which gives 179. The result stays between the two
    // channels, so the cast to BYTE cannot wrap.
    auto channel = [](int b, int h) { return static_cast<BYTE>(b + (((h - b) * 64 * 257) >> 16)); };
    return RGB(channel(GetRValue(background), GetRValue(hot)), channel(GetGValue(background), GetGValue(hot)),
               channel(GetBValue(background), GetBValue(hot)));
}

} // namespace

CLinkButton::CLinkButton(bool ownsIcon) : cursor(LoadCursorW(nullptr, IDC_HAND)), ownsIcon(ownsIcon) {}

CLinkButton::~CLinkButton() { DestroyCursor(cursor); }

void CLinkButton::SetImage(HIMAGELIST list, int index) {
    // Only -1 together with a list is turned away, before either member changes, so the previous
    // picture stays. The list is kept as a bare handle and not destroyed by this class, so it has
    // to live as long as the button draws from it.
    if (list != nullptr && index == -1) {
        OX_INTERNAL_ERROR_AT("LinkButton", 67);
        return;
    }
    imageList = list;
    imageIndex = index;
}

OxObj::CSize CLinkButton::GetImageSize() const { return GetButtonImageSize(m_hWnd, imageList, true); }

OxObj::CSize CLinkButton::MeasureLinkText(int maxWidth, const std::u16string& text) const {
    const bool multiline = (::GetWindowStyle(m_hWnd) & BS_MULTILINE) != 0;
    const SIZE size =
            Tesk::MeasureWindowText(m_hWnd, text, maxWidth, multiline ? DT_WORDBREAK : DT_SINGLELINE | DT_END_ELLIPSIS);
    return OxObj::CSize(std::min(static_cast<int>(size.cx), maxWidth), static_cast<int>(size.cy));
}

OxObj::CSize CLinkButton::GetIdealSize(int maxWidth) const {
    const OxObj::CSize image = GetImageSize();
    const std::u16string text = NoText ? std::u16string() : GetWindowText();
    const bool hasImage = image.cx > 0;
    const bool hasText = !text.empty();
    // The extras mirror DrawItem: 4 pixels on each side of a block with a picture, plus a gap of 3
    // before the text. A 16x16 picture and a 50x13 text need 50 + 16 + 11 = 77 by 16 + 6 = 22, or
    // 82 by 27 with HoverHighlight.
    const int extra = hasImage ? (hasText ? 11 : 8) : (hasText ? 7 : 4);
    const OxObj::CSize textSize = hasText ? MeasureLinkText(maxWidth - image.cx - extra, text) : OxObj::CSize(0, 0);
    OxObj::CSize size(textSize.cx + image.cx + extra, std::max(textSize.cy, image.cy) + 6);
    if (HoverHighlight) {
        size.cx += 5;
        size.cy += 5;
    }
    return size;
}

void CLinkButton::FitToContent(int maxWidth) {
    const OxObj::CSize ideal = GetIdealSize(maxWidth);
    const RECT window = GetWindowRect();
    const int width = static_cast<int>(window.right - window.left);
    if (width == ideal.cx) {
        return;
    }
    const DWORD style = ::GetWindowStyle(m_hWnd);
    int offset = 0;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the masked bits are compared as a whole.
    // Shrinking from 100 to 60 moves a centred button by 20 and a right-aligned one by 40; a
    // button that grows gets no positive offset and keeps its left edge.
    if ((style & BS_CENTER) == BS_CENTER) {
        offset = (width - ideal.cx) / 2;
    } else if ((style & BS_CENTER) == BS_RIGHT) {
        offset = width - ideal.cx;
    }
    // The window rectangle is in screen coordinates, while SetWindowPos takes a child's position
    // in its parent's client area.
    POINT topLeft{window.left, window.top};
    ::ScreenToClient(GetParent(), &topLeft);
    const int height = static_cast<int>(window.bottom - window.top);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER;
    if (offset > 0) {
        ::SetWindowPos(m_hWnd, nullptr, static_cast<int>(topLeft.x) + offset, static_cast<int>(topLeft.y), ideal.cx,
                       height, flags);
    } else {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, ideal.cx, height, flags | SWP_NOMOVE);
    }
}

bool CLinkButton::OnSetCursor() {
    if (cursor == nullptr) {
        return false;
    }
    SetCursor(cursor);
    return true;
}

LRESULT CLinkButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETCURSOR && OnSetCursor()) {
        return TRUE;
    }
    if (message == WM_ERASEBKGND) {
        // The drawing fills the background.
        return 1;
    }
    if (message == BM_SETSTYLE && (static_cast<DWORD>(wParam) & BS_TYPEMASK) != BS_OWNERDRAW) {
        // The dialog manager passes the default-button style around; taking
        // it (BS_DEFPUSHBUTTON shares a bit with BS_OWNERDRAW) would end the
        // owner drawing, so only an owner-drawn style is applied.
        if (LOWORD(static_cast<std::uintptr_t>(lParam)) != 0) {
            // The style is dropped, but the sender's redraw request in the low word is still
            // honoured.
            InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        return 0;
    }
    if (message == WM_GETDLGCODE) {
        return GetDialogCode(wParam, lParam);
    }
    TrackButtonMessage(m_hWnd, message, hot, ownsIcon);
    return Tesk::COwnerDrawControl<Tesk::CButton>::WindowProc(message, wParam, lParam);
}

LRESULT CLinkButton::GetDialogCode(WPARAM wParam, LPARAM lParam) {
    LRESULT code = Tesk::COwnerDrawControl<Tesk::CButton>::WindowProc(WM_GETDLGCODE, wParam, lParam);
    const auto answer = static_cast<DWORD>(::SendMessageW(::GetParent(m_hWnd), DM_GETDEFID, 0, 0));
    // Neither bit is added when focus and default state agree. With default identifier 1, a
    // focused button 5 reports DLGC_DEFPUSHBUTTON, and button 1 without the focus reports
    // DLGC_UNDEFPUSHBUTTON.
    const bool isDefault = HIWORD(answer) == DC_HASDEFID && LOWORD(answer) == static_cast<WORD>(::GetDlgCtrlID(m_hWnd));
    const bool focused = ::GetFocus() == m_hWnd;
    if (focused && !isDefault) {
        code |= DLGC_DEFPUSHBUTTON;
    } else if (!focused && isDefault) {
        code |= DLGC_UNDEFPUSHBUTTON;
    }
    return code;
}

void CLinkButton::DrawHighlight(HDC dc, const OxObj::CRect& rect) const {
    // Built before the clip changes, so it sees the caller's clip and not the rounded one. The
    // clip keeps the rectangular gradient out of the corners, and the frame comes last to lie on
    // top of it.
    CClipRegionSaver saver(dc);
    CRgnHolder region;
    region.Attach(CreateRoundRectRgn(rect.left, rect.top, rect.right, rect.bottom, 2, 2));
    SelectClipRgn(dc, region.Get());
    const COLORREF hotLight = GetSysColor(COLOR_HOTLIGHT);
    GradientFillRect(dc, rect, MakeAlphaColour(hotLight, 5), MakeAlphaColour(hotLight, 16), 1);
    FrameRgn(dc, region.Get(), HighlightFrameColour(GetSysColor(COLOR_BTNFACE), hotLight), 1, 1);
}

bool CLinkButton::DrawItem(DRAWITEMSTRUCT* item) {
    Tesk::CPainter* painter = Tesk::PainterOf(item->hDC);
    const OxObj::CRect rect(static_cast<int>(item->rcItem.left), static_cast<int>(item->rcItem.top),
                            static_cast<int>(item->rcItem.right), static_cast<int>(item->rcItem.bottom));
    if (painter == nullptr || rect.IsEmpty()) {
        return painter != nullptr;
    }
    const bool enabled = IsWindowEnabled();
    const COLORREF colour = GetSysColor(!enabled ? COLOR_GRAYTEXT : TextColour == -1 ? COLOR_HOTLIGHT : TextColour);
    painter->FillBackground(item->rcItem);
    OxObj::CRect content = rect;
    if (HoverHighlight) {
        if (hot) {
            DrawHighlight(item->hDC, rect);
        }
        content.Inflate(-2, -2);
    }
    const std::u16string text = NoText ? std::u16string() : GetWindowText();
    // The layout: the picture (when it fits) and the text as one block.
    const OxObj::CSize image = GetImageSize();
    const bool fits = image.cx > 0 && content.Width() - 4 >= image.cx && content.Height() >= image.cy;
    OxObj::CRect area = content;
    OxObj::CSize block(0, 0);
    if (fits) {
        area.Inflate(-4, 0);
        block = image;
        if (!text.empty()) {
            block.cx += 3;
        }
    }
    OxObj::CSize textSize(0, 0);
    if (!text.empty()) {
        textSize = MeasureLinkText(area.Width() - (fits ? image.cx : 0), text);
        block.cx += textSize.cx;
        block.cy = std::max(block.cy, textSize.cy);
    }
    OxObj::CRect imageRect;
    OxObj::CRect textRect;
    if (!area.IsEmpty()) {
        // In a content 100 wide, area runs from 4 to 96. A 16-wide picture and a 50-wide text make
        // a block of 16 + 3 + 50 = 69; placed at the left edge, it gives the picture 4 to 20 and
        // starts the text at 23.
        OxObj::CRect placed;
        if (!AlignRect(area, block, placed, GetButtonAlignFlags(::GetWindowStyle(m_hWnd), false))) {
            OX_INTERNAL_ERROR_AT("LinkButton", 375);
            return true;
        }
        if (fits) {
            const OxObj::CRect column(placed.left, placed.top, placed.left + image.cx, placed.bottom);
            if (!AlignRect(column, image, imageRect, AR_VCENTER)) {
                OX_INTERNAL_ERROR_AT("LinkButton", 377);
                return true;
            }
            placed.left += image.cx + 3;
        }
        if (!text.empty() && !AlignRect(placed, textSize, textRect, AR_VCENTER)) {
            OX_INTERNAL_ERROR_AT("LinkButton", 383);
            return true;
        }
    }
    // A rectangle stays empty when its part has no room or no content, and an empty one skips the
    // drawing. An image list takes precedence over the button's own icon.
    if (!imageRect.IsEmpty()) {
        if (imageList != nullptr) {
            if (enabled) {
                painter->DrawImage(imageList, imageIndex, imageRect.left, imageRect.top);
            } else {
                painter->DrawDisabledImage(imageList, imageIndex, imageRect.left, imageRect.top);
            }
        } else if (auto icon = reinterpret_cast<HICON>(SendMessage(BM_GETIMAGE, IMAGE_ICON))) {
            if (enabled) {
                painter->DrawIcon(icon, imageRect.left, imageRect.top);
            } else {
                DrawDisabledIcon(item->hDC, imageRect.TopLeft(), icon);
            }
        }
    }
    if (!textRect.IsEmpty()) {
        // The same style test as in MeasureLinkText, so the text breaks the way it was measured.
        const bool multiline = (::GetWindowStyle(m_hWnd) & BS_MULTILINE) != 0;
        painter->DrawText(text, ToRect(textRect),
                          multiline ? DT_WORDBREAK | DT_VCENTER : DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER, colour);
    }
    if ((item->itemState & ODS_FOCUS) != 0 && FocusRectangle) {
        painter->DrawFocusRect(RECT{content.left, content.top, content.right - 1, content.bottom - 1});
    }
    return true;
}
