// A contents page: a heading, then entries each of a title, a leader of dots
// and a page number (as the recogniser gives them, the leader a word of
// dots). Each entry is a paragraph of its own whose number stands at one
// right tab stop with a dotted leader (DOCX, RTF), where the numbers end on
// the page; the other formats keep the dots as text.
#include <gtest/gtest.h>

#include <regex>

#include "ExportFixture.h"

namespace EngineTesting {

namespace {

const std::vector<std::pair<std::string, std::string>> entries = {
        {"Introduction", "3"}, {"The river and its valley", "10"}, {"Stations along the banks", "17"}};
constexpr int blockLeft = 300;
constexpr int numbersRight = 2100;

class ContentsPage : public testing::Test {
protected:
    ContentsPage() : fixture({CTestPage{612, 792, "", false}}) {
        std::vector<CFixtureLine> lines = {{{blockLeft, 300, 800, 370}, "Contents"}};
        for (size_t i = 0; i < entries.size(); i++) {
            const int top = 450 + static_cast<int>(i) * 100;
            // The number's ink ends at the same place on every line.
            const int right = numbersRight;
            lines.push_back({{blockLeft, top, right, top + 48},
                             entries[i].first + " ............................ " + entries[i].second});
        }
        fixture.AddTextBlock(0, lines, 6, true);
    }

    std::string Exported(int format, const std::string& name) {
        const std::string path = fixture.File(name);
        EXPECT_EQ(fixture.Export(format, path), 0u);
        return path;
    }

    CExportFixture fixture;
};

double Twips(int pixels) { return pixels * 1440.0 / 300; }

} // namespace

TEST_F(ContentsPage, Docx_EachEntryAParagraphWithItsNumberAtADottedRightTab) {
    const std::string document = ReadPackage(Exported(3, "toc.docx")).at("word/document.xml");
    const std::regex tab("<w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"([0-9]+)\"/>");
    std::vector<double> stops;
    for (std::sregex_iterator m(document.begin(), document.end(), tab), end; m != end; ++m) {
        stops.push_back(std::stod((*m)[1].str()));
    }
    ASSERT_EQ(stops.size(), entries.size());
    for (double stop : stops) {
        // From the column's left edge (the block's, on a page of one column).
        EXPECT_NEAR(stop, Twips(numbersRight - blockLeft), Twips(30));
    }
    for (const auto& [title, number] : entries) {
        EXPECT_NE(document.find("<w:t xml:space=\"preserve\">" + title + "</w:t><w:tab/><w:t>" + number + "</w:t>"),
                  std::string::npos)
                << title;
    }
    // The heading is a paragraph of its own, without a tab; no dots are text.
    EXPECT_NE(document.find(">Contents</w:t></w:r></w:p>"), std::string::npos);
    EXPECT_EQ(document.find("..."), std::string::npos);
}

TEST_F(ContentsPage, Rtf_DottedRightTabAndTheOtherFormatsKeepTheDots) {
    const std::string rtf = ReadFile(Exported(0, "toc.rtf"));
    EXPECT_EQ(Count(rtf, "\\tqr\\tldot\\tx"), static_cast<int>(entries.size()));
    for (const auto& [title, number] : entries) {
        EXPECT_NE(rtf.find(" " + title + "\\tab " + number + "\\par"), std::string::npos) << title;
    }
    const std::string text = ReadFile(Exported(10, "toc.txt"));
    const std::string html = ReadFile(Exported(14, "toc.html"));
    for (const auto& [title, number] : entries) {
        const std::regex entry(title + " \\.{3,} " + number);
        EXPECT_TRUE(std::regex_search(text, entry)) << text;
        EXPECT_TRUE(std::regex_search(html, entry)) << title;
    }
}

// Running text whose lines end in an ellipsis before their last word is no
// table of contents: no tab, the ellipsis stays in the text.
TEST(ContentsPageProse, AnEllipsisBeforeALinesLastWordIsNoLeader) {
    CExportFixture fixture({CTestPage{612, 792, "", false}});
    fixture.AddTextBlock(0,
                         {{{300, 450, 2100, 498}, "the water rose and rose and kept on rising ... then"},
                          {{300, 525, 2100, 573}, "it fell again in the night and rose once more ... until"},
                          {{300, 600, 1500, 648}, "the mill stood dry"}},
                         0, true);
    const std::string path = fixture.File("prose.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const std::string document = ReadPackage(path).at("word/document.xml");
    EXPECT_EQ(Count(document, "<w:tab "), 0);
    EXPECT_NE(document.find("rising ... then"), std::string::npos);
}

} // namespace EngineTesting
