#include "TestPdf.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "OxObj/Module.h"
#include "RecordedPrivateFolders.h"
#include "Win/Registry.h"

namespace EngineTesting {

namespace {

// Closes the static part of the program and initialises the base library over
// a registry of the tests' own, as a program does before it runs a batch: the
// layout library reads its settings from there.
class CAttachExecutable : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_TRUE(OxObj::AttachExecutable());
        const std::filesystem::path folder =
                std::filesystem::temp_directory_path() / ("engine-registry-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ::setenv("CALVEX_REGISTRY_DIR", folder.c_str(), 1);
        Win::ResetRegistryForTests();
        ASSERT_TRUE(OxObj::Initialize(u"Software\\Zentu\\EngineTests"));
    }
    // The library stays initialised: modules the tests loaded live until the exit.
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(std::getenv("CALVEX_REGISTRY_DIR"), ignored);
    }
};

const ::testing::Environment* const attachExecutable = ::testing::AddGlobalTestEnvironment(new CAttachExecutable);

} // namespace

bool EncryptPdf(const std::string& source, const std::string& target, const std::string& userPassword,
                const std::string& ownerPassword) {
    // Fixed test words only: nothing from outside reaches the command line.
    const std::string command = "qpdf --encrypt " + userPassword + " " + ownerPassword + " 256 -- '" + source + "' '" +
                                target + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

CScratchFolder::CScratchFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/engine-test-XXXXXX";
    path = mkdtemp(pattern.data());
}

CScratchFolder::~CScratchFolder() {
    RemoveRecordedPrivateFolders(path);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

} // namespace EngineTesting
