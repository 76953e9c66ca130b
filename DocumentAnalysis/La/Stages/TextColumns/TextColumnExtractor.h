#pragma once

// Turns the lines of one candidate text column into a text column object with its
// paragraphs, drop caps, tables of contents, tables and pictures. The paragraphs come
// from the paragraph builder; the tables of contents, tables and pictures are sought
// over the column without its incuts, and of two that compete for the same rows the
// weaker goes. Paragraphs beside a kept object are cut into their lines; noise inside
// a paragraph or an object is dropped, the column's stray paragraphs are removed, and
// the column is kept only when its quality reaches a quarter of the scale. The incuts
// of the column (rectangles cut in from its left or right edge) are filtered to those
// that overlap the column and none of its tables and pictures, and the column's
// extraction region leaves them out.
//
// Every object the extraction keeps (lines, drop caps, paragraphs, the objects of the
// stages and the lines and paragraphs they made) moves into the caller's object
// array; the column refers to its contents without owning them and is owned by the
// caller. On the paths that give no column the caller's object array and image-object
// list are left untouched.

#include "Page/Interpretation/TableDocumentModelObject.h"
#include "Page/Interpretation/TextColumnDocumentModelObject.h"
#include "OxObj/Array.h"
#include "OxObj/QuickSort.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Stages/Lines/LineExtractor.h"
#include "Stages/Paragraphs/ParagraphMaker.h"
#include "Stages/Paragraphs/TextColumnIncut.h"
#include "Stages/Pictures/PictureObjectExtractor.h"
#include "Core/Regions/RegionN.h"
#include "Stages/TextColumns/TableOfContentsObjectExtractor.h"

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

// Moves every object of the owning array into the model-object array, which owns
// them from then on.
template <class T>
void MoveModelObjects(OxObj::CPointerArray<T>& from, CModelObjectArray& to) {
    for (T* object : from) {
        to.Add(object);
    }
    static_cast<OxObj::CArray<T*>&>(from).Empty();
}
using CTableArray = OxObj::CPointerArray<CTableDocumentModelObject>;

// What the object stages of one column found, each with the lines, paragraphs and
// image objects it made; all owned until they move to the caller.
struct CTextColumnFoundObjects {
    CTableOfContentsArray tablesOfContents;
    CLineArray contentsLines;
    CImageObjectList contentsObjects;
    CTableArray tables;
    CLineArray tableLines;
    COwnedParagraphArray tableParagraphs;
    CImageObjectList tableObjects;
    CPictureArray pictures;
    CLineArray pictureLines;
    COwnedParagraphArray pictureParagraphs;
    CImageObjectList pictureObjects;
    // The parts of the column's lines that lie beside the objects the lines run into.
    CLineArray besideLines;
};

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

    // The stages over the object area: tables of contents of the lines (a copy) and
    // pictures beside the paragraphs, into found.
    void ExtractTablesOfContents(const Rgn::CRegion& objectArea, const CLineArray& lines,
                                 const OxObj::CArray<CLineInterval>& failureIntervals,
                                 CTextColumnFoundObjects& found) const;
    void ExtractPictures(const Rgn::CRegion& objectArea, const CParagraphList& paragraphs,
                         const OxObj::CArray<CImageObject*>& noise, CTextColumnFoundObjects& found) const;
    // The captions over and under the column's pictures that no paragraph holds: the
    // line building may have strung a caption's letters into a line of the picture's
    // pieces, which the picture then takes. The rows next to each picture, as wide as
    // it and up to three of the column's line heights, up to the next object, are read
    // again for lines; the caption finder's header and footer paragraphs among them
    // that meet no paragraph clear of the pictures join the paragraphs.
    void ReadCaptionsLeftAtPictures(CParagraphList& paragraphs, CTextColumnFoundObjects& found) const;
    // The text the table stage read beside a table that lost to another object (a plan
    // whose rooms read as cells) is the column's again where no found object and none of
    // the column's paragraphs meets it: whole paragraphs, else lines.
    void KeepSideTextOfLostTables(CParagraphList& paragraphs, CTextColumnFoundObjects& found) const;
    // Of a table of contents, a table and a picture competing for the same rows the
    // weaker goes; captions reaching into another object are dropped.
    void ResolveConflicts(const Rgn::CRegion& objectArea, CTextColumnFoundObjects& found) const;
    // The contents of the column: the paragraphs that no object blocks (shares their
    // rows and, beyond a tolerance, their columns), the unblocked one-line paragraphs of
    // the blocked ones (appended to paragraphs; the first line keeps the drop cap), then
    // the objects. Of a blocked line its words beside the objects become a line of
    // their own (into found's besideLines) and its one-line paragraph.
    OxObj::CArray<CDocumentModelObject*> CollectColumnContents(CParagraphList& paragraphs,
                                                               CTextColumnFoundObjects& found) const;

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

public:
    // Keeps the incuts that overlap the finished column and none of its tables and
    // pictures.
    static void FilterIncuts(const CTextColumnDocumentModelObject& column, CTextColumnIncutArray& incuts);
};

// The incut rectangle widened to the region's edge on its side (1 left, 2 right).
CRectangularArea WidenIncutToSide(const CTextColumnIncut& incut, const CRectangularArea& bounds);

// Moves the found objects, then the lines and paragraphs of their stages, into
// objects, and the stages' image objects into imageObjects.
void MoveFoundObjects(CTextColumnFoundObjects& found, CModelObjectArray& objects, CImageObjectList& imageObjects);
// Above, or on the same row and to the left.
inline bool IsAboveOrLeftOf(const CRectangularArea* a, const CRectangularArea* b) {
    return a->top < b->top || (a->top == b->top && a->left < b->left);
}
template <class T>
void SortByTopAndLeft(OxObj::CArray<T*>& objects) {
    OxObj::QuickSort(objects.Ptr(), objects.Size(), [](const T* a, const T* b) { return IsAboveOrLeftOf(a, b); });
}
// The found objects whose rectangles a noise object lies in take it out of the noise.
void RemoveNoiseInsideObjects(const CTextColumnFoundObjects& found, OxObj::CArray<CImageObject*>& noise);
