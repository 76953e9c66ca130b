/*
 * Keeps a chain of modal states, each of which may hold its parent window disabled from Begin to
 * End, and shows the wait cursor while CWaitCursor objects live. The chain runs outwards from the
 * innermost state through m_previous. The chain's head and the cursor count are shared statics
 * without a lock.
 */
#include "Tesk/ModalState.h"

#include "Tesk/App.h"

#include <QApplication>
#include <QCursor>

namespace Tesk {

namespace {

CModalState*& Innermost() {
    static CModalState* innermost = nullptr;
    return innermost;
}

int& WaitCursorCount() {
    static int count = 0;
    return count;
}

} // namespace

CModalState::~CModalState() { End(); }

bool CModalState::Begin(HWND window, HWND parent) {
    if (m_active) {
        return false;
    }
    m_active = true;
    m_window = window;
    m_parent = parent;
    // Only a parent that was enabled is disabled here and enabled again by End, so an inner state
    // on the same parent leaves it disabled for the outer one.
    m_disabledParent = parent != nullptr && ::IsWindowEnabled(parent);
    if (m_disabledParent) {
        ::EnableWindow(parent, FALSE);
    }
    m_previous = Innermost();
    Innermost() = this;
    return true;
}

void CModalState::End() {
    if (!m_active) {
        return;
    }
    m_active = false;
    if (m_disabledParent && ::IsWindow(m_parent)) {
        ::EnableWindow(m_parent, TRUE);
    }
    m_disabledParent = false;
    // States end in any order; the chain skips the one that ended.
    if (Innermost() == this) {
        Innermost() = m_previous;
    } else {
        for (CModalState* state = Innermost(); state != nullptr; state = state->m_previous) {
            if (state->m_previous == this) {
                state->m_previous = m_previous;
                break;
            }
        }
    }
    m_previous = nullptr;
}

CModalState* CModalState::GetCurrent() { return Innermost(); }

CWaitCursor::CWaitCursor() {
    EnsureApplication();
    ++WaitCursorCount();
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

CWaitCursor::~CWaitCursor() {
    --WaitCursorCount();
    QApplication::restoreOverrideCursor();
}

void CWaitCursor::Restore() {
    if (QApplication::overrideCursor() == nullptr || QApplication::overrideCursor()->shape() != Qt::WaitCursor) {
        // This replaces the top override cursor and pushes none, so the destructor's single
        // restore still matches the constructor.
        QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

bool CWaitCursor::IsShown() {
    return WaitCursorCount() > 0 && QApplication::overrideCursor() != nullptr &&
           QApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

} // namespace Tesk
