// A page with a grey picture between two text columns through a conversion's
// recognition and export: the layout analysis is asked for pictures inside text
// columns, so the picture comes out as a picture block between the two columns'
// text blocks, and the text of both columns reaches the exported document. The
// page scanned keeps its picture in the DOCX at its place, and the page
// scanned without the picture gets none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ExportFixture.h"
#include "Host/Blocks.h"
#include "ScannedPdf.h"
#include "TestPdfWriter.h"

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

// Two columns of Helvetica 10 at 36 and 394 points, and between them (unless
// left out) a photograph-like grey picture: small cells of smoothly changing
// grey, no white.
CTestPage ColumnsWithPicturePage(bool withPicture = true) {
    CTestPage page;
    page.width = PageWidth;
    page.height = PageHeight;
    std::string content;
    const int cell = 2;
    const double cx = (PictureLeft + PictureRight) / 2.0;
    const double cy = (PictureTop + PictureBottom) / 2.0;
    char buffer[96];
    for (int y = PictureTop; withPicture && y < PictureBottom; y += cell) {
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

// The picture blocks of the page's layout, and its text blocks' rectangles.
std::vector<OxObj::CRect> BlocksOfPage(IBatchPage* page, bool pictures) {
    std::vector<OxObj::CRect> rects;
    ILABlockList* blocks = page->GetLayoutPage()->GetLayout()->GetBlocks();
    for (int i = 0; i < blocks->GetCount(); i++) {
        ILABlock* block = blocks->GetItem(i);
        const bool isPicture = dynamic_cast<ILAPictureBlock*>(block) != nullptr;
        if (pictures ? isPicture : dynamic_cast<ILATextBlock*>(block) != nullptr) {
            rects.push_back(block->GetRegion()->GetBoundingRect());
        }
    }
    return rects;
}

// The number in the XML after the first occurrence of key at or after from.
long NumberAfter(const std::string& xml, const std::string& key, size_t from = 0) {
    const size_t at = xml.find(key, from);
    return at == std::string::npos ? -1 : std::atol(xml.c_str() + at + key.size());
}

} // namespace

// The page scanned (a grey JPEG page at 200 dpi) through recognition and the
// DOCX export: the picture is one picture block, no text block reaches into
// it, and the document holds its pixels in a media part, anchored where the
// page has the picture and as large, within 5 % of the page's size.
TEST(PictureRecognition, AScannedPhotographIsOnePictureAtItsPlaceInTheDocxAndNeverText) {
    CScratchFolder scans;
    WritePdf(scans.File("page.pdf"), {ColumnsWithPicturePage()});
    WriteScan(scans.File("page.pdf"), scans.File("scan.pdf"), 200);
    CExportFixture fixture(scans.File("scan.pdf"));
    fixture.Batch()->GetOptions()->GetExportParams()->GetWordProcessorGroup()->SetLayoutValue(ELV_WordLayout);
    ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
    const double scale = fixture.Page(0)->GetResolution() / 72.0;
    const std::vector<OxObj::CRect> pictures = BlocksOfPage(fixture.Page(0), true);
    ASSERT_EQ(pictures.size(), 1u);
    const OxObj::CRect& picture = pictures.front();
    const double tolerance = 6 * scale;
    EXPECT_NEAR(picture.left, PictureLeft * scale, tolerance);
    EXPECT_NEAR(picture.top, PictureTop * scale, tolerance);
    EXPECT_NEAR(picture.right, PictureRight * scale, tolerance);
    EXPECT_NEAR(picture.bottom, PictureBottom * scale, tolerance);
    for (const OxObj::CRect& text : BlocksOfPage(fixture.Page(0), false)) {
        OxObj::CRect common;
        EXPECT_FALSE(common.Intersect(text, picture))
                << "a text block at " << text.left << "," << text.top << "," << text.right << "," << text.bottom;
    }

    const std::string path = fixture.File("scan.docx");
    ASSERT_EQ(fixture.Export(3, path), 0u);
    const auto parts = ReadPackage(path);
    ASSERT_EQ(parts.count("word/media/picture1.png"), 1u);
    EXPECT_EQ(parts.count("word/media/picture2.png"), 0u);
    const std::string& document = parts.at("word/document.xml");
    ASSERT_EQ(Count(document, "<w:drawing>"), 1);
    // English Metric Units: 914400 an inch, 12700 a point.
    const double emuPerPoint = 12700;
    const double widthSlack = 0.05 * PageWidth * emuPerPoint;
    const double heightSlack = 0.05 * PageHeight * emuPerPoint;
    const size_t anchor = document.find("<wp:anchor");
    ASSERT_NE(anchor, std::string::npos) << "the picture is not anchored at its place";
    EXPECT_NEAR(NumberAfter(document, "<wp:positionH relativeFrom=\"page\"><wp:posOffset>", anchor),
                PictureLeft * emuPerPoint, widthSlack);
    EXPECT_NEAR(NumberAfter(document, "<wp:positionV relativeFrom=\"page\"><wp:posOffset>", anchor),
                PictureTop * emuPerPoint, heightSlack);
    EXPECT_NEAR(NumberAfter(document, "<wp:extent cx=\"", anchor), (PictureRight - PictureLeft) * emuPerPoint,
                widthSlack);
    EXPECT_NEAR(NumberAfter(document, "\" cy=\"", document.find("<wp:extent", anchor)),
                (PictureBottom - PictureTop) * emuPerPoint, heightSlack);
    // The body text holds both columns and no words read off the picture:
    // every word is one of the columns' words.
    const std::string words = WordsOf(TextsOf(document, "w:t"));
    const std::string columns = " " + WordsOf([] {
                                    std::string all;
                                    for (int seed : {0, 5}) {
                                        for (const std::string& line : ColumnLines(seed)) {
                                            all += line + "|";
                                        }
                                    }
                                    return all;
                                }()) +
                                " ";
    int strangers = 0;
    std::string strange;
    size_t start = 0;
    while (start < words.size()) {
        const size_t end = std::min(words.find(' ', start), words.size());
        const std::string word = words.substr(start, end - start);
        if (!word.empty() && columns.find(" " + word + " ") == std::string::npos) {
            strangers++;
            strange += " " + word;
        }
        start = end + 1;
    }
    // A misread letter of the columns may make a word of its own; the
    // picture's grey read as text would make many.
    EXPECT_LE(strangers, 4) << strange;
}

// Pages without a picture get none: the same columns scanned without the
// picture, and the scanned sample's pages.
TEST(PictureRecognition, ScannedPagesWithoutPicturesGetNoPictureBlock) {
    CScratchFolder scans;
    WritePdf(scans.File("page.pdf"), {ColumnsWithPicturePage(false)});
    WriteScan(scans.File("page.pdf"), scans.File("scan.pdf"), 200);
    for (const std::string& pdf : {scans.File("scan.pdf"), std::string(CALVEX_SAMPLES_DIR) + "/scanned.pdf"}) {
        SCOPED_TRACE(pdf);
        CExportFixture fixture(pdf);
        ASSERT_EQ(fixture.RecognizeInEnglish(), 0u);
        for (const OxObj::CPtr<IBatchPage>& page : fixture.AllPages()) {
            EXPECT_TRUE(BlocksOfPage(page.Get(), true).empty());
            EXPECT_FALSE(BlocksOfPage(page.Get(), false).empty());
        }
        const std::string path = fixture.File("scan.docx");
        ASSERT_EQ(fixture.Export(3, path), 0u);
        EXPECT_EQ(Count(ReadPackage(path).at("word/document.xml"), "<w:drawing>"), 0);
    }
}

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
