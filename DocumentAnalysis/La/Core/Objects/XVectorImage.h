#pragma once

// The drawing operations of a supplied vector image: a straight line with its half
// width, a filled rectangle, or a complex path kept whole; and the vector-image
// record that holds them. Colours are 24-bit values as the host gives them; -1 is
// no colour.

#include <memory>
#include <vector>

#include "Export/RectangularArea.h"
#include "Host/PageObjects.h"
#include "OxObj/Array.h"
#include "Core/Objects/XObject.h"

enum TXVectorOperationType { XVO_Line = 0, XVO_FillRect = 1, XVO_Complex = 2 };

class CXVectorOperation {
public:
    virtual ~CXVectorOperation() = default;
    int Type() const { return type; }
    // The page pixels the operation paints.
    virtual CRectangularArea GetRect() const = 0;

protected:
    explicit CXVectorOperation(int operationType) : type(operationType) {}

private:
    int type;
};

class CXVectorDrawLineOperation : public CXVectorOperation {
public:
    CXVectorDrawLineOperation(int x1, int y1, int x2, int y2, int colour, int halfWidth, bool solid)
        : CXVectorOperation(XVO_Line), startX(x1), startY(y1), endX(x2), endY(y2), colour(colour), halfWidth(halfWidth),
          solid(solid) {}
    // The box of the two ends; a vertical or horizontal line widened by the half
    // width across; a point gives an empty rectangle.
    CRectangularArea GetRect() const override;
    bool IsAxisParallel() const { return startX == endX || startY == endY; }

    int startX, startY, endX, endY;
    int colour;
    int halfWidth;
    bool solid;
};

class CXVectorFillRectOperation : public CXVectorOperation {
public:
    CXVectorFillRectOperation(int x1, int y1, int x2, int y2, int colour, bool solid)
        : CXVectorOperation(XVO_FillRect), x1(x1), y1(y1), x2(x2), y2(y2), colour(colour), solid(solid) {}
    CRectangularArea GetRect() const override;

    int x1, y1, x2, y2;
    int colour;
    bool solid;
};

class CXVectorComplexOperation : public CXVectorOperation {
public:
    CXVectorComplexOperation(const CRectangularArea& rect, const OxObj::CArray<CPathElement>& path);
    CRectangularArea GetRect() const override { return rect; }

    CRectangularArea rect;
    std::vector<CPathElement> path;
};

// A vector image of the supplied-objects set, and the separator images cut from them.
class CXVectorImage : public CXObject {
public:
    std::vector<std::unique_ptr<CXVectorOperation>> Operations;

    // The common colour of the operations; -1 for a complex operation, differing
    // colours or no operation.
    int GetColour() const;
};
