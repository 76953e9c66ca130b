/*
 * Puts a page's level and colour questions to a short-lived calculator or detector made for the
 * one call. Black-and-white pages are answered here first, since the level calculator raises an
 * internal error for that kind.
 */
#include "Stages/ImageEnhancement/AnalyzingEnhancer.h"

#include "Stages/ImageEnhancement/ImageColorDetector.h"

CAnalyzingEnhancer::CAnalyzingEnhancer(Image::IImage* pageImage, Image::IRegion* region)
    : image(pageImage), pageRegion(region) {
    if (pageImage == nullptr) {
        OX_INTERNAL_ERROR_AT("AnalyzingEnhancer", 20);
    }
}

void CAnalyzingEnhancer::ComputeLevels(CHostRegionArray& blocks, int& white, int& black) {
    if (image->GetColorKind() == Image::CK_BlackWhite) {
        white = 255;
        black = 0;
        return;
    }
    // Each region in blocks is clipped to the page region in place, so the caller gets its regions
    // back narrowed.
    CDynRangeCalculator(image.Get(), pageRegion.Get()).Compute(blocks, white, black);
}

void CAnalyzingEnhancer::DetectColorKind(Image::IRegion* region, bool strict, CImagePreprocessingData* mode,
                                         CImagesAndObjectsStore* store, int& value, int& kind) {
    // This test comes before the null checks, so a black-and-white page gets its answer even
    // without a region, mode or store.
    if (image->GetColorKind() == Image::CK_BlackWhite) {
        value = 0;
        kind = Image::CK_BlackWhite;
        return;
    }
    if (region == nullptr) {
        OX_INTERNAL_ERROR_AT("AnalyzingEnhancer", 58);
        return;
    }
    if (mode == nullptr) {
        OX_INTERNAL_ERROR_AT("AnalyzingEnhancer", 59);
        return;
    }
    if (store == nullptr) {
        OX_INTERNAL_ERROR_AT("AnalyzingEnhancer", 60);
        return;
    }
    // The clipping is done on a copy, so the caller's block region keeps its shape.
    OxObj::CPtr<Image::IRegion> inside = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    inside->Assign(region);
    inside->Intersect(pageRegion.Get());
    kind = CImageColorDetector(image.Get(), inside.Get(), strict, mode, store).Detect();
}
