#pragma once

// The last stage of the legacy pipeline: the legacy document tree turned into found
// text, picture and table blocks in page coordinates (the tree's rectangles, in
// pixels of the reduced page image, multiplied by the pipeline's scale factor), the
// region the blocks cover and the page's typical letter height and line gap.
//
// Internal errors: a table object without a table structure ("Object.h" 252), a
// table result with other than one block ("LA7StyleBlocksGenerator" 1263), a
// document object of an unknown kind in the text measures ("LA7StyleBlocksGenerator" 436).

#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Regions/RegionN.h"
#include "Legacy/La7/DocumentObject.h"
#include "OxObj/Object.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Page/Results/DocumentAnalysisResult.h"
#include "Page/Results/FoundBlock.h"

namespace LA7 {

// The found blocks of the tree's children: region is the model's region, k the scale factor.
OxObj::CPtr<CDocumentAnalysisResult> CreateLegacyResult(const CDocumentObject& root, const Rgn::CRegion& region, int k,
                                                        CImagesAndObjectsStore& store);
void ConvertChildren(const CDocumentObject& node, const Rgn::CRegion& region, int k, CImagesAndObjectsStore& store,
                     CDocumentAnalysisResult& result);
OxObj::CPtr<CFoundBlock> MakeTextBlock(int k, const CDocumentObject& node, const Rgn::CRegion& region,
                                       CImagesAndObjectsStore& store);
OxObj::CPtr<CFoundBlock> MakePictureBlock(int k, const CDocumentObject& node, const Rgn::CRegion& region,
                                          CImagesAndObjectsStore& store);
OxObj::CPtr<CFoundBlock> MakeTableBlock(const CDocumentObject& node, const Rgn::CRegion& region, int k,
                                        CImagesAndObjectsStore& store);
// The region of the object's region rectangles, or of its rectangle when it has none.
Rgn::CRegion DocumentObjectRegion(const CDocumentObject& node);
// Whether an object of the third (useThirdList) or first (useFirstList) object list of
// the extracted objects meets the region shrunk by one point.
bool IsBackedByObjects(CExtractedImageObjects& objects, const Rgn::CRegion& region, bool useThirdList,
                       bool useFirstList);
// The union of the top-level blocks' areas at page scale, region rectangles clipped to bounds.
Rgn::CRegion LegacyObjectsRegion(int k, const CDocumentObject& root, const CRectangularArea& bounds);

struct CTextMeasures {
    int letterHeight = -1;
    int lineGap = -1;
};
// The weighted medians of the letter heights and of the gaps between successive
// lines of the text blocks, at page scale; -1 where nothing was measured.
CTextMeasures LegacyTextMeasures(const CDocumentObject& root, int k);

} // namespace LA7
