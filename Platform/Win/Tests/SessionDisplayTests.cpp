// The session's display, noted by a program with windows and taken over by
// one started without it: only the display's variables come back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ScopedEnvironment.h"
#include "TestFolder.h"
#include "Win/SessionDisplay.h"

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "(unset)";
}

} // namespace

TEST(SessionDisplay, ANotedDisplayComesBackAndNothingElseOfItsFile) {
    CTestFolder folder;
    chmod(folder.Path().c_str(), 0700);
    const CScopedEnvironment runtime("XDG_RUNTIME_DIR", folder.Path());
    {
        // A process without a display notes nothing.
        const CScopedEnvironment x11("DISPLAY", "");
        const CScopedEnvironment wayland("WAYLAND_DISPLAY", "");
        Win::RecordSessionDisplay();
        EXPECT_FALSE(Win::LoadSessionDisplay());
    }
    {
        const CScopedEnvironment x11("DISPLAY", ":7");
        const CScopedEnvironment authority("XAUTHORITY", "/home/ann/.Xauthority");
        Win::RecordSessionDisplay();
    }
    // The file is the user's: a line of another variable is never taken over.
    std::ofstream(folder / "calvex-session/display", std::ios::app) << "LD_PRELOAD=/tmp/evil.so\nPATH=/tmp\n";
    const CScopedEnvironment x11("DISPLAY", "");
    const CScopedEnvironment authority("XAUTHORITY", "");
    const std::string path = Variable("PATH");
    ASSERT_TRUE(Win::LoadSessionDisplay());
    EXPECT_EQ(Variable("DISPLAY"), ":7");
    EXPECT_EQ(Variable("XAUTHORITY"), "/home/ann/.Xauthority");
    EXPECT_EQ(Variable("LD_PRELOAD"), "(unset)");
    EXPECT_EQ(Variable("PATH"), path);
}
