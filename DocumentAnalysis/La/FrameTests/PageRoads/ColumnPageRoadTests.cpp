// Pages of two text columns drawn at 300 dpi through the analyzer of LA.so, loaded
// by path and created by name as the host does it (as la-host runs it): the module's
// own start-up connects every page model, so the multi-column reading competes with
// the others. The blocks must come out column by column, left column first, and a
// picture standing between the columns must come out as a picture block between the
// two columns' text blocks. On a journal page of two or three columns the running
// header and the title come before the columns and the page number after them, also
// when an incut (a grey picture or a framed box) stands at the left column's left edge.
// At the end, a page of one column with a framed box at its right edge.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "HostTestSupport.h"
#include "Lingotab/LanguageIds.h"
#include "RecognitionTestSupport.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;

constexpr int PageWidth = 2480;
constexpr int PageHeight = 2000;
constexpr int FontSize = 42; // 10 points at 300 dpi
constexpr int LinePitch = 63;

struct CTextColumn {
    int left = 0;
    int top = 0;
    std::vector<std::string> lines;
};

// Ordinary prose of a narrow column: words of different lengths, so that the gaps
// between words never line up into a white path down the column.
std::vector<std::string> ColumnLines(int count, int seed) {
    static const char* const words[] = {"the",    "layout",  "of",     "a",      "page",   "holds", "text",
                                        "in",     "columns", "and",    "every",  "column", "reads", "from",
                                        "top",    "to",      "bottom", "before", "the",    "next",  "one",
                                        "starts", "on",      "its",    "right",  "side",   "with",  "lines"};
    const int wordCount = static_cast<int>(sizeof(words) / sizeof(words[0]));
    std::vector<std::string> lines;
    std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(seed + 1);
    for (int i = 0; i < count; i++) {
        std::string line;
        while (line.size() < 24) {
            if (!line.empty()) {
                line += ' ';
            }
            state = state * 1103515245u + 12345u;
            line += words[(state >> 16) % wordCount];
        }
        lines.push_back(line);
    }
    return lines;
}

// A photograph-like grey picture: smooth shading with rings and a darker blob, no
// white inside it.
void DrawGreyPicture(cairo_t* cr, const CRect& rect) {
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const double cx = (rect.left + rect.right) / 2.0;
    const double cy = (rect.top + rect.bottom) / 2.0;
    for (int y = rect.top; y < rect.bottom; y++) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = rect.left; x < rect.right; x++) {
            const double d = std::hypot(x - cx, y - cy);
            const double shade = 120 + 60 * std::sin(d / 23.0) + 30 * std::cos((x - rect.left) / 41.0);
            const auto g = static_cast<uint32_t>(std::clamp(shade, 20.0, 200.0));
            row[x] = (g << 16) | (g << 8) | g;
        }
    }
    cairo_surface_mark_dirty(target);
}

// A line of text at its start and baseline, in its own size and weight.
struct CTextRun {
    int x = 0;
    int baseline = 0;
    int size = FontSize;
    bool bold = false;
    std::string text;
};

std::vector<CTextRun> RunsOf(const std::vector<CTextColumn>& columns) {
    std::vector<CTextRun> runs;
    for (const CTextColumn& column : columns) {
        for (size_t i = 0; i < column.lines.size(); i++) {
            runs.push_back({column.left, column.top + FontSize + static_cast<int>(i) * LinePitch, FontSize, false,
                            column.lines[i]});
        }
    }
    return runs;
}

void SelectFont(cairo_t* cr, int size, bool bold) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

CPtr<IAnalysisPage> DrawPage(const std::vector<CTextRun>& runs, const std::vector<CRect>& pictures,
                             int pageHeight = PageHeight, const std::vector<CRect>& frames = {}) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, PageWidth, pageHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const CRect& picture : pictures) {
        DrawGreyPicture(cr, picture);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const CRect& frame : frames) {
        cairo_set_line_width(cr, 4);
        cairo_rectangle(cr, frame.left + 2, frame.top + 2, frame.Width() - 4, frame.Height() - 4);
        cairo_stroke(cr);
    }
    for (const CTextRun& run : runs) {
        SelectFont(cr, run.size, run.bold);
        cairo_move_to(cr, run.x, run.baseline);
        cairo_show_text(cr, run.text.c_str());
    }
    cairo_surface_flush(surface);
    CPtr<IAnalysisPage> page = GrayPageFromRgb32(cairo_image_surface_get_data(surface),
                                                 cairo_image_surface_get_stride(surface), PageWidth, pageHeight);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return page;
}

CPtr<IAnalysisPage> DrawPage(const std::vector<CTextColumn>& columns, const std::vector<CRect>& pictures) {
    return DrawPage(RunsOf(columns), pictures);
}

// A journal page: a running header line (left and right parts) at the top, a bold
// title centred over the columns, N columns of paragraphs (first lines indented, last
// lines short, half a line between paragraphs) and a page number at the bottom.
struct CJournalPage {
    static constexpr int Height = 3000;
    static constexpr int Margin = 180;
    static constexpr int Gutter = 90;
    static constexpr int BodyTop = 480;
    static constexpr int Pitch = FontSize * 3 / 2;

    std::vector<CTextRun> runs;
    // An incut at the left edge of the left column, the column's text running beside it
    // (none when empty): a grey picture, or a framed box of short lines.
    CRect incut;
    bool framed = false;
    CRect header;
    CRect title;
    CRect footer;
    // Each column's x range and the top of its first and the bottom of its last line.
    std::vector<CRect> columns;
};

int TextWidth(cairo_t* cr, int size, bool bold, const std::string& text) {
    SelectFont(cr, size, bold);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return static_cast<int>(std::lround(extents.x_advance));
}

// The words of a paragraph line by line, each line as full as its width allows (the
// first one less its indent, the last one about half full).
std::vector<std::string> WrapWords(cairo_t* cr, const std::vector<int>& widths, int indent, int seed) {
    static const char* const words[] = {"the",     "layout",  "of",     "a",       "page",       "holds", "text",
                                        "in",      "columns", "and",    "every",   "column",     "reads", "from",
                                        "top",     "to",      "bottom", "before",  "the",        "next",  "one",
                                        "starts",  "on",      "its",    "right",   "paragraphs", "break", "where",
                                        "thought", "turns",   "reader", "follows", "printed",    "story", "down"};
    const int wordCount = static_cast<int>(sizeof(words) / sizeof(words[0]));
    std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(seed + 1);
    std::vector<std::string> lines;
    const int lineCount = static_cast<int>(widths.size());
    for (int i = 0; i < lineCount; i++) {
        const int width = widths[i];
        const int limit = i + 1 == lineCount ? width / 2 : i == 0 ? width - indent : width;
        std::string line;
        while (true) {
            state = state * 1103515245u + 12345u;
            const std::string next = (line.empty() ? "" : line + " ") + words[(state >> 16) % wordCount];
            if (TextWidth(cr, FontSize, false, next) > limit) {
                break;
            }
            line = next;
        }
        lines.push_back(line);
    }
    return lines;
}

// The words, one after the other, as many as fit the width, and then short words that
// still fit, so that the text ends close to the width.
std::string HeaderText(cairo_t* cr, int size, const std::vector<std::string>& words, int width) {
    std::string text;
    for (const std::string& word : words) {
        const std::string next = (text.empty() ? "" : text + " ") + word;
        if (TextWidth(cr, size, false, next) > width) {
            break;
        }
        text = next;
    }
    for (const char* word : {"and", "of", "a"}) {
        while (TextWidth(cr, size, false, text + " " + word) <= width) {
            text += std::string(" ") + word;
        }
    }
    return text;
}

// incutLines: the number of lines of the left column, from its fourth line on, that run
// beside an incut a third of the column wide at the column's left edge (0: none); number:
// the page number's text, centred at the foot of the page; headerShare: the width of each
// run of the running header in percent of a column's width, the header then holding a
// left, a centred (with three columns or more) and a right run (0: a short left and a short
// right run).
CJournalPage ComposeJournalPage(int columnCount, int incutLines = 0, bool framed = false,
                                const std::string& number = "Page 7", int headerShare = 0) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
    cairo_t* cr = cairo_create(scratch);
    CJournalPage page;
    const int headerSize = 34;
    const int headerWidth = (PageWidth - 2 * CJournalPage::Margin - (columnCount - 1) * CJournalPage::Gutter) /
                            columnCount * headerShare / 100;
    const std::string left = headerShare == 0
                                     ? "Studies in page layout"
                                     : HeaderText(cr, headerSize,
                                                  {"Studies", "in", "page", "layout", "and", "reading", "order", "of",
                                                   "printed", "journals", "and", "their", "columns"},
                                                  headerWidth);
    const std::string right =
            headerShare == 0
                    ? "December issue"
                    : HeaderText(cr, headerSize,
                                 {"December", "issue", "volume", "twelve", "number", "four", "of", "the", "year"},
                                 headerWidth);
    const int rightX = PageWidth - CJournalPage::Margin - TextWidth(cr, headerSize, false, right);
    page.runs.push_back({CJournalPage::Margin, 130, headerSize, false, left});
    if (headerShare > 0 && columnCount >= 3) {
        const std::string centre =
                HeaderText(cr, headerSize, {"Quarterly", "review", "of", "document", "analysis", "and", "recognition"},
                           headerWidth);
        page.runs.push_back(
                {(PageWidth - TextWidth(cr, headerSize, false, centre)) / 2, 130, headerSize, false, centre});
    }
    page.runs.push_back({rightX, 130, headerSize, false, right});
    page.header = CRect(CJournalPage::Margin, 100, PageWidth - CJournalPage::Margin, 140);

    const int titleSize = 84; // 20 points
    const std::string title = "Reading order of page columns";
    const int titleWidth = TextWidth(cr, titleSize, true, title);
    page.runs.push_back({(PageWidth - titleWidth) / 2, 360, titleSize, true, title});
    page.title = CRect((PageWidth - titleWidth) / 2, 296, (PageWidth + titleWidth) / 2, 380);

    const int columnWidth =
            (PageWidth - 2 * CJournalPage::Margin - (columnCount - 1) * CJournalPage::Gutter) / columnCount;
    if (incutLines > 0) {
        const int top = CJournalPage::BodyTop + 3 * CJournalPage::Pitch;
        page.incut = CRect(CJournalPage::Margin, top + FontSize / 4, CJournalPage::Margin + columnWidth / 3,
                           top + incutLines * CJournalPage::Pitch - FontSize / 2);
        page.framed = framed;
        for (int baseline = page.incut.top + 2 * FontSize; framed && baseline + FontSize / 2 < page.incut.bottom;
             baseline += CJournalPage::Pitch) {
            page.runs.push_back({page.incut.left + FontSize / 2, baseline, FontSize, false, "in the box"});
        }
    }
    const int incutGap = FontSize;
    for (int c = 0; c < columnCount; c++) {
        const int x = CJournalPage::Margin + c * (columnWidth + CJournalPage::Gutter);
        int y = CJournalPage::BodyTop;
        int lastBaseline = y;
        for (int p = 0; p < 3; p++) {
            const int indent = 2 * FontSize;
            // A line runs beside the incut when its pitch band meets the incut's rows.
            auto besideIncut = [&](int lineTop) {
                return c == 0 && !page.incut.IsEmpty() && lineTop < page.incut.bottom &&
                       lineTop + CJournalPage::Pitch > page.incut.top;
            };
            std::vector<int> widths;
            for (int i = 0; i < 9 + (p + c) % 3; i++) {
                const bool beside = besideIncut(y + i * CJournalPage::Pitch);
                widths.push_back(beside ? x + columnWidth - page.incut.right - incutGap : columnWidth);
            }
            const std::vector<std::string> lines = WrapWords(cr, widths, indent, 10 * c + p);
            for (size_t i = 0; i < lines.size(); i++) {
                lastBaseline = y + FontSize;
                const int start = besideIncut(y) ? page.incut.right + incutGap : x;
                page.runs.push_back({start + (i == 0 ? indent : 0), lastBaseline, FontSize, false, lines[i]});
                y += CJournalPage::Pitch;
            }
            y += CJournalPage::Pitch / 2;
        }
        page.columns.push_back(CRect(x, CJournalPage::BodyTop, x + columnWidth, lastBaseline));
    }

    const int numberWidth = TextWidth(cr, headerSize, false, number);
    const int numberX = (PageWidth - numberWidth) / 2;
    const int numberBaseline = CJournalPage::Height - 120;
    page.runs.push_back({numberX, numberBaseline, headerSize, false, number});
    // The ink of the page number: a digit between dashes reaches no lower than its baseline.
    cairo_text_extents_t ink;
    cairo_text_extents(cr, number.c_str(), &ink);
    page.footer = CRect(numberX + static_cast<int>(std::floor(ink.x_bearing)),
                        numberBaseline + static_cast<int>(std::floor(ink.y_bearing)),
                        numberX + static_cast<int>(std::ceil(ink.x_bearing + ink.width)),
                        numberBaseline + static_cast<int>(std::ceil(ink.y_bearing + ink.height)));
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return page;
}

bool Covers(const CRect& outer, const CRect& inner, int tolerance) {
    return outer.left <= inner.left + tolerance && outer.top <= inner.top + tolerance &&
           outer.right >= inner.right - tolerance && outer.bottom >= inner.bottom - tolerance;
}

using CFoundBlock = CLayoutBlockFound;

std::vector<CFoundBlock> Analyse(IAnalysisPage* page) {
    // As la-host and a conversion ask: tables (0x8) and pictures inside text columns (0x10).
    return AnalyseLayoutBlocks(page, EnglishPageParams(0x18).Get());
}

std::string Describe(const std::vector<CFoundBlock>& blocks) { return DescribeLayoutBlocks(blocks); }

constexpr int TextKind = 0;
constexpr int PictureKind = 2;

// The journal page's reading order: the running header and the title first, then every
// column's text blocks from the left column to the right one, each column's top to bottom,
// and the page number last.
void ExpectJournalReadingOrder(const CJournalPage& drawn, const std::vector<CFoundBlock>& blocks) {
    SCOPED_TRACE(Describe(blocks));
    ASSERT_GE(blocks.size(), drawn.columns.size() + 2);

    // The blocks above the columns come first and hold the header line and the title.
    size_t first = 0;
    CRect top(PageWidth, PageHeight, 0, 0);
    for (; first < blocks.size() && blocks[first].rect.bottom <= CJournalPage::BodyTop; first++) {
        const CRect& rect = blocks[first].rect;
        top = CRect(std::min(top.left, rect.left), std::min(top.top, rect.top), std::max(top.right, rect.right),
                    std::max(top.bottom, rect.bottom));
    }
    ASSERT_GT(first, 0u) << "no block above the columns first";
    EXPECT_TRUE(Covers(top, drawn.header, 10));
    EXPECT_TRUE(Covers(top, drawn.title, 10));

    // The page number is the last block, apart from the columns.
    const CFoundBlock& last = blocks.back();
    EXPECT_TRUE(Covers(last.rect, drawn.footer, 10));
    EXPECT_LT(last.rect.Height(), 3 * LinePitch);

    // Every block between them is text of one column, in the order of the columns and
    // top to bottom in each; together a column's blocks hold its first and its last line.
    std::vector<CRect> spans(drawn.columns.size(), CRect(PageWidth, PageHeight, 0, 0));
    size_t column = 0;
    int columnBottom = 0;
    // A block of the incut's own, of any kind, stands apart from that order.
    CRect incut = drawn.incut;
    incut.Inflate(20, 20);
    for (size_t i = first; i + 1 < blocks.size(); i++) {
        const CFoundBlock& block = blocks[i];
        if (!drawn.incut.IsEmpty() && Covers(incut, block.rect, 0)) {
            continue;
        }
        EXPECT_EQ(block.kind, TextKind) << "block " << i;
        size_t found = drawn.columns.size();
        for (size_t c = 0; c < drawn.columns.size(); c++) {
            const CRect& x = drawn.columns[c];
            if (block.rect.left >= x.left - CJournalPage::Gutter / 2 &&
                block.rect.right <= x.right + CJournalPage::Gutter / 2) {
                found = c;
            }
        }
        ASSERT_LT(found, drawn.columns.size()) << "block " << i << " lies in no column";
        ASSERT_GE(found, column) << "block " << i << " of column " << found << " after column " << column;
        if (found != column) {
            column = found;
            columnBottom = 0;
        }
        EXPECT_GE(block.rect.top, columnBottom) << "block " << i << " above or over the one before it";
        columnBottom = block.rect.bottom;
        CRect& span = spans[found];
        span = CRect(std::min(span.left, block.rect.left), std::min(span.top, block.rect.top),
                     std::max(span.right, block.rect.right), std::max(span.bottom, block.rect.bottom));
    }
    for (size_t c = 0; c < drawn.columns.size(); c++) {
        EXPECT_LE(spans[c].top, drawn.columns[c].top + 10) << "column " << c;
        EXPECT_GE(spans[c].bottom, drawn.columns[c].bottom) << "column " << c;
    }
}

// Every drawn line of the journal page with an incut is kept: the start of each line lies
// in the region of a text block, the start of each of the box's own lines in a block of
// the incut's own or a text block. A block found for the incut keeps its interior: no text
// block's region reaches into it.
void ExpectEveryIncutPageLineInABlock(const CJournalPage& drawn, IAnalysisPage* page) {
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    std::vector<CFoundBlock> found;
    for (int i = 0; i < blocks->GetCount(); i++) {
        found.push_back({blocks->GetItem(i)->GetKind(), blocks->GetItem(i)->GetRegion()->GetBoundingRect()});
    }
    SCOPED_TRACE(Describe(found));
    CRect incut = drawn.incut;
    incut.Inflate(20, 20);
    auto isIncutBlock = [&](int i) { return found[i].kind != TextKind && Covers(incut, found[i].rect, 0); };
    for (const CTextRun& run : drawn.runs) {
        const OxObj::CPoint start(run.x + run.size / 4, run.baseline - run.size / 3);
        const bool inBox = drawn.framed && drawn.incut.PtInRect(start);
        bool kept = false;
        for (int i = 0; i < blocks->GetCount() && !kept; i++) {
            kept = (found[i].kind == TextKind || (inBox && isIncutBlock(i))) &&
                   blocks->GetItem(i)->GetRegion()->ContainsPoint(start.x, start.y);
        }
        EXPECT_TRUE(kept) << "the line at (" << run.x << ", " << run.baseline << ") \"" << run.text
                          << "\" lies in no block";
    }
    // The interior of the incut's own block (inside the box's frame, inside the grey
    // picture) holds no text block but one of the box's own lines.
    for (int i = 0; i < blocks->GetCount(); i++) {
        if (!isIncutBlock(i)) {
            continue;
        }
        CRect interior = found[i].rect;
        interior.Inflate(-FontSize / 4, -FontSize / 4);
        for (int j = 0; j < blocks->GetCount(); j++) {
            EXPECT_TRUE(found[j].kind != TextKind || !blocks->GetItem(j)->GetRegion()->IntersectsRect(interior) ||
                        (drawn.framed && Covers(drawn.incut, found[j].rect, 0)))
                    << "text block " << j << " reaches into the incut's block " << i;
        }
    }
}

// The area of the block's region inside the rectangle.
long long AreaIn(const CFoundBlock& block, const CRect& rect) {
    long long area = 0;
    for (const CRect& part : block.rects) {
        CRect common;
        if (common.Intersect(part, rect)) {
            area += static_cast<long long>(common.Width()) * common.Height();
        }
    }
    return area;
}

long long AreaOf(const CRect& rect) { return static_cast<long long>(rect.Width()) * rect.Height(); }

// The journal page's grey picture at the left column's edge: one picture block over the
// drawn picture, no text block reaching into it, and every line of the left column, the
// lines beside the picture among them, in a text block.
void ExpectPictureApartFromColumnText(const CJournalPage& drawn, const std::vector<CFoundBlock>& blocks) {
    SCOPED_TRACE(Describe(blocks));
    const CFoundBlock* picture = nullptr;
    for (const CFoundBlock& block : blocks) {
        if (block.kind == PictureKind) {
            ASSERT_EQ(picture, nullptr) << "a second picture block";
            picture = &block;
        }
    }
    ASSERT_NE(picture, nullptr) << "no picture block";
    CRect reach = drawn.incut;
    reach.Inflate(20, 20);
    EXPECT_TRUE(Covers(reach, picture->rect, 0));
    EXPECT_GE(100 * AreaIn(*picture, drawn.incut), 85 * AreaOf(drawn.incut));
    const CRect& column = drawn.columns[0];
    for (const CFoundBlock& block : blocks) {
        if (block.kind == TextKind) {
            EXPECT_LT(20 * AreaIn(block, picture->rect), AreaOf(picture->rect)) << "a text block over the picture";
        }
    }
    for (const CTextRun& run : drawn.runs) {
        if (run.x >= column.right || run.baseline <= column.top || run.baseline > column.bottom) {
            continue;
        }
        const int x = run.x + 10;
        const int y = run.baseline - run.size / 3;
        bool read = false;
        for (const CFoundBlock& block : blocks) {
            read = read || (block.kind == TextKind && AreaIn(block, CRect(x, y, x + 1, y + 1)) > 0);
        }
        EXPECT_TRUE(read) << "the line at " << run.baseline << " is in no text block";
    }
}

} // namespace

TEST(ColumnPageRoadTest, TwoColumnsOfTextComeOutColumnByColumnLeftFirst) {
    const CTextColumn left{150, 150, ColumnLines(24, 0)};
    const CTextColumn right{1150, 150, ColumnLines(24, 5)};
    CPtr<IAnalysisPage> page = DrawPage({left, right}, {});
    const std::vector<CFoundBlock> blocks = Analyse(page.Get());
    SCOPED_TRACE(Describe(blocks));

    // Every block is text and lies in one column; all of the left column's blocks
    // come before the first of the right column's, and together each column's blocks
    // hold its lines from the first to the last.
    const int gutterMiddle = 1000;
    ASSERT_GE(blocks.size(), 2u);
    size_t firstRight = blocks.size();
    CRect leftSpan(PageWidth, PageHeight, 0, 0);
    CRect rightSpan(PageWidth, PageHeight, 0, 0);
    for (size_t i = 0; i < blocks.size(); i++) {
        const CFoundBlock& block = blocks[i];
        EXPECT_EQ(block.kind, TextKind);
        const bool inLeft = block.rect.right <= gutterMiddle;
        const bool inRight = block.rect.left >= gutterMiddle;
        EXPECT_TRUE(inLeft || inRight) << "block " << i << " crosses the gutter";
        if (inRight && firstRight == blocks.size()) {
            firstRight = i;
        }
        if (inLeft) {
            EXPECT_LT(i, firstRight) << "block " << i << " of the left column after the right column";
        }
        CRect& span = inLeft ? leftSpan : rightSpan;
        span = CRect(std::min(span.left, block.rect.left), std::min(span.top, block.rect.top),
                     std::max(span.right, block.rect.right), std::max(span.bottom, block.rect.bottom));
    }
    ASSERT_GT(firstRight, 0u);
    ASSERT_LT(firstRight, blocks.size());
    const int lastBaseline = 150 + FontSize + 23 * LinePitch;
    for (const CRect& span : {leftSpan, rightSpan}) {
        EXPECT_LE(span.top, 170);
        EXPECT_GE(span.bottom, lastBaseline - 10);
    }
}

TEST(ColumnPageRoadTest, APictureBetweenTwoColumnsComesOutBetweenTheirTextBlocks) {
    const CTextColumn left{150, 150, ColumnLines(24, 0)};
    const CTextColumn right{1640, 150, ColumnLines(24, 5)};
    const CRect picture(880, 400, 1540, 1200);
    CPtr<IAnalysisPage> page = DrawPage({left, right}, {picture});
    const std::vector<CFoundBlock> blocks = Analyse(page.Get());
    SCOPED_TRACE(Describe(blocks));

    // One picture block over the drawn picture; the left column's text blocks before
    // it and the right column's after it.
    int pictureIndex = -1;
    for (size_t i = 0; i < blocks.size(); i++) {
        if (blocks[i].kind == PictureKind) {
            ASSERT_EQ(pictureIndex, -1) << "a second picture block";
            pictureIndex = static_cast<int>(i);
        }
    }
    ASSERT_GE(pictureIndex, 0);
    const CRect& found = blocks[pictureIndex].rect;
    EXPECT_LE(std::abs(found.left - picture.left), 20);
    EXPECT_LE(std::abs(found.right - picture.right), 20);
    EXPECT_LE(std::abs(found.top - picture.top), 20);
    EXPECT_LE(std::abs(found.bottom - picture.bottom), 20);
    int leftTexts = 0;
    int rightTexts = 0;
    for (size_t i = 0; i < blocks.size(); i++) {
        if (blocks[i].kind != TextKind) {
            continue;
        }
        const CRect& rect = blocks[i].rect;
        if (rect.right <= picture.left) {
            leftTexts++;
            EXPECT_LT(static_cast<int>(i), pictureIndex) << "left text block " << i << " after the picture";
        } else if (rect.left >= picture.right) {
            rightTexts++;
            EXPECT_GT(static_cast<int>(i), pictureIndex) << "right text block " << i << " before the picture";
        } else {
            ADD_FAILURE() << "text block " << i << " overlaps the picture's columns";
        }
    }
    EXPECT_GT(leftTexts, 0);
    EXPECT_GT(rightTexts, 0);
}

// A journal page whose columns end after a few lines, its text filling less than a quarter of
// the page, is good text all through: it keeps every line in text blocks, and no block is a
// picture, also when no column reading takes it (on two columns no column slots are found;
// on three with a running header of runs a column wide whose header area, with the title,
// reads too poorly, when its columns end after six lines). With seven more lines the three
// columns are read as columns, the header runs in them as the grid places them: no block
// holds the text of two columns.
TEST(ColumnPageRoadTest, AJournalPageOfShortColumnsKeepsItsText) {
    const struct {
        int columns;
        int headerShare;
        int firstDroppedBaseline;
        bool inColumns;
    } cases[] = {{2, 0, 900, false}, {3, 95, 900, false}, {3, 95, 1200, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << " columns");
        CJournalPage drawn = ComposeJournalPage(c.columns, 0, false, "Page 7", c.headerShare);
        const int footerTop = drawn.footer.top;
        drawn.runs.erase(std::remove_if(drawn.runs.begin(), drawn.runs.end(),
                                        [&](const CTextRun& run) {
                                            return run.baseline >= c.firstDroppedBaseline && run.baseline < footerTop;
                                        }),
                         drawn.runs.end());
        CPtr<IAnalysisPage> page = DrawPage(drawn.runs, {}, CJournalPage::Height);
        const std::vector<CFoundBlock> blocks = Analyse(page.Get());
        SCOPED_TRACE(Describe(blocks));
        ASSERT_FALSE(blocks.empty());
        for (const CFoundBlock& block : blocks) {
            EXPECT_EQ(block.kind, TextKind);
        }
        const int columnWidth = drawn.columns[0].Width();
        for (const CFoundBlock& block : blocks) {
            EXPECT_TRUE(!c.inColumns || block.rect.bottom <= CJournalPage::BodyTop ||
                        2 * block.rect.Width() < 3 * columnWidth)
                    << "a block over two columns";
        }
        // A point inside the first letter of every line lies in a text block.
        for (const CTextRun& run : drawn.runs) {
            const CRect start(run.x + 10, run.baseline - run.size / 3, run.x + 11, run.baseline - run.size / 3 + 1);
            EXPECT_TRUE(
                    std::any_of(blocks.begin(), blocks.end(),
                                [&](const CFoundBlock& b) { return b.kind == TextKind && Covers(b.rect, start, 0); }))
                    << "the line at " << run.baseline << ": " << run.text;
        }
    }
}

// A journal page of two and of three columns reads in the journal page's order, with its
// page number (a word and a digit, a digit between dashes, or a lone digit) as a block of its
// own at the end; also when each run of the running header is about as wide as a column
// (headerShare, in percent of a column's width), so that it would fit a column.
struct CJournalCase {
    const char* name;
    int columns;
    const char* number;
    int headerShare = 0;
};

void PrintTo(const CJournalCase& c, std::ostream* os) { *os << c.name; }

class JournalPageRoadTest : public ::testing::TestWithParam<CJournalCase> {};

TEST_P(JournalPageRoadTest, HeaderAndTitleThenColumnsLeftToRightThenFooter) {
    const CJournalPage drawn =
            ComposeJournalPage(GetParam().columns, 0, false, GetParam().number, GetParam().headerShare);
    CPtr<IAnalysisPage> page = DrawPage(drawn.runs, {}, CJournalPage::Height);
    ExpectJournalReadingOrder(drawn, Analyse(page.Get()));
}

INSTANTIATE_TEST_SUITE_P(TwoAndThreeColumns, JournalPageRoadTest,
                         ::testing::Values(CJournalCase{"TwoColumnsPageWord", 2, "Page 7"},
                                           CJournalCase{"ThreeColumnsPageWord", 3, "Page 7"},
                                           CJournalCase{"TwoColumnsDashedNumber", 2, "- 7 -"},
                                           CJournalCase{"ThreeColumnsDashedNumber", 3, "- 7 -"},
                                           CJournalCase{"TwoColumnsLoneDigit", 2, "7"},
                                           CJournalCase{"ThreeColumnsHeaderRunsAColumnWide", 3, "Page 7", 95},
                                           CJournalCase{"TwoColumnsHeaderRunsAColumnWide", 2, "Page 7", 100}),
                         [](const ::testing::TestParamInfo<CJournalCase>& info) { return info.param.name; });

// An incut at the left edge of the left column with the column's lines beside it: the
// indented lines beside it and the lines the paragraph maker leaves unmodelled stand side
// by side in the column. The page is read, in the journal page's order.
struct CIncutCase {
    const char* name;
    int lines;
    bool framed;
    // Whether the grey picture must come out as a picture block apart from the column's text.
    bool picture = false;
    // The journal page's column count.
    int columns = 2;
};

void PrintTo(const CIncutCase& c, std::ostream* os) { *os << c.name; }

class IncutJournalPageRoadTest : public ::testing::TestWithParam<CIncutCase> {};

TEST_P(IncutJournalPageRoadTest, TheColumnBesideTheIncutIsRead) {
    const CJournalPage drawn = ComposeJournalPage(GetParam().columns, GetParam().lines, GetParam().framed);
    CPtr<IAnalysisPage> page = drawn.framed ? DrawPage(drawn.runs, {}, CJournalPage::Height, {drawn.incut})
                                            : DrawPage(drawn.runs, {drawn.incut}, CJournalPage::Height);
    const std::vector<CFoundBlock> blocks = Analyse(page.Get());
    ExpectJournalReadingOrder(drawn, blocks);
    ExpectEveryIncutPageLineInABlock(drawn, page.Get());
    if (GetParam().picture) {
        ExpectPictureApartFromColumnText(drawn, blocks);
    }
}

INSTANTIATE_TEST_SUITE_P(PictureAndBox, IncutJournalPageRoadTest,
                         ::testing::Values(CIncutCase{"GreyPictureBesideThreeLines", 3, false, true},
                                           CIncutCase{"GreyPictureBesideTenLines", 10, false, true},
                                           CIncutCase{"FramedBoxBesideThreeLines", 3, true},
                                           CIncutCase{"GreyPictureBesideFourLines", 4, false},
                                           CIncutCase{"GreyPictureBesideFiveLines", 5, false},
                                           CIncutCase{"GreyPictureBesideSixLines", 6, false, true},
                                           CIncutCase{"GreyPictureBesideElevenLines", 11, false, true},
                                           CIncutCase{"FramedBoxBesideSixLines", 6, true},
                                           CIncutCase{"FramedBoxBesideEightLines", 8, true},
                                           // The box's own lines reach almost to its frame's right
                                           // rule: the line extractor joins each of them with the
                                           // column's line beside it.
                                           CIncutCase{"ThreeColumnsFramedBoxBesideSixLines", 6, true, false, 3},
                                           CIncutCase{"ThreeColumnsFramedBoxBesideTenLines", 10, true, false, 3},
                                           // On three columns the picture is a third of a narrower column wide:
                                           // the line building takes it for a drop capital of the lines
                                           // beside it, or takes a piece of it into a line beside it.
                                           CIncutCase{"ThreeColumnsGreyPictureBesideThreeLines", 3, false, true, 3},
                                           CIncutCase{"ThreeColumnsGreyPictureBesideFourLines", 4, false, true, 3},
                                           CIncutCase{"ThreeColumnsGreyPictureBesideFiveLines", 5, false, true, 3},
                                           CIncutCase{"ThreeColumnsGreyPictureBesideSixLines", 6, false, true, 3},
                                           CIncutCase{"ThreeColumnsGreyPictureBesideEightLines", 8, false, true, 3},
                                           CIncutCase{"ThreeColumnsGreyPictureBesideNineLines", 9, false, true, 3},
                                           CIncutCase{"ThreeColumnsGreyPictureBesideTenLines", 10, false, true, 3}),
                         [](const ::testing::TestParamInfo<CIncutCase>& info) { return info.param.name; });

// A page of one text column with a framed box of smaller text at its right edge,
// drawn at 300 dpi and analysed through the analyzer of LA.so. Its lines are good
// text, so no reading may turn the page (or any part of its text) into a picture:
// every line, the box's included, must lie in a text block, and the text above the
// box comes first, the paragraph beside it no later than the text below it. Lines
// repeated word for word (as on the sample the fault was reported with) line their
// word gaps up into a grid, and a part of them may come out as a table: there a line
// must lie in a text or a table block.
//
// The box's text does not yet come out as a block of its own: with lines of prose the
// line extractor joins the lines beside the box and the box's lines into one line
// across the frame's left rule, so the paragraph beside the box, the box and the text
// below it share one block.

namespace {

using EngineHost::Testing::CTextDrawing;

constexpr int BoxPageWidth = 1800;
constexpr int BoxPageHeight = 1400;
constexpr int TableKind = 1;

// The four parts of the page: text above, the paragraph beside the box, the box's
// lines and the text below.
struct CBoxPage {
    CTextDrawing above;
    CTextDrawing beside;
    CTextDrawing box;
    CTextDrawing below;
};

CBoxPage Compose(bool repeated) {
    CBoxPage page;
    page.above.Left = 60;
    page.above.Top = 30;
    page.above.Size = 47;
    page.beside = page.above;
    page.beside.Top = 310;
    page.below = page.above;
    page.below.Top = 950;
    page.box = page.above;
    page.box.Left = 1030;
    page.box.Top = 330;
    page.box.Size = 37;
    if (repeated) {
        page.above.Lines.assign(3, "Pack my box with five dozen liquor jugs and more");
        page.beside.Lines.assign(8, "The quick brown fox jumps over");
        page.box.Lines.assign(10, "Boxed words of a quote");
        page.below.Lines.assign(5, "Pack my box with five dozen liquor jugs and more");
        return page;
    }
    page.above.Lines = {"Pages of a report hold their text in one column,",
                        "and now and then a quotation stands apart in a box",
                        "set against the right margin of the printed page."};
    page.beside.Lines = {"The text beside the box runs",   "on in shorter lines until it",
                         "reaches the bottom edge of the", "frame, where it widens again",
                         "to the full measure of the",     "column; a reader follows it",
                         "down and reads the quotation",   "when the paragraph is done."};
    page.box.Lines = {"A boxed quotation sets",   "words of another writer", "apart from the text",
                      "that flows beside it,",    "framed by a thin rule",   "on every side, and",
                      "printed in a smaller",     "size so that it reads",   "as a note to the",
                      "paragraph it accompanies."};
    page.below.Lines = {
            "Below the box the column takes its full width back", "and the remaining lines of the page continue the",
            "story where the shorter lines beside the frame left", "off, until the last paragraph ends near the foot",
            "of the page with a short closing line of text."};
    return page;
}

// A point inside the first letters of every line of a drawing.
std::vector<CRect> LineStartsOf(const CTextDrawing& text) {
    std::vector<CRect> starts;
    for (size_t i = 0; i < text.Lines.size(); i++) {
        const int baseline = text.Top + text.Size + static_cast<int>(i) * text.Size * 3 / 2;
        const int x = text.Left + text.Size / 2;
        const int y = baseline - text.Size / 3;
        starts.push_back(CRect(x, y, x + 1, y + 1));
    }
    return starts;
}

// The first block that holds the point, or -1.
int FirstBlockHolding(const std::vector<CFoundBlock>& blocks, const CRect& point) {
    for (size_t i = 0; i < blocks.size(); i++) {
        if (Covers(blocks[i].rect, point, 0)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

TEST(BoxPageRoadTest, TextBesideAFramedBoxAndTheBoxTextComeOutAsTextBlocks) {
    // The frame: a 5-pixel rule on every side of [1000, 300, 1760, 900].
    const CRect frame(1000, 300, 1760, 900);
    const std::vector<CRect> rules = {CRect(frame.left, frame.top, frame.right, frame.top + 5),
                                      CRect(frame.left, frame.bottom - 5, frame.right, frame.bottom),
                                      CRect(frame.left, frame.top, frame.left + 5, frame.bottom),
                                      CRect(frame.right - 5, frame.top, frame.right, frame.bottom)};
    const struct {
        const char* name;
        bool repeated;
    } cases[] = {{"prose", false}, {"repeated lines", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CBoxPage drawn = Compose(c.repeated);
        CPtr<IAnalysisPage> page = EngineHost::CreatePage(
                EngineHost::Testing::DrawTextPage(BoxPageWidth, BoxPageHeight,
                                                  {drawn.above, drawn.beside, drawn.box, drawn.below}, rules)
                        .Get());
        const std::vector<CFoundBlock> blocks = Analyse(page.Get());
        SCOPED_TRACE(Describe(blocks));

        ASSERT_FALSE(blocks.empty());
        for (size_t i = 0; i < blocks.size(); i++) {
            EXPECT_NE(blocks[i].kind, PictureKind) << "block " << i;
        }
        // Every line of every part lies in a text block (or, with repeated lines, a
        // table block); the parts' first lines give the reading order.
        const CTextDrawing* parts[] = {&drawn.above, &drawn.beside, &drawn.box, &drawn.below};
        int firstOf[4] = {-1, -1, -1, -1};
        for (int p = 0; p < 4; p++) {
            for (const CRect& start : LineStartsOf(*parts[p])) {
                const int holder = FirstBlockHolding(blocks, start);
                ASSERT_GE(holder, 0) << "part " << p << ": the line at " << start.top << " is in no block";
                const int kind = blocks[holder].kind;
                EXPECT_TRUE(kind == TextKind || (c.repeated && kind == TableKind))
                        << "part " << p << ": the line at " << start.top << " is in a block of kind " << kind;
                if (firstOf[p] == -1) {
                    firstOf[p] = holder;
                }
            }
        }
        EXPECT_EQ(firstOf[0], 0);
        EXPECT_LT(firstOf[0], firstOf[1]);
        EXPECT_LE(firstOf[1], firstOf[3]);
    }
}

TEST(ColumnPageRoadTest, ANewspaperPageOfFiveNarrowColumnsUnderATitleOverTwoReadsEachColumnApart) {
    // A newspaper page typeset in five justified columns of small type with gutters of a
    // seventh of an inch, scanned in grey at 200 dpi: a title over the first two columns,
    // the last two columns running up beside it and the fifth ending high on the page.
    // Each column is read apart (no text block reaches into a neighbour) and the short
    // fifth column keeps its text, in one block: its first line, the end of a paragraph
    // from the fourth column whose letters have no ascender, is no caption over it.
    const std::vector<CLayoutBlockFound> blocks =
            SampleLayoutBlocks("five-narrow-columns-title-over-two-grey-200-dpi-scan.png", 0x302018);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    const CRect zones[] = {
            {129, 121, 607, 171},   // the title
            {711, 288, 992, 2059},  // the third column
            {998, 115, 1281, 2061}, // the fourth column
            {1287, 111, 1554, 459}, // the fifth column
    };
    const int tolerance = 10; // under half the gutter
    for (const CRect& zone : zones) {
        const CRect grown(zone.left - tolerance, zone.top - tolerance, zone.right + tolerance, zone.bottom + tolerance);
        long long covered = 0;
        for (const CLayoutBlockFound& block : blocks) {
            CRect common;
            if (block.kind != LBK_Text || !common.Intersect(block.rect, zone)) {
                continue;
            }
            CRect inside;
            EXPECT_TRUE(inside.Intersect(block.rect, grown) && inside == block.rect)
                    << "the text block at " << block.rect.left << ", " << block.rect.top
                    << " reaches out of the zone at " << zone.left << ", " << zone.top;
            covered += static_cast<long long>(common.Width()) * common.Height();
        }
        const long long area = static_cast<long long>(zone.Width()) * zone.Height();
        EXPECT_GE(covered * 10, area * 7) << "the zone at " << zone.left << ", " << zone.top << " is not read as text";
    }
    const CRect& fifth = zones[3];
    EXPECT_EQ(std::count_if(blocks.begin(), blocks.end(),
                            [&](const CLayoutBlockFound& block) {
                                CRect common;
                                return block.kind == LBK_Text && common.Intersect(block.rect, fifth);
                            }),
              1);
}

TEST(ColumnPageRoadTest, ACaptionInItalicSansUnderAPhotographInANarrowColumnIsABlockAfterIt) {
    // The same newspaper page: under the photograph in the first column a caption of two
    // lines in italic sans set solid, whose letters measure taller than the column's roman,
    // then the column's text. The caption is a text block of its own right after the
    // photograph, the text a block under it.
    const std::vector<CLayoutBlockFound> blocks =
            SampleLayoutBlocks("five-narrow-columns-title-over-two-grey-200-dpi-scan.png", 0x302018);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    const auto photo = std::find_if(blocks.begin(), blocks.end(), [](const CLayoutBlockFound& block) {
        return block.kind == LBK_Picture && block.rect.left < 420 && block.rect.top > 1100;
    });
    ASSERT_NE(photo, blocks.end());
    ASSERT_NE(photo + 1, blocks.end());
    const CLayoutBlockFound& caption = *(photo + 1);
    EXPECT_EQ(caption.kind, LBK_Text);
    // The caption's lines stand from 1490 to 1538, the text from 1563.
    EXPECT_LE(caption.rect.top, 1495);
    EXPECT_GE(caption.rect.bottom, 1530);
    EXPECT_LT(caption.rect.bottom, 1560);
    EXPECT_TRUE(std::any_of(blocks.begin(), blocks.end(), [&](const CLayoutBlockFound& block) {
        return block.kind == LBK_Text && block.rect.left < 420 && block.rect.top >= 1555 && block.rect.bottom > 2000;
    }));
}
