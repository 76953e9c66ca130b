/*
 * Builds temporary folders of copied test modules and gives a test an emptied resource base.
 * CModuleFolder creates its folder when constructed, Add and Remove decide what a scan will find
 * there, and the destructor deletes the rest. CResourceTest empties the base before and after a
 * case and makes the box handler current in between.
 */
#include "ResourceTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "OxObj/ResourceInfo.h"
#include "Win/ModuleFiles.h"

namespace ResourceTest {

CModuleFolder::CModuleFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "oxobj-resources-XXXXXX").string();
    // mkdtemp writes the final name over the X marks. If it fails, path stays empty and the
    // destructor deletes nothing.
    if (mkdtemp(pattern.data())) {
        path = pattern;
    }
}

CModuleFolder::~CModuleFolder() {
    std::error_code ignored;
    if (!path.empty()) {
        std::filesystem::remove_all(path, ignored);
    }
}

void CModuleFolder::Add(const char* module, const std::string& fileName) {
    std::filesystem::copy_file(Win::GetProgramFolder() + "/" + module, path + "/" + fileName,
                               std::filesystem::copy_options::overwrite_existing);
}

void CModuleFolder::Remove(const std::string& fileName) { std::filesystem::remove(path + "/" + fileName); }

void CResourceTest::SetUp() {
    CoreTest::CCoreTest::SetUp();
    OxObj::GetResourceBase().Reset();
    boxes = new OxObj::CMessageHandlerSwitcher(&OxObj::GetMessageBoxHandler());
}

void CResourceTest::TearDown() {
    // Undoes the steps of SetUp in reverse order.
    delete boxes;
    OxObj::GetResourceBase().Reset();
    CoreTest::CCoreTest::TearDown();
}

std::u16string BoxTexts() {
    std::u16string texts;
    for (const CoreTest::CBox& box : CoreTest::Boxes()) {
        texts += box.text + u"|";
    }
    return texts;
}

} // namespace ResourceTest
