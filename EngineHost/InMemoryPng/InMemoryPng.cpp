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
//
// The program exports pixReadMem too: data in the very form the grey writer
// makes is read here, to the image Leptonica's reader gives for it; any
// other data, and such data whose checksums fail, goes to Leptonica's reader.
#include <dlfcn.h>
#include <zlib.h>

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using TWriteMem = l_ok(l_uint8**, size_t*, PIX*, l_int32);
using TReadMem = PIX*(const l_uint8*, size_t);

// Leptonica's own writer (the next definition after this program's); null
// where Leptonica is not loaded.
TWriteMem* LibraryWriteMem() {
    static TWriteMem* const writeMem = reinterpret_cast<TWriteMem*>(::dlsym(RTLD_NEXT, "pixWriteMem"));
    return writeMem;
}

// Leptonica's own reader, as its writer.
TReadMem* LibraryReadMem() {
    static TReadMem* const readMem = reinterpret_cast<TReadMem*>(::dlsym(RTLD_NEXT, "pixReadMem"));
    return readMem;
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

l_uint32 GetWord(const l_uint8* at) {
    return (static_cast<l_uint32>(at[0]) << 24) | (static_cast<l_uint32>(at[1]) << 16) |
           (static_cast<l_uint32>(at[2]) << 8) | static_cast<l_uint32>(at[3]);
}

// A chunk of PNG data read in place.
struct CChunk {
    const l_uint8* type = nullptr;
    const l_uint8* data = nullptr;
    size_t length = 0;
};

// The chunk at at (bytes left before the end): false where it runs past the
// end or its CRC does not match.
bool ReadChunk(const l_uint8*& at, size_t& left, CChunk& chunk) {
    if (left < chunkFrame) {
        return false;
    }
    const size_t length = GetWord(at);
    if (length > left - chunkFrame) {
        return false;
    }
    const uLong crc = crc32(crc32(0, nullptr, 0), at + 4, static_cast<uInt>(length + 4));
    if (GetWord(at + 8 + length) != static_cast<l_uint32>(crc)) {
        return false;
    }
    chunk.type = at + 4;
    chunk.data = at + 8;
    chunk.length = length;
    at += chunkFrame + length;
    left -= chunkFrame + length;
    return true;
}

bool IsType(const CChunk& chunk, const char* type) { return std::memcmp(chunk.type, type, 4) == 0; }

// The rows of a zlib stream of stored deflate blocks (filter bytes and all)
// into raw: false where the stream holds any other block, runs past its end
// or its Adler-32 does not match.
bool ReadStoredStream(const CChunk& chunk, std::vector<l_uint8>& raw) {
    const l_uint8* at = chunk.data;
    size_t left = chunk.length;
    // deflate with a window of at most 32K, no preset dictionary
    if (left < 2 || (at[0] & 0x0f) != 8 || (at[0] >> 4) > 7 || (at[1] & 0x20) != 0 ||
        ((at[0] << 8) | at[1]) % 31 != 0) {
        return false;
    }
    at += 2;
    left -= 2;
    raw.clear();
    bool last = false;
    while (!last) {
        if (left < 5 || (at[0] & ~1u) != 0) {
            return false;
        }
        last = (at[0] & 1) != 0;
        const size_t length = at[1] | (at[2] << 8);
        if ((length ^ (at[3] | (at[4] << 8))) != 0xffff || length > left - 5) {
            return false;
        }
        raw.insert(raw.end(), at + 5, at + 5 + length);
        at += 5 + length;
        left -= 5 + length;
    }
    return left == 4 && GetWord(at) == static_cast<l_uint32>(adler32(adler32(0, nullptr, 0), raw.data(),
                                                                     static_cast<uInt>(raw.size())));
}

// An image in the form WriteStoredGrey writes (eight-bit grey, rows
// unfiltered in stored blocks, its resolution in metres where it has one) as
// Leptonica reads it; null for any other data, which Leptonica reads.
PIX* ReadStoredGrey(const l_uint8* data, size_t size) {
    if (data == nullptr || size < sizeof pngSignature || std::memcmp(data, pngSignature, sizeof pngSignature) != 0) {
        return nullptr;
    }
    const l_uint8* at = data + sizeof pngSignature;
    size_t left = size - sizeof pngSignature;
    CChunk header;
    const l_uint8 headerTail[] = {8, 0, 0, 0, 0};
    if (!ReadChunk(at, left, header) || !IsType(header, "IHDR") || header.length != 13 ||
        std::memcmp(header.data + 8, headerTail, sizeof headerTail) != 0) {
        return nullptr;
    }
    const l_uint32 width = GetWord(header.data);
    const l_uint32 height = GetWord(header.data + 4);
    if (width == 0 || height == 0 || width >= largestStoredSide || height >= largestStoredSide) {
        return nullptr;
    }
    CChunk chunk;
    if (!ReadChunk(at, left, chunk)) {
        return nullptr;
    }
    l_int32 xRes = 0;
    l_int32 yRes = 0;
    if (IsType(chunk, "pHYs")) {
        if (chunk.length != 9 || chunk.data[8] != 1) {
            return nullptr;
        }
        xRes = static_cast<l_int32>(GetWord(chunk.data) / inchesPerMetre + 0.5);
        yRes = static_cast<l_int32>(GetWord(chunk.data + 4) / inchesPerMetre + 0.5);
        if (!ReadChunk(at, left, chunk)) {
            return nullptr;
        }
    }
    std::vector<l_uint8> raw;
    CChunk end;
    if (!IsType(chunk, "IDAT") || !ReadStoredStream(chunk, raw) || !ReadChunk(at, left, end) || !IsType(end, "IEND") ||
        end.length != 0 || left != 0 || raw.size() != static_cast<size_t>(width + 1) * height) {
        return nullptr;
    }
    for (l_uint32 y = 0; y < height; y++) {
        if (raw[static_cast<size_t>(y) * (width + 1)] != 0) {
            return nullptr;
        }
    }
    PIX* pix = pixCreate(static_cast<l_int32>(width), static_cast<l_int32>(height), 8);
    if (pix == nullptr) {
        return nullptr;
    }
    l_uint32* rows = pixGetData(pix);
    const l_int32 wordsPerRow = pixGetWpl(pix);
    for (l_uint32 y = 0; y < height; y++) {
        const l_uint8* source = raw.data() + static_cast<size_t>(y) * (width + 1) + 1;
        l_uint32* target = rows + static_cast<size_t>(y) * wordsPerRow;
        l_uint32 x = 0;
        for (; x + 4 <= width; x += 4) {
            *target++ = GetWord(source + x);
        }
        for (; x < width; x++) {
            SET_DATA_BYTE(rows + static_cast<size_t>(y) * wordsPerRow, x, source[x]);
        }
    }
    pixSetResolution(pix, xRes, yRes);
    pixSetInputFormat(pix, IFF_PNG);
    return pix;
}

} // namespace

extern "C" {

// The word images written above are read back at once: their stored rows are copied straight into the image instead of
// going through libpng, zlib and Leptonica's pixel by pixel copy. Any other
// data goes to Leptonica's reader.
__attribute__((visibility("default"))) PIX* pixReadMem(const l_uint8* data, size_t size) {
    if (PIX* pix = ReadStoredGrey(data, size)) {
        return pix;
    }
    TReadMem* const readMem = LibraryReadMem();
    return readMem == nullptr ? nullptr : readMem(data, size);
}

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
