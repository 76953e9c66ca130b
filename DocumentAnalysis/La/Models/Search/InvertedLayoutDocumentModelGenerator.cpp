/*
 * Sets up a search on a prepared copy when the mask allows inverted pages, and in every case a
 * plain search, before the base class initialises. Readings of the copy are wrapped by
 * MakeConvertedInstance.
 */
#include "Models/Search/InvertedLayoutDocumentModelGenerator.h"

CDocumentModelInstancePtr
CInvertedLayoutDocumentModelGenerator::MakeConvertedInstance(CNestedLayoutGenerator& generator,
                                                             CDocumentModelInstance* instance) {
    return new CInvertedLayoutDocumentModelInstance(generator.Context().Region, generator.GetStore(), instance,
                                                    generator.GetOuterStore());
}

void CInvertedLayoutDocumentModelGenerator::Initialize() {
    if (Context().AllowedModels & InvertedPage) {
        SetUpInvertedSearch();
    }
    SetUpPlainSearch(InvertedPage);
    CNestedLayoutSearch::Initialize();
}

void CInvertedLayoutDocumentModelGenerator::SetUpInvertedSearch() {
    int factor = 1;
    nestedStore = PrepareCopy(2, true, false, factor);
    // Without a copy only the plain search remains.
    if (nestedStore.IsNull()) {
        return;
    }
    // Held in a member because contexts keep the request as a plain pointer and do not own it.
    nestedRequest = NestedRequest(*nestedStore);
    AddCopySearch(*nestedStore, nestedRequest.Get(), NestedRegion(*nestedStore, factor), InvertedPage, false);
}
