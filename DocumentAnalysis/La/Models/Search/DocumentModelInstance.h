#pragma once

// One concrete interpretation of a page or a part of it, proposed by a generator. It
// rates itself once, carries a weight that the search may lower, and builds once the
// analysis result the frame turns into found blocks.

#include "OxObj/Object.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Core/Regions/RegionN.h"
#include "Page/Results/DocumentAnalysisResult.h"
#include "UnSup/Quality.h"

class CDocumentModelInstance : public OxObj::IObject {
public:
    // Internal error ("DocumentModelInstance" 30) for a null store.
    CDocumentModelInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store);
    ~CDocumentModelInstance() override = default;

    // Instances are not written to archives: internal error.
    void Serialize(OxObj::CArchive& archive) override;
    // The typical text height and line span in pixels; -1 without text.
    virtual int GetTextHeight() const { return -1; }
    virtual int GetLineSpan() const { return -1; }
    // The part of the page the instance interprets.
    virtual Rgn::CRegion GetRegion() const { return region; }

    // The quality, computed on first use and never again.
    CQuality GetQuality();
    // quality x weight >> 10, recomputed on every call.
    CQuality GetAdjustedQuality();
    // The part of the page its objects cover, computed on first use.
    const Rgn::CRegion& ObjectsRegion();
    // The analysis result, built on first use and shared afterwards.
    OxObj::CPtr<CDocumentAnalysisResult> GetResult();

    // The instance a look-through of the comparator continues with; null for an
    // instance that is no wrapper the criteria look through.
    virtual CDocumentModelInstance* GetLookThroughInner() const { return nullptr; }

    int GetId() const { return id; }
    const Rgn::CRegion& Region() const { return region; }
    CImagesAndObjectsStore* GetStore() const { return store.Get(); }
    CQuality GetWeight() const { return weight; }
    void SetWeight(CQuality value) { weight = value; }

protected:
    virtual CQuality CalculateQuality() = 0;
    virtual OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() = 0;
    virtual Rgn::CRegion GetObjectsRegion() = 0;

private:
    int id;
    Rgn::CRegion region;
    OxObj::CPtr<CImagesAndObjectsStore> store;
    CQuality cachedQuality;
    CQuality weight = CQuality::Maximum;
    OxObj::CPtr<CDocumentAnalysisResult> cachedResult;
    bool objectsRegionComputed = false;
    Rgn::CRegion objectsRegion;
};

// The instance as a counted reference, the form generators hand out.
using CDocumentModelInstancePtr = OxObj::CPtr<CDocumentModelInstance>;

// The objects region a wrapper hands out for the instance it wraps: the inner
// instance's own, computed once and cached by the inner instance. Every wrapper that
// keeps its inner instance as a counted reference answers GetObjectsRegion with it.
// Internal error ("Object" 252) for a missing inner instance, answering the empty region.
Rgn::CRegion WrappedObjectsRegion(const CDocumentModelInstancePtr& inner);
