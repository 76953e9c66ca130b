/*
 * Adds the two resource modules before a test and removes them after it.
 */
#include "TestSupport/ProgramResourceModules.h"

#include <string>

#include "OxObj/ResourceInfo.h"
#include "OxObj/UnicodeString.h"
#include "Win/ModuleFiles.h"

namespace AppTest {

void CProgramResourceModulesTest::SetUp() {
    for (const char* name : {"Res.Calvex0", "Res.Shared.Calvex"}) {
        const std::string path = Win::GetProgramFolder() + "/" + Win::ModuleFileName(name);
        HINSTANCE module = OxObj::AddResourceModule(OxObj::CUnicodeString::FromUtf8(path));
        ASSERT_NE(module, nullptr) << path;
        // Recorded only after the check, so TearDown, which also runs when SetUp fails, removes
        // just the modules that were added.
        modules.push_back(module);
    }
}

void CProgramResourceModulesTest::TearDown() {
    for (HINSTANCE module : modules) {
        OxObj::RemoveResourceModule(module);
    }
}

} // namespace AppTest
