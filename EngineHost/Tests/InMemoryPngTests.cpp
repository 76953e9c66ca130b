// PNG images written to memory: stored, read back to the same pixels, and an
// image's own compression level kept.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <zlib.h>

#include <leptonica/allheaders.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

TEST(InMemoryPng, TheProgramsWriterAndReaderComeAheadOfLeptonicas) {
    const std::string program = ProgramFile();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(DefiningFile("pixWriteMem"), program);
    EXPECT_EQ(DefiningFile("pixReadMem"), program);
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

// The image Leptonica's own reader gives for the data.
TPix LibraryRead(const l_uint8* data, size_t size) {
    using TReadMem = PIX*(const l_uint8*, size_t);
    auto* readMem = reinterpret_cast<TReadMem*>(::dlsym(RTLD_NEXT, "pixReadMem"));
    return TPix(readMem == nullptr ? nullptr : readMem(data, size));
}

// The program's reader gives what Leptonica's gives: the same pixels, depth,
// resolution, format and no colormap, or nothing for both.
void ExpectReadAsLibraryReads(const l_uint8* data, size_t size) {
    TPix ours(pixReadMem(data, size));
    TPix library = LibraryRead(data, size);
    ASSERT_EQ(ours == nullptr, library == nullptr);
    if (ours == nullptr) {
        return;
    }
    l_int32 same = 0;
    ASSERT_EQ(pixEqual(ours.get(), library.get(), &same), 0);
    EXPECT_EQ(same, 1);
    EXPECT_EQ(pixGetDepth(ours.get()), pixGetDepth(library.get()));
    EXPECT_EQ(pixGetSpp(ours.get()), pixGetSpp(library.get()));
    EXPECT_EQ(pixGetXRes(ours.get()), pixGetXRes(library.get()));
    EXPECT_EQ(pixGetYRes(ours.get()), pixGetYRes(library.get()));
    EXPECT_EQ(pixGetInputFormat(ours.get()), pixGetInputFormat(library.get()));
    EXPECT_EQ(pixGetColormap(ours.get()) == nullptr, pixGetColormap(library.get()) == nullptr);
}

// Grey images of every width a word of pixels divides or not, in one stored
// block or several, with resolutions Leptonica rounds either way or none.
TEST(InMemoryPng, StoredGreyImagesReadBackAsLeptonicaReadsThem) {
    struct Case {
        int w;
        int h;
        int xRes;
        int yRes;
    };
    for (const Case& c : {Case{1, 1, 0, 0}, Case{3, 2, 300, 300}, Case{300, 80, 240, 200}, Case{301, 7, 72, 96},
                          Case{1000, 200, 150, 150}, Case{77, 900, 1, 600}, Case{5, 5, 301, 299}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " at " + std::to_string(c.xRes));
        TPix pix(pixCreate(c.w, c.h, 8));
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                pixSetPixel(pix.get(), x, y, static_cast<l_uint32>(x * 7 + y * 13 + x * y / 5) & 255);
            }
        }
        pixSetResolution(pix.get(), c.xRes, c.yRes);
        CPng png;
        ASSERT_EQ(pixWriteMem(&png.data, &png.size, pix.get(), IFF_PNG), 0);
        ExpectReadAsLibraryReads(png.data, png.size);
        TPix back(pixReadMem(png.data, png.size));
        ASSERT_NE(back, nullptr);
        l_int32 same = 0;
        ASSERT_EQ(pixEqual(back.get(), pix.get(), &same), 0);
        EXPECT_EQ(same, 1);
    }
}

// Data of another form, or whose checksums fail, is read by Leptonica: a
// row filtered as PNG allows, a pixel changed under its checksums, a cut
// end, an image of another depth.
TEST(InMemoryPng, OtherDataIsReadAsLeptonicaReadsIt) {
    TPix pix = Patterned(8, false);
    pixSetResolution(pix.get(), 300, 300);
    CPng png;
    ASSERT_EQ(pixWriteMem(&png.data, &png.size, pix.get(), IFF_PNG), 0);
    const std::vector<l_uint8> written(png.data, png.data + png.size);
    // The image is small enough for one stored block: signature, IHDR, pHYs,
    // then the IDAT chunk's frame, the zlib header and the block's header.
    const size_t idat = 8 + (12 + 13) + (12 + 9);
    const size_t rows = idat + 8 + 2 + 5;
    const size_t raw = static_cast<size_t>(width + 1) * height;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(written.data() + idat + 4), 4), "IDAT");
    // Sets the data's checksums right again after a change to the rows.
    const auto resealed = [&](std::vector<l_uint8> bytes) {
        const uLong adler = adler32(adler32(0, nullptr, 0), bytes.data() + rows, static_cast<uInt>(raw));
        const size_t idatLength = 2 + 5 + raw + 4;
        for (int i = 0; i < 4; ++i) {
            bytes[rows + raw + i] = static_cast<l_uint8>(adler >> (24 - 8 * i));
        }
        const uLong crc = crc32(crc32(0, nullptr, 0), bytes.data() + idat + 4, static_cast<uInt>(idatLength + 4));
        for (int i = 0; i < 4; ++i) {
            bytes[idat + 8 + idatLength + i] = static_cast<l_uint8>(crc >> (24 - 8 * i));
        }
        return bytes;
    };
    struct Case {
        const char* name;
        std::function<std::vector<l_uint8>()> make;
    };
    const std::vector<Case> cases = {
            {"a row filtered by its left neighbour",
             [&] {
                 std::vector<l_uint8> bytes = written;
                 bytes[rows + (width + 1) * 5] = 1;
                 return resealed(bytes);
             }},
            {"a pixel changed under its checksums",
             [&] {
                 std::vector<l_uint8> bytes = written;
                 bytes[rows + 40] ^= 0x10;
                 return bytes;
             }},
            {"a pixel changed and resealed",
             [&] {
                 std::vector<l_uint8> bytes = written;
                 bytes[rows + 40] ^= 0x10;
                 return resealed(bytes);
             }},
            {"the end cut off", [&] { return std::vector<l_uint8>(written.begin(), written.end() - 12); }},
            {"a pHYs whose unit is unknown",
             [&] {
                 std::vector<l_uint8> bytes = written;
                 const size_t phys = 8 + (12 + 13);
                 bytes[phys + 8 + 8] = 0;
                 const uLong crc = crc32(crc32(0, nullptr, 0), bytes.data() + phys + 4, 4 + 9);
                 for (int i = 0; i < 4; ++i) {
                     bytes[phys + 8 + 9 + i] = static_cast<l_uint8>(crc >> (24 - 8 * i));
                 }
                 return bytes;
             }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<l_uint8> bytes = c.make();
        ExpectReadAsLibraryReads(bytes.data(), bytes.size());
    }
    // A changed pixel sealed again is this reader's own form still, and
    // reads to the changed image.
    const std::vector<l_uint8> changed = cases[2].make();
    TPix back(pixReadMem(changed.data(), changed.size()));
    ASSERT_NE(back, nullptr);
    l_int32 same = 1;
    pixEqual(back.get(), pix.get(), &same);
    EXPECT_EQ(same, 0);
    for (const int depth : {1, 32}) {
        SCOPED_TRACE(depth);
        TPix other = Patterned(depth, false);
        CPng otherPng;
        ASSERT_EQ(pixWriteMem(&otherPng.data, &otherPng.size, other.get(), IFF_PNG), 0);
        ExpectReadAsLibraryReads(otherPng.data, otherPng.size);
    }
}

} // namespace
