/*
 * Collects areas to read as barcode texts and has the host's session read them in a single run.
 * Each area gets an image store, either cut from a page view shared by the whole batch or prepared
 * separately, and the store is wrapped in a block attached to the text. The session reports back
 * through OnBarcode with an index into the batch, which becomes the caller's progress and carries
 * a cancellation back.
 */
#include "Stages/BarCode/BarcodesRecognizer.h"

#include "Stages/BarCode/BarcodeBlock.h"
#include "OxObj/Exception.h"
#include "Core/Session/LAHeapManager.h"

CBarcodesRecognizer::CBarcodesRecognizer(Image::IImageDocument* document, CImagePreprocessingData* data,
                                         const CProgressRange& range)
    : monitor(range), preparer(document) {
    if (data != nullptr) {
        preparer.SetPreprocessingData(data);
    }
}

namespace {

// Whether the store's binarised view is the page image as it is: then the
// view inside any area equals the area's own preparation (the host binarises
// pixel by pixel, and the area's texture zones are the page's, none here).
bool IsPlainPageView(const CImagesAndObjectsStore& store) {
    return !store.ImageView.IsNull() && store.ModifiedDocument.IsNull() && !store.IsInverted &&
           store.TextureRegion.IsEmpty();
}

} // namespace

CBarcodesRecognizer::CBarcodesRecognizer(const CImagesAndObjectsStore& pageStore, CImagePreprocessingData* data,
                                         const CProgressRange& range)
    : CBarcodesRecognizer(pageStore.Document, data, range) {
    // Otherwise the view stays null and AddBarcode prepares each area separately.
    if (IsPlainPageView(pageStore)) {
        pageView = pageStore.ImageView;
    }
}

OxObj::CPtr<CImagesAndObjectsStore> CBarcodesRecognizer::StoreOverPageView(const OxObj::CRect& pageRect) const {
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(preparer.GetDocument(), pageRect));
    store->ImageView = pageView;
    const CRLEImageData& image = *pageView->GetBinarisedImage();
    OxObj::CRect inside;
    // The store keeps the full rectangle, but its region ends at the image: an area from 900 to
    // 1100 on an image 1000 wide is cut at 1000. An area wholly outside gets an empty region.
    inside.Intersect(pageRect, OxObj::CRect(0, 0, image.Width(), image.Height()));
    store->Region = inside.IsEmpty() ? Rgn::CRegion() : Rgn::CRegion(inside);
    return store;
}

OxObj::CPtr<Barcodes::CBarcodeText> CBarcodesRecognizer::AddBarcode(const OxObj::CRect& pageRect,
                                                                    IBarcodeParameters* params, Image::IImage* image) {
    if (params == nullptr) {
        OX_INTERNAL_ERROR_AT("BarcodeText", 30);
        return OxObj::CPtr<Barcodes::CBarcodeText>();
    }
    OxObj::CPtr<CImagesAndObjectsStore> store;
    // A given image may differ from the page, so the shared view serves only areas read from the
    // page itself.
    if (!pageView.IsNull() && image == nullptr) {
        store = StoreOverPageView(pageRect);
    } else {
        store = new CImagesAndObjectsStore(preparer.GetDocument(), pageRect);
        preparer.Prepare(Rgn::CRegion(pageRect), image, store);
    }
    OxObj::CPtr<Barcodes::CBarcodeText> text(new Barcodes::CBarcodeText(pageRect));
    OxObj::CPtr<Barcodes::CBarcodeBlock> block(new Barcodes::CBarcodeBlock(pageRect, new COMRImage(store), params));
    text->AttachBlock(block.Get());
    // The batch and the caller share this text, so the caller finds the result in it after
    // Recognize.
    batch.Add(text);
    return text;
}

OxObj::CPtr<Barcodes::CBarcodeText> CBarcodesRecognizer::AddBarcode(ILABlock* block) {
    auto* barcode = dynamic_cast<ILABarcodeBlock*>(block);
    if (barcode == nullptr) {
        return OxObj::CPtr<Barcodes::CBarcodeText>();
    }
    OxObj::CRect rect;
    {
        // The scope covers just the call into the caller's block and ends before the stores are
        // made.
        CCallerMemoryScope callerMemory;
        rect = block->GetRegion()->GetBoundingRect();
    }
    if (rect.IsEmpty()) {
        // A block over no area has nothing to read; it is offered to nobody.
        return OxObj::CPtr<Barcodes::CBarcodeText>();
    }
    return AddBarcode(rect, barcode->GetParameters(), barcode->GetImage());
}

void CBarcodesRecognizer::Recognize() {
    if (batch.IsEmpty()) {
        return;
    }
    OxObj::CArray<Barcodes::IBarcodeText*> texts;
    for (const OxObj::CPtr<Barcodes::CBarcodeText>& text : batch) {
        // These are plain pointers, kept alive by the batch during the run. They stand in batch
        // order, which makes the index passed to OnBarcode valid for the batch.
        texts.Add(text.Get());
    }
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<Barcodes::IBarcodeRecognizerSession> session =
            OxObj::CreateObject<Barcodes::IBarcodeRecognizerSession>(u"BarcodeRecognizerSession");
    // Without a session the texts stay unread and no callback comes.
    if (session.IsNull()) {
        OX_INTERNAL_ERROR_AT("Errors", 128);
        return;
    }
    session->Run(texts.Ptr(), texts.Size(), this);
}

bool CBarcodesRecognizer::OnBarcode(int index, const OxObj::CRect&, int) {
    // This also keeps an empty batch from reaching the division below.
    if (index < 0 || index >= batch.Size()) {
        OX_INTERNAL_ERROR_AT("BarcodesRecognizer", 120);
        return false;
    }
    // The index counts from 0, so the second of four barcodes gives 50 and the last one 100.
    monitor.SetProgress((index + 1) * 100 / batch.Size());
    return !monitor.IsCancelled();
}
