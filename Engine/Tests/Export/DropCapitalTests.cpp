// A drop capital set over a paragraph's first three lines, wherever the
// recogniser put its letter (a word at the head of the third line, whose base
// line it shares; a line of its own before the paragraph; the first word of
// the first line; a piece of its ink read as a sign before the first line;
// a speck on it read as a sign at the head of the first word),
// is the first letter of the paragraph's first word, and the
// paragraph starts at the capital's left edge. A letter that is no drop
// capital stays where it is. A capital the layout set apart as a block of its
// own joins the paragraph it heads in the same way.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Export/Model/DropCapital.h"
#include "Export/Model/ParagraphFinder.h"

namespace EngineTesting {

using namespace Engine::Export;

namespace {

constexpr int letterWidth = 25;
constexpr int lineHeight = 47;
constexpr int pitch = 75;
constexpr int columnLeft = 300;
constexpr int columnRight = 2250;
// The capital: three lines high, the lines beside it start right of it.
const OxObj::CRect capitalRect(columnLeft, 100, columnLeft + 120, 100 + 2 * pitch + lineHeight);
constexpr int besideCapital = columnLeft + 150;

CDocWord Word(const std::string& text, const OxObj::CRect& rect) {
    CDocWord word;
    word.Text = std::u16string(text.begin(), text.end());
    word.Rect = rect;
    word.Chars.assign(word.Text.size(), OxObj::CRect());
    return word;
}

// A line of words from left to the column's right edge, its top at top.
CDocLine Line(const std::string& first, int left, int top) {
    CDocLine line;
    std::string text = first;
    while (left + letterWidth * static_cast<int>(text.size() + 4) <= columnRight) {
        text += " lp";
    }
    int x = left;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find(' ', start), text.size());
        const int width = letterWidth * static_cast<int>(end - start);
        line.Words.push_back(Word(text.substr(start, end - start), {x, top, x + width, top + lineHeight}));
        line.Rect.Union(line.Rect, line.Words.back().Rect);
        x += width + letterWidth;
        start = end + 1;
    }
    return line;
}

// The paragraph's six lines: three beside the capital, three under it.
std::vector<CDocLine> ParagraphLines() {
    std::vector<CDocLine> lines;
    for (int i = 0; i < 6; i++) {
        lines.push_back(Line(i == 0 ? "he" : "lp", i < 3 ? besideCapital : columnLeft, 100 + i * pitch));
    }
    return lines;
}

// Where the recogniser put the capital's letter.
enum class TCapitalAt { ThirdLine, SecondLineWithASpeck, OwnLineBefore, OwnLineSpeckInFirstWord, FirstLine };

std::vector<std::vector<CDocLine>> RecognisedBlock(TCapitalAt at, const CDocWord& capital) {
    std::vector<CDocLine> lines = ParagraphLines();
    switch (at) {
    case TCapitalAt::ThirdLine:
        lines[2].Words.insert(lines[2].Words.begin(), capital);
        lines[2].Rect.Union(lines[2].Rect, capital.Rect);
        return {lines};
    case TCapitalAt::SecondLineWithASpeck:
        // A piece of the capital's ink read as a sign before the first line.
        lines[1].Words.insert(lines[1].Words.begin(), capital);
        lines[1].Rect.Union(lines[1].Rect, capital.Rect);
        lines[0].Words.insert(lines[0].Words.begin(), Word("'", {columnLeft + 100, 104, columnLeft + 104, 108}));
        return {lines};
    case TCapitalAt::FirstLine:
        lines[0].Words.insert(lines[0].Words.begin(), capital);
        lines[0].Rect.Union(lines[0].Rect, capital.Rect);
        return {lines};
    case TCapitalAt::OwnLineSpeckInFirstWord: {
        // A speck on the capital's top read as a quote at the head of the first word.
        CDocWord& first = lines[0].Words.front();
        first.Text = u"\u201C" + first.Text;
        first.Chars.insert(first.Chars.begin(), OxObj::CRect(columnLeft + 100, 96, columnLeft + 110, 108));
        break;
    }
    case TCapitalAt::OwnLineBefore:
        break;
    }
    CDocLine own;
    own.Words.push_back(capital);
    own.Rect = capital.Rect;
    return {{own}, lines};
}

size_t WordCount(const std::vector<std::vector<CDocLine>>& block) {
    size_t words = 0;
    for (const std::vector<CDocLine>& lines : block) {
        for (const CDocLine& line : lines) {
            words += line.Words.size();
        }
    }
    return words;
}

std::vector<CDocParagraph> Paragraphs(std::vector<std::vector<CDocLine>> block,
                                      const std::vector<CDropCapital::CJoined>& joined) {
    std::vector<CDocParagraph> paragraphs;
    const OxObj::CRect frame(columnLeft, 100, columnRight, 100 + 6 * pitch);
    for (std::vector<CDocLine>& lines : block) {
        for (CDocParagraph& paragraph : CParagraphFinder::Split(std::move(lines), frame, 300)) {
            paragraphs.push_back(std::move(paragraph));
        }
    }
    CDropCapital::Widen(paragraphs, joined);
    return paragraphs;
}

} // namespace

TEST(DropCapital, TheCapitalIsTheFirstLetterOfItsParagraphWhereverItWasRead) {
    const struct {
        const char* name;
        TCapitalAt at;
    } cases[] = {{"on the third line", TCapitalAt::ThirdLine},
                 {"on the second line, a speck of it before the first", TCapitalAt::SecondLineWithASpeck},
                 {"a line of its own before the paragraph", TCapitalAt::OwnLineBefore},
                 {"a line of its own, a speck on it read with the first word", TCapitalAt::OwnLineSpeckInFirstWord},
                 {"the first word of the first line", TCapitalAt::FirstLine}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<std::vector<CDocLine>> block = RecognisedBlock(each.at, Word("S", capitalRect));
        const size_t words = WordCount(block);
        const std::vector<CDropCapital::CJoined> joined = CDropCapital::Join(block);
        ASSERT_EQ(joined.size(), 1u);
        const size_t specks = each.at == TCapitalAt::SecondLineWithASpeck ? 1 : 0;
        EXPECT_EQ(WordCount(block), words - 1 - specks) << "the capital or its speck is a word of its own still";
        const std::vector<CDocParagraph> paragraphs = Paragraphs(std::move(block), joined);
        ASSERT_EQ(paragraphs.size(), 1u);
        const std::u16string text = paragraphs.front().Text();
        EXPECT_EQ(text.substr(0, 6), u"She lp");
        EXPECT_EQ(text.find(u"S", 1), std::u16string::npos) << "the letter stands inside the paragraph";
        EXPECT_EQ(paragraphs.front().Lines.size(), 6u);
        EXPECT_EQ(paragraphs.front().Lines.front().Rect.left, columnLeft)
                << "the first line starts right of the capital";
        const CDocWord& first = paragraphs.front().Lines.front().Words.front();
        EXPECT_EQ(first.Chars.size(), 3u);
        EXPECT_EQ(first.Rect.left, besideCapital) << "the word's ink takes in the capital's";
    }
}

TEST(DropCapital, ALetterThatIsNoDropCapitalStaysWhereItIs) {
    const OxObj::CRect lineSized(columnLeft, 100 + 2 * pitch, columnLeft + 40, 100 + 2 * pitch + lineHeight);
    const OxObj::CRect tallApart(columnLeft, 100 + 7 * pitch, columnLeft + 120, 100 + 10 * pitch);
    const struct {
        const char* name;
        CDocWord word;
    } cases[] = {{"a letter of the text's size", Word("A", lineSized)},
                 {"a word of three letters", Word("The", capitalRect)},
                 {"a figure", Word("7", capitalRect)},
                 {"a tall letter beside no line", Word("S", tallApart)}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<std::vector<CDocLine>> block = RecognisedBlock(TCapitalAt::OwnLineBefore, each.word);
        const std::vector<std::vector<CDocLine>> before = block;
        EXPECT_TRUE(CDropCapital::Join(block).empty());
        ASSERT_EQ(block.size(), before.size());
        EXPECT_EQ(block.front().front().Words.front().Text, each.word.Text);
        EXPECT_EQ(block.back().front().Words.front().Text, u"he");
    }
    // A heading in large type over the text, its first word one letter: the
    // letter is as tall as the words beside it.
    std::vector<std::vector<CDocLine>> block = {ParagraphLines()};
    CDocLine heading;
    for (const auto& [text, left, right] : {std::tuple{"A", 300, 360}, {"New", 400, 600}, {"Start", 640, 900}}) {
        heading.Words.push_back(Word(text, {left, 0, right, 120}));
        heading.Rect.Union(heading.Rect, heading.Words.back().Rect);
    }
    block.front().insert(block.front().begin(), heading);
    EXPECT_TRUE(CDropCapital::Join(block).empty());
    EXPECT_EQ(block.front().front().Words.size(), 3u);
}

TEST(DropCapital, ACapitalSetApartAsABlockOfItsOwnJoinsTheParagraphItHeads) {
    CDocLine own;
    own.Words.push_back(Word("S", capitalRect));
    own.Rect = capitalRect;
    std::vector<CDocParagraph> paragraphs = Paragraphs({ParagraphLines()}, {});
    ASSERT_EQ(paragraphs.size(), 1u);
    CDocParagraph& paragraph = paragraphs.front();
    ASSERT_TRUE(CDropCapital::JoinApart(own, paragraph));
    EXPECT_EQ(paragraph.Text().substr(0, 6), u"She lp");
    EXPECT_EQ(paragraph.Lines.size(), 6u);
    EXPECT_EQ(paragraph.Lines.front().Rect.left, columnLeft) << "the first line starts right of the capital";
    EXPECT_EQ(paragraph.Rect.left, columnLeft);

    // A letter that is no drop capital, or a paragraph whose first line does
    // not stand beside it (it starts under the capital), takes nothing.
    const OxObj::CRect lineSized(columnLeft, 100, columnLeft + 40, 100 + lineHeight);
    std::vector<CDocLine> below = ParagraphLines();
    for (CDocLine& line : below) {
        line.Rect.top += 4 * pitch;
        line.Rect.bottom += 4 * pitch;
        for (CDocWord& word : line.Words) {
            word.Rect.top += 4 * pitch;
            word.Rect.bottom += 4 * pitch;
        }
    }
    const struct {
        const char* name;
        CDocWord word;
        std::vector<CDocLine> lines;
    } cases[] = {{"a letter of the text's size", Word("A", lineSized), ParagraphLines()},
                 {"a figure", Word("7", capitalRect), ParagraphLines()},
                 {"a paragraph starting under the letter", Word("S", capitalRect), below}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CDocLine letter;
        letter.Words.push_back(each.word);
        letter.Rect = each.word.Rect;
        std::vector<CDocParagraph> split = Paragraphs({each.lines}, {});
        ASSERT_FALSE(split.empty());
        const std::u16string text = split.front().Text();
        EXPECT_FALSE(CDropCapital::JoinApart(letter, split.front()));
        EXPECT_EQ(split.front().Text(), text);
    }
}

} // namespace EngineTesting
