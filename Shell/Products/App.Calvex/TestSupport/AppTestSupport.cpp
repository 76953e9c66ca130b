#include "TestSupport/AppTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "OxObj/Module.h"
#include "SharedToolset/ComSupport.h"
#include "Base/Application/StartupSettings.h"

// The test program is a module built on the library, as the main program is.
OXOBJ_MODULE(nullptr, nullptr)

namespace AppTest {

namespace {

int QuietMessageBox(HWND, const OxObj::CUnicodeString&, const OxObj::CUnicodeString&, UINT) { return 1; }

// The library runs for the whole test program, with the product's roots and
// hives of its own.
class CApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("CALVEX_REGISTRY_DIR", RegistryFolder().c_str(), 1);
        ASSERT_TRUE(OxObj::AttachExecutable());
        OxObj::SetMessageBoxHandler(&QuietMessageBox);
        ASSERT_TRUE(OxObj::Initialize(ProductRegistryKey, ProductRegistryKey));
        InstallComErrorInfoOperations();
    }
    void TearDown() override {
        OxObj::Clean();
        std::error_code ignored;
        std::filesystem::remove_all(RegistryFolder(), ignored);
    }
};

const ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new CApplicationEnvironment);

} // namespace

const std::string& RegistryFolder() {
    static const std::string folder = ToolsetTest::MakeTempFolder();
    return folder;
}

} // namespace AppTest
