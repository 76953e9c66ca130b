// One check mark as the host's check-mark recogniser queries it: the caller's
// check-mark block and a binarised image of just its area. The recogniser
// sets a state and a flag, which Finish writes back into the caller's block.
#pragma once

#include "Host/Blocks.h"
#include "Host/Sessions.h"
#include "Page/Results/OMRImage.h"
#include "OxObj/PtrOwner.h"

class CCheckmarkBlock : public ICheckmarkBlock {
public:
    // The state of a check mark the recogniser did not read.
    static constexpr int StateNotRead = 3;

    // Over the caller's block (borrowed) and the image of its area (owned);
    // the check-mark rectangle is taken into the image's coordinates.
    CCheckmarkBlock(ILACheckmarkBlock* caller, COMRImage* image);

    int GetFirstPassThrough() const override;
    int GetSecondPassThrough() const override;
    void SetFlag(BYTE value) override { flag = value; }
    // 3 is not a state the recogniser may set (internal error "CheckmarkBlock" 65).
    void SetState(int value) override;
    void Ignore(int) override {}
    // Internal error ("CheckmarkBlock" 75) for a block with a first pass-through value.
    int GetValue() const override;
    int GetBlackCount(const OxObj::CRect& rect) override;
    bool CompareBlackCount(const OxObj::CRect& rect, OxObj::CArray<Image::CRLEPair>* buffer, int expected,
                           int& resolution) override;
    OxObj::CRect GetRect() const override { return rect; }
    // Hands the object to the caller's block; internal error ("CheckmarkBlock"
    // 99) for a block with a first pass-through value.
    void PassObject(OxObj::IObject* object) override;

    int GetState() const { return state; }
    BYTE GetFlag() const { return flag; }

    // Writes the state and the flag into the caller's block and marks it done.
    void Finish();

private:
    ILACheckmarkBlock* caller;
    int state = StateNotRead;
    BYTE flag = 1;
    OxObj::CPtrOwner<COMRImage> image;
    OxObj::CRect rect;
};

// A new check-mark block over the caller's block and the image of its area
// (whose ownership passes to the block).
OxObj::CPtr<CCheckmarkBlock> CreateCheckmarkBlock(ILACheckmarkBlock* caller, COMRImage* image);
