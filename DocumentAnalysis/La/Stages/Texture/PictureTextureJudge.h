#pragma once

// Whether a texture zone is the tone of a picture rather than noise or a tint laid
// behind text. Two kinds of picture binarise into specks that the texture search
// outlines and erases:
// - a continuous-tone photograph: its mid tones break into irregular specks on the
//   black-and-white image, but on the page's grey or colour image the zone is
//   smooth (little spread of the pixels within a small square) and darker than the
//   paper almost everywhere;
// - a halftone: its light tones are tiny separate dots on a regular screen, each
//   dot nearly the same distance from its nearest neighbour, as scattered noise or
//   the grain of a photograph never are.
// A screen behind a paragraph is a regular screen too: whether a zone carries text
// is for the picture stage to judge, from the text lines left in it once erased.

#include "Core/RunLength/RLEImageBody.h"
#include "Export/RectangularArea.h"
#include "Host/Image.h"

class CPictureTextureJudge {
public:
    // image: the binarised image the zones were found on (not yet erased); tones:
    // the page's grey or colour image over the same page, or null when the page has
    // none; resolution: pixels an inch of image.
    CPictureTextureJudge(const CRLEImageBody& image, Image::IImage* tones, int resolution);

    // Whether the zone (image coordinates) with its speck limits is a photograph
    // or a halftone's dot screen.
    bool IsPictureTexture(const CRectangularArea& zone, int maxArea, int maxExtent) const;
    // The zone is smooth and darker than paper on the tone image (false without one).
    bool IsPhotograph(const CRectangularArea& zone) const;
    // Whether the page has a grey or colour image to read the tones on.
    bool HasTones() const { return tones != nullptr; }
    // The zone's specks (components within the limits) stand on a regular screen.
    bool IsDotScreen(const CRectangularArea& zone, int maxArea, int maxExtent) const;

private:
    const CRLEImageBody& image;
    Image::IImage* tones = nullptr;
    int resolution;
    // The lightness of the page's paper on the tone image, -1 until measured.
    mutable int paper = -1;

    int PaperLightness() const;
    // Whether every pixel of every row read (one row in a 25th of an inch) is
    // black or white on the tone image.
    bool OnlyBlackAndWhite() const;
    // The lightness of each pixel of rect (tone image coordinates), row by row.
    std::vector<unsigned char> ReadTones(const OxObj::CRect& rect) const;
};
