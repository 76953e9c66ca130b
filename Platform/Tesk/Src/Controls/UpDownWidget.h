// The up-down control: two arrow buttons over a value in a range.
#pragma once

#include "Tesk/WinUser.h"

#include "WindowRegistry.h"

#include <QBoxLayout>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <string>

namespace Tesk::Detail {

// Two arrow buttons over a value in a range; with a buddy that shows numbers
// the buddy follows the value.
class CUpDownWidget : public QWidget {
public:
    CUpDownWidget(QWidget* parent, bool horizontal) : QWidget(parent) { Build(horizontal); }

    void Build(bool horizontal) {
        QBoxLayout* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* up = new QToolButton(this);
        auto* down = new QToolButton(this);
        up->setArrowType(horizontal ? Qt::RightArrow : Qt::UpArrow);
        down->setArrowType(horizontal ? Qt::LeftArrow : Qt::DownArrow);
        // A click on an arrow leaves the keyboard focus where it was, for instance in the buddy.
        up->setFocusPolicy(Qt::NoFocus);
        down->setFocusPolicy(Qt::NoFocus);
        // Across, the lower value is on the left; upright, the higher one is on top.
        layout->addWidget(horizontal ? down : up);
        layout->addWidget(horizontal ? up : down);
        QObject::connect(up, &QToolButton::clicked, [this] { Step(+1); });
        QObject::connect(down, &QToolButton::clicked, [this] { Step(-1); });
    }

    // In a range of 0 to 100 at 100, a step of +1 gives 101: with Wrap the value goes on at 0,
    // without it nothing changes and no message is sent.
    void Step(int delta) {
        int next = Position + delta;
        if (next > std::max(Low, High) || next < std::min(Low, High)) {
            if (!Wrap) {
                return;
            }
            next = delta > 0 ? std::min(Low, High) : std::max(Low, High);
        }
        // The value and the buddy's text are set before the parent hears of the step, so its
        // handler finds both up to date.
        SetPosition(next);
        HWND handle = HandleOf(this);
        HWND parent = ::GetParent(handle);
        const UINT message = Horizontal ? WM_HSCROLL : WM_VSCROLL;
        const WORD thumbPosition = 4;
        const WORD position = static_cast<WORD>(Position);
        // The call uses copies of the locals and not the widget, which the parent's handler might
        // destroy.
        CallGuarded([=] {
            ::SendMessageW(parent, message, MAKEWPARAM(thumbPosition, position), reinterpret_cast<LPARAM>(handle));
        });
    }

    // Does not tell the parent; only Step does.
    void SetPosition(int position) {
        Position = std::clamp(position, std::min(Low, High), std::max(Low, High));
        if (SetsBuddyInt && ::IsWindow(Buddy)) {
            // The digits and the minus sign are ASCII, so each char widens directly to UTF-16.
            std::string digits = std::to_string(Position);
            ::SetWindowTextW(Buddy, std::u16string(digits.begin(), digits.end()).c_str());
        }
    }

    // Low may be greater than High; the code takes the smaller and the larger of the two. Changing
    // them does not move Position until the next SetPosition or Step.
    int Low = 0;
    int High = 100;
    int Position = 0;
    bool Wrap = false;
    bool Horizontal = false;
    bool SetsBuddyInt = false;
    HWND Buddy = nullptr;
};

} // namespace Tesk::Detail
