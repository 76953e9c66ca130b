#pragma once

// The reading of a page without its shaded margins: it wraps the first reading of the
// nested layout search that interpreted only the unshaded part of the page. Its own
// quality combines the shadow rating of that part with the inner reading's; its result
// is the inner reading's with the unshaded rectangle recorded; everything else comes
// from the inner reading.

#include "Export/RectangularArea.h"
#include "Models/Search/PagePartitionInstances.h"

class CShadowPageInstance : public CShadowDocumentModelInstance {
public:
    // region and store: the shadow model's context. Internal errors
    // ("ShadowDocumentModelInstance" 38) for an unset shadow quality and (39) for a
    // weight outside 1..16.
    CShadowPageInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store, CDocumentModelInstance* inner,
                        CQuality shadowQuality, int weight, const CRectangularArea& unshadedRect);

    CDocumentModelInstance* GetInner() const override { return inner.Get(); }
    CQuality GetShadowQuality() const { return shadowQuality; }
    int GetShadowWeight() const { return shadowWeight; }
    const CRectangularArea& GetUnshadedRect() const { return unshadedRect; }

    int GetTextHeight() const override;
    int GetLineSpan() const override;
    Rgn::CRegion GetRegion() const override;

    // The wrapper's quality for a shadow quality s, a weight w and an inner adjusted
    // quality: s x ((w x 1024 + 16 x inner) / (w + 16)) >> 10.
    static CQuality CombineQualities(CQuality shadowQuality, int weight, CQuality inner);

protected:
    CQuality CalculateQuality() override;
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override;
    Rgn::CRegion GetObjectsRegion() override { return WrappedObjectsRegion(inner); }

private:
    CDocumentModelInstancePtr inner;
    CQuality shadowQuality;
    int shadowWeight;
    CRectangularArea unshadedRect;

    CDocumentModelInstance& Inner() const;
};
