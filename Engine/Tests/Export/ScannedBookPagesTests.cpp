// Scanned book pages converted to DOCX as a user converts them: a page with a
// running header and a page number at its foot, an open book of two pages each
// turned a little, and a contents page of entries with dotted leaders. Each
// page is drawn as a PDF, scanned to a grey JPEG at 300 dpi, recognised in
// English and exported once; the document holds the drawn text, in the order
// and the paragraphs the page shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CharacterErrorRate.h"
#include "DrawnBookPages.h"
#include "ExportFixture.h"
#include "ScannedPdf.h"

namespace EngineTesting {

namespace {

constexpr int A4Width = 595;
constexpr int A4Height = 842;

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// A line of Helvetica at the size with its baseline's start at (x, y) points
// from the page's lower left corner.
std::string TextLine(const std::string& text, int size, double x, double y) {
    return "BT /F1 " + std::to_string(size) + " Tf " + Number(x) + " " + Number(y) + " Td (" + text + ") Tj ET\n";
}

// Lines of prose from (left, top) down, at the size and pitch; their texts are appended to lines.
std::string ProseBlock(int left, int top, int size, int pitch, int count, size_t length, int seed,
                       std::vector<std::string>& lines) {
    std::string content;
    for (int i = 0; i < count; i++) {
        lines.push_back(ScanProseLine(seed + i, length));
        content += TextLine(lines.back(), size, left, top - i * pitch);
    }
    return content;
}

// The document's text as one line of words.
std::string WordsOfDocument(const std::string& document) { return WordsOf(TextsOf(document, "w:t")); }

// The words of lines, one space between each two.
std::string Joined(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        joined += (joined.empty() ? "" : " ") + line;
    }
    return joined;
}

// The index of the first paragraph holding the part, or -1.
int ParagraphHolding(const std::vector<std::string>& paragraphs, const std::string& part) {
    for (size_t i = 0; i < paragraphs.size(); i++) {
        if (WordsOf(paragraphs[i]).find(part) != std::string::npos) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

TEST(ScannedBookPages, TheRunningHeaderAndTheFootNumberAreParagraphsApartFromTheBody) {
    // An A4 page: the header 62 points below the top, 30 lines of Helvetica 11
    // from 125 points down, the number 50 points above the foot.
    CTestPage page{A4Width, A4Height, "", false};
    std::vector<std::string> body;
    page.content = "0 g\n" + TextLine(HostTesting::RunningHeaderTitle, 9, 72, A4Height - 62) +
                   TextLine(HostTesting::RunningHeaderNumber, 9, 500, A4Height - 62) +
                   ProseBlock(72, A4Height - 135, 11, 16, 30, 78, 3, body) +
                   TextLine(HostTesting::RunningFooterNumber, 9, 288, 50);
    const std::string document = ConvertedScan(page);
    const std::string read = WordsOfDocument(document);
    const std::string expected = std::string(HostTesting::RunningHeaderTitle) + " " + HostTesting::RunningHeaderNumber +
                                 " " + Joined(body) + " " + HostTesting::RunningFooterNumber;
    EXPECT_LE(EngineHost::Testing::CharacterErrorRate(expected, read), 0.02) << read;

    // The header's paragraphs hold the header alone and come first; the foot
    // number is a paragraph of its own after the body's.
    const std::vector<std::string> paragraphs = ParagraphTexts(document);
    const int title = ParagraphHolding(paragraphs, "Chapter Three");
    const int firstBody = ParagraphHolding(paragraphs, body.front().substr(0, 20));
    const int lastBody = ParagraphHolding(paragraphs, body.back().substr(body.back().size() - 20));
    ASSERT_GE(title, 0) << read;
    ASSERT_GE(firstBody, 0) << read;
    ASSERT_GE(lastBody, 0) << read;
    EXPECT_LT(title, firstBody);
    EXPECT_LE(WordsOf(paragraphs[title]).size(), std::string(HostTesting::RunningHeaderTitle).size() + 4)
            << paragraphs[title];
    // The page numbers are read, each a paragraph of its own: the foot's after
    // the body.
    int header = -1;
    int footer = -1;
    for (size_t i = 0; i < paragraphs.size(); i++) {
        const std::string words = WordsOf(paragraphs[i]);
        header = words == HostTesting::RunningHeaderNumber ? static_cast<int>(i) : header;
        footer = words == HostTesting::RunningFooterNumber ? static_cast<int>(i) : footer;
    }
    EXPECT_GE(header, 0) << read;
    EXPECT_GT(footer, lastBody) << read;
}

TEST(ScannedBookPages, AnOpenBookOfTwoTurnedPagesReadsTheLeftPageWhollyFirst) {
    // Two A4 pages side by side, each of 40 lines of Helvetica 10 turned about
    // its own centre, and the binding's shade down the gutter.
    CTestPage page{2 * A4Width, A4Height, "", false};
    std::vector<std::string> left;
    std::vector<std::string> right;
    const auto turned = [](double centreX, double degrees) {
        // Clockwise on the page, which is counterclockwise in PDF space (y up).
        const double a = -degrees * M_PI / 180, centreY = A4Height / 2.0;
        const double c = std::cos(a), s = std::sin(a);
        return "q " + Number(c) + " " + Number(s) + " " + Number(-s) + " " + Number(c) + " " +
               Number(centreX - c * centreX + s * centreY) + " " + Number(centreY - s * centreX - c * centreY) +
               " cm\n";
    };
    page.content = "0 g\n" + turned(A4Width / 2.0, HostTesting::SpreadLeftTurn) +
                   ProseBlock(62, A4Height - 80, 10, 14, 40, 80, 40, left) + "Q\n" +
                   turned(A4Width * 1.5, HostTesting::SpreadRightTurn) +
                   ProseBlock(A4Width + 62, A4Height - 80, 10, 14, 40, 80, 90, right) + "Q\n" + "0.47 g " +
                   Number(A4Width - 0.7) + " 0 1.4 " + std::to_string(A4Height) + " re f\n";
    const std::string document = ConvertedScan(page);
    const std::string read = WordsOfDocument(document);
    EXPECT_LE(EngineHost::Testing::CharacterErrorRate(Joined(left) + " " + Joined(right), read), 0.02) << read;
    // No paragraph holds lines of both pages.
    for (const std::string& paragraph : ParagraphTexts(document)) {
        const std::string words = WordsOf(paragraph);
        EXPECT_FALSE(words.find(left.back().substr(0, 20)) != std::string::npos &&
                     words.find(right.front().substr(0, 20)) != std::string::npos)
                << words;
    }
}

TEST(ScannedBookPages, AContentsPageKeepsItsEntriesInOrderEachWithItsNumber) {
    // The heading in Helvetica 20, then the entries in Helvetica 12 with their
    // numbers ending at one right edge and leaders of dots between.
    CTestPage page{A4Width, A4Height, "", false};
    page.content = "0 g\n" + TextLine(HostTesting::ContentsHeading, 20, 72, A4Height - 100);
    const std::vector<HostTesting::CContentsEntry> entries = HostTesting::ContentsEntries();
    constexpr double numbersRight = 523;
    for (size_t i = 0; i < entries.size(); i++) {
        const double baseline = A4Height - 168 - 36.0 * static_cast<double>(i);
        // Helvetica's digits are 0.556 em wide; its letters at most about 0.72.
        const double numberLeft = numbersRight - 6.672 * static_cast<double>(entries[i].number.size());
        page.content +=
                TextLine(entries[i].title, 12, 72, baseline) + TextLine(entries[i].number, 12, numberLeft, baseline);
        for (double x = 72 + 8.6 * static_cast<double>(entries[i].title.size()) + 10; x < numberLeft - 10; x += 7) {
            page.content += Number(x) + " " + Number(baseline) + " 1.8 1.8 re f\n";
        }
    }
    const std::string document = ConvertedScan(page);
    const std::string read = WordsOfDocument(document);
    std::string expected = HostTesting::ContentsHeading;
    for (const HostTesting::CContentsEntry& entry : entries) {
        expected += " " + entry.title + " " + entry.number;
    }
    // No dot of a leader is read as text.
    EXPECT_LE(EngineHost::Testing::CharacterErrorRate(expected, read), 0.02) << read;
    // Each entry is a paragraph of its title and its number, the entries in order.
    const std::vector<std::string> paragraphs = ParagraphTexts(document);
    int previous = -1;
    for (const HostTesting::CContentsEntry& entry : entries) {
        const int index = ParagraphHolding(paragraphs, entry.title);
        ASSERT_GT(index, previous) << entry.title << ": " << read;
        EXPECT_EQ(WordsOf(paragraphs[index]), entry.title + " " + entry.number);
        previous = index;
    }
}

} // namespace EngineTesting
