#pragma once

// The rectangle stack of the older block analysis: an array of 32-bit rectangles
// (right and bottom exclusive) sorted by top, no two sharing a row. Each rectangle
// covers one x interval over its rows, so the stack is a light region type for the
// outlines of old image objects. Every operation here keeps the invariant
// r[i].top < r[i].bottom <= r[i + 1].top.

#include "OxObj/Array.h"
#include "OxObj/Geometry.h"

using CRectStack = OxObj::CArray<OxObj::CRect>;

// Unites a rectangle into the stack: an empty rectangle changes nothing; one that
// starts at or below the last bottom is appended (extending the last rectangle when
// it touches it with the same left and right); otherwise every row band of the
// result gets the hull of the stack's and the rectangle's x intervals there.
void AddRect(CRectStack& stack, const OxObj::CRect& rect);

// Between consecutive rectangles that do not touch, inserts a bridge from the upper
// one's bottom to the lower one's top, with x from the larger left to the smaller
// right (swapped when the two do not overlap; one pixel wide, ending at that right,
// when the two are equal).
void BridgeVerticalGaps(CRectStack& stack);

// True when every pixel of the rectangle is covered by the stack; an empty rectangle
// is contained.
bool RectStackContains(const CRectStack& stack, const OxObj::CRect& rect);

// The number of pixels the stack covers.
int RectStackArea(const CRectStack& stack);
