#include "BatchPage.h"

#include "Batch.h"
#include "Engine/Support.h"

namespace Engine {

CBatchPage::CBatchPage(CBatch* owner_, OxObj::CPtr<IBatchPageSource> source_, OxObj::CPtr<IAnalysisPage> page_)
    : owner(owner_), source(std::move(source_)), page(std::move(page_)), image(new CBatchPageImage(page.Get())) {}

IBatch* CBatchPage::GetOwner() { return owner; }

int CBatchPage::GetResolution() const {
    // The colour image when there is one: asking for the black-and-white
    // image would make it only to read a number.
    Image::IImageDocument* document = page->GetImageDocument();
    Image::IImage* image = document->GetColorImage() ? document->GetColorImage() : document->GetImage();
    return image->GetInfo()->GetHorizontalResolution();
}

OxObj::CSize CBatchPage::GetSize() const {
    Image::IImageDocument* document = page->GetImageDocument();
    return OxObj::CSize(document->GetWidth(), document->GetHeight());
}

bool CBatchPage::HasOwnText() const {
    IPageObjectSource* objects = page->GetOwnObjects();
    return objects && objects->GetTextBlocks()->GetCount() > 0;
}

DWORD CBatchPage::ModifyMarks(DWORD clear, DWORD set) {
    marks = (marks & ~clear) | set;
    return marks;
}

IPageObjectSource* CBatchPage::GetOwnObjects() { return page->GetOwnObjects(); }

void CBatchPage::SetUndoStack(IUndoStack* stack) { undoStack = OxObj::CPtr<IUndoStack>(stack); }

} // namespace Engine
