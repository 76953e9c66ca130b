#pragma once

// The record every object supplied with a page starts with (text words, raster
// images, shadings, drawings, annotations): its rectangle in page pixels at the
// extraction resolution, each edge with a mark that says whether the object
// really ends there.

#include <cstdint>

#include "Export/RectangularArea.h"

class CXObject {
public:
    // An unset coordinate.
    static constexpr std::int32_t Unset = -1;

    CXObject() = default;
    virtual ~CXObject() = default;
    CXObject(const CXObject&) = default;
    CXObject& operator=(const CXObject&) = default;

    std::int32_t Left() const { return left; }
    std::int32_t Top() const { return top; }
    std::int32_t Right() const { return right; }
    std::int32_t Bottom() const { return bottom; }

    // Each setter takes the coordinate and its mark; a value below 0 other than -1 is
    // an internal error ("XObject" 132, 140, 148, 156).
    void SetLeft(std::int32_t value, bool isReal);
    void SetTop(std::int32_t value, bool isReal);
    void SetRight(std::int32_t value, bool isReal);
    void SetBottom(std::int32_t value, bool isReal);
    // Sets the four coordinates from a rectangle, with one mark for every edge.
    void SetRect(const CRectangularArea& rect, bool isReal);

    // The rectangle; empty when any coordinate is unset or the rectangle is empty.
    CRectangularArea GetRect() const;
    bool IsLeftReal() const { return leftReal; }
    bool IsTopReal() const { return topReal; }
    bool IsRightReal() const { return rightReal; }
    bool IsBottomReal() const { return bottomReal; }
    // True when every edge is marked real.
    bool IsClosed() const { return leftReal && topReal && rightReal && bottomReal; }

protected:
    // Sets a coordinate and its mark; a value below 0 other than -1 is an internal
    // error under the source name and line.
    static void SetCheckedValue(std::int32_t& field, bool& mark, std::int32_t value, bool isReal, const char* source,
                                int line);

private:
    std::int32_t left = Unset;
    std::int32_t top = Unset;
    std::int32_t right = Unset;
    std::int32_t bottom = Unset;
    bool leftReal = false;
    bool topReal = false;
    bool rightReal = false;
    bool bottomReal = false;
};

// A supplied raster image. A background image (a page scan under the text,
// or most of the page) is left to the image analysis.
class CXRasterImage : public CXObject {
public:
    bool IsBackground() const { return background; }
    void SetBackground(bool value) { background = value; }

private:
    bool background = false;
};
