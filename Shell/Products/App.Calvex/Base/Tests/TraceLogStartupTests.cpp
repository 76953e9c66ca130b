/*
 * Checks that the WriteLog setting decides whether the trace log opens at startup, and that the
 * log lands in the expected folder under the expected name. The data folder is redirected to a
 * temporary one before anything opens.
 */
#include <gtest/gtest.h>

#include "TestSupport/AppTestSupport.h"
#include "OxObj/FileSystem.h"
#include "SharedToolset/FileLog.h"
#include "Base/Application/StartupSettings.h"
#include "Base/Application/TraceLogStartup.h"

using OxObj::CUnicodeString;

TEST(TraceLogStartupTest, LogOpensOnlyWhenWriteLogIsOn) {
    AppTest::CTempFolder folder;
    CUnicodeString dataFolder = CUnicodeString::FromUtf8(folder.Path());
    OxObj::FileSystem::SetApplicationDataPath(OxObj::FileSystem::ADPT_Local, dataFolder);
    StartupSettings::WriteLog.RemoveValue();
    EXPECT_FALSE(OpenTraceLogAtStartUp());
    EXPECT_FALSE(IsTraceLogOpen());
    {
        // A trace made while no log is open must simply pass without opening one.
        CScopeTrace dropped(u"CApp::Dropped", __FILE__, __LINE__);
        dropped.MarkSuccess();
    }
    StartupSettings::WriteLog.Set(true);
    EXPECT_TRUE(OpenTraceLogAtStartUp());
    CUnicodeString path = GetTraceLog().GetPath();
    EXPECT_EQ(std::u16string(OxObj::FileSystem::GetDrivePath(path).View()),
              std::u16string(OxObj::FileSystem::GetDrivePath(GetTraceLogPath(nullptr, true)).View()));
    EXPECT_EQ(std::u16string(OxObj::FileSystem::GetNameExt(path).View()), u"CalvexAppTests.log");
    // Closed before the temporary folder goes away, and the setting is removed for later tests.
    CloseTraceLog();
    StartupSettings::WriteLog.RemoveValue();
    EXPECT_FALSE(IsTraceLogOpen());
}
