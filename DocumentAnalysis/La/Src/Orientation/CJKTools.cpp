/*
 * Carries rectangles, regions, split points, gradient separators and found blocks between a page
 * and its quarter-turned form. Two rectangle mappings, each the inverse of the other, do the work,
 * and the other functions apply one of them to their own data. Whatever has a direction also swaps
 * horizontal and vertical, since a quarter turn exchanges the axes.
 */
#include "Src/Orientation/CJKTools.h"

#include "OxObj/Array.h"
#include "OxObj/Exception.h"
#include "Src/Objects/QualifiedImageObject.h"

OxObj::CRect TurnRectQuarter(const OxObj::CRect& turnedPage, const OxObj::CRect& rect) {
    const int w = QuarterTurnReferenceWidth(turnedPage);
    // With w = 100, (10, 20, 30, 50) becomes (20, 70, 50, 90). The old right edge gives the new
    // top, so top stays above bottom.
    return OxObj::CRect(rect.top, w - rect.right, rect.bottom, w - rect.left);
}

OxObj::CRect TurnRectBack(const OxObj::CRect& turnedPage, const OxObj::CRect& rect) {
    const int w = QuarterTurnReferenceWidth(turnedPage);
    // Undoes TurnRectQuarter: with w = 100, (20, 70, 50, 90) gives (10, 20, 30, 50) again.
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

// Maps split points from the turned page back to the unturned one, as the use of TurnRectBack
// shows. The output has to be empty and the input must hold at least one point; otherwise it is an
// internal error.
void RotateSplitPointsQuarterTurn(const OxObj::CRect& turnedPage, const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points,
                                  OxObj::CArray<OxObj::CPtr<CSplitPoint>>& out) {
    if (!out.IsEmpty() || points.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("CJKTools", 67);
        return;
    }
    const int w = QuarterTurnReferenceWidth(turnedPage);
    for (int i = 0; i < points.Size(); i++) {
        const CSplitPoint& point = *points[i];
        OxObj::CArray<CSplitInterval> intervals;
        for (int k = 0; k < point.Intervals.Size(); k++) {
            // Works on a copy, so the source point stays as it is and only the rectangle of the
            // interval is replaced.
            CSplitInterval interval = point.Intervals[k];
            const OxObj::CRect back = TurnRectBack(turnedPage, interval.rect.ToRect());
            interval.rect = CRectangularArea(back.left, back.top, back.right, back.bottom);
            intervals.Add(interval);
        }
        OxObj::CPtr<CSplitPoint> turned(new CSplitPoint(!point.IsHorizontal, intervals));
        turned->Quality = point.Quality;
        // A horizontal split lies at a y of the turned page, which becomes x = w - y: with w =
        // 100, y = 30 gives a vertical split at 70. A vertical split lies at an x, which becomes y
        // unchanged. The result has to fit 16 bits.
        turned->Position = static_cast<std::int16_t>(point.IsHorizontal ? w - point.Position : point.Position);
        out.Add(turned);
    }
}

void RotateGradientSeparatorsQuarterTurn(const OxObj::CRect& turnedPage, const CImageObjectList& source,
                                         CImageObjectList& target) {
    for (const CImageObject* object = source.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // Other kinds are skipped, which also makes the cast below valid.
        if (object->Kind() != IOK_GradientSeparator) {
            continue;
        }
        const auto& gradient = static_cast<const CGradientSeparatorImageObject&>(*object);
        auto* turned = new CGradientSeparatorImageObject;
        const OxObj::CRect rect = TurnRectQuarter(turnedPage, gradient.Rect().ToRect());
        turned->SetRect(CRectangularArea(rect.left, rect.top, rect.right, rect.bottom));
        // The exclusive or flips just the direction bit and keeps the other flags.
        turned->SetFlags(gradient.Flags() ^ ImageObjectVerticalFlag);
        turned->SetQuality(gradient.Quality());
        turned->SetValue(gradient.Value());
        target.AddLast(turned);
    }
}

OxObj::CPtr<CFoundBlock> TurnFoundBlockBack(const OxObj::CRect& turnedPage, const CFoundBlock& block) {
    Rgn::CRegion region;
    TurnRegionBack(turnedPage, block.GetRegion(), region);
    switch (block.GetKind()) {
    case FBK_Text: {
        const auto& text = static_cast<const CFoundTextBlock&>(block);
        // The last argument is negated because text that is horizontal on the turned page is
        // vertical on the unturned one, and the reverse.
        return OxObj::CPtr<CFoundBlock>(
                new CFoundTextBlock(region, text.GetTextType(), text.IsInverted(), !text.IsVertical()));
    }
    case FBK_Picture:
        return OxObj::CPtr<CFoundBlock>(new CFoundPictureBlock(region));
    case FBK_Barcode:
        OX_INTERNAL_ERROR_AT("CJKTools", 56);
        return OxObj::CPtr<CFoundBlock>();
    default:
        OX_INTERNAL_ERROR_AT("CJKTools", 59);
        return OxObj::CPtr<CFoundBlock>();
    }
}
