// The description of a device-independent bitmap as programs exchange it
// (on the clipboard, in bitmap files): the 40-byte information header
// followed by the colour table or the colour masks of its bit count.
#pragma once

#include "OxObj/Geometry.h"
#include "Tesk/Bitmap.h"
#include "Win/Types.h"

#include <cstddef>
#include <vector>


// The bytes of the colour table of a bit count: 8 for 1 bit per pixel, 64 for
// 4, 1024 for 8, none for 16, 24 and 32; another bit count is an internal error.
size_t GetColorTableSize(int bitsPerPixel);
// The bytes of the colour masks: 12 for 16 bits per pixel, none otherwise.
size_t GetColorMasksSize(int bitsPerPixel);

// The header that describes a bitmap of the window library: a section's own
// header, or for a plain bitmap its size, planes and bit count with zero
// compression and resolutions. Another handle raises ERR_NO_GDI_RESOURCE.
BITMAPINFOHEADER GetBitmapInfoHeader(HBITMAP bitmap);
// Copies lineCount scan lines from firstLine on into pixels, in the
// device-independent layout of the bitmap's own bit count, bottom-up or
// top-down. A handle that is no bitmap or an unsupported bit count is an
// internal error; a read that copies fewer lines raises ERR_NO_GDI_RESOURCE.
void ReadBitmapBits(HBITMAP bitmap, int firstLine, int lineCount, void* pixels, bool bottomUp);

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
