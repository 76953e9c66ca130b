#include "Src/Orientation/CJKTools.h"

#include "OxObj/Array.h"

OxObj::CRect TurnRectQuarter(const OxObj::CRect& turnedPage, const OxObj::CRect& rect) {
    const int w = QuarterTurnReferenceWidth(turnedPage);
    return OxObj::CRect(rect.top, w - rect.right, rect.bottom, w - rect.left);
}

OxObj::CRect TurnRectBack(const OxObj::CRect& turnedPage, const OxObj::CRect& rect) {
    const int w = QuarterTurnReferenceWidth(turnedPage);
    return OxObj::CRect(w - rect.bottom, rect.left, w - rect.top, rect.right);
}

namespace {

void TurnRects(const OxObj::CRect& turnedPage, OxObj::CArray<OxObj::CRect>& rects) {
    for (int i = 0; i < rects.Size(); i++) {
        rects[i] = TurnRectQuarter(turnedPage, rects[i]);
    }
}

} // namespace

void RotateRegionQuarterTurn(const OxObj::CRect& turnedPage, Rgn::CRegion& region) {
    OxObj::CArray<OxObj::CRect> rects;
    region.GetRects(rects);
    TurnRects(turnedPage, rects);
    region = Rgn::CRegion(rects);
}

void TurnHostRegion(const OxObj::CRect& turnedPage, Image::IRegion* region) {
    OxObj::CArray<OxObj::CRect> rects;
    region->GetRects(rects);
    TurnRects(turnedPage, rects);
    region->SetRects(rects);
}

void TurnRegionBack(const OxObj::CRect& turnedPage, const Rgn::CRegion& region, Rgn::CRegion& out) {
    OxObj::CArray<OxObj::CRect> rects;
    region.GetRects(rects);
    for (int i = 0; i < rects.Size(); i++) {
        out.AddRect(TurnRectBack(turnedPage, rects[i]));
    }
}
