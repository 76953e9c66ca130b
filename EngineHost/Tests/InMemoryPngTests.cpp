// PNG images written to memory: stored, read back to the same pixels, and an
// image's own compression level kept.
#include <gtest/gtest.h>

#include <leptonica/allheaders.h>

#include <memory>
#include <string>
#include <utility>

#include "ProgramSymbols.h"

namespace {

using EngineHost::Testing::DefiningFile;
using EngineHost::Testing::ProgramFile;

struct CPixDeleter {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using TPix = std::unique_ptr<PIX, CPixDeleter>;

// The bytes of one image written to memory.
struct CPng {
    l_uint8* data = nullptr;
    size_t size = 0;
    ~CPng() { lept_free(data); }
};

const int width = 300;
const int height = 80;

// An image of the given depth whose pixels vary in a pattern that no two
// neighbouring rows share (so that a coder's filters and runs all matter);
// with a colormap of its depth where asked.
TPix Patterned(int depth, bool colormapped) {
    TPix pix(pixCreate(width, height, depth));
    const l_uint32 levels = depth == 32 ? 0 : 1u << depth;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const l_uint32 value = static_cast<l_uint32>(x * 7 + y * 13 + x * y / 5);
            l_uint32 pixel = 0;
            if (depth == 32) {
                composeRGBPixel(value & 255, (value >> 3) & 255, (value * 3) & 255, &pixel);
            } else {
                pixel = value % levels;
            }
            pixSetPixel(pix.get(), x, y, pixel);
        }
    }
    if (colormapped) {
        pixSetColormap(pix.get(), pixcmapCreateLinear(depth, 1 << depth));
    }
    return pix;
}

TEST(InMemoryPng, TheProgramsWriterComesAheadOfLeptonicas) {
    const std::string program = ProgramFile();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(DefiningFile("pixWriteMem"), program);
}

TEST(InMemoryPng, EveryKindOfImageReadsBackToItsOwnPixels) {
    struct Case {
        const char* name;
        int depth;
        bool colormapped;
    };
    for (const Case& c : {Case{"black and white", 1, false}, Case{"grey", 8, false}, Case{"colour", 32, false},
                          Case{"four-level colormap", 2, true}, Case{"256-level colormap", 8, true}}) {
        SCOPED_TRACE(c.name);
        TPix pix = Patterned(c.depth, c.colormapped);
        pixSetResolution(pix.get(), 300, 300);
        CPng png;
        ASSERT_EQ(pixWriteMem(&png.data, &png.size, pix.get(), IFF_PNG), 0);
        TPix back(pixReadMem(png.data, png.size));
        ASSERT_NE(back, nullptr);
        l_int32 same = 0;
        ASSERT_EQ(pixEqual(back.get(), pix.get(), &same), 0);
        EXPECT_EQ(same, 1);
        EXPECT_EQ(pixGetDepth(back.get()), c.depth);
        EXPECT_EQ(pixGetColormap(back.get()) != nullptr, c.colormapped);
        EXPECT_EQ(pixGetXRes(back.get()), 300);
        // The level is lent for the write only.
        EXPECT_EQ(pix->special, 0);
    }
}

// A grey image (a line of a grey scan) is written with its rows as they are,
// unfiltered: libpng tries each of its row filters on every row of it, even
// when nothing is compressed. Rows spanning several stored blocks read back.
TEST(InMemoryPng, GreyRowsAreStoredUnfiltered) {
    for (const auto& [w, h] : {std::pair{width, height}, std::pair{1000, 200}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        TPix pix(pixCreate(w, h, 8));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                pixSetPixel(pix.get(), x, y, static_cast<l_uint32>(x * 7 + y * 13 + x * y / 5) & 255);
            }
        }
        pixSetResolution(pix.get(), 240, 200);
        CPng png;
        ASSERT_EQ(pixWriteMem(&png.data, &png.size, pix.get(), IFF_PNG), 0);
        const std::string bytes(reinterpret_cast<const char*>(png.data), png.size);
        for (const int y : {0, h / 2, h - 1}) {
            std::string row(1, '\0'); // the filter byte: none
            for (int x = 0; x < w; ++x) {
                l_uint32 value = 0;
                pixGetPixel(pix.get(), x, y, &value);
                row.push_back(static_cast<char>(value));
            }
            // A row of one stored block (each holds 65535 bytes) stands as it is.
            const size_t start = static_cast<size_t>(y) * (w + 1);
            if (start / 65535 == (start + w) / 65535) {
                EXPECT_NE(bytes.find(row), std::string::npos) << "row " << y;
            }
        }
        TPix back(pixReadMem(png.data, png.size));
        ASSERT_NE(back, nullptr);
        l_int32 same = 0;
        ASSERT_EQ(pixEqual(back.get(), pix.get(), &same), 0);
        EXPECT_EQ(same, 1);
        EXPECT_EQ(pixGetXRes(back.get()), 240);
        EXPECT_EQ(pixGetYRes(back.get()), 200);
    }
}

TEST(InMemoryPng, AnImageWithoutALevelIsStoredAndOneWithItsOwnKeepsIt) {
    // A white grey image: zlib packs it into a few hundred bytes at any
    // level but 0, which stores every row as it is.
    TPix white(pixCreate(width, height, 8));
    pixSetAll(white.get());
    const size_t rawBytes = static_cast<size_t>(width) * height;

    CPng stored;
    ASSERT_EQ(pixWriteMem(&stored.data, &stored.size, white.get(), IFF_PNG), 0);
    EXPECT_GE(stored.size, rawBytes);

    const l_int32 bestLevel = 9;
    pixSetZlibCompression(white.get(), bestLevel);
    const l_int32 chosen = white->special;
    CPng packed;
    ASSERT_EQ(pixWriteMem(&packed.data, &packed.size, white.get(), IFF_PNG), 0);
    EXPECT_LT(packed.size, rawBytes / 10);
    EXPECT_EQ(white->special, chosen);
}

} // namespace
