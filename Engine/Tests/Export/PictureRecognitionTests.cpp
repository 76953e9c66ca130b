// A page with a grey picture between two text columns through a conversion's
// recognition and export: the layout analysis is asked for pictures inside text
// columns, so the picture comes out as a picture block between the two columns'
// text blocks, and the text of both columns reaches the exported document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "Host/Blocks.h"

namespace EngineTesting {

namespace {

constexpr int PageWidth = 595;
constexpr int PageHeight = 480;
constexpr int LinePitch = 15;
constexpr int ColumnTop = 48;
constexpr int LineCount = 24;
// The picture, in points from the top left corner.
constexpr int PictureLeft = 212;
constexpr int PictureTop = 96;
constexpr int PictureRight = 368;
constexpr int PictureBottom = 288;

// Lines of ordinary prose of a narrow column: words of different lengths, so
// that the gaps between words never line up into a white path down the column.
std::vector<std::string> ColumnLines(int seed) {
    static const char* const words[] = {"the",    "layout",  "of",     "a",      "page",   "holds", "text",
                                        "in",     "columns", "and",    "every",  "column", "reads", "from",
                                        "top",    "to",      "bottom", "before", "the",    "next",  "one",
                                        "starts", "on",      "its",    "right",  "side",   "with",  "lines"};
    const int wordCount = static_cast<int>(sizeof(words) / sizeof(words[0]));
    std::vector<std::string> lines;
    unsigned state = 2654435761u * static_cast<unsigned>(seed + 1);
    for (int i = 0; i < LineCount; i++) {
        std::string line;
        while (line.size() < 26) {
            state = state * 1664525u + 1013904223u;
            line += (line.empty() ? "" : " ") + std::string(words[(state >> 16) % wordCount]);
        }
        lines.push_back(line);
    }
    return lines;
}

// Two columns of Helvetica 10 at 36 and 394 points, and between them a
// photograph-like grey picture: small cells of smoothly changing grey, no white.
CTestPage ColumnsWithPicturePage() {
    CTestPage page;
    page.width = PageWidth;
    page.height = PageHeight;
    std::string content;
    const int cell = 2;
    const double cx = (PictureLeft + PictureRight) / 2.0;
    const double cy = (PictureTop + PictureBottom) / 2.0;
    char buffer[96];
    for (int y = PictureTop; y < PictureBottom; y += cell) {
        for (int x = PictureLeft; x < PictureRight; x += cell) {
            const double d = std::hypot(x - cx, y - cy);
            double shade = 120 + 60 * std::sin(d / 5.5) + 30 * std::cos((x - PictureLeft) / 10.0);
            shade = std::min(200.0, std::max(20.0, shade));
            std::snprintf(buffer, sizeof(buffer), "%.3f g %d %d %d %d re f\n", shade / 255, x, PageHeight - y - cell,
                          cell, cell);
            content += buffer;
        }
    }
    content += "0 g\n";
    const int lefts[] = {36, 394};
    for (int column = 0; column < 2; column++) {
        const std::vector<std::string> lines = ColumnLines(column * 5);
        for (int i = 0; i < LineCount; i++) {
            const int baseline = PageHeight - (ColumnTop + i * LinePitch);
            content += "BT /F1 10 Tf " + std::to_string(lefts[column]) + " " + std::to_string(baseline) + " Td (" +
                       lines[i] + ") Tj ET\n";
        }
    }
    page.content = content;
    return page;
}

} // namespace

TEST(PictureRecognition, APictureBetweenTwoColumnsStaysAPictureBlockBetweenTheirTextBlocks) {
    CExportFixture fixture({ColumnsWithPicturePage()});
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);

    ILABlockList* blocks = fixture.Page(0)->GetLayoutPage()->GetLayout()->GetBlocks();
    const double scale = fixture.Page(0)->GetResolution() / 72.0;
    int pictureIndex = -1;
    std::string found;
    for (int i = 0; i < blocks->GetCount(); i++) {
        const OxObj::CRect rect = blocks->GetItem(i)->GetRegion()->GetBoundingRect();
        found += " " + std::to_string(blocks->GetItem(i)->GetKind()) + "[" + std::to_string(rect.left) + "," +
                 std::to_string(rect.top) + "," + std::to_string(rect.right) + "," + std::to_string(rect.bottom) + "]";
        if (dynamic_cast<ILAPictureBlock*>(blocks->GetItem(i)) != nullptr) {
            ASSERT_EQ(pictureIndex, -1) << "a second picture block:" << found;
            pictureIndex = i;
        }
    }
    SCOPED_TRACE(found);
    ASSERT_GE(pictureIndex, 0);
    const OxObj::CRect picture = blocks->GetItem(pictureIndex)->GetRegion()->GetBoundingRect();
    const int tolerance = static_cast<int>(6 * scale);
    EXPECT_NEAR(picture.left, PictureLeft * scale, tolerance);
    EXPECT_NEAR(picture.right, PictureRight * scale, tolerance);
    EXPECT_NEAR(picture.top, PictureTop * scale, tolerance);
    EXPECT_NEAR(picture.bottom, PictureBottom * scale, tolerance);
    int leftTexts = 0;
    int rightTexts = 0;
    for (int i = 0; i < blocks->GetCount(); i++) {
        if (dynamic_cast<ILATextBlock*>(blocks->GetItem(i)) == nullptr) {
            continue;
        }
        const OxObj::CRect rect = blocks->GetItem(i)->GetRegion()->GetBoundingRect();
        if (rect.right <= picture.left) {
            leftTexts++;
            EXPECT_LT(i, pictureIndex);
        } else if (rect.left >= picture.right) {
            rightTexts++;
            EXPECT_GT(i, pictureIndex);
        } else {
            ADD_FAILURE() << "text block " << i << " overlaps the picture's columns";
        }
    }
    EXPECT_GT(leftTexts, 0);
    EXPECT_GT(rightTexts, 0);

    const std::string path = fixture.File("columns.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const auto parts = ReadPackage(path);
    ASSERT_TRUE(parts.count("word/document.xml"));
    std::string text = TextsOf(parts.at("word/document.xml"), "w:t");
    // The runs of a line joined again.
    text.erase(std::remove(text.begin(), text.end(), '|'), text.end());
    // The first and the last line of each column, the left column first.
    const std::vector<std::string> left = ColumnLines(0);
    const std::vector<std::string> right = ColumnLines(5);
    ExpectInOrder(text, {left.front(), left.back(), right.front(), right.back()});
}

} // namespace EngineTesting
