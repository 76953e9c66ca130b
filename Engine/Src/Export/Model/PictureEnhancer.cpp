#include "PictureEnhancer.h"

#include <algorithm>
#include <cstdlib>

#include "Host/EnhancedImage.h"
#include "Host/ImageServices.h"
#include "OxObj/Exception.h"
#include "RecognizeStage.h"
#include "Redaction.h"

namespace Engine::Export {

namespace {

// What the enhancement is asked for a picture block: the page's levels
// (0x1), the colour kind of its content (0x2), its pass-through value (0x4)
// and its background texture filtered (0x8); whether its levels are
// stretched (0x10) the enhancement decides from the levels.
constexpr DWORD pictureEnhancementRequest = 0x1 | 0x2 | 0x4 | 0x8;
constexpr DWORD stretchFlag = 0x10;
// Levels not measured yet: the enhancement measures the page's from its text.
constexpr int unmeasuredLevel = -1;
// A picture whose channels differ on average by this much has a tint of its
// own (a beige marble, a sepia print); a grey photograph of a colour scan
// differs by the scanner's noise only.
constexpr int tintLevels = 8;
// The share of a picture's pixels, at each end of its tones, that a stretch
// may make black or white: its specks and highlights.
constexpr long long clippedPart = 200;

// The tones of a picture on the page: its darkest and lightest levels (its
// specks and highlights left out) and whether it has a tint of its own.
struct CPictureTones {
    int Darkest = 0;
    int Lightest = 255;
    bool Tinted = false;
};

CPictureTones TonesOf(Image::IImage* image, const OxObj::CRect& rect) {
    OxObj::CPtr<Image::IImageTransformationServices> services =
            OxObj::CreateObject<Image::IImageTransformationServices>(u"Image.ImageTransformationServices");
    OxObj::CPtr<Image::IRegion> bounds = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    bounds->SetRect(rect);
    OxObj::CPtr<Image::IImage> cropped;
    services->Crop(cropped, image, bounds.Get(), Image::WhiteColorValue);
    const CPageRaster raster = CPageRaster::Read(cropped.Get());
    long long counts[256] = {};
    long long sums[3] = {};
    long long all = 0;
    for (int y = 0; y < raster.Height(); y++) {
        for (int x = 0; x < raster.Width(); x++) {
            unsigned char rgb[3];
            raster.GetColour(x, y, rgb);
            counts[(9798 * rgb[0] + 19235 * rgb[1] + 3735 * rgb[2]) >> 15]++;
            for (int c = 0; c < 3; c++) {
                sums[c] += rgb[c];
            }
            all++;
        }
    }
    CPictureTones tones;
    if (all == 0) {
        return tones;
    }
    const long long clipped = all / clippedPart;
    long long seen = 0;
    while (tones.Darkest < 255 && seen + counts[tones.Darkest] <= clipped) {
        seen += counts[tones.Darkest++];
    }
    seen = 0;
    while (tones.Lightest > tones.Darkest && seen + counts[tones.Lightest] <= clipped) {
        seen += counts[tones.Lightest--];
    }
    for (int a = 0; a < 3; a++) {
        for (int b = a + 1; b < 3; b++) {
            tones.Tinted = tones.Tinted || std::llabs(sums[a] - sums[b]) >= tintLevels * all;
        }
    }
    return tones;
}

// What the enhancement measured, made right for a picture exported as the
// page shows it: a picture of a colour or grey page keeps the page's pixels
// (never the black-and-white image), one with a tint of its own stays in
// colour, and the page's levels are widened to the picture's own tones, so
// that the stretch from the page's ink and paper lifts a dim scan's picture
// but makes no part of a picture whose tones already reach further (a
// photograph spread from black to white, a pale texture) black or white.
void FitToPicture(Image::IImage* image, IEnhancementParams* params, const OxObj::CRect& rect) {
    const int kind = image->GetColorKind();
    if (kind == Image::CK_BlackWhite) {
        return;
    }
    const CPictureTones tones = TonesOf(image, rect);
    if (kind == Image::CK_Color && params->GetColorMode() != Image::CK_Color && tones.Tinted) {
        params->SetColorMode(Image::CK_Color);
    } else if (params->GetColorMode() == Image::CK_BlackWhite) {
        params->SetColorMode(Image::CK_Gray);
    }
    if ((params->GetAttributes() & stretchFlag) != 0) {
        const int black = std::max(0, std::min(params->GetBlackLevel(), tones.Darkest));
        const int white = std::min(255, std::max(params->GetWhiteLevel(), tones.Lightest));
        params->SetBlackLevel(black);
        params->SetWhiteLevel(white);
        if (black <= 0 && white >= 255) {
            params->ModifyAttributes(stretchFlag, 0);
        }
    }
}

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
            params->ModifyAttributes(0, pictureEnhancementRequest);
            params->SetWhiteLevel(unmeasuredLevel);
            params->SetBlackLevel(unmeasuredLevel);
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
    FitToPicture(document->GetColorImage() != nullptr ? document->GetColorImage() : document->GetImage(), params,
                 region->GetBoundingRect());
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
