// Bitmaps of the window library: pictures made from the bytes of bitmap
// resources, their size, the system's colours they may be mapped to, and
// their release.
#pragma once

#include "Tesk/WinUser.h"

using HBITMAP = void*;
using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) | (static_cast<COLORREF>(blue) << 16);
}
constexpr BYTE GetRValue(COLORREF colour) { return static_cast<BYTE>(colour); }
constexpr BYTE GetGValue(COLORREF colour) { return static_cast<BYTE>(colour >> 8); }
constexpr BYTE GetBValue(COLORREF colour) { return static_cast<BYTE>(colour >> 16); }

// System colours of windows and three-dimensional controls.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_3DLIGHT = 22;

// The current colour of a system colour index, from the desktop's palette;
// 0 for an index this library does not know.
DWORD GetSysColor(int index);

// How a bitmap is made from its resource bytes.
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
// The standard greys of three-dimensional pictures (128, 192 and 223 in red,
// green and blue) become the current shadow, face and light colours.
constexpr UINT LR_LOADMAP3DCOLORS = 0x1000;
// The picture keeps its own pixel format and alpha channel; without it the
// bitmap is device-dependent and every pixel is opaque.
constexpr UINT LR_CREATEDIBSECTION = 0x2000;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

// The header of a device-independent bitmap: rows bottom-up for a positive
// height, top-down for a negative one, each padded to four bytes.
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
// Pixels are colour values, not palette indexes.
constexpr UINT DIB_RGB_COLORS = 0;

// What GetObjectW answers for a bitmap made as a device-independent section
// (LR_CREATEDIBSECTION): its BITMAP and its own header.
struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    void* dshSection;
    DWORD dsOffset;
};

namespace Tesk {

// A bitmap made from the bytes of a bitmap resource (PNG or BMP data) as the
// flags say; null when the bytes hold no picture. Give it back with DeleteObject.
HBITMAP LoadBitmapData(const void* data, DWORD size, UINT flags);

} // namespace Tesk

// Fills a BITMAP with the width, height and bits per pixel of a bitmap of
// this library (bmBits stays null) and answers sizeof(BITMAP); a section given
// room for a DIBSECTION fills that and answers its size. A null buffer answers
// the size the object needs. 0 for another handle or a buffer smaller than a BITMAP.
int GetObjectW(void* object, int bufferSize, void* buffer);

// Copies scan lines of a bitmap of this library into bits, in the layout the
// header at info describes (its width, its height's sign for the row order and
// its bit count, 24 or 32 bits per pixel, blue-green-red order). The first
// line counts in that row order. The device context is not needed: null is
// taken. Answers the lines copied; 0 for another handle, a header that does not
// fit the bitmap or another bit count.
int GetDIBits(void* dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFOHEADER* info, UINT usage);

// Releases a bitmap of this library; FALSE for any other handle.
BOOL DeleteObject(void* object);
