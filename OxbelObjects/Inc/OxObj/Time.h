// CTime: a moment as 100-nanosecond units since 1 January 1601 UTC (the
// system's file-time scale), with conversions to and from local calendar time.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Win/SystemTime.h"
#include "Win/Types.h"

namespace OxObj {

// A duration in 100-nanosecond units.
class CTimeSpan {
public:
    static constexpr long long UnitsPerSecond = 10000000LL;
    static constexpr long long UnitsPerDay = 86400LL * UnitsPerSecond;

    constexpr CTimeSpan() = default;
    constexpr explicit CTimeSpan(long long units) : units(units) {}
    constexpr long long GetUnits() const { return units; }
    // Whole days (truncated toward zero).
    constexpr long long GetDays() const { return units / UnitsPerDay; }
    constexpr long long GetTotalSeconds() const { return units / UnitsPerSecond; }

private:
    long long units = 0;
};

class CTime {
public:
    // The current time.
    CTime();
    constexpr explicit CTime(unsigned long long value, int) : value(value) {}
    // A local calendar time; a time that does not convert, or lies before
    // 1601, is an internal error.
    CTime(int year, int month, int day, int hour, int minute, int second, int milliseconds = 0);
    static constexpr CTime FromValue(unsigned long long value) { return CTime(value, 0); }
    static CTime FromFileTime(const FILETIME& utc) { return CTime(Win::FileTimeValue(utc), 0); }

    constexpr unsigned long long GetValue() const { return value; }
    // The UTC file time.
    FILETIME GetFileTime() const { return Win::MakeFileTime(value); }
    // The value as local file time; failure is an internal error.
    void GetAsFileTime(FILETIME& local) const;
    // The local calendar time; failure is an internal error.
    SYSTEMTIME GetLocalTime() const;
    // The local time formatted with strftime conventions (at most 127
    // characters); an empty result is an internal error.
    CUnicodeString UnicodeFormat(const WCHAR* format) const;

    constexpr bool operator==(const CTime& other) const { return value == other.value; }
    constexpr bool operator!=(const CTime& other) const { return value != other.value; }
    constexpr bool operator<(const CTime& other) const { return value < other.value; }
    constexpr CTimeSpan operator-(const CTime& other) const {
        return CTimeSpan(static_cast<long long>(value - other.value));
    }
    constexpr CTime operator+(const CTimeSpan& span) const {
        return CTime(value + static_cast<unsigned long long>(span.GetUnits()), 0);
    }

    // Milliseconds of the system's monotonic clock.
    static DWORD GetTickCount();

private:
    unsigned long long value;
};

inline constexpr CTime ZeroTime = CTime::FromValue(0);

} // namespace OxObj
