#pragma once

// The generator that turns the allowed-model mask into the page models to try. At
// each level only the first group of models that applies is created, with one nested
// layout generator that tries the remaining groups with the handled bits removed, so
// every page-kind hypothesis occurs once per path of the tree. Proposals are ordered
// by the model instance comparator.
//
// Page models register a creator under their mask bit; a bit without a registered
// creator contributes no generator. All layout generators of one tree share one block
// tree, made and owned by the top one (over a store with extracted objects).

#include <cstdint>

#include "Models/Search/OrDocumentModelGenerator.h"
#include "Stages/BlockSplitting/RXYCPage.h"

using TDocumentModelGeneratorCreator = CDocumentModelGenerator* (*)();

// Registers the creator of the generator of one mask bit. Internal errors for a value
// that is not a single bit and for a bit that already has a creator.
void RegisterDocumentModelGenerator(std::uint32_t kind, TDocumentModelGeneratorCreator creator);
// Withdraws the creator of a bit; nothing happens when there is none.
void UnregisterDocumentModelGenerator(std::uint32_t kind);
// The creator of a bit; null when none is registered.
TDocumentModelGeneratorCreator FindDocumentModelGeneratorCreator(std::uint32_t kind);

// The coverage of the region in the page at the strength, owned by the caller; null
// without a page.
CRXYCCoverage* GetBlockTreeCoverage(CRXYCPage* page, const Rgn::CRegion& region, CQuality minimumStrength);

class CLayoutDocumentModelGenerator : public COrDocumentModelGenerator {
public:
    // page: the block tree to share (may be null: the generator makes one).
    explicit CLayoutDocumentModelGenerator(CRXYCPage* page = nullptr) : page(page) {}
    ~CLayoutDocumentModelGenerator() override;

    // Orders the new instance among the stored ones by the comparator.
    void AddInstance(CDocumentModelInstance* instance) override;
    CRXYCPage* GetPage() const { return page; }

protected:
    void Initialize() override;

private:
    CRXYCPage* page;
    OxObj::CPtr<CRXYCPage> ownedPage;

    bool CreateModel(std::uint32_t kind, const CDocumentModelContext& context);
    void CreateNestedLayout(const CDocumentModelContext& context);
    bool CreatePageGroup(CDocumentModelContext context);
    bool CreateFrameGroup(CDocumentModelContext context);
    bool CreateBodyGroup(CDocumentModelContext context);
    bool CreateLegacyGroup(CDocumentModelContext context);
};
