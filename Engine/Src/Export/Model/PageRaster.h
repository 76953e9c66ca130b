// The pixels of a page image in one buffer, top row first: grey (one byte a
// pixel, 0 black) or colour (red, green, blue), for the PDF and picture
// writers.
#pragma once

#include <string>
#include <vector>

#include "Host/Image.h"
#include "OxObj/Geometry.h"

namespace Engine::Export {

class CPageRaster {
public:
    // The image's pixels; a black-and-white image becomes grey 0/255 and
    // remembers that it was black-and-white.
    static CPageRaster Read(Image::IImage* image);

    int Width() const { return width; }
    int Height() const { return height; }
    int Channels() const { return channels; }
    bool IsBlackWhite() const { return blackWhite; }
    const std::vector<unsigned char>& Pixels() const { return pixels; }

    // The grey of the pixel at (x, y), the mean of its channels (0 black); a
    // place outside the image is white. Inline, as the word measures of the
    // export (bold, italic) read it for every pixel of every word.
    int GreyAt(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) {
            return 255;
        }
        const unsigned char* pixel = pixels.data() + (static_cast<size_t>(y) * width + x) * channels;
        return channels == 1 ? pixel[0] : (pixel[0] + pixel[1] + pixel[2]) / 3;
    }
    // The greys of count pixels of row y from x = left on, as GreyAt gives
    // them (a place outside the image white), into into[0 .. count): one
    // row's pixels read in a run rather than each checked and found alone.
    void GreyRow(int y, int left, int count, unsigned char* into) const;
    // Whether the pixel at (x, y) is dark (below the middle grey); a place
    // outside the image is not.
    bool IsDark(int x, int y) const { return GreyAt(x, y) < 128; }
    // Whether the pixel at (x, y) holds ink, however light (below three
    // quarters of white): a thin grey rule renders lighter than the middle grey.
    bool IsInked(int x, int y) const { return GreyAt(x, y) < 192; }
    // The colour that covers most of rect (a cell's shading under its text)
    // as "RRGGBB"; empty when that is near white, when no colour covers most
    // of it, or when the image is black-and-white (its shading is dots).
    std::string FillOf(const OxObj::CRect& rect) const;
    // Paints the part inside rect (clipped to the image) black.
    void Blacken(const OxObj::CRect& rect);
    // The same pixels in colour (a grey or black-and-white image's grey in
    // all three channels).
    CPageRaster InColour() const;
    // The pixel at (x, y) as red, green, blue, and set from them (a grey
    // image takes their mean); the place must lie inside the image.
    void GetColour(int x, int y, unsigned char rgb[3]) const;
    void SetColour(int x, int y, const unsigned char rgb[3]);
    // The part inside rect (clipped to the image).
    CPageRaster Crop(const OxObj::CRect& rect) const;
    // The image resized by numerator/denominator (< 1), each pixel the mean of
    // the pixels it covers.
    CPageRaster Reduced(int numerator, int denominator) const;
    // Rows of one bit a pixel (1 white), each row padded to a byte: the form
    // of a black-and-white PDF image.
    std::string PackedBits() const;

private:
    int width = 0;
    int height = 0;
    int channels = 1;
    bool blackWhite = false;
    std::vector<unsigned char> pixels;
};

} // namespace Engine::Export
