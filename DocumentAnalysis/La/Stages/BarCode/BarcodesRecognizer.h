// The bridge to the host's barcode recogniser ("BarcodeRecognizerSession"):
// each area to read becomes a barcode text over a barcode block (the area's
// rectangle, the barcode kinds asked for and a binarised image of just the
// area); one run of the host reads every text of the batch, and the texts
// then hold the characters and values read, with their rectangles mapped
// back to the page.
//
// Order of calls: construct, AddBarcode for every area, Recognize once, read
// the texts.
#pragma once

#include "Host/Blocks.h"
#include "Host/ImageDocument.h"
#include "Host/Sessions.h"
#include "OxObj/Array.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Page/Results/BarcodeText.h"
#include "Core/Session/LAProgressMonitor.h"

class CBarcodesRecognizer : public Barcodes::IBarcodeRecognizerCallback {
public:
    // Over the page's image document and its preprocessing data (which
    // prepares each area's image); the range is the run's share of the
    // caller's progress.
    CBarcodesRecognizer(Image::IImageDocument* document, CImagePreprocessingData* data, const CProgressRange& range);
    // The same over a prepared store of the whole page (a locator's): an area
    // read from the page's own image is cut from the store's binarised view
    // instead of being read and binarised again, when the view is the plain
    // page (not turned, inverted or repainted, no texture erased), which is
    // what a preparation of the area alone would give inside it.
    CBarcodesRecognizer(const CImagesAndObjectsStore& pageStore, CImagePreprocessingData* data,
                        const CProgressRange& range);
    CBarcodesRecognizer(const CBarcodesRecognizer&) = delete;
    CBarcodesRecognizer& operator=(const CBarcodesRecognizer&) = delete;

    // A new text over the page rectangle, read for the parameters' kinds from
    // the page, or from the host image when one is given; appended to the batch.
    OxObj::CPtr<Barcodes::CBarcodeText> AddBarcode(const OxObj::CRect& pageRect, IBarcodeParameters* params,
                                                   Image::IImage* image = nullptr);
    // The same for a caller's barcode block (its region's bounding rectangle,
    // its parameters and image); null for a block of another kind.
    OxObj::CPtr<Barcodes::CBarcodeText> AddBarcode(ILABlock* block);
    int GetCount() const { return batch.Size(); }

    // One run of the host over the batch; nothing for an empty batch.
    void Recognize();

    // The host's callbacks: the query answers 1; each read barcode is a step
    // of the progress, and a cancelled run answers false (stop). An index
    // outside the batch is internal error "BarcodesRecognizer" 120.
    int Query() override { return 1; }
    bool OnBarcode(int index, const OxObj::CRect& rect, int unused) override;

private:
    CRecognitionProgressMonitor monitor;
    CImagesAndObjectsPreparer preparer;
    // The page's binarised view the areas share; null when each area is
    // prepared from the page image.
    OxObj::CPtr<CImageForAnalysis> pageView;

    // A store of the area over the shared page view.
    OxObj::CPtr<CImagesAndObjectsStore> StoreOverPageView(const OxObj::CRect& pageRect) const;
    OxObj::CArray<OxObj::CPtr<Barcodes::CBarcodeText>> batch;
};
