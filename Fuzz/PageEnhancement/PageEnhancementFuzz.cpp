// The enhanced image of a page image, made by the layout library over a part
// of the page as the engine asks for it. The page image comes from the input
// (see FuzzPageImage.h); its parameter byte gives the colour mode asked for (its
// low two bits), the enhancement's flags (the next four) and whether the
// region is the whole page or its upper left quarter.
//
// Faults: a crash or sanitizer report; an internal error or the memory
// exception; an enhanced image larger than the page or placed outside it, or
// of a colour kind that is none.
#include "FuzzCheck.h"
#include "Host/DocumentAnalyzer.h"
#include "Host/EnhancedImage.h"
#include "Host/Params.h"
#include "OxObj/Exception.h"
#include "FuzzPageImage.h"

OXOBJ_MODULE(nullptr, nullptr)

namespace {

// The enhancement flags the parameter byte's bits 2 to 5 pick.
const DWORD enhancementFlags[] = {0x2, 0x4, 0x8, 0x10};

OxObj::CPtr<IEnhancementParams> ParamsOf(std::uint8_t parameter, const OxObj::CRect& area) {
    OxObj::CPtr<IEnhancementParams> params = OxObj::CreateObject<IEnhancementParams>(u"EnhancementParams");
    OxObj::CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    region->SetRect(area);
    params->SetRegion(region.Get());
    params->SetColorMode(parameter % 3);
    DWORD flags = 0;
    for (int bit = 0; bit < 4; bit++) {
        if ((parameter & (4 << bit)) != 0) {
            flags |= enhancementFlags[bit];
        }
    }
    params->ModifyAttributes(0, flags);
    return params;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StartLayoutLibrary();
    RunOnPageOfInput(data, size, [&](IAnalysisPage* page) {
        Image::IImageDocument* document = page->GetImageDocument();
        const int width = document->GetWidth();
        const int height = document->GetHeight();
        const bool quarter = (data[2] & 0x40) != 0;
        const OxObj::CRect area(0, 0, quarter ? (width + 1) / 2 : width, quarter ? (height + 1) / 2 : height);
        OxObj::CPtr<IDocumentAnalyzer> analyzer = OxObj::CreateObject<IDocumentAnalyzer>(u"DocumentAnalyzer");
        OxObj::CPtr<IEnhancementParams> params = ParamsOf(data[2], area);
        int flags = 0;
        OxObj::CPtr<OxObj::IObject> made = analyzer->CreateEnhancedImage(document, params.Get(), &flags, nullptr);
        OxObj::CPtr<IEnhancedImage> enhanced = OxObj::CastObject<IEnhancedImage>(made.Get());
        if (enhanced.IsNull()) {
            return;
        }
        const int kind = enhanced->GetColorKind();
        FUZZ_CHECK(kind >= Image::CK_BlackWhite && kind <= Image::CK_Color, "an enhanced image of no colour kind");
        const OxObj::CPoint origin = enhanced->GetOrigin();
        Image::IImage* image = enhanced->GetImage();
        FUZZ_CHECK(image != nullptr, "an enhanced image without its image");
        FUZZ_CHECK(origin.x >= 0 && origin.y >= 0 && origin.x + image->GetInfo()->GetWidth() <= width &&
                           origin.y + image->GetInfo()->GetHeight() <= height,
                   "an enhanced image reaches outside the page");
    });
    return 0;
}
