// The enhanced image the layout library hands the host for a region of a
// page (IDocumentAnalyzer::CreateEnhancedImage).
#pragma once

#include "Host/Image.h"
#include "Host/Region.h"
#include "OxObj/Geometry.h"

class IEnhancedImage : public virtual OxObj::IObject {
public:
    virtual Image::IImage* GetImage() = 0;       // slot 0: not add-referenced
    virtual OxObj::CPoint GetOrigin() const = 0; // slot 1: top-left of the region in page coordinates
    virtual Image::IRegion* GetRegion() = 0;     // slot 2: in the enhanced image's coordinates
    virtual int GetPassThroughValue() const = 0; // slot 3
    virtual int GetColorKind() const = 0;        // slot 4: 0, 1 or 2 (Image::TColorKind)
};
