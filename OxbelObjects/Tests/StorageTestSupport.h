// What the tests of files, archives, registry keys and settings share: a
// fresh registry and a fresh scratch folder per test, and running a step in
// a child process.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CoreTestSupport.h"
#include "OxObj/Exception.h"
#include "OxObj/UnicodeString.h"

namespace StorageTest {

// A new empty folder under the system's temporary folder (UTF-8, no final slash).
std::string MakeScratchFolder();
// Removes a folder and everything in it.
void RemoveFolder(const std::string& folder);

// Every test gets its own registry hives (CALVEX_REGISTRY_DIR) and scratch
// folder, starting from a library that was never initialised.
class CStorageTest : public CoreTest::CCoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A path in the scratch folder.
    OxObj::CUnicodeString Scratch(const char* name) const;

    std::string scratch;
    std::string registryFolder;
};

// Runs step in a forked child and returns its exit code (the step's result:
// 0 success); a child that crashes gives -1.
int RunInChild(const std::function<int()>& step);

// The code and file name of the CFileException that action throws; code 0
// when it throws none.
struct CFileErrorSeen {
    DWORD code = 0;
    std::u16string fileName;
};
template <class TAction>
CFileErrorSeen ProbeFileError(TAction action) {
    CFileErrorSeen seen;
    try {
        action();
    } catch (OxObj::CFileException* exception) {
        seen.code = exception->ErrorCode();
        seen.fileName = std::u16string(exception->FileName().View());
        exception->Delete();
    }
    return seen;
}

} // namespace StorageTest
