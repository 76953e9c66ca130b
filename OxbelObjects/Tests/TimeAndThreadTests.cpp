// Time values, version strings and per-thread values.
#include <thread>
#include <vector>

#include "InternalErrorProbe.h"
#include "OxObj/File.h"
#include "OxObj/FileSystem.h"
#include "OxObj/ThreadLocal.h"
#include "OxObj/Time.h"
#include "OxObj/VersionInfo.h"
#include "StorageTestSupport.h"

using namespace OxObj;

namespace {

TEST(Time, ValuesCountHundredNanosecondsSince1601) {
    // 1970-01-01 UTC in file-time units, whatever the local zone.
    setenv("TZ", "UTC", 1);
    // The C library reads TZ again only when told to, so the change takes effect here and the
    // constructors below work in UTC.
    tzset();
    CTime epoch(1970, 1, 1, 0, 0, 0);
    // From 1601 to 1970 there are 134774 days; times 86400 seconds and 10,000,000 units this gives
    // the expected number.
    EXPECT_EQ(epoch.GetValue(), 116444736000000000ull);
    CTime later(1970, 1, 2, 0, 0, 1, 500);
    EXPECT_EQ((later - epoch).GetDays(), 1);
    // The last constructor argument is in milliseconds: 500 of them are 5,000,000 units on top of
    // 86401 seconds. GetDays above drops that remainder.
    EXPECT_EQ((later - epoch).GetUnits(), 86401LL * 10000000LL + 5000000LL);
    EXPECT_EQ(later.UnicodeFormat(u"%Y-%m-%d %H:%M:%S"), u"1970-01-02 00:00:01");
    EXPECT_EQ(ZeroTime.GetValue(), 0ull);
    unsetenv("TZ");
    tzset();
}

TEST(Time, NowFormatsAndBadFormatsAreInternalErrors) {
    CTime now;
    EXPECT_GT(now.GetValue(), CTime(2020, 1, 1, 0, 0, 0).GetValue());
    EXPECT_EQ(now.UnicodeFormat(u"%H:%M:%S").Length(), 8);
    EXPECT_TRUE(StringsTest::ProbeInternalError([&] { now.UnicodeFormat(u""); }).raised);
    // A full day before the count's origin, so no local zone offset can move it into the valid
    // range.
    EXPECT_TRUE(StringsTest::ProbeInternalError([] { CTime(1600, 12, 31, 0, 0, 0); }).raised);
}

class VersionInfoTest : public StorageTest::CStorageTest {};

TEST_F(VersionInfoTest, StringsOfTheBlockOrEmpty) {
    CVersionInfo program(FileSystem::GetEXEFileName());
    EXPECT_TRUE(program.IsPresent());
    EXPECT_EQ(program.GetString(u"MessageHandler"), u"MESSAGEBOX");
    // Keys are found without regard to case.
    EXPECT_EQ(program.GetString(u"messagehandler"), u"MESSAGEBOX");
    EXPECT_TRUE(program.GetString(u"NoSuchKey").IsEmpty());

    CUnicodeString plain = Scratch("plain.txt");
    // 65001 is the UTF-8 code page. An ordinary file without a block must give empty strings, not
    // an error.
    CFile::WriteANSIText(plain, CUnicodeString(u"no block"), 65001);
    CVersionInfo none(plain);
    EXPECT_FALSE(none.IsPresent());
    EXPECT_TRUE(none.GetString(u"FileDescription").IsEmpty());
}

struct CCounter {
    int value;
    int touched;
};

TEST(ThreadLocal, EachThreadSeesItsOwnZeroedValue) {
    static CThreadLocal<CCounter> counter;
    counter->value = 7;
    std::vector<int> seen(4, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; i++) {
        threads.emplace_back([&seen, i] {
            // Each thread writes only its own element of seen, so no lock is needed, and the
            // static counter needs no capture.
            seen[i] = counter->value; // zero at the thread's first use
            counter->value = 100 + i;
            counter->touched++;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The elements started at -1, so a 0 shows that the thread ran and read a zeroed value.
    EXPECT_EQ(seen, std::vector<int>(4, 0));
    EXPECT_EQ(counter->value, 7);
    // Only the workers increment touched; this thread's copy must not show it.
    EXPECT_EQ(counter->touched, 0);

    static CThreadLocal<int> second;
    EXPECT_EQ(*second, 0);
    // Two objects of one thread must not share storage.
    EXPECT_NE(&*second, &counter->value);
}

} // namespace
