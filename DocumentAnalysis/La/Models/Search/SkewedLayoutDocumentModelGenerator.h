#pragma once

// The area interpreted once unchanged and, when the mask allows skewed pages, once on
// a deskewed copy, made only when the page image was not transformed before and used
// only when the preparation deskewed it by a noticeable angle. The deskewed search has
// this generator as its parent, so that its good readings stop the plain one at once.

#include "Models/Search/NestedLayoutSearch.h"

class CSkewedLayoutDocumentModelInstance : public CConvertedNestedInstance {
public:
    CSkewedLayoutDocumentModelInstance(const Rgn::CRegion& region, CImagesAndObjectsStore* store,
                                       CDocumentModelInstance* inner, CImagesAndObjectsStore* outerStore, bool report)
        : CConvertedNestedInstance(region, store, inner, outerStore, false, report) {}

    // The comparator's look-through continues with the nested search's wrapper.
    CDocumentModelInstance* GetLookThroughInner() const override { return GetInner(); }
};

class CSkewedLayoutDocumentModelGenerator : public CNestedLayoutSearch {
public:
    // report: a result that cannot be converted back sends warning 17 to the caller.
    explicit CSkewedLayoutDocumentModelGenerator(bool report = false) : report(report) {}

    CDocumentModelInstancePtr MakeConvertedInstance(CNestedLayoutGenerator& generator,
                                                    CDocumentModelInstance* instance) override;
    bool StopsSiblingsOnGoodReading() const override { return true; }

    // The smallest |tangent| of the skew angle that a deskewed copy must show.
    static double MinimumSkewTangent(bool cjk) { return cjk ? 0.005 : 0.01; }

protected:
    void Initialize() override;

private:
    bool report;

    void SetUpDeskewedSearch();
};
