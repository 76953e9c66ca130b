// The areas a user marked on a page beside its layout blocks: redacted
// areas, whose content every output leaves out (the page image black there,
// its text not written), and stamps, drawn on the pages of a PDF output. The
// page layout keeps them (a layout casts to IMarkedAreas), so they live as
// long as the layout and a page that holds any is not rendered anew.
#pragma once

#include <algorithm>
#include <cmath>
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
    int Size = 0;         // points
    DWORD Color = 0;      // 0x00BBGGRR
    DWORD Attributes = 0; // TMarkedStampAttribute bits
};

class IMarkedAreas : public virtual OxObj::IObject {
public:
    // The layout's marked areas, in the order they were made.
    virtual std::vector<CMarkedArea>& GetMarkedAreas() = 0; // slot 0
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

// The page image of a layout with redacted areas was turned: each redacted
// area grows to cover where its content lies now. The rectangles are in the
// pixels of the image before (size before); a quarter turn (turns 1 or 3)
// covers the place of either direction, a straightening by degrees (either
// sign) about the image's centre covers the turned corners both ways, so
// that no content of a redacted area comes out from under it.
inline void CoverTurnedRedactions(std::vector<CMarkedArea>& areas, const OxObj::CSize& before, int quarterTurns,
                                  double degrees = 0) {
    const int width = static_cast<int>(before.cx);
    const int height = static_cast<int>(before.cy);
    std::vector<CMarkedArea> added;
    for (CMarkedArea& area : areas) {
        if (area.Kind != MAK_Redacted) {
            continue;
        }
        const OxObj::CRect r = area.Rect;
        switch (quarterTurns % 4) {
        case 2:
            area.Rect = OxObj::CRect(width - r.right, height - r.bottom, width - r.left, height - r.top);
            break;
        case 1:
        case 3: {
            // One direction in place, the other beside it.
            CMarkedArea other = area;
            area.Rect = OxObj::CRect(height - r.bottom, r.left, height - r.top, r.right);
            other.Rect = OxObj::CRect(r.top, width - r.right, r.bottom, width - r.left);
            other.Id = -area.Id;
            added.push_back(other);
            break;
        }
        default:
            break;
        }
        if (degrees != 0) {
            const double radians = std::fabs(degrees) * 3.14159265358979323846 / 180;
            const double centreX = width / 2.0;
            const double centreY = height / 2.0;
            double left = r.left, top = r.top, right = r.right, bottom = r.bottom;
            for (const double sign : {1.0, -1.0}) {
                for (const double x : {double(r.left), double(r.right)}) {
                    for (const double y : {double(r.top), double(r.bottom)}) {
                        const double dx = x - centreX;
                        const double dy = y - centreY;
                        const double turnedX = centreX + dx * std::cos(radians) - sign * dy * std::sin(radians);
                        const double turnedY = centreY + sign * dx * std::sin(radians) + dy * std::cos(radians);
                        left = std::min(left, turnedX);
                        right = std::max(right, turnedX);
                        top = std::min(top, turnedY);
                        bottom = std::max(bottom, turnedY);
                    }
                }
            }
            area.Rect = OxObj::CRect(std::max(0, static_cast<int>(std::floor(left))),
                                     std::max(0, static_cast<int>(std::floor(top))),
                                     std::min(width, static_cast<int>(std::ceil(right))),
                                     std::min(height, static_cast<int>(std::ceil(bottom))));
        }
    }
    areas.insert(areas.end(), added.begin(), added.end());
}
