// A two-column article under a title, drawn at 300 dpi, through the analyzer of LA.so
// with the page flag of the legacy block analysis alone (0x20), as la-host runs it
// with --page-flags 0x20: the title comes first, then the left column's paragraphs
// from top to bottom, then the right column's, every block in page pixels over the
// text it was drawn from. The same article with a picture in place of the left
// column's lower half, and a contents page with dotted leaders, through the same road.
#include <cairo.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "HostTestSupport.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

constexpr int PageWidth = 2480;
constexpr int PageHeight = 2400;
constexpr int FontSize = 42;
constexpr int LinePitch = 63;
constexpr int ColumnLeft[2] = {180, 1300};
constexpr int TitleBaseline = 240;
constexpr int BodyTop = 420;
constexpr int LegacyOnlyFlag = 0x20;

struct CRun {
    int x;
    int baseline;
    int size;
    std::string text;
};

std::string ProseLine(int seed) {
    static const char* const words[] = {"the",     "harbour", "town",  "grew",  "up",   "around", "a",
                                        "small",   "bay",     "where", "boats", "came", "in",     "each",
                                        "evening", "with",    "their", "catch", "and",  "rope"};
    std::string line;
    std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(seed + 7);
    while (line.size() < 36) {
        if (!line.empty()) {
            line += ' ';
        }
        state = state * 1103515245u + 12345u;
        line += words[(state >> 16) % (sizeof(words) / sizeof(words[0]))];
    }
    return line;
}

// The title, and two paragraphs in each column with a line's gap between them, the
// gaps of the two columns at different heights.
constexpr int BreakRow[2] = {8, 11};

std::vector<CRun> ArticleRuns() {
    std::vector<CRun> runs{{ColumnLeft[0], TitleBaseline, 70, "The Harbour Town Report"}};
    for (int column = 0; column < 2; column++) {
        for (int row = 0; row < 17; row++) {
            if (row != BreakRow[column]) {
                runs.push_back({ColumnLeft[column], BodyTop + FontSize + row * LinePitch, FontSize,
                                ProseLine(row + 20 * column)});
            }
        }
    }
    return runs;
}

// A dark picture with light shapes on it, as a photograph would draw.
struct CPicture {
    int left;
    int top;
    int right;
    int bottom;
};

CPtr<IAnalysisPage> DrawPage(const std::vector<CRun>& runs, const std::vector<CPicture>& pictures = {}) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, PageWidth, PageHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const CPicture& p : pictures) {
        cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
        cairo_rectangle(cr, p.left, p.top, p.right - p.left, p.bottom - p.top);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        for (int i = 0; i < 6; i++) {
            cairo_arc(cr, p.left + (p.right - p.left) * (i + 1) / 7, (p.top + p.bottom) / 2 + (i % 2 ? 60 : -60), 40, 0,
                      6.3);
            cairo_fill(cr);
        }
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const CRun& run : runs) {
        cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL,
                               run.size > FontSize ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, run.size);
        cairo_move_to(cr, run.x, run.baseline);
        cairo_show_text(cr, run.text.c_str());
    }
    cairo_surface_flush(surface);
    CPtr<IAnalysisPage> page = GrayPageFromRgb32(cairo_image_surface_get_data(surface),
                                                 cairo_image_surface_get_stride(surface), PageWidth, PageHeight);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return page;
}

} // namespace

TEST(LegacyPageRoadTest, TheArticleReadsTitleThenLeftColumnThenRightColumn) {
    CPtr<IAnalysisPage> page = DrawPage(ArticleRuns());
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(page.Get(), EnglishPageParams(0x18 | LegacyOnlyFlag).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    ASSERT_GE(blocks.size(), 3u);
    for (const CLayoutBlockFound& block : blocks) {
        EXPECT_EQ(block.kind, 0);
    }
    // The title: one block over the drawn title's row, in page pixels.
    EXPECT_LE(blocks[0].rect.top, TitleBaseline - 50);
    EXPECT_GE(blocks[0].rect.bottom, TitleBaseline);
    EXPECT_LT(blocks[0].rect.bottom, BodyTop);
    EXPECT_LE(blocks[0].rect.left, ColumnLeft[0]);
    // Then the left column's blocks from top to bottom, then the right column's; each
    // column's blocks hold its lines from the first to the last.
    const int gutter = (ColumnLeft[0] + 1000 + ColumnLeft[1]) / 2;
    int column = 0;
    CRect spans[2] = {CRect(PageWidth, PageHeight, 0, 0), CRect(PageWidth, PageHeight, 0, 0)};
    int lastTop[2] = {0, 0};
    for (std::size_t i = 1; i < blocks.size(); i++) {
        const CRect& rect = blocks[i].rect;
        SCOPED_TRACE(i);
        const int side = rect.left >= gutter ? 1 : 0;
        EXPECT_GE(side, column) << "a block of the left column after the right column's";
        column = std::max(column, side);
        EXPECT_TRUE(rect.right <= gutter || rect.left >= gutter) << "a block across the gutter";
        EXPECT_GE(rect.top, lastTop[side]);
        lastTop[side] = rect.top;
        spans[side] = CRect(std::min(spans[side].left, rect.left), std::min(spans[side].top, rect.top),
                            std::max(spans[side].right, rect.right), std::max(spans[side].bottom, rect.bottom));
    }
    EXPECT_EQ(column, 1) << "no block in the right column";
    for (int side = 0; side < 2; side++) {
        EXPECT_LE(spans[side].left, ColumnLeft[side]);
        EXPECT_GT(spans[side].left, ColumnLeft[side] - 40);
        EXPECT_LE(spans[side].top, BodyTop + 10);
        EXPECT_GE(spans[side].bottom, BodyTop + FontSize + 16 * LinePitch);
    }
}

namespace {

// A contents page: a heading, then entries on the left joined to their page numbers on
// the right by dotted leaders, in two stacks of four with a wider gap between them.
constexpr int EntryLeft = 300;
constexpr int NumberRight = 2100;

std::vector<CRun> ContentsRuns() {
    std::vector<CRun> runs{{EntryLeft, 240, 70, "Contents"}};
    static const char* const entries[] = {"The harbour and the bay of the town", "Boats of the town and their crews",
                                          "Rope and net making on the quays",    "The evening market and the catch",
                                          "Weather and tides along the coast",   "Old quays and the warehouses",
                                          "The lighthouse on the northern cape", "Festivals of the sea in summer"};
    for (int i = 0; i < 8; i++) {
        const int baseline = 460 + i * 90 + (i >= 4 ? 200 : 0);
        runs.push_back({EntryLeft, baseline, FontSize, entries[i]});
        std::string leader;
        for (int k = 0; k < 40; k++) {
            leader += ". ";
        }
        runs.push_back({1000, baseline, FontSize, leader});
        runs.push_back({NumberRight - 60, baseline, FontSize, std::to_string(3 + 7 * i)});
    }
    return runs;
}

} // namespace

TEST(LegacyPageRoadTest, TheContentsPageGivesOneBlockPerEntryStack) {
    CPtr<IAnalysisPage> page = DrawPage(ContentsRuns());
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(page.Get(), EnglishPageParams(0x18 | LegacyOnlyFlag).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    // The heading with the first stack, then the second stack: each block holds its
    // entries together with their page numbers.
    ASSERT_EQ(blocks.size(), 2u);
    const int secondStackTop = 460 + 4 * 90 + 200 - FontSize;
    EXPECT_LE(blocks[0].rect.top, 240 - 50);
    EXPECT_LT(blocks[0].rect.bottom, secondStackTop);
    EXPECT_GE(blocks[0].rect.bottom, 460 + 3 * 90);
    EXPECT_LE(blocks[1].rect.top, secondStackTop);
    EXPECT_GE(blocks[1].rect.bottom, 460 + 7 * 90 + 200);
    for (const CLayoutBlockFound& block : blocks) {
        EXPECT_EQ(block.kind, 0);
        EXPECT_LE(block.rect.left, EntryLeft);
        EXPECT_GE(block.rect.right, NumberRight);
    }
}

TEST(LegacyPageRoadTest, ThePictureInTheArticleGivesNoTextBlocks) {
    // The left column's lower part gives way to a picture; with the legacy-only flag
    // pictures leave the result, and no text block may stand over it.
    std::vector<CRun> runs;
    for (const CRun& run : ArticleRuns()) {
        if (run.x != ColumnLeft[0] || run.baseline < 1300) {
            runs.push_back(run);
        }
    }
    const CPicture picture{ColumnLeft[0], 1330, ColumnLeft[0] + 900, 1950};
    CPtr<IAnalysisPage> page = DrawPage(runs, {picture});
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(page.Get(), EnglishPageParams(0x18 | LegacyOnlyFlag).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    ASSERT_EQ(blocks.size(), 3u);
    const CRect pictureRect(picture.left, picture.top, picture.right, picture.bottom);
    for (const CLayoutBlockFound& block : blocks) {
        EXPECT_EQ(block.kind, 0);
        EXPECT_FALSE(block.rect.left < pictureRect.right && pictureRect.left < block.rect.right &&
                     block.rect.top < pictureRect.bottom && pictureRect.top < block.rect.bottom)
                << "a text block over the picture";
    }
    // Title, the left column above the picture, the right column.
    EXPECT_LT(blocks[0].rect.bottom, BodyTop);
    EXPECT_LT(blocks[1].rect.right, ColumnLeft[1]);
    EXPECT_GE(blocks[1].rect.bottom, 1290);
    EXPECT_GE(blocks[2].rect.left, ColumnLeft[1] - 40);
    EXPECT_GE(blocks[2].rect.bottom, BodyTop + FontSize + 16 * LinePitch);
}

TEST(LegacyPageRoadTest, ASingleColumnPageReadsTopToBottom) {
    // One wide column under the title: the page the single-column settings are for.
    std::vector<CRun> runs{{ColumnLeft[0], TitleBaseline, 70, "The Harbour Town Report"}};
    for (int row = 0; row < 24; row++) {
        runs.push_back({ColumnLeft[0], BodyTop + FontSize + row * LinePitch, FontSize,
                        ProseLine(row) + " " + ProseLine(row + 40)});
    }
    CPtr<IAnalysisPage> page = DrawPage(runs);
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(page.Get(), EnglishPageParams(0x18 | LegacyOnlyFlag).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    ASSERT_GE(blocks.size(), 2u);
    int lastTop = 0;
    for (const CLayoutBlockFound& block : blocks) {
        EXPECT_EQ(block.kind, 0);
        EXPECT_GE(block.rect.top, lastTop);
        lastTop = block.rect.top;
        EXPECT_LE(block.rect.left, ColumnLeft[0]);
    }
    EXPECT_GE(blocks.back().rect.bottom, BodyTop + FontSize + 23 * LinePitch);
}
