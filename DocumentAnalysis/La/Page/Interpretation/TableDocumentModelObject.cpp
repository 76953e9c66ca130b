/*
 * Wraps a table structure as a page object: Create reads the structure's rectangle once, and
 * Finish joins the captions to it.
 */
#include "Page/Interpretation/TableDocumentModelObject.h"

#include "Core/Session/UniqueIdGenerator.h"

namespace {

thread_local CUniqueIdGenerator tableIds;

} // namespace

CTableDocumentModelObject::CTableDocumentModelObject()
    : CCaptionedDocumentModelObject(DMOK_Table, tableIds.GetNextId()) {}

CTableDocumentModelObject* CTableDocumentModelObject::Create(CTableModelStructure* structure, CQuality tableQuality) {
    if (structure == nullptr) {
        OX_INTERNAL_ERROR_AT("TableDocumentModelObject", 141);
        return nullptr;
    }
    CTableDocumentModelObject* table = new CTableDocumentModelObject();
    table->structure = structure;
    table->tableQuality = tableQuality;
    table->tableRect = structure->GetRect();
    return table;
}

void CTableDocumentModelObject::Finish() {
    // Clearing the quality and the flag first means that an exception while the captions are
    // united cannot leave the table marked as finished.
    quality = CQuality();
    isFinished = false;
    SetRect(captions.UniteWith(tableRect));
    quality = tableQuality;
    isFinished = true;
}
