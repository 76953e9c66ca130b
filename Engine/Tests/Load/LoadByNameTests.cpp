// Engine.so loaded by name, as the main program loads it: the engine host
// comes with it, and "Image.ImageServices" is the host's image services and
// the engine's PDF check at once.
#include <dlfcn.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Host/ImageServices.h"
#include "OxObj/Module.h"

namespace {

std::string BinaryFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

TEST(LoadByName, ImageServicesServeTheLayoutLibraryAndThePdfCheck) {
    ASSERT_TRUE(OxObj::AttachExecutable());
    const std::string engine = BinaryFolder() + "/Engine.so";
    // A loaded module stays for the life of the process, so only a process
    // that has not loaded the engine yet can show its classes missing.
    if (void* loaded = dlopen(engine.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(loaded);
    } else {
        EXPECT_FALSE(OxObj::IsClassRegistered(u"Image.ImageServices"));
    }
    OxObj::LoadModule(OxObj::CUnicodeString::FromUtf8(engine));
    ASSERT_TRUE(OxObj::IsClassRegistered(u"Image.ImageServices"));
    EXPECT_TRUE(OxObj::IsClassRegistered(u"Engine:Batch"));

    const std::string folder = std::filesystem::temp_directory_path().string();
    const std::string text = folder + "/engine-load-test.pdf";
    std::ofstream(text) << "not a PDF";
    auto check = OxObj::CreateObject<Image::IImageFormatServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageFormat> pdf = check->GetFormats()->GetFormat(Image::IF_PDF);
    ASSERT_FALSE(pdf.IsNull());
    EXPECT_FALSE(pdf->IsFileOfFormat(OxObj::CUnicodeString::FromUtf8(text)));
    std::remove(text.c_str());

    auto services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageDocument> document;
    services->CreateBWDocument(document, 16, 8, 300);
    EXPECT_EQ(document->GetHeight(), 8);
}

} // namespace
