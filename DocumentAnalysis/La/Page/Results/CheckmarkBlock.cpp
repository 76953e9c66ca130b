/*
 * Stands between a check-mark recogniser and the caller's block: pixel questions go to the image
 * of the area, the other queries to the caller's block. State and flag are only collected here, so
 * the caller's block sees neither until Finish is called.
 */
#include "Page/Results/CheckmarkBlock.h"

#include "Page/Results/HostBlockStatus.h"
#include "OxObj/Exception.h"

CCheckmarkBlock::CCheckmarkBlock(ILACheckmarkBlock* callerBlock, COMRImage* areaImage)
    : caller(callerBlock), image(areaImage) {
    if (caller == nullptr || areaImage == nullptr) {
        OX_INTERNAL_ERROR_AT("Object.h", 252);
        return;
    }
    rect = caller->GetCheckmarkRect();
    image->RectFromPage(rect);
}

int CCheckmarkBlock::GetFirstPassThrough() const { return caller->GetFirstPassThrough(); }

int CCheckmarkBlock::GetSecondPassThrough() const { return caller->GetSecondPassThrough(); }

void CCheckmarkBlock::SetState(int value) {
    // 3 is reserved for a mark that was never read, so a refused call keeps the earlier state and
    // Finish can still tell the two cases apart.
    if (value == StateNotRead) {
        OX_INTERNAL_ERROR_AT("CheckmarkBlock", 65);
        return;
    }
    state = value;
}

int CCheckmarkBlock::GetValue() const {
    if (caller->GetFirstPassThrough() != 0) {
        OX_INTERNAL_ERROR_AT("CheckmarkBlock", 75);
        return 0;
    }
    return caller->GetValue();
}

int CCheckmarkBlock::GetBlackCount(const OxObj::CRect& area) { return image->GetBlackCount(area, nullptr); }

bool CCheckmarkBlock::CompareBlackCount(const OxObj::CRect& area, OxObj::CArray<Image::CRLEPair>* buffer, int expected,
                                        int& resolution) {
    // The resolution is handed out whether or not the black count matches the expected one.
    resolution = image->GetResolution();
    return image->GetBlackCount(area, buffer) == expected;
}

void CCheckmarkBlock::PassObject(OxObj::IObject* object) {
    if (caller->GetFirstPassThrough() != 0) {
        OX_INTERNAL_ERROR_AT("CheckmarkBlock", 99);
        return;
    }
    const OxObj::CPtr<OxObj::IObject> held(object);
    caller->SetObject(held.Get());
}

void CCheckmarkBlock::Finish() {
    // A mark the recogniser never read goes back as "not read" with flag 1.
    caller->SetCheckState(state);
    caller->SetFlag(flag);
    // The status goes through the general block interface, hence the cast, and is set last, once
    // state and flag are in place.
    OxObj::CastObject<ILABlock>(caller)->SetStatus(HostBlockStatusDone);
}

OxObj::CPtr<CCheckmarkBlock> CreateCheckmarkBlock(ILACheckmarkBlock* caller, COMRImage* image) {
    return OxObj::CPtr<CCheckmarkBlock>(new CCheckmarkBlock(caller, image));
}
