#pragma once

// Small helpers over arrays of 16-bit rectangles that the page models and the
// separator extraction share.

#include "Export/RectangularArea.h"
#include "OxObj/Array.h"

// The sum of width x height over the array; overlapping rectangles count twice.
long long TotalRectArea(const OxObj::CArray<CRectangularArea>& rects);

// Hands the whole array over: the destination's buffer is freed and it takes the
// source's buffer, size and capacity; the source is left empty. Nothing happens
// when both are the same array.
void MoveRectArray(OxObj::CArray<CRectangularArea>& source, OxObj::CArray<CRectangularArea>& destination);
