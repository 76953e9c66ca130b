// What the host's check-mark and barcode recognisers read of a prepared
// store: the size and resolution of its binarised image and the run-length
// rows of any rectangle of it, without seeing the store itself.
#pragma once

#include "Page/Images/ImagesAndObjectsStore.h"
#include "Host/ImageTypes.h"
#include "OxObj/Array.h"
#include "Core/RunLength/RLELine.h"

class COMRImage {
public:
    // Holds the store; an empty one is an internal error ("Object.h" 252) at
    // first use.
    explicit COMRImage(OxObj::CPtr<CImagesAndObjectsStore> store);
    virtual ~COMRImage() = default;
    COMRImage(const COMRImage&) = delete;
    COMRImage& operator=(const COMRImage&) = delete;

    // The size of the store's binarised image (internal error
    // "ImageForAnalysis" 59 without one).
    virtual int GetWidth() const;
    virtual int GetHeight() const;
    virtual int GetResolution() const;
    // The resolution, read under the caller's memory manager.
    virtual int GetHorizontalResolution() const;
    virtual int GetVerticalResolution() const;
    // The number of words of the rows of rect, relative to rect, each row
    // ended by its terminator; a given buffer, as large as that number,
    // receives them. A rectangle that is empty or not inside the image is an
    // internal error ("OMRImage" 74, 73).
    virtual int GetRows(const OxObj::CRect& rect, RLELine::CRun* buffer) const;

    // The black pixels of rect (checked as for GetRows); a given buffer
    // receives the rectangle's rows, as GetRows gives them.
    int GetBlackCount(const OxObj::CRect& rect, OxObj::CArray<Image::CRLEPair>* buffer) const;

    CImageForAnalysis& GetImageView() const;
    // A rectangle between the store's analysed image and the page, in place.
    bool RectFromPage(OxObj::CRect& rect) const;
    bool RectToPage(OxObj::CRect& rect) const;

private:
    OxObj::CPtr<CImagesAndObjectsStore> store;

    const CImagesAndObjectsStore& Store() const;
    // The rows of rect cut out of the binarised image.
    void CropRows(const OxObj::CRect& rect, OxObj::CArray<RLELine::CRun>& rows) const;
};
