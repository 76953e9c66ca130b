// Tests of special folders, the event log, language ids and time conversions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <syslog.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "TestFolder.h"
#include "Win/Errors.h"
#include "Win/EventLog.h"
#include "Win/Locale.h"
#include "Win/SpecialFolders.h"
#include "Win/SystemTime.h"

namespace {

// Sets environment variables for one test and restores them afterwards.
class CEnvironment {
public:
    // A null value removes the variable. Each call adds an entry, also for a name that was set
    // before.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied before the change, since setenv may invalidate the pointer from
        // getenv. The flag keeps an unset variable apart from an empty one.
        saved.push_back({name, old ? old : "", old != nullptr});
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~CEnvironment() {
        // Going backwards matters when a name was set twice, as XDG_DATA_HOME is in the folder
        // test: the entry saved first is restored last, so the value from before the test remains.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            if (it->present) {
                setenv(it->name.c_str(), it->value.c_str(), 1);
            } else {
                unsetenv(it->name.c_str());
            }
        }
        // The C library keeps the time zone it has read, so it must read TZ again once the
        // variable is restored.
        tzset();
    }

private:
    struct TSaved {
        std::string name, value;
        bool present;
    };
    std::vector<TSaved> saved;
};

// Widens byte by byte, which is right for ASCII text only.
std::u16string U(const std::string& text) { return std::u16string(text.begin(), text.end()); }

} // namespace

TEST(WinSpecialFolders, XdgFoldersByFolderId) {
    CTestFolder home;
    CEnvironment environment;
    environment.Set("HOME", home.Path().c_str());
    // With these variables unset, the answers come from HOME and the file written below, not from
    // the session that runs the tests.
    environment.Set("XDG_DATA_HOME", nullptr);
    environment.Set("XDG_CONFIG_HOME", nullptr);
    environment.Set("XDG_DOCUMENTS_DIR", nullptr);
    environment.Set("XDG_DESKTOP_DIR", nullptr);
    environment.Set("XDG_PICTURES_DIR", nullptr);
    // The stream below creates the file but not its folder.
    mkdir((home / ".config").c_str(), 0700);
    std::ofstream(home / ".config/user-dirs.dirs") << "# written by xdg-user-dirs\n"
                                                   << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                   << "XDG_PICTURES_DIR=\"/srv/pictures/\"\n";
    // $HOME is expanded and the slash at the end of the pictures entry is dropped. The desktop has
    // no entry in the file, so it falls back to the folder Desktop in the home.
    struct Case {
        int folder;
        std::string path;
    } cases[] = {
            {CSIDL_PERSONAL, home / "Dokumente"},
            {CSIDL_MYPICTURES, "/srv/pictures"},
            {CSIDL_DESKTOPDIRECTORY, home / "Desktop"},
            {CSIDL_APPDATA, home / ".local/share"},
            {CSIDL_LOCAL_APPDATA, home / ".local/share"},
            {CSIDL_COMMON_APPDATA, home / ".local/share"},
            {CSIDL_PROFILE, home.Path()},
            {CSIDL_WINDOWS, "/usr"},
    };
    for (const Case& c : cases) {
        std::string path;
        // The call succeeds for folders that do not exist: nothing here has created Dokumente.
        EXPECT_TRUE(Win::GetSpecialFolderPath(c.folder, false, path)) << c.folder;
        EXPECT_EQ(path, c.path) << c.folder;
    }
    // Set only after the loop, whose cases expect the default .local/share.
    environment.Set("XDG_DATA_HOME", (home / "data").c_str());
    WCHAR buffer[MAX_PATH];
    // S_FALSE still fills in the path; it only says that the folder is missing. With the create
    // flag below, the same request makes the folder and gives S_OK.
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, buffer), S_FALSE); // not there yet
    EXPECT_EQ(std::u16string(buffer), U(home / "data"));
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, buffer), S_OK);
    struct stat info;
    EXPECT_EQ(stat((home / "data").c_str(), &info), 0);
    const int recycleBin = 0x000A;
    EXPECT_EQ(SHGetFolderPathW(nullptr, recycleBin, nullptr, 0, buffer), E_INVALIDARG);
    // The buffer still held the path of the call before, so this shows that a refusal empties it.
    EXPECT_EQ(buffer[0], 0);
}

namespace {

struct TEvent {
    std::string source;
    int priority;
    std::string line;
};
// The hook gets no context argument, so it can only hand its events to the test through a variable
// outside both.
std::vector<TEvent> events;

void CollectEvent(const std::string& source, int priority, const std::string& line) {
    events.push_back({source, priority, line});
}

} // namespace

TEST(WinEventLog, EventsGoToTheSystemLogWithTheirPriority) {
    // The list outlives the test, so a repeated run in the same process would otherwise count the
    // old events too.
    events.clear();
    Win::SetEventLogHook(CollectEvent);
    EXPECT_TRUE(Win::ReportEvent(u"Zentu PDF Calvex 3.0", EVENTLOG_ERROR_TYPE, 1, u"Disk full"));
    HANDLE source = RegisterEventSourceW(nullptr, u"Calvex");
    ASSERT_NE(source, nullptr);
    LPCWSTR strings[] = {u"Caption", u"Text"};
    // The event number is 7 and two strings are passed, which are joined to "event 7: Caption:
    // Text". The next call passes a count of 1 and so uses the caption alone.
    EXPECT_TRUE(ReportEventW(source, EVENTLOG_WARNING_TYPE, 0, 7, nullptr, 2, 0, strings, nullptr));
    EXPECT_TRUE(ReportEventW(source, EVENTLOG_INFORMATION_TYPE, 0, 1, nullptr, 1, 0, strings, nullptr));
    EXPECT_TRUE(DeregisterEventSource(source));
    // A source that was deregistered no longer reports, which is why three events are expected
    // below and not four.
    EXPECT_FALSE(ReportEventW(source, EVENTLOG_INFORMATION_TYPE, 0, 1, nullptr, 1, 0, strings, nullptr));
    // A source on another computer is refused.
    EXPECT_EQ(RegisterEventSourceW(u"\\\\server", u"Calvex"), nullptr);
    // Without this, events of later tests in the process would still go to the list.
    Win::SetEventLogHook(nullptr);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].source, "Zentu PDF Calvex 3.0");
    EXPECT_EQ(events[0].priority, LOG_ERR);
    EXPECT_EQ(events[0].line, "event 1: Disk full");
    EXPECT_EQ(events[1].priority, LOG_WARNING);
    EXPECT_EQ(events[1].line, "event 7: Caption: Text");
    EXPECT_EQ(events[2].priority, LOG_INFO);
}

TEST(WinLocale, LanguageIdsOfLocaleNames) {
    // An id holds the language in its low ten bits and the variant above them: 0x0C07 is variant 3
    // of language 7. A language alone gets variant 1, as "cs" does, and an unknown one gives
    // 0x0400. The modifier "latin" changes the id, "euro" does not.
    struct Case {
        const char* name;
        LANGID id;
    } cases[] = {
            {"C", 0x0409},           {"POSIX", 0x0409},       {"", 0x0409},
            {"en_US.UTF-8", 0x0409}, {"en_GB", 0x0809},       {"de_DE.UTF-8", 0x0407},
            {"de_AT@euro", 0x0C07},  {"fr_CA", 0x0C0C},       {"ru_RU.KOI8-R", 0x0419},
            {"pt_BR", 0x0416},       {"pt_PT", 0x0816},       {"zh_CN.GB18030", 0x0804},
            {"zh_TW", 0x0404},       {"sr_RS@latin", 0x081A}, {"ja_JP.eucJP", 0x0411},
            {"cs", 0x0405},          {"xx_YY", 0x0400},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Win::LanguageIdFromLocaleName(c.name), c.id) << c.name;
    }
    CEnvironment environment;
    environment.Set("LC_ALL", nullptr);
    // With LC_ALL unset, LC_MESSAGES goes before LANG, so the answer is Hungarian and not German.
    environment.Set("LC_MESSAGES", "hu_HU.UTF-8");
    environment.Set("LANG", "de_DE.UTF-8");
    EXPECT_EQ(GetUserDefaultLangID(), 0x040E);
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), 0x0E);
    // 3 shifted left by ten bits is 0x0C00, and with 0x0C added it is the id of fr_CA above.
    EXPECT_EQ(MAKELANGID(0x0C, 3), 0x0C0C);
}

TEST(WinLocale, LocaleNamesOfLanguageIds) {
    // 0x041A, 0x081A and 0x0C1A share the language number 0x1A, so the variant alone tells
    // Croatian from Serbian and its two scripts. Ids without a known language give an empty name.
    struct Case {
        LANGID id;
        const char* name;
    } cases[] = {
            {0x0409, "en_US"}, {0x0809, "en_GB"}, {0x0407, "de_DE"}, {0x0C07, "de_AT"}, {0x0416, "pt_BR"},
            {0x0816, "pt_PT"}, {0x0405, "cs_CZ"}, {0x041A, "hr_HR"}, {0x0C1A, "sr_RS"}, {0x081A, "sr_RS@latin"},
            {0x0414, "nb_NO"}, {0x0814, "nn_NO"}, {0x0804, "zh_CN"}, {0x0411, "ja_JP"}, {0x0415, "pl_PL"},
            {0x0400, ""},      {0x0477, ""},      {0x1007, "de_LU"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Win::LocaleNameFromLanguageId(c.id), c.name) << std::hex << c.id;
    }
    // Each name reads back as its id.
    for (LANGID id : {0x0409, 0x0C0C, 0x0419, 0x0404, 0x081A}) {
        EXPECT_EQ(Win::LanguageIdFromLocaleName(Win::LocaleNameFromLanguageId(id)), id) << std::hex << id;
    }
}

TEST(WinTime, FileTimesAndCalendarFields) {
    // Values count steps of 100 nanoseconds from the start of 1601. The third field is the
    // weekday, with Sunday as 0. The last case lies before 1970, the one above it on the leap day
    // of 2000.
    struct Case {
        SYSTEMTIME fields;
        ULONGLONG value;
    } cases[] = {
            {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
            {{1970, 1, 4, 1, 0, 0, 0, 0}, Win::unixEpochAsFileTime},
            {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000ull},
            {{1900, 12, 1, 31, 23, 59, 59, 999}, 94670207999990000ull},
    };
    for (const Case& c : cases) {
        FILETIME time;
        ASSERT_TRUE(SystemTimeToFileTime(&c.fields, &time)) << c.value;
        EXPECT_EQ(Win::FileTimeValue(time), c.value);
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&time, &back));
        // The comparison takes in the weekday, which the conversion back has to work out from the
        // date. The record is eight WORDs without padding, so comparing bytes is exact.
        EXPECT_EQ(std::memcmp(&back, &c.fields, sizeof back), 0) << c.value;
    }
    SYSTEMTIME february30 = {2001, 2, 0, 30, 0, 0, 0, 0};
    FILETIME time;
    EXPECT_FALSE(SystemTimeToFileTime(&february30, &time));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A value with the top bit set is refused.
    FILETIME tooLarge = Win::MakeFileTime(0x8000000000000000ull);
    SYSTEMTIME fields;
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &fields));

    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULONGLONG unixNow = (Win::FileTimeValue(now) - Win::unixEpochAsFileTime) / 10000000;
    // The two clocks are read one after the other and cut to whole seconds, so a second may pass
    // between them.
    EXPECT_LE(static_cast<std::time_t>(unixNow) - std::time(nullptr), 1);
    EXPECT_GE(static_cast<std::time_t>(unixNow) - std::time(nullptr), -1);
}

TEST(WinTime, LocalTimeFollowsDaylightSavingOfTheDate) {
    CEnvironment environment;
    // The sign is reversed in this notation: CET-1 is one hour ahead of UTC. Summer time runs from
    // the last Sunday in March to the last Sunday in October. The rule is spelled out, so no time
    // zone database is needed.
    environment.Set("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    struct Case {
        SYSTEMTIME utc;
        WORD localHour;
    } cases[] = {
            {{2026, 1, 0, 15, 12, 0, 0, 250}, 13}, // winter: one hour ahead
            {{2026, 7, 0, 15, 12, 0, 0, 250}, 14}, // summer: two hours ahead
    };
    for (const Case& c : cases) {
        FILETIME utc, local, back;
        // The weekday in the cases is 0 although 15 January 2026 is a Thursday: the conversion
        // takes the date from the other fields.
        ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &utc));
        ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
        SYSTEMTIME fields;
        ASSERT_TRUE(FileTimeToSystemTime(&local, &fields));
        // The offset is the one valid on the given date and not today's; otherwise one of the two
        // cases would fail in any season.
        EXPECT_EQ(fields.wHour, c.localHour);
        // Time zone functions of the C library work in whole seconds, so the fraction has to be
        // carried across separately.
        EXPECT_EQ(fields.wMilliseconds, 250);
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
        EXPECT_EQ(Win::FileTimeValue(back), Win::FileTimeValue(utc));
    }
}
