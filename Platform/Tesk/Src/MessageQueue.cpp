// The posted-message queue, the quit state, timers, registered messages and
// the message loop over the window system's event dispatcher.
#include "Tesk/App.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/Window.h"

#include "WindowRegistry.h"

#include "Com/Runtime.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace Tesk {

namespace {

struct CQueue {
    std::mutex Lock;
    std::deque<MSG> Messages;
    std::atomic<bool> QuitPosted{false};
    std::atomic<int> QuitCode{0};
};

CQueue& Queue() {
    static CQueue queue;
    return queue;
}

void WakeUp() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread())) {
        dispatcher->wakeUp();
    }
}

bool Matches(const MSG& message, HWND window, UINT first, UINT last) {
    if (window != nullptr && message.hwnd != window) {
        return false;
    }
    if ((first != 0 || last != 0) && (message.message < first || message.message > last)) {
        return false;
    }
    return true;
}

// The loops that run now, innermost last: keys go to the innermost one's
// PreTranslateMessage.
std::vector<CMessageLoop*>& RunningLoops() {
    static std::vector<CMessageLoop*> loops;
    return loops;
}

struct CTimerKey {
    HWND Window;
    UINT_PTR Id;
    bool operator<(const CTimerKey& other) const {
        return Window != other.Window ? Window < other.Window : Id < other.Id;
    }
};

struct CTimer {
    QTimer* Timer;
    TIMERPROC Procedure;
};

std::map<CTimerKey, CTimer>& Timers() {
    static std::map<CTimerKey, CTimer> timers;
    return timers;
}

// The platform's virtual key of a key event; 0 for keys without one.
WORD VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
    if (keypad) {
        switch (key) {
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        default:
            if (key >= Qt::Key_0 && key <= Qt::Key_9) {
                return static_cast<WORD>(0x60 + (key - Qt::Key_0));
            }
        }
    }
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<WORD>(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    }
    switch (key) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    default:
        return 0;
    }
}

// Key presses reach the program's PreTranslateMessage as WM_KEYDOWN (and
// F1 first as WM_KEYF1) before the widget sees them.
class CKeyFilter : public QObject {
public:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride) {
            // A new key from the window system: whatever travelled before has arrived.
            m_lastEvent = nullptr;
            return false;
        }
        if (event->type() != QEvent::KeyPress || !target->isWidgetType()) {
            return false;
        }
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        auto* widget = static_cast<QWidget*>(target);
        if (IsPassedOn(*keyEvent, widget)) {
            return false;
        }
        m_lastEvent = event;
        m_lastTarget = widget;
        m_lastTimestamp = keyEvent->timestamp();
        WORD key = VirtualKeyOf(*keyEvent);
        if (key == 0) {
            return false;
        }
        CMessageLoop* loop = RunningLoops().empty() ? GetApp() : RunningLoops().back();
        HWND window = Detail::HandleOf(static_cast<QWidget*>(target), true);
        Qt::KeyboardModifiers& current = Detail::KeyModifiersOfCurrentEvent();
        const Qt::KeyboardModifiers saved = current;
        current = keyEvent->modifiers();
        struct CRestore {
            Qt::KeyboardModifiers& Current;
            Qt::KeyboardModifiers Saved;
            ~CRestore() { Current = Saved; }
        } restore{current, saved};
        const bool alt = (keyEvent->modifiers() & Qt::AltModifier) != 0;
        bool handled = false;
        Detail::CallGuarded([&] {
            MSG down{window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1, GetTickCount()};
            // The window the key went to and its parents see it first.
            for (HWND each = window; each != nullptr && !handled; each = ::GetParent(each)) {
                if (CWindow* object = CWindow::FromHandle(each)) {
                    handled = object->PreTranslateMessage(down);
                }
            }
            if (loop == nullptr) {
                return;
            }
            if (!handled && key == VK_F1) {
                MSG help{window, WM_KEYF1, 0, 0, GetTickCount()};
                handled = loop->PreTranslateMessage(help);
            }
            if (!handled) {
                handled = loop->PreTranslateMessage(down);
            }
        });
        return handled;
    }

private:
    // A key the receiver ignored travels on to its parents as the same
    // event; it is translated once, at its first receiver. The window system
    // hands every key in one event object at one address, so the address
    // alone does not tell a new key from a travelling one: a travelling key
    // goes to a parent of the last receiver, never to that receiver again.
    bool IsPassedOn(const QKeyEvent& event, QWidget* widget) const {
        return &event == m_lastEvent && event.timestamp() == m_lastTimestamp && m_lastTarget != nullptr &&
               widget != m_lastTarget && widget->isAncestorOf(m_lastTarget);
    }

    const QEvent* m_lastEvent = nullptr;
    QPointer<QWidget> m_lastTarget;
    quint64 m_lastTimestamp = 0;
};

void InstallKeyFilter() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        static CKeyFilter filter;
        QCoreApplication::instance()->installEventFilter(&filter);
    }
}

// Calls from other processes to the class objects this thread serves arrive
// on the COM descriptor; the window system's dispatcher watches it beside its
// own events, so every loop of the thread (ours, modal dialogs, message boxes)
// serves them. Calls are not served inside a call: the notifier is off while
// one runs, and the rest wait for its end.
void WatchPendingCalls() {
    static thread_local QPointer<QSocketNotifier> notifier;
    static thread_local int watched = -1;
    const int descriptor = Com::GetPendingCallsDescriptor();
    if (descriptor == watched && (descriptor < 0 || notifier != nullptr)) {
        return;
    }
    delete notifier.data();
    watched = descriptor;
    if (descriptor < 0) {
        return;
    }
    auto* created = new QSocketNotifier(descriptor, QSocketNotifier::Read);
    QObject::connect(created, &QSocketNotifier::activated, created, [created] {
        created->setEnabled(false);
        struct CEnableAgain {
            QSocketNotifier* Notifier;
            ~CEnableAgain() { Notifier->setEnabled(true); }
        } enableAgain{created};
        Com::ProcessPendingCalls();
    });
    notifier = created;
}

// The descriptors that modules asked the loops to watch, with their
// handlers; each gets its notifier once the window system's dispatcher runs.
struct CWatchedDescriptor {
    void (*Handler)() = nullptr;
    QPointer<QSocketNotifier> Notifier;
};

std::map<int, CWatchedDescriptor>& WatchedDescriptors() {
    static std::map<int, CWatchedDescriptor> watched;
    return watched;
}

void WatchRequestedDescriptors() {
    for (auto& [descriptor, watch] : WatchedDescriptors()) {
        if (watch.Notifier != nullptr) {
            continue;
        }
        auto* created = new QSocketNotifier(descriptor, QSocketNotifier::Read);
        const int watchedDescriptor = descriptor;
        QObject::connect(created, &QSocketNotifier::activated, created, [watchedDescriptor] {
            auto found = WatchedDescriptors().find(watchedDescriptor);
            if (found == WatchedDescriptors().end() || found->second.Handler == nullptr) {
                return;
            }
            void (*handler)() = found->second.Handler;
            // An exception of the handler is raised again in the loop that runs, outside Qt.
            Detail::CallGuarded([handler] { handler(); });
        });
        watch.Notifier = created;
    }
}

// Processes window-system events; true when some were processed.
bool ProcessWindowSystemEvents(bool wait, bool paintOnly) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) {
        return false;
    }
    WatchPendingCalls();
    WatchRequestedDescriptors();
    QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
    if (paintOnly) {
        flags |= QEventLoop::ExcludeUserInputEvents;
    }
    if (wait) {
        flags |= QEventLoop::WaitForMoreEvents;
    }
    bool processed = dispatcher->processEvents(flags);
    // Widgets of destroyed windows go away here, outside their own handlers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Detail::RethrowDeferredException();
    return processed;
}

} // namespace

bool PeekMessage(MSG& message, HWND window, UINT filterFirst, UINT filterLast) {
    CQueue& queue = Queue();
    std::lock_guard<std::mutex> guard(queue.Lock);
    for (auto it = queue.Messages.begin(); it != queue.Messages.end(); ++it) {
        if (Matches(*it, window, filterFirst, filterLast)) {
            message = *it;
            queue.Messages.erase(it);
            return true;
        }
    }
    return false;
}

LRESULT DispatchMessage(const MSG& message) {
    if (message.message == WM_TIMER && message.lParam != 0) {
        auto procedure = reinterpret_cast<TIMERPROC>(message.lParam);
        procedure(message.hwnd, WM_TIMER, message.wParam, GetTickCount());
        return 0;
    }
    if (message.hwnd == nullptr) {
        return 0;
    }
    return ::SendMessageW(message.hwnd, message.message, message.wParam, message.lParam);
}

bool PumpMessages(HWND window, UINT filterFirst, UINT filterLast) {
    EnsureApplication();
    const bool paintOnly = filterFirst == WM_PAINT && filterLast == WM_PAINT;
    ProcessWindowSystemEvents(false, paintOnly);
    if (!paintOnly) {
        MSG message;
        // Only what is queued now: messages posted while dispatching wait for the next pump.
        size_t pending = 0;
        {
            std::lock_guard<std::mutex> guard(Queue().Lock);
            pending = Queue().Messages.size();
        }
        while (pending-- > 0 && !IsQuitPosted() && PeekMessage(message, window, filterFirst, filterLast)) {
            CMessageLoop* loop = RunningLoops().empty() ? GetApp() : RunningLoops().back();
            if (loop == nullptr || !loop->PreTranslateMessage(message)) {
                DispatchMessage(message);
            }
        }
    }
    return !IsQuitPosted();
}

int CMessageLoop::DoMessageLoop() {
    EnsureApplication();
    InstallKeyFilter();
    RunningLoops().push_back(this);
    struct CPop {
        ~CPop() { RunningLoops().pop_back(); }
    } pop;

    LONG idleCount = 0;
    bool idle = true;
    while (Continue()) {
        const bool processed = ProcessWindowSystemEvents(false, false);
        if (!Continue()) {
            break;
        }
        MSG message;
        if (PeekMessage(message)) {
            if (!PreTranslateMessage(message)) {
                DispatchMessage(message);
            }
            idle = true;
            idleCount = 0;
            continue;
        }
        if (processed) {
            // Input and other window-system events restart the idle work.
            idle = true;
            idleCount = 0;
        }
        if (idle) {
            if (!OnIdle(idleCount++)) {
                idle = false;
            }
            continue;
        }
        ProcessWindowSystemEvents(true, false);
    }
    return IsQuitPosted() ? GetQuitCode() : 0;
}

bool CMessageLoop::Continue() { return !IsQuitPosted(); }

bool CMessageLoop::PreTranslateMessage(MSG& message) {
    CWinApp* app = GetApp();
    if (app != nullptr && static_cast<CMessageLoop*>(app) != this) {
        return app->PreTranslateMessage(message);
    }
    return false;
}

bool CMessageLoop::OnIdle(LONG idleCount) {
    CWinApp* app = GetApp();
    if (app != nullptr && static_cast<CMessageLoop*>(app) != this) {
        return app->OnIdle(idleCount);
    }
    return false;
}

void WatchDescriptor(int descriptor, void (*handler)()) {
    if (descriptor < 0) {
        return;
    }
    auto& watched = WatchedDescriptors();
    auto found = watched.find(descriptor);
    if (handler == nullptr) {
        if (found != watched.end()) {
            delete found->second.Notifier.data();
            watched.erase(found);
        }
        return;
    }
    watched[descriptor].Handler = handler;
    // A loop that waits now should take the new descriptor into its wait.
    WakeUp();
}

bool IsQuitPosted() { return Queue().QuitPosted.load(); }

int GetQuitCode() { return Queue().QuitCode.load(); }

void ResetMessageQueue() {
    CQueue& queue = Queue();
    std::lock_guard<std::mutex> guard(queue.Lock);
    queue.Messages.clear();
    queue.QuitPosted = false;
    queue.QuitCode = 0;
}

namespace Detail {

void EnsureKeyFilter() {
    EnsureApplication();
    InstallKeyFilter();
}

void KillWindowTimers(HWND window) {
    for (auto it = Timers().begin(); it != Timers().end();) {
        if (it->first.Window == window) {
            delete it->second.Timer;
            it = Timers().erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Detail

} // namespace Tesk

extern "C" void TeskWatchDescriptor(int descriptor, void (*handler)()) { Tesk::WatchDescriptor(descriptor, handler); }

using namespace Tesk;

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window posts to the thread queue; a dead window gets nothing.
    // Window liveness is read on the user-interface thread only.
    if (window != nullptr && QCoreApplication::instance() != nullptr &&
        QThread::currentThread() == QCoreApplication::instance()->thread() && !IsWindow(window)) {
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> guard(Queue().Lock);
        Queue().Messages.push_back(MSG{window, message, wParam, lParam, GetTickCount()});
    }
    WakeUp();
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    Queue().QuitCode = exitCode;
    Queue().QuitPosted = true;
    WakeUp();
}

UINT RegisterWindowMessageW(const WCHAR* name) {
    static std::mutex lock;
    static std::map<std::u16string, UINT> numbers;
    if (name == nullptr || *name == 0) {
        return 0;
    }
    std::u16string key(name);
    for (char16_t& c : key) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    std::lock_guard<std::mutex> guard(lock);
    auto found = numbers.find(key);
    if (found != numbers.end()) {
        return found->second;
    }
    UINT next = RegisteredMessageFirst + static_cast<UINT>(numbers.size());
    if (next > RegisteredMessageLast) {
        return 0;
    }
    numbers.emplace(key, next);
    return next;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure) {
    EnsureApplication();
    if (window != nullptr && !IsWindow(window)) {
        return 0;
    }
    if (window == nullptr) {
        // Thread timers get identifiers of their own.
        static UINT_PTR lastThreadTimer = 0x7000;
        id = ++lastThreadTimer;
    }
    CTimerKey key{window, id};
    auto found = Timers().find(key);
    QTimer* timer = found != Timers().end() ? found->second.Timer : new QTimer();
    Timers()[key] = CTimer{timer, procedure};
    timer->disconnect();
    timer->setInterval(static_cast<int>(milliseconds));
    QObject::connect(timer, &QTimer::timeout, [key] {
        auto current = Timers().find(key);
        if (current == Timers().end()) {
            return;
        }
        // One WM_TIMER waits at a time, as the platform coalesces them.
        {
            std::lock_guard<std::mutex> guard(Queue().Lock);
            for (const MSG& queued : Queue().Messages) {
                if (queued.message == WM_TIMER && queued.hwnd == key.Window && queued.wParam == key.Id) {
                    return;
                }
            }
            Queue().Messages.push_back(MSG{key.Window, WM_TIMER, key.Id,
                                           reinterpret_cast<LPARAM>(current->second.Procedure), GetTickCount()});
        }
        WakeUp();
    });
    timer->start();
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    auto found = Timers().find(CTimerKey{window, id});
    if (found == Timers().end()) {
        return FALSE;
    }
    delete found->second.Timer;
    Timers().erase(found);
    // A tick already queued is dropped with the timer.
    std::lock_guard<std::mutex> guard(Queue().Lock);
    auto& messages = Queue().Messages;
    for (auto it = messages.begin(); it != messages.end();) {
        it = (it->message == WM_TIMER && it->hwnd == window && it->wParam == id) ? messages.erase(it) : std::next(it);
    }
    return TRUE;
}

DWORD GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                              static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}
