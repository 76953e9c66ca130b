// The event log on syslog.
#include "Win/EventLog.h"

#include <syslog.h>

#include <atomic>
#include <mutex>
#include <unordered_set>

#include "TextConversion.h"
#include "Win/Errors.h"

namespace {

// Turns Windows event log calls into syslog entries. RegisterEventSourceW hands out a pointer as
// the handle and records it in a set guarded by a mutex; ReportEventW and DeregisterEventSource
// accept only handles found in that set. ReportEventW joins its strings and passes them through
// ReportEvent to Write, which gives the line to the hook when one is set and to syslog otherwise.
std::atomic<Win::EventLogHook> eventLogHook{nullptr};

struct CEventSource {
    std::u16string name;
};

struct CEventState {
    std::mutex mutex;
    std::unordered_set<CEventSource*> sources;
    std::string ident; // syslog keeps the pointer given to openlog
};

CEventState& State() {
    static CEventState* state = new CEventState; // lives to process end
    return *state;
}

void Write(const std::u16string& source, WORD type, const std::string& line) {
    std::string name = Win::Internal::ToUtf8(source);
    int priority = Win::EventPriority(type);
    // The hook takes the place of syslog and runs without the mutex held, so it may itself
    // register or deregister sources.
    if (Win::EventLogHook hook = eventLogHook.load()) {
        hook(name, priority, line);
        return;
    }
    CEventState& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    // openlog and closelog act on state of the whole process; the mutex keeps the name of one
    // source off the line of another.
    state.ident = name;
    openlog(state.ident.c_str(), LOG_PID, LOG_USER);
    // The fixed format keeps percent signs in the text from being read as conversions.
    syslog(priority, "%s", line.c_str());
    closelog();
}

} // namespace

HANDLE RegisterEventSourceW(LPCWSTR server, LPCWSTR source) {
    if ((server && *server) || !source || !*source) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* handle = new CEventSource{source};
    CEventState& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    state.sources.insert(handle);
    return handle;
}

BOOL DeregisterEventSource(HANDLE source) {
    CEventState& state = State();
    std::lock_guard<std::mutex> guard(state.mutex);
    auto* handle = static_cast<CEventSource*>(source);
    // Only the pointer value is compared, so an unknown or already removed handle fails here
    // before anything is dereferenced or deleted.
    if (state.sources.erase(handle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    delete handle;
    return TRUE;
}

BOOL ReportEventW(HANDLE source, WORD type, WORD category, DWORD eventId, void* userSid, WORD stringCount,
                  DWORD dataSize, LPCWSTR* strings, void* data) {
    std::u16string name;
    {
        CEventState& state = State();
        std::lock_guard<std::mutex> guard(state.mutex);
        auto* handle = static_cast<CEventSource*>(source);
        if (state.sources.count(handle) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Copied under the mutex, because DeregisterEventSource may delete the object as soon as
        // it is released.
        name = handle->name;
    }
    std::u16string text;
    // A null string keeps its place: "a", null, "b" become "a: : b".
    for (WORD i = 0; i < stringCount; i++) {
        if (i > 0) {
            text += u": ";
        }
        if (strings && strings[i]) {
            text += strings[i];
        }
    }
    return Win::ReportEvent(name, type, eventId, text) ? TRUE : FALSE;
}

namespace Win {

int EventPriority(WORD type) {
    switch (type) {
    case EVENTLOG_ERROR_TYPE:
    case EVENTLOG_AUDIT_FAILURE:
        return LOG_ERR;
    case EVENTLOG_WARNING_TYPE:
        return LOG_WARNING;
    case EVENTLOG_INFORMATION_TYPE:
    case EVENTLOG_AUDIT_SUCCESS:
        return LOG_INFO;
    default:
        return LOG_NOTICE;
    }
}

bool ReportEvent(const std::u16string& source, WORD type, DWORD eventId, const std::u16string& text) {
    Write(source, type, "event " + std::to_string(eventId) + ": " + Internal::ToUtf8(text));
    return true;
}

void SetEventLogHook(EventLogHook hook) { eventLogHook.store(hook); }

} // namespace Win
