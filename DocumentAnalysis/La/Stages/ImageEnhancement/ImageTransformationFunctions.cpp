/*
 * Makes a new host image by choosing, from the source's colour kind, a grey or an RGB pixel
 * fetcher and handing it to the host's image services. The two public functions differ only in
 * their pair of fetcher types, the constructor arguments and the error line; one shared template
 * decides on the kind for both. The new image takes its info from the source.
 */
#include "Stages/ImageEnhancement/ImageTransformationFunctions.h"

#include "Host/ImageServices.h"
#include "Stages/ImageEnhancement/PixelFetchers.h"

namespace ImageEnhancement {

namespace {

// The host's image built row by row from the fetcher of the image's kind.
template <class TGrayFetcher, class TRGBFetcher, class TMake>
OxObj::CPtr<Image::IImage> BuildThroughFetcher(Image::IImage* image, int errorLine, TMake make) {
    OxObj::CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImage> result;
    const int kind = image->GetColorKind();
    if (kind == Image::CK_Gray) {
        // The null pointer is never dereferenced: it only tells the generic lambda which fetcher
        // type to construct.
        OxObj::CPtr<TGrayFetcher> fetcher = make(static_cast<TGrayFetcher*>(nullptr));
        services->CreateGrayImage(result, image->GetInfo(), fetcher.Get());
    } else if (kind == Image::CK_Color) {
        OxObj::CPtr<TRGBFetcher> fetcher = make(static_cast<TRGBFetcher*>(nullptr));
        services->CreateRGBImage(result, image->GetInfo(), fetcher.Get());
    } else {
        // Nothing has filled the result on this path, so the caller gets a null pointer.
        OX_INTERNAL_ERROR_AT("ImageTransformationFunctions", errorLine);
    }
    return result;
}

} // namespace

OxObj::CPtr<Image::IImage> ApplyDynamicRange(Image::IImage* image, Image::IRegion* region, int black, int white) {
    return BuildThroughFetcher<CDynRangeGrayImageFetcher, CDynRangeRGBImageFetcher>(image, 40, [&](auto* kind) {
        using TFetcher = std::remove_pointer_t<decltype(kind)>;
        return OxObj::CPtr<TFetcher>(new TFetcher(image, region, black, white));
    });
}

OxObj::CPtr<Image::IImage> ApplyTextureFilter(Image::IImage* image, Image::IRegion* region) {
    return BuildThroughFetcher<CFilterTextureGrayImageFetcher, CFilterTextureRGBImageFetcher>(
            image, 70, [&](auto* kind) {
                using TFetcher = std::remove_pointer_t<decltype(kind)>;
                return OxObj::CPtr<TFetcher>(new TFetcher(image, region));
            });
}

} // namespace ImageEnhancement
