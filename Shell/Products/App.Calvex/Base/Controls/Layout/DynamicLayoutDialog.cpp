/*
 * Ties the anchored controls, the size grip and the tracking limits to the dialog's life. WM_SIZE
 * recomputes the grip box and the layout before the base class handles the message, and WM_DESTROY
 * empties the control set. Track sizes set before the window exists are only stored, and
 * OnInitDialog applies them.
 */
#include "Base/Controls/Layout/DynamicLayoutDialog.h"

namespace {

// WM_SIZE's size type of a minimised window.
constexpr WPARAM sizeMinimized = 1;

} // namespace

CDynamicLayoutDialog::CDynamicLayoutDialog(const std::u16string& templateName) : CDialog(templateName) {}

CDynamicLayoutDialog::CDynamicLayoutDialog(const Tesk::CDialogTemplate& dialogTemplate) : CDialog(dialogTemplate) {}

bool CDynamicLayoutDialog::SetGripperVisible(bool visible) {
    const bool previous = gripperVisible;
    gripperVisible = visible;
    if (IsWindow()) {
        UpdateGripperBox();
    }
    return previous;
}

void CDynamicLayoutDialog::UpdateGripperBox() {
    const RECT client = GetClientRect();
    const int width = ::GetSystemMetrics(SM_CXVSCROLL);
    const int height = ::GetSystemMetrics(SM_CYHSCROLL);
    // With scroll bars 17 pixels thick, a client area of 600 by 400 gives the box 583, 383, 600,
    // 400. The box is kept up to date even while the grip is hidden.
    gripperBox = OxObj::CRect(static_cast<int>(client.right) - width, static_cast<int>(client.bottom) - height,
                              static_cast<int>(client.right), static_cast<int>(client.bottom));
    const RECT box{gripperBox.left, gripperBox.top, gripperBox.right, gripperBox.bottom};
    ::SetSizeGrip(m_hWnd, gripperVisible ? &box : nullptr);
}

void CDynamicLayoutDialog::ChangeMinTrackSize(SIZE size) {
    MinTrackSize = size;
    if (IsWindow()) {
        ApplyTrackSizes();
    }
}

void CDynamicLayoutDialog::ApplyTrackSizes() { ::SetWindowTrackSize(m_hWnd, &MinTrackSize, &MaxTrackSize); }

RECT CDynamicLayoutDialog::DoRecalcLayout() {
    Controls.Layout();
    return GetClientRect();
}

SIZE CDynamicLayoutDialog::GetMinSize() const { return MinTrackSize; }

bool CDynamicLayoutDialog::OnInitDialog(HWND focus) {
    // Only a size with both parts zero counts as unset; if one part is given, both are kept as
    // they are.
    if (MinTrackSize.cx == 0 && MinTrackSize.cy == 0) {
        const RECT window = GetWindowRect();
        MinTrackSize = SIZE{window.right - window.left, window.bottom - window.top};
    }
    const bool topLevel = (GetWindowStyle(m_hWnd) & WS_CHILD) == 0;
    // This overrides a grip state set earlier, so a derived dialog that wants another one must
    // call SetGripperVisible after this method.
    SetGripperVisible(topLevel);
    ApplyTrackSizes();
    return CDialog::OnInitDialog(focus);
}

LRESULT CDynamicLayoutDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        // A minimised window has an empty client area, which would put the box at negative
        // coordinates, so the last box is kept.
        if (wParam != sizeMinimized) {
            UpdateGripperBox();
        }
        DoRecalcLayout();
        break;
    case WM_DESTROY:
        // A later layout must touch no control of this window.
        Controls.RemoveAll();
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
