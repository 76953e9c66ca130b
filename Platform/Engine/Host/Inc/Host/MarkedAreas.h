// The areas a user marked on a page beside its layout blocks: redacted
// areas, whose content every output leaves out (the page image black there,
// its text not written), and stamps, drawn on the pages of a PDF output. The
// page layout keeps them (a layout casts to IMarkedAreas), so they live as
// long as the layout and a page that holds any is not rendered anew.
#pragma once

#include <vector>

#include "Host/Layout.h"
#include "OxObj/Geometry.h"
#include "OxObj/UnicodeString.h"

// The kinds of marked areas (the page view's area kinds).
enum TMarkedAreaKind { MAK_Redacted = 2, MAK_Stamp = 6 };

// Bits of a stamp's look.
enum TMarkedStampAttribute : DWORD { MSA_Bold = 0x1, MSA_Italic = 0x2, MSA_Underline = 0x4, MSA_Border = 0x8 };

struct CMarkedArea {
    int Id = 0; // unique within the process, so an edit finds its area again
    int Kind = MAK_Redacted;
    OxObj::CRect Rect; // page-image pixels
    // A stamp's text (its date fields expanded) and look.
    OxObj::CUnicodeString Text;
    OxObj::CUnicodeString FontName;
    int Size = 0;    // points
    DWORD Color = 0; // 0x00BBGGRR
    DWORD Attributes = 0; // TMarkedStampAttribute bits
};

class IMarkedAreas : public virtual OxObj::IObject {
public:
    // The layout's marked areas, in the order they were made.
    virtual std::vector<CMarkedArea>& GetMarkedAreas() = 0;
};

// The marked areas of a layout; null for a layout that keeps none.
inline std::vector<CMarkedArea>* MarkedAreasOf(IPageLayout* layout) {
    auto* marked = dynamic_cast<IMarkedAreas*>(layout);
    return marked != nullptr ? &marked->GetMarkedAreas() : nullptr;
}

// The rectangles of the layout's areas of one kind.
inline std::vector<OxObj::CRect> MarkedRectsOf(IPageLayout* layout, int kind) {
    std::vector<OxObj::CRect> rects;
    if (const std::vector<CMarkedArea>* areas = layout != nullptr ? MarkedAreasOf(layout) : nullptr) {
        for (const CMarkedArea& area : *areas) {
            if (area.Kind == kind && !area.Rect.IsEmpty()) {
                rects.push_back(area.Rect);
            }
        }
    }
    return rects;
}
