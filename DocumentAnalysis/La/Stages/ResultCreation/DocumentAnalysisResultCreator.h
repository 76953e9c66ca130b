#pragma once

// Turns the objects of the best page interpretation into the found blocks of one
// analysis result: text blocks (with their text types), picture, table and barcode
// blocks, appended in reading order. A document-model instance hands its top-level
// objects one at a time with the region each may cover, optionally appends a nested
// instance's result with PassResult, and then takes the result.
//
// Text types: 0 body paragraphs, 1 header paragraphs of a table, picture or barcode,
// 2 their footers, 3 their left and 4 their right captions, 5 running titles,
// 6 one band of a table of contents, 7 lines inside a picture. A text column's objects are written in its order.

#include "Page/Interpretation/BarcodeDocumentModelObject.h"
#include "Page/Interpretation/PictureDocumentModelObject.h"
#include "Page/Interpretation/RunningTitleDocumentModelObject.h"
#include "Page/Interpretation/TableDocumentModelObject.h"
#include "Page/Interpretation/TableOfContentsDocumentModelObject.h"
#include "OxObj/Rational.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Page/Results/DocumentAnalysisResult.h"

// Caption position codes.
enum TCaptionPosition { CP_Left = 0, CP_Header = 1, CP_Right = 2, CP_Footer = 3 };

// The text type of a caption position; internal error ("DocumentAnalysisResultCreator"
// 881) for a code outside 0..3.
int GetCaptionTextType(int code);

// A copy of input that grows by the margin (points) on every side, but never beyond
// clip and never losing any part of input. Internal error 304 for an empty result.
Rgn::CRegion GrowRegionWithin(const Rgn::CRegion& input, const Rgn::CRegion& clip, int resolution,
                              const OxObj::rational& margin);

class CDocumentAnalysisResultCreator {
public:
    // An empty result over the page's extracted objects (not owned), whose extraction
    // resolution converts every length.
    explicit CDocumentAnalysisResultCreator(CExtractedImageObjects& objects);

    // Appends the blocks of one object; the region is the area its blocks may cover.
    // Internal error 865 for a null object; lines and drop caps reach the creator
    // only inside other objects (926, 932).
    void AddModelObject(const CDocumentModelObject* object, const Rgn::CRegion& region);
    // Appends every block of another result, in order, and releases the reference.
    // Internal error ("Object" 252) for a null result.
    void PassResult(OxObj::CPtr<CDocumentAnalysisResult> otherResult);
    OxObj::CPtr<CDocumentAnalysisResult> GetResult() const { return result; }

private:
    CExtractedImageObjects& objects;
    OxObj::CPtr<CDocumentAnalysisResult> result;

    int Resolution() const { return objects.ExtractionResolution(); }
    void AddModelObjectOfKind(const CDocumentModelObject* object, const Rgn::CRegion& region);
    // The paragraph groups' blocks keep out of excludeRects.
    void AddModelObjectList(const OxObj::CArray<CDocumentModelObject*>& list, const Rgn::CRegion& region,
                            const OxObj::CArray<CRectangularArea>& excludeRects = {});
    void AddParagraphs(const CParagraphArray& paragraphs, const Rgn::CRegion& region,
                       const OxObj::CArray<CRectangularArea>& excludeRects = {});
    void AddCaptionParagraphs(const CParagraphArray& paragraphs, const Rgn::CRegion& region, int code,
                              int missingHeightLine);
    void AddCaptionedBody(const CCaptionParagraphs& captions, const Rgn::CRegion& region, int missingHeightLine,
                          void (CDocumentAnalysisResultCreator::*addBody)(const CDocumentModelObject*,
                                                                          const Rgn::CRegion&),
                          const CDocumentModelObject* body);
    void AddTableOfContents(const CTableOfContentsDocumentModelObject& contents, const Rgn::CRegion& region);
    void AddContentsLines(const OxObj::CArray<CLineDocumentModelObject*>& lines, const Rgn::CRegion& region);
    void AddRunningTitle(const CRunningTitleDocumentModelObject& title, const Rgn::CRegion& region);
    void AddTableStructure(const CDocumentModelObject* table, const Rgn::CRegion& region);
    void AddPictureBody(const CDocumentModelObject* picture, const Rgn::CRegion& region);
    void AddBarcodeBody(const CDocumentModelObject* barcode, const Rgn::CRegion& region);
};
