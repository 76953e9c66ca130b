/*
 * Answers size, resolution and pixel queries on the binarised image of a held store; each call
 * goes back to the store's image view, so nothing is cached here. Both pixel queries pass through
 * CropRows, which checks the rectangle and cuts its run rows into an array: GetRows copies that
 * array out, and GetBlackCount adds up the lengths of its runs. Rectangles are half-open: right
 * and bottom lie one past the last pixel.
 */
#include "Page/Results/OMRImage.h"

#include "Core/Session/LAHeapManager.h"
#include "OxObj/Exception.h"
#include "Core/RunLength/RLEImage.h"

COMRImage::COMRImage(OxObj::CPtr<CImagesAndObjectsStore> store) : store(std::move(store)) {}

const CImagesAndObjectsStore& COMRImage::Store() const { return *store.operator->(); }

CImageForAnalysis& COMRImage::GetImageView() const { return Store().GetImageView(); }

int COMRImage::GetWidth() const { return GetImageView().GetBinarisedImage()->Width(); }

int COMRImage::GetHeight() const { return GetImageView().GetBinarisedImage()->Height(); }

int COMRImage::GetResolution() const { return GetImageView().GetResolution(); }

int COMRImage::GetHorizontalResolution() const {
    CCallerMemoryScope callerMemory;
    return GetResolution();
}

int COMRImage::GetVerticalResolution() const { return GetHorizontalResolution(); }

// The range test runs before the emptiness test, so a rectangle that is both outside the image and
// empty reports 73, not 74.
void COMRImage::CropRows(const OxObj::CRect& rect, OxObj::CArray<RLELine::CRun>& rows) const {
    const CRLEImageData& body = *GetImageView().GetBinarisedImage();
    if (rect.top < 0 || rect.bottom > body.Height() || rect.left < 0 || rect.right > body.Width()) {
        OX_INTERNAL_ERROR_AT("OMRImage", 73);
        return;
    }
    if (rect.left >= rect.right || rect.top >= rect.bottom) {
        OX_INTERNAL_ERROR_AT("OMRImage", 74);
        return;
    }
    // Rows differ in length, so row rect.top can only be reached by walking the runs from the
    // first row.
    const RLELine::CRun* first = RLELine::SkipRows(body.Rows(), body.DataEnd(), rect.top);
    int rowCount = 0;
    const RLELine::CRun* end = first;
    for (; rowCount < rect.Height(); rowCount++) {
        end = RLELine::SkipRows(end, body.DataEnd(), 1);
    }
    // Cutting never adds runs: the rows of the source are room enough.
    rows.SetSize(static_cast<int>(end - first));
    // The shift of -rect.left makes the result relative to the rectangle: with left 10 and right
    // 18, a run from 12 to 20 is cut to 12..18 and stored as 2..8.
    RLELine::CRun* last = RLELine::Crop(first, rect.left, rect.right, rows.Ptr(), -rect.left, rect.Height());
    rows.SetSize(static_cast<int>(last - rows.Ptr()));
}

// With a null buffer the call only measures, so a caller can size its buffer first and call again;
// each call cuts the rows afresh.
int COMRImage::GetRows(const OxObj::CRect& rect, RLELine::CRun* buffer) const {
    CCallerMemoryScope callerMemory;
    OxObj::CArray<RLELine::CRun> rows;
    CropRows(rect, rows);
    if (buffer != nullptr) {
        std::copy(rows.Ptr(), rows.Ptr() + rows.Size(), buffer);
    }
    return rows.Size();
}

int COMRImage::GetBlackCount(const OxObj::CRect& rect, OxObj::CArray<Image::CRLEPair>* buffer) const {
    OxObj::CArray<RLELine::CRun> rows;
    CropRows(rect, rows);
    int count = 0;
    for (int i = 0; i < rows.Size(); i++) {
        // Terminators fill a slot in the rows but stand for no pixels, so they must stay out of
        // the sum.
        if (!rows[i].IsTerminator()) {
            count += rows[i].End() - rows[i].start;
        }
    }
    if (buffer != nullptr) {
        buffer->SetSize(rows.Size());
        for (int i = 0; i < rows.Size(); i++) {
            (*buffer)[i] = Image::CRLEPair{rows[i].start, rows[i].end};
        }
    }
    return count;
}

bool COMRImage::RectFromPage(OxObj::CRect& rect) const { return Store().RectFromPage(rect); }

bool COMRImage::RectToPage(OxObj::CRect& rect) const { return Store().RectToPage(rect); }
