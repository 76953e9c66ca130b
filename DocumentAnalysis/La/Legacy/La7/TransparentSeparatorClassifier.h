#pragma once

// Marks the vertical rules of the legacy pipeline that run through text as
// transparent (class bit 27), so that later stages do not take them for column
// boundaries. Before that, vertical rules are cut where horizontal rules cross them,
// and each piece is judged on its own.
//
// Lengths are fractions of the resolution of the open legacy context.

#include "OxObj/Geometry.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/ObjectsMap/ObjectsMap.h"

namespace LA7 {

class CTransparentSeparatorClassifier {
public:
    // The text objects (words, lines and the class-14 objects) the rules are judged
    // against, and the page rectangle the objects map covers; both must outlive the
    // classifier.
    CTransparentSeparatorClassifier(const CImageObjectList& textObjects, const OxObj::CRect& pageRect);

    // Cuts the vertical rules of the separators at the horizontal rules that cross
    // them, then marks the transparent ones. May be called once (a second call builds
    // the objects map twice, an internal error of the map).
    void Classify(CImageObjectList& separators);

private:
    const CImageObjectList& textObjects;
    OxObj::CRect pageRect;
    CObjectsMap<CImageObject> map;

    void CutAtCrossings(CImageObjectList& separators);
    void BuildMap();
    bool IsTransparent(const COldImageObject& rule) const;
};

// Cuts the vertical rule at row y: a copy ending at y is inserted before it and the
// rule starts at y; the counts are shared by height. Nothing happens for y at or
// above the top or at or below the row before the bottom.
void CutVerticalRule(CImageObjectList& separators, COldImageObject& rule, int y);

} // namespace LA7
