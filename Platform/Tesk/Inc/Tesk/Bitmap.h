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

namespace Tesk {

// A bitmap made from the bytes of a bitmap resource (PNG or BMP data) as the
// flags say; null when the bytes hold no picture. Give it back with DeleteObject.
HBITMAP LoadBitmapData(const void* data, DWORD size, UINT flags);

} // namespace Tesk

// Fills a BITMAP with the width, height and bits per pixel of a bitmap of
// this library (bmBits stays null) and answers sizeof(BITMAP); 0 for another
// handle or a buffer smaller than a BITMAP.
int GetObjectW(void* object, int bufferSize, void* buffer);

// Releases a bitmap of this library; FALSE for any other handle.
BOOL DeleteObject(void* object);
