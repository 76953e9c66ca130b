// The Flate packing of the PDF writers' streams: what it packs unpacks to
// the same bytes, and a packed page image keeps no more memory than it needs.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>

#include "Export/Pdf/PdfStreams.h"

namespace EngineTesting {

namespace {

std::string Unpacked(const std::string& packed, size_t size) {
    std::string data(size, '\0');
    uLongf length = static_cast<uLongf>(size);
    if (uncompress(reinterpret_cast<Bytef*>(data.data()), &length, reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK) {
        return "(not a Flate stream)";
    }
    data.resize(length);
    return data;
}

// A grey page of the size: white, with rows of dark "text" and noise.
std::string GreyPage(int width, int height) {
    std::string pixels(static_cast<size_t>(width) * height, '\xff');
    unsigned seed = 12345;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            seed = seed * 1103515245u + 12345u;
            if ((y / 40) % 2 == 1 && (seed >> 16) % 3 == 0) {
                pixels[static_cast<size_t>(y) * width + x] = static_cast<char>((seed >> 8) & 0x3f);
            }
        }
    }
    return pixels;
}

} // namespace

TEST(PdfStreams, PackedDataUnpacksToTheSameBytes) {
    const struct {
        const char* name;
        std::string data;
    } cases[] = {
            {"empty", std::string()},
            {"one byte", std::string("x")},
            {"text", std::string("BT /F1 12 Tf 72 712 Td (Hello) Tj ET\n")},
            // Larger than the packer's output steps, many times over.
            {"grey page", GreyPage(1275, 1650)},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const std::string packed = Engine::Export::CPdfStreams::Packed(item.data);
        EXPECT_EQ(Unpacked(packed, item.data.size()), item.data);
    }
}

TEST(PdfStreams, APackedPageImageHoldsLittleMoreThanItsBytes) {
    // A page image's pixels pack to a small part of their size; the packed
    // page is kept until it is written, so the room its packing needed must
    // not stay with it.
    const std::string pixels = GreyPage(2550, 3300);
    const std::string packed = Engine::Export::CPdfStreams::Packed(pixels);
    ASSERT_LT(packed.size(), pixels.size() / 4);
    EXPECT_LE(packed.capacity(), packed.size() + packed.size() / 8 + 64);
}

} // namespace EngineTesting
