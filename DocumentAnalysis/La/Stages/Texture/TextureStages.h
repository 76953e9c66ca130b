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

// The zones of the store's image (its negative when inverted), in the store's coordinates.
void ExtractStoreTextures(CImagesAndObjectsStore& store, bool inverted, OxObj::CArray<CTextureRect>& zones);
// Erases the zones (store coordinates) from the store's image.
void EraseStoreTextures(CImagesAndObjectsStore& store, const OxObj::CArray<CTextureRect>& zones);

// Lends both to the preparer.
void ConnectTextureStages();
