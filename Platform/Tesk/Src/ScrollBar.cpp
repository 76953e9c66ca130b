/*
 * Presents a Qt scroll bar as a window whose owner answers scroll requests. User actions become
 * WM_VSCROLL or WM_HSCROLL messages to the parent, which replies by calling SetState or SetPos.
 * Those setters block the bar's signals, and the getters read straight from the Qt widget, giving
 * defaults when there is none.
 */
#include "Tesk/ScrollBar.h"

#include "Tesk/QtAccess.h"

#include <QScrollBar>

#include <algorithm>

namespace Tesk {

namespace {

QScrollBar* BarOf(HWND window) { return qobject_cast<QScrollBar*>(GetWidget(window)); }

WORD CodeOfAction(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        // Other actions end up here; the handler in Create takes this code as nothing to report.
        return SB_ENDSCROLL;
    }
}

// The message has 16 bits for the position, so it is clamped: 70000 goes out as 65535 and -5 as 0.
// GetTrackPos gives the unclamped slider position.
void Tell(QScrollBar* bar, HWND handle, WORD code, int position) {
    HWND parent = GetHandle(bar->parentWidget());
    if (parent == nullptr) {
        return;
    }
    const UINT message = bar->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
    ::SendMessageW(parent, message, MAKEWPARAM(code, static_cast<WORD>(std::clamp(position, 0, 0xFFFF))),
                   reinterpret_cast<LPARAM>(handle));
}

} // namespace

bool CScrollBar::Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
    QWidget* parentWidget = GetWidget(parent);
    if (parentWidget == nullptr || IsWindow()) {
        return false;
    }
    auto* bar = new QScrollBar((style & SBS_VERT) != 0 ? Qt::Vertical : Qt::Horizontal, parentWidget);
    // The owner moves the bar: the value changes only when it sets it.
    bar->setTracking(false);
    bar->setGeometry(rect.left, rect.top, std::max(0, static_cast<int>(rect.right - rect.left)),
                     std::max(0, static_cast<int>(rect.bottom - rect.top)));
    bar->setEnabled((style & WS_DISABLED) == 0);
    bar->setFocusPolicy(Qt::NoFocus);
    HWND handle = RegisterWidget(bar, this, static_cast<int>(id), u"ScrollBar");
    AdoptWindow(handle);
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, handle](int action) {
        const WORD code = CodeOfAction(action);
        if (code == SB_ENDSCROLL) {
            return;
        }
        // Qt has already moved the slider but not yet the value. The proposed place is read before
        // the reset below: a line down from 10 with step 1 reports 11 while the bar stays at 10.
        const int track = bar->sliderPosition();
        if (code != SB_THUMBTRACK) {
            // The request is the owner's to carry out.
            bar->setSliderPosition(bar->value());
        }
        Tell(bar, handle, code, track);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar,
                     [bar, handle]() { Tell(bar, handle, SB_THUMBPOSITION, bar->sliderPosition()); });
    bar->setVisible((style & WS_VISIBLE) != 0);
    return true;
}

void CScrollBar::SetState(const CScrollBarState& state) {
    if (QScrollBar* bar = BarOf(m_hWnd)) {
        const QSignalBlocker quiet(bar);
        // Max is the last unit of the content, while Qt's maximum is the last start position: 0 to
        // 99 with page 10 gives 99 - 10 + 1 = 90. A page larger than the range leaves Min as the
        // only position.
        bar->setRange(state.Min, std::max(state.Min, state.Max - std::max(state.Page, 1) + 1));
        bar->setPageStep(std::max(state.Page, 1));
        bar->setValue(state.Pos);
        // Qt gets a page of at least 1, so the given page is kept apart for GetState to return a 0
        // unchanged.
        bar->setProperty("teskPage", state.Page);
    }
}

CScrollBarState CScrollBar::GetState() const {
    CScrollBarState state;
    if (QScrollBar* bar = BarOf(m_hWnd)) {
        state.Min = bar->minimum();
        state.Page = bar->property("teskPage").isValid() ? bar->property("teskPage").toInt() : bar->pageStep();
        // Reverses SetState's sum, 90 + 10 - 1 = 99, for a page that fits the range.
        state.Max = bar->maximum() + std::max(state.Page, 1) - 1;
        state.Pos = bar->value();
    }
    return state;
}

void CScrollBar::SetPos(int position) {
    if (QScrollBar* bar = BarOf(m_hWnd)) {
        const QSignalBlocker quiet(bar);
        bar->setValue(position);
    }
}

int CScrollBar::GetPos() const {
    QScrollBar* bar = BarOf(m_hWnd);
    return bar != nullptr ? bar->value() : 0;
}

int CScrollBar::GetTrackPos() const {
    QScrollBar* bar = BarOf(m_hWnd);
    return bar != nullptr ? bar->sliderPosition() : 0;
}

bool CScrollBar::IsVertical() const {
    QScrollBar* bar = BarOf(m_hWnd);
    return bar != nullptr && bar->orientation() == Qt::Vertical;
}

} // namespace Tesk
