/*
 * Indexes four of the extracted lists by position and answers rectangle queries from that index.
 * The lists and the page rectangle have to be in place before the map is built, a query needs a
 * built map, and a rebuild needs a reset first.
 */
#include "Src/ObjectsMap/ExtractedImageObjects.h"

#include "OxObj/Exception.h"

void CExtractedImageObjects::AddToMap(const CImageObjectList& list) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        objectsMap.AddObject(object);
    }
}

void CExtractedImageObjects::BuildObjectsMap() {
    if (objectsMapBuilt) {
        OX_INTERNAL_ERROR_AT("ExtractedImageObjects", 51);
    }
    if (objectsMap.IsBuilt()) {
        OX_INTERNAL_ERROR_AT("ObjectsMap", 92);
    }
    AddToMap(objects);
    AddToMap(whiteObjects);
    AddToMap(dottedSeparators);
    AddToMap(blackSeparators);
    objectsMap.Build(pageRect.ToRect());
    objectsMapBuilt = true;
}

void CExtractedImageObjects::ResetObjectsMap() {
    // The flag and the map are cleared together, because BuildObjectsMap raises an error if either
    // still counts as built.
    objectsMapBuilt = false;
    objectsMap.Reset();
}

void CExtractedImageObjects::FindObjectsInRect(const CRectangularArea& rect,
                                               OxObj::CArray<CImageObject*>& found) const {
    if (!objectsMapBuilt || !objectsMap.IsBuilt()) {
        OX_INTERNAL_ERROR_AT("ObjectsMap", 127);
    }
    // The map's grid cells may also give objects that only reach into them.
    OxObj::CArray<CImageObject*> candidates;
    objectsMap.FindObjects(rect.ToRect(), candidates);
    for (CImageObject* candidate : candidates) {
        // The exact test removes neighbours that merely share a cell; found keeps what it already
        // held.
        if (candidate->Rect().Intersects(rect)) {
            found.Add(candidate);
        }
    }
}

int TakeExtractedObjectsId() {
    static int next = 0;
    return next++;
}
