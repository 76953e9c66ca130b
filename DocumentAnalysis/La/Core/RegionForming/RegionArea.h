#pragma once

// One polymorphic view of anything that covers part of the page (a region, an image
// object, a document-model object), so that mixed lists of such things can be formed
// into regions.

#include "Core/Objects/ImageObject.h"
#include "Export/RectangularArea.h"
#include "Core/Regions/RegionN.h"

class CRegionArea {
public:
    virtual ~CRegionArea() = default;
    // True when the shape is its rectangle (or empty).
    virtual bool IsRectangular() const = 0;
    // The bounding rectangle of the shape.
    virtual CRectangularArea GetRect() const = 0;
    // The shape as a region.
    virtual Rgn::CRegion GetRegion() const = 0;
};

// A region kept by value.
class CIndirectRegionArea : public CRegionArea {
public:
    explicit CIndirectRegionArea(const Rgn::CRegion& region) : region(region) {}
    bool IsRectangular() const override { return region.IsRectangle(); }
    CRectangularArea GetRect() const override;
    Rgn::CRegion GetRegion() const override { return region; }

private:
    Rgn::CRegion region;
};

// An image object (not owned).
class CImageObjectRegionArea : public CRegionArea {
public:
    explicit CImageObjectRegionArea(const CImageObject* object) : object(object) {}
    bool IsRectangular() const override { return object->IsRectangular(); }
    CRectangularArea GetRect() const override { return object->Rect(); }
    Rgn::CRegion GetRegion() const override;

private:
    const CImageObject* object;
};

// A page-model object seen through its rectangle (not owned); always rectangular.
template <class TDocumentModelObject>
class CDocumentModelObjectRegionArea : public CRegionArea {
public:
    explicit CDocumentModelObjectRegionArea(const TDocumentModelObject* object) : object(object) {}
    bool IsRectangular() const override { return true; }
    CRectangularArea GetRect() const override { return object->Rect(); }
    Rgn::CRegion GetRegion() const override { return Rgn::CRegion(object->Rect().ToRect()); }

private:
    const TDocumentModelObject* object;
};
