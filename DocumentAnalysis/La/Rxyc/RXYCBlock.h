#pragma once

// One block of the recursive X-Y cut of a page: a rectangle with optional
// rectangular cut-outs, the objects that lie in it (borrowed from the page's
// extracted objects), the split points whose cuts made its sides, a flag word and
// three size statistics. Blocks form a tree; deleting a block deletes its children.
// The region (the rectangle minus its cut-outs) is recomputed on demand whenever the
// rectangle changed since it was last computed.

#include <cstdint>

#include "Export/RectangularArea.h"
#include "OxObj/Array.h"
#include "OxObj/Tree.h"
#include "Src/Objects/ImageObject.h"
#include "Src/Regions/RegionN.h"
#include "Src/Types/SplitPoint.h"

class CRXYCPage;

class CRXYCBlock : public OxObj::CTree<CRXYCBlock>, public CRectangularArea {
public:
    // Block flags.
    static constexpr std::uint32_t InvertedFlag = 0x1;
    static constexpr std::uint32_t HorizontalFlag = 0x2;
    static constexpr std::uint32_t VerticalFlag = 0x4;
    static constexpr std::uint32_t FinalFlag = 0x10000;

    // A block of the page with the next block id; split points, cut-outs, flags and
    // objects empty, statistics -1, region not computed.
    CRXYCBlock(CRXYCPage* page, const CRectangularArea& rect);
    ~CRXYCBlock() override = default;

    int Id() const { return id; }
    CRXYCPage* Page() const { return page; }
    const CRectangularArea& Rect() const { return *this; }
    void SetRect(const CRectangularArea& rect) { static_cast<CRectangularArea&>(*this) = rect; }

    std::uint32_t Flags() const { return flags; }
    void SetFlags(std::uint32_t value) { flags = value; }

    // The objects of the block whose vertical flag is clear, and those whose flag is set.
    OxObj::CArray<CImageObject*>& HorizontalObjects() { return horizontalObjects; }
    const OxObj::CArray<CImageObject*>& HorizontalObjects() const { return horizontalObjects; }
    OxObj::CArray<CImageObject*>& VerticalObjects() { return verticalObjects; }
    const OxObj::CArray<CImageObject*>& VerticalObjects() const { return verticalObjects; }

    const OxObj::CArray<CRectangularArea>& Cutouts() const { return cutouts; }
    // Keeps the cut-outs that overlap the rectangle; the region is recomputed on next use.
    void SetCutouts(const OxObj::CArray<CRectangularArea>& rects);

    // The rectangle minus its cut-outs, brought up to date first.
    const Rgn::CRegion& GetRegion();
    // Recomputes the region from the rectangle and the cut-outs.
    void UpdateRegion();

    // The split points that made the four sides (not owned; null for none).
    CSplitPoint* LeftSplitPoint = nullptr;
    CSplitPoint* TopSplitPoint = nullptr;
    CSplitPoint* RightSplitPoint = nullptr;
    CSplitPoint* BottomSplitPoint = nullptr;

private:
    int id;
    CRXYCPage* page;
    OxObj::CArray<CRectangularArea> cutouts;
    bool directionKnown = false;
    std::uint32_t flags = 0;
    OxObj::CArray<CImageObject*> horizontalObjects;
    OxObj::CArray<CImageObject*> verticalObjects;
    CRectangularArea objectsRect;
    int medianObjectHeight = -1;
    int gapAcrossLines = -1;
    int gapAlongLines = -1;
    CRectangularArea cachedRect;
    Rgn::CRegion region;
};
