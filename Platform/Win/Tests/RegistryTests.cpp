// Tests of the registry over text hives.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "RenameCounter.h"
#include "TestFolder.h"
#include "Win/Errors.h"
#include "Win/Registry.h"
#include "Win/RegistryWriteBatch.h"
#include "Win/TerminationCleanup.h"

namespace {

// Points the registry at a fresh folder and drives it through the key calls and the Win string
// helpers, checking the answers as well as the hive files left on disk. Win::ResetRegistryForTests
// drops what the process has cached, so a read after it proves what the file holds and not what
// memory remembers. Tests that need this close their keys, reset, and open them again. Several
// tests fork or replace a file by hand, because a hive is shared between processes and a writer
// may be stopped halfway.
class RegistryTest : public ::testing::Test {
protected:
    CTestFolder folder;

    void SetUp() override {
        // Set before the reset, so that whatever is looked up from then on finds this test's
        // folder.
        setenv("CALVEX_REGISTRY_DIR", folder.Path().c_str(), 1);
        Win::ResetRegistryForTests();
    }

    void TearDown() override {
        unsetenv("CALVEX_REGISTRY_DIR");
        Win::ResetRegistryForTests();
    }

    // Also serves to open a key that exists, as RegCreateKeyExW does both. A failure is recorded
    // but doesn't stop the test, since ASSERT macros need a function returning void. The caller
    // closes the key.
    HKEY Create(HKEY root, const char16_t* path, DWORD access = KEY_ALL_ACCESS) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr), ERROR_SUCCESS);
        return key;
    }

    // A file that cannot be opened reads as an empty string.
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// Copies the units in the machine's byte order and adds no terminator, so callers append one where
// the stored value should have it.
std::vector<BYTE> Bytes(const std::u16string& units) {
    std::vector<BYTE> data(units.size() * 2);
    std::memcpy(data.data(), units.data(), data.size());
    return data;
}

// Asks for the size with a null buffer first, then for the data with a buffer of that size. The
// status is that of the last call made, so a missing value reports its error without a second
// query.
std::vector<BYTE> Query(HKEY key, const char16_t* name, DWORD& type, LONG& status) {
    DWORD size = 0;
    status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    std::vector<BYTE> data(size);
    if (status == ERROR_SUCCESS) {
        status = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
    }
    return data;
}

} // namespace

TEST_F(RegistryTest, ValuesOfEveryTypeSurviveTheFile) {
    // No two bytes of the number are alike, so a swapped byte order would show: the little-endian
    // bytes 78 56 34 12 must appear in the file as dword:12345678.
    std::uint32_t dword = 0x12345678;
    std::uint64_t qword = 0x0123456789ABCDEFull;
    // Beside ordinary values there are shapes that a text form loses easily: strings without a
    // terminator or with one inside, half a surrogate pair, a number of two bytes, lists with
    // extra terminators and a type without a name. Each must come back with the same type and the
    // same bytes.
    struct Case {
        const char16_t* name;
        DWORD type;
        std::vector<BYTE> data;
    } cases[] = {
            {u"Text", REG_SZ,
             Bytes(u"quote \" back\\slash\nline\r\ttab \u00e9\u0416 \U0001F600" + std::u16string(1, u'\0'))},
            {u"", REG_SZ, Bytes(std::u16string(u"default", 7) + std::u16string(1, u'\0'))},
            {u"Empty", REG_SZ, Bytes(std::u16string(1, u'\0'))},
            {u"Expand", REG_EXPAND_SZ, Bytes(std::u16string(u"%HOME%\\x") + std::u16string(1, u'\0'))},
            {u"Unterminated", REG_SZ, Bytes(u"abc")},
            {u"LoneSurrogate", REG_SZ, Bytes(std::u16string{u'a', char16_t(0xD800), u'b', u'\0'})},
            {u"Control", REG_SZ, Bytes(std::u16string{u'\x01', u'\x7f', u'\0', u'x', u'\0'})},
            {u"Count", REG_DWORD,
             std::vector<BYTE>(reinterpret_cast<BYTE*>(&dword), reinterpret_cast<BYTE*>(&dword) + 4)},
            {u"Big", REG_QWORD,
             std::vector<BYTE>(reinterpret_cast<BYTE*>(&qword), reinterpret_cast<BYTE*>(&qword) + 8)},
            {u"ShortNumber", REG_DWORD, {1, 2}},
            {u"Bytes", REG_BINARY, {0x00, 0x7f, 0x80, 0xff}},
            {u"NoBytes", REG_BINARY, {}},
            {u"List", REG_MULTI_SZ, Bytes(std::u16string(u"a\0b c\0\0", 7))},
            {u"EmptyList", REG_MULTI_SZ, Bytes(std::u16string(1, u'\0'))},
            {u"OddList", REG_MULTI_SZ, Bytes(std::u16string(u"a\0\0\0", 4))},
            {u"Other", 5, {9, 8, 7}},
    };
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Zentu\\Types");
    for (const Case& c : cases) {
        ASSERT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);

    Win::ResetRegistryForTests(); // read everything back from the file
    // Opened in other letters than it was created with: key names ignore case, while the file
    // keeps the first spelling, as checked below.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\ZENTU\\types", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (const Case& c : cases) {
        DWORD type = 0;
        LONG status;
        std::vector<BYTE> data = Query(key, c.name, type, status);
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(type, c.type) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        EXPECT_EQ(data, c.data) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    }
    RegCloseKey(key);

    // These lines pin the text form. The value without a name is written as "@", and a quoted
    // string implies its terminator.
    std::string text = ReadFile(folder.Path() + "/user.reg");
    EXPECT_NE(text.find("[Software\\Zentu\\Types]\n"), std::string::npos);
    EXPECT_NE(text.find("\"Count\"=dword:12345678\n"), std::string::npos);
    EXPECT_NE(text.find("@=sz:\"default\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"List\"=multi:\"a\",\"b c\"\n"), std::string::npos);
    // Without a terminator the quoted form would add one on reading, so the value is written as
    // raw bytes with its type number: "abc" becomes six bytes.
    EXPECT_NE(text.find("\"Unterminated\"=hex(1):61,00,62,00,63,00\n"), std::string::npos);
}

TEST_F(RegistryTest, MissingKeysAndValues) {
    HKEY key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nothing", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // The variable had no value before the call, so this shows that a failed open sets the key to
    // null.
    EXPECT_EQ(key, nullptr);
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Something", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\something", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    // The same path in other letters finds the key made above and creates no second one.
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    DWORD type, size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"Absent", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(key, u"Absent"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(key, u"Absent"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    std::u16string value = u"unchanged";
    EXPECT_FALSE(Win::RegGetString(HKEY_CURRENT_USER, u"Software\\Something", u"Absent", value));
    // On failure the helper leaves the caller's string alone, so a default can be put there
    // beforehand.
    EXPECT_EQ(value, u"unchanged");
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE); // closed already
    // The path holds two backslashes in a row, thus an empty part, which makes the name invalid
    // and not merely missing.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"a\\\\b", 0, KEY_READ, &key), ERROR_INVALID_NAME);
}

TEST_F(RegistryTest, ShortBufferReportsTheNeededSize) {
    ASSERT_EQ(Win::RegSetString(HKEY_CURRENT_USER, u"Software\\S", u"Name", u"four"), ERROR_SUCCESS);
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\S", 0, KEY_READ, &key), ERROR_SUCCESS);
    BYTE buffer[4];
    DWORD size = sizeof buffer, type = 0;
    // The value takes (4 + 1) * 2 = 10 bytes and the buffer has 4. The call reports the full size,
    // so that a caller can allocate and ask again.
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, buffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 10u); // four units and the terminator
    // A buffer without a size is refused, since the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, buffer, nullptr), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
    std::u16string value;
    // The helper hands back the text without the stored terminator.
    EXPECT_TRUE(Win::RegGetString(HKEY_CURRENT_USER, u"SOFTWARE\\s", u"NAME", value));
    EXPECT_EQ(value, u"four");
}

TEST_F(RegistryTest, EnumerationOrderAndEnd) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\E");
    // Created out of order, so that the sorted result below cannot come from the order of
    // creation.
    for (const char16_t* name : {u"beta", u"Alpha", u"gamma"}) {
        RegCloseKey(Create(key, name));
    }
    DWORD one = 1;
    for (const char16_t* name : {u"z", u"A", u"m"}) {
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4);
    }

    std::vector<std::u16string> keys, values;
    WCHAR name[64];
    for (DWORD i = 0;; i++) {
        // Goes in as the capacity of the buffer and comes out as the length without the
        // terminator, so it must be set anew in each round.
        DWORD length = 64;
        LONG status = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) {
            break;
        }
        ASSERT_EQ(status, ERROR_SUCCESS);
        keys.emplace_back(name, length);
    }
    for (DWORD i = 0;; i++) {
        DWORD length = 64, type = 0, size = 0;
        // With a null data pointer only the size is reported.
        LONG status = RegEnumValueW(key, i, name, &length, nullptr, &type, nullptr, &size);
        if (status == ERROR_NO_MORE_ITEMS) {
            break;
        }
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(type, REG_DWORD);
        EXPECT_EQ(size, 4u);
        values.emplace_back(name, length);
    }
    // Keys come sorted without regard to case, but values come in the order they were stored.
    EXPECT_EQ(keys, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));
    EXPECT_EQ(values, (std::vector<std::u16string>{u"z", u"A", u"m"}));
    DWORD tooShort = 5; // "Alpha" needs six characters with its terminator
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &tooShort, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    RegCloseKey(key);
}

TEST_F(RegistryTest, AKeyOfManyValuesFindsEachByNameThroughRemovalsAndClears) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Many");
    constexpr DWORD count = 3000;
    const auto nameOf = [](DWORD i) {
        const std::string text = "Profile" + std::to_string(i) + "_Size";
        return std::u16string(text.begin(), text.end());
    };
    for (DWORD i = 0; i < count; i++) {
        ASSERT_EQ(RegSetValueExW(key, nameOf(i).c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), 4), ERROR_SUCCESS);
    }
    // Removes 0, 3, 6 and so on up to 2997: 1000 of the 3000 values, spread over the whole key, so
    // that lookups must still be right after many gaps.
    for (DWORD i = 0; i < count; i += 3) {
        ASSERT_EQ(RegDeleteValueW(key, nameOf(i).c_str()), ERROR_SUCCESS);
    }
    // A name in other letters is the same value: it changes, no second one is made.
    DWORD changed = 7;
    // Number 1 is not divisible by 3, so the value still exists and is overwritten in place.
    ASSERT_EQ(RegSetValueExW(key, u"PROFILE1_size", 0, REG_DWORD, reinterpret_cast<BYTE*>(&changed), 4), ERROR_SUCCESS);
    // Captures by reference, because the key is closed and opened again between the two runs.
    const auto check = [&] {
        for (DWORD i = 0; i < count; i++) {
            std::u16string name = nameOf(i);
            // The stored names begin with a capital, so every lookup here has to ignore case.
            name[0] = u'p';
            DWORD type = 0;
            LONG status = ERROR_SUCCESS;
            const std::vector<BYTE> data = Query(key, name.c_str(), type, status);
            if (i % 3 == 0) {
                EXPECT_EQ(status, ERROR_FILE_NOT_FOUND) << i;
                continue;
            }
            ASSERT_EQ(status, ERROR_SUCCESS) << i;
            DWORD value = 0;
            std::memcpy(&value, data.data(), 4);
            EXPECT_EQ(value, i == 1 ? changed : i) << i;
        }
        // The values keep the order they were first stored in.
        WCHAR name[64];
        DWORD length = 64;
        // Profile0 is gone, so index 0 is Profile1 and index 1 is Profile2. Overwriting Profile1
        // has not moved it to the end.
        ASSERT_EQ(RegEnumValueW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(name, length), nameOf(2));
        length = 64;
        // 3000 - 1000 = 2000 values are left, with indexes 0 to 1999, so index 2000 is the first
        // past the end.
        EXPECT_EQ(RegEnumValueW(key, count - count / 3, name, &length, nullptr, nullptr, nullptr, nullptr),
                  ERROR_NO_MORE_ITEMS);
    };
    check();
    // The same once read back from the file.
    RegCloseKey(key);
    Win::ResetRegistryForTests();
    key = Create(HKEY_CURRENT_USER, u"Software\\Many");
    check();
    // A cleared key holds none, and takes new ones again.
    ASSERT_EQ(RegDeleteTreeW(key, nullptr), ERROR_SUCCESS);
    DWORD type = 0;
    LONG status = ERROR_SUCCESS;
    Query(key, nameOf(2).c_str(), type, status);
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegSetValueExW(key, nameOf(2).c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&changed), 4),
              ERROR_SUCCESS);
    // The new value must be found by name, not just accepted: the lookup has to start afresh after
    // the clear.
    Query(key, nameOf(2).c_str(), type, status);
    EXPECT_EQ(status, ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, DeleteKeyAndTree) {
    // Creates the missing keys on the way, so "T" and "a" exist from here on.
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\T\\a\\b");
    DWORD one = 1;
    RegSetValueExW(key, u"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4);
    HKEY top = Create(HKEY_CURRENT_USER, u"Software\\T");
    EXPECT_EQ(RegDeleteKeyW(top, u"a"), ERROR_ACCESS_DENIED); // a has a sub-key
    // Unlike RegDeleteKeyW this takes the sub-keys too, and it finds "a" under the name "A".
    EXPECT_EQ(RegDeleteTreeW(top, u"A"), ERROR_SUCCESS);
    HKEY gone;
    EXPECT_EQ(RegOpenKeyExW(top, u"a", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    DWORD size = 0;
    // The handle was opened on "b", which went with the tree. It stays a valid handle that reports
    // the deletion, and it still has to be closed.
    EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_KEY_DELETED);
    RegCloseKey(key);

    RegCloseKey(Create(top, u"leaf"));
    RegSetValueExW(top, u"w", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4);
    EXPECT_EQ(RegDeleteTreeW(top, nullptr), ERROR_SUCCESS); // empties the key, keeps it
    WCHAR name[16];
    DWORD length = 16;
    EXPECT_EQ(RegEnumKeyExW(top, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegQueryValueExW(top, u"w", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // An empty name means the key of the handle. This works because the key was emptied just
    // before.
    EXPECT_EQ(RegDeleteKeyW(top, u""), ERROR_SUCCESS);
    RegCloseKey(top);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\T", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    // A root has no parent to be removed from, so it is refused.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
}

TEST_F(RegistryTest, ReadOnlyKeyRefusesEveryChange) {
    ASSERT_EQ(Win::RegSetString(HKEY_CURRENT_USER, u"Software\\R", u"Name", u"kept"), ERROR_SUCCESS);
    HKEY key;
    // The key itself is writable; the rights asked for at opening are what make this handle
    // read-only.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\R", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD one = 1;
    HKEY sub;
    EXPECT_EQ(RegSetValueExW(key, u"Name", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(key, u"Name"), ERROR_ACCESS_DENIED);
    // The full access asked for the new key doesn't help, because the right to create comes from
    // the parent's handle.
    EXPECT_EQ(RegCreateKeyExW(key, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(key, nullptr), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    std::u16string value;
    // Read again through a separate open, to show that the refused calls changed nothing.
    EXPECT_TRUE(Win::RegGetString(HKEY_CURRENT_USER, u"Software\\R", u"Name", value));
    EXPECT_EQ(value, u"kept");
}

TEST_F(RegistryTest, HivesAndClassesRoot) {
    EXPECT_EQ(Win::RegistryHivePath(HKEY_CURRENT_USER), folder.Path() + "/user.reg");
    EXPECT_EQ(Win::RegistryHivePath(HKEY_LOCAL_MACHINE), folder.Path() + "/machine.reg");
    // Classes root is a view of Software\Classes in the machine's hive. What is stored through it
    // must be readable there and absent from the user's hive.
    ASSERT_EQ(Win::RegSetString(HKEY_CLASSES_ROOT, u".pdf\\shell\\open\\command", u"", u"viewer \"%1\""),
              ERROR_SUCCESS);
    std::u16string value;
    EXPECT_TRUE(Win::RegGetString(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.pdf\\shell\\open\\command", u"", value));
    EXPECT_EQ(value, u"viewer \"%1\"");
    EXPECT_FALSE(Win::RegGetString(HKEY_CURRENT_USER, u"Software\\Classes\\.pdf\\shell\\open\\command", u"", value));
}

TEST_F(RegistryTest, DamagedHiveIsReportedAndKept) {
    // The number has two digits where the hive writes eight, which is enough to make the file
    // damaged.
    const std::string damaged = "CALVEX-REGISTRY 1\n[Software]\n\"x\"=dword:12\n";
    std::ofstream(folder.Path() + "/user.reg") << damaged;
    HKEY key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_BADDB);
    // The write must fail as well: storing into an empty tree in place of the damaged one would
    // wipe out what the file still holds.
    EXPECT_EQ(Win::RegSetString(HKEY_CURRENT_USER, u"Software", u"y", u"z"), ERROR_BADDB);
    EXPECT_EQ(ReadFile(folder.Path() + "/user.reg"), damaged);
}

// Storing a value the hive holds already writes nothing (the file keeps its
// inode and time); a value that does change is written as before, also when
// another process has replaced the file since this one read it.
TEST_F(RegistryTest, AChangeThatChangesNothingLeavesTheFileAlone) {
    const std::string file = folder.Path() + "/user.reg";
    ASSERT_EQ(Win::RegSetString(HKEY_CURRENT_USER, u"Software\\Zentu", u"Mode", u"docx"), ERROR_SUCCESS);
    struct stat written {};
    ASSERT_EQ(stat(file.c_str(), &written), 0);
    const std::string text = ReadFile(file);

    ASSERT_EQ(Win::RegSetString(HKEY_CURRENT_USER, u"Software\\Zentu", u"Mode", u"docx"), ERROR_SUCCESS);
    struct stat again {};
    ASSERT_EQ(stat(file.c_str(), &again), 0);
    // A write puts a new file in place by renaming, so an unchanged inode shows that none took
    // place; the time backs this up.
    EXPECT_EQ(again.st_ino, written.st_ino);
    EXPECT_EQ(again.st_mtim.tv_nsec, written.st_mtim.tv_nsec);
    EXPECT_EQ(ReadFile(file), text);

    ASSERT_EQ(Win::RegSetString(HKEY_CURRENT_USER, u"Software\\Zentu", u"Mode", u"doc"), ERROR_SUCCESS);
    EXPECT_NE(ReadFile(file), text);

    // Another writer puts the old text back; storing "doc" again must write it.
    const std::string replacement = file + ".other";
    std::ofstream(replacement) << text;
    // Renamed over the hive as another process would do it. This process last stored "doc", but
    // the file now says "docx", so comparing with the cached tree alone would wrongly skip the
    // next write.
    ASSERT_EQ(rename(replacement.c_str(), file.c_str()), 0);
    ASSERT_EQ(Win::RegSetString(HKEY_CURRENT_USER, u"Software\\Zentu", u"Mode", u"doc"), ERROR_SUCCESS);
    // Dropped so that the query reads the file and not the value just stored in memory.
    Win::ResetRegistryForTests();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zentu", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    LONG status = 0;
    // The count of 4 takes in the literal's own terminator, giving the eight bytes that are
    // stored.
    EXPECT_EQ(Query(key, u"Mode", type, status), Bytes(std::u16string(u"doc", 4)));
    RegCloseKey(key);
}

TEST_F(RegistryTest, TwoProcessesWritingOneHiveLoseNothing) {
    const int valuesPerProcess = 100;
    auto writeValues = [&](const char16_t* prefix) {
        bool ok = true;
        for (int i = 0; i < valuesPerProcess; i++) {
            std::u16string name = prefix;
            for (char c : std::to_string(i)) {
                name += static_cast<char16_t>(c);
            }
            // The call stands before "&& ok", so the remaining values are still written after a
            // failure. Each write has to keep what the other process stored in the meantime;
            // writing back an older tree would lose it.
            ok = Win::RegSetString(HKEY_CURRENT_USER, u"Software\\Shared", name, name) == ERROR_SUCCESS && ok;
        }
        return ok;
    };
    // Written before the fork, so both processes start from the same existing key and file.
    ASSERT_EQ(Win::RegSetString(HKEY_CURRENT_USER, u"Software\\Shared", u"start", u"1"), ERROR_SUCCESS);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Leaves without running destructors or the test framework's exit code, as the folder and
        // the report belong to the parent. The exit status carries the result.
        _exit(writeValues(u"child") ? 0 : 1);
    }
    bool parentOk = writeValues(u"parent");
    int status = 0;
    // The child must have finished before the values are counted.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(parentOk);

    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Shared", 0, KEY_READ, &key), ERROR_SUCCESS);
    int count = 0;
    WCHAR name[64];
    DWORD length = 64;
    while (RegEnumValueW(key, count, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        count++, length = 64;
    }
    RegCloseKey(key);
    // One value from before the fork and 100 from each process make 201.
    EXPECT_EQ(count, 1 + 2 * valuesPerProcess);
    std::u16string value;
    EXPECT_TRUE(Win::RegGetString(HKEY_CURRENT_USER, u"Software\\Shared", u"child99", value));
    EXPECT_EQ(value, u"child99");
}

TEST_F(RegistryTest, AWriteBatchWritesEachChangedHiveOnceAndAnUnchangedOneNever) {
    const std::string file = folder.Path() + "/user.reg";
    ASSERT_EQ(Win::RegSetString(HKEY_CURRENT_USER, u"Software\\Zentu", u"First", u"1"), ERROR_SUCCESS);
    // Counting starts after the first store, whose own rename is therefore not included.
    CRenameCounter renames(file);
    ASSERT_TRUE(renames.Watching());
    const auto storeAll = [](const std::u16string& value) {
        Win::CRegistryWriteBatch batch;
        for (int i = 0; i < 1000; i++) {
            // Letter and digits are the parts of i to the bases 26 and 10, so no name occurs
            // twice: 0 gives ValueA00 and 999 gives ValueL83, from 999 % 26 = 11, 38 % 10 = 8 and
            // 999 / 260 = 3.
            const std::u16string name = u"Value" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                        std::u16string(1, static_cast<char16_t>(u'0' + i / 26 % 10)) +
                                        std::u16string(1, static_cast<char16_t>(u'0' + i / 260));
            EXPECT_EQ(Win::RegSetString(HKEY_CURRENT_USER, u"Software\\Zentu", name, value), ERROR_SUCCESS);
        }
        // Inside the batch the values read back from the cached tree.
        std::u16string read;
        EXPECT_TRUE(Win::RegGetString(HKEY_CURRENT_USER, u"Software\\Zentu", u"ValueA00", read));
        EXPECT_EQ(read, value);
        // Ends the batch explicitly to get the result of the write, which a destructor could not
        // return.
        return batch.End();
    };
    EXPECT_EQ(storeAll(u"one"), ERROR_SUCCESS);
    EXPECT_EQ(renames.Count(), 1);
    EXPECT_EQ(storeAll(u"one"), ERROR_SUCCESS);
    EXPECT_EQ(renames.Count(), 1) << "nothing changed";
    {
        // Nested batches write at the end of the outer one.
        Win::CRegistryWriteBatch outer;
        // End succeeds here without a write, because the outer batch is still open.
        EXPECT_EQ(storeAll(u"two"), ERROR_SUCCESS);
        EXPECT_EQ(renames.Count(), 1);
    }
    // The outer batch wrote when it went out of scope, without a call to End: one rename for all
    // 1000 changes.
    EXPECT_EQ(renames.Count(), 2);
    // What the batch wrote is in the file.
    Win::ResetRegistryForTests();
    std::u16string read;
    EXPECT_TRUE(Win::RegGetString(HKEY_CURRENT_USER, u"Software\\Zentu", u"ValueA00", read));
    EXPECT_EQ(read, u"two");
    // A value stored before the batches is still there, so the batch wrote the whole hive and not
    // just its own changes.
    EXPECT_NE(ReadFile(file).find("\"First\"=sz:\"1\""), std::string::npos);
}

namespace {

// The hive's temporaries in the folder.
int TemporariesIn(const std::string& folder) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Searching backwards from position 0 can match at the start alone, so this is a test for
        // the prefix. Temporaries of the machine's hive don't count.
        count += entry.path().filename().string().rfind("user.reg.tmp-", 0) == 0 ? 1 : 0;
    }
    return count;
}

} // namespace

TEST_F(RegistryTest, AWriterStoppedBySignalLeavesNoTemporaryAndAWholeHive) {
    ASSERT_EQ(Win::RegSetString(HKEY_CURRENT_USER, u"Software\Zentu", u"Kept", u"1"), ERROR_SUCCESS);
    // A large value makes each write of the hive long enough to be stopped in.
    const std::u16string large(4 << 20, u'x');
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Installed in the child alone, so the handling of signals in the test process stays
            // as it was.
            Win::InstallTerminationCleanup();
            for (int i = 0;; i++) {
                // The last letter alternates, because storing an equal value would write nothing
                // and leave no temporary to wait for.
                Win::RegSetString(HKEY_CURRENT_USER, u"Software\Zentu", u"Large", large + (i % 2 ? u"a" : u"b"));
            }
        }
        // Stopped while a temporary is being written.
        while (TemporariesIn(folder.Path()) == 0) {
            usleep(100);
        }
        kill(child, signal);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must die of the signal itself and not exit with a code, so that its parent
        // sees the true cause.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
        // Counted after waitpid, when the child can no longer create or remove files.
        EXPECT_EQ(TemporariesIn(folder.Path()), 0) << signal;
        // Makes the next read parse the file the child left, which fails if the hive was cut
        // short.
        Win::ResetRegistryForTests();
        std::u16string kept;
        EXPECT_TRUE(Win::RegGetString(HKEY_CURRENT_USER, u"Software\Zentu", u"Kept", kept)) << signal;
    }
}

TEST_F(RegistryTest, TheNextWriteRemovesTheTemporariesOfKilledWriters) {
    std::ofstream(folder.Path() + "/user.reg.tmp-999999-1") << "half";
    std::ofstream(folder.Path() + "/user.reg.tmp-999998-2") << "half";
    // Belongs to the other hive, so a write of the user's hive must leave it in place.
    std::ofstream(folder.Path() + "/machine.reg.tmp-999999-3") << "another hive's";
    ASSERT_EQ(Win::RegSetString(HKEY_CURRENT_USER, u"Software\Zentu", u"Value", u"1"), ERROR_SUCCESS);
    EXPECT_EQ(TemporariesIn(folder.Path()), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/machine.reg.tmp-999999-3"));
    std::u16string value;
    // Clearing the leftovers must not cost the write that triggered it.
    EXPECT_TRUE(Win::RegGetString(HKEY_CURRENT_USER, u"Software\Zentu", u"Value", value));
}
