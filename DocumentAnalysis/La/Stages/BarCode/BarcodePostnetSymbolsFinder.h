// Postal bar codes are rows of separate short and tall bars that the seed
// tests of the one-dimensional locator would take one by one. This finder
// picks the page's components shaped like postal bars, joins neighbouring
// bars into symbols and hands on every symbol of more than five bars as one
// object, level and turned a quarter.
#pragma once

#include <vector>

#include "Core/Objects/ConnectedComponent.h"
#include "Core/Objects/ImageObject.h"
#include "Export/RectangularArea.h"

// Whether a simple object looks like one postal bar: two to nine times as
// tall as wide, one black run per row, at least half black.
bool IsPostalBar(const CRectangularArea& rect, const CComponentStatistics& statistics);
// Whether two bars follow each other in one symbol.
bool AreAdjacentPostalBars(const CRectangularArea& a, const CRectangularArea& b);

// Appends to the two (empty) lists one simple object per symbol found, in
// page coordinates; internal error "BarcodePostnetSymbolsFinder" 264 when
// either list is not empty.
void FindPostalSymbols(const CConnectedComponentList& components, CImageObjectList& horizontal,
                       CImageObjectList& vertical);
