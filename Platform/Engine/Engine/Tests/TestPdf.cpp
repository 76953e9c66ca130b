#include "TestPdf.h"

#include <cstdlib>
#include <filesystem>

#include <unistd.h>

#include "EngineHost/EngineHost.h"
#include "OxObj/Module.h"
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
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// The pixels of a document's grey or colour image, row after row; of a
// black-and-white document, its picture.
std::vector<uint8_t> PixelsOf(Image::IImageDocument* document) {
    std::vector<uint8_t> pixels;
    Image::IImage* image = document->GetColorImage();
    if (image == nullptr) {
        for (const std::string& row : EngineHost::PictureOf(document)) {
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
        return pixels;
    }
    const bool grey = image->GetColorKind() == Image::CK_Gray;
    const int width = image->GetInfo()->GetWidth();
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    for (int y = 0; y < image->GetInfo()->GetHeight(); y++) {
        const auto* row =
                grey ? static_cast<const void*>(static_cast<Image::IGrayImageReader*>(reader.Get())->GetRow(y))
                     : static_cast<const void*>(static_cast<Image::IRGBImageReader*>(reader.Get())->GetRow(y));
        const auto* bytes = static_cast<const uint8_t*>(row);
        pixels.insert(pixels.end(), bytes, bytes + width * (grey ? 1 : 3));
        reader->ReleaseRow(y);
    }
    return pixels;
}

} // namespace EngineTesting
