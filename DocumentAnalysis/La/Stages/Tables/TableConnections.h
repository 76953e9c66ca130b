#pragma once

// The services of neighbouring subsystems that the table structure code calls: the
// line builder, the white-separator extractor, the separator-to-line relation, the
// rebuilding of lines from letters, the common-text cells merger, the quality
// calculator, the inversion detector and the orientation expert. Each is one function that its subsystem connects
// at start-up; where one is not connected the table code goes on without that
// evidence, as each member says.

#include "OxObj/Array.h"
#include "Core/Objects/ImageObject.h"
#include "UnSup/Quality.h"

class CExtractedImageObjects;
class CRLEImageBody;
class CTableStructure;
class ITableOrientationExpert;
struct CInversionShares;
struct CTableOrientationRequest;

// A text line rebuilt from letters so that it runs downwards: its rectangle, its
// number of words and whether its letters are light on dark.
struct CDownwardLine {
    CRectangularArea rect;
    int words = 0;
    bool inverted = false;
};

struct CTableConnections {
    // Builds the text lines of the words into the list, respecting the anchors, with
    // the table settings of the line builder (limits 75/100, 60/100 and 2/1, first
    // option clear, second set). Not connected: no line is built.
    void (*buildTableLines)(int resolution, CImageObjectList& lines, const OxObj::CArray<CImageObject*>& words,
                            const OxObj::CArray<CImageObject*>& anchors) = nullptr;
    // Appends the white separators between the objects, avoiding the obstacles, to the
    // list. Not connected: no white separator is found.
    void (*extractWhiteSeparators)(const OxObj::CArray<CImageObject*>& objects,
                                   const OxObj::CArray<CImageObject*>& obstacles, int resolution, int textHeight,
                                   CImageObjectList& out) = nullptr;
    // The first line of which the separator is the underline or rule, or null;
    // connected from the start to the separator-to-line relation. Not connected: no
    // separator counts as an underline.
    CImageObject* (*findRelatedLine)(CExtractedImageObjects& objects, const CImageObject& separator,
                                     const OxObj::CArray<CImageObject*>& lines) = nullptr;
    // The number of elongated lines rebuilt from the letters of the lines' words. Not
    // connected: 0.
    int (*countElongatedRebuiltLines)(const OxObj::CArray<CImageObject*>& lines, int resolution) = nullptr;
    // Appends the lines, rebuilt from the letters of the lines' words, that run
    // downwards (the letters of turned text). Not connected: none.
    void (*findDownwardLines)(const OxObj::CArray<CImageObject*>& lines, int resolution,
                              OxObj::CArray<CDownwardLine>& out) = nullptr;
    // Merges the cells of a structure that share one text object; connected from the
    // start to the common-text cells merger. Not connected: none.
    void (*mergeCommonTextCells)(CTableStructure& structure) = nullptr;
    // The quality calculator's total quality times grid quality of a structure whose
    // cells hold their text; connected from the start to the table quality calculator.
    // Not connected: the maximum, so that the structure comparator's other criteria decide.
    CQuality (*rateStructure)(CTableStructure& structure, bool modeFlag) = nullptr;
    // The quality calculator's cells-shape quality; connected from the start. Not
    // connected: the criterion that reads it is neutral.
    CQuality (*rateCellsShape)(CTableStructure& structure) = nullptr;
    // How likely the region is light text on a dark ground, from its objects, the
    // inverted zones and, when given, the page image: below 512 normal, above 512
    // inverted, 512 undecided. Not connected: undecided, so that a found table's
    // cells stay normal.
    CQuality (*detectInversion)(const CRectangularArea& region, const OxObj::CArray<CImageObject*>& objects,
                                const OxObj::CArray<CImageObject*>& invertedZones, const CRLEImageBody* image,
                                const CInversionShares& shares) = nullptr;
    // A new orientation expert over the request in the recognition mode, owned by the
    // caller, or null. Not connected: the cells' text stays upright.
    ITableOrientationExpert* (*createOrientationExpert)(const CTableOrientationRequest& request, int mode) = nullptr;
};

CTableConnections& TableConnections();
