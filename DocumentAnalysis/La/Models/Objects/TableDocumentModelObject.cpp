/*
 * Builds table objects around a structure and keeps their captions. Each caption setter marks the
 * object unfinished, so Finish must run again after the last change to bring rectangle and quality
 * up to date.
 */
#include "Models/Objects/TableDocumentModelObject.h"

#include "Src/Session/UniqueIdGenerator.h"

namespace {

// One counter serves all table objects, and each construction takes the next id.
CUniqueIdGenerator tableIds;

} // namespace

CTableDocumentModelObject::CTableDocumentModelObject() : CDocumentModelObject(DMOK_Table, tableIds.GetNextId()) {}

// Returns null for a null structure, so the result needs a check.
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

void CTableDocumentModelObject::SetHeaderParagraphs(const CParagraphArray& paragraphs) {
    captions.SetHeaderParagraphs(paragraphs);
    isFinished = false;
}

void CTableDocumentModelObject::SetFooterParagraphs(const CParagraphArray& paragraphs) {
    captions.SetFooterParagraphs(paragraphs);
    isFinished = false;
}

void CTableDocumentModelObject::SetLeftCaptions(const CParagraphArray& paragraphs) {
    captions.SetLeftCaptions(paragraphs);
    isFinished = false;
}

void CTableDocumentModelObject::SetRightCaptions(const CParagraphArray& paragraphs) {
    captions.SetRightCaptions(paragraphs);
    isFinished = false;
}

void CTableDocumentModelObject::Finish() {
    quality = CQuality();
    isFinished = false;
    // Starts from the table's own rectangle, not from the last result, so replaced captions leave
    // no trace. The captions do not enter the quality.
    SetRect(captions.UniteWith(tableRect));
    quality = tableQuality;
    isFinished = true;
}
