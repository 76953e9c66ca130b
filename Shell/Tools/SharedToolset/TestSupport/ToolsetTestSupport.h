// What the shell's tests share: a temporary folder per test, the trace log
// opened in it, and reading a UTF-16 log back. The toolset's tests and the
// main program's tests both include it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OxObj/Exception.h"
#include "OxObj/UnicodeString.h"
#include "RecordedPrivateFolders.h"
#include "SharedToolset/FileLog.h"

namespace ToolsetTest {

// A fresh folder under the system's temporary folder.
inline std::string MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "calvex-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "no temporary folder";
    }
    return pattern;
}

// A fresh folder under the system's temporary folder, removed afterwards
// (with whatever a test left in it read-only).
class CTempFolder {
public:
    CTempFolder() : path(MakeTempFolder()) {}
    ~CTempFolder() {
        RemoveRecordedPrivateFolders(path);
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        for (auto& entry : std::filesystem::recursive_directory_iterator(path, ignored)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
        }
        std::filesystem::remove_all(path, ignored);
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Path() const { return path; }
    OxObj::CUnicodeString File(const char* name) const { return OxObj::CUnicodeString::FromUtf8(path + "/" + name); }

private:
    std::string path;
};

// The raw bytes of a file; writing them.
inline std::string ReadBytes(const OxObj::CUnicodeString& path) {
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const OxObj::CUnicodeString& path, const std::string& bytes) {
    std::ofstream out(path.ToUtf8(), std::ios::binary);
    out << bytes;
}

// The lines of a text file (none when it cannot be read).
inline std::vector<std::string> ReadLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The text of a UTF-16 LE file after its byte-order mark.
inline std::u16string ReadLogText(const OxObj::CUnicodeString& path) {
    std::string bytes = ReadBytes(path);
    size_t start = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE' ? 2 : 0;
    std::u16string text;
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text;
}

// The trace log open in a temporary folder for the test, closed afterwards.
class CTraceLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTraceIndent();
        logPath = folder.File("Trace.log");
        OpenTraceLog(logPath);
        ASSERT_TRUE(IsTraceLogOpen());
    }
    void TearDown() override {
        CloseTraceLog();
        ResetTraceIndent();
    }
    // The log's text so far (the log is flushed at every line end).
    std::u16string LogText() const { return ReadLogText(logPath); }

    CTempFolder folder;
    OxObj::CUnicodeString logPath;
};

// Whether the action raised an internal error.
template <class TAction>
bool RaisesInternalError(TAction action) {
    try {
        action();
    } catch (OxObj::CInternalError* error) {
        error->Delete();
        return true;
    }
    return false;
}

} // namespace ToolsetTest
