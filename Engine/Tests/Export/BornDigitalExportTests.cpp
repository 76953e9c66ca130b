// The export of a born-digital page: its own words are its text, and a block
// that holds none of them (a scan placed on the page) keeps what was
// recognised from its image.
#include <gtest/gtest.h>

#include "ExportFixture.h"

namespace EngineTesting {

TEST(ExportBornDigital, ABlockWithoutOwnWordsKeepsItsRecognisedText) {
    // The page's own words lie near its foot; the block at its top covers a
    // picture with text, read by the recogniser.
    CExportFixture fixture({{300, 200, "Own words", false}});
    fixture.AddTextBlock(0, {{{0, 0, 1250, 300}, "Scanned words"}});
    fixture.AddTextBlock(0, {{{0, 600, 1250, 833}, "Misread wards"}});
    const std::string path = fixture.File("own.txt");
    ASSERT_EQ(fixture.Export(10, path), 0u);
    EXPECT_EQ(ReadFile(path), "Scanned words\nOwn words\n");
}

} // namespace EngineTesting
