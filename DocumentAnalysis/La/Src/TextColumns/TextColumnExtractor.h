#pragma once

// Turns the lines of one candidate text column into a text column object with its
// paragraphs and drop caps. The paragraphs come from the paragraph builder; noise
// inside a paragraph is dropped, the column's stray paragraphs are removed, and the
// column is kept only when its quality reaches a quarter of the scale. The incuts of
// the column (rectangles cut in from its left or right edge) are filtered to those
// that overlap the column, and the column's extraction region leaves them out.
//
// Every object the extraction keeps (lines, drop caps, paragraphs) moves into the
// caller's object array; the column refers to its paragraphs without owning them and
// is owned by the caller. On the paths that give no column the caller's object array
// and image-object list are left untouched.

#include "Models/Objects/TextColumnDocumentModelObject.h"
#include "OxObj/Array.h"
#include "Src/Images/ImagesAndObjectsStore.h"
#include "Src/Lines/LineExtractor.h"
#include "Src/Paragraphs/TextColumnIncut.h"
#include "Src/Regions/RegionN.h"

class CImagePreprocessingData;
struct CColumnTableOptions;
class CRXYCPage;

struct CTextColumnExtractorParameters {
    // The column region (not owned).
    const Rgn::CRegion* Region = nullptr;
    // The page store (not owned); its extracted objects are the page objects.
    CImagesAndObjectsStore* Store = nullptr;
    // The page's stored preprocessing data (not owned, may be null).
    CImagePreprocessingData* PreprocessingData = nullptr;
    bool F1 = false;
    bool F2 = false;
    bool F3 = false;
    bool F4 = false;
};

using CModelObjectArray = OxObj::CPointerArray<CDocumentModelObject>;

class CTextColumnExtractor {
public:
    explicit CTextColumnExtractor(const CTextColumnExtractorParameters& parameters) : parameters(parameters) {}

    // Mode bytes, all clear after construction: M0 lets rejected drop caps become
    // incuts, M1 searches tables of contents, M2 tables (M3 and M6 are its options),
    // M4 pictures (M5 its option).
    bool M0 = false;
    bool M1 = false;
    bool M2 = false;
    bool M3 = false;
    bool M4 = false;
    bool M5 = false;
    bool M6 = false;
    void SetFlag(bool value) { M6 = value; }

    // The lines of the whole region over the block tree of the page: a first pass over
    // the region outside the inverted blocks' bands, a second over the bands on the
    // inverted layer; bands without lines of the second pass and gaps between bands
    // without lines of the first become failure intervals. The output arrays are
    // emptied first; imageObjects receives the objects both passes made.
    static void ExtractColumns(const Rgn::CRegion& region, CRXYCPage& page, CExtractedImageObjects& objects, bool f1,
                               bool f2, bool f3, bool f4, CLineArray& lines, CDropCapArray& dropCaps,
                               OxObj::CArray<CImageObject*>& noise, OxObj::CArray<CLineInterval>& failureIntervals,
                               CImageObjectList& imageObjects);
    // The column of the region without its incuts (each widened to the region's edge
    // on its side), its lines extracted over the page's block tree; null when nothing
    // is left of the region or no column is found. As ExtractColumnFull otherwise.
    CTextColumnDocumentModelObject* ExtractColumn(CRXYCPage& page, CTextColumnIncutArray& incuts,
                                                  CModelObjectArray& objects, CImageObjectList& imageObjects);

    // The column of lines, drop caps, noise and failure intervals extracted before
    // (the four arrays are taken over and emptied), or null. incuts are sorted by top
    // and filtered in place; objects receive the kept objects; imageObjects receives
    // imageObjectsIn's objects when a column is made.
    CTextColumnDocumentModelObject* ExtractColumnFull(CLineArray& lines, CDropCapArray& dropCaps,
                                                      OxObj::CArray<CImageObject*>& noise,
                                                      OxObj::CArray<CLineInterval>& failureIntervals,
                                                      CImageObjectList& imageObjectsIn, CTextColumnIncutArray& incuts,
                                                      CModelObjectArray& objects, CImageObjectList& imageObjects);

private:
    CTextColumnExtractorParameters parameters;

    const Rgn::CRegion& Region() const { return *parameters.Region; }
    CExtractedImageObjects& ExtractedObjects() const { return parameters.Store->GetExtractedObjects(); }
    // The region without the incuts widened across the whole width of the region.
    Rgn::CRegion ObjectArea(const CTextColumnIncutArray& incuts) const;
    // The column's region without the cut rectangles of its incuts.
    Rgn::CRegion ExtractionRegion(const CTextColumnIncutArray& incuts) const;
    CRectangularArea CutRectangle(const CTextColumnIncut& incut) const;
    // The table stage's settings from the mode bytes and the analysis flags.
    CColumnTableOptions TableOptions() const;
};

// The incut rectangle widened to the region's edge on its side (1 left, 2 right).
CRectangularArea WidenIncutToSide(const CTextColumnIncut& incut, const CRectangularArea& bounds);
