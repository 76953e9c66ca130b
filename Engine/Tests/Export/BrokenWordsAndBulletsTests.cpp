// Scanned prose as a reader expects it back: a word broken at a line's end
// is whole again in the document, a compound keeps its hyphen, and the
// bullets of a list are bullets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExportFixture.h"

namespace EngineTesting {

namespace {

// Lines of Helvetica 14 from the top of a page of 420 x 300 points.
CTestPage PageOfLines(const std::vector<std::string>& lines) {
    CTestPage page;
    page.width = 420;
    page.height = 300;
    page.content = "BT /F1 14 Tf 20 TL 30 260 Td\n";
    for (const std::string& line : lines) {
        page.content += "(" + line + ") '\n";
    }
    page.content += "ET\n";
    return page;
}

std::string ScannedDocxWords(const CTestPage& page) { return WordsOf(TextsOf(ConvertedScan(page), "w:t")); }

} // namespace

TEST(BrokenWords, AWordBrokenAtALineEndIsJoinedAndACompoundKeepsItsHyphen) {
    const std::string words = ScannedDocxWords(
            PageOfLines({"The harbour master said the answer was sim-", "ply that the boats had left before the well-",
                         "known storm came in from the north, and the", "fishermen would return when the wind set-",
                         "tled over the quiet market road again."}));
    ExpectInOrder(words, {"was simply that", "the well-known storm", "wind settled over"});
    EXPECT_EQ(words.find("sim-"), std::string::npos) << words;
    EXPECT_EQ(words.find("set-"), std::string::npos) << words;
}

TEST(Bullets, TheBulletsOfAListAreItsItemsMarks) {
    // "\\267" is the bullet of Helvetica's standard encoding.
    const std::string document = ConvertedScan(
            PageOfLines({"The market opens at eight and sells:", "\\267 fresh bread from the harbour bakery",
                         "\\267 apples and pears from the river farms", "\\267 cheese from the village in the hills"}));
    const std::vector<std::string> paragraphs = ParagraphTexts(document);
    std::string words;
    for (const std::string& paragraph : paragraphs) {
        words += WordsOf(paragraph) + "\n";
    }
    ExpectInOrder(words, {"sells:\nfresh bread", "bakery\napples and pears", "farms\ncheese from"});
    EXPECT_EQ(Count(document, "<w:numPr>"), 3) << words;
    for (const char* misread : {"\u00A2", "\u00A9", "\u00B0", "\u2022"}) {
        EXPECT_EQ(words.find(misread), std::string::npos) << words;
    }
}

} // namespace EngineTesting
