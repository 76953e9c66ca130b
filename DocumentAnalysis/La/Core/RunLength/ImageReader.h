#pragma once

// Reduction of a run-length image by a power of two: 2^k rows and 2^k columns become
// one, either when any of their pixels is black or by the rule that a reduced pixel
// needs two black pixels of a 2 x 2 block, applied pairwise k times. Isolated black
// pixels can be removed first.

#include "Host/Image.h"
#include "OxObj/Array.h"
#include "OxObj/Geometry.h"
#include "OxObj/Object.h"
#include "Core/RunLength/RLEImageBody.h"

// Flags of CImageReader::Reduce.
enum TImageReaderFlags {
    // Bit 0 belongs to reading from the host and must be clear for a reduction.
    IRF_HostBit = 0x1,
    // One-pixel runs with no black pixel beside or above or below them are removed.
    IRF_RemoveIsolatedPixels = 0x2,
    // A reduced pixel is black when any of its source pixels is.
    IRF_AnyPixelReduction = 0x4
};

// The largest reduction power: 2^30 is the largest factor of 32-bit arithmetic.
constexpr int LargestReductionPower = 30;

// The size of a side reduced by factor: the ceiling of size / factor for a positive
// size, the plain quotient otherwise.
int ReducedSize(int size, int factor);

class CImageReader {
public:
    // The body reduced by 2^power, of ceiling(width / 2^power) x ceiling(height /
    // 2^power); flags 0 and power 0 give the body itself. Internal errors ("ImageReader")
    // for a power outside 0..32 or bit 0 of the flags set.
    static OxObj::CPtr<CRLEImageBody> Reduce(const OxObj::CPtr<CRLEImageBody>& body, int flags, int power);
    // The image of width x height whose row y is rowAt(y) (a terminated row, read
    // before the next call), reduced by 2^power by the any-pixel or the two-pixel
    // rule, as Reduce reduces a body: for a caller that makes the rows one at a
    // time, no body of the whole image is made first. Internal error
    // ("ImageReader") and a null body for a power outside 0..30.
    template <class TRowAt>
    static OxObj::CPtr<CRLEImageBody> ReduceRows(int width, int height, bool anyPixel, int power, TRowAt rowAt);
    // The host image inside the region made of the rectangles (white outside it),
    // binarised through the host's image services and reduced by 2^power. Flags bits 0
    // and 1 go to the host reader, bit 2 selects the any-pixel reduction. Internal
    // errors "ImageReader" 402 for no image, 403 for a power outside 0..30.
    static OxObj::CPtr<CRLEImageBody> Read(Image::IImage* image, const OxObj::CArray<OxObj::CRect>& regionRects,
                                           int flags, int power);

private:
    CImageReader(int width, int factor, bool anyPixel, CRLEImageBody& target);

    int factor;
    bool anyPixelReduction;
    CRLEImageBody& target;
    // The source rows waiting to be merged, each of rowWords words; the rows
    // of a small image (a single object's) stay in the reader's own room.
    OxObj::CInlineBufferArray<RLELine::CRun, 128> accumulator;
    int rowsHeld = 0;
    int rowWords;
    OxObj::CInlineBufferArray<RLELine::CRun, 64> scratch;

    // Takes one source row; a full group of factor rows becomes one result row.
    void Feed(const RLELine::CRun* row);
    void MergeGroup();
    // After the height rows of the source: the last group filled with white rows,
    // and the result checked (internal errors when a row is left or it is invalid).
    void Finish(int height);
    // Internal error when the power is outside 0..LargestReductionPower.
    static bool IsReductionPower(int power);
};

template <class TRowAt>
OxObj::CPtr<CRLEImageBody> CImageReader::ReduceRows(int width, int height, bool anyPixel, int power, TRowAt rowAt) {
    if (!IsReductionPower(power)) {
        return OxObj::CPtr<CRLEImageBody>();
    }
    const int factor = 1 << power;
    const OxObj::CPtr<CRLEImageBody> result(new CRLEImageBody(ReducedSize(width, factor), ReducedSize(height, factor)));
    CImageReader reader(width, factor, anyPixel, *result.operator->());
    for (int y = 0; y < height; y++) {
        reader.Feed(rowAt(y));
    }
    reader.Finish(height);
    return result;
}

// The part of the body inside the rectangle, moved to the origin; the rectangle of the
// whole body gives the body itself.
OxObj::CPtr<CRLEImageBody> CropBody(const OxObj::CPtr<CRLEImageBody>& body, const OxObj::CRect& rect);
