/*
 * Paints owner-drawn buttons and tracks the mouse over them. Messages pass through the tracking
 * first, which keeps the hot flag that painting later reads. Painting draws the frame, measures
 * picture and text as one block, and places that block by the alignment styles. The picture is
 * then cut off one end of the block, and the caption goes into what is left. Measuring and drawing
 * must use the same margins and picture size, or the caption no longer fits the room reserved for
 * it.
 */
#include "Base/Controls/Buttons/ButtonExt.h"

#include "Base/Controls/Layout/OxbelWindowTools.h"

#include "OxObj/Exception.h"

#include <algorithm>

namespace {

RECT ToRect(const OxObj::CRect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

OxObj::CRect FromRect(const RECT& rect) {
    return OxObj::CRect(static_cast<int>(rect.left), static_cast<int>(rect.top), static_cast<int>(rect.right),
                        static_cast<int>(rect.bottom));
}

HICON ButtonIcon(HWND button) { return reinterpret_cast<HICON>(::SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0)); }

void DestroyButtonIcon(HWND button) {
    if (HICON icon = ButtonIcon(button)) {
        ::SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, 0);
        // The button has let go of the icon by now, so it never holds a destroyed handle.
        DestroyIcon(icon);
    }
}

OxObj::CSize MeasureButtonText(HWND button, const std::u16string& text, int width, UINT flags) {
    const SIZE size = Tesk::MeasureWindowText(button, text, width, flags);
    return OxObj::CSize(static_cast<int>(size.cx), static_cast<int>(size.cy));
}

} // namespace

UINT GetButtonAlignFlags(DWORD style, bool measuring) {
    UINT flags = (style & BS_MULTILINE) != 0 ? DT_WORDBREAK : DT_SINGLELINE | DT_END_ELLIPSIS;
    // Alignment doesn't change the size of a text, so measuring needs only the wrapping flags.
    if (measuring) {
        return flags;
    }
    // BS_CENTER is BS_LEFT and BS_RIGHT together (0x100 | 0x200), so the masked value is compared
    // whole: testing for a single bit would take a centred button for a right-aligned one. BS_LEFT
    // or neither bit adds nothing, which means left. The vertical styles below work the same way,
    // with top as the default.
    if ((style & BS_CENTER) == BS_CENTER) {
        flags |= DT_CENTER;
    } else if ((style & BS_CENTER) == BS_RIGHT) {
        flags |= DT_RIGHT;
    }
    if ((style & BS_VCENTER) == BS_VCENTER) {
        flags |= DT_VCENTER;
    } else if ((style & BS_VCENTER) == BS_BOTTOM) {
        flags |= DT_BOTTOM;
    }
    return flags;
}

void DrawDisabledIcon(HDC dc, const OxObj::CPoint& at, HICON icon) {
    if (icon == nullptr) {
        OX_INTERNAL_ERROR_AT("ButtonExt", 386);
        return;
    }
    if (Tesk::CPainter* painter = Tesk::PainterOf(dc)) {
        painter->DrawIcon(icon, at.x, at.y, true);
    }
}

void TrackButtonMessage(HWND button, UINT message, bool& hot, bool ownsIcon) {
    switch (message) {
    case WM_MOUSEMOVE: {
        // One leave request is enough per visit; later moves return here without repainting.
        if (hot) {
            return;
        }
        TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, button, 0};
        // Without a granted request no WM_MOUSELEAVE would come and the button would stay hot, so
        // the flag waits for success.
        if (TrackMouseEvent(&track)) {
            hot = true;
            ::InvalidateRect(button, nullptr, TRUE);
        }
        return;
    }
    case WM_MOUSELEAVE:
        // The leave report uses up the request; clearing the flag lets the next move ask for a new
        // one.
        hot = false;
        ::InvalidateRect(button, nullptr, TRUE);
        return;
    case WM_DESTROY:
        // During WM_DESTROY the window still exists and can be asked for its icon.
        if (ownsIcon) {
            DestroyButtonIcon(button);
        }
        return;
    default:
        return;
    }
}

// A list takes precedence over an icon the button also has. Callers read a zero size as no
// picture.
OxObj::CSize GetButtonImageSize(HWND button, HIMAGELIST list, bool iconNeedsStyle) {
    if (list != nullptr) {
        int cx = 0;
        int cy = 0;
        ImageList_GetIconSize(list, &cx, &cy);
        return OxObj::CSize(cx, cy);
    }
    SIZE size{0, 0};
    if ((!iconNeedsStyle || (::GetWindowStyle(button) & BS_ICON) != 0) && GetIconSize(ButtonIcon(button), &size)) {
        return OxObj::CSize(static_cast<int>(size.cx), static_cast<int>(size.cy));
    }
    return OxObj::CSize(0, 0);
}

CButtonExt::CButtonExt(bool ownsIcon) : ownsIcon(ownsIcon) {}

void CButtonExt::SetImage(HIMAGELIST list, int index) {
    // Only the handle is kept and nothing here destroys the list, so it must outlive its use by
    // the button.
    imageList = list;
    imageIndex = index;
    if (m_hWnd != nullptr) {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

LRESULT CButtonExt::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    TrackButtonMessage(m_hWnd, message, hot, ownsIcon);
    return Tesk::COwnerDrawControl<Tesk::CButton>::WindowProc(message, wParam, lParam);
}

// Only the side of the text that faces the picture gets a gap: the width of an X when they stand
// side by side, half its height when BS_PUSHLIKE stacks them. An X of 7 by 15 gives 7 either way,
// since 15 / 2 rounds down.
CButtonExt::CMargins CButtonExt::GetMargins() const {
    const SIZE x = Tesk::MeasureWindowText(m_hWnd, u"X", 100, DT_SINGLELINE);
    const int width = static_cast<int>(x.cx);
    const int half = static_cast<int>(x.cy) / 2;
    const DWORD style = ::GetWindowStyle(m_hWnd);
    CMargins margins;
    if ((style & BS_PUSHLIKE) != 0) {
        ((style & BS_LEFTTEXT) != 0 ? margins.Bottom : margins.Top) = half;
    } else {
        ((style & BS_LEFTTEXT) != 0 ? margins.Right : margins.Left) = width;
    }
    return margins;
}

OxObj::CSize CButtonExt::GetContentSize(int width, const CMargins& margins) const {
    const DWORD style = ::GetWindowStyle(m_hWnd);
    const UINT measure = GetButtonAlignFlags(style, true);
    const std::u16string text = GetWindowText();
    const OxObj::CSize image = GetButtonImageSize(m_hWnd, imageList, false);
    const bool hasImage = image.cx > 0 && image.cy > 0;
    if (!hasImage) {
        return MeasureButtonText(m_hWnd, text, width, measure);
    }
    if (text.empty()) {
        return image;
    }
    // Stacked, the heights add up and the wider part sets the width: a gap of 7, a text 15 high
    // and a picture 16 high make 38.
    if ((style & BS_PUSHLIKE) != 0) {
        const OxObj::CSize textSize = MeasureButtonText(m_hWnd, text, width, measure);
        return OxObj::CSize(std::max(textSize.cx, image.cx), margins.Top + margins.Bottom + textSize.cy + image.cy);
    }
    // Side by side, the text gets what picture and gap leave. With width 100, gap 7 and a 16 by 16
    // picture that is 77; a text measured as 40 by 15 then makes a block of 63 by 16.
    const int available = width - margins.Left - margins.Right - image.cx;
    // With no room beside the picture the block is the picture alone, and the caption is not
    // drawn.
    if (available < 0) {
        return image;
    }
    const OxObj::CSize textSize = MeasureButtonText(m_hWnd, text, available, measure);
    return OxObj::CSize(margins.Left + margins.Right + textSize.cx + image.cx, std::max(textSize.cy, image.cy));
}

OxObj::CRect CButtonExt::DrawImage(HDC dc, const OxObj::CRect& block) {
    const OxObj::CSize image = GetButtonImageSize(m_hWnd, imageList, false);
    HICON icon = imageList == nullptr ? ButtonIcon(m_hWnd) : nullptr;
    if (image.cx <= 0 || image.cy <= 0 || (imageList == nullptr && icon == nullptr)) {
        return block;
    }
    const DWORD style = ::GetWindowStyle(m_hWnd);
    const bool pushLike = (style & BS_PUSHLIKE) != 0;
    const bool after = (style & BS_LEFTTEXT) != 0;
    // The picture goes to the top when stacked and to the left otherwise; BS_LEFTTEXT moves it to
    // the opposite end.
    const UINT boxFlags =
            pushLike ? (after ? AR_CENTER | AR_BOTTOM : AR_CENTER) : (after ? AR_RIGHT | AR_VCENTER : AR_VCENTER);
    OxObj::CRect box;
    if (!AlignRect(block, image, box, boxFlags)) {
        OX_INTERNAL_ERROR_AT("ButtonExt", 242);
        return block;
    }
    OxObj::CRect text = block;
    // The text keeps the block less the picture. A block from 10 to 73 with a picture 16 wide
    // leaves 26 to 73; DrawItem then takes off the gap of 7, leaving the 40 that were measured.
    if (pushLike) {
        (after ? text.bottom : text.top) += after ? -box.Height() : box.Height();
    } else {
        (after ? text.right : text.left) += after ? -box.Width() : box.Width();
    }
    OxObj::CRect picture;
    if (!AlignRect(box, image, picture, AR_CENTER | AR_VCENTER)) {
        OX_INTERNAL_ERROR_AT("ButtonExt", 251);
        return text;
    }
    // DrawItem has already found a painter for this device context, so it is not checked again.
    Tesk::CPainter* painter = Tesk::PainterOf(dc);
    const bool enabled = IsWindowEnabled();
    if (imageList != nullptr) {
        if (ImageList_GetImageCount(imageList) <= imageIndex || imageIndex < 0) {
            // A picture that cannot be drawn: the button paints itself again.
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        } else if (enabled) {
            painter->DrawImage(imageList, imageIndex, picture.left, picture.top);
        } else {
            painter->DrawDisabledImage(imageList, imageIndex, picture.left, picture.top);
        }
    } else if (enabled) {
        painter->DrawIcon(icon, picture.left, picture.top);
    } else {
        DrawDisabledIcon(dc, picture.TopLeft(), icon);
    }
    if (text.left >= text.right || text.top >= text.bottom) {
        text.SetRectEmpty();
    }
    return text;
}

bool CButtonExt::DrawItem(DRAWITEMSTRUCT* item) {
    if (m_hWnd == nullptr) {
        OX_INTERNAL_ERROR_AT("ButtonExt", 125);
        return false;
    }
    Tesk::CPainter* painter = Tesk::PainterOf(item->hDC);
    if (painter == nullptr) {
        return false;
    }
    UINT state = item->itemState;
    // The hot state comes from the mouse tracking and is merged into the state the frame is drawn
    // with.
    if (hot) {
        state |= ODS_HOTLIGHT;
    }
    // A pressed button shows no focus rectangle.
    if ((state & ODS_SELECTED) != 0) {
        state &= ~ODS_FOCUS;
    }
    const OxObj::CRect rect = FromRect(item->rcItem);
    if (rect.IsEmpty()) {
        return true;
    }
    OxObj::CRect content = FromRect(painter->DrawPushButtonFrame(item->rcItem, state));
    // The focus rectangle sits 2 pixels inside the frame's content and the block 3 further in, so
    // 100 by 30 becomes 96 by 26, then 90 by 20.
    content.Inflate(-2, -2);
    if ((state & ODS_FOCUS) != 0) {
        painter->DrawFocusRect(ToRect(content));
    }
    content.Inflate(-3, -3);
    if (content.IsEmpty()) {
        return true;
    }
    const DWORD style = ::GetWindowStyle(m_hWnd);
    const OxObj::CSize image = GetButtonImageSize(m_hWnd, imageList, false);
    const bool hasImage = image.cx > 0 && image.cy > 0;
    // Margins part the picture from the text; a button without picture
    // keeps its whole width for the text.
    const CMargins margins = hasImage ? GetMargins() : CMargins();
    const OxObj::CSize size = GetContentSize(content.Width(), margins);
    const UINT placing = GetButtonAlignFlags(style, false);
    OxObj::CRect block;
    if (!AlignRect(content, size, block, placing)) {
        OX_INTERNAL_ERROR_AT("ButtonExt", 149);
        return true;
    }
    OxObj::CRect text = DrawImage(item->hDC, block);
    text = OxObj::CRect(text.left + margins.Left, text.top + margins.Top, text.right - margins.Right,
                        text.bottom - margins.Bottom);
    const std::u16string caption = GetWindowText();
    if (!caption.empty() && !text.IsEmpty()) {
        const COLORREF colour = GetSysColor(IsWindowEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
        // The block already stands at the top, middle or bottom of the button. Inside it the
        // caption is centred against the picture, so DT_BOTTOM is dropped.
        painter->DrawText(caption, ToRect(text), (placing & ~DT_BOTTOM) | DT_VCENTER, colour);
    }
    return true;
}
