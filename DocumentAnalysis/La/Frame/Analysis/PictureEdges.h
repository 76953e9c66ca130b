// The edges of a picture read again on the page's own grey or colour image.
// The analysis image is black and white: the light parts of a photograph (a
// pale sky, a light foreground, a soft border) turn white there, so the
// picture found on it stops short of them, and the strip it left out is read
// as text. On the page's grey or colour image that strip is still darker than
// paper almost everywhere, which text lines never are.
#pragma once

#include <vector>

#include "Host/ImageDocument.h"
#include "OxObj/Geometry.h"

class CPictureEdges {
public:
    // The page's grey or colour image of the document, when it has one.
    explicit CPictureEdges(Image::IImageDocument* document);

    // Whether the page has an image the edges can be read on.
    bool CanRead() const { return image != nullptr; }
    // rect (page pixels) grown over each strip next to it that is picture,
    // by at most an inch a side, within the page.
    OxObj::CRect Grown(const OxObj::CRect& rect) const;

private:
    // The lightness of the pixels of band, row by row (0 black, 255 white).
    struct CBand {
        OxObj::CRect rect;
        std::vector<unsigned char> pixels;
        unsigned char At(int x, int y) const {
            return pixels[static_cast<size_t>(y - rect.top) * rect.Width() + (x - rect.left)];
        }
    };

    CBand Read(const OxObj::CRect& band) const;
    // Whether the band's row at (or its column at, unless row) is picture from `from` to `to`.
    static bool IsPictureStrip(const CBand& band, bool row, int at, int from, int to);

    Image::IImage* image = nullptr;
    int width = 0;
    int height = 0;
    int reach = 0;
};
