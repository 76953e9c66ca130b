// What the tests of the library start-up, errors and memory share: a
// recording message box, the events the test modules report, a fixture that
// puts the process-wide state back, and scoped environment values.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OxObj/Exception.h"
#include "OxObj/Module.h"

namespace CoreTest {

struct CBox {
    std::u16string text;
    std::u16string caption;
    UINT flags;
};

// Boxes shown since the last ClearBoxes, and the answer the next boxes give.
std::vector<CBox>& Boxes();
void SetBoxAnswer(int answer);
int RecordingMessageBox(HWND owner, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& caption,
                        UINT flags);

// Events the test modules reported (OxObjTestRecordEvent).
std::vector<std::string>& Events();
int CountEvents(const std::string& event);

// Sets OXOBJ_<name> for the lifetime of the scope (a null value removes it).
class CScopedDebugValue {
public:
    CScopedDebugValue(const char* name, const char* value);
    ~CScopedDebugValue();

private:
    std::string variable;
    bool hadValue;
    std::string oldValue;
};

// Every test starts from a library that was never initialised, with the
// recording box installed and the thread outside its static part.
class CCoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The text of an exception, as UTF-16.
std::u16string TextOf(const OxObj::CException* exception);

} // namespace CoreTest
