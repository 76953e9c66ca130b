// The library's settings in the section "DocumentAnalysis": read once per
// process, with the stated defaults and conversions. The values are stored
// before the first read of the test program.
#include "FrameTests/FrameTestSupport.h"
#include "Src/Session/LASettings.h"
#include "OxObj/Module.h"
#include "Win/Registry.h"

namespace {

void Store(const char16_t* key, const char16_t* text) {
    const OxObj::CUnicodeString path = OxObj::GetUserRegistrySection() + OxObj::CUnicodeString(u"\\DocumentAnalysis");
    ASSERT_EQ(Win::RegSetString(HKEY_CURRENT_USER, std::u16string(path.Ptr(), path.Length()), key, text), 0);
}

} // namespace

TEST(LASettings, ValuesAreConvertedByKindAndReadOncePerProcess) {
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
    for (const Case& c : cases) {
        EXPECT_EQ(GetDocumentAnalysisSetting(c.key), c.expected) << OxObj::CUnicodeString(c.key).ToUtf8();
    }
    EXPECT_EQ(GetDocumentAnalysisTextSetting(u"Final_StraightenLinesResultDirectory").ToUtf8(), "/tmp/lines");
    EXPECT_TRUE(IsProhibitUsingAuxInfoOn());
    EXPECT_FALSE(IsAlwaysDetectInversionOn());
    EXPECT_FALSE(IsForceMergeDiacriticsWithLineOn());
    EXPECT_FALSE(IsUseNegativeInfoWhenDetectOrientationOn());

    // A change after the first read takes effect in the next process only.
    Store(u"Final_ProhibitUsingAuxInfo", u"False");
    Store(u"Final_DetectTables", u"True");
    EXPECT_TRUE(IsProhibitUsingAuxInfoOn());
    EXPECT_EQ(GetDocumentAnalysisSetting(u"Final_DetectTables"), TS_False);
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
