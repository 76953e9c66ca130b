/*
 * Stores the edges of a supplied page object with their marks, passing each through one shared
 * check, and gives them back as a rectangle only when all four are set.
 */
#include "Core/Objects/XObject.h"

#include "OxObj/Exception.h"

// The check comes before both writes, so a refused value changes neither the field nor its mark.
void CXObject::SetCheckedValue(std::int32_t& field, bool& mark, std::int32_t value, bool isReal, const char* source,
                               int line) {
    if (value < 0 && value != Unset) {
        OX_INTERNAL_ERROR_AT(source, line);
    }
    field = value;
    mark = isReal;
}

void CXObject::SetLeft(std::int32_t value, bool isReal) {
    SetCheckedValue(left, leftReal, value, isReal, "XObject", 132);
}

void CXObject::SetTop(std::int32_t value, bool isReal) { SetCheckedValue(top, topReal, value, isReal, "XObject", 140); }

void CXObject::SetRight(std::int32_t value, bool isReal) {
    SetCheckedValue(right, rightReal, value, isReal, "XObject", 148);
}

void CXObject::SetBottom(std::int32_t value, bool isReal) {
    SetCheckedValue(bottom, bottomReal, value, isReal, "XObject", 156);
}

// Edges are stored one by one, so an error on a later edge comes after the earlier ones have been
// written.
void CXObject::SetRect(const CRectangularArea& rect, bool isReal) {
    SetLeft(rect.left, isReal);
    SetTop(rect.top, isReal);
    SetRight(rect.right, isReal);
    SetBottom(rect.bottom, isReal);
}

CRectangularArea CXObject::GetRect() const {
    if (left == Unset || top == Unset || right == Unset || bottom == Unset) {
        return CRectangularArea();
    }
    const CRectangularArea rect(left, top, right, bottom);
    // A rectangle without area is replaced by the default one, so callers meet a single form of
    // empty.
    return rect.IsEmpty() ? CRectangularArea() : rect;
}
