#pragma once

// The image objects extracted from one page image: the black and white connected
// components with their indexed images, the objects kept by role, the typical letter
// heights and the two objects maps through which the stages ask what lies where.
// Every list carries a filled mark, so that a list that was never extracted is told
// from an empty one.

#include <cstdint>

#include "Core/Extraction/IndexedRLEImage.h"
#include "Core/Objects/ConnectedComponent.h"
#include "Core/Objects/ImageObject.h"
#include "Core/ObjectsMap/ObjectsMap.h"
#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "Export/RectangularArea.h"

// A list of the set with its filled mark.
class CExtractedImageObjectList : public CImageObjectList {
public:
    bool IsFilled() const { return filled; }
    void MarkFilled() { filled = true; }
    void SetFilled(bool value) { filled = value; }

private:
    bool filled = false;
};

// A component list of the set with its extracted mark.
class CExtractedComponentList : public CConnectedComponentList {
public:
    bool IsExtracted() const { return extracted; }
    void MarkExtracted() { extracted = true; }
    void SetExtracted(bool value) { extracted = value; }

private:
    bool extracted = false;
};

class CExtractedImageObjects : public OxObj::CFastObject {
public:
    // Takes the next id of the class; resolution -1, empty rectangle, no images,
    // empty lists and maps, every mark clear, both typical heights -1.
    CExtractedImageObjects();

    int UniqueId() const { return uniqueId; }

    // Dots per inch of the image the objects were extracted from; -1 until set.
    int ExtractionResolution() const { return extractionResolution; }
    void SetExtractionResolution(int resolution) { extractionResolution = resolution; }
    // (0, 0, width, height) of the extraction image; empty until set.
    const CRectangularArea& PageRect() const { return pageRect; }
    void SetPageRect(const CRectangularArea& rect) { pageRect = rect; }
    // Tangent of the page skew angle of the analysis image.
    double SkewTangent() const { return skewTangent; }
    void SetSkewTangent(double tangent) { skewTangent = tangent; }

    // Every black component numbered; null until extracted.
    OxObj::CPtr<CIndexedRLEImage>& BlackComponentsImage() { return blackComponentsImage; }
    // The same for the white components.
    OxObj::CPtr<CIndexedRLEImage>& WhiteComponentsImage() { return whiteComponentsImage; }
    // The black components image; internal errors "ExtractedImageObjects" 258 when it
    // is null and 259 when its size differs from the page rectangle.
    const CIndexedRLEImage& GetComponentsImage() const;

    CExtractedComponentList& WhiteComponents() { return whiteComponents; }
    // Noise removed.
    CExtractedComponentList& BlackComponents() { return blackComponents; }

    // Objects made of white components inside inverted zones, and supplied white words.
    CExtractedImageObjectList& WhiteObjects() { return whiteObjects; }
    CExtractedImageObjectList& VerticalWhiteObjects() { return verticalWhiteObjects; }
    // Horizontal letters and words, supplied words and raster images.
    CExtractedImageObjectList& Objects() { return objects; }
    CExtractedImageObjectList& VerticalObjects() { return verticalObjects; }
    CExtractedImageObjectList& BlackSeparators() { return blackSeparators; }
    CExtractedImageObjectList& DottedSeparators() { return dottedSeparators; }
    CExtractedImageObjectList& WhiteSeparators() { return whiteSeparators; }
    CExtractedImageObjectList& GradientSeparators() { return gradientSeparators; }
    CExtractedImageObjectList& InvertedZones() { return invertedZones; }
    // Objects rejected by the word building.
    CImageObjectList& Noise() { return noise; }
    // Black components used as the dots of dotted separators.
    CConnectedComponentList& Dots() { return dots; }
    // The texture zones erased from the image that were the tone of a picture (a
    // photograph or a halftone's screen), in extraction coordinates: the picture
    // search takes them as candidates, as no object is left of their erased specks.
    OxObj::CArray<CRectangularArea>& PictureTextures() { return pictureTextures; }
    const OxObj::CArray<CRectangularArea>& PictureTextures() const { return pictureTextures; }
    // The raster images that a page with its own text draws (a logo, a
    // photograph, a signature, a scan under the text), in extraction
    // coordinates: each stays a picture unless it shows lines of text.
    OxObj::CArray<CRectangularArea>& OwnRasters() { return ownRasters; }
    const OxObj::CArray<CRectangularArea>& OwnRasters() const { return ownRasters; }

    // -1 when unknown.
    int TypicalLetterHeight() const { return typicalLetterHeight; }
    void SetTypicalLetterHeight(int height) { typicalLetterHeight = height; }
    int TypicalVerticalLetterHeight() const { return typicalVerticalLetterHeight; }
    void SetTypicalVerticalLetterHeight(int height) { typicalVerticalLetterHeight = height; }

    bool IsObjectsMapBuilt() const { return objectsMapBuilt; }
    bool IsSecondObjectsMapBuilt() const { return secondMapBuilt; }
    // Maps Objects, WhiteObjects, DottedSeparators and BlackSeparators, numbered in
    // that order, over the page rectangle. Internal errors "ExtractedImageObjects" 51
    // when the set's map is built, "ObjectsMap" 92 when the map itself is.
    void BuildObjectsMap();
    // Maps VerticalObjects then VerticalWhiteObjects (first error at line 72).
    void BuildSecondObjectsMap();
    // Back to no map; every writer of a mapped list calls it first.
    void ResetObjectsMap();
    void ResetSecondObjectsMap();
    // Appends the mapped objects whose rectangles meet the rectangle, in map order.
    // Internal error "ObjectsMap" 127 unless the map is built.
    void FindObjectsInRect(const CRectangularArea& rect, OxObj::CArray<CImageObject*>& found) const;
    void FindObjectsInRectSecond(const CRectangularArea& rect, OxObj::CArray<CImageObject*>& found) const;

    // Hands the extraction result to the target: resolution, page rectangle and skew
    // copied; both component images shared; the component lists, every object list
    // with its mark, Dots and Noise moved (the target's old objects deleted). The
    // target's id, typical heights and maps stay.
    void MoveContentTo(CExtractedImageObjects& target);

private:
    int uniqueId;
    int extractionResolution = -1;
    CRectangularArea pageRect;
    double skewTangent = 0.0;
    OxObj::CPtr<CIndexedRLEImage> blackComponentsImage;
    OxObj::CPtr<CIndexedRLEImage> whiteComponentsImage;
    CExtractedComponentList whiteComponents;
    CExtractedComponentList blackComponents;
    CExtractedImageObjectList whiteObjects;
    CExtractedImageObjectList verticalWhiteObjects;
    CExtractedImageObjectList objects;
    CExtractedImageObjectList verticalObjects;
    CExtractedImageObjectList blackSeparators;
    CExtractedImageObjectList dottedSeparators;
    CExtractedImageObjectList whiteSeparators;
    CExtractedImageObjectList gradientSeparators;
    CExtractedImageObjectList invertedZones;
    CImageObjectList noise;
    CConnectedComponentList dots;
    OxObj::CArray<CRectangularArea> pictureTextures;
    OxObj::CArray<CRectangularArea> ownRasters;
    int typicalLetterHeight = -1;
    int typicalVerticalLetterHeight = -1;
    CObjectsMap<CImageObject> objectsMap;
    bool objectsMapBuilt = false;
    CObjectsMap<CImageObject> secondMap;
    bool secondMapBuilt = false;
};

// Moves every object of the source to the end of the target.
void MoveObjects(CImageObjectList& source, CImageObjectList& target);
