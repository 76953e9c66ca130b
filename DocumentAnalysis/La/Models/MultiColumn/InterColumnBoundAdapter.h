#pragma once

// The multi-column model's column bounds made by the separator stage: a
// CColumnBound over a built CInterColumnsBound, and the bound service that asks
// CInterColumnBoundCreator for one. ConnectInterColumnBounds sets the service at
// module start-up.

#include <memory>

#include "Models/MultiColumn/MultyColumnDocumentModelGenerator.h"
#include "Stages/Separators/InterColumnsBound.h"

class CInterColumnBoundAdapter : public CColumnBound {
public:
    // Takes over a built bound; internal error ("InterColumnBoundAdapter" 20) for a
    // null or unbuilt one.
    explicit CInterColumnBoundAdapter(std::unique_ptr<CInterColumnsBound> bound);

    int Top() const override { return bound->Top(); }
    int Bottom() const override { return bound->Bottom(); }
    int LeftmostX() const override { return bound->MinimumX(); }
    int RightmostX() const override { return bound->MaximumX(); }
    Rgn::CRegion RegionFromX(int x, int top, int bottom) const override;
    Rgn::CRegion RegionToX(int x, int top, int bottom) const override;
    // Internal error ("InterColumnBoundAdapter" 40) when right is no bound of the
    // separator stage.
    Rgn::CRegion RegionTo(const CColumnBound& right, int top, int bottom) const override;

    const CInterColumnsBound& Bound() const { return *bound; }

private:
    std::unique_ptr<CInterColumnsBound> bound;
};

// The bound near the request's x inside its rectangle, from the request's head
// objects, white separators and horizontal separators with the line gap, text
// height and word gap as the creator's units; null when the creator finds none or a
// unit is not positive (the page has no measured text to step through).
CColumnBound* CreateInterColumnBound(const CColumnBoundRequest& request);

// Sets CreateInterColumnBound as the multi-column model's bound service.
void ConnectInterColumnBounds();
