/*
 * Compares the run-length image operations with slow reference versions that work on pictures held
 * as strings, one character per pixel. Random pictures are turned into bodies, changed by a
 * CRLEImage operation, drawn back as pictures and compared with the reference result. Fixed cases
 * then cover what pixels cannot show: when a body is kept, rewritten in place or copied, and which
 * misuse is an internal error. The last tests convert images whose runs carry a component number
 * into plain ones and pin the chunk sizes of their storage.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Core/Extraction/IndexedRLEImage.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/RLEPictures.h"
#include "Tests/RegionTestHelpers.h"

namespace {

using TBody = OxObj::CPtr<CRLEImageBody>;

// Pixel-by-pixel forms of the operations.
using TLineFilter = std::function<std::string(const std::string&)>;

TPicture EachLine(const TPicture& picture, const TLineFilter& filter) {
    TPicture result;
    for (const std::string& line : picture) {
        result.push_back(filter(line));
    }
    return result;
}

// Calls visit(start, end, isBlack) for every maximal run of equal pixels.
void ForEachRun(const std::string& line, const std::function<void(int, int, bool)>& visit) {
    // Each run starts where the last one ended, and an empty line gives no call. Callers change a
    // copy of the line, so their edits cannot disturb the runs still to be visited.
    for (int start = 0, end = 0; start < static_cast<int>(line.size()); start = end) {
        end = start;
        while (end < static_cast<int>(line.size()) && line[end] == line[start]) {
            end++;
        }
        visit(start, end, line[start] == '#');
    }
}

std::string WithoutShortRuns(const std::string& line, int length) {
    std::string result = line;
    ForEachRun(line, [&](int start, int end, bool black) {
        // The limit is inclusive: with length 2 a run of two pixels goes and one of three stays.
        // Length 0 removes nothing.
        if (black && end - start <= length) {
            result.replace(start, end - start, end - start, '.');
        }
    });
    return result;
}

std::string WithGapsClosed(const std::string& line, int gap) {
    std::string result = line;
    ForEachRun(line, [&](int start, int end, bool black) {
        // White at either end of the line is a margin, not a gap. Since the runs are maximal, an
        // inner white run has black on both sides, and filling it joins two runs.
        const bool inner = start > 0 && end < static_cast<int>(line.size());
        if (!black && inner && end - start <= gap) {
            result.replace(start, end - start, end - start, '#');
        }
    });
    return result;
}

std::string Dilated(const std::string& line, int a, int gap) {
    std::string result(line.size(), '.');
    ForEachRun(line, [&](int start, int end, bool black) {
        // A positive a moves the end of the run to the right, cut at the line width. A negative a
        // shortens the run instead, and one of at most -a pixels disappears because the loop never
        // starts.
        for (int x = start; black && x < std::min<int>(end + a, static_cast<int>(line.size())); x++) {
            result[x] = '#';
        }
    });
    // Gaps are measured after the ends have moved: with a = 1 and gap = 1, "#..#." first becomes
    // "##.##" and then "#####".
    return WithGapsClosed(result, gap);
}

TPicture Transposed(const TPicture& picture) {
    // Width and height change places. The size is taken from the first line, so the picture must
    // have at least one.
    TPicture result(picture[0].size(), std::string(picture.size(), '.'));
    for (size_t y = 0; y < picture.size(); y++) {
        for (size_t x = 0; x < picture[0].size(); x++) {
            result[x][y] = picture[y][x];
        }
    }
    return result;
}

// The pixels inside rect kept (clip) or cut out and moved to the origin (crop).
TPicture Clipped(const TPicture& picture, const OxObj::CRect& rect, bool crop) {
    const int width = static_cast<int>(picture[0].size());
    const int height = static_cast<int>(picture.size());
    TPicture result;
    for (int y = 0; y < height; y++) {
        std::string line;
        for (int x = 0; x < width; x++) {
            const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            if (!crop) {
                line += inside ? picture[y][x] : '.';
            } else if (inside) {
                line += picture[y][x];
            }
        }
        // When cropping, a row outside the rectangle has collected no pixels and is dropped, which
        // lowers the height. When clipping, rows outside stay as white lines and the size is
        // unchanged.
        if (!crop || !line.empty()) {
            result.push_back(line);
        }
    }
    return result;
}

OxObj::CRect RandomRect(std::mt19937& random, const TPicture& picture) {
    const int width = static_cast<int>(picture[0].size());
    const int height = static_cast<int>(picture.size());
    const int left = static_cast<int>(random() % width);
    const int top = static_cast<int>(random() % height);
    // The rectangle may stick out on the left, right and bottom, yet it contains the pixel (left,
    // top) of the picture, since the right and bottom edges are at least one past it. A crop
    // therefore always leaves something; an empty crop would be an internal error.
    return OxObj::CRect(left - 1, top, left + 1 + static_cast<int>(random() % width),
                        top + 1 + static_cast<int>(random() % height));
}

} // namespace

TEST(RLEImageOperations, AgreeWithPixelOperationsOnRandomImages) {
    // The fixed seed restarts the generator at the same point on each run, so the trial number in
    // a failure message helps to find the picture again.
    std::mt19937 random(3145);
    for (int trial = 0; trial < 60; trial++) {
        const TPicture picture = RandomPicture(random);
        const int width = static_cast<int>(picture[0].size());
        const int n = static_cast<int>(random() % 4);
        // Ranges over -3 to 3, so that rows are shortened as well as dilated; n covers 0 to 3,
        // including the limit that changes nothing.
        const int a = static_cast<int>(random() % 7) - 3;
        const OxObj::CRect rect = RandomRect(random, picture);
        struct Case {
            const char* name;
            std::function<void(TBody&)> operation;
            TPicture expected;
        };
        TPicture inverted = EachLine(picture, [](std::string line) {
            for (char& pixel : line) {
                pixel = pixel == '#' ? '.' : '#';
            }
            return line;
        });
        // One white pixel on the left and three on the right, then two rows above and one below,
        // matching the argument order left, top, right, bottom of AddMargins(body, 1, 2, 3, 1).
        TPicture withMargins = EachLine(picture, [](const std::string& line) { return "." + line + "..."; });
        withMargins.insert(withMargins.begin(), 2, std::string(width + 4, '.'));
        withMargins.push_back(std::string(width + 4, '.'));
        const Case cases[] = {
                {"Crop", [&](TBody& body) { CRLEImage::Crop(body, rect); }, Clipped(picture, rect, true)},
                {"ClipToRect", [&](TBody& body) { CRLEImage::ClipToRect(body, rect); }, Clipped(picture, rect, false)},
                {"AddMargins", [](TBody& body) { CRLEImage::AddMargins(body, 1, 2, 3, 1); }, withMargins},
                {"SwapAxes", [](TBody& body) { CRLEImage::SwapAxes(body); }, Transposed(picture)},
                {"Invert", [](TBody& body) { CRLEImage::Invert(body); }, inverted},
                {"RemoveShortRuns", [n](TBody& body) { CRLEImage::RemoveShortRuns(body, n); },
                 EachLine(picture, [n](const std::string& line) { return WithoutShortRuns(line, n); })},
                {"CloseGaps", [n](TBody& body) { CRLEImage::CloseGaps(body, n); },
                 EachLine(picture, [n](const std::string& line) { return WithGapsClosed(line, n); })},
                {"DilateRows", [a, n](TBody& body) { CRLEImage::DilateRows(body, a, n); },
                 EachLine(picture, [a, n](const std::string& line) { return Dilated(line, a, n); })},
        };
        for (const Case& c : cases) {
            // A small chunk size makes rows spread over several chunks.
            for (int chunkSize : {CRLEImageBody::DefaultChunkSize, 4}) {
                // Each operation gets a new body, because it may rewrite the one it is given and
                // would spoil the input of the next case.
                TBody body = BodyOf(picture, chunkSize);
                c.operation(body);
                // Validity is asserted before the body is drawn as a picture, so a damaged body
                // ends the test here instead of being read.
                ASSERT_TRUE(body->IsValid()) << c.name << " trial " << trial;
                EXPECT_EQ(PictureOf(*body), c.expected) << c.name << " trial " << trial;
            }
        }
    }
}

TEST(RLEImageOperations, ClipToRegionKeepsThePixelsOfTheRegion) {
    const TPicture picture = {
            "########",
            "#.######",
            "########",
            "########",
    };
    // Two rectangles: a step that cuts runs into pieces.
    const Rgn::CRegion region = RegionOf({OxObj::CRect(1, 0, 3, 2), OxObj::CRect(5, 1, 20, 3)});
    TBody body = BodyOf(picture);
    CRLEImage::ClipToRegion(body, region);
    EXPECT_EQ(PictureOf(*body), TPicture({
                                        ".##.....",
                                        "..#..###",
                                        ".....###",
                                        "........",
                                }));
    // A region that is a rectangle clips exactly like that rectangle.
    const OxObj::CRect rect(2, 1, 6, 3);
    TBody byRegion = BodyOf(picture);
    TBody byRect = BodyOf(picture);
    CRLEImage::ClipToRegion(byRegion, Rgn::CRegion(rect));
    CRLEImage::ClipToRect(byRect, rect);
    EXPECT_EQ(PictureOf(*byRegion), PictureOf(*byRect));
}

TEST(RLEImageOperations, OperationsThatChangeNothingKeepTheBody) {
    const TPicture picture = {"#..##", ".###."};
    TBody body = BodyOf(picture);
    const CRLEImageBody* original = body.Get();
    // A rectangle larger than the image, one equal to it and margins of zero all leave the pixels
    // alone, so the pointer itself must survive the three calls.
    CRLEImage::Crop(body, OxObj::CRect(-5, -5, 50, 50));
    CRLEImage::ClipToRect(body, OxObj::CRect(0, 0, 5, 2));
    CRLEImage::AddMargins(body, 0, 0, 0, 0);
    EXPECT_EQ(body.Get(), original);
    CRLEImage::SwapAxes(body);
    CRLEImage::SwapAxes(body);
    EXPECT_EQ(PictureOf(*body), picture);
}

TEST(RLEImageOperations, DilationJoinsRunsItReaches) {
    struct Case {
        int width;
        int a;
        int gap;
        std::string expected;
    };
    // The runs [0, 1) and [3, 4): the first run's new end 3 reaches the second's start.
    const Case cases[] = {
            {10, 2, 0, "######...."}, {5, 2, 0, "#####"},        {10, 1, 0, "##.##....."},
            {10, 1, 1, "#####....."}, {10, -1, 0, ".........."},
    };
    for (const Case& c : cases) {
        // The padding needs a width of at least 4, the length of the drawn part.
        TBody body = BodyOf({"#..#" + std::string(c.width - 4, '.')});
        CRLEImage::DilateRows(body, c.a, c.gap);
        EXPECT_EQ(PictureOf(*body)[0], c.expected) << c.width << " " << c.a << " " << c.gap;
    }
}

TEST(RLEImageOperations, UnsharedBodiesAreRewrittenInPlaceSharedOnesAreCopied) {
    const TPicture picture = {"#.##.#####", "##.#.#....", "..........", "#########."};
    // Chunks of 4 spread the rows, so rewriting in place is also tried across chunk borders.
    TBody body = BodyOf(picture, 4);
    const CRLEImageBody* original = body.Get();
    CRLEImage::CloseGaps(body, 1);
    CRLEImage::DilateRows(body, 1, 0);
    CRLEImage::RemoveShortRuns(body, 2);
    CRLEImage::ClipToRect(body, OxObj::CRect(1, 0, 9, 3));
    EXPECT_EQ(body.Get(), original);
    // Row 1 traced: "##.#.#...." closes to "######....", dilates to "#######..." and is clipped to
    // [1, 9), giving ".######...". The last row lies below the rectangle and becomes white.
    EXPECT_EQ(PictureOf(*body), TPicture({".########.", ".######...", "..........", ".........."}));

    TBody shared = BodyOf(picture);
    // A second pointer to the same body makes it shared, so the next operation has to give shared
    // a new body and leave other with the old pixels.
    TBody other = shared;
    CRLEImage::RemoveShortRuns(shared, 1);
    EXPECT_NE(shared.Get(), other.Get());
    EXPECT_EQ(PictureOf(*other), picture);
    EXPECT_EQ(PictureOf(*shared)[0], "..##.#####");
}

TEST(RLEImageOperations, MisuseAndInvalidResultsAreInternalErrors) {
    TBody body = BodyOf({"#..#"});
    const CRLEImageBody* original = body.Get();
    EXPECT_EQ(InternalErrorSourceOf([&] { CRLEImage::AddMargins(body, 1, -1, 0, 0); }), "IndexedRLEImage");
    // Nothing of the image is left: the result would have no pixels at all.
    EXPECT_EQ(InternalErrorSourceOf([&] { CRLEImage::Crop(body, OxObj::CRect(10, 0, 20, 1)); }), "IndexedRLEImage");
    // 4 + 32763 = 32767, the largest std::int16_t, is already refused as a width.
    EXPECT_EQ(InternalErrorSourceOf([&] { CRLEImage::AddMargins(body, 32763, 0, 0, 0); }), "IndexedRLEImage");
    // The failed calls must leave both the body and its pixels as they were, so a caller can go on
    // using the image after the error.
    EXPECT_EQ(body.Get(), original);
    EXPECT_EQ(PictureOf(*body)[0], "#..#");
    TBody none;
    EXPECT_EQ(InternalErrorSourceOf([&] { CRLEImage::Invert(none); }), "Object");
    // No host here: its image services cannot be made.
    EXPECT_EQ(InternalErrorSourceOf([&] { CRLEImage::ToImageDocument(*body, 300); }), "IndexedRLEImage");
    // A body of 4 x 2 to which no row has been appended is not a valid input.
    TBody unfilled(new CRLEImageBody(4, 2));
    EXPECT_EQ(InternalErrorSourceOf([&] { CRLEImage::SwapAxes(unfilled); }), "IndexedRLEImage");
}

namespace {

// An indexed image drawn with component digits ('.' is white).
OxObj::CPtr<CIndexedRLEImage> IndexedImageOf(const TPicture& picture) {
    const int width = static_cast<int>(picture[0].size());
    OxObj::CPtr<CIndexedRLEImage> image(new CIndexedRLEImage(width, static_cast<int>(picture.size())));
    for (const std::string& line : picture) {
        std::vector<CIndexedRun> row;
        for (int x = 0; x < width; x++) {
            if (line[x] == '.') {
                continue;
            }
            // An equal digit to the left means that the last run of this row ends at x, so it is
            // extended. The white test above guarantees that such a run exists. A different digit
            // starts a new run.
            if (x > 0 && line[x - 1] == line[x]) {
                row.back().run.end++;
            } else {
                row.push_back(
                        CIndexedRun{{static_cast<std::int16_t>(x), static_cast<std::int16_t>(x + 1)}, line[x] - '0'});
            }
        }
        // AppendRow receives a bare pointer without a count, so the terminator marks where the row
        // ends. A white row consists of the terminator alone.
        row.push_back(CIndexedRunTraits::Terminator());
        image->AppendRow(row.data());
    }
    return image;
}

} // namespace

TEST(IndexedRLEImage, ConversionsToPlainImages) {
    // Runs of different components may not touch in a valid row.
    const OxObj::CPtr<CIndexedRLEImage> image = IndexedImageOf({
            "11.22..3",
            "1..2.333",
            "11.2...3",
    });
    ASSERT_TRUE(image->IsValid());
    EXPECT_EQ(PictureOf(*image->ToRLEImage()), TPicture({"##.##..#", "#..#.###", "##.#...#"}));
    // The rectangle covers columns 1 to 6 of rows 1 and 2. The results keep the full 8 x 3 size
    // with white outside, so positions do not shift: row 1, "1..2.333", leaves "...#.##.".
    const CRectangularArea rect(1, 1, 7, 3);
    EXPECT_EQ(PictureOf(*image->ToRLEImageInRect(rect)), TPicture({"........", "...#.##.", ".#.#...."}));
    TComponentSet components;
    components.Add(1, true);
    components.Add(3, true);
    EXPECT_EQ(PictureOf(*image->ToRLEImageOfIndexes(rect, components)), TPicture({"........", ".....##.", ".#......"}));
    OxObj::CArray<std::int32_t> list;
    list.Add(2);
    EXPECT_EQ(PictureOf(*image->ToRLEImageOfList(CRectangularArea(0, 0, 8, 3), list)),
              TPicture({"...##...", "...#....", "...#...."}));
}

TEST(IndexedRLEImage, ChunkSizesFollowTheEightByteRuns) {
    struct Case {
        int width;
        int height;
        int expected;
    };
    // The first summand, width / 2 + 1, is the longest possible row: alternating pixels plus the
    // terminator. For 1000 x 1000 the worst case is 501 * 1000 + 1 = 501001 runs, and a 32nd of
    // that is 15656. For the A4 page a 32nd would be 136044, so 32767 is the cap.
    const Case cases[] = {
            {10, 10, 61},               // the whole image in one chunk
            {200, 82, 101 + 8191},      // 8283 runs at worst: more than a chunk of 0xFFFC bytes
            {1000, 1000, 501 + 15656},  // a 32nd of the image
            {2480, 3508, 1241 + 32767}, // an A4 page at 300 dpi
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CRLERowStorage<CIndexedRunTraits>::ComputeChunkSize(c.width, c.height, -1), c.expected) << c.width;
    }
    // A request for 5 gives 6, which is just enough for the longest row of width 10: five runs and
    // the terminator.
    EXPECT_EQ(CRLERowStorage<CIndexedRunTraits>::ComputeChunkSize(10, 10, 5), 6);
}
