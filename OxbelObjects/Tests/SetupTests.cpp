// Typed settings through the registry hives.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "InternalErrorProbe.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "OxObj/RegistryKey.h"
#include "OxObj/Setup.h"
#include "StorageTestSupport.h"
#include "Win/Registry.h"

using namespace OxObj;

namespace {

const WCHAR* const userRoot = u"Software\\Zentu\\SetupTest";
const WCHAR* const machineRoot = u"Software\\Zentu\\SetupTestMachine";

class SetupTest : public StorageTest::CStorageTest {
protected:
    void SetUp() override {
        StorageTest::CStorageTest::SetUp();
        // Settings of type ST_User and ST_Machine are kept below these two roots; the absolute
        // types do not use them.
        ASSERT_TRUE(Initialize(userRoot, machineRoot));
    }

    // Stores a text directly in the hive, as another program would.
    void Store(HKEY root, const std::u16string& key, const std::u16string& name, const std::u16string& text) {
        ASSERT_EQ(Win::RegSetString(root, key, name, text), 0);
    }
    // Reads the hive without the setting classes, so a test compares the stored text itself. A
    // missing value fails the case but lets it go on.
    std::u16string Stored(HKEY root, const std::u16string& key, const std::u16string& name) {
        std::u16string text;
        EXPECT_TRUE(Win::RegGetString(root, key, name, text));
        return text;
    }
};

// The null name ends the table, which is passed without a count. The values need not follow one
// another.
const CEnumItem colours[] = {{1, u"Red"}, {2, u"Green"}, {7, u"Blue"}, {0, nullptr}};

TEST_F(SetupTest, EveryKindRoundTripsAsText) {
    CSetup<bool> flag(u"General", u"Flag", false);
    CSetup<int> count(u"General", u"Count", 3);
    CSetup<unsigned long> big(u"General", u"Big", 0);
    CSetup<CSize> size(u"Window", u"Size", CSize(1, 2));
    CSetup<CPoint> point(u"Window", u"Point", CPoint(0, 0));
    CSetup<CUnicodeString> text(u"General", u"Text", CUnicodeString(u"none"));
    CSetupEnum colour(u"General", u"Colour", 1, colours);
    CSetupArray<CArray<int>> numbers(u"General", u"Numbers");
    CSetupColor paint(u"General", u"Paint", 0);

    flag.Set(true);
    count.Set(-42);
    // Too large for a signed 32-bit number, so a detour through int on the way to the text or back
    // would show.
    big.Set(4000000000UL);
    size.Set(CSize(10, 20));
    point.Set(CPoint(-5, 7));
    // A single text is stored as it is, comma included. Only the elements of an array setting have
    // their commas escaped.
    text.Set(CUnicodeString(u"\u041F\u0440\u0438\u0432\u0435\u0442, world"));
    // The name from the table is stored, not the number, so the hive holds "Blue" for 7.
    colour.Set(7);
    CArray<int> values;
    values.Add(1);
    values.Add(-2);
    numbers.Set(values);
    // The lowest byte is red: 0x11, 0x22 and 0x33 are stored in this order as 17, 34 and 51.
    paint.Set(0x00332211);

    const std::u16string user = userRoot;
    struct Expected {
        const char16_t* section;
        const char16_t* name;
        const char16_t* text;
    };
    const Expected stored[] = {
            {u"General", u"Flag", u"true"},
            {u"General", u"Count", u"-42"},
            {u"General", u"Big", u"4000000000"},
            {u"Window", u"Size", u"[10, 20]"},
            {u"Window", u"Point", u"[-5, 7]"},
            {u"General", u"Text", u"\u041F\u0440\u0438\u0432\u0435\u0442, world"},
            {u"General", u"Colour", u"Blue"},
            {u"General", u"Numbers", u"1,-2"},
            {u"General", u"Paint", u"[17, 34, 51]"},
    };
    for (const Expected& e : stored) {
        EXPECT_EQ(Stored(HKEY_CURRENT_USER, user + u"\\" + e.section, e.name), e.text)
                << CUnicodeString(e.name).ToUtf8();
    }

    EXPECT_TRUE(flag.Get());
    EXPECT_EQ(count.Get(), -42);
    EXPECT_EQ(big.Get(), 4000000000UL);
    EXPECT_EQ(size.Get().cx, 10);
    EXPECT_EQ(size.Get().cy, 20);
    EXPECT_EQ(point.Get().x, -5);
    EXPECT_EQ(text.Get(), u"\u041F\u0440\u0438\u0432\u0435\u0442, world");
    EXPECT_EQ(colour.Get(), 7);
    EXPECT_EQ(numbers.Get().Size(), 2);
    EXPECT_EQ(numbers.Get()[1], -2);
    EXPECT_EQ(paint.Get(), 0x00332211u);
}

TEST_F(SetupTest, StoredTextsParseOrGiveTheDefault) {
    const std::u16string key = std::u16string(userRoot) + u"\\Parse";
    // All four settings name the same value, so each stored text is read as four kinds at once. A
    // kind that cannot parse it must give its own default: false, 5, width 1 and colour 2.
    CSetup<bool> flag(u"Parse", u"Value", false);
    CSetup<int> number(u"Parse", u"Value", 5);
    CSetup<CSize> size(u"Parse", u"Value", CSize(1, 1));
    CSetupEnum colour(u"Parse", u"Value", 2, colours);
    struct Case {
        const char16_t* text;
        bool flag;
        int number;
        int width;
        int colour;
    };
    // Surrounding blanks are cut and words match without regard to case. A number has to fill the
    // whole text, so "12abc" gives 5 and not 12, and a size needs its brackets, so "10, 20" leaves
    // the width at 1.
    const Case cases[] = {
            {u"  Yes ", true, 5, 1, 2}, {u"2", false, 2, 1, 2},         {u"12abc", false, 5, 1, 2},
            {u" -7 ", false, -7, 1, 2}, {u"[10, 20]", false, 5, 10, 2}, {u"10, 20", false, 5, 1, 2},
            {u"bLUE", false, 5, 1, 7},  {u"Purple", false, 5, 1, 2},    {u"off", false, 5, 1, 2},
    };
    for (const Case& c : cases) {
        Store(HKEY_CURRENT_USER, key, u"Value", c.text);
        std::string what = CUnicodeString(c.text).ToUtf8();
        EXPECT_EQ(flag.Get(), c.flag) << what;
        EXPECT_EQ(number.Get(), c.number) << what;
        EXPECT_EQ(size.Get().cx, c.width) << what;
        EXPECT_EQ(colour.Get(), c.colour) << what;
    }
}

TEST_F(SetupTest, MissingOrUnreadableValuesGiveTheDefault) {
    CSetup<int> number(u"Absent", u"Number", 17);
    CSetup<CUnicodeString> text(u"Absent", u"Text", CUnicodeString(u"fallback"));
    EXPECT_EQ(number.Get(), 17);
    EXPECT_EQ(text.Get(), u"fallback");
    // A value of another type than text.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::u16string(userRoot) + u"\\Absent").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    // 99 differs from the default, so a number taken from the binary value would show. The setting
    // gives 17 until Set puts a text in its place.
    DWORD binary = 99;
    ASSERT_EQ(RegSetValueExW(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&binary), sizeof binary), 0);
    RegCloseKey(key);
    EXPECT_EQ(number.Get(), 17);
    number.Set(4);
    EXPECT_EQ(number.Get(), 4);
    // Once the value is removed the default counts again, not the 4 that was set last.
    number.RemoveValue();
    EXPECT_EQ(number.Get(), 17);
}

TEST_F(SetupTest, LocationTypesChooseRootAndPath) {
    struct Case {
        TSetupType type;
        HKEY root;
        std::u16string key;
    };
    const Case cases[] = {
            {ST_Machine, HKEY_LOCAL_MACHINE, std::u16string(machineRoot) + u"\\Sec"},
            {ST_User, HKEY_CURRENT_USER, std::u16string(userRoot) + u"\\Sec"},
            {ST_MachineAbsolute, HKEY_LOCAL_MACHINE, u"Sec"},
            {ST_UserAbsolute, HKEY_CURRENT_USER, u"Sec"},
            {ST_Users, HKEY_USERS, u"Sec"},
            {ST_ClassesRoot, HKEY_CLASSES_ROOT, u"Sec"},
            {ST_CurrentConfig, HKEY_CURRENT_CONFIG, u"Sec"},
    };
    int n = 0;
    for (const Case& c : cases) {
        CSetup<int> setting(u"Sec", u"Where", 0, c.type);
        EXPECT_EQ(setting.GetRootKey(), c.root);
        EXPECT_EQ(setting.GetKeyPath(), c.key.c_str());
        // Each case stores another number, so a value left by an earlier one cannot pass for the
        // right answer when paths repeat under different roots.
        setting.Set(++n);
        EXPECT_EQ(Stored(c.root, c.key, u"Where"), UnicodeStr(n).View());
    }
    // An empty section is the value directly in the root key.
    CSetup<int> direct(u"", u"Direct", 0);
    direct.Set(9);
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, userRoot, u"Direct"), u"9");
    // The cast makes a type that the table above does not contain. It is refused with an internal
    // error instead of falling back to one of the roots.
    auto seen = StringsTest::ProbeInternalError(
            [] { CSetup<int>(u"s", u"n", 0, static_cast<TSetupType>(7)).GetRootKey(); });
    EXPECT_TRUE(seen.raised);
}

TEST_F(SetupTest, ArrayTextEscapesSeparators) {
    CSetupArray<CArray<CUnicodeString>> strings(u"Arrays", u"Strings");
    CSetupArray<CArray<int>> numbers(u"Arrays", u"Numbers");
    const std::u16string key = std::u16string(userRoot) + u"\\Arrays";

    CArray<CUnicodeString> elements;
    // A backslash is put before each comma and each backslash of an element, and then the elements
    // are joined by bare commas. Reading splits at the bare comma only, so two elements come back
    // and not three.
    elements.Add(CUnicodeString(u"a,b"));
    elements.Add(CUnicodeString(u"c\\d"));
    strings.Set(elements);
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, key, u"Strings"), u"a\\,b,c\\\\d");
    CArray<CUnicodeString> read = strings.Get();
    ASSERT_EQ(read.Size(), 2);
    EXPECT_EQ(read[0], u"a,b");
    EXPECT_EQ(read[1], u"c\\d");

    struct Case {
        const char16_t* text;
        int size;
    };
    // One bad element spoils the whole list: "1,x,3" gives no elements, not 1 and 3. Blanks around
    // a number are allowed.
    const Case cases[] = {{u"1,x,3", 0}, {u"1,2,3", 3}, {u"", 0}, {u" 4 , 5", 2}};
    for (const Case& c : cases) {
        Store(HKEY_CURRENT_USER, key, u"Numbers", c.text);
        EXPECT_EQ(numbers.Get().Size(), c.size) << CUnicodeString(c.text).ToUtf8();
    }
    // The text ends in an escape with nothing after it, so it is refused as a whole instead of
    // giving "abc".
    Store(HKEY_CURRENT_USER, key, u"Strings", u"abc\\");
    EXPECT_EQ(strings.Get().Size(), 0);

    // One empty text is stored as the empty text and read back as no element.
    CArray<CUnicodeString> oneEmpty;
    oneEmpty.Add(CUnicodeString());
    strings.Set(oneEmpty);
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, key, u"Strings"), u"");
    EXPECT_EQ(strings.Get().Size(), 0);
}

TEST_F(SetupTest, EnumerationAndColourMisuse) {
    // Without a table no value could be turned into a name, so the constructor already refuses
    // null.
    EXPECT_TRUE(StringsTest::ProbeInternalError([] { CSetupEnum(u"s", u"n", 0, nullptr); }).raised);
    CSetupEnum colour(u"General", u"Colour", 1, colours);
    // 99 has no entry in the table and therefore no name to store.
    EXPECT_TRUE(StringsTest::ProbeInternalError([&] { colour.Set(99); }).raised);

    // The flag marks the low part as the index of a system colour rather than a mix of red, green
    // and blue. Such a colour is written by name.
    CSetupColor face(u"General", u"Face", CSetupColor::SystemColorFlag | 15);
    EXPECT_EQ(face.DefaultString(), u"3DFACE");
    struct Case {
        const char16_t* text;
        DWORD value;
    };
    // "btnface" is a second name for index 15, which is written as 3DFACE. In brackets red comes
    // first and lands in the lowest byte, so [255, 0, 1] is 0x000100FF. 256 does not fit a byte
    // and "red" is no system colour, so both give the default.
    const Case cases[] = {
            {u"btnface", CSetupColor::SystemColorFlag | 15},
            {u"WINDOWTEXT", CSetupColor::SystemColorFlag | 8},
            {u"[255, 0, 1]", 0x000100FFu},
            {u"[256, 0, 0]", CSetupColor::SystemColorFlag | 15},
            {u"red", CSetupColor::SystemColorFlag | 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(face.StringToValue(CUnicodeString(c.text)), c.value) << CUnicodeString(c.text).ToUtf8();
    }
}

TEST_F(SetupTest, CachedSettingReadsOnce) {
    const std::u16string key = std::u16string(userRoot) + u"\\Cache";
    Store(HKEY_CURRENT_USER, key, u"Level", u"3");
    CCacheSetup<int> level(u"Cache", u"Level", 0);
    EXPECT_EQ(level.Get(), 3);
    Store(HKEY_CURRENT_USER, key, u"Level", u"8");
    EXPECT_EQ(level.Get(), 3); // later changes of others are not seen
    level.Set(5);
    // Set renews the kept value and the hive together; the next check reads the hive directly.
    EXPECT_EQ(level.Get(), 5);
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, key, u"Level"), u"5");
    // Only drops the kept value. The hive is read at the next Get, which is why the 6 stored after
    // this call is seen.
    level.Invalidate();
    Store(HKEY_CURRENT_USER, key, u"Level", u"6");
    EXPECT_EQ(level.Get(), 6);

    CCacheSetupEnum colour(u"Cache", u"Colour", 2, colours);
    colour.Set(1);
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, key, u"Colour"), u"Red");
    CCacheSetupArray<CArray<int>> list(u"Cache", u"List");
    EXPECT_EQ(list.Get().Size(), 0);
    // A default counts as cached too, although the hive holds no such value.
    EXPECT_TRUE(list.IsCached());
}

// Two processes writing different values of the same hive at once lose nothing.
TEST_F(SetupTest, TwoProcessesWritingOneHiveLoseNothing) {
    constexpr int valuesPerProcess = 25;
    auto writer = [](const char16_t* prefix) {
        return [prefix] {
            for (int i = 0; i < valuesPerProcess; i++) {
                CSetup<int> setting(u"Shared", CUnicodeString(prefix) + UnicodeStr(i), 0);
                setting.Set(i + 1000);
            }
            return 0;
        };
    };
    std::vector<pid_t> children;
    // Empties the output buffers before the fork, so that the children do not start with copies of
    // text still waiting to be written.
    fflush(nullptr);
    for (const char16_t* prefix : {u"first", u"second"}) {
        pid_t child = fork();
        if (child == 0) {
            // Stays 1 when the writer throws, so the parent sees a failure in the exit status.
            int result = 1;
            try {
                result = writer(prefix)();
            } catch (CException* exception) {
                exception->Delete();
            }
            // Leaves at once, without returning into the test framework or running the exit
            // handlers copied from the parent.
            _exit(result);
        }
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    // Waiting starts only after both children have been started; waiting inside the loop above
    // would run them one after the other, and they would not compete for the hive.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const char16_t* prefix : {u"first", u"second"}) {
        for (int i = 0; i < valuesPerProcess; i++) {
            // The stored numbers run from 1000 to 1024, so the default of -1 can only mean that a
            // value was lost.
            EXPECT_EQ(CSetup<int>(u"Shared", CUnicodeString(prefix) + UnicodeStr(i), -1).Get(), i + 1000);
        }
    }
}

TEST_F(SetupTest, RegistryKeyReadsAndRefusesWrites) {
    CRegistryKey key;
    EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, u"No\\Such\\Key", CRegistryKey::AM_Read));
    // After a failed Open the object stays usable: reads give the default, and Close is allowed.
    EXPECT_EQ(key.GetStringValue(u"x", CUnicodeString(u"default")), u"default");
    key.Close();
    // Opening for writing creates the key when it is missing; opening for reading, as above, does
    // not.
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, u"Keys\\One", CRegistryKey::AM_Write));
    EXPECT_EQ(key.GetPath(), u"HKEY_CURRENT_USER\\Keys\\One");
    key.SetStringValue(u"A", CUnicodeString(u"alpha"));
    key.SetStringValue(u"B", CUnicodeString());
    CArray<CUnicodeString> names;
    key.GetStringValueNames(names);
    ASSERT_EQ(names.Size(), 2);
    EXPECT_EQ(names[0], u"A");
    // A stored empty text is a value like others, so it is returned instead of the default.
    EXPECT_EQ(key.GetStringValue(u"B", CUnicodeString(u"d")), u"");
    key.DeleteValue(u"A");
    // Type 0 means that there is no value of this name.
    EXPECT_EQ(key.GetValueType(u"A"), 0u);
    // An object that holds an open key has to be closed before it can open another.
    EXPECT_TRUE(
            StringsTest::ProbeInternalError([&] { key.Open(HKEY_CURRENT_USER, u"x", CRegistryKey::AM_Read); }).raised);
    key.Close();

    // A key open for reading refuses writes with an internal error; a key
    // that could not be opened for writing raises the named check error.
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, u"Keys\\One", CRegistryKey::AM_Read));
    auto seen = StringsTest::ProbeInternalError([&] { key.SetStringValue(u"A", CUnicodeString(u"x")); });
    // Source and line are both compared, so that no other internal error can pass for the refusal
    // of the write.
    EXPECT_EQ(seen.source, u"RegistryKey");
    EXPECT_EQ(seen.line, 330);
}

TEST_F(SetupTest, LibraryDebugValuesComeFromTheRegistry) {
    const std::u16string debugKey = u"Software\\Zentu\\Oxbel Objects";
    CUnicodeString value;
    EXPECT_FALSE(ReadLibraryDebugValue(false, u"KeepTempFiles", value));
    // The first argument of ReadLibraryDebugValue picks the root: false the current user, true the
    // machine. Neither stands in for the other, and the text comes back with its blanks.
    Store(HKEY_CURRENT_USER, debugKey, u"KeepTempFiles", u" Yes ");
    Store(HKEY_LOCAL_MACHINE, debugKey, u"Temp", u"/tmp/elsewhere");
    ASSERT_TRUE(ReadLibraryDebugValue(false, u"KeepTempFiles", value));
    EXPECT_EQ(value, u" Yes ");
    EXPECT_FALSE(ReadLibraryDebugValue(true, u"KeepTempFiles", value));
    ASSERT_TRUE(ReadLibraryDebugValue(true, u"Temp", value));
    EXPECT_EQ(value, u"/tmp/elsewhere");

    // Initialize reads the debug flags from there.
    Clean();
    // SetUp initialized the library before these values were stored, so it has to be taken down
    // and started again for them to be read.
    ResetLibraryState();
    ASSERT_TRUE(Initialize(userRoot, machineRoot));
    EXPECT_TRUE(GetDebugFlags() & DF_KeepTempFiles);
    // The stored folder gets a slash at its end. After Clean the value no longer applies, as the
    // last check shows.
    EXPECT_EQ(TempFile::GetTemporaryDir(), u"/tmp/elsewhere/");
    Clean();
    EXPECT_NE(TempFile::GetTemporaryDir(), u"/tmp/elsewhere/");
}

// A hive that does not parse is refused and kept as it is.
TEST_F(SetupTest, UnreadableHiveGivesDefaultsAndRefusesWrites) {
    std::string hive = Win::RegistryHivePath(HKEY_CURRENT_USER);
    const std::string garbage = "this is not a hive\n\x01\x02";
    {
        // The block closes the stream, so the bytes are in the file before the registry is read
        // again.
        std::ofstream out(hive, std::ios::binary | std::ios::trunc);
        out << garbage;
    }
    // Has to come after the file is overwritten, so that the next read meets the new content and
    // not what this process had loaded.
    Win::ResetRegistryForTests();
    CSetup<int> number(u"Broken", u"Number", 11);
    EXPECT_EQ(number.Get(), 11);
    // Stays null when nothing is thrown, which fails the check below. The exception refers to the
    // shared error object and holds no copy, so its address can still be compared after the
    // exception is deleted.
    const CError* raised = nullptr;
    try {
        number.Set(12);
    } catch (CCheckException* exception) {
        raised = &exception->GetError();
        EXPECT_NE(exception->GetParameter(0).Find(u"HKEY_CURRENT_USER"), -1);
        exception->Delete();
    }
    EXPECT_EQ(raised, &ERR_CANT_WRITE_TO_REGISTRY);
    // The file is compared byte for byte: a refused write must not replace the unreadable hive
    // with a new one.
    std::ifstream in(hive, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
}

} // namespace
