#pragma once

// The area interpreted once unchanged and, when the mask allows inverted pages, once
// on a prepared copy that the preparation may invert, so that light text on a dark
// ground is read like ordinary text. The text blocks of a reading of the copy come
// back with their inverted mark toggled.

#include "Models/Search/NestedLayoutSearch.h"

class CInvertedLayoutDocumentModelInstance : public CConvertedNestedInstance {
public:
    CInvertedLayoutDocumentModelInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                         CDocumentModelInstance* inner, CImagesAndObjectsStore* outerStore)
        : CConvertedNestedInstance(region, store, inner, outerStore, true, false) {}
};

class CInvertedLayoutDocumentModelGenerator : public CNestedLayoutSearch {
public:
    CDocumentModelInstancePtr MakeConvertedInstance(CNestedLayoutGenerator& generator,
                                                    CDocumentModelInstance* instance) override;

    CImagesAndObjectsStore* GetNestedStore() const { return nestedStore.Get(); }

protected:
    void Initialize() override;

private:
    OxObj::CPtr<IDocumentModelRequest> nestedRequest;
    OxObj::CPtr<CImagesAndObjectsStore> nestedStore;

    void SetUpInvertedSearch();
};
