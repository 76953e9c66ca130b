// The time value and its conversions.
#include "OxObj/Time.h"

#include <cwchar>
#include <ctime>

#include "OxObj/Exception.h"

namespace OxObj {

namespace {

// Limit of UnicodeFormat in UTF-16 units: at most 127 are accepted. They take at most 127 * 3 =
// 381 bytes in UTF-8, which fit the buffer of 512 bytes.
constexpr int formatBufferLength = 128;

} // namespace

CTime::CTime() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    value = Win::FileTimeValue(now);
}

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int milliseconds) : value(0) {
    // The 0 is the day of the week, which SystemTimeToFileTime ignores.
    SYSTEMTIME local = {static_cast<WORD>(year),   static_cast<WORD>(month),       0,
                        static_cast<WORD>(day),    static_cast<WORD>(hour),        static_cast<WORD>(minute),
                        static_cast<WORD>(second), static_cast<WORD>(milliseconds)};
    // Tested on the int, since the cast to WORD would turn year 67137 into 1601. On this and the
    // later failures value stays 0.
    if (year < 1601 || year > 30827) {
        OX_INTERNAL_ERROR_AT("Time", 104);
        return;
    }
    FILETIME localFile, utc;
    if (!SystemTimeToFileTime(&local, &localFile)) {
        OX_INTERNAL_ERROR_AT("Time", 111);
        return;
    }
    if (!LocalFileTimeToFileTime(&localFile, &utc)) {
        OX_INTERNAL_ERROR_AT("Time", 126);
        return;
    }
    value = Win::FileTimeValue(utc);
}

void CTime::GetAsFileTime(FILETIME& local) const {
    FILETIME utc = GetFileTime();
    if (!FileTimeToLocalFileTime(&utc, &local)) {
        OX_INTERNAL_ERROR_AT("Time", 249);
    }
}

SYSTEMTIME CTime::GetLocalTime() const {
    FILETIME local;
    GetAsFileTime(local);
    SYSTEMTIME fields = {};
    if (!FileTimeToSystemTime(&local, &fields)) {
        OX_INTERNAL_ERROR_AT("Time", 261);
    }
    return fields;
}

CUnicodeString CTime::UnicodeFormat(const WCHAR* format) const {
    if (!format || !*format) {
        OX_INTERNAL_ERROR_AT("Time", 273);
        return CUnicodeString();
    }
    SYSTEMTIME fields = GetLocalTime();
    std::tm time = {};
    // struct tm counts years from 1900 and months from 0: 2024 becomes 124 and March becomes 2.
    time.tm_year = fields.wYear - 1900;
    time.tm_mon = fields.wMonth - 1;
    time.tm_mday = fields.wDay;
    time.tm_hour = fields.wHour;
    time.tm_min = fields.wMinute;
    time.tm_sec = fields.wSecond;
    time.tm_wday = fields.wDayOfWeek;
    time.tm_yday = 0;
    time.tm_isdst = -1;
    // The run time formats 8-bit text here: the format goes through UTF-8.
    std::string utf8 = CUnicodeString(format).ToUtf8();
    char buffer[formatBufferLength * 4];
    size_t length = std::strftime(buffer, sizeof buffer, utf8.c_str(), &time);
    CUnicodeString text = CUnicodeString::FromUtf8(std::string_view(buffer, length));
    // strftime returns 0 when the text does not fit; an empty result looks the same and is
    // reported too.
    if (length == 0 || text.Length() >= formatBufferLength) {
        OX_INTERNAL_ERROR_AT("Time", 273);
        return CUnicodeString();
    }
    return text;
}

// The leading :: picks the system function; without it the method would call itself. The count is
// in milliseconds and wraps after about 49.7 days.
DWORD CTime::GetTickCount() { return ::GetTickCount(); }

} // namespace OxObj
