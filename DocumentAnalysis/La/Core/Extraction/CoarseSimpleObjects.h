#pragma once

// Coarse simple objects: each object is cut out of the page's indexed image (its own
// components only), reduced by a power of two and split into its components again;
// the components found make one new simple object at the reduced scale. The
// classification of reduced copies and the conversion to the legacy objects work on
// these.

#include "Core/Extraction/IndexedRLEImage.h"
#include "Core/Objects/ImageObject.h"
#include "OxObj/Array.h"
#include "Core/Regions/RegionN.h"

// An object and the coarse object made from it (null when nothing was left of it).
struct CCoarseObjectPair {
    CImageObject* source;
    CImageObject* coarse;
};

// Takes the objects in order (with a region, only those whose rectangle meets it),
// cuts each out of the page image, adds a margin of 2^k - 1 on its left and top,
// reduces it by 2^k and extracts its components at the resolution a / 2^k (a halved k
// times); with components, a new simple object made of them at the object's reduced
// position (left / 2^k, top / 2^k) goes to the output list. One pair per taken
// object. Returns a / 2^k. Internal errors ("SimpleImageObjectClassifier"): no page
// image (434), k outside 0..32 (498).
int BuildCoarseSimpleObjects(const CIndexedRLEImage* pageImage, const CImageObjectList& objects,
                             CImageObjectList& output, int a, int k, OxObj::CArray<CCoarseObjectPair>& pairs,
                             const Rgn::CRegion* region);

// The same with the resolution first, as the object classification asks for its
// reduced copies: returns the resolution halved k times.
inline int ReduceObjectsForClassification(int resolution, const CIndexedRLEImage* componentsImage,
                                          const CImageObjectList& objects, CImageObjectList& output, int k,
                                          OxObj::CArray<CCoarseObjectPair>& pairs,
                                          const Rgn::CRegion* region = nullptr) {
    return BuildCoarseSimpleObjects(componentsImage, objects, output, resolution, k, pairs, region);
}
