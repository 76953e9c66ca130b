// An 8-bit grey copy of a block image or of a host image, the form the text
// recogniser reads.
//
//   CGrayPixels::FromRecognizerImage  the rows a recognition block streams
//   CGrayPixels::FromImage            the rows of a host image's reader
//   CGrayPixels::KeepRegion           paints white what lies outside a region
//   CGrayPixels::ClearRegion          paints white what lies inside a region
//   CGrayPixels::EraseSpecks          paints white the small dark specks of
//                                     a textured zone
//   CGrayPixels::WithBorder           a copy inside a white border
//
// Black-and-white rows become 0 (black) and 255 (white); grey rows are
// copied; colour images are read through their grey rows, which every
// block image with a colour layer also offers.
#pragma once

#include <cstdint>
#include <vector>

#include "Host/Image.h"
#include "Host/Recognition.h"
#include "Host/Region.h"

namespace EngineHost {

class CGrayPixels {
public:
    // Reads the whole block image: grey when the image offers grey rows
    // (attribute 0x1), else black-and-white. A row of another length than
    // the image's row is an internal error ("GrayPixels").
    static CGrayPixels FromRecognizerImage(IRecognizerImage* image);
    // Reads a host image of any colour kind.
    static CGrayPixels FromImage(Image::IImage* image);

    // Pixels outside the region (in this image's coordinates) become white.
    void KeepRegion(const Image::IRegion& region);
    // Pixels inside the region (in this image's coordinates) become white.
    void ClearRegion(const Image::IRegion& region);
    // Every dark component (eight-connected, darker than the middle grey)
    // that lies wholly inside the rectangle, covers at most maxArea pixels
    // and spans at most maxExtent pixels either way becomes white: the
    // specks of a textured zone, which the recogniser would read as dots
    // and commas or take for parts of letters. Letters, larger than the
    // zone's limits, stay. Returns the number of specks erased.
    int EraseSpecks(const OxObj::CRect& rect, int maxArea, int maxExtent);
    // A copy with border white pixels added on every side (none for a
    // border below 1): pixel (x, y) becomes (x + border, y + border).
    CGrayPixels WithBorder(int border) const;

    int Width() const { return width; }
    int Height() const { return height; }
    const uint8_t* Data() const { return pixels.data(); }
    uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }

    CGrayPixels(int width, int height);

private:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // rows top first, 0 black, 255 white
};

} // namespace EngineHost
