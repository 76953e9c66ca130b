// An 8-bit grey copy of a block image or of a host image, the form the text
// recogniser reads.
//
//   CGrayPixels::FromRecognizerImage  the rows a recognition block streams
//   CGrayPixels::FromImage            the rows of a host image's reader
//   CGrayPixels::KeepRegion           paints white what lies outside a region
//   CGrayPixels::ClearRegion          paints white what lies inside a region
//   CGrayPixels::ClearRect            paints white what lies inside a rectangle
//   CGrayPixels::EraseSpecks          paints white the small dark specks of
//                                     a textured zone
//   CGrayPixels::EraseNoise           paints white the specks and dust far
//                                     smaller than the image's letters
//   CGrayPixels::WithBorder           a copy inside a white border
//   CGrayPixels::Shrunk               a copy made smaller by a whole factor
//
// Black-and-white rows become 0 (black) and 255 (white); grey rows are
// copied; colour images are read through their grey rows, which every
// block image with a colour layer also offers.
//
// The pixels may be a window of the image they were read from (a block's
// rectangle on a whole page): every rectangle and region given is in the
// image's coordinates, and Left() and Top() place the window's first pixel
// there. Data() and Row() are the window's own rows.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "Host/Image.h"
#include "Host/Recognition.h"
#include "Host/Region.h"

namespace EngineHost {

class CGrayPixels {
public:
    // Reads the whole block image: grey when the image offers grey rows
    // (attribute 0x1) and grey is wanted, else black-and-white. A row of
    // another length than the image's row is an internal error ("GrayPixels").
    static CGrayPixels FromRecognizerImage(IRecognizerImage* image, bool greyWanted = true);
    // The same for the window of the image within the rectangle (clipped
    // to the image; empty when nothing of it lies there), read straight into
    // a white border of border pixels on every side (none below 1): the
    // pixels WithBorder(border) gives of the window, without a second copy.
    static CGrayPixels FromRecognizerImage(IRecognizerImage* image, bool greyWanted, const OxObj::CRect& window,
                                           int border = 0);
    // Reads a host image of any colour kind.
    static CGrayPixels FromImage(Image::IImage* image);

    // Pixels outside the region (in this image's coordinates) become white.
    void KeepRegion(const Image::IRegion& region);
    // Pixels inside the region (in this image's coordinates) become white.
    void ClearRegion(const Image::IRegion& region);
    // Pixels inside the rectangle (clipped to the image) become white.
    void ClearRect(const OxObj::CRect& rect);
    // Every dark component (eight-connected, darker than the middle grey)
    // that lies wholly inside the rectangle, covers at most maxArea pixels
    // and spans at most maxExtent pixels either way becomes white: the
    // specks of a textured zone, which the recogniser would read as dots
    // and commas or take for parts of letters. Letters, larger than the
    // zone's limits, stay. Returns the number of specks erased.
    int EraseSpecks(const OxObj::CRect& rect, int maxArea, int maxExtent);
    // Every dark component that spans less than an eighth of the middle
    // height of the image's letters (its components at least a fiftieth of
    // an inch high at the resolution) becomes white: the specks, dust and
    // dirt of a scan, which the recogniser reads as periods between words
    // ("to.the") or after them. A period or the dot of an i of the letters'
    // size is larger and stays. Returns the number of components erased.
    int EraseNoise(int resolution);
    // A copy with border white pixels added on every side (none for a
    // border below 1): pixel (x, y) becomes (x + border, y + border), and
    // the copy's Left() and Top() lie border pixels further out.
    CGrayPixels WithBorder(int border) const;
    // A copy factor times smaller either way (the copy as it is for a factor
    // below 2), each of its pixels the mean of the factor x factor pixels it
    // stands for; pixels left over at the right and bottom edges are dropped.
    CGrayPixels Shrunk(int factor) const;
    // Whether three squares of tile x tile pixels side by side (on a grid
    // from the window's first pixel) are each at least three fifths ink
    // (darker than the middle grey): a dark ground that light letters may
    // stand on. False for a tile below 1 pixel.
    bool HoldsDarkGround(int tile) const;

    int Width() const { return width; }
    int Height() const { return height; }
    // Where the window's first pixel lies in the image it was read from.
    int Left() const { return left; }
    int Top() const { return top; }
    // The size of the image the window was read from.
    int ImageWidth() const { return imageWidth; }
    int ImageHeight() const { return imageHeight; }
    // The pixel at (x, y) of the image read from; white outside the window.
    uint8_t At(int x, int y) const;
    const uint8_t* Data() const { return pixels.data(); }
    uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }

    CGrayPixels(int width, int height);

private:
    // One eight-connected dark component: its pixels, its bounds, and
    // whether it lies wholly inside the zone it was found in.
    struct CComponent {
        std::vector<std::pair<int, int>> pixels;
        OxObj::CRect bounds;
        bool inside = true;
    };
    // One dark component's bounds and number of pixels.
    struct CComponentSize {
        OxObj::CRect bounds;
        int area = 0;
    };
    // Every dark component of the image, in the order a walk over the
    // rows meets them: the same components ForEachComponent follows pixel
    // by pixel, found from the rows' dark runs.
    std::vector<CComponentSize> ComponentSizes() const;
    // Visits each dark component that starts inside the rectangle.
    void ForEachComponent(const OxObj::CRect& rect, const std::function<void(const CComponent&)>& visit) const;
    // Paints white the components wholly inside the rectangle of at most
    // maxArea pixels and maxExtent pixels either way; returns their number.
    int EraseSmall(const OxObj::CRect& rect, int maxArea, int maxExtent);

    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    std::vector<uint8_t> pixels; // rows top first, 0 black, 255 white
};

} // namespace EngineHost
