// What the tests of the program's dialogs share: waiting for a modal window
// to show and acting on it from inside its own message loop.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>

#include <functional>

#include "Tesk/ModalState.h"

namespace AppTest {

// The window of the innermost modal state, or none.
inline HWND CurrentModal() {
    Tesk::CModalState* state = Tesk::CModalState::GetCurrent();
    return state != nullptr ? state->GetWindow() : nullptr;
}

// Runs the actions on the next modal window other than the one given, once
// it shows.
inline void WhenModal(HWND outer, std::function<void(HWND)> actions, int tries = 300) {
    QTimer::singleShot(5, [=] {
        const HWND window = CurrentModal();
        if (window == nullptr || window == outer) {
            if (tries > 0) {
                WhenModal(outer, actions, tries - 1);
            } else {
                ADD_FAILURE() << "no dialog showed";
            }
            return;
        }
        actions(window);
    });
}

} // namespace AppTest
