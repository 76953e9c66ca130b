#pragma once

// Carries an analysis result made in one images-and-objects store (an inverted or a
// deskewed copy of part of the page) over into another store's coordinates, block by
// block: text and picture regions through the host's region objects and the stores'
// image mappings, table and barcode rectangles through the stores' rectangle
// mappings, table split points by their relative positions. Every converted block
// is then reshaped so that no two blocks overlap; a callback of the caller decides
// what happens to a block that cannot be converted faithfully.
//
// Coordinates are scaled by each store's reduction factor on the way; a rectangle's
// start is divided rounding down and its end rounding up, so that a block of an odd
// size keeps its last pixel row and column in a reduced store.

#include "OxObj/Object.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Core/Regions/RegionN.h"
#include "Page/Results/DocumentAnalysisResult.h"
#include "Core/Types/SplitPoint.h"

class CDocumentAnalysisResultConverterCallback {
public:
    virtual ~CDocumentAnalysisResultConverterCallback() = default;
    // Asked before a block is converted only approximately (every table and barcode
    // block, and contents bands whose edges cross); false fails the conversion.
    virtual bool OnApproximateBlock(const CFoundBlock& /*block*/) { return false; }
    // Asked when a block cannot be placed; false fails the conversion, true drops it.
    virtual bool OnLostBlock(const CFoundBlock& /*block*/) { return false; }
};

class CDocumentAnalysisResultConverter {
public:
    // region: the area the nested search covered, in the source store's coordinates.
    // toggleInverted flips the inverted flag of every text block. The same store
    // twice is an internal error ("DocumentAnalysisResultConverter" 252).
    CDocumentAnalysisResultConverter(const Rgn::CRegion& region, bool toggleInverted,
                                     CImagesAndObjectsStore* sourceStore, CImagesAndObjectsStore* targetStore);

    // A new result with the converted blocks, or null when a block's conversion failed.
    OxObj::CPtr<CDocumentAnalysisResult> Convert(const CDocumentAnalysisResult& sourceResult,
                                                 CDocumentAnalysisResultConverterCallback& callback) const;

    // A rectangle, a region and a split point from the source store's coordinates into
    // the target's. An empty rectangle or region stays as it is; a missing split point
    // stays missing.
    static OxObj::CRect ConvertRect(const OxObj::CRect& rect, const CImagesAndObjectsStore& source,
                                    const CImagesAndObjectsStore& target);
    static Rgn::CRegion ConvertRegion(const Rgn::CRegion& region, const CImagesAndObjectsStore& source,
                                      const CImagesAndObjectsStore& target);
    static OxObj::CPtr<CSplitPoint> ConvertSplitPoint(const CSplitPoint* splitPoint,
                                                      const CImagesAndObjectsStore& source,
                                                      const CImagesAndObjectsStore& target);
    // A copy when the two stores are the same, else ConvertRegion.
    static void ConvertRegionBetweenStores(Rgn::CRegion& out, const Rgn::CRegion& region,
                                           const CImagesAndObjectsStore& source, const CImagesAndObjectsStore& target);

private:
    Rgn::CRegion region;
    CRectangularArea regionRect;
    bool toggleInverted;
    OxObj::CPtr<CImagesAndObjectsStore> sourceStore;
    OxObj::CPtr<CImagesAndObjectsStore> targetStore;

    bool ConvertBlock(const CFoundBlock& block, const Rgn::CRegion& formed, CDocumentAnalysisResult& result,
                      CDocumentAnalysisResultConverterCallback& callback) const;
    bool ConvertTextBlock(const CFoundTextBlock& block, const Rgn::CRegion& formed, CDocumentAnalysisResult& result,
                          CDocumentAnalysisResultConverterCallback& callback) const;
    bool ConvertPictureBlock(const CFoundPictureBlock& block, const Rgn::CRegion& formed,
                             CDocumentAnalysisResult& result) const;
    bool ConvertTableBlock(const CFoundBlock& block, const Rgn::CRegion& formed, CDocumentAnalysisResult& result,
                           CDocumentAnalysisResultConverterCallback& callback) const;
};
