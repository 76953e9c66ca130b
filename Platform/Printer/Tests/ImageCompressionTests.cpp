// The printer's image settings on printed files a reader has to repair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageCompression.h"
#include "PdfTestFiles.h"
#include "TestFolder.h"

using namespace PdfTestFiles;

// A printed file whose trailer qpdf rebuilds on reading: what the settings
// write is a sound file (it reads without repair), which takes the settings
// again.
TEST(ImageCompression, AFileWithADamagedTrailerIsWrittenSoundAndTakesTheSettingsAgain) {
    CTestFolder folder;
    WritePdfWithDamagedSizeKey(folder / "printed.pdf");
    ASSERT_FALSE(PassesCheck(folder / "printed.pdf"));
    Printer::Detail::CImageSettings settings;
    settings.Compress = true;
    settings.ColorMethod = Printer::Detail::CC_Lossless;
    settings.Color = {Printer::Detail::RM_Average, 32, 48}; // the 64-pixel picture is drawn 1 inch wide
    std::string error;
    ASSERT_TRUE(Printer::Detail::ApplyImageSettings(folder / "printed.pdf", folder / "once.pdf", settings, error))
            << error;
    EXPECT_TRUE(PassesCheck(folder / "once.pdf"));
    const std::vector<CListedPicture> pictures = Pictures(folder / "once.pdf");
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].Width, 32);
    ASSERT_TRUE(Printer::Detail::ApplyImageSettings(folder / "once.pdf", folder / "twice.pdf", settings, error))
            << error;
    EXPECT_TRUE(PassesCheck(folder / "twice.pdf"));
}
