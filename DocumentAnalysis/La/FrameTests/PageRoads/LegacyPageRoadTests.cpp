// A two-column article under a title, drawn at 300 dpi, through the analyzer of LA.so
// with the page flag of the legacy block analysis alone (0x20), as la-host runs it
// with --page-flags 0x20: the title comes first, then the left column's paragraphs
// from top to bottom, then the right column's, every block in page pixels over the
// text it was drawn from. The same article with a picture in place of the left
// column's lower half, and a contents page with dotted leaders, through the same road;
// a ruled table with the legacy model alone but outside its legacy-only mode (page
// flag 0x4000), where its table stage runs, and the article's picture, which that
// mode keeps as a picture block; and the article as a born-digital page, whose own
// words and placed pictures bring back what the reading of its image drops.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "Host/Blocks.h"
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

// Black rectangles drawn over the page (the rules of a table, specks of dirt).
using CBars = std::vector<CRect>;

// Shade as a scanner leaves it down the left edge when the binding is not pressed
// flat: nearly black at the edge, lightening towards a ragged inner border at
// bandRight, speckled with the paper's grain.
void DrawBindingBand(cairo_surface_t* surface, int bandRight) {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint32_t state = 12345u;
    for (int y = 0; y < PageHeight; y++) {
        state = state * 1103515245u + 12345u;
        const int edge = bandRight - 12 + static_cast<int>((state >> 16) % 24);
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < edge; x++) {
            state = state * 1103515245u + 12345u;
            const std::uint32_t grey = std::min(255u, 20u + 120u * x / edge + (state >> 16) % 90);
            row[x] = grey << 16 | grey << 8 | grey;
        }
    }
    cairo_surface_mark_dirty(surface);
}

// Runs bigger than the body text are bold (titles).
void SelectFontOf(cairo_t* cr, const CRun& run) {
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL,
                           run.size > FontSize ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, run.size);
}

// turnDegrees turns everything drawn about the page's centre, clockwise on the page, as a
// scanner turns a sheet laid on it askew.
CPtr<IAnalysisPage> DrawPage(const std::vector<CRun>& runs, const std::vector<CPicture>& pictures = {},
                             const CBars& bars = {}, int bandRight = 0, double turnDegrees = 0) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, PageWidth, PageHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (bandRight > 0) {
        DrawBindingBand(surface, bandRight);
    }
    cairo_translate(cr, PageWidth / 2.0, PageHeight / 2.0);
    cairo_rotate(cr, turnDegrees * 3.14159265358979 / 180);
    cairo_translate(cr, -PageWidth / 2.0, -PageHeight / 2.0);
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
    for (const CRect& bar : bars) {
        cairo_rectangle(cr, bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top);
        cairo_fill(cr);
    }
    for (const CRun& run : runs) {
        SelectFontOf(cr, run);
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

// The article under a running header and a rule across the page, the sheet turned by 1.2
// degrees: the rule slopes by some 45 pixels over its length.
constexpr int HeaderBaseline = 150;
constexpr int RuleTop = 166;
constexpr int RuleLeft = 180;
constexpr int RuleRight = 2300;
constexpr double SheetTurn = 1.2;

// The box of the drawn rectangle once turned as DrawPage turns the sheet.
CRect TurnedBox(const CRect& r, double degrees) {
    const double a = degrees * 3.14159265358979 / 180;
    const double cx = PageWidth / 2.0;
    const double cy = PageHeight / 2.0;
    double left = PageWidth, top = PageHeight, right = 0, bottom = 0;
    for (const int x : {r.left, r.right}) {
        for (const int y : {r.top, r.bottom}) {
            const double tx = cx + (x - cx) * std::cos(a) - (y - cy) * std::sin(a);
            const double ty = cy + (x - cx) * std::sin(a) + (y - cy) * std::cos(a);
            left = std::min(left, tx);
            top = std::min(top, ty);
            right = std::max(right, tx);
            bottom = std::max(bottom, ty);
        }
    }
    return CRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(std::ceil(right)),
                 static_cast<int>(std::ceil(bottom)));
}

} // namespace

// A sloping rule's box is as high as its drift and takes in the header's words above one end
// and the title's below the other; it held no text and became a page-wide text block.
TEST(LegacyPageRoadTest, ASlopingRuleUnderTheHeaderGivesNoTextBlock) {
    std::vector<CRun> runs{{ColumnLeft[0], HeaderBaseline, 34, "THE HARBOUR REVIEW   SPRING"}};
    for (const CRun& run : ArticleRuns()) {
        runs.push_back(run);
    }
    const CRect rule(RuleLeft, RuleTop, RuleRight, RuleTop + 4);
    for (const int flags : {0x18 | LegacyOnlyFlag, 0x302018}) {
        SCOPED_TRACE(flags);
        CPtr<IAnalysisPage> page = DrawPage(runs, {}, {rule}, 0, SheetTurn);
        const std::vector<CLayoutBlockFound> blocks = AnalyseLayoutBlocks(page.Get(), EnglishPageParams(flags).Get());
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));
        const CRect ruleBox = TurnedBox(rule, SheetTurn);
        const CRect headerBox = TurnedBox(CRect(ColumnLeft[0], HeaderBaseline - 26, 600, HeaderBaseline), SheetTurn);
        bool headerKept = false;
        for (const CLayoutBlockFound& block : blocks) {
            const CRect& b = block.rect;
            const bool alongTheRule = b.left <= ruleBox.left + 60 && b.right >= ruleBox.right - 60 &&
                                      b.top >= ruleBox.top - 12 && b.bottom <= ruleBox.bottom + 12;
            EXPECT_FALSE(alongTheRule) << "a block over the rule alone: " << b.left << "," << b.top << "," << b.right
                                       << "," << b.bottom;
            const int x = (headerBox.left + headerBox.right) / 2;
            const int y = (headerBox.top + headerBox.bottom) / 2;
            headerKept = headerKept || (block.kind == 0 && b.left <= headerBox.left + 10 && b.left <= x &&
                                        x < b.right && b.top <= y && y < b.bottom);
        }
        EXPECT_TRUE(headerKept) << "the header's words are in no text block";
    }
}

namespace {

// The ink box of one drawn run on the page, once turned as DrawPage turns the sheet.
CRect TurnedInkBox(const CRun& run, double degrees) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
    cairo_t* cr = cairo_create(surface);
    SelectFontOf(cr, run);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, run.text.c_str(), &extents);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    const CRect drawn(run.x + static_cast<int>(extents.x_bearing), run.baseline + static_cast<int>(extents.y_bearing),
                      run.x + static_cast<int>(std::ceil(extents.x_bearing + extents.width)),
                      run.baseline + static_cast<int>(std::ceil(extents.y_bearing + extents.height)));
    return TurnedBox(drawn, degrees);
}

bool Meet(const CRect& a, const CRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

// On a sheet turned by a degree or more the legacy reading levels each column before it
// builds the column's lines and paragraphs; every block it gives back must lie over the
// ink it was made from, in the page's own pixels, whether that column was levelled or
// not (the title, one line, is not): a block left in the levelled frame sits tens of
// pixels off its column, below and left of it.
TEST(LegacyPageRoadTest, EveryBlockOfATurnedSheetLiesOverItsOwnInk) {
    const std::vector<CRun> runs = ArticleRuns();
    std::vector<CRect> ink;
    for (const CRun& run : runs) {
        ink.push_back(TurnedInkBox(run, SheetTurn));
    }
    CPtr<IAnalysisPage> page = DrawPage(runs, {}, {}, 0, SheetTurn);
    for (const int flags : {0x18 | LegacyOnlyFlag, 0x302018}) {
        SCOPED_TRACE(flags);
        const std::vector<CLayoutBlockFound> blocks = AnalyseLayoutBlocks(page.Get(), EnglishPageParams(flags).Get());
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));
        ASSERT_GE(blocks.size(), 3u);
        std::vector<bool> held(ink.size(), false);
        for (const CLayoutBlockFound& block : blocks) {
            const CRect& b = block.rect;
            SCOPED_TRACE(testing::Message() << "block " << b.left << "," << b.top << "," << b.right << "," << b.bottom);
            CRect under(PageWidth, PageHeight, 0, 0);
            for (std::size_t i = 0; i < ink.size(); i++) {
                if (Meet(b, ink[i])) {
                    held[i] = true;
                    under = CRect(std::min(under.left, ink[i].left), std::min(under.top, ink[i].top),
                                  std::max(under.right, ink[i].right), std::max(under.bottom, ink[i].bottom));
                }
            }
            ASSERT_LT(under.left, under.right) << "a block over no drawn text";
            // A block's margin around its ink: its growth of a point and a half and the
            // lean of its lines; a block in the levelled frame is 30 to 50 pixels off.
            constexpr int margin = 24;
            EXPECT_GE(b.left, under.left - margin);
            EXPECT_GE(b.top, under.top - margin);
            EXPECT_LE(b.right, under.right + margin);
            EXPECT_LE(b.bottom, under.bottom + margin);
        }
        for (std::size_t i = 0; i < ink.size(); i++) {
            EXPECT_TRUE(held[i]) << "the run \"" << runs[i].text << "\" is in no block";
        }
    }
}

namespace {

// A contents page: a heading, then entries on the left joined to their page numbers on
// the right by dotted leaders, in two stacks of four with a wider gap between them.
constexpr int EntryLeft = 300;
constexpr int NumberRight = 2100;

const char* const LongEntries[] = {"The harbour and the bay of the town", "Boats of the town and their crews",
                                   "Rope and net making on the quays",    "The evening market and the catch",
                                   "Weather and tides along the coast",   "Old quays and the warehouses",
                                   "The lighthouse on the northern cape", "Festivals of the sea in summer"};
const char* const ShortEntries[] = {"Boats",   "Rope",      "Nets",   "The market",
                                    "Weather", "Old quays", "Lights", "Festivals"};

int EntryBaseline(int i) { return 460 + i * 90 + (i >= 4 ? 200 : 0); }

std::vector<CRun> ContentsRuns(const char* const (&entries)[8] = LongEntries) {
    std::vector<CRun> runs{{EntryLeft, 240, 70, "Contents"}};
    for (int i = 0; i < 8; i++) {
        const int baseline = EntryBaseline(i);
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

namespace {

// The article with a dark picture in place of the left column's lower part.
const CPicture ArticlePicture{ColumnLeft[0], 1330, ColumnLeft[0] + 900, 1950};

std::vector<CRun> PictureArticleRuns() {
    std::vector<CRun> runs;
    for (const CRun& run : ArticleRuns()) {
        if (run.x != ColumnLeft[0] || run.baseline < 1300) {
            runs.push_back(run);
        }
    }
    return runs;
}

} // namespace

TEST(LegacyPageRoadTest, ThePictureInTheArticleGivesNoTextBlocks) {
    // The left column's lower part gives way to a picture; with the legacy-only flag
    // pictures leave the result, and no text block may stand over it.
    const CPicture picture = ArticlePicture;
    CPtr<IAnalysisPage> page = DrawPage(PictureArticleRuns(), {picture});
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

TEST(LegacyPageRoadTest, ThePictureAtTheFootOfTheLeftColumnIsAPictureBlockOutsideTheLegacyOnlyMode) {
    // The legacy model alone but outside its legacy-only mode (page flag 0x4000)
    // keeps its pictures: the dark picture under the left column, the lowest object
    // of the page at the text's left edge, is one picture block at its place.
    const CPicture picture = ArticlePicture;
    CPtr<IAnalysisPage> page = DrawPage(PictureArticleRuns(), {picture});
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(page.Get(), EnglishPageParams(0x18 | 0x4000).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    const CRect pictureRect(picture.left, picture.top, picture.right, picture.bottom);
    int pictures = 0;
    for (const CLayoutBlockFound& block : blocks) {
        if (block.kind == 2) {
            pictures++;
            EXPECT_NEAR(block.rect.left, pictureRect.left, 10);
            EXPECT_NEAR(block.rect.top, pictureRect.top, 10);
            EXPECT_NEAR(block.rect.right, pictureRect.right, 10);
            EXPECT_NEAR(block.rect.bottom, pictureRect.bottom, 10);
        } else {
            EXPECT_EQ(block.kind, 0);
            EXPECT_FALSE(block.rect.left < pictureRect.right && pictureRect.left < block.rect.right &&
                         block.rect.top < pictureRect.bottom && pictureRect.top < block.rect.bottom)
                    << "a text block over the picture";
        }
    }
    EXPECT_EQ(pictures, 1);
}

namespace {

// One wide column under the title: the page the single-column settings are for.
std::vector<CRun> SingleColumnRuns() {
    std::vector<CRun> runs{{ColumnLeft[0], TitleBaseline, 70, "The Harbour Town Report"}};
    for (int row = 0; row < 24; row++) {
        runs.push_back({ColumnLeft[0], BodyTop + FontSize + row * LinePitch, FontSize,
                        ProseLine(row) + " " + ProseLine(row + 40)});
    }
    return runs;
}

} // namespace

TEST(LegacyPageRoadTest, ASingleColumnPageReadsTopToBottom) {
    CPtr<IAnalysisPage> page = DrawPage(SingleColumnRuns());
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

namespace {

// A ruled grid of five rows and three columns with a word or a number in every cell,
// between two paragraphs of prose.
constexpr int GridX[] = {300, 900, 1400, 1900};
constexpr int GridTop = 900;
constexpr int GridRowHeight = 100;
constexpr int GridRows = 5;

std::vector<CRun> TablePageRuns(CBars& rules) {
    std::vector<CRun> runs;
    for (int row = 0; row < 6; row++) {
        runs.push_back({GridX[0], 300 + row * LinePitch, FontSize, ProseLine(row) + " " + ProseLine(row + 9)});
        runs.push_back({GridX[0], 1600 + row * LinePitch, FontSize, ProseLine(row + 30) + " " + ProseLine(row + 50)});
    }
    static const char* const cells[GridRows][3] = {{"Region", "Sales", "Profit"},
                                                   {"North", "1250", "310"},
                                                   {"South", "980", "205"},
                                                   {"West", "1420", "388"},
                                                   {"East", "1105", "263"}};
    for (int row = 0; row < GridRows; row++) {
        for (int column = 0; column < 3; column++) {
            runs.push_back({GridX[column] + 40, GridTop + row * GridRowHeight + 66, FontSize, cells[row][column]});
        }
    }
    const int bottom = GridTop + GridRows * GridRowHeight;
    for (int row = 0; row <= GridRows; row++) {
        const int y = GridTop + row * GridRowHeight;
        rules.emplace_back(GridX[0] - 2, y - 2, GridX[3] + 2, y + 2);
    }
    for (const int x : GridX) {
        rules.emplace_back(x - 2, GridTop - 2, x + 2, bottom + 2);
    }
    return runs;
}

} // namespace

TEST(LegacyPageRoadTest, ARuledTableGivesATableBlockWithItsCells) {
    // Page flag 0x4000 leaves the legacy model alone in the search without its
    // legacy-only mode, so its table stage runs (page flag 0x8 asks for tables).
    CBars rules;
    const std::vector<CRun> runs = TablePageRuns(rules);
    CPtr<IAnalysisPage> page = DrawPage(runs, {}, rules);
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(page.Get(), EnglishPageParams(0x18 | 0x4000).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    ILABlockList* layout = page->GetLayout()->GetBlocks();
    ILATableBlock* table = nullptr;
    int texts = 0;
    for (int i = 0; i < layout->GetCount(); i++) {
        ILABlock* block = layout->GetItem(i);
        if (block->GetKind() == LBK_Table) {
            ASSERT_EQ(table, nullptr) << "a second table block";
            table = dynamic_cast<ILATableBlock*>(block);
        } else if (block->GetKind() == LBK_Text) {
            const CRect rect = block->GetRegion()->GetBoundingRect();
            EXPECT_TRUE(rect.bottom <= GridTop + 10 || rect.top >= GridTop + GridRows * GridRowHeight - 10)
                    << "a text block over the table";
            texts++;
        }
    }
    ASSERT_NE(table, nullptr);
    EXPECT_GE(texts, 2) << "the paragraphs above and below";
    const CRect rect = table->GetRegion()->GetBoundingRect();
    EXPECT_NEAR(rect.left, GridX[0], 30);
    EXPECT_NEAR(rect.right, GridX[3], 30);
    EXPECT_NEAR(rect.top, GridTop, 30);
    EXPECT_NEAR(rect.bottom, GridTop + GridRows * GridRowHeight, 30);
    // The grid of the drawing: five rows, three columns, one cell at every position.
    EXPECT_EQ(table->GetHorizontalLines()->GetCount() - 1, GridRows);
    EXPECT_EQ(table->GetVerticalLines()->GetCount() - 1, 3);
    ASSERT_EQ(table->GetCells()->GetCount(), GridRows * 3);
    for (int row = 0; row < GridRows; row++) {
        for (int column = 0; column < 3; column++) {
            int covering = 0;
            for (int c = 0; c < table->GetCells()->GetCount(); c++) {
                const CRect cell = table->GetCells()->GetItem(c)->GetGridRect();
                covering += cell.left <= column && column < cell.right && cell.top <= row && row < cell.bottom;
            }
            EXPECT_EQ(covering, 1) << "row " << row << ", column " << column;
        }
    }
}


TEST(LegacyPageRoadTest, AContentsPageOfShortEntriesKeepsEveryEntryAndNumberAndLosesTheShade) {
    // Short entries leave the leaders apart from them: the entries stand in a narrow
    // stack at the left edge of the text and the page numbers in a narrow column at
    // the right, each lined up row by row with the other. A binding band down the left
    // edge and specks of dirt in the margins are noise.
    const int bandRight = 180;
    const CBars specks{
            {2300, 400, 2306, 406}, {2330, 1500, 2335, 1504}, {1200, 2250, 1205, 2256}, {700, 2300, 704, 2303}};
    CPtr<IAnalysisPage> page = DrawPage(ContentsRuns(ShortEntries), {}, specks, bandRight);
    const std::vector<CLayoutBlockFound> blocks =
            AnalyseLayoutBlocks(page.Get(), EnglishPageParams(0x18 | LegacyOnlyFlag).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    const auto holds = [&](int x, int y) {
        return std::any_of(blocks.begin(), blocks.end(), [&](const CLayoutBlockFound& block) {
            return block.kind == 0 && std::any_of(block.rects.begin(), block.rects.end(), [&](const CRect& r) {
                       return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
                   });
        });
    };
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        const int middle = EntryBaseline(i) - FontSize / 3;
        EXPECT_TRUE(holds(EntryLeft + 20, middle)) << "the entry is in no text block";
        EXPECT_TRUE(holds(NumberRight - 40, middle)) << "the page number is in no text block";
    }
    for (const CLayoutBlockFound& block : blocks) {
        for (const CRect& r : block.rects) {
            EXPECT_GE(r.left, bandRight + 12) << "a block reaches into the binding band";
        }
    }
    for (const CRect& speck : specks) {
        EXPECT_FALSE(holds(speck.left + 2, speck.top + 2)) << "a speck at " << speck.left << "," << speck.top;
    }
}

TEST(LegacyPageRoadTest, TheLegacyModelLosesTheCleanSingleColumnPage) {
    // Without page flags the comparison of the models' readings prefers another
    // model's reading of the clean page: the page's reading is not the one the legacy
    // model gives alone (page flag 0x4000), whose blocks reach a little further out.
    CPtr<IAnalysisPage> alone = DrawPage(SingleColumnRuns());
    const std::vector<CLayoutBlockFound> legacy =
            AnalyseLayoutBlocks(alone.Get(), EnglishPageParams(0x18 | 0x4000).Get());
    CPtr<IAnalysisPage> page = DrawPage(SingleColumnRuns());
    const std::vector<CLayoutBlockFound> chosen = AnalyseLayoutBlocks(page.Get(), EnglishPageParams(0x18).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(legacy));
    SCOPED_TRACE(DescribeLayoutBlocks(chosen));
    ASSERT_EQ(chosen.size(), 2u);
    ASSERT_EQ(legacy.size(), 2u);
    for (std::size_t i = 0; i < 2; i++) {
        EXPECT_EQ(chosen[i].kind, 0);
        EXPECT_NE(chosen[i].rect, legacy[i].rect) << "the legacy reading won block " << i;
    }
    // The chosen reading: the title, then the body whole.
    EXPECT_LT(chosen[0].rect.bottom, BodyTop);
    EXPECT_LE(chosen[1].rect.top, BodyTop + 10);
    EXPECT_GE(chosen[1].rect.bottom, BodyTop + FontSize + 23 * LinePitch);
}

namespace {

// What a born-digital page brings with its image: every drawn run as a run of its
// own text, each character's box from the font's advances (spaces included, as a
// document's text layer has them), and the pictures placed on the page.
CPtr<IPageObjectSource> OwnObjectsOf(const std::vector<CRun>& runs, const CBars& placedPictures) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
    cairo_t* cr = cairo_create(surface);
    CPtr<IPageObjectSource> source = OxObj::CreateObject<IPageObjectSource>(u"PageObjectSource");
    CPtr<EngineHost::CPageTextBlock> block(new EngineHost::CPageTextBlock);
    int runId = 1;
    for (const CRun& run : runs) {
        SelectFontOf(cr, run);
        cairo_font_extents_t font;
        cairo_font_extents(cr, &font);
        std::vector<int> edges{run.x};
        for (size_t i = 1; i <= run.text.size(); i++) {
            cairo_text_extents_t prefix;
            cairo_text_extents(cr, run.text.substr(0, i).c_str(), &prefix);
            edges.push_back(run.x + static_cast<int>(prefix.x_advance + 0.5));
        }
        block->GetRuns()->Add(OwnTextRun(std::u16string(run.text.begin(), run.text.end()), edges,
                                         run.baseline - static_cast<int>(font.ascent),
                                         run.baseline + static_cast<int>(font.descent), runId++)
                                      .Get());
    }
    source->GetTextBlocks()->Add(block.Get());
    for (const CRect& rect : placedPictures) {
        CPtr<EngineHost::CPageImageObject> picture(new EngineHost::CPageImageObject);
        picture->rect = rect;
        source->GetRasters()->Add(picture.Get());
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return source;
}

} // namespace

TEST(LegacyPageRoadTest, ABornDigitalPagesOwnWordsAndPicturesBringBackWhatTheImageReadingDrops) {
    // The article with a front-matter page number "i" alone at the foot, and a small
    // logo beside the title (a fifth of an inch square): too narrow a block and too
    // small a picture for the legacy reading of the image, which drops both. The
    // page's own objects bring them back: the lone word as a text block, the placed
    // picture as a picture block (in the legacy-only mode pictures leave the result).
    std::vector<CRun> runs = ArticleRuns();
    const CRun number{1230, 2300, FontSize, "i"};
    runs.push_back(number);
    const CRect logo(2000, 150, 2060, 210);
    struct Case {
        const char* name;
        int pageFlags;
        bool ownObjects;
        bool numberFound;
        bool logoFound;
    };
    const Case cases[] = {
            {"the legacy model alone, born digital", 0x18 | 0x4000, true, true, true},
            {"the legacy model alone, the same page scanned", 0x18 | 0x4000, false, false, false},
            {"legacy only, born digital", 0x18 | LegacyOnlyFlag, true, true, false},
            {"legacy only, the same page scanned", 0x18 | LegacyOnlyFlag, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPtr<IAnalysisPage> page = DrawPage(runs, {}, {logo});
        if (c.ownObjects) {
            page->SetOwnObjects(OwnObjectsOf(runs, {logo}).Get());
        }
        const std::vector<CLayoutBlockFound> blocks =
                AnalyseLayoutBlocks(page.Get(), EnglishPageParams(c.pageFlags).Get());
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));
        // The article is read whole either way: title and both columns.
        ASSERT_GE(blocks.size(), 3u);
        int numbers = 0;
        int logos = 0;
        for (const CLayoutBlockFound& block : blocks) {
            const CRect& r = block.rect;
            if (r.top >= BodyTop + FontSize + 17 * LinePitch) {
                // Below the columns: only the page number, in a block of its own.
                EXPECT_EQ(block.kind, 0);
                EXPECT_LE(r.left, number.x + 6);
                EXPECT_GE(r.right, number.x + 10);
                EXPECT_LE(r.top, number.baseline - 25);
                EXPECT_GE(r.bottom, number.baseline);
                EXPECT_LT(r.right - r.left, 100);
                numbers++;
            } else if (block.kind == 2) {
                EXPECT_NEAR(r.left, logo.left, 6);
                EXPECT_NEAR(r.top, logo.top, 6);
                EXPECT_NEAR(r.right, logo.right, 6);
                EXPECT_NEAR(r.bottom, logo.bottom, 6);
                logos++;
            } else {
                EXPECT_EQ(block.kind, 0);
                EXPECT_FALSE(r.left < logo.right && logo.left < r.right && r.top < logo.bottom && logo.top < r.bottom)
                        << "a text block over the logo";
            }
        }
        EXPECT_EQ(numbers, c.numberFound ? 1 : 0);
        EXPECT_EQ(logos, c.logoFound ? 1 : 0);
    }
}
