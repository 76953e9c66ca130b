// One-shot timers served by one system timer: a timer descriptor of the
// thread that drives them.
#include "SharedToolset/Timer.h"

#include <cerrno>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "OxObj/Array.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "Win/Errors.h"
#include "Win/ModuleFiles.h"
#include "Win/ResourceData.h"
#include "Win/SystemTime.h"

namespace {

// A system timer is never set for less than this.
constexpr LONG minimumSystemDelay = 100;
// A system timer that would fire this much later than needed is set again.
constexpr LONG lateTolerance = 100;

LONG Remaining(DWORD due, DWORD now) { return static_cast<LONG>(due - now); }

// The window library and its call that lets every message loop watch a descriptor,
// looked up by name: modules without windows link this toolset too.
const WCHAR* const windowLibraryName = u"Tesk";
const char* const watchDescriptorName = "TeskWatchDescriptor";

} // namespace

// The process-wide list: the latest timer first, the earliest last.
struct CTimerList {
    OxObj::CArray<CTimer*> queue;
    // The current system timer's identifier (0: none) and the tick it is due at.
    DWORD systemTimer = 0;
    DWORD systemTimerDue = 0;
    DWORD lastIdentifier = 0;
    bool inside = false;
    bool creationFailed = false;
    int descriptor = -1;

    static CTimerList& Get() {
        static CTimerList list;
        return list;
    }

    int Find(const CTimer* timer) const {
        for (int i = 0; i < queue.Size(); i++) {
            if (queue[i] == timer) {
                return i;
            }
        }
        return -1;
    }

    bool EnsureDescriptor() {
        if (descriptor < 0) {
            descriptor = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
            if (descriptor >= 0) {
                WatchInMessageLoops(descriptor);
            }
        }
        return descriptor >= 0;
    }

    // The message loops of the window library, when this process has it,
    // run the timers of this module whenever the descriptor fires.
    static void WatchInMessageLoops(int watched) {
        HMODULE windowLibrary = GetModuleHandleW(windowLibraryName);
        if (windowLibrary == nullptr) {
            return;
        }
        using TWatch = void (*)(int, void (*)());
        if (auto watch = reinterpret_cast<TWatch>(Win::GetProcAddress(windowLibrary, watchDescriptorName))) {
            watch(watched, &OnDescriptorReadable);
        }
    }

    static void OnDescriptorReadable() {
        if (!ProcessDueTimers()) {
            // Nothing was due for this list: the descriptor must not stay readable.
            Get().DrainDescriptor();
        }
    }

    void KillSystemTimer() {
        if (systemTimer == 0) {
            return;
        }
        itimerspec off{};
        timerfd_settime(descriptor, 0, &off, nullptr);
        DrainDescriptor();
        systemTimer = 0;
    }

    bool DrainDescriptor() {
        unsigned long long expirations = 0;
        return descriptor >= 0 && read(descriptor, &expirations, sizeof(expirations)) == sizeof(expirations);
    }

    // Sets the system timer; false with the system's code when it cannot.
    bool CreateSystemTimer(LONG delay, int& error) {
        if (!EnsureDescriptor()) {
            error = errno;
            return false;
        }
        itimerspec when{};
        when.it_value.tv_sec = delay / 1000;
        when.it_value.tv_nsec = static_cast<long>(delay % 1000) * 1000000L;
        if (timerfd_settime(descriptor, 0, &when, nullptr) != 0) {
            error = errno;
            return false;
        }
        systemTimer = ++lastIdentifier == 0 ? ++lastIdentifier : lastIdentifier;
        return true;
    }

    void Insert(CTimer* timer, LONG delay, DWORD now) {
        int at = queue.Size();
        while (at > 0 && delay >= Remaining(queue[at - 1]->dueTime, now)) {
            at--;
        }
        queue.InsertAt(at, timer);
    }

    void Reschedule(DWORD now) {
        if (queue.IsEmpty()) {
            KillSystemTimer();
            return;
        }
        LONG elapse = Remaining(queue[queue.Size() - 1]->dueTime, now);
        if (systemTimer != 0) {
            LONG scheduled = Remaining(systemTimerDue, now);
            if (elapse < scheduled - lateTolerance || scheduled < elapse) {
                KillSystemTimer();
            }
            if (systemTimer != 0) {
                return;
            }
        }
        if (creationFailed) {
            return;
        }
        if (elapse <= minimumSystemDelay) {
            elapse = minimumSystemDelay;
        }
        int error = 0;
        if (!CreateSystemTimer(elapse, error)) {
            creationFailed = true;
            if (error == ENOMEM) {
                OxObj::ThrowMemoryException();
            }
            OxObj::GenerateCheckLastError(Win::Win32ErrorFromErrno(error));
            return;
        }
        systemTimerDue = now + static_cast<DWORD>(elapse);
    }

    static void Fire(CTimer* timer) {
        struct CFiringFlag {
            bool& flag;
            explicit CFiringFlag(bool& flag) : flag(flag) { flag = true; }
            ~CFiringFlag() { flag = false; }
        } firing(timer->firing);
        try {
            timer->OnTimer();
        } catch (OxObj::CException* exception) {
            if (!OxObj::IsInsideWarning() && !OxObj::IsInsideStaticPart()) {
                OxObj::Warning(exception);
            }
            exception->Delete();
        }
    }

    void TimerProcedure(DWORD identifier) {
        if (inside || identifier != systemTimer) {
            return;
        }
        // Clears "inside" also when a foreign exception leaves a timer.
        struct CInsideFlag {
            bool& flag;
            explicit CInsideFlag(bool& flag) : flag(flag) { flag = true; }
            ~CInsideFlag() { flag = false; }
        } insideFlag(inside);
        KillSystemTimer();
        DWORD now = GetTickCount();
        try {
            while (!queue.IsEmpty() && Remaining(queue[queue.Size() - 1]->dueTime, now) <= 0) {
                CTimer* due = queue[queue.Size() - 1];
                queue.DeleteAt(queue.Size() - 1);
                Fire(due);
                now = GetTickCount();
            }
        } catch (...) {
            // A foreign exception leaves OnTimer: the timers still waiting keep their system timer.
            Reschedule(GetTickCount());
            throw;
        }
        Reschedule(now);
    }
};

CTimer::~CTimer() {
    try {
        SetTimeout(0);
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
    }
}

void CTimer::SetTimeout(int milliseconds) {
    if (milliseconds < 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    CTimerList& list = CTimerList::Get();
    int at = list.Find(this);
    if (at >= 0) {
        list.queue.DeleteAt(at);
    }
    DWORD now = GetTickCount();
    if (milliseconds > 0) {
        dueTime = now + static_cast<DWORD>(milliseconds);
        list.Insert(this, milliseconds, now);
    }
    if (!list.inside) {
        list.Reschedule(now);
    }
}

bool CTimer::IsScheduled() const { return CTimerList::Get().Find(this) >= 0; }

int GetTimerDescriptor() {
    CTimerList& list = CTimerList::Get();
    list.EnsureDescriptor();
    return list.descriptor;
}

bool ProcessDueTimers() {
    CTimerList& list = CTimerList::Get();
    if (list.systemTimer == 0 || !list.DrainDescriptor()) {
        return false;
    }
    list.TimerProcedure(list.systemTimer);
    return true;
}

bool WaitAndProcessTimers(int timeoutMs) {
    CTimerList& list = CTimerList::Get();
    if (list.systemTimer == 0) {
        return false;
    }
    pollfd watched{list.descriptor, POLLIN, 0};
    int ready;
    do {
        ready = poll(&watched, 1, timeoutMs < 0 ? -1 : timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && ProcessDueTimers();
}

bool IsSystemTimerSet(DWORD* dueTick) {
    CTimerList& list = CTimerList::Get();
    if (dueTick != nullptr) {
        *dueTick = list.systemTimerDue;
    }
    return list.systemTimer != 0;
}

int GetScheduledTimerCount() { return CTimerList::Get().queue.Size(); }
