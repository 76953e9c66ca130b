#pragma once

// The image objects extracted from one page image, kept by role, and the objects
// map over the horizontal lists through which the stages ask what lies where.
// This holds the lists and the map that position queries need; the component
// images, the remaining lists and the second map join it with the stages that
// fill them.

#include <cstdint>

#include "Src/Objects/ImageObject.h"
#include "Src/ObjectsMap/ObjectsMap.h"
#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "Export/RectangularArea.h"

// A list of the set with its filled mark: a list that was never extracted is told
// from an empty one.
class CExtractedImageObjectList : public CImageObjectList {
public:
    bool IsFilled() const { return filled; }
    void MarkFilled() { filled = true; }

private:
    bool filled = false;
};

// The next identifier of an object set.
int TakeExtractedObjectsId();

class CExtractedImageObjects : public OxObj::CFastObject {
public:
    CExtractedImageObjects() = default;

    // Dots per inch of the image the objects were extracted from; -1 until set.
    int ExtractionResolution() const { return extractionResolution; }
    void SetExtractionResolution(int resolution) { extractionResolution = resolution; }
    // (0, 0, width, height) of the extraction image; empty until set.
    const CRectangularArea& PageRect() const { return pageRect; }
    void SetPageRect(const CRectangularArea& rect) { pageRect = rect; }

    // Horizontal letters and words, supplied words and raster images.
    CExtractedImageObjectList& Objects() { return objects; }
    // Objects made of white components inside inverted zones, and supplied white words.
    CExtractedImageObjectList& WhiteObjects() { return whiteObjects; }
    CExtractedImageObjectList& BlackSeparators() { return blackSeparators; }
    CExtractedImageObjectList& DottedSeparators() { return dottedSeparators; }
    CExtractedImageObjectList& GradientSeparators() { return gradientSeparators; }
    // The white separators found so far; the region extraction appends to it.
    CExtractedImageObjectList& WhiteSeparators() { return whiteSeparators; }
    // Light-on-dark zones, each with its quality.
    CExtractedImageObjectList& InvertedZones() { return invertedZones; }
    // Unique within the process: tells the object sets of one pass apart.
    int UniqueId() const { return uniqueId; }

    bool IsObjectsMapBuilt() const { return objectsMapBuilt; }
    // Maps Objects, WhiteObjects, DottedSeparators and BlackSeparators, numbered in
    // that order, over the page rectangle. Internal errors "ExtractedImageObjects" 51
    // when the set's map is built, "ObjectsMap" 92 when the map itself is.
    void BuildObjectsMap();
    // Back to no map; every writer of a mapped list calls it first.
    void ResetObjectsMap();
    // Appends the mapped objects whose rectangles meet the rectangle, in map order.
    // Internal error "ObjectsMap" 127 unless the map is built.
    void FindObjectsInRect(const CRectangularArea& rect, OxObj::CArray<CImageObject*>& found) const;

private:
    int extractionResolution = -1;
    CRectangularArea pageRect;
    CExtractedImageObjectList whiteObjects;
    CExtractedImageObjectList objects;
    CExtractedImageObjectList blackSeparators;
    CExtractedImageObjectList dottedSeparators;
    CExtractedImageObjectList gradientSeparators;
    CExtractedImageObjectList whiteSeparators;
    CExtractedImageObjectList invertedZones;
    int uniqueId = TakeExtractedObjectsId();
    CObjectsMap<CImageObject> objectsMap;
    bool objectsMapBuilt = false;

    void AddToMap(const CImageObjectList& list);
};
