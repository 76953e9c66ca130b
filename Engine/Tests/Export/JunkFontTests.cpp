// A born-digital page whose font maps its glyphs to the wrong letters: the
// text layer spells junk, the page shows words. The words shown are what a
// reader of the document expects.
#include <gtest/gtest.h>

#include "ExportFixture.h"

namespace EngineTesting {

namespace {

// Lines of /F2 (Times, 16 points) from the top of a letter-size page, then one
// line of /F1 (Helvetica, whose text map is right).
CTestPage PageOfLines(const std::vector<std::string>& lines, bool scrambled) {
    CTestPage page;
    page.width = 612;
    page.height = 792;
    page.scrambledF2 = scrambled;
    int y = 720;
    for (const std::string& line : lines) {
        page.content += "0 0 0 rg BT /F2 16 Tf 72 " + std::to_string(y) + " Td (" + line + ") Tj ET\n";
        y -= 28;
    }
    page.content += "0 0 0 rg BT /F1 14 Tf 72 " + std::to_string(y - 20) + " Td (Invoice total due) Tj ET\n";
    return page;
}

std::string ConvertedText(const CTestPage& page) {
    CExportFixture fixture({page});
    EXPECT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string path = fixture.File("page.txt");
    EXPECT_EQ(fixture.Export(10, path), 0u);
    return ReadFile(path);
}

} // namespace

TEST(ExportJunkFont, WordsOfAScrambledFontAreReadFromThePage) {
    const std::string text = ConvertedText(PageOfLines({"The quick brown fox jumps over the lazy dog.",
                                                        "Please send the signed contract before Friday.",
                                                        "Our office will close early for the holiday."},
                                                       true));
    ExpectInOrder(text, {"quick brown fox", "signed contract", "office will close", "Invoice total due"});
    // The text layer's spelling of the same words.
    EXPECT_EQ(text.find("rvjdl"), std::string::npos) << text;
    EXPECT_EQ(text.find("dpousbdu"), std::string::npos) << text;
}

TEST(ExportJunkFont, AFontOfCodesKeepsItsOwnText) {
    // Neither the text layer nor the drawing spells words: the page's own
    // text stays, as the file gives it.
    const std::string text =
            ConvertedText(PageOfLines({"QXV ZRW KLMP WQT BNRK", "PRQ HJKT XWV MNBK TRW", "QLX VBN RKT"}, true));
    ExpectInOrder(text, {"RYW ZSX LMNQ XRU COSL", "QSR IKLU YXW NOCL USX", "Invoice total due"});
}

} // namespace EngineTesting
