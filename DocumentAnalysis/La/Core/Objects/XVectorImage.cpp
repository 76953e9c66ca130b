/*
 * Works out the bounding box of a drawing operation and the single colour of a whole image.
 * GetColour picks its cast by the type tag each operation passes to the base class, so tag and
 * class must agree.
 */
#include "Core/Objects/XVectorImage.h"

#include <algorithm>

#include "OxObj/Exception.h"

CRectangularArea CXVectorDrawLineOperation::GetRect() const {
    int left = std::min(startX, endX);
    int right = std::max(startX, endX);
    int top = std::min(startY, endY);
    int bottom = std::max(startY, endY);
    // Only an upright or level line is widened: from (10, 5) to (10, 50) with half width 2 the box
    // is (8, 5, 12, 50). A slanted line keeps the bare box of its ends.
    if (startX == endX && startY != endY) {
        left -= halfWidth;
        right += halfWidth;
    } else if (startY == endY && startX != endX) {
        top -= halfWidth;
        bottom += halfWidth;
    }
    return CRectangularArea(left, top, right, bottom);
}

CRectangularArea CXVectorFillRectOperation::GetRect() const {
    return CRectangularArea(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

CXVectorComplexOperation::CXVectorComplexOperation(const CRectangularArea& givenRect,
                                                   const OxObj::CArray<CPathElement>& givenPath)
    : CXVectorOperation(XVO_Complex), rect(givenRect) {
    for (int i = 0; i < givenPath.Size(); i++) {
        path.push_back(givenPath[i]);
    }
}

int CXVectorImage::GetColour() const {
    int colour = -1;
    for (size_t i = 0; i < Operations.size(); i++) {
        int own = -1;
        switch (Operations[i]->Type()) {
        case XVO_Line:
            own = static_cast<const CXVectorDrawLineOperation&>(*Operations[i]).colour;
            break;
        case XVO_FillRect:
            own = static_cast<const CXVectorFillRectOperation&>(*Operations[i]).colour;
            break;
        case XVO_Complex:
            return -1;
        default:
            OX_INTERNAL_ERROR_AT("XVectorImage", 37);
            return -1;
        }
        // The first operation sets the colour to match; the first later one that differs ends the
        // search.
        if (i == 0) {
            colour = own;
        } else if (own != colour) {
            return -1;
        }
    }
    return colour;
}
