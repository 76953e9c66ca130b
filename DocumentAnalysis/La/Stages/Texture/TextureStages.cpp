#include "Stages/Texture/TextureStages.h"

#include "Core/Extraction/IndexedRLEImage.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Stages/Texture/TextureEraser.h"
#include "Stages/Texture/TextureExtractor.h"

CTextureRect TextureRectOf(const CTextureZone& zone) {
    return CTextureRect{zone.rect.left, zone.rect.top, zone.rect.right, zone.rect.bottom,
                        zone.kind,      zone.maxArea,  zone.maxExtent};
}

CTextureZone TextureZoneOf(const CTextureRect& rect) {
    return CTextureZone{CRectangularArea(rect.left, rect.top, rect.right, rect.bottom), rect.firstMeasure,
                        rect.secondMeasure, rect.thirdMeasure};
}

void ExtractStoreTextures(CImagesAndObjectsStore& store, bool inverted, OxObj::CArray<CTextureRect>& zones) {
    CImageForAnalysis& view = store.GetImageView();
    OxObj::CPtr<CRLEImageBody> body = BodyOfImageData(*view.GetBinarisedImage());
    if (inverted) {
        CRLEImage::Invert(body);
    }
    CTextureExtractor extractor(body, view.GetResolution(), inverted);
    std::vector<CTextureZone> found;
    extractor.Extract(found);
    for (const CTextureZone& zone : found) {
        if (!zone.rect.IsEmpty()) {
            zones.Add(TextureRectOf(zone));
        }
    }
}

void EraseStoreTextures(CImagesAndObjectsStore& store, const OxObj::CArray<CTextureRect>& zones) {
    CImageForAnalysis& view = store.GetImageView();
    std::vector<CTextureZone> list;
    for (const CTextureRect& rect : zones) {
        list.push_back(TextureZoneOf(rect));
    }
    if (list.empty()) {
        return;
    }
    CTextureEraser eraser(BodyOfImageData(*view.GetBinarisedImage()), view.GetResolution());
    const OxObj::CPtr<CRLEImageBody> cleaned = eraser.Erase(list);
    store.SetImageBody(*cleaned);
}

void ConnectTextureStages() {
    CPreparerServices& services = CImagesAndObjectsPreparer::Services();
    services.ExtractTextures = &ExtractStoreTextures;
    services.EraseTextures = &EraseStoreTextures;
}
