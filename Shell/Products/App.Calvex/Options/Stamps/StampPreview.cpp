/*
 * Sizes a stamp block and paints it, scaled, into a static control. MeasureStampBlock leaves the
 * block with exactly one rectangle, which GetStampLayout demands; PlanStampPreview turns that
 * layout into pixel rectangles, and Paint draws from the plan, border first and text last. The
 * control holds only a pointer to the block, so code that edits the block has to measure it again
 * and then call Repaint. The geometry and colour functions keep no state of their own.
 */
#include "Options/Stamps/StampPreview.h"

#include "OxObj/Exception.h"
#include "Options/Stamps/PdfStamps.h"
#include "Base/Application/StartupMessages.h"

#include <algorithm>

namespace {

// C++ division cuts towards zero, so a remainder with operands of opposite sign takes one more
// off: -8224 / 65536 is 0 in C++ and -1 here.
int FloorDivide(int value, int divisor) {
    int quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) {
        quotient--;
    }
    return quotient;
}

int Truncated(double value) { return static_cast<int>(value); }

} // namespace

CStampLayout GetStampLayout(const CStampBlock& block) {
    if (block.Rects.Size() != 1) {
        OX_INTERNAL_ERROR();
    }
    CStampLayout layout;
    layout.Box = block.Rects[0];
    layout.Text = layout.Box;
    if ((block.Attributes & SA_Border) != 0) {
        // Half the width and half the height cap the pad, so in a tiny box the text box may shrink
        // to nothing but its edges do not cross: a box 6 high gets a pad of at most 3.
        const int pad = std::min({StampBorderPad, layout.Box.Width() / 2, layout.Box.Height() / 2});
        layout.Text = CStampRect{layout.Box.Left + pad, layout.Box.Top + pad, layout.Box.Right - pad,
                                 layout.Box.Bottom - pad};
    }
    return layout;
}

void MeasureStampBlock(CStampBlock& block) {
    int width = 0;
    int height = 0;
    MeasureStampText(block, width, height);
    // Multiplying before dividing keeps the integer result close: 100 points at a resolution of
    // 200 become 100 * 200 / 72 = 277.
    if (block.Resolution > 0 && block.Resolution != 72) {
        // The block lies on a page of its own resolution; the text is measured in points.
        width = width * block.Resolution / 72;
        height = height * block.Resolution / 72;
    }
    // The old corner is copied out before Rects is emptied. With no rectangle or several, the new
    // one starts from a default CStampRect.
    CStampRect place;
    if (block.Rects.Size() == 1) {
        place = block.Rects[0];
    }
    block.Rects.Empty();
    block.Rects.Add(CStampRect{place.Left, place.Top, place.Left + width, place.Top + height});
}

RECT CentreInRect(const RECT& area, int width, int height) {
    // std::clamp needs a lower bound that is not above the upper one, so an inverted area counts
    // as size 0.
    const int areaWidth = std::max<int>(0, area.right - area.left);
    const int areaHeight = std::max<int>(0, area.bottom - area.top);
    width = std::clamp(width, 0, areaWidth);
    height = std::clamp(height, 0, areaHeight);
    const int left = area.left + (areaWidth - width) / 2;
    const int top = area.top + (areaHeight - height) / 2;
    return RECT{left, top, left + width, top + height};
}

CStampPreviewPlan PlanStampPreview(const RECT& client, const CStampBlock& block) {
    const CStampLayout layout = GetStampLayout(block);
    CStampPreviewPlan plan;
    const int clientWidth = client.right - client.left;
    const int clientHeight = client.bottom - client.top;
    // A twentieth of the client stays free on each side. A 200 x 100 client leaves 180 x 90; a 60
    // x 20 box then gets the scale min(90 / 20, 180 / 60) = 3, and the stamp covers 10,20 to
    // 190,80.
    const RECT area{client.left + clientWidth / 20, client.top + clientHeight / 20, client.right - clientWidth / 20,
                    client.bottom - clientHeight / 20};
    const CStampRect& box = layout.Box;
    // An empty box would divide by zero below; the plan returned here still has ShowsStamp false.
    if (box.Width() <= 0 || box.Height() <= 0 || area.right <= area.left || area.bottom <= area.top) {
        return plan;
    }
    plan.Scale = std::min(static_cast<double>(area.bottom - area.top) / box.Height(),
                          static_cast<double>(area.right - area.left) / box.Width());
    plan.Stamp = CentreInRect(area, Truncated(box.Width() * plan.Scale), Truncated(box.Height() * plan.Scale));
    // Truncation can leave a very flat box without pixels: 1000 x 1 at scale 0.18 has height 0.
    if (plan.Stamp.right <= plan.Stamp.left || plan.Stamp.bottom <= plan.Stamp.top) {
        return plan;
    }
    plan.ShowsStamp = true;
    // GetStampLayout leaves the frame at 1 and the corner at 0, so at scale 3 the frame is 3
    // pixels wide, while the corner stays at its minimum of 2.
    plan.FrameWidth = std::max(1, Truncated(layout.FrameWidth * plan.Scale));
    plan.CornerSize = std::max(2, Truncated(layout.CornerSize * plan.Scale));
    plan.Text = CentreInRect(plan.Stamp, Truncated(layout.Text.Width() * plan.Scale),
                             Truncated(layout.Text.Height() * plan.Scale));
    plan.ShowsText = plan.Text.right > plan.Text.left && plan.Text.bottom > plan.Text.top;
    return plan;
}

COLORREF LightStampColour(COLORREF colour) {
    // A channel of 0 gives 255 - 32 = 223 and 255 stays 255, so the result fits the BYTE.
    const auto light = [](int value) { return static_cast<BYTE>(255 + FloorDivide((value - 255) * 8224, 65536)); };
    return RGB(light(GetRValue(colour)), light(GetGValue(colour)), light(GetBValue(colour)));
}

CStampPreview::~CStampPreview() {
    // The paint handler captures this, so it has to go before the object does.
    if (IsWindow()) {
        Tesk::SetPaintHandler(m_hWnd, nullptr);
    }
}

bool CStampPreview::Attach(HWND control, const CStampBlock* value) {
    // The block is set before the handler, because Paint raises an internal error when it finds
    // none.
    block = value;
    if (!SubclassWindow(control)) {
        return false;
    }
    return Tesk::SetPaintHandler(control, [this](Tesk::CPainter& painter) { Paint(painter); });
}

void CStampPreview::SetBlock(const CStampBlock* value) {
    block = value;
    Repaint();
}

void CStampPreview::Repaint() {
    if (IsWindow()) {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

LRESULT CStampPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONUP || message == WM_LBUTTONDBLCLK) {
        // A click on the preview reaches the owner as the static's click.
        const WORD code = message == WM_LBUTTONUP ? STN_CLICKED : STN_DBLCLK;
        ::SendMessageW(GetParent(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), code),
                       reinterpret_cast<LPARAM>(m_hWnd));
        return 0;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

void CStampPreview::Paint(Tesk::CPainter& painter) {
    const bool enabled = IsWindowEnabled();
    const COLORREF background = enabled ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE);
    if (block == nullptr) {
        OX_INTERNAL_ERROR();
    }
    RECT client = GetClientRect();
    if (block->Text.IsEmpty()) {
        painter.FillRect(client, background);
        const COLORREF colour = enabled ? RGB(255, 0, 0) : GetSysColor(COLOR_GRAYTEXT);
        const OxObj::CUnicodeString prompt =
                textBoxBelow ? MSG_CV_STAMP_NO_TEXT_BELOW.UnicodeStr() : MSG_CV_STAMP_NO_TEXT.UnicodeStr();
        const UINT format = DT_WORDBREAK | DT_CENTER | DT_NOPREFIX;
        const std::u16string text(prompt.Ptr());
        const int height = painter.MeasureTextHeight(text, client.right - client.left, format);
        // Wrapped text is centred vertically by hand: 40 pixels of text in a height of 100 move
        // both edges in by 30. Text taller than the control gives a negative value and spreads
        // evenly past both edges.
        const int shrink = ((client.bottom - client.top) - height) / 2;
        client.top += shrink;
        client.bottom -= shrink;
        painter.DrawText(text, client, format, colour);
        return;
    }
    const CStampPreviewPlan plan = PlanStampPreview(client, *block);
    painter.FillRect(client, background);
    if (!plan.ShowsStamp) {
        return;
    }
    const COLORREF colour = enabled ? static_cast<COLORREF>(block->Color) : GetSysColor(COLOR_GRAYTEXT);
    if ((block->Attributes & SA_Border) != 0) {
        const int corner = plan.CornerSize;
        const int frame = plan.FrameWidth;
        // The border is two filled shapes, the full colour and then the light inside on top of it.
        // Where the frame uses up the whole stamp, the inner shape is skipped and the stamp stays
        // solid.
        painter.FillRoundRect(plan.Stamp, corner, corner, colour);
        const RECT inner{plan.Stamp.left + frame, plan.Stamp.top + frame, plan.Stamp.right - frame,
                         plan.Stamp.bottom - frame};
        if (inner.right > inner.left && inner.bottom > inner.top) {
            painter.FillRoundRect(inner, std::max(0, corner - frame), std::max(0, corner - frame),
                                  LightStampColour(colour));
        }
    }
    Tesk::CFontSpec font;
    font.Face = std::u16string(block->FontName.Ptr());
    // The font follows the scale of the box, so size 12 at scale 3 is 36 pixels high; the minimum
    // of 1 avoids a height of 0.
    font.PixelHeight = std::max(1, static_cast<int>(block->Size * plan.Scale));
    font.Bold = (block->Attributes & SA_Bold) != 0;
    font.Italic = (block->Attributes & SA_Italic) != 0;
    font.Underline = (block->Attributes & SA_Underline) != 0;
    painter.SelectFont(font);
    if (plan.ShowsText) {
        painter.DrawText(std::u16string(block->Text.Ptr()), plan.Text, DT_CENTER | DT_VCENTER | DT_NOPREFIX, colour);
    }
}
