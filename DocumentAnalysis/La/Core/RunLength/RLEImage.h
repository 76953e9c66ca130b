#pragma once

// A contiguous, reference-counted run-length image: the rows one after the other in
// the run-length row format, each ended by its terminator, in one allocation with the
// image's size. Holders share it through counted pointers; every modifying operation
// first makes the caller's copy private (copy-on-write). The count is not atomic: an
// image is used by one thread at a time.

#include "OxObj/Object.h"
#include "Core/RunLength/RLELine.h"

class CRLEImageData : public OxObj::CFastObject {
public:
    // An image with room for dataSize words: the leading terminator and the guard
    // word are written; height, width and the rows are the caller's to fill.
    static OxObj::CPtr<CRLEImageData> Create(int dataSize);
    // An image with room for the largest possible rows of a width x height rectangle,
    // height x ((width + 3) / 2) words.
    static OxObj::CPtr<CRLEImageData> CreateForSize(int width, int height);

    int DataSize() const { return dataSize; }
    int Height() const { return height; }
    int Width() const { return width; }
    void SetHeight(int newHeight) { height = newHeight; }
    void SetWidth(int newWidth) { width = newWidth; }

    // The first row; the word before it is a terminator too.
    RLELine::CRun* Rows() { return Words() + 1; }
    const RLELine::CRun* Rows() const { return Words() + 1; }
    // The position after the last word of the data.
    const RLELine::CRun* DataEnd() const { return Rows() + dataSize; }

    // Makes the holder's image private: an image shared with other holders is
    // replaced by a copy. Returns the private image; an empty holder is an internal error.
    static CRLEImageData* Unshare(OxObj::CPtr<CRLEImageData>& holder);
    // A new image whose row y is the source's column y; the source is unchanged.
    static OxObj::CPtr<CRLEImageData> Transpose(const OxObj::CPtr<CRLEImageData>& holder);
    // Removes in every row the runs of length at most maxLength (unsharing first).
    // A negative length is an internal error.
    static void RemoveShortRuns(OxObj::CPtr<CRLEImageData>& holder, int maxLength);
    // Joins in every row the runs separated by gaps of at most maxGap (unsharing
    // first). A negative length is an internal error.
    static void CloseGaps(OxObj::CPtr<CRLEImageData>& holder, int maxGap);

    static void* operator new(size_t size, int dataSize);
    static void operator delete(void* block, int dataSize);
    static void operator delete(void* block);

private:
    int dataSize;
    int height = 0;
    int width = 0;

    explicit CRLEImageData(int dataSize);
    ~CRLEImageData() override = default;

    // The leading terminator, the data words and the guard word follow the object.
    RLELine::CRun* Words() { return reinterpret_cast<RLELine::CRun*>(this + 1); }
    const RLELine::CRun* Words() const { return reinterpret_cast<const RLELine::CRun*>(this + 1); }
};
