/*
 * Edits a page's layout through the page passed in and answers a password callback, with no state
 * kept between calls.
 */
#include "PageOperations.h"

#include "Engine/Engine.h"
#include "EngineErrors.h"
#include "Host/Blocks.h"
#include "OxObj/Exception.h"

namespace Engine {

void ShowTableStructure(IAnalysisPage& page, int block) {
    ILABlockList* blocks = page.GetLayout()->GetBlocks();
    // With 3 blocks the valid indexes are 0 to 2, so 3 stops here before GetItem.
    if (block < 0 || block >= blocks->GetCount()) {
        OX_INTERNAL_ERROR();
        return;
    }
    ILABlock* table = blocks->GetItem(block);
    if (!table || table->GetKind() != LBK_Table) {
        OX_INTERNAL_ERROR();
        return;
    }
    table->ModifyAttributes(0, BVA_TableStructureShown);
}

void PrepareTextCopy(IAnalysisPage& page) {
    IPageLayout* layout = page.GetLayout();
    // Objects the layout already holds are never replaced.
    if (!layout->GetPageObjects() && page.GetOwnObjects()) {
        layout->SetPageObjects(page.GetOwnObjects());
    }
}

bool AnswerSourcePassword(void* context, int attempt, std::string& password) {
    const char* known = static_cast<const char*>(context);
    // Attempts count from 0: a refusal, as at attempt 1, leaves password untouched.
    if (attempt > 0 || known == nullptr || *known == '\0') {
        return false;
    }
    password = known;
    return true;
}

void RemoveAreas(IAnalysisPage& page) { page.GetLayout()->GetBlocks()->RemoveAll(); }

} // namespace Engine
