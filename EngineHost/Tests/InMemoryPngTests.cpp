// PNG images written to memory: stored, read back to the same pixels, and an
// image's own compression level kept.
#include <gtest/gtest.h>

#include <leptonica/allheaders.h>

#include <memory>
#include <string>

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
