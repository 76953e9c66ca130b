// Drawing tools of the program's owner-drawn windows: saving and restoring a
// painting context's clipping region, an owned region, image-list pictures
// placed by alignment flags and clipped to their area, filling around a
// hole, and translucent fills and gradients for hover effects.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "Tesk/OwnerDraw.h"

// A colour with opacity: the low three bytes are the colour (red, green,
// blue), the high byte the opacity, 0 (invisible) to 255 (opaque).
constexpr DWORD MakeAlphaColour(COLORREF colour, BYTE opacity) {
    return (colour & 0x00FFFFFF) | (static_cast<DWORD>(opacity) << 24);
}

// Saves the context's clipping region and restores it (or no clipping, when
// there was none) on destruction.
class CClipRegionSaver {
public:
    explicit CClipRegionSaver(HDC dc);
    ~CClipRegionSaver();
    CClipRegionSaver(const CClipRegionSaver&) = delete;
    CClipRegionSaver& operator=(const CClipRegionSaver&) = delete;

private:
    HDC dc;
    HRGN saved;
    bool hadClip = false;
};

// Owns one region.
class CRgnHolder {
public:
    CRgnHolder() = default;
    ~CRgnHolder();
    CRgnHolder(const CRgnHolder&) = delete;
    CRgnHolder& operator=(const CRgnHolder&) = delete;

    // Taking a region while holding one is an internal error.
    void Attach(HRGN region);
    // Gives the region up (the caller owns it) and holds none.
    HRGN Detach();
    // Deleting while holding none is an internal error.
    void Delete();
    HRGN Get() const { return region; }

private:
    HRGN region = nullptr;
};

// Draws the picture aligned in the area (AlignRect flags) and, without
// AR_NOCLIP, clipped to it; placed and visible (when given) receive the
// placed rectangle and the part of the picture that shows. Disabled draws
// the embossed grey form. False when nothing could be drawn.
bool DrawImageListAligned(HDC dc, HIMAGELIST list, int index, const OxObj::CRect& area, OxObj::CRect& placed,
                          UINT flags, bool disabled = false, OxObj::CRect* visible = nullptr);
// Fills the parts of the rectangle outside the hole with the colour.
void FillOutsideRect(HDC dc, const OxObj::CRect& rect, const OxObj::CRect& hole, COLORREF colour);
// Fills the rectangle with the colour blended over what is there.
void AlphaFillRect(HDC dc, const OxObj::CRect& rect, DWORD alphaColour);
// Fills the rectangle from the start colour to the end colour (both with
// opacity): direction 0 left to right, 1 top to bottom (any other is an
// internal error). Equal colours form one band, each filled once.
void GradientFillRect(HDC dc, const OxObj::CRect& rect, DWORD startColour, DWORD endColour, int direction);
// The bands of such a gradient: each one's first position and colour.
struct CGradientBand {
    int First;
    DWORD Colour;
};
OxObj::CArray<CGradientBand> GetGradientBands(int length, DWORD startColour, DWORD endColour);
