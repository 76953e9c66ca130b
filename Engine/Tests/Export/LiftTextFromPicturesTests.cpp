// The engine setting "LiftTextFromPictures" reaches the layout analysis of a
// conversion as the page flag that has it lift the text inside pictures out
// as text blocks of their own; off (the default) the flag is clear.
#include <gtest/gtest.h>

#include "ExportFixture.h"
#include "OxObj/Setup.h"
#include "RecognizeStage.h"

namespace EngineTesting {

namespace {

// The page flag of the analysis that lifts text out of pictures.
constexpr DWORD liftTextFlag = 0x8000;

} // namespace

TEST(LiftTextFromPictures, TheSettingSetsThePageFlagOfTheAnalysis) {
    CExportFixture fixture({CTestPage{300, 200, "Poster", false}});
    OxObj::CSetup<bool> setting{u"Engine", u"LiftTextFromPictures", false};
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        setting.Set(on);
        const OxObj::CPtr<IPageProcessingParams> params =
                Engine::CRecognizeStage::BuildParameters(fixture.Batch()->GetOptions());
        EXPECT_EQ((params->GetPageFlags()->GetAttributes() & liftTextFlag) != 0, on);
    }
    setting.SetDefault();
}

} // namespace EngineTesting
