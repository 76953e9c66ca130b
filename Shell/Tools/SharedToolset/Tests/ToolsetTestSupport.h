// What the toolset's tests share: a temporary folder per test, the trace log
// opened in it, and reading a UTF-16 log back.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "OxObj/Exception.h"
#include "OxObj/UnicodeString.h"

namespace ToolsetTest {

// A fresh folder under the system's temporary folder, removed afterwards.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    const std::string& Path() const { return path; }
    OxObj::CUnicodeString File(const char* name) const;

private:
    std::string path;
};

// The text of a UTF-16 LE file after its byte-order mark; the raw bytes too.
std::u16string ReadLogText(const OxObj::CUnicodeString& path);
std::string ReadBytes(const OxObj::CUnicodeString& path);
void WriteBytes(const OxObj::CUnicodeString& path, const std::string& bytes);

// The trace log open in a temporary folder for the test, closed afterwards.
class CTraceLogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The log's text so far (the log is flushed at every line end).
    std::u16string LogText() const;

    CTempFolder folder;
    OxObj::CUnicodeString logPath;
};

// Whether the action raised an internal error.
template<class TAction>
bool RaisesInternalError(TAction action)
{
    try {
        action();
    } catch (OxObj::CInternalError* error) {
        error->Delete();
        return true;
    }
    return false;
}

} // namespace ToolsetTest
