#include "CoreTestSupport.h"

#include "OxObj/MessageHandlers.h"

#include <cstdlib>

// The test program is a module built on the library, as every program is.
OXOBJ_MODULE(nullptr, nullptr)

extern "C" void OxObjTestRecordEvent(const char* event) { CoreTest::Events().push_back(event); }

namespace CoreTest {

namespace {

// Hands every message to the recording box with the flags the library asked
// for, so that these tests see what MessageBoxW was given (the box handler's
// own additions are tested with it).
class CPassThroughHandler : public OxObj::CMessageHandler {
public:
    int DoMessage(HWND owner, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& caption,
                  UINT flags) override {
        return OxObj::ShowSystemMessageBox(owner, text, caption, flags);
    }
};

CPassThroughHandler passThroughHandler;
thread_local OxObj::CMessageHandlerSwitcher* passThrough = nullptr;

int boxAnswer = 1;

// After the program's static initialisers: close its static part.
class CAttachExecutable : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(OxObj::AttachExecutable()); }
};

const ::testing::Environment* const attachExecutable = ::testing::AddGlobalTestEnvironment(new CAttachExecutable);

} // namespace

std::vector<CBox>& Boxes() {
    static std::vector<CBox> boxes;
    return boxes;
}

void SetBoxAnswer(int answer) { boxAnswer = answer; }

int RecordingMessageBox(HWND, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& caption, UINT flags) {
    Boxes().push_back(CBox{std::u16string(text.View()), std::u16string(caption.View()), flags});
    return boxAnswer;
}

std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

int CountEvents(const std::string& event) {
    int count = 0;
    for (const std::string& recorded : Events()) {
        count += recorded == event ? 1 : 0;
    }
    return count;
}

CScopedDebugValue::CScopedDebugValue(const char* name, const char* value) : variable(std::string("OXOBJ_") + name) {
    const char* old = std::getenv(variable.c_str());
    hadValue = old != nullptr;
    if (old) {
        oldValue = old;
    }
    if (value) {
        setenv(variable.c_str(), value, 1);
    } else {
        unsetenv(variable.c_str());
    }
}

CScopedDebugValue::~CScopedDebugValue() {
    if (hadValue) {
        setenv(variable.c_str(), oldValue.c_str(), 1);
    } else {
        unsetenv(variable.c_str());
    }
}

void CCoreTest::SetUp() {
    OxObj::ResetLibraryState();
    OxObj::EndStaticPart();
    OxObj::SetMessageBoxHandler(&RecordingMessageBox);
    passThrough = new OxObj::CMessageHandlerSwitcher(&passThroughHandler);
    Boxes().clear();
    Events().clear();
    boxAnswer = 1;
}

void CCoreTest::TearDown() {
    delete passThrough;
    passThrough = nullptr;
    OxObj::SetMessageBoxHandler(nullptr);
    OxObj::EndStaticPart();
    OxObj::ResetLibraryState();
}

std::u16string TextOf(const OxObj::CException* exception) { return std::u16string(exception->GetErrorText().View()); }

} // namespace CoreTest
