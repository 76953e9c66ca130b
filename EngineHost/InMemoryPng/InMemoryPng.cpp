// PNG images written to memory are stored without compression.
//
// Tesseract keeps the image of every word it hands to its line recogniser as
// a PNG written to memory with Leptonica's pixWriteMem, and reads it back at
// once. Leptonica writes it at zlib's default level, and the cropped images
// carry no level of their own, so deflating images that live for a few
// milliseconds took more time than reading them back several times over
// (about a twelfth of a conversion's processor time went into zlib and
// libpng). PNG is lossless at every level: the stored images read back to the
// same pixels and only take more memory while they live.
//
// The program exports pixWriteMem ahead of Leptonica's. A PNG write of an
// image that names no compression of its own is made at level 0: a grey
// image (eight bits, no colormap; the line images of a grey scan) is written
// here, its rows unfiltered in stored blocks (libpng, even at level 0, tries
// each of its five row filters on every row of such an image, about 2 % of a
// conversion); any other goes on to Leptonica's own writer, found with
// RTLD_NEXT, at level 0. Every other write goes there unchanged. Files on
// disk are written through Leptonica's file writers, which do not pass
// through here.
#include <dlfcn.h>
#include <zlib.h>

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using TWriteMem = l_ok(l_uint8**, size_t*, PIX*, l_int32);

// Leptonica's own writer (the next definition after this program's); null
// where Leptonica is not loaded.
TWriteMem* LibraryWriteMem() {
    static TWriteMem* const writeMem = reinterpret_cast<TWriteMem*>(::dlsym(RTLD_NEXT, "pixWriteMem"));
    return writeMem;
}

// zlib's level that stores the data as it is.
const l_int32 storedLevel = 0;

// The side of the largest grey image written here: its rows, filter bytes
// and all, stay far within what zlib's checksums take in one call.
const l_int32 largestStoredSide = 16384;
// The largest stored deflate block.
const size_t storedBlockBytes = 65535;
// The PNG signature, and what a chunk adds to its data: length, type, CRC.
const l_uint8 pngSignature[] = {137, 80, 78, 71, 13, 10, 26, 10};
const size_t chunkFrame = 12;
// Leptonica's pixels per metre for a resolution in pixels per inch.
const double inchesPerMetre = 39.37;

l_uint8* PutWord(l_uint8* at, l_uint32 value) {
    at[0] = static_cast<l_uint8>(value >> 24);
    at[1] = static_cast<l_uint8>(value >> 16);
    at[2] = static_cast<l_uint8>(value >> 8);
    at[3] = static_cast<l_uint8>(value);
    return at + 4;
}

// Frames the data already at start + 8 (length bytes of it) as a chunk of the
// type; returns where the next chunk starts.
l_uint8* FrameChunk(l_uint8* start, const char* type, size_t length) {
    PutWord(start, static_cast<l_uint32>(length));
    std::memcpy(start + 4, type, 4);
    const uLong crc = crc32(crc32(0, nullptr, 0), start + 4, static_cast<uInt>(length + 4));
    return PutWord(start + 8 + length, static_cast<l_uint32>(crc));
}

// An eight-bit grey image as a PNG: rows unfiltered, in stored deflate blocks,
// with the image's resolution where it has one (as Leptonica writes it, and
// reads it back). False when memory runs out.
bool WriteStoredGrey(l_uint8** data, size_t* size, PIX* pix) {
    const l_uint32 width = pixGetWidth(pix);
    const l_uint32 height = pixGetHeight(pix);
    const size_t raw = static_cast<size_t>(width + 1) * height; // a filter byte a row
    const size_t blocks = raw == 0 ? 1 : (raw + storedBlockBytes - 1) / storedBlockBytes;
    const size_t stream = 2 + raw + 5 * blocks + 4; // zlib header, blocks, Adler-32
    const bool resolved = pixGetXRes(pix) > 0 && pixGetYRes(pix) > 0;
    const size_t total = sizeof pngSignature + (chunkFrame + 13) + (resolved ? chunkFrame + 9 : 0) +
                         (chunkFrame + stream) + chunkFrame;
    auto* bytes = static_cast<l_uint8*>(std::malloc(total));
    if (bytes == nullptr) {
        return false;
    }
    l_uint8* at = bytes;
    std::memcpy(at, pngSignature, sizeof pngSignature);
    at += sizeof pngSignature;
    l_uint8* header = at + 8;
    header = PutWord(PutWord(header, width), height);
    const l_uint8 headerTail[] = {8, 0, 0, 0, 0}; // depth 8, grey, deflate, no filter method, no interlace
    std::memcpy(header, headerTail, sizeof headerTail);
    at = FrameChunk(at, "IHDR", 13);
    if (resolved) {
        l_uint8* physical = at + 8;
        physical = PutWord(physical, static_cast<l_uint32>(inchesPerMetre * pixGetXRes(pix) + 0.5));
        physical = PutWord(physical, static_cast<l_uint32>(inchesPerMetre * pixGetYRes(pix) + 0.5));
        *physical = 1; // the unit is the metre
        at = FrameChunk(at, "pHYs", 9);
    }
    // The rows as PNG filters them, each behind its filter byte (none).
    std::vector<l_uint8> filtered(raw);
    const l_uint32* rows = pixGetData(pix);
    const l_int32 wordsPerRow = pixGetWpl(pix);
    for (l_uint32 y = 0; y < height; y++) {
        const l_uint32* source = rows + static_cast<size_t>(y) * wordsPerRow;
        l_uint8* target = filtered.data() + static_cast<size_t>(y) * (width + 1);
        target[0] = 0;
        for (l_uint32 x = 0; x < width; x++) {
            target[1 + x] = static_cast<l_uint8>(GET_DATA_BYTE(source, x));
        }
    }
    l_uint8* out = at + 8;
    *out++ = 0x78; // deflate, 32K window
    *out++ = 0x01; // no preset dictionary, fastest
    for (size_t block = 0; block < blocks; block++) {
        const size_t first = block * storedBlockBytes;
        const size_t length = std::min(storedBlockBytes, raw - first);
        *out++ = block + 1 == blocks ? 1 : 0; // stored; the last block
        *out++ = static_cast<l_uint8>(length);
        *out++ = static_cast<l_uint8>(length >> 8);
        *out++ = static_cast<l_uint8>(~length);
        *out++ = static_cast<l_uint8>(~length >> 8);
        std::memcpy(out, filtered.data() + first, length);
        out += length;
    }
    const uLong adler = adler32(adler32(0, nullptr, 0), filtered.data(), static_cast<uInt>(raw));
    out = PutWord(out, static_cast<l_uint32>(adler));
    at = FrameChunk(at, "IDAT", static_cast<size_t>(out - (at + 8)));
    at = FrameChunk(at, "IEND", 0);
    *data = bytes;
    *size = static_cast<size_t>(at - bytes);
    return true;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) l_ok pixWriteMem(l_uint8** data, size_t* size, PIX* pix, l_int32 format) {
    TWriteMem* const writeMem = LibraryWriteMem();
    if (writeMem == nullptr) {
        return 1;
    }
    // The special field holds a chosen zlib level (and other writers' hints):
    // an image that sets it keeps the caller's choice.
    if (format != IFF_PNG || pix == nullptr || pix->special != 0) {
        return writeMem(data, size, pix, format);
    }
    if (pixGetDepth(pix) == 8 && pixGetColormap(pix) == nullptr && pixGetWidth(pix) < largestStoredSide &&
        pixGetHeight(pix) < largestStoredSide) {
        return WriteStoredGrey(data, size, pix) ? 0 : 1;
    }
    // The level is lent to the image for this write only. The image is the
    // caller's own for the call (Tesseract's is the word image it has just
    // cut), so no other write sees the lent level.
    pixSetZlibCompression(pix, storedLevel);
    const l_ok result = writeMem(data, size, pix, format);
    pixSetSpecial(pix, 0);
    return result;
}

} // extern "C"
