// The event log on the system log (syslog): an event source is an identity
// of the log lines; the event type picks the priority (error, warning,
// information).
#pragma once

#include <string>

#include "Win/Types.h"

constexpr WORD EVENTLOG_SUCCESS = 0x0000;
constexpr WORD EVENTLOG_ERROR_TYPE = 0x0001;
constexpr WORD EVENTLOG_WARNING_TYPE = 0x0002;
constexpr WORD EVENTLOG_INFORMATION_TYPE = 0x0004;
constexpr WORD EVENTLOG_AUDIT_SUCCESS = 0x0008;
constexpr WORD EVENTLOG_AUDIT_FAILURE = 0x0010;

// A handle for reports under the source name (the server must be null or
// empty: only the local log exists). Null with ERROR_INVALID_PARAMETER otherwise.
HANDLE RegisterEventSourceW(LPCWSTR server, LPCWSTR source);
BOOL DeregisterEventSource(HANDLE source);

// Writes one event: the strings joined by ": " after "event <id>: ". Category,
// user and raw data are not kept.
BOOL ReportEventW(HANDLE source, WORD type, WORD category, DWORD eventId, void* userSid, WORD stringCount,
                  DWORD dataSize, LPCWSTR* strings, void* data);

namespace Win {

// Writes one event under the source name: type 1 error, 2 warning, 4
// information (others: notice).
bool ReportEvent(const std::u16string& source, WORD type, DWORD eventId, const std::u16string& text);

// The syslog priority (LOG_ERR ...) of an event type.
int EventPriority(WORD type);

// Tests: receives every event (source, priority, line) instead of the system log; null restores it.
using EventLogHook = void (*)(const std::string& source, int priority, const std::string& line);
void SetEventLogHook(EventLogHook hook);

} // namespace Win
