/*
 * Ties a host block's parameters to a region of their own and then forwards to them. The
 * constructor fills that region from the block, and CopyFrom can later replace it.
 */
#include "Stages/ImageEnhancement/BlockEnhancementPicture.h"

#include "Core/Session/LAHeapManager.h"

CBlockEnhancementPicture::CBlockEnhancementPicture(ILAPictureBlock* pictureBlock)
    : block(pictureBlock), params(pictureBlock->GetEnhancementParams()) {
    CCallerMemoryScope callerMemory;
    if (params->GetRegion() == nullptr) {
        OxObj::CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
        params->SetRegion(region.Get());
    }
    OxObj::CArray<OxObj::CRect> rects;
    pictureBlock->GetRegion()->GetRects(rects);
    params->GetRegion()->SetRects(rects);
}

void CBlockEnhancementPicture::CopyFrom(const IPictureObject* other) {
    if (other == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
        return;
    }
    // Only the bounding shape given by GetRect is taken, so a picture made of several rectangles
    // arrives here as one.
    CCallerMemoryScope callerMemory;
    OxObj::CArray<OxObj::CRect> rects;
    rects.Add(other->GetRect());
    params->GetRegion()->SetRects(rects);
}
