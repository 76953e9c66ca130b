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

namespace EngineTesting {

// A born-digital page of two columns with a printed paragraph pasted into the first column as a
// picture, as close under the page's own text as a paragraph, which the layout sets in one block
// with the own paragraph under it: the pasted paragraph's recognised words are text of the
// document, in their place between the own paragraphs, and the own words come once each.
TEST(ExportBornDigital, APrintedParagraphPastedAsAPictureIntoABlockOfOwnWordsIsRead) {
    CExportFixture fixture(std::string(CALVEX_SAMPLES_DIR) +
                           "/layout/printed-paragraph-pasted-into-a-column-of-a-born-digital-page.pdf");
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string path = fixture.File("pasted.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string text = WordsOf(TextsOf(ReadPackage(path).at("word/document.xml"), "w:t"));
    ExpectInOrder(text, {"Fish the asked harbour", "The minutes of the harbour board", "before the spring tides",
                         "forty years.", "Harbour the since harbour"});
    EXPECT_EQ(Count(text, "Harbour the since harbour"), 1) << text;
    EXPECT_EQ(Count(text, "The minutes of the harbour board"), 1) << text;
}

} // namespace EngineTesting
