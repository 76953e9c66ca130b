// Test doubles of the analysis frame: the analyzer object a session needs,
// and a page-model search whose one instance holds the found blocks that a
// proposal function puts into a fresh result (no block: no instance).
#pragma once

#include <functional>
#include <memory>

#include "Frame/Analysis/AnalysisStages.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Page/Results/DocumentAnalysisResult.h"

class CAnalyzerStandIn : public OxObj::IObject {};

// Fills the result of a pass from its context.
using TProposal = std::function<void(const CModelSearchContext&, CDocumentAnalysisResult&)>;

class CFixedInstance : public IPageModelInstance {
public:
    CFixedInstance(CDocumentAnalysisResult* result, CQuality quality) : result(result), quality(quality) {}
    OxObj::CPtr<CDocumentAnalysisResult> CreateAnalysisResult() override { return result; }
    CQuality GetQuality() const override { return quality; }

private:
    OxObj::CPtr<CDocumentAnalysisResult> result;
    CQuality quality;
};

class CProposalSearch : public IPageModelSearch {
public:
    explicit CProposalSearch(const TProposal& proposal, CQuality quality = CQuality(700))
        : proposal(proposal), quality(quality) {}
    void Generate(const CModelSearchContext& context) override {
        OxObj::CPtr<CDocumentAnalysisResult> result(new CDocumentAnalysisResult);
        proposal(context, *result);
        if (result->GetBlockCount() > 0) {
            instance = new CFixedInstance(result.Get(), quality);
        }
    }
    OxObj::CPtr<IPageModelInstance> GetNextInstance() override {
        OxObj::CPtr<IPageModelInstance> next = instance;
        instance.Release();
        return next;
    }
    CQuality GetQualityBound() const override { return CQuality(CQuality::Minimum); }

private:
    TProposal proposal;
    CQuality quality;
    OxObj::CPtr<IPageModelInstance> instance;
};

// The stages whose model search proposes with the function on every pass.
inline CAnalysisStages ProposingStages(const TProposal& proposal) {
    CAnalysisStages stages;
    stages.CreateModelSearch = [proposal] { return std::unique_ptr<IPageModelSearch>(new CProposalSearch(proposal)); };
    return stages;
}

// The extracted objects' page rectangle of a pass.
inline OxObj::CRect PageRectOf(const CModelSearchContext& context) {
    const CRectangularArea& page = context.Store->GetExtractedObjects().PageRect();
    return OxObj::CRect(page.left, page.top, page.right, page.bottom);
}
