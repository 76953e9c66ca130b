// The barcodes of a page image, found by the layout library and read by the
// host's barcode reader, as a conversion that looks for barcodes does. The
// page image comes from the input (see FuzzPageImage.h): at most
// maxPageColumns by maxPageRows (128 by 128) pixels, whatever the input's
// length, so that no input makes a page whose analysis takes long; its
// parameter byte picks the symbologies looked for (a bit each of the groups
// below).
//
// Faults: a crash or sanitizer report; an internal error or the memory
// exception; a barcode block outside the page.
#include "FuzzCheck.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/Params.h"
#include "OxObj/Exception.h"
#include "FuzzPageImage.h"

OXOBJ_MODULE(nullptr, nullptr)

namespace {

// The type-mask bits of each group the parameter byte's bits pick: linear
// codes, EAN and UPC, interleaved and DataBar codes, PDF417, QR codes, Data
// Matrix, Aztec, and the postal and patch codes the reader does not read.
const DWORD symbologyGroups[] = {
        0x1 | 0x2 | 0x4 | 0x8, 0x10 | 0x40 | 0x80 | 0x100, 0x200 | 0x400 | 0x800, 0x20, 0x8000, 0x10000, 0x20000,
        0x1000 | 0x4000};

DWORD TypeMaskOf(std::uint8_t parameter) {
    DWORD mask = 0;
    for (int bit = 0; bit < 8; bit++) {
        if ((parameter & (1 << bit)) != 0) {
            mask |= symbologyGroups[bit];
        }
    }
    return mask;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StartLayoutLibrary();
    RunOnPageOfInput(data, size, [&](IAnalysisPage* page) {
        // An analyzer and parameters of the input's own: what one input
        // leaves in them never changes the run of the next (a fault found
        // after many inputs is found again by its input alone).
        OxObj::CPtr<IDocumentAnalyzer> analyzer = OxObj::CreateObject<IDocumentAnalyzer>(u"DocumentAnalyzer");
        OxObj::CPtr<IBarcodeParameters> params = OxObj::CreateObject<IBarcodeParameters>(u"BarcodeParameters");
        params->SetTypeMask(TypeMaskOf(data[2]));
        int flags = 0;
        analyzer->ExtractBarcodes(page, params.Get(), 0, &flags, nullptr);
        Image::IImageDocument* image = page->GetImageDocument();
        const OxObj::CRect whole(0, 0, image->GetWidth(), image->GetHeight());
        ILABlockList* blocks = page->GetLayout()->GetBlocks();
        for (int i = 0; i < blocks->GetCount(); i++) {
            const OxObj::CRect bounds = blocks->GetItem(i)->GetRegion()->GetBoundingRect();
            FUZZ_CHECK(bounds.IsEmpty() || (bounds.left >= 0 && bounds.top >= 0 && bounds.right <= whole.right &&
                                            bounds.bottom <= whole.bottom),
                       "a barcode block lies outside the page");
        }
    });
    return 0;
}
