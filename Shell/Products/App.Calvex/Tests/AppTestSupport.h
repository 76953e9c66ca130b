// What the main program's tests share: the library started with the
// product's registry roots in a private registry folder, and a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "OxObj/Exception.h"
#include "OxObj/UnicodeString.h"

namespace AppTest {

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

// The folder of this test program's registry hives.
const std::string& RegistryFolder();

// The trace log open in a temporary folder for the test.
class CTracedTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::u16string LogText() const;

    CTempFolder folder;
    OxObj::CUnicodeString logPath;
};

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

} // namespace AppTest
