#pragma once

// The quarter turn of a page on which vertical text becomes horizontal: a page of
// width W and height H becomes a page of width H and height W. A pixel (x, y) of the
// unturned page lies at (y, W - 1 - x) on the turned page; a rectangle (left, top,
// right, bottom), right and bottom exclusive, becomes (top, W - right, bottom,
// W - left), and a turned rectangle (l, t, r, b) maps back to (W - b, l, W - t, r).
//
// Every tool takes the turned page's rectangle as its reference: its height is the
// unturned page's width W.

#include "Export/RectangularArea.h"
#include "Host/Region.h"
#include "OxObj/Geometry.h"
#include "Src/Regions/RegionN.h"

// The unturned page's width that a turned reference rectangle stands for.
inline int QuarterTurnReferenceWidth(const OxObj::CRect& turnedPage) { return turnedPage.bottom - turnedPage.top; }

// A rectangle of the unturned page on the turned page, and back.
OxObj::CRect TurnRectQuarter(const OxObj::CRect& turnedPage, const OxObj::CRect& rect);
OxObj::CRect TurnRectBack(const OxObj::CRect& turnedPage, const OxObj::CRect& rect);

// Replaces a region of the unturned page by its turned form, rectangle by rectangle.
void RotateRegionQuarterTurn(const OxObj::CRect& turnedPage, Rgn::CRegion& region);
// The same for a region object of the host.
void TurnHostRegion(const OxObj::CRect& turnedPage, Image::IRegion* region);
// Adds the rectangles of a turned region, mapped back, to the output region.
void TurnRegionBack(const OxObj::CRect& turnedPage, const Rgn::CRegion& region, Rgn::CRegion& out);
