#pragma once

// A region interpreted twice, unchanged and on a freshly prepared copy (inverted, or
// deskewed), by two nested layout searches that compete. Instances of the copy are
// wrapped so that their regions and their analysis result are mapped back to the
// coordinates of the unchanged area. The inverted and the skewed searches derive from
// the classes here and differ in how the copy is prepared and converted back.

#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Stages/ResultCreation/DocumentAnalysisResultConverter.h"

class CNestedLayoutSearch;

// A nested layout search over one store; outerStore is the store of the area as the
// caller sees it (the same store for the unchanged reading).
class CNestedLayoutGenerator : public CLayoutDocumentModelGenerator {
public:
    CNestedLayoutGenerator(CRXYCPage* page, IDocumentModelRequest* request, CImagesAndObjectsStore* store,
                           CImagesAndObjectsStore* outerStore, CNestedLayoutSearch& search);

    CImagesAndObjectsStore* GetStore() const { return store.Get(); }
    CImagesAndObjectsStore* GetOuterStore() const { return outerStore.Get(); }
    IDocumentModelRequest* GetRequest() const { return request.Get(); }
    // The instance itself when the store is the outer store, else the search's
    // converting wrapper around it.
    CDocumentModelInstancePtr ConvertInstance(CDocumentModelInstance* instance);

protected:
    // The layout search's next instance, wrapped with this generator.
    CDocumentModelInstancePtr GenerateNextInstance() override;

private:
    OxObj::CPtr<IDocumentModelRequest> request;
    OxObj::CPtr<CImagesAndObjectsStore> store;
    OxObj::CPtr<CImagesAndObjectsStore> outerStore;
    CNestedLayoutSearch& search;
};

// The wrapper that remembers which nested search made an instance; everything else is
// the inner instance's. Internal error ("NestedLayoutSearch" 50) for a null inner
// instance or generator.
class CNestedSearchInstance : public CDocumentModelInstance {
public:
    CNestedSearchInstance(CDocumentModelInstance* inner, CNestedLayoutGenerator* generator);

    CNestedLayoutGenerator* GetGenerator() const { return generator; }
    CDocumentModelInstance* GetInner() const { return inner.Get(); }
    int GetTextHeight() const override { return inner->GetTextHeight(); }
    int GetLineSpan() const override { return inner->GetLineSpan(); }
    Rgn::CRegion GetRegion() const override { return inner->GetRegion(); }

protected:
    CQuality CalculateQuality() override { return inner->GetQuality(); }
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override { return inner->GetResult(); }
    Rgn::CRegion GetObjectsRegion() override { return WrappedObjectsRegion(inner); }

private:
    CDocumentModelInstancePtr inner;
    CNestedLayoutGenerator* generator;
};

// An instance of the prepared copy seen from the outer store: regions are mapped, the
// result is converted once; a result that cannot be converted rates 0 and is empty.
class CConvertedNestedInstance : public CDocumentModelInstance {
public:
    // Internal error ("NestedLayoutSearch" 80) for a null inner instance or outer store.
    CConvertedNestedInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store, CDocumentModelInstance* inner,
                             CImagesAndObjectsStore* outerStore, bool toggleInverted, bool report);

    CDocumentModelInstance* GetInner() const { return inner.Get(); }
    CImagesAndObjectsStore* GetOuterStore() const { return outerStore.Get(); }
    int GetTextHeight() const override { return inner->GetTextHeight(); }
    int GetLineSpan() const override { return inner->GetLineSpan(); }
    Rgn::CRegion GetRegion() const override;

protected:
    CQuality CalculateQuality() override;
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override;
    Rgn::CRegion GetObjectsRegion() override;

private:
    CDocumentModelInstancePtr inner;
    OxObj::CPtr<CImagesAndObjectsStore> outerStore;
    bool toggleInverted;
    bool report;
    OxObj::CPtr<CDocumentAnalysisResult> convertedResult;
    bool converted = false;

    void ConvertResult();
};

// The competition of the two readings: best-first over the two nested searches, a
// reading of adjusted quality 768 or more stops the other one, and on equal adjusted
// qualities the reading of the prepared copy is handed out first.
class CNestedLayoutSearch : public COrDocumentModelGenerator {
public:
    // The conversion of an instance of the prepared copy back to the outer store.
    virtual CDocumentModelInstancePtr MakeConvertedInstance(CNestedLayoutGenerator& generator,
                                                            CDocumentModelInstance* instance) = 0;
    // Whether a nested search stops its siblings on a reading of quality 768 or more.
    virtual bool StopsSiblingsOnGoodReading() const { return false; }

    // Among equal adjusted qualities: false only when first was made on the unchanged
    // area and second on the copy. Internal error ("NestedLayoutSearch" 170) for
    // unequal qualities.
    bool IsPreferredOnTie(CDocumentModelInstance* first, CDocumentModelInstance* second);
    void AddInstance(CDocumentModelInstance* instance) override;

protected:
    CDocumentModelInstancePtr GenerateNextInstance() override;
    // The nested search of the unchanged area, with the kind bit cleared from the mask.
    void SetUpPlainSearch(std::uint32_t kind);
    // Prepares a copy of the context's area into a new store with the preparation
    // mode and inversion set on a new block-parameters object; deskew chooses the
    // preparer's switches of the deskewed copy. Returns the prepared store and the
    // reduction factor of the context's store (internal error "NestedLayoutSearch"
    // 292 for resolutions out of order).
    OxObj::CPtr<CImagesAndObjectsStore> PrepareCopy(int mode, bool inverted, bool deskew, int& factor);
    // The region of a prepared store at the extraction scale of the context's store.
    static Rgn::CRegion NestedRegion(CImagesAndObjectsStore& copy, int factor);
    // A new request for the prepared store's image document and page rectangle.
    OxObj::CPtr<IDocumentModelRequest> NestedRequest(CImagesAndObjectsStore& copy) const;
    // Adds a nested search over the prepared store with the context for it.
    void AddCopySearch(CImagesAndObjectsStore& copy, IDocumentModelRequest* request, const Rgn::CRegion& region,
                       std::uint32_t kind, bool withParent);
};
