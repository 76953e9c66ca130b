#pragma once

// The texture steps of the images-and-objects preparer: the zones of the store's
// binarised image (or of its negative) and their erasure from it.

#include <vector>

#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Stages/Texture/TextureZone.h"

// A zone as the preparer carries it: kind, pixel-count limit and extent limit as its
// three measures.
CTextureRect TextureRectOf(const CTextureZone& zone);
CTextureZone TextureZoneOf(const CTextureRect& rect);

// The zone without the lines of text at its top and bottom edges that a blank row
// parts from its texture (a caption under a photograph), where the texture beyond
// runs on a line's height without a blank row; each side is cut by at most a
// quarter of the zone's height. The zone clipped to the image when it has none.
CRectangularArea ZoneWithoutEdgeLines(const CRLEImageBody& image, const CRectangularArea& zone, int resolution);

// The zones of the store's image (plain) and of its negative (negative), each
// side only when asked for, in the store's coordinates. The negative is
// searched once for both sides.
void ExtractStoreTextures(CImagesAndObjectsStore& store, bool plain, bool negative,
                          OxObj::CArray<CTextureRect>& plainZones, OxObj::CArray<CTextureRect>& negativeZones);
// Erases the zones (store coordinates) from the store's image.
void EraseStoreTextures(CImagesAndObjectsStore& store, const OxObj::CArray<CTextureRect>& zones);

// Lends both to the preparer.
void ConnectTextureStages();
