// The description of a device-independent bitmap as programs exchange it
// (on the clipboard, in bitmap files): the 40-byte information header
// followed by the colour table or the colour masks of its bit count.
#pragma once

#include "OxObj/Geometry.h"
#include "Win/Types.h"

#include <cstddef>
#include <vector>

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

constexpr DWORD BI_RGB = 0;

// The bytes of the colour table of a bit count: 8 for 1 bit per pixel, 64 for
// 4, 1024 for 8, none for 16, 24 and 32; another bit count is an internal error.
size_t GetColorTableSize(int bitsPerPixel);
// The bytes of the colour masks: 12 for 16 bits per pixel, none otherwise.
size_t GetColorMasksSize(int bitsPerPixel);

class CBitmapInfo {
public:
    // A bitmap of the size and bit count (1, 4, 8, 16, 24 or 32) with its
    // resolutions in pixels per metre, its rows bottom-up or top-down, no
    // compression; a grey colour table from white to black, or the 5-5-5
    // masks for 16 bits. An empty size or another bit count is an internal error.
    CBitmapInfo(OxObj::CSize size, int bitsPerPixel, LONG xPixelsPerMetre, LONG yPixelsPerMetre, bool bottomUp);
    // The same for a header of its own (its size field set to 40).
    explicit CBitmapInfo(const BITMAPINFOHEADER& header);

    BITMAPINFOHEADER GetHeader() const;
    // The header and what follows it, as one block of bytes.
    const std::vector<unsigned char>& GetBlock() const { return block; }
    size_t GetSize() const { return block.size(); }

private:
    void Build(const BITMAPINFOHEADER& header);

    std::vector<unsigned char> block;
};
