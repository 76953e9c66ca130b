#pragma once

// The position index of a page's supplied text words that the raster-image and
// separator-image extractors ask what text lies where: one record per word, its
// rectangle and the word.

#include <vector>

#include "Page/Images/XObjectsSet.h"
#include "Core/ObjectsMap/ObjectsMap.h"

struct CXWordRecord : CRectangularArea {
    CXTextObject* word = nullptr;
};

class CXWordMap {
public:
    // One record per word of the set; the map over the union of their rectangles, or
    // over the page rectangle when that is empty. The words must outlive the map.
    void Build(const CXObjectsSet& set, const CRectangularArea& pageRect);
    // The records whose rectangles strictly overlap the rectangle.
    std::vector<const CXWordRecord*> Overlapping(const CRectangularArea& rect) const;

private:
    std::vector<CXWordRecord> records;
    CObjectsMap<CXWordRecord> map;
};
