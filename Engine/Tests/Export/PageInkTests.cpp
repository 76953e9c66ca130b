// The measures of words kept from the recognition answer for the page's
// pixels: the same values, without reading the page, and the pixels are read
// for any measure not kept.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Export/Model/FontFamily.h"
#include "Export/Model/PageInk.h"
#include "Export/Model/PageRaster.h"
#include "Export/Model/WordInk.h"
#include "Host/ImageServices.h"

namespace EngineTesting {

using namespace Engine::Export;

namespace {

// A grey raster of the size, each pixel's grey given by grey(x, y).
CPageRaster RasterOf(int width, int height, const std::function<int(int, int)>& grey) {
    auto services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageDocument> document;
    services->CreateGrayDocument(document, width, height, 300);
    OxObj::CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    auto* pixels = static_cast<Image::IGrayImageWriter*>(writer.Get());
    for (int y = 0; y < height; y++) {
        Image::CGrayColor* row = pixels->GetRow(y);
        for (int x = 0; x < width; x++) {
            row[x].Value = static_cast<BYTE>(grey(x, y));
        }
        pixels->CommitRow(y);
        writer->ReleaseRow(y);
    }
    return CPageRaster::Read(document->GetColorImage());
}

// A grey raster drawn from rows of '#' (black), '+' (grey) and '.' (white).
CPageRaster RasterOf(const std::vector<std::string>& rows) {
    return RasterOf(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), [&](int x, int y) {
        const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
        return c == '#' ? 0 : c == '+' ? 128 : 255;
    });
}

// Two letters leaning right, the second on a wide foot, in a box far taller
// than their ink; a plain bar beside them.
const std::vector<std::string> page = {
        "..............................", "..............................", "......##........##............",
        "......##........##......###...", ".....##........##.......###...", ".....##........##.......###...",
        "....##........##........###...", "....##........##........###...", "...##........##.........###...",
        "...##.......######......###...", "............######............", "..............................",
        "..............................", "..............................",
};
const OxObj::CRect word(2, 0, 20, 14);
const OxObj::CRect letter(11, 2, 19, 11);
const OxObj::CRect bar(23, 2, 28, 11);

} // namespace

TEST(PageInk, KeptMeasuresAnswerAsThePixelsWouldAndThePixelsAreReadOnlyForTheOthers) {
    const CPageRaster raster = RasterOf(page);
    const CPageInk pixels(raster);
    CWordMeasures kept;
    {
        const CPageInk recording(raster, &kept);
        recording.InkHeight(word);
        recording.StrokeWidth(word);
        recording.Slant(word);
        recording.FootShare(letter);
        // A word whose height alone was measured.
        recording.InkHeight(bar);
    }
    int reads = 0;
    const CPageInk fromKept(
            [&]() -> const CPageRaster& {
                reads++;
                return raster;
            },
            &kept);
    // The measures are those of the pixels: the box is taller than the ink,
    // the letters lean, the foot is wider than its stem.
    EXPECT_GT(pixels.InkHeight(word), 0);
    EXPECT_GT(pixels.Slant(word), 0);
    EXPECT_GT(pixels.FootShare(letter), 1);
    EXPECT_EQ(fromKept.InkHeight(word), pixels.InkHeight(word));
    EXPECT_EQ(fromKept.StrokeWidth(word), pixels.StrokeWidth(word));
    EXPECT_EQ(fromKept.Slant(word), pixels.Slant(word));
    EXPECT_EQ(fromKept.FootShare(letter), pixels.FootShare(letter));
    EXPECT_EQ(fromKept.InkHeight(bar), pixels.InkHeight(bar));
    EXPECT_EQ(reads, 0);
    // What was not measured comes from the pixels: another measure of a kept
    // word, another word's, another letter's.
    EXPECT_EQ(fromKept.StrokeWidth(bar), pixels.StrokeWidth(bar));
    EXPECT_NE(pixels.StrokeWidth(bar), 0);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(fromKept.Slant(OxObj::CRect(2, 2, 10, 10)), pixels.Slant(OxObj::CRect(2, 2, 10, 10)));
    EXPECT_EQ(fromKept.FootShare(OxObj::CRect(3, 2, 10, 11)), pixels.FootShare(OxObj::CRect(3, 2, 10, 11)));
    EXPECT_EQ(reads, 3);
}

TEST(PageInk, ARowReadInARunHoldsThePixelsGreysAndWhiteOutsideTheImage) {
    const CPageRaster grey = RasterOf(page);
    // A colour form whose channels differ, so that a pixel's grey is their mean.
    CPageRaster colour = grey.InColour();
    for (int y = 0; y < colour.Height(); y++) {
        for (int x = 0; x < colour.Width(); x++) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(x * 8), static_cast<unsigned char>(y * 17),
                                          static_cast<unsigned char>(255 - x * 3)};
            colour.SetColour(x, y, rgb);
        }
    }
    struct CSpan {
        int y, left, count;
    };
    // Inside, over the left side, over the right side, over both, beside the
    // image, above and below it.
    const CSpan spans[] = {{3, 4, 10},  {5, -3, 8}, {9, 25, 9}, {2, -2, 40}, {6, 31, 4},
                           {-1, 0, 30}, {14, 2, 6}, {0, 0, 30}, {13, 29, 1}};
    for (const CPageRaster* raster : {&grey, static_cast<const CPageRaster*>(&colour)}) {
        for (const CSpan& span : spans) {
            std::vector<unsigned char> row(static_cast<size_t>(span.count), 7);
            raster->GreyRow(span.y, span.left, span.count, row.data());
            for (int i = 0; i < span.count; i++) {
                EXPECT_EQ(row[static_cast<size_t>(i)], raster->GreyAt(span.left + i, span.y))
                        << "channels " << raster->Channels() << " row " << span.y << " x " << span.left + i;
            }
        }
    }
}

// A form's checkbox, which the recogniser reads as letters ("rq", "C1", "[_]"), is the box
// character; a letter's ink with straight sides or an inside (O, D, H, E, brackets, a square
// bullet) is not a box.
TEST(PageInk, ABoxAtALettersSizeIsACheckboxAndALettersInkIsNot) {
    const struct {
        const char* name;
        std::vector<std::string> rows;
        CWordInk::TBoxMark expected;
    } cases[] = {
            {"an empty box",
             {"..............", ".############.", ".#..........#.", ".#..........#.", ".#..........#.",
              ".#..........#.", ".#..........#.", ".#..........#.", ".#..........#.", ".#..........#.",
              ".#..........#.", ".#..........#.", ".############.", ".............."},
             CWordInk::EmptyBox},
            {"a grey scan's box, a side a little ragged",
             {"..............", "..###########.", ".+#.........#.", ".#..........#.", ".#..........+.",
              ".#..........#.", ".#..........#.", ".#..........#.", ".#..........#.", ".#..........#.",
              ".#..........#.", ".#..........#.", ".###########+.", ".............."},
             CWordInk::EmptyBox},
            {"a ticked box",
             {"..............", ".############.", ".##........##.", ".#.#......#.#.", ".#..#....#..#.",
              ".#...#..#...#.", ".#....##....#.", ".#....##....#.", ".#...#..#...#.", ".#..#....#..#.",
              ".#.#......#.#.", ".##........##.", ".############.", ".............."},
             CWordInk::TickedBox},
            {"an O",
             {"..............", "....######....", "..##......##..", ".#..........#.", ".#..........#.",
              "#............#", "#............#", "#............#", "#............#", ".#..........#.",
              ".#..........#.", "..##......##..", "....######....", ".............."},
             CWordInk::NoBox},
            {"a D",
             {"..............", ".########.....", ".#.......##...", ".#.........#..", ".#..........#.",
              ".#..........#.", ".#..........#.", ".#..........#.", ".#..........#.", ".#..........#.",
              ".#.........#..", ".#.......##...", ".########.....", ".............."},
             CWordInk::NoBox},
            {"an H",
             {"..............", ".##........##.", ".##........##.", ".##........##.", ".##........##.",
              ".##........##.", ".############.", ".############.", ".##........##.", ".##........##.",
              ".##........##.", ".##........##.", ".##........##.", ".............."},
             CWordInk::NoBox},
            {"an E",
             {"..............", ".############.", ".#............", ".#............", ".#............",
              ".#............", ".#########....", ".#............", ".#............", ".#............",
              ".#............", ".#............", ".############.", ".............."},
             CWordInk::NoBox},
            {"brackets",
             {"..............", ".####....####.", ".#..........#.", ".#..........#.", ".#..........#.",
              ".#..........#.", ".#..........#.", ".#..........#.", ".#..........#.", ".#..........#.",
              ".#..........#.", ".#..........#.", ".####....####.", ".............."},
             CWordInk::NoBox},
            {"a square bullet",
             {"..............", ".############.", ".############.", ".############.", ".############.",
              ".############.", ".############.", ".############.", ".############.", ".############.",
              ".############.", ".############.", ".############.", ".............."},
             CWordInk::NoBox},
            {"a bar as long as three boxes",
             {"..................................", ".################################.",
              ".#..............................#.", ".#..............................#.",
              ".#..............................#.", ".#..............................#.",
              ".################################.", ".................................."},
             CWordInk::NoBox},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const CPageRaster raster = RasterOf(each.rows);
        const OxObj::CRect rect(0, 0, raster.Width(), raster.Height());
        EXPECT_EQ(CWordInk::BoxMarkOf(rect, raster), each.expected);
    }
    // In a line, the box read as letters becomes the box character and tells no size; the label
    // beside it keeps its text.
    std::vector<std::string> rows = cases[0].rows;
    for (std::string& row : rows) {
        row += "....####.####...";
    }
    const CPageRaster raster = RasterOf(rows);
    std::vector<CDocLine> lines(1);
    lines[0].Words = {CDocWord{u"rq", OxObj::CRect(0, 0, 14, 14)}, CDocWord{u"Mo", OxObj::CRect(18, 0, 27, 14)}};
    CWordInk::MeasureWords(lines, CPageInk(raster));
    EXPECT_EQ(lines[0].Words[0].Text, u"\u2610");
    EXPECT_EQ(lines[0].Words[1].Text, u"Mo");
}

TEST(PageInk, AGreyRastersFillIsItsColourFormsFill) {
    // Left: a shade of two greys of one step (192 and 200, mean 196); middle:
    // a flat 112; right: greys of every step (no colour covers most); a white
    // margin round all three.
    const CPageRaster grey = RasterOf(60, 24, [](int x, int y) {
        const bool margin = y < 2 || y >= 22 || x < 2 || x >= 58;
        return margin ? 255 : x < 20 ? ((x + y) % 2 == 0 ? 192 : 200) : x < 40 ? 112 : (x * 37 + y * 11) % 256;
    });
    const CPageRaster colour = grey.InColour();
    struct CCase {
        OxObj::CRect rect;
        const char* fill;
    } const cases[] = {
            {OxObj::CRect(2, 2, 20, 22), "C4C4C4"}, {OxObj::CRect(20, 2, 40, 22), "707070"},
            {OxObj::CRect(40, 2, 58, 22), ""},      {OxObj::CRect(0, 0, 60, 2), ""},
            {OxObj::CRect(15, 0, 45, 24), ""},      {OxObj::CRect(-5, -5, 21, 30), "C4C4C4"},
            {OxObj::CRect(30, 30, 40, 40), ""},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
                                        << c.rect.bottom);
        EXPECT_EQ(grey.FillOf(c.rect), c.fill);
        EXPECT_EQ(colour.FillOf(c.rect), c.fill);
    }
}

} // namespace EngineTesting
