/*
 * Keeps the finished image with its place on the page. The colour kind is checked when asked for,
 * not on construction, so an unexpected kind does not stop the object from being built.
 */
#include "Stages/ImageEnhancement/EnhancedImageForHost.h"

#include "OxObj/Exception.h"

CEnhancedImage::CEnhancedImage(Image::IImage* enhanced, const OxObj::CPoint& origin, Image::IRegion* area,
                               int passThrough)
    : image(enhanced), region(area), originX(origin.x), originY(origin.y), passThroughValue(passThrough) {}

int CEnhancedImage::GetColorKind() const {
    const int kind = image->GetColorKind();
    if (kind != Image::CK_BlackWhite && kind != Image::CK_Gray && kind != Image::CK_Color) {
        OX_INTERNAL_ERROR_AT("EnhancedImage", 48);
        return Image::CK_BlackWhite;
    }
    return kind;
}
