// A folder of resource modules built for one test: copies of the test
// resource modules under the names a case needs, removed at the end.
#pragma once

#include <string>

#include "CoreTestSupport.h"
#include "OxObj/MessageHandlers.h"
#include "OxObj/UnicodeString.h"

namespace ResourceTest {

// The test modules in the program folder.
constexpr const char* englishModule = "OxbelObjTestResEnglish.so";
constexpr const char* otherModule = "OxbelObjTestResOther.so";
constexpr const char* notResourceModule = "OxbelObjTestNotResource.so";

class CModuleFolder {
public:
    CModuleFolder();
    ~CModuleFolder();
    CModuleFolder(const CModuleFolder&) = delete;
    CModuleFolder& operator=(const CModuleFolder&) = delete;

    // Copies a test module of the program folder into the folder as fileName.
    void Add(const char* module, const std::string& fileName);
    void Remove(const std::string& fileName);
    const std::string& Path() const { return path; }
    OxObj::CUnicodeString Folder() const { return OxObj::CUnicodeString::FromUtf8(path); }

private:
    std::string path;
};

// The start-up fixture of the core tests, with the box handler current on the
// thread (boxes reach the recording box) and the process resource base
// emptied before and after.
class CResourceTest : public CoreTest::CCoreTest {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    OxObj::CMessageHandlerSwitcher* boxes = nullptr;
};

// The texts of the boxes shown so far.
std::u16string BoxTexts();

} // namespace ResourceTest
