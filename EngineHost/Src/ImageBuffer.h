// The pixels of a host image in memory: one byte per pixel for
// black-and-white (1 black, 0 white) and grey (0 black, 255 white), three
// (blue, green, red) for colour. Every image operation of the host works here.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "Host/ImageTypes.h"

namespace EngineHost {

// An allocator whose bytes made without a value are left as they are: a
// buffer that is written whole is not cleared first (a page image is tens of
// megabytes).
template <class T>
struct CUnclearedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = CUnclearedAllocator<U>;
    };
    CUnclearedAllocator() = default;
    template <class U>
    CUnclearedAllocator(const CUnclearedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};

class CImageBuffer {
public:
    CImageBuffer() = default;
    // A white image; the size must not be negative and the kind 0, 1 or 2
    // (internal error "ImageBuffer" otherwise).
    CImageBuffer(int colorKind, int width, int height, int xResolution, int yResolution);
    // An image of the size whose pixels are not set: for a caller that
    // writes every pixel before any is read.
    static CImageBuffer Unset(int colorKind, int width, int height, int xResolution, int yResolution);

    int ColorKind() const { return colorKind; }
    int Width() const { return width; }
    int Height() const { return height; }
    int XResolution() const { return xResolution; }
    int YResolution() const { return yResolution; }
    void SetResolution(int x, int y) {
        xResolution = x;
        yResolution = y;
    }
    int BytesPerPixel() const { return colorKind == Image::CK_Color ? 3 : 1; }
    BYTE* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width * BytesPerPixel(); }
    const BYTE* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width * BytesPerPixel(); }
    // Same kind, size, resolution and pixels.
    bool operator==(const CImageBuffer& other) const {
        return colorKind == other.colorKind && width == other.width && height == other.height &&
               xResolution == other.xResolution && yResolution == other.yResolution && pixels == other.pixels;
    }
    // Counts the writes through row writers, so that images made from this
    // one know when to be made again.
    void MarkChanged() { changes++; }
    uint64_t Changes() const { return changes; }

    // 0 black .. 255 white, whatever the kind.
    int Luma(int x, int y) const;
    bool IsBlack(int x, int y) const { return Luma(x, y) < 128; }
    // Paints one pixel with a colour value (black-and-white: black when dark).
    void Paint(int x, int y, const Image::CColorValue& color);
    // Copies one pixel from an image of the same kind.
    void CopyPixel(int x, int y, const CImageBuffer& from, int fromX, int fromY);

    CImageBuffer ConvertedTo(int kind) const;
    // The pixels of an image of the same size inside rect (clipped to the
    // image), converted to this image's kind as ConvertedTo converts them.
    void CopyConverted(const CImageBuffer& from, const OxObj::CRect& rect);
    // Paints every pixel inside rect (clipped to the image) as Paint does.
    void Fill(const OxObj::CRect& rect, const Image::CColorValue& color);
    CImageBuffer Binarized(int threshold) const;
    // The grey level below which the pixels inside rects are ink on a
    // black-and-white form of this grey or colour image (see the source).
    int InkThreshold(const std::vector<OxObj::CRect>& rects) const;
    CImageBuffer Inverted() const;
    // Turned by quarter turns (Image::TRotationCode).
    CImageBuffer Rotated(int rotationCode) const;
    // The part inside rect (clipped to the image).
    CImageBuffer Cropped(const OxObj::CRect& rect) const;
    // Resized by n/d; resolution scaled alike. Reducing averages grey and
    // colour and keeps any black of black-and-white.
    CImageBuffer Scaled(int numerator, int denominator) const;

    // The black runs of row y of a black-and-white image, ended by the terminator.
    void GetRuns(int y, std::vector<Image::CRLEPair>& runs) const;
    // Sets row y of a black-and-white image from runs (terminator or count ends them).
    void SetRuns(int y, const Image::CRLEPair* runs, int count);

    // Calls visit(x, y) for each pixel of the rectangle that lies inside the image.
    template <typename Visit>
    void ForEachPixelIn(const OxObj::CRect& rect, Visit visit) const {
        OxObj::CRect clipped;
        if (!clipped.Intersect(rect, OxObj::CRect(0, 0, width, height))) {
            return;
        }
        for (int y = clipped.top; y < clipped.bottom; y++) {
            for (int x = clipped.left; x < clipped.right; x++) {
                visit(x, y);
            }
        }
    }

private:
    int colorKind = Image::CK_BlackWhite;
    int width = 0;
    int height = 0;
    int xResolution = 0;
    int yResolution = 0;
    // Sets kind, size and resolution, and makes room for the pixels
    // (filled with value when one is given).
    void Shape(int colorKind, int width, int height, int xResolution, int yResolution, const BYTE* value);

    std::vector<BYTE, CUnclearedAllocator<BYTE>> pixels;
    uint64_t changes = 0;
};

// Where a point, rectangle or pixel of a w x h image goes when the image is
// turned by a rotation code.
OxObj::CPoint RotatePoint(const OxObj::CPoint& point, int width, int height, int rotationCode);
OxObj::CRect RotateRect(const OxObj::CRect& rect, int width, int height, int rotationCode);
// The code that undoes a turn.
int InverseRotation(int rotationCode);
// The size of a w x h image after the turn.
OxObj::CSize RotatedSize(int width, int height, int rotationCode);
// The rotation code of an angle of 0, 90, -90 (270) or 180 degrees; -1 for any other angle.
int RotationCodeOfAngle(const OxObj::rational& degrees);

} // namespace EngineHost
