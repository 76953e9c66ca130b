/*
 * Changes an analysis page in place, mostly through its layout and block list. Reloading is the
 * long path: it opens the source file, renders a separate fresh page through MakeHostPage, and
 * then moves that page's image and own objects into the existing one, so callers keep the same
 * page object.
 */
#include "PageOperations.h"

#include "Engine/Engine.h"
#include "EngineErrors.h"
#include "Host/Blocks.h"
#include "OxObj/Exception.h"
#include "PageImages.h"
#include "PdfObjects.h"
#include "PdfReader.h"

namespace Engine {

void ShowTableStructure(IAnalysisPage& page, int block) {
    ILABlockList* blocks = page.GetLayout()->GetBlocks();
    if (block < 0 || block >= blocks->GetCount()) {
        OX_INTERNAL_ERROR();
        return;
    }
    ILABlock* table = blocks->GetItem(block);
    if (!table || table->GetKind() != LBK_Table) {
        OX_INTERNAL_ERROR();
        return;
    }
    // The first argument clears nothing, so the table's other attributes stay as they are.
    table->ModifyAttributes(0, BVA_TableStructureShown);
}

void PrepareTextCopy(IAnalysisPage& page) {
    IPageLayout* layout = page.GetLayout();
    // Objects the layout already holds are not replaced.
    if (!layout->GetPageObjects() && page.GetOwnObjects()) {
        layout->SetPageObjects(page.GetOwnObjects());
    }
}

namespace {

// A reloaded source is opened without asking: its password is not kept.
bool AskNobody(void*, int, std::string&) { return false; }

} // namespace

void ReloadFromSource(const IBatchPageSource& source, IAnalysisPage& page) {
    if (source.GetKind() != PSK_File) {
        OX_INTERNAL_ERROR();
        return;
    }
    const std::string path = source.GetPath().ToUtf8();
    bool encrypted = false;
    std::shared_ptr<poppler::document> document = OpenPopplerDocument(path, &AskNobody, nullptr, encrypted);
    const int index = source.GetIndex();
    const OxObj::CUnicodeString name = FileNameOf(source.GetPath());
    // The file may have fewer pages now than when it was added, so the index is checked against
    // the document just opened; a null page ends in the check error below.
    std::unique_ptr<poppler::page> pdfPage(index >= 0 && index < document->pages() ? document->create_page(index)
                                                                                   : nullptr);
    if (!pdfPage) {
        OxObj::GenerateCheck(ERR_ENGINE_PDF_RENDER_FAILED, name,
                             OxObj::CUnicodeString::FromUtf8(std::to_string(index + 1)));
        return;
    }
    CPdfObjectReader objects(path, std::string());
    // Rendered in full before the old page is touched. MakeHostPage takes a number from 1, hence
    // index + 1.
    OxObj::CPtr<IAnalysisPage> fresh = MakeHostPage(*pdfPage, &objects, RenderResolution, name, index + 1);
    // Areas were found on the old image; they do not fit the new one.
    RemoveAreas(page);
    page.SetImageDocument(fresh->GetImageDocument());
    page.SetOwnObjects(fresh->GetOwnObjects());
}

void RemoveAreas(IAnalysisPage& page) { page.GetLayout()->GetBlocks()->RemoveAll(); }

} // namespace Engine
