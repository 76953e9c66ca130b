#pragma once

// A host picture block's enhancement parameters seen as a picture of the
// call: the host keeps a block's parameters beside its picture object, and
// the enhancement writes its findings into them through this face.

#include "Host/Blocks.h"
#include "Host/Params.h"
#include "OxObj/Object.h"

class CBlockEnhancementPicture : public IPictureObject, public IEnhancementParams {
public:
    // Over the block's parameters, whose region becomes the block's (made and
    // filled under the caller's memory manager: it stays with the host).
    explicit CBlockEnhancementPicture(ILAPictureBlock* block);

    // IPictureObject and IEnhancementParams: the parameters' region.
    Image::IRegion* GetRegion() override { return params->GetRegion(); }
    // The parameters' region becomes the other picture's rectangle.
    void CopyFrom(const IPictureObject* other) override;
    OxObj::CRect GetRect() const override { return params->GetRegion()->GetBoundingRect(); }

    DWORD GetAttributes() const override { return params->GetAttributes(); }
    DWORD ModifyAttributes(DWORD clear, DWORD set) override { return params->ModifyAttributes(clear, set); }
    int GetWhiteLevel() const override { return params->GetWhiteLevel(); }
    void SetWhiteLevel(int value) override { params->SetWhiteLevel(value); }
    int GetBlackLevel() const override { return params->GetBlackLevel(); }
    void SetBlackLevel(int value) override { params->SetBlackLevel(value); }
    int GetColorMode() const override { return params->GetColorMode(); }
    void SetColorMode(int mode) override { params->SetColorMode(mode); }
    int GetPassThroughValue() const override { return params->GetPassThroughValue(); }
    void SetPassThroughValue(int value) override { params->SetPassThroughValue(value); }
    int GetPaintItemCount() const override { return params->GetPaintItemCount(); }
    const CEnhancementPaintItem* GetPaintItem(int index) const override { return params->GetPaintItem(index); }
    void SetRegion(Image::IRegion* region) override { params->SetRegion(region); }
    void AddPaintItem(Image::IRegion* area, BYTE flags, DWORD color) override {
        params->AddPaintItem(area, flags, color);
    }

private:
    OxObj::CPtr<ILAPictureBlock> block;
    OxObj::CPtr<IEnhancementParams> params;
};
