#pragma once

// The owner of one X-Y cut tree over one region of a page: it builds the root block
// from the page's extracted objects and splits the tree once, the first time a
// coverage is asked for. The split points that the applied splits used belong to it.

#include "Export/RectangularArea.h"
#include "OxObj/Array.h"
#include "OxObj/Object.h"
#include "Stages/BlockSplitting/RXYCBlock.h"
#include "Stages/BlockSplitting/RXYCCoverage.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Core/Regions/RegionN.h"
#include "UnSup/Quality.h"

class CRXYCPage : public OxObj::CFastObject, public CRectangularArea {
public:
    // The page over the region; the extra rectangles (may be null) are covered by the
    // root as far as they lie in the region's bounding rectangle. Registers the page
    // with the page image-source registry for its lifetime.
    CRXYCPage(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
              const OxObj::CArray<CRectangularArea>* rectangles);
    ~CRXYCPage() override;
    CRXYCPage(const CRXYCPage&) = delete;
    CRXYCPage& operator=(const CRXYCPage&) = delete;

    CRXYCBlock* Root() const { return root; }
    CImagesAndObjectsStore* Store() const { return store.Get(); }
    const OxObj::CArray<CRectangularArea>& ExtraRectangles() const { return extraRectangles; }
    OxObj::CArray<OxObj::CPtr<CSplitPoint>>& UsedSplitPoints() { return usedSplitPoints; }
    bool NeedsSplit() const { return needsSplit; }

    // Runs the recursive split of the whole tree once.
    void Split();
    // The blocks of the tree that cover the region, cut at the strength; the tree is
    // split on the first call. The caller owns the coverage.
    CRXYCCoverage* GetCoverage(const Rgn::CRegion& region, CQuality minimumStrength);

private:
    void BuildRoot(const Rgn::CRegion& region);

    OxObj::CPtr<CImagesAndObjectsStore> store;
    CRXYCBlock* root = nullptr;
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> usedSplitPoints;
    bool needsSplit = true;
    OxObj::CArray<CRectangularArea> extraRectangles;
};
