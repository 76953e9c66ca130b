// Magazine pages of two or three text columns drawn at 300 dpi with cairo and analysed
// by the analyzer of LA.so as la-host runs it: a running header, columns broken by a
// photograph with a pale middle (a sky, a white coat), a caption under a photograph,
// a photograph of soft shading under three columns, and a footer at the page's foot.
// The footer and its page number are running titles: blocks of their own, after
// every block of the body.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "HostTestSupport.h"
#include "RecognitionTestSupport.h"

namespace {

using OxObj::CPtr;
using OxObj::CRect;
using CFoundBlock = CLayoutBlockFound;

constexpr int PageWidth = 2480;
constexpr int PageHeight = 3300;
constexpr int Margin = 180;
constexpr int Gutter = 90;
constexpr int ColumnWidth = (PageWidth - 2 * Margin - Gutter) / 2;
constexpr int PictureKind = 2;
constexpr int FontSize = 42; // 10 points at 300 dpi
constexpr int Pitch = 60;
constexpr int TitleSize = 34; // 8 points
constexpr int RunningTitleTextType = 5;

struct CRun {
    int x = 0;
    int baseline = 0;
    int size = FontSize;
    std::string text;
};

// A drawn page: its runs, its photographs, and the runs that are its footer.
struct CMagazinePage {
    std::vector<CRun> runs;
    std::vector<CRect> photos;
    // Photographs of soft shading (a wall, a sky) instead of a pale middle.
    bool softPhotos = false;
    std::vector<CRun> footer;
    // The last baseline of the columns' text.
    int bodyBottom = 0;
    // Bands across the columns that hold no column text (a pull quote's), and black rules.
    std::vector<CRect> quoteBands;
    std::vector<CRect> rules;
};

void SelectFont(cairo_t* cr, int size) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

int TextWidth(int size, const std::string& text) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
    cairo_t* cr = cairo_create(scratch);
    SelectFont(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return static_cast<int>(std::lround(extents.x_advance));
}

// Prose lines as full as the column allows; words of different lengths so that no
// white path runs down the column.
std::vector<std::string> ColumnLines(int count, int seed, int width = ColumnWidth) {
    static const char* const words[] = {"the",   "valley",  "market", "of",    "a",      "bridge", "over",
                                        "river", "farmers", "bring",  "goods", "every",  "week",   "and",
                                        "old",   "stone",   "walls",  "near",  "church", "tower",  "stood"};
    const int wordCount = static_cast<int>(sizeof(words) / sizeof(words[0]));
    std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(seed + 1);
    std::vector<std::string> lines;
    for (int i = 0; i < count; i++) {
        std::string line;
        while (true) {
            state = state * 1103515245u + 12345u;
            const std::string next = (line.empty() ? "" : line + " ") + words[(state >> 16) % wordCount];
            if (TextWidth(FontSize, next) > width) {
                break;
            }
            line = next;
        }
        lines.push_back(line);
    }
    return lines;
}

// The columns' lines from top down to the last baseline at bottom (the last column's at
// lastBottom when that is given), skipping the rows of the photographs.
void AddColumns(CMagazinePage& page, int top, int bottom, int columns = 2, int lastBottom = 0) {
    const int width = (PageWidth - 2 * Margin - (columns - 1) * Gutter) / columns;
    for (int c = 0; c < columns; c++) {
        const int x = Margin + c * (width + Gutter);
        const int columnBottom = c == columns - 1 && lastBottom > 0 ? lastBottom : bottom;
        // Up from the last baseline, so that the columns end at bottom.
        std::vector<int> baselines;
        for (int baseline = columnBottom; baseline >= top + FontSize; baseline -= Pitch) {
            const auto meets = [&](const CRect& photo) {
                return baseline + FontSize / 3 > photo.top - Pitch && baseline - FontSize < photo.bottom + Pitch;
            };
            const bool underPhoto = std::any_of(page.photos.begin(), page.photos.end(), meets) ||
                                    std::any_of(page.quoteBands.begin(), page.quoteBands.end(), meets);
            if (!underPhoto) {
                baselines.insert(baselines.begin(), baseline);
            }
        }
        const std::vector<std::string> lines = ColumnLines(static_cast<int>(baselines.size()), c, width);
        for (size_t i = 0; i < lines.size(); i++) {
            page.runs.push_back({x, baselines[i], FontSize, lines[i]});
        }
        page.bodyBottom = std::max(page.bodyBottom, baselines.back());
    }
}

// A grainy grey photograph whose middle third is as light as paper (a sky, a white
// coat): the analysis sees its top and its bottom apart, with white between them.
void DrawPaleMiddlePhoto(cairo_t* cr, const CRect& rect) {
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    const int third = rect.Height() / 3;
    const double cx = (rect.left + rect.right) / 2.0;
    const double cy = (rect.top + rect.bottom) / 2.0;
    std::uint32_t state = 12345u;
    for (int y = rect.top; y < rect.bottom; y++) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        const bool pale = y >= rect.top + third && y < rect.bottom - third;
        for (int x = rect.left; x < rect.right; x++) {
            state = state * 1103515245u + 12345u;
            const double grain = static_cast<double>((state >> 16) % 81) - 40;
            const double d = std::hypot(x - cx, y - cy);
            const double shade =
                    pale ? 255 : 120 + 60 * std::sin(d / 23.0) + 30 * std::cos((x - rect.left) / 41.0) + grain;
            const auto g = static_cast<uint32_t>(std::clamp(shade, 20.0, 250.0));
            row[x] = (g << 16) | (g << 8) | g;
        }
    }
    cairo_surface_mark_dirty(target);
}

// A photograph of soft shading: a gradient from dark at the top to light at the
// bottom under a gentle pattern of light and dark patches, with a little grain. Its
// rows of patches look like lines of large type to a reading that finds no picture.
void DrawSoftPhoto(cairo_t* cr, const CRect& rect) {
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    std::uint32_t state = 777u;
    for (int y = rect.top; y < rect.bottom; y++) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        const double fall = static_cast<double>(y - rect.top) / rect.Height();
        for (int x = rect.left; x < rect.right; x++) {
            state = state * 1103515245u + 12345u;
            const double grain = static_cast<double>((state >> 16) % 13) - 6;
            // A dark patch at the top left, as of a shadow.
            const double patch = std::hypot(x - rect.left - rect.Width() / 8.0, y - rect.top) / (rect.Height() / 2.0);
            const double shade = 90 + 110 * fall - 50 * std::exp(-patch * patch) +
                                 25 * std::sin((x - rect.left) / 13.0) * std::cos((y - rect.top) / 13.0) + grain;
            const auto g = static_cast<uint32_t>(std::clamp(shade, 10.0, 235.0));
            row[x] = (g << 16) | (g << 8) | g;
        }
    }
    cairo_surface_mark_dirty(target);
}

// The runs in the page's face, each at its place.
void DrawRuns(cairo_t* cr, const std::vector<CRun>& runs) {
    for (const CRun& run : runs) {
        SelectFont(cr, run.size);
        cairo_move_to(cr, run.x, run.baseline);
        cairo_show_text(cr, run.text.c_str());
    }
}

// The drawn page as the analysis reads it; the drawing is done with.
CPtr<IAnalysisPage> HostOfSurface(cairo_t* cr, cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    CPtr<IAnalysisPage> host = GrayPageFromRgb32(cairo_image_surface_get_data(surface),
                                                 cairo_image_surface_get_stride(surface), PageWidth, PageHeight);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return host;
}

CPtr<IAnalysisPage> DrawPage(const CMagazinePage& page) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, PageWidth, PageHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (const CRect& photo : page.photos) {
        if (page.softPhotos) {
            DrawSoftPhoto(cr, photo);
        } else {
            DrawPaleMiddlePhoto(cr, photo);
        }
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const CRect& rule : page.rules) {
        cairo_rectangle(cr, rule.left, rule.top, rule.Width(), rule.Height());
        cairo_fill(cr);
    }
    std::vector<CRun> runs = page.runs;
    runs.insert(runs.end(), page.footer.begin(), page.footer.end());
    DrawRuns(cr, runs);
    return HostOfSurface(cr, surface);
}

CRect StartOf(const CRun& run) {
    return CRect(run.x + run.size / 4, run.baseline - run.size / 3, run.x + run.size / 4 + 1,
                 run.baseline - run.size / 3 + 1);
}

int BlockHolding(const std::vector<CFoundBlock>& blocks, const CRun& run) {
    const CRect start = StartOf(run);
    for (size_t i = 0; i < blocks.size(); i++) {
        const CRect& r = blocks[i].rect;
        if (blocks[i].kind == 0 && r.left <= start.left && r.right >= start.right && r.top <= start.top &&
            r.bottom >= start.bottom) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Every footer run is in a running-title block holding no body line, after every block
// of the body; each footer run apart from the others.
void ExpectFooterApartAndLast(const CMagazinePage& page, const std::vector<CFoundBlock>& blocks) {
    int lastBody = -1;
    for (const CRun& run : page.runs) {
        const int holder = BlockHolding(blocks, run);
        ASSERT_GE(holder, 0) << "the line at " << run.baseline << " is in no text block";
        lastBody = std::max(lastBody, holder);
    }
    std::vector<int> holders;
    for (const CRun& run : page.footer) {
        const int holder = BlockHolding(blocks, run);
        ASSERT_GE(holder, 0) << "the footer run \"" << run.text << "\" is in no text block";
        EXPECT_GT(holder, lastBody) << "the footer run \"" << run.text << "\" is read inside the body";
        EXPECT_EQ(blocks[holder].textType, RunningTitleTextType) << "\"" << run.text << "\"";
        EXPECT_EQ(std::count(holders.begin(), holders.end(), holder), 0) << "\"" << run.text << "\"";
        holders.push_back(holder);
    }
}

struct CFooterCase {
    const char* name;
    // A photograph across both columns: none, in the middle of the page, or at its foot
    // with a caption under it; or, instead, a pull quote across both columns in the
    // middle, the white around it wider than the footer's gap, and a rule over the footer.
    enum { None, Middle, Foot, Quote } photo;
    // The footer's runs: a name at the left and a number at the right, or one line
    // centred.
    std::vector<std::string> footer;
    // From the columns' last baseline down to the footer's baseline, in pixels.
    int footerDistance;
};

CMagazinePage ComposePage(const CFooterCase& c) {
    CMagazinePage page;
    page.runs.push_back({Margin, 140, TitleSize, "TOWN AND COUNTRY"});
    const int footerBaseline = PageHeight - 130;
    const int bodyBottom = footerBaseline - c.footerDistance;
    if (c.photo == CFooterCase::Foot) {
        page.photos.push_back(CRect(Margin, 2050, PageWidth - Margin, 2750));
        AddColumns(page, 300, 1900);
        page.runs.push_back({Margin, 2750 + 70, TitleSize, "The east wall after the first frost."});
    } else {
        if (c.photo == CFooterCase::Middle) {
            page.photos.push_back(CRect(Margin, 1200, PageWidth - Margin, 2000));
        }
        if (c.photo == CFooterCase::Quote) {
            page.quoteBands.push_back(CRect(Margin, 1250, PageWidth - Margin, 1900));
        }
        AddColumns(page, 300, bodyBottom);
        if (c.photo == CFooterCase::Quote) {
            const std::string quote = "\u201cThe bridge will bring the market back.\u201d";
            page.runs.push_back({(PageWidth - TextWidth(2 * FontSize, quote)) / 2, 1610, 2 * FontSize, quote});
            page.rules.push_back(CRect(Margin, footerBaseline - 70, PageWidth - Margin, footerBaseline - 66));
        }
    }
    if (c.footer.size() == 1) {
        page.footer.push_back(
                {(PageWidth - TextWidth(TitleSize, c.footer[0])) / 2, footerBaseline, TitleSize, c.footer[0]});
    } else {
        page.footer.push_back({Margin, footerBaseline, TitleSize, c.footer[0]});
        page.footer.push_back(
                {PageWidth - Margin - TextWidth(TitleSize, c.footer[1]), footerBaseline, TitleSize, c.footer[1]});
    }
    return page;
}

// The white inside a photograph across the columns is no spacing of the text, a caption
// far over the footer is no line of it, a footer naming its page number is a running
// title however close under the columns it stands, and so is a footer under a rule
// across the page, whatever white a pull quote leaves in the columns.
TEST(MagazineTitlePageTest, TheFooterAndItsPageNumberAreRunningTitlesAfterTheBody) {
    const CFooterCase cases[] = {
            {"a light photograph across the columns, the number right of the footer",
             CFooterCase::Middle,
             {"Town and Country", "7"},
             4 * Pitch},
            {"a caption under a photograph at the foot, far over the footer",
             CFooterCase::Foot,
             {"Home and Garden", "64"},
             0},
            {"a footer ending in its page number close under the columns",
             CFooterCase::None,
             {"Valley Courier - Page 13"},
             100},
            {"a footer under its rule, the columns spaced wider round a pull quote",
             CFooterCase::Quote,
             {"Town and Country", "23"},
             3 * Pitch},
    };
    for (const CFooterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CMagazinePage page = ComposePage(c);
        CPtr<IAnalysisPage> host = DrawPage(page);
        // As la-host and a conversion ask: tables (0x8) and pictures inside text columns (0x10).
        const std::vector<CFoundBlock> blocks = AnalyseLayoutBlocks(host.Get(), EnglishPageParams(0x18).Get());
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));
        ExpectFooterApartAndLast(page, blocks);
    }
}

struct CExpectedTitle {
    const char* name;
    CRect ink;
};

// Analyses the sample as a conversion asks (the orientation check, tables and pictures in
// text columns) and expects each title's ink in a running title of its own: a text block
// no taller than a line and no wider than the ink and a little white, holding none of body.
void ExpectRunningTitlesOfTheirOwn(const char* sample, const std::vector<CExpectedTitle>& titles,
                                   const std::vector<CRect>& body) {
    CPtr<IAnalysisPage> page = EngineHost::CreatePageFromFile(
            OxObj::CUnicodeString::FromUtf8((std::string(CALVEX_SAMPLES_DIR "/layout/") + sample).c_str()));
    const std::vector<CFoundBlock> blocks = AnalyseLayoutBlocks(page.Get(), EnglishPageParams(0x19).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    for (const CExpectedTitle& expected : titles) {
        SCOPED_TRACE(expected.name);
        const auto found = std::find_if(blocks.begin(), blocks.end(), [&](const CFoundBlock& block) {
            return block.kind == 0 && block.rect.left <= expected.ink.left && block.rect.top <= expected.ink.top &&
                   block.rect.right >= expected.ink.right && block.rect.bottom >= expected.ink.bottom;
        });
        ASSERT_NE(found, blocks.end());
        EXPECT_EQ(found->textType, RunningTitleTextType);
        EXPECT_LT(found->rect.Height(), 2 * expected.ink.Height());
        EXPECT_LT(found->rect.Width(), expected.ink.Width() + 2 * expected.ink.Height());
        for (const CRect& part : body) {
            EXPECT_TRUE(found->rect.bottom <= part.top || part.bottom <= found->rect.top ||
                        found->rect.right <= part.left || part.right <= found->rect.left);
        }
    }
}

// A four-column page scanned at 200 dpi, skewed 1.3 degrees: the header "Culture" and
// the page number "44" over a rule across the page. The rule's ink, kept among the
// header band's objects beside the separator the extraction made of it, counted as an
// object by a rule against each of the two, and together they fell short: both were
// lost. Each is a running title of its own before the title and the columns; the
// footer stays one.
TEST(MagazineTitlePageTest, AHeaderAndItsPageNumberOverASkewedRuleAreRunningTitles) {
    ExpectRunningTitlesOfTheirOwn("header-and-page-number-over-a-skewed-rule-black-and-white-200-dpi-scan.png",
                                  {{"Culture", CRect(105, 99, 181, 119)},
                                   {"44", CRect(1526, 69, 1550, 86)},
                                   {"The Valley Review", CRect(150, 2101, 336, 2129)}},
                                  {CRect(209, 169, 1449, 251), CRect(110, 345, 482, 2051)});
}

// A three-column page scanned at 150 dpi: the footer "Lower Vale Growers, spring issue"
// left and the page number "5" alone at the right. The scan parts the bar of the "5"
// from its bowl, the line of the figure leaves the bar out, and the bowl alone read as a
// degree sign: no page number, and the figure was lost. Footer and figure are each a
// running title of their own after the columns.
TEST(MagazineTitlePageTest, ALoneFigureWhoseBarTheScanPartsIsThePageNumber) {
    ExpectRunningTitlesOfTheirOwn(
            "footer-and-lone-page-number-of-three-columns-grey-150-dpi-scan.png",
            {{"Lower Vale Growers", CRect(82, 1562, 332, 1580)}, {"5", CRect(1133, 1590, 1141, 1600)}},
            {CRect(74, 477, 448, 1512), CRect(816, 836, 1181, 1519)});
}

// Analyses a page of two columns under a running header whose last line, the given
// text, stands a blank line under the columns; expects the line to stay text of the
// body, and gives the number of images the recogniser read during the analysis.
long ExpectCloseLastLineStaysText(const std::string& text) {
    CMagazinePage page;
    page.runs.push_back({Margin, 140, TitleSize, "TOWN AND COUNTRY"});
    const int lastBaseline = PageHeight - 130;
    AddColumns(page, 300, lastBaseline - 100);
    const CRun last{Margin, lastBaseline, FontSize, text};
    page.footer.push_back(last);
    CPtr<IAnalysisPage> host = DrawPage(page);
    const long before = EngineHost::CountRecognizerReadings();
    const std::vector<CFoundBlock> blocks = AnalyseLayoutBlocks(host.Get(), EnglishPageParams(0x18).Get());
    const long readings = EngineHost::CountRecognizerReadings() - before;
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    const int holder = BlockHolding(blocks, last);
    EXPECT_GE(holder, 0) << "the last line is in no text block";
    if (holder >= 0) {
        EXPECT_NE(blocks[holder].textType, RunningTitleTextType);
    }
    return readings;
}

// A short last paragraph ending in a year, a blank line under the columns, names no
// page number: it stays text of the body. Its short words at the edges are read.
TEST(MagazineTitlePageTest, ALastLineEndingInAYearCloseUnderTheColumnsStaysText) {
    EXPECT_GE(ExpectCloseLastLineStaysText("The bridge opened in 1998"), 1);
}

// A last line close under the columns names a page number only by a short word at an
// edge: one beginning and ending in long words is not read for it, and stays text.
TEST(MagazineTitlePageTest, ALastLineOfLongEdgeWordsCloseUnderTheColumnsIsNotReadForANumber) {
    EXPECT_EQ(ExpectCloseLastLineStaysText("Remembering the neighbourhoods"), 0);
}

// Two columns under a head at the page's top, the page number at its foot. A title with its byline
// close under it in type less than half its size are two blocks (the reading of the page's head took
// them as one); a running head of two lines in one type stays one running title, both before the columns.
TEST(MagazineTitlePageTest, ATitleAndTheBylineUnderItAreBlocksOfTheirOwnOverTheColumns) {
    const struct {
        const char* name;
        CRun head;
        CRun under;
        bool apart;
    } cases[] = {
            {"a title and its byline",
             {Margin, 270, 100, "Twelve cellos in one room"},
             {Margin, 330, 35, "By Ann Quayle"},
             true},
            {"a byline close under a title's descenders",
             {Margin, 270, 100, "Bread that keeps a week"},
             {Margin, 326, 35, "Words by Morag Pellow"},
             true},
            {"a running head of two lines",
             {Margin, 160, TitleSize, "TOWN AND COUNTRY"},
             {Margin, 160 + 48, TitleSize, "Spring issue, page four"},
             false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMagazinePage page;
        page.runs.push_back(c.head);
        page.runs.push_back(c.under);
        AddColumns(page, 440, PageHeight - 400);
        page.footer.push_back({PageWidth - Margin - TextWidth(TitleSize, "23"), PageHeight - 130, TitleSize, "23"});
        CPtr<IAnalysisPage> host = DrawPage(page);
        const std::vector<CFoundBlock> blocks = AnalyseLayoutBlocks(host.Get(), EnglishPageParams(0x18).Get());
        SCOPED_TRACE(DescribeLayoutBlocks(blocks));
        const int head = BlockHolding(blocks, c.head);
        const int under = BlockHolding(blocks, c.under);
        ASSERT_GE(head, 0);
        ASSERT_GE(under, 0);
        EXPECT_EQ(head != under, c.apart);
        EXPECT_EQ(blocks[head].textType, RunningTitleTextType);
        EXPECT_EQ(blocks[under].textType, RunningTitleTextType);
        // The under line's block holds none of the head's ink, and the two blocks' regions do not meet (the
        // white round the title would take in the tips of the byline's letters); both come before the columns.
        if (c.apart) {
            EXPECT_GT(blocks[under].rect.top, c.head.baseline);
            for (const CRect& a : blocks[head].rects) {
                for (const CRect& b : blocks[under].rects) {
                    EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top)
                            << a.left << " " << a.top << " " << a.right << " " << a.bottom << " meets " << b.left << " "
                            << b.top << " " << b.right << " " << b.bottom;
                }
            }
        }
        const int firstColumnLine = BlockHolding(blocks, page.runs[2]);
        ASSERT_GE(firstColumnLine, 0);
        EXPECT_LT(std::max(head, under), firstColumnLine);
    }
}

// Three columns over a photograph of soft shading across the whole width, its caption
// under it, a running header and a footer with the page number: the photograph is one
// picture, no text is found inside it, and the caption and the footer stay text.
TEST(MagazineTitlePageTest, APhotographAcrossThreeColumnsIsOnePictureUnderTheColumns) {
    CMagazinePage page;
    page.softPhotos = true;
    page.runs.push_back({Margin, 140, TitleSize, "HOME AND GARDEN"});
    page.runs.push_back({Margin, 340, 92, "Stone Walls Through the Seasons"});
    page.runs.push_back({Margin, 450, 38, "By Ruth Bell"});
    const CRect photo(Margin, 2070, PageWidth - Margin, 2910);
    page.photos.push_back(photo);
    // The third column ends short of the others.
    AddColumns(page, 540, 1990, 3, 1350);
    const CRun caption{Margin, photo.bottom + 80, TitleSize, "The east wall after the first frost."};
    page.runs.push_back(caption);
    page.footer.push_back({Margin, PageHeight - 130, TitleSize, "Home and Garden"});
    page.footer.push_back({PageWidth - Margin - TextWidth(TitleSize, "64"), PageHeight - 130, TitleSize, "64"});
    CPtr<IAnalysisPage> host = DrawPage(page);
    const std::vector<CFoundBlock> blocks = AnalyseLayoutBlocks(host.Get(), EnglishPageParams(0x18).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    int pictures = 0;
    for (const CFoundBlock& block : blocks) {
        const CRect& r = block.rect;
        const int w = std::min(r.right, photo.right) - std::max(r.left, photo.left);
        const int h = std::min(r.bottom, photo.bottom) - std::max(r.top, photo.top);
        const bool inside = w > 0 && h > 0 && 2 * w * h > r.Width() * r.Height();
        if (block.kind == PictureKind && inside && 10 * w * h >= 9 * photo.Width() * photo.Height()) {
            pictures++;
        }
        EXPECT_FALSE(block.kind == 0 && inside) << "a text block inside the photograph at " << r.left << " " << r.top
                                                << " " << r.right << " " << r.bottom;
    }
    EXPECT_EQ(pictures, 1) << "the photograph is not one picture covering it";
    ExpectFooterApartAndLast(page, blocks);
}

// Two columns under a title and a byline, broken by a photograph with a pale middle across
// both in the middle of the page with its caption under it: each column is read as one
// flow, its part above the photograph and its part below it, before the next column.
TEST(MagazineTitlePageTest, TwoColumnsBrokenByAPhotographAcrossTheirMiddleReadColumnByColumn) {
    CMagazinePage page;
    page.runs.push_back({Margin, 140, TitleSize, "TOWN AND COUNTRY"});
    page.runs.push_back({Margin, 360, 100, "Harvest Brings the Valley Together"});
    page.runs.push_back({Margin, 470, 38, "By Peter Long"});
    const CRect photo(Margin, 1305, PageWidth - Margin, 2085);
    page.photos.push_back(photo);
    const size_t firstColumnLine = page.runs.size();
    AddColumns(page, 555, 3000);
    page.runs.push_back({Margin, photo.bottom + 70, TitleSize, "Farmers at the Saturday market by the church tower."});
    page.footer.push_back({Margin, PageHeight - 130, TitleSize, "Town and Country"});
    page.footer.push_back({PageWidth - Margin - TextWidth(TitleSize, "12"), PageHeight - 130, TitleSize, "12"});
    CPtr<IAnalysisPage> host = DrawPage(page);
    const std::vector<CFoundBlock> blocks = AnalyseLayoutBlocks(host.Get(), EnglishPageParams(0x18).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    const int secondColumnX = Margin + ColumnWidth + Gutter;
    int lastOfFirst = -1;
    int firstOfSecond = static_cast<int>(blocks.size());
    bool above = false;
    bool below = false;
    for (size_t i = firstColumnLine; i + 1 < page.runs.size(); i++) {
        const CRun& run = page.runs[i];
        const int holder = BlockHolding(blocks, run);
        ASSERT_GE(holder, 0) << "the line at " << run.x << " " << run.baseline << " is in no text block";
        if (run.x < secondColumnX) {
            lastOfFirst = std::max(lastOfFirst, holder);
            above |= run.baseline < photo.top;
            below |= run.baseline > photo.bottom;
        } else {
            firstOfSecond = std::min(firstOfSecond, holder);
        }
    }
    ASSERT_TRUE(above && below) << "the first column does not run on both sides of the photograph";
    EXPECT_LT(lastOfFirst, firstOfSecond) << "the second column is read before the first one ends";
    ExpectFooterApartAndLast(page, blocks);
}

// A column's first paragraph opening with a capital four lines tall, on a levelled
// black-and-white scan at 300 dpi: the picture search of the column takes the capital
// for a small picture, and a capital inside a picture is no drop cap of its paragraph.
// The capital is its paragraph's first letter: no picture, and inside the paragraph's
// text block.
TEST(MagazineTitlePageTest, ADropCapitalBesideTheFirstLinesIsNoPicture) {
    const CRect capital(201, 645, 291, 737);
    const std::vector<CFoundBlock> blocks = SampleLayoutBlocks(
            "drop-capital-beside-the-first-lines-of-a-column-black-and-white-300-dpi-scan.png", 0x300019);
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    bool held = false;
    for (const CFoundBlock& block : blocks) {
        EXPECT_NE(block.kind, PictureKind) << "a picture at " << block.rect.left << ", " << block.rect.top;
        held = held || (block.kind == 0 && block.rect.left <= capital.left && block.rect.top <= capital.top &&
                        block.rect.right >= capital.right && block.rect.bottom >= capital.bottom);
    }
    EXPECT_TRUE(held) << "no text block holds the capital";
}

} // namespace

namespace {

const char* const hairlineFace = "/usr/share/fonts/truetype/lato/Lato-Thin.ttf";

// A newsletter's head: its name in a hairline face, 44 points (its capitals and
// ascenders 130 pixels tall with 4-pixel strokes), over two columns of body text.
CPtr<IAnalysisPage> DrawHairlineMasthead(int nameLeft, int nameBaseline) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, PageWidth, PageHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_select_font_face(cr, "Lato Thin", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 183);
    cairo_move_to(cr, nameLeft, nameBaseline);
    cairo_show_text(cr, "The Dome");
    CMagazinePage body;
    AddColumns(body, nameBaseline + 200, PageHeight - 400);
    DrawRuns(cr, body.runs);
    return HostOfSurface(cr, surface);
}

} // namespace

// The stems and bars of a hairline face's large letters are no rules: the name's text
// block starts at its first letter, the "T" whose stem and bar the page's rules would
// otherwise take out of it (its block then began at the "e").
TEST(MagazineTitlePageTest, AHairlineNameKeepsTheStrokesOfItsLargeLetters) {
    if (!std::ifstream(hairlineFace).good()) {
        GTEST_SKIP() << "the hairline face is not installed (fonts-lato)";
    }
    constexpr int nameLeft = Margin + 340;
    constexpr int nameBaseline = 320;
    CPtr<IAnalysisPage> host = DrawHairlineMasthead(nameLeft, nameBaseline);
    const std::vector<CFoundBlock> blocks = AnalyseLayoutBlocks(host.Get(), EnglishPageParams(0x18).Get());
    SCOPED_TRACE(DescribeLayoutBlocks(blocks));
    const auto name = std::find_if(blocks.begin(), blocks.end(), [&](const CFoundBlock& block) {
        return block.kind == 0 && block.rect.top < nameBaseline && block.rect.bottom > nameBaseline - 60;
    });
    ASSERT_NE(name, blocks.end()) << "no text block holds the name";
    EXPECT_LE(name->rect.left, nameLeft + 20) << "the name's block starts right of its \"T\"";
}
