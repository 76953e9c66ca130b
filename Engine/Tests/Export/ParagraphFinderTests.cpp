// Paragraphs found from the lines of a block, their place in the column, and
// the point size measured from the words, on lines drawn as rectangles at
// 300 dpi: a 12 pt line is 50 pixels of em, its words 25 (x-height letters
// only) to 47 (rising and falling letters) pixels tall, a pixel more with the
// blur of a scan.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Export/Model/FontFamily.h"
#include "Export/Model/FontSizeMeter.h"
#include "Export/Model/FontStyle.h"
#include "Export/Model/PageInk.h"
#include "Export/Model/PageLayout.h"
#include "Export/Model/PageRaster.h"
#include "Export/Model/TextWidthMeter.h"
#include "Export/Model/ParagraphFinder.h"
#include "Export/Model/WordInk.h"
#include "Host/ImageServices.h"

namespace EngineTesting {

using namespace Engine::Export;

namespace {

constexpr int dpi = 300;
constexpr int letterWidth = 25; // pixels of a letter of 12 pt text
constexpr int lineHeight = 47;  // a 12 pt line with rising and falling letters
constexpr int pitch = 75;       // one and a half lines
constexpr int columnLeft = 300;
constexpr int columnRight = 2250;

// A line of words starting at left, its top at top: each word a rectangle of
// its letters' width, one letter's width between words.
CDocLine Line(const std::string& text, int left, int top, int height = lineHeight) {
    CDocLine line;
    int x = left;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start) {
            CDocWord word;
            word.Text = std::u16string(text.begin() + start, text.begin() + end);
            word.Rect = OxObj::CRect(x, top, x + letterWidth * static_cast<int>(end - start), top + height);
            x = word.Rect.right + letterWidth;
            line.Rect.Union(line.Rect, word.Rect);
            line.Words.push_back(word);
        }
        start = end + 1;
    }
    return line;
}

// A line that fills the column: "gp" words of 2 letters (rising and falling ink).
CDocLine FullLine(int left, int top) {
    std::string text;
    while (left + letterWidth * static_cast<int>(text.size() + 3) <= columnRight) {
        text += text.empty() ? "lp" : " lp";
    }
    return Line(text, left, top);
}

// A line of words from left to right (the column's right edge), as justified lines are set.
CDocLine LineTo(int left, int top, int right = columnRight) {
    CDocLine line = FullLine(left, top);
    line.Words.back().Rect.right = right;
    line.Rect.right = right;
    return line;
}

// The line with a speck of the scan `gap` pixels after its last word, read as a word of its own.
CDocLine WithDotAfter(CDocLine line, int gap) {
    CDocWord dot;
    dot.Text = u".";
    const int right = line.Rect.right + gap;
    dot.Rect = OxObj::CRect(right - 5, line.Rect.bottom - 5, right, line.Rect.bottom);
    line.Words.push_back(dot);
    line.Rect.Union(line.Rect, dot.Rect);
    return line;
}

// The line with a speck of the scan at x, before its first word, read as a word of its own.
CDocLine WithDotAt(CDocLine line, int x) {
    CDocWord dot;
    dot.Text = u".";
    dot.Rect = OxObj::CRect(x, line.Rect.bottom - 5, x + 5, line.Rect.bottom);
    line.Words.insert(line.Words.begin(), dot);
    line.Rect.Union(line.Rect, dot.Rect);
    return line;
}

// A short line whose last word a speck of the scan made taller by half.
CDocLine SpeckledLine(int left, int top) {
    CDocLine line = Line("lp lp", left, top);
    line.Words.back().Rect.top -= lineHeight / 2;
    line.Rect.top = line.Words.back().Rect.top;
    return line;
}

// A line of words each of its own ink height, their bottoms on one base line.
CDocLine LineOfHeights(const std::vector<std::pair<std::string, int>>& words, int left, int top) {
    CDocLine line;
    int x = left;
    int tallest = 0;
    for (const auto& [text, height] : words) {
        tallest = std::max(tallest, height);
    }
    for (const auto& [text, height] : words) {
        CDocWord word;
        word.Text = std::u16string(text.begin(), text.end());
        word.Rect =
                OxObj::CRect(x, top + tallest - height, x + letterWidth * static_cast<int>(text.size()), top + tallest);
        x = word.Rect.right + letterWidth;
        line.Rect.Union(line.Rect, word.Rect);
        line.Words.push_back(word);
    }
    return line;
}

// A line of the text with the group's words set apart at the column's right edge (a date at the
// right of an addressee's name).
CDocLine LineWithGroupAtRight(const std::string& text, const std::string& group, int top) {
    CDocLine line = Line(text, columnLeft, top);
    const CDocLine apart = Line(group, columnRight - letterWidth * static_cast<int>(group.size()), top);
    line.Words.insert(line.Words.end(), apart.Words.begin(), apart.Words.end());
    line.Rect.Union(line.Rect, apart.Rect);
    return line;
}

// A line of the words spread from the column's left edge to its right one, the whites between them
// alike (a justified line of few words).
CDocLine SpreadLine(const std::vector<std::string>& words, int top) {
    CDocLine line;
    int letters = 0;
    for (const std::string& word : words) {
        letters += static_cast<int>(word.size());
    }
    const int white = (columnRight - columnLeft - letters * letterWidth) / static_cast<int>(words.size() - 1);
    int x = columnLeft;
    for (const std::string& word : words) {
        const CDocLine one = Line(word, x, top);
        line.Words.push_back(one.Words.front());
        line.Rect.Union(line.Rect, one.Rect);
        x = one.Rect.right + white;
    }
    return line;
}

// A paragraph of 12 pt lines as the finder gave them.
CDocParagraph ParagraphOf(std::vector<CDocLine> lines) {
    CDocParagraph paragraph;
    paragraph.FontSize = 12;
    for (CDocLine& line : lines) {
        paragraph.Rect.Union(paragraph.Rect, line.Rect);
        paragraph.Lines.push_back(std::move(line));
    }
    return paragraph;
}

std::vector<size_t> LineCounts(const std::vector<CDocParagraph>& paragraphs) {
    std::vector<size_t> counts;
    for (const CDocParagraph& paragraph : paragraphs) {
        counts.push_back(paragraph.Lines.size());
    }
    return counts;
}

const OxObj::CRect frame(columnLeft, 0, columnRight, 3000);

// The paragraphs as the finders take them.
std::vector<CDocParagraph*> PointersTo(std::vector<CDocParagraph>& paragraphs) {
    std::vector<CDocParagraph*> pointers;
    for (CDocParagraph& paragraph : paragraphs) {
        pointers.push_back(&paragraph);
    }
    return pointers;
}

} // namespace

TEST(ParagraphFinder, SplitsWhereTheLinesShowParagraphs) {
    struct Case {
        const char* name;
        std::vector<CDocLine> lines;
        std::vector<size_t> expected;
    };
    const std::vector<Case> cases = {
            {"one paragraph of full lines",
             {FullLine(columnLeft, 0), FullLine(columnLeft, pitch), Line("lp lp", columnLeft, 2 * pitch)},
             {3}},
            {"a blank line between",
             {FullLine(columnLeft, 0), Line("lp", columnLeft, pitch), FullLine(columnLeft, 3 * pitch),
              FullLine(columnLeft, 4 * pitch)},
             {2, 2}},
            {"a short line whose room would hold the next first word",
             {Line("The title", columnLeft, 0), FullLine(columnLeft, pitch), FullLine(columnLeft, 2 * pitch)},
             {1, 2}},
            {"a short line ending in a broken word",
             {Line("lp lp con-", columnLeft, 0), FullLine(columnLeft, pitch), FullLine(columnLeft, 2 * pitch)},
             {3}},
            {"a short line ending in a broken word before an indented line",
             {FullLine(columnLeft, 0), Line("lp lp con-", columnLeft, pitch),
              FullLine(columnLeft + 4 * letterWidth, 2 * pitch), FullLine(columnLeft, 3 * pitch)},
             {4}},
            {"a short line ending in a dash after a number",
             {Line("Pages 12-", columnLeft, 0), FullLine(columnLeft, pitch)},
             {1, 1}},
            {"a last line with a word made taller by a speck",
             {FullLine(columnLeft, 0), FullLine(columnLeft, pitch), SpeckledLine(columnLeft, 2 * pitch)},
             {3}},
            {"a ragged line whose room is smaller than the next first word",
             {Line(std::string(70, 'o') + " lp", columnLeft, 0), Line(std::string(10, 'o') + " lp", columnLeft, pitch)},
             {2}},
            {"a ragged line whose room holds the next first word only with less white than the block's words have",
             {FullLine(columnLeft, 0), Line(std::string(70, 'o') + " lp", columnLeft + 5, pitch),
              Line("oooo lp", columnLeft, 2 * pitch)},
             {3}},
            {"an indented first line",
             {FullLine(columnLeft, 0), FullLine(columnLeft, pitch), FullLine(columnLeft + 4 * letterWidth, 2 * pitch),
              FullLine(columnLeft, 3 * pitch)},
             {2, 2}},
            {"an indented first line behind a speck in the margin",
             {FullLine(columnLeft, 0), FullLine(columnLeft, pitch),
              WithDotAt(FullLine(columnLeft + 4 * letterWidth, 2 * pitch), columnLeft - 5),
              FullLine(columnLeft, 3 * pitch)},
             {2, 2}},
            {"a line behind a speck in the margin over an indented first line",
             {FullLine(columnLeft, 0), WithDotAt(FullLine(columnLeft, pitch), columnLeft - 3 * letterWidth),
              FullLine(columnLeft + 4 * letterWidth, 2 * pitch), FullLine(columnLeft, 3 * pitch)},
             {2, 2}},
            {"a list", {Line("1. lp lp", columnLeft, 0), Line("2. lp lp", columnLeft, pitch)}, {1, 1}},
            // A form's labels, one a row beside their fields, each filling the
            // labels' block, three and a half line heights apart.
            {"lines as far apart as a form's rows",
             {FullLine(columnLeft, 0), FullLine(columnLeft, 4 * lineHeight), FullLine(columnLeft, 8 * lineHeight)},
             {1, 1, 1}},
            {"lines spaced wide of one paragraph",
             {FullLine(columnLeft, 0), FullLine(columnLeft, 2 * pitch), Line("lp lp", columnLeft, 4 * pitch)},
             {3}},
            // A bold title whose words with a short "t" as their only tall
            // letter measure small (the title ends at the block's right edge),
            // centred over a line in italic, whose "f" reaches down and makes
            // its word measure large: 17 pt over 10.5 pt.
            {"a title over its authors' line, the words of each measuring apart",
             {LineOfHeights({{"Tidal", 51},
                             {"stream", 41},
                             {"four", 51},
                             {"stations", 41},
                             {"of", 51},
                             {"at", 41},
                             {"narrow", 36}},
                            columnRight - 975, 0),
              LineOfHeights({{"Marsh", 31}, {"Okafor", 41}, {"and", 31}, {"Brandt", 32}}, columnRight - 825, 88)},
             {1, 1}},
            {"a name with a date set apart at the right, then the street",
             {LineWithGroupAtRight("Mrs A. Pellow", "3 May", 0), Line("12 Quay Street, Carrick", columnLeft, pitch)},
             {1, 1}},
            {"a line spread wide beside a drop capital, its whites alike",
             {SpreadLine({"n", "from", "northern"}, 0), SpreadLine({"railway", "company"}, pitch),
              FullLine(columnLeft, 2 * pitch)},
             {3}},
            {"a short line with a speck of the scan at the right edge",
             {LineWithGroupAtRight("lp lp", ".", 0), FullLine(columnLeft, pitch)},
             {2}},
            {"a heading above its text",
             {Line("lpLP", columnLeft, 0, 2 * lineHeight), FullLine(columnLeft, 2 * pitch),
              FullLine(columnLeft, 3 * pitch)},
             {1, 2}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(LineCounts(CParagraphFinder::Split(each.lines, frame, dpi)), each.expected);
    }
}

// A paragraph's last line of one or two short words whose letters tell no size ("a.", a figure)
// is measured by its height, which reads a smaller type than the lines above: set at their left
// edge one line step under them it ends their paragraph. Indented, after a blank line, given a
// smaller size of its own or read larger (a heading) it stays a paragraph of its own.
TEST(ParagraphFinder, AShortLastLineReadSmallerEndsItsParagraph) {
    // The full lines' base line is a descender's depth (10 pixels) above their ink's end.
    const int baseline = 2 * pitch + lineHeight - 10;
    const int xHeight = 25;
    const int figureHeight = 35;
    const auto shortLine = [&](const std::string& text, int height, int left = columnLeft, int below = 0) {
        return Line(text, left, baseline - height + below, height);
    };
    struct Case {
        const char* name;
        CDocLine last;
        std::vector<size_t> expected;
    };
    const std::vector<Case> cases = {
            {"a word of x-height letters", shortLine("a.", xHeight), {3}},
            {"two words of x-height letters", shortLine("a x.", xHeight), {3}},
            {"a figure", shortLine("7.", figureHeight), {3}},
            {"indented", shortLine("a.", xHeight, columnLeft + 4 * letterWidth), {2, 1}},
            {"after a blank line", shortLine("a.", xHeight, columnLeft, pitch), {2, 1}},
            {"a heading in larger type", Line("Notes", columnLeft, 2 * pitch, 2 * lineHeight), {2, 1}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const std::vector<CDocParagraph> paragraphs =
                CParagraphFinder::Split({FullLine(columnLeft, 0), FullLine(columnLeft, pitch), each.last}, frame, dpi);
        EXPECT_EQ(LineCounts(paragraphs), each.expected);
        // The paragraph keeps the size of its full lines.
        ASSERT_FALSE(paragraphs.empty());
        EXPECT_NEAR(paragraphs[0].FontSize, 12, 0.5);
    }
    // Lines given their own sizes: a short line the recogniser gave a smaller size is set apart.
    std::vector<CDocLine> given = {FullLine(columnLeft, 0), FullLine(columnLeft, pitch), shortLine("a.", xHeight)};
    given[0].FontSize = given[1].FontSize = 12;
    given[2].FontSize = 8;
    EXPECT_EQ(LineCounts(CParagraphFinder::Split(given, frame, dpi)), (std::vector<size_t>{2, 1}));
}

// Lines with sizes of their own (the recogniser's): the paragraph takes their median, so that one
// line read a little larger or smaller does not change the paragraph's size.
TEST(ParagraphFinder, ParagraphSizeIsTheMedianOfItsLines) {
    const struct {
        const char* name;
        std::vector<double> sizes;
        double expected;
    } cases[] = {
            {"one line read larger (the mean would be 10)", {11, 9.5, 9.5, 9.5}, 9.5},
            {"one line read smaller (the mean would be 11.5)", {12, 12, 10.5, 12, 12}, 12},
            {"all alike", {10, 10}, 10},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<CDocLine> lines;
        for (size_t i = 0; i < each.sizes.size(); i++) {
            lines.push_back(FullLine(columnLeft, 100 + static_cast<int>(i) * pitch));
            lines.back().FontSize = each.sizes[i];
        }
        const std::vector<CDocParagraph> paragraphs = CParagraphFinder::Split(lines, frame, dpi);
        ASSERT_EQ(paragraphs.size(), 1u);
        EXPECT_DOUBLE_EQ(paragraphs[0].FontSize, each.expected);
    }
}

TEST(ParagraphFinder, ParagraphKeepsItsSizeAndPitch) {
    const std::vector<CDocParagraph> paragraphs =
            CParagraphFinder::Split({FullLine(columnLeft, 100), FullLine(columnLeft, 100 + pitch)}, frame, dpi);
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_NEAR(paragraphs[0].FontSize, 12, 0.5);
    EXPECT_DOUBLE_EQ(paragraphs[0].LinePitch, pitch);
    EXPECT_EQ(paragraphs[0].Rect.top, 100);
    // A document sets each line at the pitch: the two lines take two pitches.
    EXPECT_NEAR(CParagraphFinder::BoxBottom(paragraphs[0], dpi) - CParagraphFinder::BoxTop(paragraphs[0], dpi),
                2 * pitch, 1);
}

// A scan rescaled from 200 dpi: lines of 10.5 pt text 13.5 pt apart, 56.25
// pixels, their base lines on whole pixels a pixel off here and there, ragged
// so that nearly every line is a paragraph of its own or of two or three; one
// line's top raised by a speck. Below a blank line, lines set further apart
// keep their own pitch.
TEST(ParagraphFinder, ShortParagraphsOfOneBodyTextTakeTheRunsPitch) {
    constexpr double bodyPitch = 56.25;
    constexpr int height = 33;
    const int jitter[] = {0, 1, -1, 0, 1, 0, -1, 1, 0, -1, 0, 1, 0, 0, -1, 1, 0, 0};
    const auto line = [](int words, int baseline) {
        std::string text;
        for (int i = 0; i < words; i++) {
            text += i == 0 ? "lolo" : " lolo";
        }
        CDocLine each = Line(text, columnLeft, baseline - height, height);
        each.FontSize = 10.5;
        return each;
    };
    std::vector<CDocLine> lines;
    const int runLines = static_cast<int>(std::size(jitter));
    for (int i = 0; i < runLines; i++) {
        // A full line of 15 words, or a short one that ends its paragraph.
        lines.push_back(line(i % 3 == 1 || i % 5 == 4 ? 8 : 15,
                             400 + static_cast<int>(std::lround(i * bodyPitch)) + jitter[i]));
    }
    lines[4].Words[2].Rect.top -= 12;
    lines[4].Rect.top -= 12;
    const int spacedPitch = 70;
    const int spacedTop = lines.back().Rect.bottom + 2 * spacedPitch;
    for (int i = 0; i < 3; i++) {
        lines.push_back(line(15, spacedTop + i * spacedPitch));
    }
    const std::vector<CDocParagraph> paragraphs = CParagraphFinder::Split(lines, frame, dpi);
    ASSERT_GE(paragraphs.size(), 5u);
    size_t inRun = 0;
    for (size_t p = 0; p + 1 < paragraphs.size(); p++) {
        if (paragraphs[p].Lines.size() > 1) {
            SCOPED_TRACE(p);
            EXPECT_NEAR(paragraphs[p].LinePitch, bodyPitch, 0.1);
            inRun += paragraphs[p].Lines.size();
        }
    }
    EXPECT_GE(inRun, 8u);
    EXPECT_EQ(paragraphs.back().Lines.size(), 3u);
    EXPECT_DOUBLE_EQ(paragraphs.back().LinePitch, spacedPitch);
}

// A column of 8.5 pt text 10.2 pt apart at 200 dpi (28.33 pixels, base lines
// on whole pixels), in paragraphs of six to nine lines, each set off by 1.3 pt
// of white above it: the paragraphs keep the lines' pitch, the white stands
// above each paragraph and not in every line, whether the lines show where
// the paragraphs start (an indent, a short last line) or not (full lines).
TEST(ParagraphFinder, WhiteAboveParagraphsStaysOutOfTheirPitch) {
    constexpr int lowDpi = 200;
    constexpr double linePitch = 10.2 * lowDpi / 72;
    constexpr double paragraphWhite = 1.3 * lowDpi / 72;
    constexpr int height = 23;
    const int paragraphLines[] = {6, 9, 7, 8, 6, 9};
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "starts shown" : "starts not shown");
        std::vector<CDocLine> lines;
        double baseline = 400;
        for (int count : paragraphLines) {
            for (int i = 0; i < count; i++) {
                // Lines of words without descenders: full ones, an indented first and a short last.
                const int left = shown && i == 0 ? columnLeft + 3 * letterWidth : columnLeft;
                std::string text = "lolo";
                while ((!shown || i + 1 < count) &&
                       left + letterWidth * static_cast<int>(text.size() + 5) <= columnRight) {
                    text += " lolo";
                }
                CDocLine line = Line(text, left, static_cast<int>(std::lround(baseline)) - height, height);
                line.FontSize = 8.5;
                lines.push_back(line);
                baseline += linePitch;
            }
            baseline += paragraphWhite;
        }
        const std::vector<CDocParagraph> paragraphs = CParagraphFinder::Split(lines, frame, lowDpi);
        ASSERT_EQ(paragraphs.size(), shown ? std::size(paragraphLines) : 1u);
        for (const CDocParagraph& paragraph : paragraphs) {
            EXPECT_NEAR(paragraph.LinePitch, linePitch, 0.2);
        }
    }
}

// A paragraph whose second line starts with a bullet mark: a bullet beside
// the small letters of its item starts a list item; a speck of the scan read
// as a bullet, over the tops of the letters beside it, starts none. No line
// is lost either way.
TEST(ParagraphFinder, ABulletStartsAListItemAndASpeckReadAsOneDoesNot) {
    struct Case {
        const char* name;
        int markTop; // below the top of the line's letters
        std::vector<size_t> expected;
        std::vector<bool> items;
    };
    const std::vector<Case> cases = {
            {"a bullet beside the small letters", 20, {1, 2}, {false, true}},
            {"a speck over the letters' tops", -4, {3}, {false}},
            {"a speck under the line", lineHeight + 4, {3}, {false}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CDocParagraph paragraph;
        paragraph.Lines = {FullLine(columnLeft, 0), FullLine(columnLeft + 60, pitch), FullLine(columnLeft, 2 * pitch)};
        CDocWord mark;
        mark.Text = u"\u2022";
        mark.Rect = OxObj::CRect(columnLeft, pitch + each.markTop, columnLeft + 10, pitch + each.markTop + 10);
        paragraph.Lines[1].Words.insert(paragraph.Lines[1].Words.begin(), mark);
        const std::vector<CDocParagraph> split = SplitListItems({paragraph});
        ASSERT_EQ(split.size(), each.expected.size());
        for (size_t p = 0; p < split.size(); p++) {
            EXPECT_EQ(split[p].Lines.size(), each.expected[p]);
            EXPECT_EQ(split[p].ListItem, each.items[p]);
        }
    }
}

// Short lines one under the other at one left edge, each ending well short of the column's right
// one (a list of ingredients, an address), keep their line breaks; running text, centred lines and
// an indented block of justified lines flow.
TEST(ParagraphFinder, ShortLinesAtOneLeftEdgeKeepTheirBreaks) {
    const struct {
        const char* name;
        std::vector<CDocLine> lines;
        bool kept;
    } cases[] = {
            {"a list of ragged short lines",
             {Line("500 g rye flour", columnLeft, 0), Line("150 g starter", columnLeft, pitch),
              Line("10 g salt", columnLeft, 2 * pitch), Line("400 ml water", columnLeft, 3 * pitch)},
             true},
            {"an address of two lines",
             {Line("Mrs A. Pellow", columnLeft, 0), Line("12 Quay Street, Carrick", columnLeft, pitch)},
             true},
            {"running text, its last line short",
             {FullLine(columnLeft, 0), FullLine(columnLeft, pitch), Line("lp lp", columnLeft, 2 * pitch)},
             false},
            {"a line reaching the column's edge",
             {Line("Mrs A. Pellow", columnLeft, 0), LineTo(columnLeft, pitch)},
             false},
            {"centred short lines",
             {Line("Spring concert", columnLeft + 700, 0), Line("in the old church hall", columnLeft + 600, pitch)},
             false},
            {"an indented block of justified lines",
             {LineTo(columnLeft + 200, 0, 1500), LineTo(columnLeft + 200, pitch, 1500),
              LineTo(columnLeft + 200, 2 * pitch, 1500), Line("lp lp", columnLeft + 200, 3 * pitch)},
             false},
            {"a heading broken where its next word would not have fitted",
             {Line("School choir wins", 1625, 0), Line("regional prize", 1625, pitch)},
             false},
            {"one short line", {Line("10 g salt", columnLeft, 0)}, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(CParagraphFinder::KeepsLineBreaks(ParagraphOf(each.lines), columnLeft, columnRight, dpi), each.kept);
    }
    // In the document each line of the list is a paragraph of its own; the running text under it
    // stays one.
    CDocColumn column;
    column.Rect = OxObj::CRect(columnLeft, 0, columnRight, 3000);
    column.Items.emplace_back(ParagraphOf(cases[0].lines));
    column.Items.emplace_back(ParagraphOf(
            {FullLine(columnLeft, 6 * pitch), FullLine(columnLeft, 7 * pitch), Line("lp lp", columnLeft, 8 * pitch)}));
    CDocPage page;
    page.Width = 2550;
    page.Height = 3300;
    page.Resolution = dpi;
    CDocSection section;
    section.Rect = column.Rect;
    section.Columns.push_back(column);
    page.Sections.push_back(section);
    CPageLayout::Place(page);
    std::vector<std::u16string> texts;
    for (const CDocItem& item : page.Sections[0].Columns[0].Items) {
        texts.push_back(std::get<CDocParagraph>(item).Text());
    }
    ASSERT_EQ(texts.size(), 5U);
    EXPECT_EQ(texts[0], u"500 g rye flour");
    EXPECT_EQ(texts[2], u"10 g salt");
    EXPECT_EQ(texts[3], u"400 ml water");
    EXPECT_EQ(std::get<CDocParagraph>(page.Sections[0].Columns[0].Items[4]).Lines.size(), 3U);
}

TEST(ParagraphFinder, PlaceFindsAlignmentAndIndents) {
    const int middle = (columnLeft + columnRight) / 2;
    struct Case {
        const char* name;
        std::vector<CDocLine> lines;
        TDocAlignment alignment;
        int leftIndent;
        int firstLineIndent;
    };
    const std::vector<Case> cases = {
            {"a line at the left edge", {Line("lp lp", columnLeft, 0)}, TDocAlignment::Left, 0, 0},
            {"a centred line", {Line("lp lp lp", middle - 100, 0)}, TDocAlignment::Centre, 0, 0},
            {"a line at the right edge", {Line("lp lp", columnRight - 125, 0)}, TDocAlignment::Right, 0, 0},
            {"an indented line", {Line("lp lp", columnLeft + 200, 0)}, TDocAlignment::Left, 200, 0},
            {"ragged lines, the first indented",
             {Line("lp lp lp lp", columnLeft + 100, 0), Line("lp lp lp lp lp lp", columnLeft, pitch),
              Line("lp", columnLeft, 2 * pitch)},
             TDocAlignment::Left,
             0,
             100},
            {"right-aligned lines",
             {Line("lp lp lp lp", columnRight - 275, 0), Line("lp lp", columnRight - 125, pitch)},
             TDocAlignment::Right,
             0,
             0},
            {"justified lines",
             {FullLine(columnLeft, 0), FullLine(columnLeft, pitch), Line("lp", columnLeft, 2 * pitch)},
             TDocAlignment::Justified,
             0,
             0},
            {"centred lines",
             {Line("lp lp lp lp", middle - 137, 0), Line("lp lp", middle - 62, pitch)},
             TDocAlignment::Centre,
             0,
             0},
            {"full lines under an indented first line",
             {LineTo(columnLeft + 45, 0), LineTo(columnLeft, pitch), LineTo(columnLeft, 2 * pitch),
              LineTo(columnLeft, 3 * pitch)},
             TDocAlignment::Justified,
             0,
             45},
            {"an indented first line over full lines and a slightly shorter last one",
             {LineTo(columnLeft + 45, 0), LineTo(columnLeft, pitch), LineTo(columnLeft, 2 * pitch),
              LineTo(columnLeft, 3 * pitch, columnRight - 10)},
             TDocAlignment::Justified,
             0,
             45},
            {"justified lines in a column widened by a speck in its margin",
             {LineTo(columnLeft + 145, 0), LineTo(columnLeft + 100, pitch), LineTo(columnLeft + 100, 2 * pitch),
              LineTo(columnLeft + 100, 3 * pitch)},
             TDocAlignment::Justified,
             100,
             45},
            {"justified lines, one's last word reaching past the edge by a speck joined to it",
             {LineTo(columnLeft + 45, 0), LineTo(columnLeft, pitch), LineTo(columnLeft, 2 * pitch, columnRight + 40),
              LineTo(columnLeft, 3 * pitch), Line("lp", columnLeft, 4 * pitch)},
             TDocAlignment::Justified,
             0,
             45},
            {"justified lines, a dot of the scan read as a word after one's last word",
             {LineTo(columnLeft + 45, 0), WithDotAfter(LineTo(columnLeft, pitch), 45), LineTo(columnLeft, 2 * pitch),
              Line("lp", columnLeft, 3 * pitch)},
             TDocAlignment::Justified,
             0,
             45},
            {"ragged lines ending past each other",
             {LineTo(columnLeft, 0, columnRight - 40), LineTo(columnLeft, pitch, columnRight - 38),
              LineTo(columnLeft, 2 * pitch, columnRight - 5), LineTo(columnLeft, 3 * pitch, columnRight - 10),
              Line("lp", columnLeft, 4 * pitch)},
             TDocAlignment::Left,
             0,
             0},
            {"two full lines, the first indented",
             {LineTo(columnLeft + 45, 0), LineTo(columnLeft, pitch)},
             TDocAlignment::Left,
             0,
             45},
            {"full lines, the two under the first indented beside a drop capital",
             {LineTo(columnLeft, 0), LineTo(columnLeft + 90, pitch), LineTo(columnLeft + 90, 2 * pitch),
              LineTo(columnLeft, 3 * pitch), LineTo(columnLeft, 4 * pitch)},
             TDocAlignment::Justified,
             0,
             0},
            {"right-aligned full lines, two starting alike",
             {LineTo(columnLeft, 0), LineTo(columnLeft + 90, pitch), LineTo(columnLeft + 90, 2 * pitch),
              LineTo(columnLeft + 40, 3 * pitch), LineTo(columnLeft + 150, 4 * pitch)},
             TDocAlignment::Right,
             0,
             0},
            {"justified lines, one starting a little in",
             {LineTo(columnLeft + 45, 0), LineTo(columnLeft, pitch), LineTo(columnLeft, 2 * pitch),
              LineTo(columnLeft + 35, 3 * pitch), LineTo(columnLeft, 4 * pitch), LineTo(columnLeft, 5 * pitch),
              LineTo(columnLeft, 6 * pitch)},
             TDocAlignment::Justified,
             0,
             45},
            {"a hanging indent",
             {Line("lp lp lp", columnLeft, 0), Line("lp lp", columnLeft + 150, pitch),
              Line("lp", columnLeft + 150, 2 * pitch)},
             TDocAlignment::Left,
             150,
             -150},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CDocParagraph paragraph;
        paragraph.Lines = each.lines;
        paragraph.FontSize = 12;
        CParagraphFinder::Place(paragraph, columnLeft, columnRight, dpi);
        EXPECT_EQ(paragraph.Alignment, each.alignment);
        EXPECT_EQ(paragraph.LeftIndent, each.leftIndent);
        EXPECT_EQ(paragraph.FirstLineIndent, each.firstLineIndent);
    }
}

TEST(FontSizeMeter, WordsOfEveryKindOfLetterMeasureTheSameSize) {
    struct Case {
        std::string text;
        int height;
        double points; // 0: not measurable
    };
    const std::vector<Case> cases = {
            {"noon", 26, 12}, {"Hello", 37, 12}, {"type", 48, 12},  {"gun", 37, 12},  {"Mall.", 74, 24}, {"i", 26, 0},
            {"it's", 40, 0},  {"2026", 36, 12},  {"+1.20", 36, 12}, {"Mill", 37, 12}, {"+-", 20, 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.text);
        CDocLine line = Line(each.text, 0, 0, each.height);
        const auto em = CFontSizeMeter::EmOfWord(line.Words.front(), 1);
        if (each.points == 0) {
            EXPECT_FALSE(em.has_value());
            continue;
        }
        ASSERT_TRUE(em.has_value());
        EXPECT_NEAR(CFontSizeMeter::PointsOfLines({line}, dpi), each.points, 0.5);
    }
}

TEST(FontSizeMeter, LinesWithoutMeasurableWordsFallBackToTheirHeight) {
    EXPECT_NEAR(CFontSizeMeter::PointsOfLines({Line("it's (a)", 0, 0, 47)}, dpi), 12, 0.5);
    EXPECT_EQ(CFontSizeMeter::PointsOfLines({}, dpi), 0);
}

namespace {

// A grey page image of the size at the resolution, each pixel's grey given
// by greyAt(x, y) (0 black).
CPageRaster GreyRaster(int width, int height, int resolution, const std::function<unsigned char(int, int)>& greyAt) {
    auto services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageDocument> document;
    services->CreateGrayDocument(document, width, height, resolution);
    OxObj::CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    auto* rows = static_cast<Image::IGrayImageWriter*>(writer.Get());
    for (int y = 0; y < height; y++) {
        Image::CGrayColor* row = rows->GetRow(y);
        for (int x = 0; x < width; x++) {
            row[x].Value = greyAt(x, y);
        }
        rows->CommitRow(y);
        writer->ReleaseRow(y);
    }
    return CPageRaster::Read(document->GetColorImage());
}

// A scanned word "lp" of 12 pt at 300 dpi: two stems of the given grey on
// light paper, their ink from row 20 down 47 rows (rising and falling
// letters), the grey fading into the paper over `fade` rows at either end as
// a blurred scan draws it; the recogniser's box runs from row `boxTop` to
// `boxBottom`. A black speck between the letters stands for the scan's dirt.
struct CScannedWord {
    CPageRaster raster;
    CDocLine line;
};

CScannedWord ScannedWord(unsigned char stemGrey, int fade, int boxTop, int boxBottom) {
    constexpr int width = 120, height = 100, inkTop = 20, inkBottom = 67;
    constexpr int paper = 235;
    CScannedWord scanned;
    scanned.raster = GreyRaster(width, height, dpi, [&](int x, int y) {
        // The stem's cover of the row: 1 inside the ink, falling linearly to
        // 0 over the fade on both sides of its ends (half at the ends).
        const double outside = std::max(inkTop - 0.5 - y, y + 0.5 - inkBottom);
        const double cover = fade > 0 ? std::clamp(0.5 - outside / (2.0 * fade), 0.0, 1.0) : (outside < 0 ? 1 : 0);
        const bool inStem = (x >= 20 && x < 30) || (x >= 60 && x < 70);
        const bool speck = x >= 44 && x < 47 && y >= 40 && y < 43;
        return speck ? 0 : inStem ? static_cast<unsigned char>(paper - (paper - stemGrey) * cover) : paper;
    });
    CDocWord word;
    word.Text = u"lp";
    word.Rect = OxObj::CRect(15, boxTop, 75, boxBottom);
    scanned.line.Words.push_back(word);
    scanned.line.Rect = word.Rect;
    return scanned;
}

} // namespace

// On a blurred scan the recogniser's box is as tall as the line's pitch: the
// word's size comes from its ink, though its letters never reach the middle
// grey; a sharp scan's tight box keeps the size it gives.
TEST(FontSizeMeter, BlurredWordsAreMeasuredByTheirInk) {
    struct Case {
        const char* name;
        unsigned char stemGrey;
        int fade;
        int boxTop;
        int boxBottom;
        bool inkMeasured;
    };
    const std::vector<Case> cases = {
            {"a blurred scan boxed to the line's pitch", 140, 8, 6, 82, true},
            {"a blurred dark scan boxed to the line's pitch", 60, 6, 8, 80, true},
            {"a sharp scan boxed to its ink", 20, 0, 20, 68, false},
            {"a slightly blurred scan boxed to its ink and halo", 60, 2, 19, 68, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CScannedWord scanned = ScannedWord(each.stemGrey, each.fade, each.boxTop, each.boxBottom);
        std::vector<CDocLine> lines = {scanned.line};
        CWordInk::MeasureWords(lines, scanned.raster);
        EXPECT_EQ(lines.front().Words.front().InkHeight > 0, each.inkMeasured);
        EXPECT_NEAR(CFontSizeMeter::PointsOfLines(lines, dpi), 12, 0.5);
    }
}

namespace {

// A word whose letters are boxes of the given widths side by side, 20 pixels
// tall from x.
CDocWord SetWord(const std::u16string& text, const std::vector<int>& widths, int& x, int space = 12) {
    CDocWord word;
    word.Text = text;
    for (int width : widths) {
        word.Chars.push_back(OxObj::CRect(x, 0, x + width, 20));
        word.Rect.Union(word.Rect, word.Chars.back());
        x += width + 2;
    }
    x += space;
    return word;
}

// A scanned line of five "l" letters at 200 dpi, white paper: each a stem two
// pixels wide and 20 tall in near black, with the blur of a scan a grey pixel
// on either side; a serif face also stands it on a foot seven pixels wide and
// two tall of the given grey (a hairline serif scans lighter than its stem).
struct CScannedLetters {
    CPageRaster raster;
    CDocLine line;
};

// Letters "l" whose stems are two dark pixels with a pixel of blur either
// side; the feet, when footFrom is not negative, span the letter's cell from
// footFrom to as far from its other side.
CScannedLetters ScannedLetters(int footFrom, unsigned char footGrey) {
    constexpr int width = 200, height = 40, top = 10, bottom = 30;
    constexpr unsigned char stem = 30, blur = 170;
    CScannedLetters letters;
    letters.raster = GreyRaster(width, height, 200, [&](int x, int y) -> unsigned char {
        const int at = (x - 10) % 30;
        const bool inLetter = x >= 10 && x < 160 && y >= top && y < bottom;
        const bool inStem = inLetter && at >= 3 && at <= 4;
        if (inStem) {
            return stem;
        }
        if (footFrom >= 0 && inLetter && y >= bottom - 2 && at >= footFrom && at <= 7 - footFrom) {
            return footGrey;
        }
        return inLetter && (at == 2 || at == 5) ? blur : 255;
    });
    CDocWord word;
    word.Text = u"lllll";
    for (int x = 10; x < 160; x += 30) {
        word.Chars.push_back(OxObj::CRect(x, top, x + 8, bottom));
        word.Rect.Union(word.Rect, word.Chars.back());
    }
    letters.line.Words.push_back(word);
    letters.line.Rect = word.Rect;
    return letters;
}

} // namespace

// The figures of most proportional faces are of one width: a line whose even
// pitches are all between figures is not of a face of one width; one whose
// letters are is. One word at one pitch does not make such a face, nor do
// letter boxes that are not the letters' own: on a heavily blurred scan the
// recogniser gives a word's blot to one letter and spreads the others evenly.
// The space of a face of one width takes a cell: a title of a few words whose
// letters are of much the same width, their spaces narrower, is not of one.
// Nor is a condensed face set justified, whose stretched spaces take a cell
// and whose letters are mostly of one width, while its narrow letters stand
// close to the next and its broad ones far.
TEST(FontFamilyFinder, FiguresOfOneWidthDoNotMakeAFaceOfOneWidth) {
    // The ink widths of a condensed sans at 8.5 points and 300 dpi: "i", "l", "t", "f", "r" narrow,
    // "m" and "w" broad, the others much of a width.
    const auto condensed = [](const std::u16string& text) {
        std::vector<int> widths;
        for (const char16_t letter : text) {
            widths.push_back(std::u16string_view(u"iltfrj").find(letter) != std::u16string_view::npos ? 10
                             : letter == u'm' || letter == u'w'                                       ? 26
                                                                                                      : 16);
        }
        return std::make_pair(text, widths);
    };
    struct Case {
        const char* name;
        std::vector<std::pair<std::u16string, std::vector<int>>> words;
        TDocFontFamily family;
        bool blots = false;     // each word's middle letter has the whole word's box
        size_t overlapping = 0; // the last words' boxes each reach over most of the next letter's
        int space = 12;         // pixels between the last letter of a word and the next word's first
    };
    const std::vector<Case> cases = {
            {"a date",
             {{u"14", {23, 23}}, {u"March", {36, 23, 15, 21, 23}}, {u"2026", {23, 23, 23, 23}}},
             TDocFontFamily::Serif},
            {"an account number",
             {{u"account", {23, 21, 21, 23, 23, 23, 13}}, {u"0044", {23, 23, 23, 23}}, {u"7120", {23, 23, 23, 23}}},
             TDocFontFamily::Serif},
            {"letters of one width",
             {{u"Bank", {25, 25, 25, 25}}, {u"account", {25, 25, 25, 25, 25, 25, 25}}},
             TDocFontFamily::Mono,
             false,
             0,
             27},
            {"a title of one width",
             {{u"Stone", {57, 57, 57, 57, 57}},
              {u"Walls", {57, 57, 57, 57, 57}},
              {u"Seasons", {57, 57, 57, 57, 57, 57, 57}}},
             TDocFontFamily::Mono,
             false,
             0,
             59},
            {"a title of letters of much the same width, spaces narrower",
             // as a bold title of 28 points scans at 300 dpi: the pitches stray
             // from their median by a twentieth, the spaces are half of one
             {{u"Stone", {56, 44, 60, 58, 50}},
              {u"Walls", {70, 52, 46, 54, 58}},
              {u"Through", {66, 58, 48, 62, 56, 62, 52}},
              {u"Seasons", {56, 46, 62, 50, 60, 52, 58}}},
             TDocFontFamily::Serif,
             false,
             0,
             30},
            {"a title of two spaces, one before a wide letter",
             {{u"Night", {66, 44, 66, 66, 50}},
              {u"market", {90, 62, 50, 66, 62, 50}},
              {u"returns", {50, 66, 50, 66, 66, 66, 60}}},
             TDocFontFamily::Serif,
             false,
             0,
             36},
            {"a bold condensed title of four words, its narrow letter closer",
             // the "i" narrower than the others, one "m" and one "w": the broad letters are too few
             // to tell, the narrow one tells
             {{u"The", {30, 30, 30}},
              {u"meadow", {44, 30, 30, 30, 30, 42}},
              {u"season", {30, 30, 30, 30, 30, 30}},
              {u"begins", {30, 30, 30, 14, 30, 30}}},
             TDocFontFamily::Serif,
             false,
             0,
             26},
            {"one word at one pitch",
             {{u"travellers", {25, 25, 25, 25, 25, 25, 25, 25, 25, 25}}},
             TDocFontFamily::Serif},
            {"blurred words' blots",
             {{u"Plate", {22, 22, 22, 22, 22}},
              {u"inn's", {22, 22, 22, 22, 22}},
              {u"asleep", {22, 22, 22, 22, 22, 22}}},
             TDocFontFamily::Serif,
             true},
            {"a condensed face set justified",
             {condensed(u"each"), condensed(u"sound"), condensed(u"passengers"), condensed(u"company"),
              condensed(u"towns"), condensed(u"along"), condensed(u"western")},
             TDocFontFamily::Serif,
             false,
             0,
             30},
            {"narrow letters at one pitch beside wide ones set close",
             {{u"each", {25, 25, 25, 25}},
              {u"sent", {25, 25, 25, 25}},
              {u"drove", {25, 25, 25, 25, 25}},
              {u"kept", {25, 25, 25, 25}},
              {u"summer", {25, 25, 25, 25, 25, 25}},
              {u"weather", {25, 25, 25, 25, 25, 25, 25}}},
             TDocFontFamily::Serif,
             false,
             2},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CDocLine line;
        int x = 0;
        for (const auto& [text, widths] : each.words) {
            line.Words.push_back(SetWord(text, widths, x, each.space));
            CDocWord& word = line.Words.back();
            if (each.blots) {
                word.Chars[word.Chars.size() / 2] = word.Rect;
            }
            if (line.Words.size() + each.overlapping > each.words.size()) {
                for (OxObj::CRect& letter : word.Chars) {
                    letter.right += 2 * letter.Width();
                }
            }
            line.Rect.Union(line.Rect, word.Rect);
        }
        EXPECT_EQ(CFontFamilyFinder::OfLines({line}, nullptr, dpi).Family, each.family);
    }
}

// Lines of the text 24 pixels tall, the pitch apart, each as wide as the
// text set in the face with serifs at the size.
std::vector<CDocLine> LinesAsWideAs(const std::string& text, int count, int linePitch, double points) {
    std::vector<CDocLine> lines;
    for (int l = 0; l < count; l++) {
        CDocLine line = Line(text, 0, l * linePitch, 24);
        const double wide = CTextWidthMeter::Points(std::u16string(text.begin(), text.end()), TDocFontFamily::Serif,
                                                    false, false, points) *
                            dpi / 72;
        const double scale = wide / line.Rect.Width();
        for (CDocWord& word : line.Words) {
            word.Rect.left = static_cast<int>(std::lround(word.Rect.left * scale));
            word.Rect.right = static_cast<int>(std::lround(word.Rect.right * scale));
        }
        line.Rect.right = line.Words.back().Rect.right;
        lines.push_back(line);
    }
    return lines;
}

// The size a paragraph is set at follows its lines' widths on the page, set
// in its face, within bounds of the size its letters' heights give. A blurred
// scan's letters stand taller than they are: lines narrower than the heights
// say are set smaller. A face with serifs has letters short for its size:
// lines wider than the heights say are set larger, as far as every line still
// fits where the page ended the lines and within the lines' pitch; lines that
// at the size their heights or widths round to would run past their room are
// set half a point smaller. Lines far narrower or wider are ones whose text
// the recogniser lost.
TEST(FontFamilyFinder, ScannedLinesAreSetAtTheSizeOfTheirWidths) {
    // Letters of the x-height alone, 24 pixels tall: 11 pt by their heights.
    const std::string text = "noon sun warms our summer narrows as rain comes over museums";
    const CPageRaster page;
    const struct {
        const char* name;
        double widthPoints; // the size the lines' widths are set at
        int linePitch;      // pixels from one line to the next
        double points;      // the size expected, 0: the heights' size stands
    } cases[] = {
            {"blurred letters", 10, pitch, 10},
            {"as wide as tall", 11, pitch, 0},
            {"a little narrower than the heights' size rounds to", 10.8, pitch, 10.5},
            {"serif letters read short", 11.5, pitch, 11.5},
            {"words lost", 14, pitch, 12},
            {"pitch too tight for a larger size", 11.5, 55, 0},
            {"text lost", 8, pitch, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const std::vector<CDocLine> lines = LinesAsWideAs(text, 2, each.linePitch, each.widthPoints);
        ASSERT_DOUBLE_EQ(CFontSizeMeter::PointsOfLines(lines, dpi), 11);
        const CPageInk ink(page);
        EXPECT_DOUBLE_EQ(CFontFamilyFinder::OfLines(lines, &ink, dpi).Points, each.points);
    }
}

// A paragraph of three lines and more is set no larger than the size whose
// lines in the document stand within the page's pitch: a face with long rises
// and falls reads large by its heights, and set at that size its lines would
// stand taller than on the page. Two lines (a heading set solid) or a pitch
// far under the size (two columns' lines read as one paragraph) leave the
// size as the heights and widths give it.
TEST(FontFamilyFinder, ABodysSizeStaysWithinItsLinePitch) {
    // Letters of the x-height alone, 24 pixels tall, lines as wide as 11 pt
    // type sets them: 11 pt by their heights and widths.
    const std::string text = "noon sun warms our summer narrows as rain comes over museums";
    const CPageRaster page;
    const struct {
        const char* name;
        int lines;
        int linePitch; // pixels from one line to the next at 300 dpi
        double points; // the size expected, 0: the heights' size stands
    } cases[] = {
            {"a pitch of one and a half lines", 4, pitch, 0}, {"a pitch the size's document lines just fit", 4, 53, 0},
            {"a pitch too tight for the size", 4, 48, 10},    {"three lines tell", 3, 48, 10},
            {"two lines of a heading set solid", 2, 48, 0},   {"lines of two columns", 4, 30, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const std::vector<CDocLine> lines = LinesAsWideAs(text, each.lines, each.linePitch, 11);
        ASSERT_DOUBLE_EQ(CFontSizeMeter::PointsOfLines(lines, dpi), 11);
        const CPageInk ink(page);
        EXPECT_DOUBLE_EQ(CFontFamilyFinder::OfLines(lines, &ink, dpi).Points, each.points);
    }
}

// The size a body's pitch holds: the largest half point whose document lines fit the pitch, where it
// takes off no more than a sixth (12 pt letters of a face with long rises and falls, drawn at 10 pt
// at a pitch of 11.55 pt); more than that, the pitch is not one column's lines' and the size stands.
TEST(FontSizeMeter, ASizeIsTakenDownToItsPitchByASixthAtMost) {
    const struct {
        double points;
        double pitch;
        double expected;
    } cases[] = {{12, 13.8, 12}, {12, 11.55, 10}, {11, 11.6, 10}, {12, 11.0, 12}, {11, 6, 11}, {12, 0, 12}};
    for (const auto& each : cases) {
        SCOPED_TRACE(std::to_string(each.points) + " pt at a pitch of " + std::to_string(each.pitch));
        EXPECT_DOUBLE_EQ(CFontSizeMeter::WithinPitch(each.points, each.pitch), each.expected);
    }
}

// Serifs are told by their feet, on the ink of the scan however light: a
// hairline foot that scans lighter than the middle grey still makes a serif
// face, a stem standing without a foot a face without serifs. On a blurred
// scan a serif's foot shows only a pixel past its stem's blur either side,
// a half wider than the stem: still a serif, though the line's words (a
// word of round letters after the stems) take the width of a face without.
TEST(FontFamilyFinder, SerifsAreToldByTheirFeetHoweverLightTheyScan) {
    struct Case {
        const char* name;
        int footFrom;
        unsigned char footGrey;
        TDocFontFamily family;
    };
    const std::vector<Case> cases = {
            {"dark feet", 0, 30, TDocFontFamily::Serif},
            {"light feet", 0, 150, TDocFontFamily::Serif},
            {"blurred feet a pixel past the stem", 1, 150, TDocFontFamily::Serif},
            {"no feet", -1, 255, TDocFontFamily::Sans},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        CScannedLetters letters = ScannedLetters(each.footFrom, each.footGrey);
        CDocLine& line = letters.line;
        CDocWord round;
        round.Text = u"aceaceaceaceaceaceaceaceaceaceaceaceacea";
        round.Rect = OxObj::CRect(line.Rect.right + 10, line.Rect.top, line.Rect.right + 400, line.Rect.bottom);
        line.Words.push_back(round);
        const double size = CFontSizeMeter::PointsOfLines({line}, 200);
        ASSERT_GT(size, 0);
        const double sans = CTextWidthMeter::Points(line.Words[0].Text + u" " + round.Text, TDocFontFamily::Sans, false,
                                                    false, size);
        line.Rect.right = line.Rect.left + static_cast<int>(std::lround(sans * 200 / 72));
        line.Words.back().Rect.right = line.Rect.right;
        const CPageInk ink(letters.raster);
        const CFontFamilyFinder::CFace face = CFontFamilyFinder::OfLines({line}, &ink, 200);
        EXPECT_TRUE(face.Found);
        EXPECT_EQ(face.Family, each.family);
    }
}

namespace {

// A paragraph of one line of the text in the family, told by its own letters
// or not, its words taking the share of their width in the plain face
// without serifs, its widths leaning to the face with serifs by the lean.
CDocParagraph ParagraphInFace(const std::string& text, TDocFontFamily family, bool found, double sansWidthShare,
                              double serifWidthLean = 0) {
    CDocParagraph paragraph;
    paragraph.Lines = {Line(text, 0, 0)};
    paragraph.Family = family;
    paragraph.FamilyFound = found;
    paragraph.SansWidthShare = sansWidthShare;
    paragraph.SerifWidthLean = serifWidthLean;
    return paragraph;
}

} // namespace

// A paragraph too short to tell its face takes the face of most of the
// page's letters; with no face told, every paragraph keeps its own.
TEST(FontFamilyFinder, UntoldFacesAreThoseOfThePagesText) {
    auto paragraphOf = [](const std::string& text, TDocFontFamily family, bool found) {
        return ParagraphInFace(text, family, found, 0);
    };
    std::vector<CDocParagraph> page = {
            paragraphOf("field rose along mark data level valley", TDocFontFamily::Sans, true),
            paragraphOf("Eastham EH2 9LA", TDocFontFamily::Serif, false),
            paragraphOf("Bank account", TDocFontFamily::Mono, true),
            paragraphOf("14 March 2026", TDocFontFamily::Serif, false),
    };
    CFontFamilyFinder::GiveUntoldFaces(PointersTo(page));
    EXPECT_EQ(page[0].Family, TDocFontFamily::Sans);
    EXPECT_EQ(page[1].Family, TDocFontFamily::Sans);
    EXPECT_EQ(page[2].Family, TDocFontFamily::Mono);
    EXPECT_EQ(page[3].Family, TDocFontFamily::Sans);

    std::vector<CDocParagraph> untold = {paragraphOf("4 Station Road", TDocFontFamily::Serif, false)};
    CFontFamilyFinder::GiveUntoldFaces({&untold[0]});
    EXPECT_EQ(untold[0].Family, TDocFontFamily::Serif);
}

// A page's own font names its family: a narrow face without serifs is the
// condensed family, whatever else its name holds; a narrow face with serifs
// keeps its serifs.
TEST(FontFamilyFinder, FontNamesTellTheirFamily) {
    const std::pair<const char*, TDocFontFamily> cases[] = {
            {"ABCDEF+ArialNarrow-Bold", TDocFontFamily::Narrow},
            {"NimbusSansNarrow-Regular", TDocFontFamily::Narrow},
            {"Helvetica-Narrow", TDocFontFamily::Narrow},
            {"Helvetica", TDocFontFamily::Sans},
            {"Arial,Bold", TDocFontFamily::Sans},
            {"TimesNewRoman-Narrow", TDocFontFamily::Serif},
            {"Times-Roman", TDocFontFamily::Serif},
            {"CourierNew", TDocFontFamily::Mono},
    };
    for (const auto& [name, family] : cases) {
        EXPECT_EQ(CFontFamilyFinder::OfName(name), family) << name;
    }
}

// On a page whose text without serifs is mostly condensed, a heading without
// serifs whose words are narrow for the plain face (a bold condensed title,
// whose few letters do not tell the face alone) is condensed too; a heading
// as wide as the plain face, or one on a page without condensed body text,
// stays plain. Where the page's widths lean to faces without serifs, a
// condensed paragraph stays condensed.
TEST(FontFamilyFinder, HeadingsNarrowForThePlainFaceOnACondensedPageAreCondensed) {
    const std::string body = "field rose along mark data level valley and the river ran past the mill";
    auto paragraphOf = [](const std::string& text, TDocFontFamily family, double share) {
        return ParagraphInFace(text, family, true, share);
    };
    const struct {
        const char* name;
        TDocFontFamily bodyFamily;
        double headingShare;
        TDocFontFamily expected;
    } cases[] = {
            {"bold condensed heading on a condensed page", TDocFontFamily::Narrow, 0.87, TDocFontFamily::Narrow},
            {"heading as wide as the plain face", TDocFontFamily::Narrow, 1.04, TDocFontFamily::Sans},
            {"heading share not measured", TDocFontFamily::Narrow, 0, TDocFontFamily::Sans},
            {"narrow heading on a plain page", TDocFontFamily::Sans, 0.87, TDocFontFamily::Sans},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<CDocParagraph> page = {
                paragraphOf(body, each.bodyFamily, 0.8),
                paragraphOf(body, each.bodyFamily, 0.8),
                paragraphOf("Rail link reopens", TDocFontFamily::Sans, each.headingShare),
        };
        CFontFamilyFinder::GiveUntoldFaces(PointersTo(page));
        EXPECT_EQ(page[0].Family, each.bodyFamily);
        EXPECT_EQ(page[2].Family, each.expected);
    }
    // The page's lean to faces without serifs keeps a condensed paragraph condensed.
    std::vector<CDocParagraph> leaning = {paragraphOf(body, TDocFontFamily::Narrow, 0.8),
                                          paragraphOf(body, TDocFontFamily::Sans, 0.95)};
    leaning[0].SerifWidthLean = -0.5;
    leaning[1].SerifWidthLean = -0.5;
    CFontFamilyFinder::GiveUntoldFaces(PointersTo(leaning));
    EXPECT_EQ(leaning[0].Family, TDocFontFamily::Narrow);
    EXPECT_EQ(leaning[1].Family, TDocFontFamily::Sans);
}

// The running titles of a page of serif body text are in a sans face: a head
// in capitals and a page number too short to tell theirs take the face the
// foot beside the number tells, not the body's. A line of body size inside
// the page (a short last line of a paragraph) still takes the body's face.
TEST(FontFamilyFinder, RunningTitlesTakeTheFaceOfTheOtherRunningTitles) {
    auto paragraphOf = [](std::vector<CDocLine> lines, TDocFontFamily family, bool found, double size) {
        CDocParagraph paragraph;
        paragraph.Lines = std::move(lines);
        for (const CDocLine& line : paragraph.Lines) {
            paragraph.Rect.Union(paragraph.Rect, line.Rect);
        }
        paragraph.Family = family;
        paragraph.FamilyFound = found;
        paragraph.FontSize = size;
        return paragraph;
    };
    const int foot = 40 * pitch;
    std::vector<CDocParagraph> page = {
            paragraphOf({Line("HOME AND GARDEN", columnLeft, 0)}, TDocFontFamily::Serif, false, 8),
            paragraphOf(
                    {FullLine(columnLeft, 2 * pitch), FullLine(columnLeft, 3 * pitch), FullLine(columnLeft, 4 * pitch)},
                    TDocFontFamily::Serif, true, 9.5),
            paragraphOf({Line("lp lp", columnLeft, 5 * pitch)}, TDocFontFamily::Sans, false, 9.5),
            paragraphOf({Line("Home and Garden", columnLeft, foot)}, TDocFontFamily::Sans, true, 8),
            paragraphOf({Line("64", columnRight - 2 * letterWidth, foot + 3)}, TDocFontFamily::Serif, false, 8),
    };
    CFontFamilyFinder::GiveUntoldFaces(PointersTo(page));
    EXPECT_EQ(page[0].Family, TDocFontFamily::Sans);
    EXPECT_EQ(page[1].Family, TDocFontFamily::Serif);
    EXPECT_EQ(page[2].Family, TDocFontFamily::Serif);
    EXPECT_EQ(page[3].Family, TDocFontFamily::Sans);
    EXPECT_EQ(page[4].Family, TDocFontFamily::Sans);
}

// Paragraphs whose feet cannot be measured take together the face their
// lines' widths fit better over the page: a short line's widths can lean the
// wrong way. A paragraph whose feet told its face keeps it.
TEST(FontFamilyFinder, ParagraphsWhoseFeetDoNotTellTakeTheFaceThePagesWidthsFit) {
    auto paragraphOf = [](TDocFontFamily family, double lean) {
        CDocParagraph paragraph;
        paragraph.Lines = {Line("field rose along mark data level valley", 0, 0)};
        paragraph.Family = family;
        paragraph.SerifWidthLean = lean;
        return paragraph;
    };
    std::vector<CDocParagraph> page = {paragraphOf(TDocFontFamily::Serif, 0.4),
                                       paragraphOf(TDocFontFamily::Sans, -0.03), paragraphOf(TDocFontFamily::Sans, 0)};
    CFontFamilyFinder::GiveUntoldFaces({&page[0], &page[1], &page[2]});
    EXPECT_EQ(page[0].Family, TDocFontFamily::Serif);
    EXPECT_EQ(page[1].Family, TDocFontFamily::Serif);
    EXPECT_EQ(page[2].Family, TDocFontFamily::Sans);
}

// A sans table on a serif page: its cells of figures and short words, too
// few letters to tell their face, take the face the table's other cells
// tell, not the page's; cells whose feet did not tell take the face the
// table's widths fit, not the face the page's widths fit. A table none of whose cells
// tells keeps the face the page gave it.
TEST(FontFamilyFinder, ATablesCellsTakeTheFaceTheTablesCellsTell) {
    auto paragraphOf = [](const std::string& text, TDocFontFamily family, bool found, double lean = 0) {
        return ParagraphInFace(text, family, found, 0, lean);
    };
    std::vector<CDocParagraph> body = {
            paragraphOf("Deep those the which along is for at drift which in which every", TDocFontFamily::Serif, true),
            paragraphOf("error with were drift estuary of power those surge along stations", TDocFontFamily::Serif,
                        true),
            paragraphOf("Fees are for one night", TDocFontFamily::Serif, true, 0.5)};
    std::vector<CDocParagraph> table = {paragraphOf("Length", TDocFontFamily::Sans, true),
                                        paragraphOf("North 1", TDocFontFamily::Sans, true),
                                        paragraphOf("Quay B", TDocFontFamily::Sans, true, -0.2),
                                        paragraphOf("Slip", TDocFontFamily::Serif, true, 0.1),
                                        paragraphOf("42m", TDocFontFamily::Serif, false),
                                        paragraphOf("5.1m", TDocFontFamily::Serif, false)};
    std::vector<CDocParagraph> untold = {paragraphOf("310", TDocFontFamily::Serif, false),
                                         paragraphOf("95", TDocFontFamily::Serif, false)};
    std::vector<CDocParagraph*> page = PointersTo(body);
    for (std::vector<CDocParagraph>* cells : {&table, &untold}) {
        for (CDocParagraph* cell : PointersTo(*cells)) {
            page.push_back(cell);
        }
    }
    CFontFamilyFinder::GiveUntoldFaces(page);
    CFontFamilyFinder::GiveTableFaces(PointersTo(table));
    CFontFamilyFinder::GiveTableFaces(PointersTo(untold));
    for (const CDocParagraph& cell : table) {
        EXPECT_EQ(cell.Family, TDocFontFamily::Sans) << std::string(cell.Text().begin(), cell.Text().end());
    }
    for (const CDocParagraph& cell : untold) {
        EXPECT_EQ(cell.Family, TDocFontFamily::Serif);
    }
}

namespace {

// A cut of a 200-dpi grey scan (blurred, grained, stored as JPEG) of a page
// typeset with serif body text: its running head in 8 pt upright type without
// serifs, its byline in 9 pt italic type without serifs and a line of its
// 10 pt body text with serifs, each word's box as the recogniser gives it
// (without the boxes of its letters).
struct CFaceSample {
    CPageRaster raster;
    CDocLine head;   // "Valley News · Week 48"
    CDocLine byline; // "By a staff reporter"
    CDocLine body;   // "Flooded need hear the has which but the plans and"
};

CPageRaster GreyRasterOf(const std::string& png) {
    PIX* read = pixRead(png.c_str());
    EXPECT_NE(read, nullptr) << png;
    if (read == nullptr) {
        return {};
    }
    PIX* grey = pixConvertTo8(read, 0);
    pixDestroy(&read);
    CPageRaster raster = GreyRaster(pixGetWidth(grey), pixGetHeight(grey), 200, [grey](int x, int y) {
        l_uint32 value = 0;
        pixGetPixel(grey, x, y, &value);
        return static_cast<unsigned char>(value);
    });
    pixDestroy(&grey);
    return raster;
}

CDocLine LineOfBoxes(const std::vector<std::pair<std::u16string, OxObj::CRect>>& words) {
    CDocLine line;
    for (const auto& [text, rect] : words) {
        CDocWord word;
        word.Text = text;
        word.Rect = rect;
        line.Words.push_back(word);
        line.Rect.Union(line.Rect, rect);
    }
    return line;
}

CFaceSample FaceSample() {
    CFaceSample sample;
    sample.raster =
            GreyRasterOf(std::string(CALVEX_SAMPLES_DIR) + "/faces/sans-head-and-byline-over-serif-text-grey-scan.png");
    sample.head = LineOfBoxes({{u"Valley", {11, 11, 70, 32}},
                               {u"News", {77, 12, 131, 27}},
                               {u"\u00B7", {140, 19, 142, 22}},
                               {u"Week", {151, 9, 207, 26}},
                               {u"48", {214, 9, 237, 26}}});
    sample.byline = LineOfBoxes({{u"By", {9, 49, 38, 71}},
                                 {u"a", {45, 52, 57, 66}},
                                 {u"staff", {66, 47, 114, 66}},
                                 {u"reporter", {120, 48, 207, 70}}});
    sample.body = LineOfBoxes({{u"Flooded", {11, 101, 99, 121}},
                               {u"need", {116, 100, 166, 120}},
                               {u"hear", {182, 100, 229, 119}},
                               {u"the", {245, 99, 277, 119}},
                               {u"has", {294, 98, 328, 118}},
                               {u"which", {345, 97, 411, 117}},
                               {u"but", {427, 97, 461, 116}},
                               {u"the", {477, 96, 509, 116}},
                               {u"plans", {526, 95, 582, 121}},
                               {u"and", {598, 94, 637, 114}}});
    return sample;
}

CDocLine FirstWords(const CDocLine& line, size_t count) {
    std::vector<std::pair<std::u16string, OxObj::CRect>> words;
    for (size_t w = 0; w < count && w < line.Words.size(); w++) {
        words.emplace_back(line.Words[w].Text, line.Words[w].Rect);
    }
    return LineOfBoxes(words);
}

} // namespace

// A line of a few words shows too few stems for their feet to tell its face,
// and too few letters for its width to: the thickness of its strokes tells
// it. On a blurred scan of 200 dpi the running head and the italic byline
// without serifs are of a face without serifs, four words of the body with
// serifs beside them of a face with serifs; boxes on bare paper tell nothing.
TEST(FontFamilyFinder, ShortLinesAreToldByTheThicknessOfTheirStrokes) {
    const CFaceSample sample = FaceSample();
    ASSERT_GT(sample.raster.Width(), 0);
    const CPageInk ink(sample.raster);
    struct Case {
        const char* name;
        CDocLine line;
        bool found;
        TDocFontFamily family;
    };
    const std::vector<Case> cases = {
            {"running head", sample.head, true, TDocFontFamily::Sans},
            {"italic byline", sample.byline, true, TDocFontFamily::Sans},
            {"four words of serif body text", FirstWords(sample.body, 4), true, TDocFontFamily::Serif},
            {"bare paper", LineOfBoxes({{u"Week", {300, 5, 360, 30}}, {u"News", {370, 5, 420, 30}}}), false,
             TDocFontFamily::Serif},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const CFontFamilyFinder::CFace face = CFontFamilyFinder::OfLines({each.line}, &ink, 200);
        EXPECT_EQ(face.Found, each.found);
        EXPECT_EQ(face.Family, each.family);
    }
}

// On the scan, the "W" of the upright running head's "Week" leans as an
// italic stroke does while its other letters stand upright: the word stays
// upright, as do its neighbours and the body's words; the byline's words,
// every letter leaning, are italic.
TEST(FontStyleFinder, AnUprightWordWithADiagonalLetterStaysUpright) {
    const CFaceSample sample = FaceSample();
    ASSERT_GT(sample.raster.Width(), 0);
    std::vector<CDocParagraph> page(3);
    const CDocLine* lines[] = {&sample.head, &sample.byline, &sample.body};
    const double sizes[] = {8, 9, 10};
    const TDocFontFamily families[] = {TDocFontFamily::Sans, TDocFontFamily::Sans, TDocFontFamily::Serif};
    for (size_t p = 0; p < page.size(); p++) {
        page[p].Lines = {*lines[p]};
        page[p].FontSize = sizes[p];
        page[p].Family = families[p];
    }
    const CPageInk ink(sample.raster);
    CFontStyleFinder::MarkWords(PointersTo(page), ink, 200);
    for (const CDocWord& word : page[0].Lines[0].Words) {
        EXPECT_FALSE(word.Italic) << std::string(word.Text.begin(), word.Text.end());
    }
    EXPECT_TRUE(page[1].Italic);
    for (const CDocWord& word : page[2].Lines[0].Words) {
        EXPECT_FALSE(word.Italic) << std::string(word.Text.begin(), word.Text.end());
    }
}

// A word that leans less than an italic face and more than an upright one
// does not tell its lean: it takes that of most of its paragraph's words. A
// caption set in italic stays italic throughout, its words leaning however
// little more upright their shear stands; in a plain sentence such a word
// stays plain, a word clearly italic keeps its italic, and a word whose
// shear stands hardly more upright than the word itself (an upright "Week",
// its "W" alone leaning) stays plain.
TEST(FontStyleFinder, WordsWhoseLeanDoesNotTellTakeTheirParagraphsLean) {
    struct CParagraph {
        std::string text;
        std::vector<double> slants; // of each word, as the page's ink measures it (shift per pixel up)
        std::vector<double> gains;  // how much more upright each word's ink stands sheared back by its slant
        std::vector<bool> italic;
    };
    const std::vector<CParagraph> paragraphs = {
            {"The trust's chair visited the site on Friday.",
             {0.2, 0.1, 0.2, 0.2, 0.2, 0.1, 0.2, 0.2},
             {0.04, 0.02, 0.06, 0.05, 0.08, 0.02, 0.05, 0.06},
             {true, true, true, true, true, true, true, true}},
            {"The valley council met on Tuesday about the mill.",
             {0, 0.1, 0.1, 0, 0, 0.2, 0, 0, 0},
             {0, 0.01, 0.02, 0, 0, 0.18, 0, 0, 0},
             {false, false, false, false, false, true, false, false, false}},
            {"Valley News Week 48", {0, 0, 0.2, 0}, {0, 0, 0.06, 0}, {false, false, false, false}},
    };
    std::vector<CDocParagraph> page;
    CWordMeasures kept;
    for (size_t p = 0; p < paragraphs.size(); p++) {
        CDocParagraph paragraph;
        paragraph.FontSize = 12;
        paragraph.Lines = {Line(paragraphs[p].text, columnLeft, static_cast<int>(p) * 3 * pitch)};
        const std::vector<CDocWord>& words = paragraph.Lines[0].Words;
        ASSERT_EQ(words.size(), paragraphs[p].slants.size());
        for (size_t w = 0; w < words.size(); w++) {
            kept.Word(words[w].Rect).Slant = paragraphs[p].slants[w];
            kept.Word(words[w].Rect).LeanGain = paragraphs[p].gains[w];
            kept.Word(words[w].Rect).StrokeWidth = 4;
        }
        page.push_back(paragraph);
    }
    const CPageRaster blank;
    const CPageInk ink([&]() -> const CPageRaster& { return blank; }, &kept);
    CFontStyleFinder::MarkWords(PointersTo(page), ink, dpi);
    for (size_t p = 0; p < page.size(); p++) {
        SCOPED_TRACE(paragraphs[p].text);
        const std::vector<CDocWord>& words = page[p].Lines[0].Words;
        for (size_t w = 0; w < words.size(); w++) {
            EXPECT_EQ(words[w].Italic, paragraphs[p].italic[w])
                    << std::string(words[w].Text.begin(), words[w].Text.end());
            EXPECT_FALSE(words[w].Bold);
        }
    }
    EXPECT_TRUE(page[0].Italic);
    EXPECT_FALSE(page[1].Italic);
    EXPECT_FALSE(page[2].Italic);
}

namespace {

// A page of paragraphs, each word's stroke width given as a share of the
// page's regular serif body (a stroke of 3 pixels on a 12 pt em of 50
// pixels), marked bold and italic from those measures alone.
struct CWeighedParagraph {
    std::vector<std::string> lines;
    TDocFontFamily family;
    std::vector<double> weights; // of each word of its lines, in order
    double size = 12;
    int table = -1; // the table whose cell it is
};

std::vector<CDocParagraph> MarkWeighedPage(const std::vector<CWeighedParagraph>& page) {
    constexpr double bodyStroke = 3;
    std::vector<CDocParagraph> paragraphs;
    CWordMeasures kept;
    std::vector<int> tableOf;
    int top = 0;
    for (const CWeighedParagraph& each : page) {
        tableOf.push_back(each.table);
        CDocParagraph paragraph;
        paragraph.FontSize = each.size;
        paragraph.Family = each.family;
        size_t w = 0;
        for (const std::string& text : each.lines) {
            paragraph.Lines.push_back(Line(text, columnLeft, top));
            top += pitch;
            for (const CDocWord& word : paragraph.Lines.back().Words) {
                kept.Word(word.Rect).StrokeWidth =
                        bodyStroke * each.size / 12 * (w < each.weights.size() ? each.weights[w] : 1.0);
                kept.Word(word.Rect).Slant = 0;
                w++;
            }
        }
        EXPECT_EQ(w, each.weights.size()) << each.lines[0];
        paragraphs.push_back(paragraph);
        top += pitch;
    }
    const CPageRaster blank;
    const CPageInk ink([&]() -> const CPageRaster& { return blank; }, &kept);
    CFontStyleFinder::MarkWords(PointersTo(paragraphs), ink, dpi, tableOf);
    return paragraphs;
}

std::vector<bool> BoldWords(const CDocParagraph& paragraph) {
    std::vector<bool> bold;
    for (const CDocLine& line : paragraph.Lines) {
        for (const CDocWord& word : line.Words) {
            bold.push_back(word.Bold);
        }
    }
    return bold;
}

const CWeighedParagraph serifBody = {{"The valley council met about the mill and the weir on Tuesday",
                                      "before the water board heard what the river trust said of them"},
                                     TDocFontFamily::Serif,
                                     {1.0, 0.97, 1.02, 1.0, 1.03, 0.98, 1.0, 1.01, 1.0,  0.99, 1.0, 1.02,
                                      1.0, 0.98, 1.03, 1.0, 1.0,  0.99, 1.0, 1.01, 1.02, 0.97, 1.0, 1.0}};

} // namespace

// A word of a bold heading whose weight falls between the regular and the
// bold measure (a masthead in large type on a thresholded scan) takes the
// heading's bold; in a regular sentence such a word stays regular, a word
// clearly heavier than the body stays bold, and a word plainly regular in a
// bold heading stays regular.
TEST(FontStyleFinder, WordsWhoseWeightDoesNotTellTakeTheirParagraphsWeight) {
    const std::vector<CDocParagraph> page = MarkWeighedPage({
            {{"The Harbour Newsletter"}, TDocFontFamily::Serif, {1.41, 1.43, 1.28}},
            serifBody,
            {{"The mill reopens on Monday after the storm"},
             TDocFontFamily::Serif,
             {1.0, 1.02, 1.28, 0.99, 1.9, 1.01, 0.98, 1.0}},
            {{"Notes from the lower quay"}, TDocFontFamily::Serif, {1.5, 1.0, 1.48, 1.52, 1.5}},
            serifBody,
            {{"A Bridge for the Town"}, TDocFontFamily::Serif, {1.0, 1.6, 1.62, 1.6, 1.58}},
    });
    EXPECT_EQ(BoldWords(page[0]), std::vector<bool>(3, true));
    EXPECT_TRUE(page[0].Bold);
    EXPECT_EQ(BoldWords(page[1]), std::vector<bool>(24, false));
    EXPECT_EQ(BoldWords(page[2]), (std::vector<bool>{false, false, false, false, true, false, false, false}));
    EXPECT_FALSE(page[2].Bold);
    EXPECT_EQ(BoldWords(page[3]), (std::vector<bool>{true, false, true, true, true}));
    // A word too short to measure takes the weight of its own paragraph's words.
    EXPECT_EQ(BoldWords(page[5]), std::vector<bool>(5, true));
}

// A side note set in a face without serifs beside a serif body measures a
// good deal heavier than the body for its even strokes: its words weigh
// against the note's own running text, and none turns bold at random, also
// on a line the layout made a paragraph of its own. The note's bold heading
// stays bold, and so does a bold word in it.
TEST(FontStyleFinder, AFacesRunningTextWeighsItsOwnParagraphs) {
    const std::vector<CDocParagraph> page = MarkWeighedPage({
            serifBody,
            {{"Dates for the diary"}, TDocFontFamily::Sans, {1.67, 1.71, 1.70, 1.62}},
            {{"Board meeting first Monday"}, TDocFontFamily::Sans, {1.31, 1.21, 1.21, 1.28}},
            {{"Spring tides from March", "Keep the slip clear"},
             TDocFontFamily::Sans,
             {1.38, 1.27, 1.24, 1.34, 1.30, 1.31, 1.24, 1.27}},
            {{"Dues are paid at the harbour", "office before the end of January"},
             TDocFontFamily::Sans,
             {1.25, 1.20, 1.24, 1.0, 1.19, 1.36, 1.29, 2.1, 1.19, 1.23, 1.0, 1.22}},
            serifBody,
    });
    EXPECT_EQ(BoldWords(page[1]), std::vector<bool>(4, true));
    EXPECT_EQ(BoldWords(page[2]), std::vector<bool>(4, false));
    EXPECT_EQ(BoldWords(page[3]), std::vector<bool>(8, false));
    EXPECT_EQ(BoldWords(page[4]),
              (std::vector<bool>{false, false, false, false, false, false, false, true, false, false, false, false}));
    EXPECT_EQ(BoldWords(page[5]), std::vector<bool>(24, false));
}

// A face without running text of its own on the page weighs against the
// page's body as much heavier as its strokes draw: a plain running title
// without serifs over a serif body stays plain and the bold heading in that
// face stays bold. A bold title of two lines in large type is no running
// text: it stays bold.
TEST(FontStyleFinder, AFaceWithoutRunningTextWeighsAsItsStrokesDraw) {
    const std::vector<CDocParagraph> page = MarkWeighedPage({
            {{"THE DAILY COURIER TUESDAY"}, TDocFontFamily::Sans, {1.36, 1.38, 1.34, 1.35}, 8},
            {{"Council approves the river", "bridge over the weir"},
             TDocFontFamily::Sans,
             {1.66, 1.70, 1.64, 1.68, 1.62, 1.66, 1.67, 1.65},
             26},
            serifBody,
            {{"Stalls return to the square"}, TDocFontFamily::Sans, {1.62, 1.60, 1.0, 1.0, 1.58}},
            serifBody,
            {{"The Daily Courier"}, TDocFontFamily::Sans, {1.3, 1.33, 1.32}, 8},
    });
    EXPECT_EQ(BoldWords(page[0]), std::vector<bool>(4, false));
    EXPECT_EQ(BoldWords(page[1]), std::vector<bool>(8, true));
    EXPECT_EQ(BoldWords(page[3]), (std::vector<bool>{true, true, false, false, true}));
    EXPECT_EQ(BoldWords(page[5]), std::vector<bool>(3, false));
}

// The cells of a table weigh against the table's own words, not against the
// page's running text. A sans table whose regular cells measure heavier
// than a sans face is taken to and whose column of prices measures heavier
// still: only its heading row is bold. A table in a light sans face: its
// heading row, plainly heavier than its cells though not than the page's
// idea of a bold sans, is bold, and none of its cells.
TEST(FontStyleFinder, ATablesCellsWeighAgainstTheTablesOwnWords) {
    const auto tableOf = [](int table, const std::vector<std::string>& heading, double headingWeight,
                            const std::vector<std::vector<std::string>>& rows,
                            const std::vector<double>& columnWeights) {
        std::vector<CWeighedParagraph> cells;
        for (size_t c = 0; c < heading.size(); c++) {
            cells.push_back({{heading[c]}, TDocFontFamily::Sans, {headingWeight + 0.02 * (c % 2)}, 9, table});
        }
        for (size_t r = 0; r < rows.size(); r++) {
            for (size_t c = 0; c < rows[r].size(); c++) {
                const double jitter = 0.01 * static_cast<double>((r + c) % 3);
                cells.push_back({{rows[r][c]}, TDocFontFamily::Sans, {columnWeights[c] + jitter}, 9, table});
            }
        }
        return cells;
    };
    const std::vector<std::vector<std::string>> rows = {{"North", "42m", "5.1m", "310"},
                                                        {"South", "38m", "4.8m", "280"},
                                                        {"QuayA", "64m", "6.0m", "455"},
                                                        {"QuayB", "55m", "5.6m", "390"},
                                                        {"Slip", "18m", "1.9m", "195"}};
    std::vector<CWeighedParagraph> page = {serifBody, serifBody};
    const std::vector<CWeighedParagraph> heavy =
            tableOf(0, {"Berth", "Length", "Depth", "Fee"}, 2.0, rows, {1.45, 1.46, 1.47, 1.7});
    const std::vector<CWeighedParagraph> light =
            tableOf(1, {"Berth", "Length", "Depth", "Fee"}, 1.5, rows, {1.08, 1.07, 1.09, 1.08});
    page.insert(page.end(), heavy.begin(), heavy.end());
    page.insert(page.end(), light.begin(), light.end());
    const std::vector<CDocParagraph> marked = MarkWeighedPage(page);
    for (size_t p = 0; p < marked.size(); p++) {
        const bool heading = page[p].table >= 0 && (p - 2) % heavy.size() < 4;
        EXPECT_EQ(marked[p].Bold, heading) << "table " << page[p].table << ": " << page[p].lines[0];
    }
}

// A bold title on a thresholded scan: its strokes come out thinner, so that
// its words with few stems measure between the weights and only a few clear
// the bold one. No word of it measures plainly regular: it is bold, every
// word, and so are its short words.
TEST(FontStyleFinder, ABoldTitleWhoseThinnedWordsMeasureBetweenTheWeightsStaysBold) {
    const std::vector<CDocParagraph> page = MarkWeighedPage({
            {{"Tidal stream power at four stations of a narrow estuary"},
             TDocFontFamily::Serif,
             {1.39, 1.29, 1.29, 1.3, 1.40, 1.28, 1.3, 1.3, 1.33, 1.24},
             16.5},
            serifBody,
            serifBody,
    });
    EXPECT_EQ(BoldWords(page[0]), std::vector<bool>(10, true));
    EXPECT_EQ(BoldWords(page[1]), std::vector<bool>(24, false));
}

// A word in capitals measures heavier than small letters of its face (its stems run the height of a
// capital): a plain running head in capitals without serifs, measured a seventh heavier than the
// running text of its face beside a serif body, stays plain in every word, as the same head in small
// letters does; a bold heading in capitals stays bold, and so does a bold word in capitals among
// plain ones.
TEST(FontStyleFinder, WordsInCapitalsWeighAsTheirFacesSmallLetters) {
    const CWeighedParagraph sansNote = {
            {"Stalls open at first light by the church", "and close when the bell rings at noon"},
            TDocFontFamily::Sans,
            {1.27, 1.25, 1.28, 1.26, 1.24, 1.28, 1.27, 1.25, 1.27, 1.26, 1.28, 1.24, 1.26, 1.27, 1.25, 1.26}};
    const std::vector<CDocParagraph> page = MarkWeighedPage({
            {{"THE MARKET POST"}, TDocFontFamily::Sans, {1.49, 1.45, 1.41}, 8},
            {{"The Market Post"}, TDocFontFamily::Sans, {1.30, 1.29, 1.26}, 8},
            serifBody,
            sansNote,
            {{"IN BRIEF TODAY"}, TDocFontFamily::Sans, {2.05, 2.0, 2.1}},
            {{"Stalls CLOSED on Sunday"}, TDocFontFamily::Sans, {1.26, 2.0, 1.27, 1.25}},
            serifBody,
    });
    EXPECT_EQ(BoldWords(page[0]), std::vector<bool>(3, false));
    EXPECT_FALSE(page[0].Bold);
    EXPECT_EQ(BoldWords(page[1]), std::vector<bool>(3, false));
    EXPECT_EQ(BoldWords(page[3]), std::vector<bool>(16, false));
    EXPECT_EQ(BoldWords(page[4]), std::vector<bool>(3, true));
    EXPECT_TRUE(page[4].Bold);
    EXPECT_EQ(BoldWords(page[5]), (std::vector<bool>{false, true, false, false}));
}

// A bold title without serifs on a thresholded scan, over a side note of running text in its face:
// against that text its words measure only a little heavier, half of them under the plainly
// regular mark, yet all about one weight: the title is bold in every word. A plainly lighter word
// of a bold heading stays plain, and so does a footer in small type that has one.
TEST(FontStyleFinder, ABoldTitlesWordsOfOneWeightAreAllBold) {
    const CWeighedParagraph sansNote = {
            {"Members meet at the dome on the first clear night", "of each month and bring a flask of tea"},
            TDocFontFamily::Sans,
            {1.27, 1.25, 1.28, 1.26, 1.24, 1.28, 1.27, 1.25, 1.27, 1.26, 1.28, 1.24, 1.26, 1.27, 1.25, 1.26, 1.25, 1.27,
             1.26}};
    const std::vector<CDocParagraph> page = MarkWeighedPage({
            {{"Clear skies over the north dome"}, TDocFontFamily::Sans, {1.44, 1.34, 1.41, 1.53, 1.58, 1.55}, 20},
            serifBody,
            sansNote,
            {{"Notes from the lower quay"}, TDocFontFamily::Sans, {1.62, 1.26, 1.60, 1.58, 1.61}},
            serifBody,
            {{"The Dome spring issue"}, TDocFontFamily::Sans, {1.55, 1.53, 1.53, 1.40}, 8},
    });
    EXPECT_EQ(BoldWords(page[0]), std::vector<bool>(6, true));
    EXPECT_TRUE(page[0].Bold);
    EXPECT_EQ(BoldWords(page[2]), std::vector<bool>(19, false));
    EXPECT_EQ(BoldWords(page[3]), (std::vector<bool>{true, false, true, true, true}));
    // A footer in small type, which a scan's blur makes measure heavier, with a word plainly
    // regular: it stays a plain paragraph.
    EXPECT_FALSE(page[5].Bold);
}

TEST(DocParagraph, TextJoinsLinesAndHyphens) {
    CDocParagraph paragraph;
    paragraph.Lines = {Line("a well-", 0, 0), Line("known ex\u00AD", 0, 75), Line("ample -", 0, 150),
                       Line("end", 0, 225)};
    // The soft hyphen is a UTF-16 unit of its own.
    paragraph.Lines[1].Words[1].Text = u"ex\u00AD";
    EXPECT_EQ(paragraph.Text(), u"a well-known example - end");
}

} // namespace EngineTesting
