/*
 * Compares the program's settings and startup messages with expectations written out by hand. The
 * settings from GetAll are matched with expectedTable by position, so a setting that is added,
 * removed or moved needs the same change in the table. Type and caching are found by dynamic
 * casts, and defaults are read from a profile in which nothing is stored. A further test writes
 * one setting and looks at the registry directly, then removes the value so that later reads find
 * the default again. The messages are checked for unique names, totals and parameter counts.
 */
#include <gtest/gtest.h>

#include <set>

#include "TestSupport/AppTestSupport.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/StartupSettings.h"
#include "Win/Registry.h"

using OxObj::CUnicodeString;
using namespace StartupSettings;

namespace {

// The value types that settings have, as far as the table tells them apart.
enum TKind { Integer, Boolean, Text, Rectangle, TextList };

TKind KindOf(const OxObj::CSetupBase* setting) {
    if (dynamic_cast<const OxObj::CSetup<int>*>(setting)) {
        return Integer;
    }
    if (dynamic_cast<const OxObj::CSetup<bool>*>(setting)) {
        return Boolean;
    }
    if (dynamic_cast<const OxObj::CSetup<CUnicodeString>*>(setting)) {
        return Text;
    }
    if (dynamic_cast<const OxObj::CSetup<OxObj::CRect>*>(setting)) {
        return Rectangle;
    }
    // Whatever matched none of the casts counts as a text list. A setting of a new value type
    // would be taken for one, so it needs its own kind and cast.
    return TextList;
}

// The cached template has no common type across its value types, so each of them needs its own
// cast. A setting of a new cached type would count as uncached until it is added here.
bool IsCached(const OxObj::CSetupBase* setting) {
    return dynamic_cast<const OxObj::CCacheSetup<int>*>(setting) ||
           dynamic_cast<const OxObj::CCacheSetup<bool>*>(setting) ||
           dynamic_cast<const OxObj::CCacheSetup<CUnicodeString>*>(setting) ||
           dynamic_cast<const OxObj::CCacheSetup<OxObj::CRect>*>(setting) ||
           dynamic_cast<const OxObj::CCacheSetupArray<CStringList>*>(setting);
}

// What is expected of one setting. The user flag chooses between the current user's and the
// machine's registry root, and defaultText is null for booleans, whose defaults come from
// ExpectedBoolean.
struct Row {
    const char16_t* section;
    const char16_t* name;
    TKind kind;
    const char16_t* defaultText;
    bool user;
    bool cached;
};

// Rows with a full key path must use this very pointer, because the test recognises them by
// address and not by text.
const char16_t* const debugKey = u"Software\\Zentu\\PDFCalvex\\3.00\\Debug";

// The rows stand in the order in which GetAll returns the settings.
const Row expectedTable[] = {
        {u"Oxbel Objects", u"InterfaceLanguage", Integer, u"-1", true, true},
        {u"Transform", u"FrameRect", Rectangle, u"[0, 0, 0, 0]", true, true},
        {u"Transform", u"FrameCmdShow", Integer, u"3", true, true},
        {u"Transform", u"BatchViewInverse", Boolean, nullptr, true, true},
        {u"Transform", u"ShowOpenImagePreview", Boolean, nullptr, true, true},
        {u"Transform", u"MRURecognitionLanguages", TextList, u"", true, true},
        {u"Transform", u"LastRecognitionLanguageID", Text, u"", true, true},
        {u"Transform", u"FirstRun", Boolean, nullptr, true, true},
        {u"Transform", u"ShowZENTUTips", Boolean, nullptr, true, true},
        {u"Transform", u"TransformOpenPath", Text, u"", true, true},
        {u"Print", u"MergeRect", Rectangle, u"[0, 0, 0, 0]", true, true},
        {u"Print", u"CreateRect", Rectangle, u"[0, 0, 0, 0]", true, true},
        {u"Stamps", u"CurrentStampTemplate", Integer, u"-1", true, true},
        {u"Bates", u"CurrentBatesTemplate", Integer, u"-1", true, true},
        {u"Bates", u"EnableBatesStamping", Boolean, nullptr, true, true},
        {u"Bates", u"BatesMargins", Integer, u"3", true, true},
        {u"Settings", u"ApplicationLoadDelay", Integer, u"3000", true, false},
        {u"Settings", u"ApplicationStartUpDelay", Integer, u"10", true, false},
        {u"Debug", u"AdvertisementDownloadTimeout", Integer, u"1", true, true},
        {u"Debug", u"SuccessAdvInterval", Integer, u"0", true, true},
        {u"Debug", u"UnsuccessAdvInterval", Integer, u"0", true, true},
        {debugKey, u"WriteInstallLog", Boolean, nullptr, false, false},
        {debugKey, u"WriteLog", Boolean, nullptr, true, false},
};

// The boolean defaults of the table, by name.
bool ExpectedBoolean(const std::u16string& name) {
    // Only the settings that default to true are listed, so a boolean missing here is expected to
    // be false.
    static const std::set<std::u16string> trueOnes = {u"BatchViewInverse", u"ShowOpenImagePreview", u"FirstRun",
                                                      u"ShowZENTUTips"};
    return trueOnes.count(name) > 0;
}

} // namespace

TEST(StartupTablesTest, EverySettingHasItsSectionNameTypeAndDefault) {
    int count = 0;
    const OxObj::CSetupBase* const* all = GetAll(count);
    // Stops the test on a different count, because the loop uses the same index for both tables.
    ASSERT_EQ(count, static_cast<int>(std::size(expectedTable)));
    // Cached settings may still hold values from earlier reads, so the caches are emptied to make
    // every read below go back to the profile.
    InvalidateCaches();
    for (int i = 0; i < count; i++) {
        const Row& row = expectedTable[i];
        const OxObj::CSetupBase* setting = all[i];
        std::string label = CUnicodeString(row.name).ToUtf8();
        EXPECT_EQ(std::u16string(setting->GetSection().View()), std::u16string(row.section)) << label;
        EXPECT_EQ(std::u16string(setting->GetName().View()), std::u16string(row.name)) << label;
        EXPECT_EQ(KindOf(setting), row.kind) << label;
        EXPECT_EQ(IsCached(setting), row.cached) << label;
        // Compares pointers, which works because the absolute rows were built from debugKey
        // itself. WriteInstallLog, for example, is absolute and not a user setting, so
        // ST_MachineAbsolute under HKEY_LOCAL_MACHINE is expected.
        bool absolute = row.section == debugKey;
        OxObj::TSetupType type = row.user ? (absolute ? OxObj::ST_UserAbsolute : OxObj::ST_User)
                                          : (absolute ? OxObj::ST_MachineAbsolute : OxObj::ST_Machine);
        EXPECT_EQ(setting->GetType(), type) << label;
        EXPECT_EQ(setting->GetRootKey(), row.user ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE) << label;
        // A fresh profile reads every setting as its default.
        if (row.kind == Boolean) {
            EXPECT_EQ(dynamic_cast<const OxObj::CSetup<bool>*>(setting)->Get(), ExpectedBoolean(row.name)) << label;
        } else {
            // The default and the current value are compared separately: the first comes from the
            // setting's definition, the second from a read that finds nothing stored.
            EXPECT_EQ(std::u16string(setting->DefaultString().View()), std::u16string(row.defaultText)) << label;
            EXPECT_EQ(std::u16string(setting->GetString().View()), std::u16string(row.defaultText)) << label;
        }
    }
    EXPECT_EQ(ApplicationLoadDelay.Get(), 3000);
    EXPECT_EQ(ApplicationStartUpDelay.Get(), 10);
    // An absolute setting uses its section as the whole key path, while an ordinary one has its
    // section appended to the program's key.
    EXPECT_EQ(std::u16string(WriteLog.GetKeyPath().View()), std::u16string(debugKey));
    EXPECT_EQ(std::u16string(FrameCmdShow.GetKeyPath().View()), u"Software\\Zentu\\PDFCalvex\\3.00\\Transform");
}

TEST(StartupTablesTest, WritingOneSettingCreatesOnlyItsValue) {
    // This setting is not cached, and the value must be in the registry at once, stored as text
    // even though the setting is an integer.
    ApplicationLoadDelay.Set(2500);
    std::u16string value;
    EXPECT_TRUE(Win::RegGetString(HKEY_CURRENT_USER, u"Software\\Zentu\\PDFCalvex\\3.00\\Settings",
                                  u"ApplicationLoadDelay", value));
    EXPECT_EQ(value, u"2500");
    // The neighbour in the same section has no stored value, yet it still reads as its default of
    // 10.
    EXPECT_FALSE(Win::RegGetString(HKEY_CURRENT_USER, u"Software\\Zentu\\PDFCalvex\\3.00\\Settings",
                                   u"ApplicationStartUpDelay", value));
    EXPECT_EQ(ApplicationStartUpDelay.Get(), 10);
    // Removing the value brings the default back and leaves the profile clean for the other tests.
    ApplicationLoadDelay.RemoveValue();
    EXPECT_EQ(ApplicationLoadDelay.Get(), 3000);
}

TEST(StartupTablesTest, MessagesAreKnownByNameWithTheirParameterCounts) {
    int count = 0;
    const CStartupMessageRow* rows = GetStartupMessages(count);
    int messages = 0;
    int errors = 0;
    std::set<std::u16string> names;
    for (int i = 0; i < count; i++) {
        (rows[i].IsError ? errors : messages)++;
        // The set drops duplicates, so its size equals count only when no two rows share a name.
        names.insert(rows[i].Message->GetName());
    }
    EXPECT_EQ(static_cast<int>(names.size()), count);
    // The totals are 132 messages and 35 errors, 167 rows together. Adding or removing a row means
    // changing the sum here.
    EXPECT_EQ(messages, 130 + 2);
    EXPECT_EQ(errors, 26 + 1 + 5 + 3);
    EXPECT_EQ(MSG_CV_VERSION_INFO.GetParameterCount(), 2);
    // An error wraps a message, so the parameter count is asked of the message inside it.
    EXPECT_EQ(ERR_CV_CLOSE_ATTACHMENT.GetMessageW().GetParameterCount(), 1);
    EXPECT_EQ(MSG_CV_PRODUCT_NAME.GetParameterCount(), 0);
    EXPECT_EQ(std::u16string(ERR_CV_BAD_SOURCE_FILE.GetName()), u"ERR_CV_BAD_SOURCE_FILE");
}
