/*
 * Turns one region of a page into an image of its own in a fixed order of steps. The constructor
 * cuts the working and second images to the same region and moves that region to the cut image's
 * coordinates. Create then picks a path: grey and colour results are painted, stretched and
 * filtered, while black-and-white results are only painted. Each step replaces workingImage with
 * its result, so later steps build on earlier ones. Paint items stay in page coordinates until
 * ItemRegion shifts them by the same origin.
 */
#include "Stages/ImageEnhancement/EnhancedImageCreator.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "Stages/ImageEnhancement/EnhancedImageForHost.h"
#include "Stages/ImageEnhancement/EnhancementPixels.h"
#include "Stages/ImageEnhancement/ImageTransformationFunctions.h"

namespace {

// Flags of the enhancement parameters this step reads.
constexpr DWORD filterTextureFlag = 0x8;
constexpr DWORD stretchFlag = 0x10;
// Painted frames are half a typographic point wide, at least this many pixels.
constexpr int narrowestFrame = 2;

OxObj::CPtr<Image::IRegion> NewRegion() { return OxObj::CreateObject<Image::IRegion>(u"Image.Region"); }

} // namespace

CEnhancedImageCreator::CEnhancedImageCreator(Image::IImageDocument* document, IEnhancementParams* parameters)
    : params(parameters) {
    if (document == nullptr) {
        OX_INTERNAL_ERROR_AT("EnhancedImageCreator", 42);
        return;
    }
    if (parameters == nullptr) {
        OX_INTERNAL_ERROR_AT("EnhancedImageCreator", 43);
        return;
    }
    transformations = OxObj::CreateObject<Image::IImageTransformationServices>(u"Image.ImageTransformationServices");
    secondImage = document->GetImage();
    // The colour image is preferred where the document has one; otherwise both images start out as
    // the same one.
    workingImage = document->GetColorImage() != nullptr ? document->GetColorImage() : secondImage.Get();
    region = NewRegion();
    region->Assign(parameters->GetRegion());
    // The origin must be read before the region is shifted below, as afterwards the bounds start
    // at (0, 0).
    const OxObj::CRect bounds = region->GetBoundingRect();
    origin = OxObj::CPoint(bounds.left, bounds.top);
    OxObj::CPtr<Image::IImage> cropped;
    transformations->Crop(cropped, workingImage.Get(), region.Get(), Image::WhiteColorValue);
    workingImage = cropped;
    // The second image is cut with the same region, so its pixels line up with the working image
    // when paint is replaced from it.
    transformations->Crop(cropped, secondImage.Get(), region.Get(), Image::WhiteColorValue);
    secondImage = cropped;
    // Both cuts need page coordinates, so the shift comes last. With an origin of (100, 50), page
    // point (130, 70) becomes (30, 20).
    region->Offset(-origin.x, -origin.y);
    texture = (parameters->GetAttributes() & filterTextureFlag) != 0 && !document->HasCleanBackground();
}

OxObj::CPtr<IEnhancedImage> CEnhancedImageCreator::Create() {
    if (region->IsEmpty()) {
        OX_INTERNAL_ERROR_AT("EnhancedImageCreator", 116);
        return OxObj::CPtr<IEnhancedImage>();
    }
    int mode = params->GetColorMode();
    if (mode != Image::CK_BlackWhite && mode != Image::CK_Gray && mode != Image::CK_Color) {
        OX_INTERNAL_ERROR_AT("EnhancedImageCreator", 92);
        mode = Image::CK_BlackWhite;
    }
    const int kind = workingImage->GetColorKind();
    if (kind == Image::CK_BlackWhite || mode == Image::CK_BlackWhite) {
        return CreateBlackAndWhite();
    }
    // Colour survives only when both the image and the mode are colour: a colour image in grey
    // mode and a grey image in colour mode both give grey.
    return CreateColor(kind == Image::CK_Gray || mode == Image::CK_Gray ? Image::CK_Gray : Image::CK_Color);
}

// Normalizes the whole cut image, including pixels inside its bounds but outside the region.
void CEnhancedImageCreator::ApplyFullRegionOperation() {
    Image::IImageInfo* info = workingImage->GetInfo();
    OxObj::CPtr<Image::IRegion> whole = NewRegion();
    whole->SetRect(OxObj::CRect(0, 0, info->GetWidth(), info->GetHeight()));
    OxObj::CPtr<Image::IImage> result;
    transformations->Normalize(result, workingImage.Get(), whole.Get());
    workingImage = result;
}

OxObj::CPtr<IEnhancedImage> CEnhancedImageCreator::CreateColor(int targetKind) {
    // The kinds differ here only when a colour image is wanted as grey, so a conversion to grey is
    // the one conversion needed.
    if (workingImage->GetColorKind() != targetKind) {
        OxObj::CPtr<Image::IImage> gray;
        transformations->ConvertToGray(gray, workingImage.Get());
        workingImage = gray;
    }
    // Painting comes before the stretch and the filter, so replaced areas go through them together
    // with their surroundings.
    PaintWithReplaceLists();
    if (workingImage->GetColorKind() == Image::CK_Gray) {
        ApplyFullRegionOperation();
    }
    if ((params->GetAttributes() & stretchFlag) != 0) {
        const int white = params->GetWhiteLevel();
        const int black = params->GetBlackLevel();
        // (0, 255) is already the full range; black at white has no range.
        const bool identity = black == 0 && white == 255;
        if (!identity && black != white) {
            workingImage = ImageEnhancement::ApplyDynamicRange(workingImage.Get(), region.Get(), black, white);
        }
    }
    // The filter works on pixels that are already stretched.
    if (texture) {
        workingImage = ImageEnhancement::ApplyTextureFilter(workingImage.Get(), region.Get());
    }
    // Grey images are normalized a second time, because the stretch and the filter may have
    // changed their values since the first.
    if (workingImage->GetColorKind() == Image::CK_Gray) {
        ApplyFullRegionOperation();
    }
    return OxObj::CPtr<IEnhancedImage>(
            new CEnhancedImage(workingImage.Get(), origin, region.Get(), params->GetPassThroughValue()));
}

// The stretch and texture settings play no part here, and the pass-through value is 0 whatever the
// parameters hold.
OxObj::CPtr<IEnhancedImage> CEnhancedImageCreator::CreateBlackAndWhite() {
    workingImage = secondImage;
    PaintWithTwoRegions();
    return OxObj::CPtr<IEnhancedImage>(new CEnhancedImage(workingImage.Get(), origin, region.Get(), 0));
}

OxObj::CPtr<Image::IRegion> CEnhancedImageCreator::ItemRegion(const CEnhancementPaintItem& item) {
    OxObj::CPtr<Image::IRegion> area = NewRegion();
    if (item.Area != nullptr) {
        // The rectangles are copied into a new region, so that the clipping and shifting below
        // leave the item's own area untouched. An item without an area gives an empty region,
        // which both painters skip.
        OxObj::CArray<OxObj::CRect> rects;
        item.Area->GetRects(rects);
        area->SetRects(rects);
    }
    // The parameters' region is still in page coordinates, so the clipping has to precede the
    // shift.
    area->Intersect(params->GetRegion());
    area->Offset(-origin.x, -origin.y);
    return area;
}

void CEnhancedImageCreator::PaintWithReplaceLists() {
    const int count = params->GetPaintItemCount();
    if (count == 0) {
        return;
    }
    // At 600 dots per inch half a point is about 4 pixels; at 72 it is half a pixel, and the
    // minimum of 2 applies.
    const int frame = std::max(narrowestFrame,
                               FractionOfPointsToPixels(1, 2, ImageEnhancement::ResolutionOf(workingImage.Get())));
    OxObj::CPtr<Image::IReplacePaintRegions> fromSecond =
            OxObj::CreateObject<Image::IReplacePaintRegions>(u"Image.ReplacePaintRegions");
    OxObj::CPtr<Image::IReplacePaintRegions> withColor =
            OxObj::CreateObject<Image::IReplacePaintRegions>(u"Image.ReplacePaintRegions");
    for (int i = 0; i < count; i++) {
        const CEnhancementPaintItem* item = params->GetPaintItem(i);
        OxObj::CPtr<Image::IRegion> area = ItemRegion(*item);
        if (area->IsEmpty()) {
            continue;
        }
        OxObj::CPtr<Image::IReplacePaintRegion> paint =
                OxObj::CreateObject<Image::IReplacePaintRegion>(u"Image.ReplacePaintRegion");
        paint->SetRegion(area.Get());
        paint->SetColor(Image::ColorValueFromColorRef(item->Color));
        paint->SetWidth(frame);
        (item->Flags != 0 ? fromSecond : withColor)->Add(paint.Get());
    }
    OxObj::CPtr<Image::IImage> result;
    if (fromSecond->GetCount() > 0) {
        transformations->ReplacePaintFromSecond(result, workingImage.Get(), secondImage.Get(), fromSecond.Get());
        workingImage = result;
    }
    // The colour list is applied to the result of the first replacement, so it has the last word
    // where areas of the two lists overlap.
    if (withColor->GetCount() > 0) {
        transformations->ReplacePaintWithColor(result, workingImage.Get(), secondImage.Get(), withColor.Get());
        workingImage = result;
    }
}

void CEnhancedImageCreator::PaintWithTwoRegions() {
    const int count = params->GetPaintItemCount();
    if (count == 0) {
        return;
    }
    // Items are merged into one region for each colour, chosen by Flags alone; the item's Color is
    // not used. Black is painted second, so an overlap of white and black items ends up black
    // whatever their order in the list.
    OxObj::CPtr<Image::IRegion> white = NewRegion();
    OxObj::CPtr<Image::IRegion> black = NewRegion();
    for (int i = 0; i < count; i++) {
        const CEnhancementPaintItem* item = params->GetPaintItem(i);
        OxObj::CPtr<Image::IRegion> area = ItemRegion(*item);
        if (!area->IsEmpty()) {
            (item->Flags != 0 ? white : black)->Add(area.Get());
        }
    }
    OxObj::CPtr<Image::IImage> result;
    if (!white->IsEmpty()) {
        transformations->Paint(result, workingImage.Get(), white.Get(), Image::WhiteColorValue);
        workingImage = result;
    }
    if (!black->IsEmpty()) {
        transformations->Paint(result, workingImage.Get(), black.Get(), Image::BlackColorValue);
        workingImage = result;
    }
}
