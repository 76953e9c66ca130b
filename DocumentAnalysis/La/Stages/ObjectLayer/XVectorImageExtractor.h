#pragma once

// The vector drawings of a born-digital page as vector images: every drawing is
// broken into straight lines and filled rectangles where its path allows, else kept
// whole as one complex operation; each operation becomes one vector image clipped
// to the page. Images painted in the colour of what lies under them are invisible
// and are dropped afterwards.
//
// Call: ExtractVectorImages over the page's drawings collection.

#include "Host/Layout.h"
#include "Page/Images/XObjectsSet.h"

// Fills the set's vector images and unknown objects from the drawings (a collection
// of IPageDrawing items), then drops the invisible images. resolution: dots per inch.
void ExtractVectorImages(IObjectCollection* drawings, const CRectangularArea& pageRect, int resolution,
                         CXObjectsSet& set);

// The invisible-image filter alone: vector images of a colour that matches the
// colour under them (the nearest earlier enclosing vector image, else white) and
// that lie over no raster image that does not enclose them are deleted.
void FilterInvisibleVectorImages(int resolution, CXObjectsSet& set);
