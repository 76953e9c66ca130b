// A born-digital page whose font maps its glyphs to the wrong letters: the
// text layer spells junk, the page shows words. The words shown are what a
// reader of the document expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "CharacterErrorRate.h"
#include "ExportFixture.h"

namespace EngineTesting {

namespace {

// Lines of /F2 (Times, 16 points) from the top of a letter-size page, then one
// line of /F1 (Helvetica, whose text map is right).
CTestPage PageOfLines(const std::vector<std::string>& lines, bool scrambled, const std::string& textMap = "") {
    CTestPage page;
    page.width = 612;
    page.height = 792;
    page.scrambledF2 = scrambled;
    page.f2TextMap = textMap;
    int y = 720;
    for (const std::string& line : lines) {
        page.content += "0 0 0 rg BT /F2 16 Tf 72 " + std::to_string(y) + " Td (" + line + ") Tj ET\n";
        y -= 28;
    }
    page.content += "0 0 0 rg BT /F1 14 Tf 72 " + std::to_string(y - 20) + " Td (Invoice total due) Tj ET\n";
    return page;
}

// The page recognised in English and exported in the format to a file of
// the name; what read takes from the file.
std::string Converted(const CTestPage& page, int format, const std::string& name,
                      const std::function<std::string(const std::string&)>& read) {
    CExportFixture fixture({page});
    EXPECT_EQ(fixture.RecognizeInEnglish(), 0u);
    const std::string path = fixture.File(name);
    EXPECT_EQ(fixture.Export(format, path), 0u);
    return read(path);
}

std::string ConvertedText(const CTestPage& page) { return Converted(page, 10, "page.txt", ReadFile); }

// The characters of UTF-8 text.
std::u32string Characters(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        char32_t code = more == 0 ? lead : lead & (0x3F >> more);
        for (int k = 1; k <= more && i + k < text.size(); k++) {
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out.push_back(code);
        i += static_cast<size_t>(more) + 1;
    }
    return out;
}

// The text of the page's DOCX, its words one space apart.
std::u32string ConvertedDocxWords(const CTestPage& page) {
    return Characters(Converted(page, 3, "page.docx", [](const std::string& path) {
        return WordsOf(TextsOf(ReadPackage(path).at("word/document.xml"), "w:t"));
    }));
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

TEST(ExportJunkFont, TextMapsThatSpellOtherCharactersAreReadFromThePage) {
    struct Case {
        const char* name;
        std::string map;
        char32_t first; // the characters the map gives lie from first to last
        char32_t last;
    };
    const Case cases[] = {
            {"private-use codes", "<20> <20> <0020> <41> <5A> <E041> <61> <7A> <E061>", 0xE000, 0xF8FF},
            // A two-byte map read with its bytes turned: "M" (004D) as 4D00.
            {"characters of another script", "<20> <20> <0020> <41> <5A> <4100> <61> <7A> <6100>", 0x4100, 0x7AFF},
            {"signs and digits for letters", "<20> <20> <0020> <41> <5A> <0021> <61> <7A> <0021>", 0x21, 0x3A},
    };
    const std::vector<std::string> lines = {"Please send the signed contract before Friday",
                                            "Our office will close early for the holiday",
                                            "The morning train leaves from the harbour"};
    std::string expected;
    for (const std::string& line : lines) {
        expected += line + " ";
    }
    expected += "Invoice total due";
    const std::u32string wanted = Characters(expected);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u32string read = ConvertedDocxWords(PageOfLines(lines, false, c.map));
        EXPECT_LE(EngineHost::Testing::CharacterErrorRate(wanted, read), 0.02) << ::testing::PrintToString(read);
        if (c.first > 0x7F) {
            EXPECT_TRUE(std::none_of(read.begin(), read.end(),
                                     [&](char32_t code) { return code >= c.first && code <= c.last; }));
        }
    }
}

} // namespace EngineTesting
