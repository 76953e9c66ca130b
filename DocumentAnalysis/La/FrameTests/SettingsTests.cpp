// The library's settings in the section "DocumentAnalysis": read once per
// process, with the stated defaults and conversions. The values are stored
// before the first read of a process started for the test.
#include <cstdio>
#include <cstdlib>

#include "FrameTests/FrameTestSupport.h"
#include "Core/Session/LASettings.h"
#include "OxObj/Module.h"
#include "Win/Registry.h"

namespace {

void Store(const char16_t* key, const char16_t* text) {
    const OxObj::CUnicodeString path = OxObj::GetUserRegistrySection() + OxObj::CUnicodeString(u"\\DocumentAnalysis");
    if (Win::RegSetString(HKEY_CURRENT_USER, std::u16string(path.Ptr(), path.Length()), key, text) != 0) {
        std::fprintf(stderr, "the setting could not be stored\n");
        std::exit(2);
    }
}

// Every check of a process that reads the settings for the first time: true
// when all hold, each failure named on the error stream.
bool SettingsAreReadOnceWithTheirConversions() {
    Store(u"Final_ProhibitUsingAuxInfo", u"True");
    Store(u"Final_AlwaysDetectInversion", u"maybe");
    Store(u"Final_ModelIdForDetailedLogs", u"12");
    Store(u"Final_DetectTables", u"False");
    Store(u"Final_DetectBarcodes", u"true");
    Store(u"Final_DetectPictures", u"Sometimes");
    Store(u"Final_StraightenLinesResultDirectory", u"/tmp/lines");
    struct Case {
        const char16_t* key;
        int expected;
    };
    const Case cases[] = {
            {u"Final_ProhibitUsingAuxInfo", 1},
            {u"Final_AlwaysDetectInversion", 0},            // does not convert: the default
            {u"Final_SplitTablesByCellsForRecognition", 0}, // absent: the default
            {u"Final_ModelIdForDetailedLogs", 12},
            {u"Final_DetectTables", TS_False},
            {u"Final_DetectBarcodes", TS_True},
            {u"Final_DetectPictures", TS_Default}, // no such name: the default
            {u"Final_DetectCellsOrientation", TS_Default},
    };
    bool ok = true;
    const auto check = [&ok](bool holds, const char* what) {
        if (!holds) {
            std::fprintf(stderr, "not as expected: %s\n", what);
            ok = false;
        }
    };
    for (const Case& c : cases) {
        check(GetDocumentAnalysisSetting(c.key) == c.expected, OxObj::CUnicodeString(c.key).ToUtf8().c_str());
    }
    check(GetDocumentAnalysisTextSetting(u"Final_StraightenLinesResultDirectory").ToUtf8() == "/tmp/lines",
          "Final_StraightenLinesResultDirectory");
    check(IsProhibitUsingAuxInfoOn(), "IsProhibitUsingAuxInfoOn");
    check(!IsAlwaysDetectInversionOn(), "IsAlwaysDetectInversionOn");
    check(!IsForceMergeDiacriticsWithLineOn(), "IsForceMergeDiacriticsWithLineOn");
    check(!IsUseNegativeInfoWhenDetectOrientationOn(), "IsUseNegativeInfoWhenDetectOrientationOn");

    // A change after the first read takes effect in the next process only.
    Store(u"Final_ProhibitUsingAuxInfo", u"False");
    Store(u"Final_DetectTables", u"True");
    check(IsProhibitUsingAuxInfoOn(), "IsProhibitUsingAuxInfoOn after the change");
    check(GetDocumentAnalysisSetting(u"Final_DetectTables") == TS_False, "Final_DetectTables after the change");
    return ok;
}

} // namespace

// Other tests of the program read the settings first: the checks run in a
// process of their own, started afresh for this test.
TEST(LASettings, ValuesAreConvertedByKindAndReadOncePerProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(SettingsAreReadOnceWithTheirConversions() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(LASettings, UndeclaredKeysAreInternalErrors) {
    EXPECT_EQ(InternalErrorSourceOf([] { GetDocumentAnalysisSetting(u"Final_NoSuchSetting"); }), "LASettings");
    EXPECT_EQ(InternalErrorSourceOf([] { GetDocumentAnalysisSetting(u"Final_StraightenLinesResultDirectory"); }),
              "LASettings");
    TLASettingKind kind = LSK_Boolean;
    ASSERT_TRUE(GetDocumentAnalysisSettingKind(u"Final_NoShadowsSetup", kind));
    EXPECT_EQ(kind, LSK_ThreeState);
    EXPECT_FALSE(GetDocumentAnalysisSettingKind(u"Final_NoSuchSetting", kind));
}
