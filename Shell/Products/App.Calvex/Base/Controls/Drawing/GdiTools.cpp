/*
 * Draws pictures, fills and gradients through the painter that belongs to a device context, and
 * manages the regions used for clipping. The drawing functions do nothing when the context has no
 * painter. GradientFillRect has GetGradientBands split its length into runs of equal colour and
 * passes each run to AlphaFillRect, which skips, fills or blends by opacity. DrawImageListAligned
 * uses both region classes to limit its change of clipping to one block.
 */
#include "Base/Controls/Drawing/GdiTools.h"

#include "Base/Controls/Layout/OxbelWindowTools.h"

#include "OxObj/Exception.h"


namespace {

RECT ToRect(const OxObj::CRect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

BYTE ChannelOf(DWORD colour, int shift) { return static_cast<BYTE>((colour >> shift) & 0xFF); }

} // namespace

// GetClipRgn fills a region that already exists, hence the empty one made first. It returns 1 when
// a clipping region was copied and 0 when the context has none.
CClipRegionSaver::CClipRegionSaver(HDC dc) : dc(dc), saved(CreateRectRgn(0, 0, 0, 0)) {
    hadClip = GetClipRgn(dc, saved) == 1;
}

CClipRegionSaver::~CClipRegionSaver() {
    // SelectClipRgn takes a copy, so the saved region can be deleted right after; null removes the
    // clipping.
    SelectClipRgn(dc, hadClip ? saved : nullptr);
    DeleteRegion(saved);
}

CRgnHolder::~CRgnHolder() {
    if (region != nullptr) {
        DeleteRegion(region);
    }
}

// When a region is already held, the new one is not taken over and stays with the caller.
void CRgnHolder::Attach(HRGN newRegion) {
    if (region != nullptr) {
        OX_INTERNAL_ERROR_AT("GDISupport", 97);
        return;
    }
    region = newRegion;
}

HRGN CRgnHolder::Detach() {
    HRGN given = region;
    region = nullptr;
    return given;
}

void CRgnHolder::Delete() {
    if (region == nullptr) {
        OX_INTERNAL_ERROR_AT("GDISupport", 120);
        return;
    }
    DeleteRegion(region);
    region = nullptr;
}

bool DrawImageListAligned(HDC dc, HIMAGELIST list, int index, const OxObj::CRect& area, OxObj::CRect& placed,
                          UINT flags, bool disabled, OxObj::CRect* visible) {
    Tesk::CPainter* painter = Tesk::PainterOf(dc);
    int cx = 0;
    int cy = 0;
    if (painter == nullptr || !ImageList_GetIconSize(list, &cx, &cy) || index < 0 ||
        index >= ImageList_GetImageCount(list)) {
        return false;
    }
    OxObj::CRect clipped;
    OxObj::CRect shown;
    OxObj::CRect whole;
    // The second call adds AR_NOCLIP to get the place of the uncut picture. Drawing starts there,
    // while the first result serves as clipping region and as the reported place.
    if (!AlignRect(area, OxObj::CSize(cx, cy), clipped, flags, &shown) ||
        !AlignRect(area, OxObj::CSize(cx, cy), whole, flags | AR_NOCLIP)) {
        return false;
    }
    {
        // Restores the old clipping when this block ends, on both drawing paths.
        CClipRegionSaver clip(dc);
        if ((flags & AR_NOCLIP) == 0) {
            CRgnHolder region;
            region.Attach(CreateRectRgn(clipped.left, clipped.top, clipped.right, clipped.bottom));
            // The context keeps its own copy, so the holder may delete the region at the closing
            // brace, before the drawing below.
            SelectClipRgn(dc, region.Get());
        }
        if (disabled) {
            painter->DrawDisabledImage(list, index, whole.left, whole.top);
        } else {
            painter->DrawImage(list, index, whole.left, whole.top);
        }
    }
    placed = clipped;
    if (visible != nullptr) {
        *visible = shown;
    }
    return true;
}

void FillOutsideRect(HDC dc, const OxObj::CRect& rect, const OxObj::CRect& hole, COLORREF colour) {
    Tesk::CPainter* painter = Tesk::PainterOf(dc);
    if (painter == nullptr) {
        return;
    }
    OxObj::CArray<OxObj::CRect> pieces;
    GetRectsOutside(rect, hole, pieces);
    for (int i = 0; i < pieces.GetSize(); ++i) {
        painter->FillRect(ToRect(pieces[i]), colour);
    }
}

void AlphaFillRect(HDC dc, const OxObj::CRect& rect, DWORD alphaColour) {
    Tesk::CPainter* painter = Tesk::PainterOf(dc);
    const BYTE opacity = ChannelOf(alphaColour, 24);
    if (painter == nullptr || rect.IsEmpty() || opacity == 0) {
        return;
    }
    // The opacity byte is cut off because the high byte of a COLORREF has a meaning of its own in
    // Windows.
    const COLORREF colour = alphaColour & 0x00FFFFFF;
    if (opacity == 255) {
        painter->FillRect(ToRect(rect), colour);
        return;
    }
    // Every channel c becomes c + a (t - c) / 255: the painter's blend.
    painter->BlendRect(ToRect(rect), colour, opacity);
}

// Interpolates the four bytes separately, opacity included, and starts a new band only when the
// combined colour changes. Length 4 with one channel going from 0 to 2 gives 0, 0, 1, 1, so two
// bands starting at 0 and 2. The division by length means the last position stays short of a
// differing end colour. A length of zero or less gives no bands.
OxObj::CArray<CGradientBand> GetGradientBands(int length, DWORD startColour, DWORD endColour) {
    OxObj::CArray<CGradientBand> bands;
    for (int i = 0; i < length; ++i) {
        DWORD colour = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int start = ChannelOf(startColour, shift);
            const int end = ChannelOf(endColour, shift);
            const int value = start + i * (end - start) / length;
            colour |= static_cast<DWORD>(value & 0xFF) << shift;
        }
        if (bands.GetSize() == 0 || bands.Last().Colour != colour) {
            bands.Add(CGradientBand{i, colour});
        }
    }
    return bands;
}

void GradientFillRect(HDC dc, const OxObj::CRect& rect, DWORD startColour, DWORD endColour, int direction) {
    if (direction != 0 && direction != 1) {
        OX_INTERNAL_ERROR_AT("AlphaBlendingSupport", direction < 0 ? 101 : 116);
        return;
    }
    const int length = direction == 0 ? rect.Width() : rect.Height();
    const OxObj::CArray<CGradientBand> bands = GetGradientBands(length, startColour, endColour);
    for (int i = 0; i < bands.GetSize(); ++i) {
        const int first = bands[i].First;
        // A band ends where the next begins, and the last one at the full length. Gaps would leave
        // stripes, and overlaps would blend the same pixels twice.
        const int next = i + 1 < bands.GetSize() ? bands[i + 1].First : length;
        const OxObj::CRect band = direction == 0
                                          ? OxObj::CRect(rect.left + first, rect.top, rect.left + next, rect.bottom)
                                          : OxObj::CRect(rect.left, rect.top + first, rect.right, rect.top + next);
        AlphaFillRect(dc, band, bands[i].Colour);
    }
}
