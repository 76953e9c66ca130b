#include "PictureEnhancer.h"

#include "Host/EnhancedImage.h"
#include "OxObj/Exception.h"
#include "RecognizeStage.h"
#include "Redaction.h"

namespace Engine::Export {

namespace {

// What the enhancement is asked for a picture block: the page's levels
// (0x1), its pass-through value (0x4) and its background texture filtered
// (0x8); whether its levels are stretched (0x10) the enhancement decides
// from the levels. Its colour kind (0x2) is not asked for: the exported
// picture keeps the kind of the page's image, so a picture of a colour scan
// stays in colour (a pale tint, a beige ground, would be read as grey and
// lose its colour) and one of a grey scan stays grey, never black and white.
constexpr DWORD pictureEnhancementRequest = 0x1 | 0x4 | 0x8;
constexpr DWORD colorKindRequest = 0x2;

} // namespace

void CPictureEnhancer::MeasurePictures(IBatchPage* page, IAnalysisPage* layoutPage, IDocumentAnalyzer* analyzer) {
    if (page == nullptr || layoutPage == nullptr || analyzer == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    if (page->HasOwnText()) {
        return;
    }
    OxObj::CPtr<ILABlockArray> pictures = OxObj::CreateObject<ILABlockArray>(u"LABlockArray");
    ILABlockList* blocks = layoutPage->GetLayout()->GetBlocks();
    for (int i = 0; i < blocks->GetCount(); i++) {
        if (auto* picture = dynamic_cast<ILAPictureBlock*>(blocks->GetItem(i))) {
            IEnhancementParams* params = picture->GetEnhancementParams();
            params->ModifyAttributes(colorKindRequest, pictureEnhancementRequest);
            // The enhancement keeps a grey page's picture grey.
            params->SetColorMode(Image::CK_Color);
            pictures->Add(blocks->GetItem(i));
        }
    }
    if (pictures->GetCount() == 0) {
        return;
    }
    int flags = 0;
    analyzer->PreprocessWithEnhancement(layoutPage->GetImageDocument(), layoutPage->GetLayout(), pictures.Get(), &flags,
                                        nullptr);
}

std::optional<CPageRaster> CPictureEnhancer::Enhance(IAnalysisPage* page, ILAPictureBlock* block) {
    if (page == nullptr || block == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
    }
    Image::IImageDocument* document = page->GetImageDocument();
    if (!block->IsEnhancementWanted() || document == nullptr || block->GetRegion()->IsEmpty()) {
        return std::nullopt;
    }
    // The picture is made of the block's area as it stands now (the user may
    // have moved or resized it since the analysis).
    IEnhancementParams* params = block->GetEnhancementParams();
    OxObj::CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    region->Assign(block->GetRegion());
    params->SetRegion(region.Get());
    int flags = 0;
    OxObj::CPtr<IEnhancedImage> enhanced = OxObj::CastObject<IEnhancedImage>(
            CRecognizeStage::CreateAnalyzer()->CreateEnhancedImage(document, params, &flags, nullptr));
    if (enhanced.IsNull() || enhanced->GetImage() == nullptr) {
        return std::nullopt;
    }
    CPageRaster raster = CPageRaster::Read(enhanced->GetImage());
    // The library cuts its image from the page's own image: what the user
    // redacted there is blackened here as on the page raster.
    const OxObj::CPoint origin = enhanced->GetOrigin();
    for (OxObj::CRect rect : RedactedRectsOf(page)) {
        rect.Offset(-origin.x, -origin.y);
        raster.Blacken(rect);
    }
    return raster;
}

} // namespace Engine::Export
