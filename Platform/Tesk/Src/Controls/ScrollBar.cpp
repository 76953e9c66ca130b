/*
 * Runs a QScrollBar behind a window handle and leaves the scrolling to its owner. A user action on
 * the bar goes through a Qt signal to Tell, which sends the parent WM_VSCROLL or WM_HSCROLL; the
 * owner then answers with SetPos or SetState. The bar's value is the owner's position, while its
 * slider position is where the user holds the thumb, and the two differ during a drag. Both
 * setters block the bar's signals, so an answer does not come back as a new message.
 */
#include "Tesk/ScrollBar.h"

#include "Tesk/QtAccess.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace Tesk {

namespace {

// Null for a handle whose widget is not a scroll bar, so the callers test the result.
QScrollBar* BarOf(HWND window) { return qobject_cast<QScrollBar*>(GetWidget(window)); }

// The codes serve both orientations, as the platform's horizontal names share their values.
// SB_ENDSCROLL stands here for an action that sends nothing.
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
        return SB_ENDSCROLL;
    }
}

// SendMessageW returns only after the parent has handled the message, so the owner may already
// have moved the bar by then. The message has 16 bits for the position: 70000 is sent as 65535 and
// -5 as 0. During a drag GetTrackPos gives the full number.
void Tell(QScrollBar* bar, HWND handle, WORD code, int position) {
    HWND parent = GetHandle(bar->parentWidget());
    if (parent == nullptr) {
        return;
    }
    const UINT message = bar->orientation() == Qt::Vertical ? WM_VSCROLL : WM_HSCROLL;
    ::SendMessageW(parent, message, MAKEWPARAM(code, static_cast<WORD>(std::clamp(position, 0, 0xFFFF))),
                   reinterpret_cast<LPARAM>(handle));
}

// A thumb the user drags stays under the mouse while the owner sets the
// bar's position: the track position is the user's until the thumb is let go.
void KeepDraggedThumb(QScrollBar* bar, int track) {
    if (bar->isSliderDown()) {
        bar->setSliderPosition(std::clamp(track, bar->minimum(), bar->maximum()));
    }
}

} // namespace

bool CScrollBar::Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
    QWidget* parentWidget = GetWidget(parent);
    // An object holds one window, so a second Create is refused while the first exists.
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
    // The handlers below capture this handle, so the bar is registered before they are connected.
    HWND handle = RegisterWidget(bar, this, static_cast<int>(id), u"ScrollBar");
    AdoptWindow(handle);
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [bar, handle](int action) {
        const WORD code = CodeOfAction(action);
        // A dragged thumb is told by sliderMoved: without tracking the bar
        // triggers no action for it.
        if (code == SB_ENDSCROLL || code == SB_THUMBTRACK) {
            return;
        }
        // Qt has already moved the slider but not yet the value. With value 10 and a step of 1,
        // track is 11; the slider goes back to 10, and the owner is told 11. Qt then takes the
        // slider position as the value, so without the reset the bar would move by itself.
        const int track = bar->sliderPosition();
        // The request is the owner's to carry out.
        bar->setSliderPosition(bar->value());
        Tell(bar, handle, code, track);
    });
    QObject::connect(bar, &QAbstractSlider::sliderMoved, bar,
                     [bar, handle](int position) { Tell(bar, handle, SB_THUMBTRACK, position); });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar,
                     [bar, handle]() { Tell(bar, handle, SB_THUMBPOSITION, bar->sliderPosition()); });
    bar->setVisible((style & WS_VISIBLE) != 0);
    return true;
}

void CScrollBar::SetState(const CScrollBarState& state) {
    if (QScrollBar* bar = BarOf(m_hWnd)) {
        const QSignalBlocker quiet(bar);
        // The last position is the one that shows the last page: Min 0, Max 99 and Page 10 give 0
        // to 90. A page of 0 counts as 1, and a page longer than the range leaves only Min.
        bar->setRange(state.Min, std::max(state.Min, state.Max - std::max(state.Page, 1) + 1));
        bar->setPageStep(std::max(state.Page, 1));
        const int track = bar->sliderPosition();
        bar->setValue(state.Pos);
        KeepDraggedThumb(bar, track);
        // The page step above is at least 1, so the page as given is kept apart for GetState.
        bar->setProperty("teskPage", state.Page);
    }
}

CScrollBarState CScrollBar::GetState() const {
    CScrollBarState state;
    if (QScrollBar* bar = BarOf(m_hWnd)) {
        state.Min = bar->minimum();
        state.Page = bar->property("teskPage").isValid() ? bar->property("teskPage").toInt() : bar->pageStep();
        // Undoes the sum of SetState: 90 + 10 - 1 gives 99 again.
        state.Max = bar->maximum() + std::max(state.Page, 1) - 1;
        state.Pos = bar->value();
    }
    return state;
}

void CScrollBar::SetPos(int position) {
    if (QScrollBar* bar = BarOf(m_hWnd)) {
        // With the slider held down, setValue and setSliderPosition emit sliderMoved, which would
        // send SB_THUMBTRACK from inside the owner's own handler.
        const QSignalBlocker quiet(bar);
        // Read first, since setValue moves the slider along with the value.
        const int track = bar->sliderPosition();
        bar->setValue(position);
        KeepDraggedThumb(bar, track);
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

namespace Tesk {

bool CScrollBar::IsTracking() const {
    QScrollBar* bar = BarOf(m_hWnd);
    return bar != nullptr && bar->isSliderDown();
}

} // namespace Tesk

namespace Tesk {

// In global coordinates; all zero without a bar. The option is filled by hand because the bar's
// own initStyleOption is protected.
RECT CScrollBar::GetThumbRect() const {
    QScrollBar* bar = BarOf(m_hWnd);
    if (bar == nullptr) {
        return RECT{0, 0, 0, 0};
    }
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal) {
        // initFrom does not set this flag, and styles read it to tell the direction.
        option.state |= QStyle::State_Horizontal;
    }
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QPoint topLeft = bar->mapToGlobal(thumb.topLeft());
    // Right and bottom lie just past the thumb: left 100 and width 20 give right 120.
    return RECT{topLeft.x(), topLeft.y(), topLeft.x() + thumb.width(), topLeft.y() + thumb.height()};
}

} // namespace Tesk
