/*
 * Builds the child generators for one level of the model search from the bits of the allowed-model
 * mask. Initialize makes the block tree if none was handed in, then tries the page, frame, body
 * and legacy groups in that order and stops at the first that reports success. Each group works on
 * its own copy of the context and clears the bits it handles, so the nested layout sees a smaller
 * mask and the recursion ends. A creator must be registered before Initialize runs to take part.
 */
#include "Models/Search/LayoutDocumentModelGenerator.h"

#include <bit>

#include "Models/Search/DocumentModelInstanceComparator.h"

namespace {

TDocumentModelGeneratorCreator creators[32] = {};

// Maps a mask bit to its slot in creators, so 0x10 gives 4. Zero and values with several bits give
// -1, which callers must test before indexing.
int KindIndex(std::uint32_t kind) {
    if (!std::has_single_bit(kind)) {
        OX_INTERNAL_ERROR_AT("LayoutDocumentModelGenerator", 15);
        return -1;
    }
    return std::countr_zero(kind);
}

// The body models in the order they are tried.
constexpr std::uint32_t bodyKinds[] = {CompoundPage, SingleColumn, MultyColumn,   TableOfContents,
                                       PriceList,    OnePicture,   BusinessLetter};

} // namespace

void RegisterDocumentModelGenerator(std::uint32_t kind, TDocumentModelGeneratorCreator creator) {
    const int index = KindIndex(kind);
    if (index < 0) {
        return;
    }
    // A taken slot keeps its first creator; replacing it needs UnregisterDocumentModelGenerator
    // first. Null is refused because it marks a free slot.
    if (creators[index] || !creator) {
        OX_INTERNAL_ERROR_AT("LayoutDocumentModelGenerator", 32);
        return;
    }
    creators[index] = creator;
}

void UnregisterDocumentModelGenerator(std::uint32_t kind) {
    const int index = KindIndex(kind);
    if (index >= 0) {
        creators[index] = nullptr;
    }
}

TDocumentModelGeneratorCreator FindDocumentModelGeneratorCreator(std::uint32_t kind) {
    const int index = KindIndex(kind);
    return index < 0 ? nullptr : creators[index];
}

CRXYCCoverage* GetBlockTreeCoverage(CRXYCPage* page, const Rgn::CRegion& region, CQuality minimumStrength) {
    return page ? page->GetCoverage(region, minimumStrength) : nullptr;
}

CLayoutDocumentModelGenerator::~CLayoutDocumentModelGenerator() = default;

void CLayoutDocumentModelGenerator::AddInstance(CDocumentModelInstance* instance) {
    const CDocumentModelInstanceComparator comparator(Context());
    InsertInstance(instance, comparator.FindInsertPosition(StoredInstances(), instance));
}

void CLayoutDocumentModelGenerator::Initialize() {
    if (!page && Context().Store && !Context().Store->ExtractedObjects.IsNull()) {
        ownedPage = new CRXYCPage(Context().Region, Context().Store, nullptr);
        page = ownedPage.Get();
    }
    CDocumentModelContext work = Context();
    work.Page = page;
    if (!CreatePageGroup(work) && !CreateFrameGroup(work) && !CreateBodyGroup(work)) {
        CreateLegacyGroup(work);
    }
    // The base Initialize passes Context() to its children, with the handled bits still set and
    // without the page put into work, so each child must already have been initialised by its
    // group.
    for (int i = 0; i < GetChildCount(); i++) {
        if (!GetChild(i)->IsInitialized()) {
            OX_INTERNAL_ERROR_AT("LayoutDocumentModelGenerator", 96);
        }
    }
    COrDocumentModelGenerator::Initialize();
}

bool CLayoutDocumentModelGenerator::CreateModel(std::uint32_t kind, const CDocumentModelContext& context) {
    // The caller clears the bit first; otherwise a search nested under the model could create the
    // same model again, without end.
    if (context.AllowedModels & kind) {
        OX_INTERNAL_ERROR_AT("LayoutDocumentModelGenerator", 104);
        return false;
    }
    const TDocumentModelGeneratorCreator creator = FindDocumentModelGeneratorCreator(kind);
    if (!creator) {
        return false;
    }
    CDocumentModelGenerator* generator = creator();
    AddGenerator(generator);
    generator->InitOnce(context, this);
    return true;
}

void CLayoutDocumentModelGenerator::CreateNestedLayout(const CDocumentModelContext& context) {
    auto* nested = new CLayoutDocumentModelGenerator(page);
    AddGenerator(nested);
    nested->InitOnce(context, this);
}

bool CLayoutDocumentModelGenerator::CreatePageGroup(CDocumentModelContext context) {
    if (!(context.AllowedModels & MultiplePages)) {
        return false;
    }
    context.AllowedModels &= ~MultiplePages;
    // The result is ignored: even without a creator this level ends here, and the other groups are
    // left to the nested layout.
    CreateModel(MultiplePages, context);
    CreateNestedLayout(context);
    return true;
}

bool CLayoutDocumentModelGenerator::CreateFrameGroup(CDocumentModelContext context) {
    const std::uint32_t own = Context().AllowedModels;
    bool legal = false;
    if (own & LegalPreprinted) {
        context.AllowedModels &= ~LegalPreprinted;
        legal = CreateModel(LegalPreprinted, context);
    }
    if (own & Shadow) {
        // LegalPreprinted is created with the Shadow bit still set, while the shadow model gets
        // neither bit.
        context.AllowedModels &= ~(Shadow | LegalPreprinted);
        CreateModel(Shadow, context);
        CreateNestedLayout(context);
        return true;
    }
    if (legal) {
        CreateNestedLayout(context);
    }
    return legal;
}

bool CLayoutDocumentModelGenerator::CreateBodyGroup(CDocumentModelContext context) {
    bool created = false;
    if (context.AllowedModels & RunningTitles) {
        context.AllowedModels &= ~RunningTitles;
        created = CreateModel(RunningTitles, context);
    }
    if (context.AllowedModels & CJK) {
        context.AllowedModels &= ~CJK;
        // Returning here means that CJK gets no nested layout and that none of bodyKinds is tried
        // at this level.
        return CreateModel(CJK, context) || created;
    }
    for (const std::uint32_t kind : bodyKinds) {
        if (context.AllowedModels & kind) {
            context.AllowedModels &= ~kind;
            // CreateModel stands left of the || so that it runs for each allowed kind. Later kinds
            // get fewer bits: with SingleColumn and PriceList allowed, the first still sees
            // PriceList, but PriceList does not see SingleColumn.
            created = CreateModel(kind, context) || created;
        }
    }
    if (created) {
        CreateNestedLayout(context);
    }
    return created;
}

bool CLayoutDocumentModelGenerator::CreateLegacyGroup(CDocumentModelContext context) {
    if (!(context.AllowedModels & LA7Blocks)) {
        return false;
    }
    context.AllowedModels &= ~LA7Blocks;
    CreateModel(LA7Blocks, context);
    CreateNestedLayout(context);
    return true;
}
