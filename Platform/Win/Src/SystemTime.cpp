// File times, calendar times and the tick count.
#include "Win/SystemTime.h"

#include <time.h>

#include "Win/Errors.h"

namespace {

// A file time counts steps of 100 ns, so ten million make a second and ten thousand a millisecond.
const ULONGLONG unitsPerSecond = 10000000ull;
const ULONGLONG unitsPerMillisecond = 10000ull;
// The largest value that stays positive as a signed 64-bit number, which the signed arithmetic
// below relies on.
const ULONGLONG maxFileTime = 0x7FFFFFFFFFFFFFFFull;

// Days since 1970-01-01 of a proleptic Gregorian date (negative before).
long long DaysFromCivil(long long year, unsigned month, unsigned day) {
    // Years are counted from March, so that a leap day is the last day of its year; January and
    // February belong to the year before.
    year -= month <= 2;
    // An era is 400 years or 146097 days. Subtracting 399 first makes the division round down for
    // negative years.
    long long era = (year >= 0 ? year : year - 399) / 400;
    unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // For 1970-01-01 the year is 1969, era 4, year of era 369 and day of year 306, so the day of
    // era is 135080. Then 4 * 146097 + 135080 - 719468 is 0.
    unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years. Day 0 becomes 719468, which is
// era 4 and day of era 135080, then year of era 369, day of year 306 and month index 10: 1
// January, and the year is raised to 1970.
void CivilFromDays(long long days, long long& year, unsigned& month, unsigned& day) {
    days += 719468;
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<long long>(yearOfEra) + era * 400 + (month <= 2);
}

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table unchecked.
unsigned DaysInMonth(unsigned year, unsigned month) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Seconds since 1970 of a file time (floor), with the remaining units.
long long UnixSeconds(ULONGLONG value, ULONGLONG& remainder) {
    long long units = static_cast<long long>(value) - static_cast<long long>(Win::unixEpochAsFileTime);
    long long seconds = units / static_cast<long long>(unitsPerSecond);
    long long rest = units % static_cast<long long>(unitsPerSecond);
    // Division rounds toward zero, so a moment before 1970 needs a step down: one unit before the
    // epoch gives second -1 with 9999999 units, not second 0 with -1.
    if (rest < 0) {
        rest += unitsPerSecond, seconds--;
    }
    remainder = static_cast<ULONGLONG>(rest);
    return seconds;
}

bool FromUnixSeconds(long long seconds, ULONGLONG remainder, ULONGLONG& value) {
    long long epochSeconds = static_cast<long long>(Win::unixEpochAsFileTime / unitsPerSecond);
    // The lower bound keeps the sum from going negative. The upper one leaves out the last,
    // partial second, so that adding a remainder of less than a second cannot pass maxFileTime.
    if (seconds < -epochSeconds || seconds > static_cast<long long>(maxFileTime / unitsPerSecond) - epochSeconds - 1) {
        return false;
    }
    value = static_cast<ULONGLONG>(seconds + epochSeconds) * unitsPerSecond + remainder;
    return true;
}

// Fails a conversion call: the last error says the argument was out of range.
BOOL InvalidParameter() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// Stores the file time of a moment in Unix seconds and 100 ns units past it;
// a moment a file time cannot hold fails the call.
BOOL DeliverFileTime(long long seconds, ULONGLONG remainder, FILETIME* out) {
    ULONGLONG value;
    if (!FromUnixSeconds(seconds, remainder, value)) {
        return InvalidParameter();
    }
    *out = Win::MakeFileTime(value);
    return TRUE;
}

// The C fields count years from 1900 and months from 0, hence the two additions. Nanoseconds are
// cut, not rounded, so the milliseconds stay at most 999.
void SystemTimeFromUnix(const struct timespec& now, bool local, SYSTEMTIME* out) {
    struct tm fields;
    if (local) {
        localtime_r(&now.tv_sec, &fields);
    } else {
        gmtime_r(&now.tv_sec, &fields);
    }
    out->wYear = static_cast<WORD>(fields.tm_year + 1900);
    out->wMonth = static_cast<WORD>(fields.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(fields.tm_wday);
    out->wDay = static_cast<WORD>(fields.tm_mday);
    out->wHour = static_cast<WORD>(fields.tm_hour);
    out->wMinute = static_cast<WORD>(fields.tm_min);
    out->wSecond = static_cast<WORD>(fields.tm_sec);
    out->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

} // namespace

void GetSystemTimeAsFileTime(FILETIME* time) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    *time = Win::FileTimeFromUnix(now.tv_sec, now.tv_nsec);
}

void GetSystemTime(SYSTEMTIME* time) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    SystemTimeFromUnix(now, false, time);
}

void GetLocalTime(SYSTEMTIME* time) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    SystemTimeFromUnix(now, true, time);
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
    ULONGLONG value = Win::FileTimeValue(*fileTime);
    if (value > maxFileTime) {
        return InvalidParameter();
    }
    ULONGLONG remainder;
    long long seconds = UnixSeconds(value, remainder);
    long long days = seconds / 86400, secondOfDay = seconds % 86400;
    // Second -1 must be 23:59:59 of day -1, so a negative rest borrows a day.
    if (secondOfDay < 0) {
        secondOfDay += 86400, days--;
    }
    long long year;
    unsigned month, day;
    CivilFromDays(days, year, month, day);
    systemTime->wYear = static_cast<WORD>(year);
    systemTime->wMonth = static_cast<WORD>(month);
    systemTime->wDay = static_cast<WORD>(day);
    // Sunday is 0. Day 0 gives 11 % 7 = 4, a Thursday, and day -1 gives 10 % 7 = 3. The remainder
    // is at least -6, so adding 11 keeps the sum positive.
    systemTime->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    systemTime->wHour = static_cast<WORD>(secondOfDay / 3600);
    systemTime->wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    systemTime->wSecond = static_cast<WORD>(secondOfDay % 60);
    systemTime->wMilliseconds = static_cast<WORD>(remainder / unitsPerMillisecond);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime) {
    const SYSTEMTIME& t = *systemTime;
    // The month is tested before DaysInMonth uses it as an index, so the order matters. The day of
    // the week is neither checked nor used.
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
        t.wDay > DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
        t.wMilliseconds > 999) {
        return InvalidParameter();
    }
    long long seconds = DaysFromCivil(t.wYear, t.wMonth, t.wDay) * 86400 + t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
    return DeliverFileTime(seconds, t.wMilliseconds * unitsPerMillisecond, fileTime);
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
    ULONGLONG remainder;
    long long seconds = UnixSeconds(Win::FileTimeValue(*utc), remainder);
    std::time_t moment = static_cast<std::time_t>(seconds);
    struct tm fields;
    if (!localtime_r(&moment, &fields)) {
        return InvalidParameter();
    }
    // tm_gmtoff is the zone's offset east of UTC at that very moment, daylight saving included:
    // 7200 for a zone two hours ahead. The part below a second passes through unchanged.
    return DeliverFileTime(seconds + fields.tm_gmtoff, remainder, local);
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
    ULONGLONG remainder;
    long long localSeconds = UnixSeconds(Win::FileTimeValue(*local), remainder);
    // The offset at the moment those local fields denote (daylight saving
    // decided by the zone's rules for that date).
    std::time_t asUtc = static_cast<std::time_t>(localSeconds);
    struct tm fields;
    // Splitting the local seconds as if they were UTC yields the clock fields without a zone
    // shift. mktime then reads them as local time: 12:00 in a zone two hours ahead becomes 10:00
    // UTC.
    gmtime_r(&asUtc, &fields);
    fields.tm_isdst = -1;
    std::time_t moment = mktime(&fields);
    if (moment == static_cast<std::time_t>(-1) && fields.tm_year + 1900 != 1969) {
        return InvalidParameter();
    }
    return DeliverFileTime(static_cast<long long>(moment), remainder, utc);
}

// Keeps the low 32 bits, so the count starts again at 0 after about 49.7 days; unsigned
// differences stay right across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

ULONGLONG GetTickCount64() {
    struct timespec now;
    // The monotonic clock does not jump when the date is set, so differences between two calls are
    // usable as durations.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<ULONGLONG>(now.tv_sec) * 1000 + static_cast<ULONGLONG>(now.tv_nsec / 1000000);
}

namespace Win {

// There is no way to report failure, so a moment outside the range gives file time 0. Nanoseconds
// are cut to whole units: 250 become 2.
FILETIME FileTimeFromUnix(std::time_t seconds, long nanoseconds) {
    ULONGLONG value;
    if (!FromUnixSeconds(static_cast<long long>(seconds), static_cast<ULONGLONG>(nanoseconds / 100), value)) {
        return MakeFileTime(0);
    }
    return MakeFileTime(value);
}

} // namespace Win
