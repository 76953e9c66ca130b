#include "TestPdf.h"

#include <cstdlib>
#include <filesystem>

#include "OxObj/Module.h"

namespace EngineTesting {

namespace {

class CAttachExecutable : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(OxObj::AttachExecutable()); }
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
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

} // namespace EngineTesting
