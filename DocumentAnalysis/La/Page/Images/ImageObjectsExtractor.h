#pragma once

// The image-objects extractor: turns a binarised, possibly reduced page image into a
// filled set of extracted objects in a fixed order of stages (white components,
// inverted zones and white objects, black separators, black components, dotted
// separators and dots, objects), and runs the two passes over a filled set that add
// gradient and white separators. Option bytes choose the lists an extraction fills;
// every stage marks the lists it filled.
//
// The stages that belong to the separator, text-line, picture and splitting stages
// of the library are connected by them through ConnectStage: an unconnected stage
// is a named step that fills nothing and leaves its lists marked as not extracted.

#include <cstdint>

#include "Core/Extraction/ExtractedImageObjects.h"
#include "Page/Images/ImageForAnalysis.h"
#include "OxObj/Object.h"
#include "Core/RunLength/RLEImageBody.h"
#include "Core/Regions/RegionN.h"

class CImageObjectsExtractor;

// The stages other parts of the library connect.
enum TExtractionStage {
    // Stage 2: fills InvertedZones, WhiteObjects (and VerticalWhiteObjects) from the
    // white components.
    ES_InvertedZones = 0,
    // Stage 3: fills BlackSeparators from the image.
    ES_BlackSeparators,
    // Stage 4: replaces the image by one transformed inside the inverted zones.
    ES_InvertedZoneFilter,
    // Stage 4: applies the regions of the black separators to the image.
    ES_SeparatorFilter,
    // Stage 5: fills DottedSeparators from the black components and moves their
    // dots from the component list to Dots.
    ES_DottedSeparators,
    // Stage 6: takes matrix-print components, building their objects into Objects.
    ES_MatrixPrint,
    // Stage 6: merges the letters of Objects into words (and the second word pass).
    ES_Words,
    // Stage 6 with ExtractVertical: builds VerticalObjects from the black components.
    ES_VerticalWords,
    // The gradient-separator pass: fills GradientSeparators inside the region.
    ES_GradientSeparators,
    // The white-separator pass: builds text lines and fills WhiteSeparators inside
    // the region.
    ES_WhiteSeparators,
    ES_Count
};

// What a connected stage works on.
struct CExtractionStageContext {
    CImageObjectsExtractor& Extractor;
    CExtractedImageObjects& Set;
    // The image of the extraction (a filter stage replaces it).
    OxObj::CPtr<CRLEImageBody>& Image;
    int Resolution;
    // The region of a pass; null for the stages of Extract.
    const Rgn::CRegion* Region;
};

using TExtractionStageFunction = void (*)(CExtractionStageContext& context);

class CImageObjectsExtractor {
public:
    // Option 0: white components, inverted zones and white objects.
    bool ExtractWhite = false;
    // Option 1: black components and the letter and word objects.
    bool ExtractObjects = false;
    // Option 2: the dot-matrix print expert before the words are built.
    bool DetectMatrixPrint = false;
    // Option 3: black separators.
    bool ExtractBlackSeparators = false;
    // Option 4: black components, dotted separators and their dots.
    bool ExtractDottedSeparators = false;
    // Option 5: handed to the black-separator stage.
    bool LowResolution = false;
    // Option 6: handed to the inverted-zone, black and dotted separator stages; doubles
    // the word builder's merge ratio.
    bool Option6 = false;
    // Option 7: Chinese, Japanese or Korean text.
    bool CJKText = false;
    // Option 8: the vertical lists and the second typical height too.
    bool ExtractVertical = false;

    // Stores the view (not counted); every option clear.
    explicit CImageObjectsExtractor(CImageForAnalysis* view);
    CImageObjectsExtractor(const CImageObjectsExtractor&) = delete;
    CImageObjectsExtractor& operator=(const CImageObjectsExtractor&) = delete;

    CImageForAnalysis* View() const { return view; }
    // The set the stages fill before it is handed over.
    CExtractedImageObjects& WorkingSet() { return *workingSet; }

    // Connects a stage (null disconnects it); returns the previous function.
    static TExtractionStageFunction ConnectStage(TExtractionStage stage, TExtractionStageFunction function);
    static bool IsStageConnected(TExtractionStage stage);

    // The view's binarised image reduced to the extraction resolution: halved while the
    // resolution is above 239 dpi with the flag, above 400 without.
    static OxObj::CPtr<CRLEImageBody> ReadExtractionImage(CImageForAnalysis& view, bool lowResolution,
                                                          int& extractionResolution);

    // Runs the stages over the image at the resolution and moves the result into the
    // target. Internal errors "ExtractedImageObjects" 231 for a resolution <= 0, 242
    // for an empty image.
    void Extract(const OxObj::CPtr<CRLEImageBody>& image, int resolution, CExtractedImageObjects& target);
    // The two passes over a filled set inside a region.
    void ExtractGradientSeparators(const Rgn::CRegion& region, CExtractedImageObjects& set);
    void ExtractWhiteSeparators(const Rgn::CRegion& region, CExtractedImageObjects& set);

    // Classifies the objects of the list in the direction at the resolution: below 240
    // dpi directly, else on copies reduced by 2^d (d halvings while at least 240) made
    // from the components image.
    static void ClassifyObjects(CImageObjectList& objects, bool horizontal, int resolution,
                                const CIndexedRLEImage* componentsImage, bool isCJK);
    // The dominant height (horizontal) or width of the objects, from a histogram of
    // their extents; -1 without objects.
    static int TypicalLetterSize(const OxObj::CArray<CImageObject*>& objects, bool horizontal);

private:
    CImageForAnalysis* view;
    OxObj::CPtr<CExtractedImageObjects> workingSet;

    // Runs a connected stage and tells whether it ran.
    bool RunStage(TExtractionStage stage, CExtractedImageObjects& set, OxObj::CPtr<CRLEImageBody>& image,
                  int resolution, const Rgn::CRegion* region);
    void ExtractWhiteComponents(const OxObj::CPtr<CRLEImageBody>& image, int resolution);
    void ExtractBlackComponents(OxObj::CPtr<CRLEImageBody> image, int resolution);
    void ExtractDotted(OxObj::CPtr<CRLEImageBody>& image, int resolution);
    void ExtractObjectsStage(OxObj::CPtr<CRLEImageBody>& image, int resolution);
    void SetTypicalHeights(CExtractedImageObjects& target) const;
    void CheckPassSet(CExtractedImageObjects& set) const;
};

// A run-length body holding the rows of a contiguous run-length image, and back.
OxObj::CPtr<CRLEImageBody> BodyOfImageData(const CRLEImageData& image);
OxObj::CPtr<CRLEImageData> ImageDataOfBody(const CRLEImageBody& body);
