// A page's body text read from its image comes out in one type size: its
// paragraphs measured a half point off the rest (a blurred scan, a line of
// few letters) take the size of most of its lines, while a heading, a
// caption in smaller type and text in another face keep their own.
#include <gtest/gtest.h>

#include <vector>

#include "Export/Model/BodyTextSize.h"

namespace EngineTesting {

using namespace Engine::Export;

namespace {

constexpr int resolution = 300;

// A paragraph of `lines` lines of x-height letters whose ink is `ink` pixels
// high (21: 10 points, 22: 10.5, 20: 9.5, 19: 9, 33: 16 at 300 dpi), set at
// `points`.
CDocParagraph ParagraphOf(size_t lines, int ink, double points, TDocFontFamily family = TDocFontFamily::Serif,
                          bool bold = false) {
    CDocParagraph paragraph;
    for (size_t i = 0; i < lines; i++) {
        const int top = 100 + static_cast<int>(i) * 60;
        CDocLine line;
        line.Rect = OxObj::CRect(300, top, 2000, top + ink + 4);
        for (int left = 300; left < 2000; left += 200) {
            CDocWord word;
            word.Text = u"noon";
            word.Rect = OxObj::CRect(left, top, left + 150, top + ink + 4);
            word.InkHeight = ink;
            line.Words.push_back(word);
        }
        paragraph.Lines.push_back(line);
    }
    paragraph.FontSize = points;
    paragraph.Family = family;
    paragraph.Bold = bold;
    return paragraph;
}

std::vector<double> SizesAfterEvening(std::vector<CDocParagraph>& paragraphs) {
    std::vector<CDocParagraph*> pointers;
    for (CDocParagraph& paragraph : paragraphs) {
        pointers.push_back(&paragraph);
    }
    EvenBodyTextSize(pointers, resolution);
    std::vector<double> sizes;
    for (const CDocParagraph& paragraph : paragraphs) {
        sizes.push_back(paragraph.FontSize);
    }
    return sizes;
}

} // namespace

// A 10-point serif body set at 10.5 by its lines' widths, two of its
// paragraphs at 9.5 and 10 (one line each), one whose heights read a half
// point smaller and one a half point larger: all of it at 10.5. The title,
// a caption at 9, a bold line and a sans note at the body's height keep
// their sizes.
TEST(BodyTextSize, TheBodyTakesTheSizeOfMostOfItsLinesAndOtherTextKeepsItsOwn) {
    std::vector<CDocParagraph> page = {
            ParagraphOf(1, 33, 16),                              // title
            ParagraphOf(6, 21, 10.5),                            // body
            ParagraphOf(1, 21, 9.5),                             // body, a line narrower than the face sets it
            ParagraphOf(1, 21, 10),                              // body, too few letters to fit the widths
            ParagraphOf(3, 20, 10.5),                            // body, heights a half point smaller
            ParagraphOf(2, 22, 11),                              // body, heights a half point larger
            ParagraphOf(2, 19, 9),                               // caption in smaller type
            ParagraphOf(1, 21, 10, TDocFontFamily::Serif, true), // bold subhead
            ParagraphOf(2, 21, 9.5, TDocFontFamily::Sans),       // a note in another face
            ParagraphOf(5, 21, 10.5),                            // body
    };
    EXPECT_EQ(SizesAfterEvening(page), (std::vector<double>{16, 10.5, 10.5, 10.5, 10.5, 10.5, 9, 10, 9.5, 10.5}));
}

// A body whose letters read 11 points but whose lines stand 48 pixels apart
// (11.5 points at 300 dpi) is set at 10: at 11 each line would stand taller
// in the document than on the page. A page of ragged lines is paragraphs of
// a line or two, which tell the pitch together. A pitch with room for the
// size, or one far under it, leaves the size; the title keeps its own.
TEST(BodyTextSize, TheBodyIsSetNoLargerThanItsLinesStandApart) {
    struct Case {
        const char* name;
        double pitch;    // pixels from line to line, 0: not measured
        double expected; // the body's size
    };
    const std::vector<Case> cases = {
            {"a tight pitch", 48, 10},
            {"a pitch with room", 60, 11},
            {"a pitch far under the size", 30, 11},
            {"no pitch measured", 0, 11},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<CDocParagraph> page = {ParagraphOf(1, 33, 16), ParagraphOf(2, 23, 11), ParagraphOf(1, 23, 11),
                                           ParagraphOf(2, 23, 11), ParagraphOf(1, 23, 11), ParagraphOf(2, 23, 11)};
        for (CDocParagraph& paragraph : page) {
            paragraph.LinePitch = paragraph.Lines.size() > 1 ? each.pitch : 0;
        }
        const std::vector<double> sizes = SizesAfterEvening(page);
        EXPECT_EQ(sizes,
                  (std::vector<double>{16, each.expected, each.expected, each.expected, each.expected, each.expected}));
    }
}

// The body is the text in the face of most of the page's lines: a sans page
// with a serif quote of a few lines evens the sans paragraphs, and the
// quote's two paragraphs keep theirs.
TEST(BodyTextSize, TheBodyIsTheFaceOfMostLines) {
    std::vector<CDocParagraph> page = {
            ParagraphOf(2, 21, 10, TDocFontFamily::Serif), ParagraphOf(1, 21, 11, TDocFontFamily::Serif),
            ParagraphOf(6, 21, 9.5, TDocFontFamily::Sans), ParagraphOf(1, 21, 10, TDocFontFamily::Sans),
            ParagraphOf(4, 22, 9.5, TDocFontFamily::Sans),
    };
    EXPECT_EQ(SizesAfterEvening(page), (std::vector<double>{10, 11, 9.5, 9.5, 9.5}));
}

// A table whose cells' letters are as high as the body's is set at the
// body's size, which its lines' widths gave (a wide face on the page: 11
// points for letters 10 points high), not the smaller size its heights give
// cell by cell. A table in smaller type and one in another face keep their
// cells' sizes; a heading row set plainly larger than its table keeps its own.
TEST(BodyTextSize, ATableAsHighAsTheBodyTakesTheBodysSize) {
    const auto tableOf = [](std::vector<CDocParagraph> cells) {
        CDocTable table;
        for (size_t i = 0; i < cells.size(); i++) {
            CDocCell cell;
            cell.Column = static_cast<int>(i % 2);
            cell.Row = static_cast<int>(i / 2);
            cell.Paragraphs = {std::move(cells[i])};
            table.Cells.push_back(std::move(cell));
        }
        return table;
    };
    const auto sizesOf = [](const CDocTable& table) {
        std::vector<double> sizes;
        for (const CDocCell& cell : table.Cells) {
            sizes.push_back(cell.Paragraphs[0].FontSize);
        }
        return sizes;
    };
    std::vector<CDocParagraph> page = {ParagraphOf(6, 21, 11), ParagraphOf(4, 21, 11), ParagraphOf(1, 21, 10)};
    std::vector<CDocTable> tables = {
            tableOf({ParagraphOf(1, 21, 10), ParagraphOf(1, 22, 10),
                     ParagraphOf(1, 21, 10, TDocFontFamily::Serif, true), ParagraphOf(1, 20, 10)}),
            tableOf({ParagraphOf(1, 17, 8), ParagraphOf(1, 17, 8), ParagraphOf(1, 17, 8), ParagraphOf(1, 17, 8)}),
            tableOf({ParagraphOf(1, 21, 10, TDocFontFamily::Sans), ParagraphOf(1, 21, 10, TDocFontFamily::Sans),
                     ParagraphOf(1, 21, 10, TDocFontFamily::Sans), ParagraphOf(1, 21, 10, TDocFontFamily::Sans)}),
            tableOf({ParagraphOf(1, 25, 12, TDocFontFamily::Serif, true),
                     ParagraphOf(1, 25, 12, TDocFontFamily::Serif, true), ParagraphOf(1, 21, 10),
                     ParagraphOf(1, 21, 10), ParagraphOf(1, 20, 10), ParagraphOf(1, 21, 10)}),
    };
    std::vector<CDocParagraph*> paragraphs;
    for (CDocParagraph& paragraph : page) {
        paragraphs.push_back(&paragraph);
    }
    EvenBodyTextSize(paragraphs, resolution, {&tables[0], &tables[1], &tables[2], &tables[3]});
    EXPECT_EQ(page[2].FontSize, 11);
    EXPECT_EQ(sizesOf(tables[0]), (std::vector<double>{11, 11, 11, 11}));
    EXPECT_EQ(sizesOf(tables[1]), (std::vector<double>{8, 8, 8, 8}));
    EXPECT_EQ(sizesOf(tables[2]), (std::vector<double>{10, 10, 10, 10}));
    EXPECT_EQ(sizesOf(tables[3]), (std::vector<double>{12, 12, 11, 11, 11, 11}));
}

} // namespace EngineTesting
