// File times and calendar times: a FILETIME counts 100-nanosecond units since
// 1 January 1601 UTC; a SYSTEMTIME is a broken-down calendar time (UTC or local).
#pragma once

#include <ctime>

#include "Win/Types.h"

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;     // 1-12
    WORD wDayOfWeek; // 0 Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// The current time in UTC.
void GetSystemTimeAsFileTime(FILETIME* time);
void GetSystemTime(SYSTEMTIME* time);
// The current local time.
void GetLocalTime(SYSTEMTIME* time);

// Between file times and calendar fields (both in the same zone). False for a
// file time of 2^63 or more, or fields outside their ranges (years 1601-30827),
// with ERROR_INVALID_PARAMETER.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);

// Between UTC and local file times, with the zone offset (daylight saving
// included) that holds at that moment in the process's time zone.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);

// Milliseconds since an unspecified start (the system's monotonic clock).
DWORD GetTickCount();
ULONGLONG GetTickCount64();

namespace Win {

// File-time units between 1601-01-01 and 1970-01-01.
constexpr ULONGLONG unixEpochAsFileTime = 116444736000000000ull;

constexpr ULONGLONG FileTimeValue(const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

constexpr FILETIME MakeFileTime(ULONGLONG value) {
    return {static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// A POSIX time (seconds and nanoseconds since 1970 UTC) as a file time;
// times before 1601 give 0.
FILETIME FileTimeFromUnix(std::time_t seconds, long nanoseconds = 0);

} // namespace Win
