// The refusal to load the library under a base library of another version.
#include <string>
#include <vector>

#include "FrameTests/FrameTestSupport.h"
#include "OxObj/MessageHandlers.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"

namespace {

// Keeps the texts the library shows instead of showing them.
class CRecordingHandler : public OxObj::CMessageHandler {
public:
    int DoMessage(HWND, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString&, UINT) override {
        Texts.push_back(text.ToUtf8());
        return 1;
    }

    std::vector<std::string> Texts;
};

// Loads a module; true when it loaded. The texts shown go to shown.
bool LoadRecorded(const char* name, std::vector<std::string>& shown) {
    CRecordingHandler handler;
    bool loaded = false;
    {
        OxObj::CMessageHandlerSwitcher switcher(&handler);
        try {
            loaded = OxObj::LoadModule(ProgramFolderFile(name)) != nullptr;
        } catch (OxObj::CCheckException* exception) {
            EXPECT_EQ(&exception->GetError(), &OxObj::ERR_CANT_LOAD_DLL);
            exception->Delete();
        }
    }
    shown = handler.Texts;
    return loaded;
}

bool ShowsVersionError(const std::vector<std::string>& shown) {
    for (const std::string& text : shown) {
        if (text.find("OxbelObjStatic, 117") != std::string::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(LAModuleVersion, OnlyTheBaseLibraryOf904IsAccepted) {
    std::vector<std::string> shown;
    EXPECT_FALSE(LoadRecorded("LAVersionTestModule903.so", shown));
    EXPECT_TRUE(ShowsVersionError(shown));
    EXPECT_TRUE(LoadRecorded("LAVersionTestModule904.so", shown));
    EXPECT_TRUE(shown.empty());
    // The library itself, under the running base library of 904.
    ASSERT_EQ(OxObj::GetOxbelObjectsVersion(), 904);
    EXPECT_FALSE(CreateDocumentAnalyzer().IsNull());
}
