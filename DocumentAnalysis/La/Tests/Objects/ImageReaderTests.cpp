/*
 * Checks how CImageReader shrinks run-length images by powers of two, under two rules: a block
 * turns black on any black pixel, or by a stricter default. Pictures are drawn as rows of '#' and
 * '.', turned into bodies, reduced and turned back into pictures for comparison. Hand-made cases
 * pin the rules, and random ones compare the any-pixel rule with a plain block loop. The
 * row-by-row entry is then held to the result of Reduce, so it relies on the tests before it.
 */
#include <gtest/gtest.h>

#include <random>

#include "Core/RunLength/ImageReader.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/RLEPictures.h"

TEST(ImageReaderReduce, PowerZeroWithoutFlagsIsTheSameBody) {
    const OxObj::CPtr<CRLEImageBody> body = BodyOf({"#.#", "..#"});
    // Pointers are compared, not pictures: with nothing to do, Reduce must hand back the very body
    // it was given rather than a copy.
    EXPECT_EQ(CImageReader::Reduce(body, 0, 0).Get(), body.Get());
}

TEST(ImageReaderReduce, ReducedPictures) {
    struct Case {
        const char* name;
        TPicture picture;
        int flags;
        int power;
        TPicture expected;
    };
    // The default rule is not a plain count of two pixels in four. In the common-end case the
    // right block holds one black pixel, yet it turns black because the runs of both rows end at
    // column 2. In the odd-size case the 3 x 3 square is padded to 4 x 4, and its corner block,
    // with one black pixel, stays white.
    const std::vector<Case> cases = {
            {"any pixel joins the halved runs", {"#..#"}, IRF_AnyPixelReduction, 1, {"##"}},
            {"any pixel over two rows", {"#...", "...#"}, IRF_AnyPixelReduction, 1, {"##"}},
            {"one pixel of a block is white", {"#...", "...."}, 0, 1, {".."}},
            {"two pixels in one row are black", {"##..", "...."}, 0, 1, {"#."}},
            {"two pixels in one column are black", {"..#.", "..#."}, 0, 1, {".#"}},
            {"a common end reaches the next run of the second row", {"##..", "##.#"}, 0, 1, {"##"}},
            {"pixels in different blocks stay white", {".##.", "...."}, 0, 1, {".."}},
            {"odd sizes are padded with white", {"###", "###", "###"}, 0, 1, {"##", "#."}},
            {"four times", {"########", "########", "########", "########"}, 0, 2, {"##"}},
            {"isolated pixels removed first",
             {"#...#", "....#", "..#.."},
             IRF_RemoveIsolatedPixels,
             0,
             {"....#", "....#", "....."}},
            {"a single row loses its one-pixel runs", {"#.#.##"}, IRF_RemoveIsolatedPixels, 0, {"....##"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OxObj::CPtr<CRLEImageBody> reduced = CImageReader::Reduce(BodyOf(c.picture), c.flags, c.power);
        EXPECT_EQ(PictureOf(*reduced), c.expected);
    }
}

TEST(ImageReaderReduce, AnyPixelReductionAgreesWithBlocks) {
    std::mt19937 random(42);
    for (int round = 0; round < 200; round++) {
        const TPicture picture = RandomPicture(random, 17, 11);
        const int power = 1 + round % 3;
        const int factor = 1 << power;
        const int width = static_cast<int>(picture[0].size());
        const int height = static_cast<int>(picture.size());
        // Sizes round up so that a partial block at the right or bottom edge is kept: a width of
        // 17 at factor 8 gives (17 + 7) / 8 = 3 blocks.
        TPicture expected((height + factor - 1) / factor, std::string((width + factor - 1) / factor, '.'));
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                if (picture[y][x] == '#') {
                    expected[y / factor][x / factor] = '#';
                }
            }
        }
        const OxObj::CPtr<CRLEImageBody> reduced = CImageReader::Reduce(BodyOf(picture), IRF_AnyPixelReduction, power);
        EXPECT_TRUE(reduced->IsValid());
        EXPECT_EQ(PictureOf(*reduced), expected) << "round " << round;
    }
}

// Rows handed over one at a time through one buffer the caller rewrites for
// every row reduce as the body of those rows does, by either rule, whatever the
// height left over by the last group.
TEST(ImageReaderReduce, RowsHandedOverOneAtATimeReduceAsTheirBody) {
    std::mt19937 random(7);
    for (int round = 0; round < 120; round++) {
        const TPicture picture = RandomPicture(random, 1 + round % 19, 1 + round % 13);
        const OxObj::CPtr<CRLEImageBody> body = BodyOf(picture);
        const int power = 1 + round % 3;
        // Parity picks the rule while the power cycles through 1 to 3, so the 120 rounds meet each
        // pairing of the two 20 times.
        const bool anyPixel = round % 2 == 0;
        std::vector<RLELine::CRun> buffer;
        const OxObj::CPtr<CRLEImageBody> reduced =
                CImageReader::ReduceRows(body->Width(), body->Height(), anyPixel, power, [&](int y) {
                    // Refilling the buffer overwrites or reallocates it, so a row's pointer is
                    // good only until the next call.
                    buffer.assign(body->RowStart(y), body->RowEnd(y));
                    return static_cast<const RLELine::CRun*>(buffer.data());
                });
        const OxObj::CPtr<CRLEImageBody> expected =
                CImageReader::Reduce(body, anyPixel ? IRF_AnyPixelReduction : 0, power);
        ASSERT_FALSE(reduced.IsNull());
        EXPECT_TRUE(reduced->IsValid());
        EXPECT_EQ(PictureOf(*reduced), PictureOf(*expected)) << "round " << round;
    }
    EXPECT_EQ(InternalErrorSourceOf([] {
                  CImageReader::ReduceRows(1, 1, false, 31,
                                           [](int) { return static_cast<const RLELine::CRun*>(nullptr); });
              }),
              "ImageReader");
}

TEST(ImageReaderReduce, BadArgumentsAreInternalErrors) {
    const OxObj::CPtr<CRLEImageBody> body = BodyOf({"#"});
    EXPECT_EQ(InternalErrorSourceOf([&] { CImageReader::Reduce(body, 0, -1); }), "ImageReader");
    EXPECT_EQ(InternalErrorSourceOf([&] { CImageReader::Reduce(body, 0, 33); }), "ImageReader");
    EXPECT_EQ(InternalErrorSourceOf([&] { CImageReader::Reduce(body, IRF_HostBit, 1); }), "ImageReader");
}
