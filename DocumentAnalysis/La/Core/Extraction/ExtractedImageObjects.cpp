/*
 * Fills the two spatial maps of an extraction result from its object lists, answers rectangle
 * searches through them, and hands a whole result over to another set. A map indexes the lists as
 * they stood when it was built, so the order is: fill the lists, build the map, search, and reset
 * the map before a mapped list changes. The two maps are independent, each with its own built
 * mark. After a handover neither set has a map, so the receiver must build its maps again before
 * it is searched.
 */
#include "Core/Extraction/ExtractedImageObjects.h"

#include "OxObj/Exception.h"
#include "Core/Session/UniqueIdGenerator.h"

namespace {

// Each thread counts on its own, so sets made on different threads can carry the same id.
thread_local CUniqueIdGenerator extractedObjectsIds;

void AddToMap(CObjectsMap<CImageObject>& map, const CImageObjectList& list) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        map.AddObject(object);
    }
}

// Hits are appended: what the caller already has in found stays there.
void FindInMap(const CObjectsMap<CImageObject>& map, bool built, const CRectangularArea& rect,
               OxObj::CArray<CImageObject*>& found) {
    if (!built || !map.IsBuilt()) {
        OX_INTERNAL_ERROR_AT("ObjectsMap", 127);
    }
    // The map's grid cells may also give objects that only reach into them.
    OxObj::CArray<CImageObject*> candidates;
    map.FindObjects(rect.ToRect(), candidates);
    for (CImageObject* candidate : candidates) {
        if (candidate->Rect().Intersects(rect)) {
            found.Add(candidate);
        }
    }
}

// The target's objects are deleted; it receives the source's objects and mark.
void MoveList(CExtractedImageObjectList& source, CExtractedImageObjectList& target) {
    // MoveObjects appends, so without this deletion the old objects would stay in front of the new
    // ones. Source and target must differ, or the objects to be moved would be deleted here. The
    // source keeps its own mark.
    target.DeleteAll();
    MoveObjects(source, target);
    target.SetFilled(source.IsFilled());
}

void MoveComponentList(CExtractedComponentList& source, CExtractedComponentList& target) {
    target.DeleteAll();
    MoveComponents(source, target);
    target.SetExtracted(source.IsExtracted());
}

} // namespace

// Works on the plain list type, so a filled mark is not carried over; MoveList does that for the
// marked lists.
void MoveObjects(CImageObjectList& source, CImageObjectList& target) { target.AddListLast(source); }

CExtractedImageObjects::CExtractedImageObjects() : uniqueId(extractedObjectsIds.GetNextId()) {}

const CIndexedRLEImage& CExtractedImageObjects::GetComponentsImage() const {
    if (blackComponentsImage.IsNull()) {
        OX_INTERNAL_ERROR_AT("ExtractedImageObjects", 258);
    }
    if (blackComponentsImage->Width() != pageRect.Width() || blackComponentsImage->Height() != pageRect.Height()) {
        OX_INTERNAL_ERROR_AT("ExtractedImageObjects", 259);
    }
    return *blackComponentsImage;
}

// White and gradient separators, inverted zones, noise and the vertical lists are not entered, so
// a search of this map does not return objects held there.
void CExtractedImageObjects::BuildObjectsMap() {
    if (objectsMapBuilt) {
        OX_INTERNAL_ERROR_AT("ExtractedImageObjects", 51);
    }
    if (objectsMap.IsBuilt()) {
        OX_INTERNAL_ERROR_AT("ObjectsMap", 92);
    }
    AddToMap(objectsMap, objects);
    AddToMap(objectsMap, whiteObjects);
    AddToMap(objectsMap, dottedSeparators);
    AddToMap(objectsMap, blackSeparators);
    objectsMap.Build(pageRect.ToRect());
    // Set last, so a build that an exception cuts short does not count as built.
    objectsMapBuilt = true;
}

void CExtractedImageObjects::BuildSecondObjectsMap() {
    if (secondMapBuilt) {
        OX_INTERNAL_ERROR_AT("ExtractedImageObjects", 72);
    }
    if (secondMap.IsBuilt()) {
        OX_INTERNAL_ERROR_AT("ObjectsMap", 92);
    }
    AddToMap(secondMap, verticalObjects);
    AddToMap(secondMap, verticalWhiteObjects);
    secondMap.Build(pageRect.ToRect());
    secondMapBuilt = true;
}

void CExtractedImageObjects::ResetObjectsMap() {
    objectsMapBuilt = false;
    objectsMap.Reset();
}

void CExtractedImageObjects::ResetSecondObjectsMap() {
    secondMapBuilt = false;
    secondMap.Reset();
}

void CExtractedImageObjects::FindObjectsInRect(const CRectangularArea& rect,
                                               OxObj::CArray<CImageObject*>& found) const {
    FindInMap(objectsMap, objectsMapBuilt, rect, found);
}

void CExtractedImageObjects::FindObjectsInRectSecond(const CRectangularArea& rect,
                                                     OxObj::CArray<CImageObject*>& found) const {
    FindInMap(secondMap, secondMapBuilt, rect, found);
}

void CExtractedImageObjects::MoveContentTo(CExtractedImageObjects& target) {
    // Moving a set onto itself would delete its own lists in MoveList before anything was moved.
    if (&target == this) {
        return;
    }
    target.extractionResolution = extractionResolution;
    target.pageRect = pageRect;
    target.skewTangent = skewTangent;
    target.pictureTextures = pictureTextures;
    target.ownRasters = ownRasters;
    target.blackComponentsImage = blackComponentsImage;
    target.whiteComponentsImage = whiteComponentsImage;
    // The target's maps index its old lists: they are emptied before the lists change.
    target.ResetObjectsMap();
    target.ResetSecondObjectsMap();
    // The source's maps go too: its objects are about to belong to the target, which may delete
    // them while the source lives on.
    ResetObjectsMap();
    ResetSecondObjectsMap();
    MoveComponentList(whiteComponents, target.whiteComponents);
    MoveComponentList(blackComponents, target.blackComponents);
    MoveList(whiteObjects, target.whiteObjects);
    MoveList(verticalWhiteObjects, target.verticalWhiteObjects);
    MoveList(objects, target.objects);
    MoveList(verticalObjects, target.verticalObjects);
    MoveList(blackSeparators, target.blackSeparators);
    MoveList(dottedSeparators, target.dottedSeparators);
    MoveList(whiteSeparators, target.whiteSeparators);
    MoveList(gradientSeparators, target.gradientSeparators);
    MoveList(invertedZones, target.invertedZones);
    // Dots and noise have no mark, so they are emptied and moved directly. With 3 old dots in the
    // target and 2 in the source, the target ends with 2, not 5.
    target.dots.DeleteAll();
    MoveComponents(dots, target.dots);
    target.noise.DeleteAll();
    MoveObjects(noise, target.noise);
}
