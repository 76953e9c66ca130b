#pragma once

// The page model for scans with shaded margins (the dark bands a book spine, a copier
// lid or a scanner edge leave along a page). It describes no layout itself: the
// shadow expert gives three estimates of the unshaded part of the page, each estimate
// that survives the region and shade ratings becomes a candidate, and a nested layout
// search without this model reads the candidate's region. Every instance handed out
// wraps the first reading of one candidate's nested search.

#include <memory>
#include <vector>

#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Models/ShadowPages/NonShadowRegion.h"
#include "Stages/Shadows/ShadowDescription.h"

// One surviving unshaded estimate with its nested layout search.
struct CShadowCandidate {
    CQuality quality;
    // 1..16: how strongly the shadow evidence pulls the wrapper's quality up.
    int weight = 1;
    long long evidence = 0;
    int variant = 0;
    Rgn::CRegion region;
    std::unique_ptr<CLayoutDocumentModelGenerator> nested;

    // The candidate's rating times the best the nested search can still give.
    CQuality GetQualityBound() const;
};

class CShadowDocumentModelGenerator : public CDocumentModelGenerator {
public:
    CShadowDocumentModelGenerator();
    ~CShadowDocumentModelGenerator() override;

    CQuality GetPriority() const override { return CQuality::Level(768); }

    // The inner threshold at which a wrapper of shadow quality s and weight w reaches t.
    static CQuality GetNestedThreshold(CQuality threshold, CQuality shadowQuality, int weight);
    // How much shadow evidence of area E in a region of area A weighs (0 .. about 8).
    static double ShadowEvidenceWeight(long long evidence, long long area);
    // Two rectangles within t of each other on every side whose areas differ by at
    // most a hundredth of the smaller.
    static bool AreRectsNear(const CRectangularArea& a, const CRectangularArea& b, int t);
    // Two separators of one direction with matching ends (within t7) and centre lines
    // more than t32 apart. Internal error for different directions.
    static bool AreParallelSeparators(const CImageObject& a, const CImageObject& b, int t7, int t32);

    const std::vector<std::unique_ptr<CShadowCandidate>>& Candidates() const { return candidates; }
    bool AreCandidatesCreated() const { return candidatesCreated; }
    bool IsSureShadowFound() const { return sureShadowFound; }

protected:
    // The candidates are made on the first instance asked for.
    void Initialize() override {}
    CDocumentModelInstancePtr GenerateNextInstance() override;
    CQuality GetQualityUpperBound() const override;

private:
    std::vector<std::unique_ptr<CShadowCandidate>> candidates;
    // Nested searches whose candidate is used up: their readings may still be asked
    // for results, so they live as long as the model.
    std::vector<std::unique_ptr<CLayoutDocumentModelGenerator>> spent;
    bool candidatesCreated = false;
    bool sureShadowFound = false;
    CRectangularArea textKernelRect;

    int MedianHeight() const;
    CShadowPageFacts PageFacts();
    void CreateCandidates();
    void AnalyseShadows(CShadowDescription& description);
    bool HasShadowObjects(const CShadowDescription& description, std::int32_t bits) const;
    void CreateCandidate(const CShadowDescription& description, int variant);
    bool AcceptCandidate(bool sure, long long evidence, CQuality quality, int variant);
    bool HasSeparatorsAcrossRegion(const Rgn::CRegion& region);
    bool ShadeRunsFromTheEdges(const CShadowPageFacts& page, const Rgn::CRegion& region);
    void DeleteCandidate(size_t index);
    void SortCandidates();
    bool InitializeBestCandidate();
    CDocumentModelInstancePtr TakeInstance();
};

// Registers the shadow model under its mask bit.
void RegisterShadowDocumentModel();
