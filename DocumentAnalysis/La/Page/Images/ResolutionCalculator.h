#pragma once

// The resolution at which a page's text would have a normal size: the page's objects
// are extracted, a weighted median of the heights of its letter-like objects is taken,
// and that height together with the page size gives a resolution in dots per inch.

#include "Host/ImageDocument.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "OxObj/Object.h"

class CResolutionCalculator {
public:
    // Internal error for a null document or different horizontal and vertical
    // resolutions. A document claiming below 50 or above 600 dpi is replaced by a copy
    // claiming 300 dpi.
    explicit CResolutionCalculator(Image::IImageDocument* document);

    // The estimated resolution in dpi, or -1 when the page has too little text.
    int Calculate();

    // The document analysed (the copy when one was made).
    Image::IImageDocument* Document() const { return document.Get(); }

    // The objects of the page in the set.
    void ExtractObjects(CExtractedImageObjects& objects);
    // Some simple object of Objects covers more than a third of the page and is more
    // than half black.
    static bool HasLargeDarkObject(CExtractedImageObjects& objects);
    // The weighted median of the simple objects' heights; -1 for a total weight below 1280.
    static int MediumWordHeight(CExtractedImageObjects& objects);
    // Width x k / height rounded, k the letter quality interpolated over 0..40.
    static int WordWeight(const CImageObject* object);
    // The resolution of a median word height on this page.
    int ResolutionFromWordHeight(int height) const;

private:
    OxObj::CPtr<Image::IImageDocument> document;
};
