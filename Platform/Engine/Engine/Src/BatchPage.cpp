/*
 * Renders a batch page from its PDF file when someone first needs it, and lets the render go again
 * when it can be repeated. RenderPage fills the page and reports its use to the owner's page
 * cache; ReleasePage empties it unless work would be lost. Queries about the page's own text and
 * objects go through RenderPage too, so they can cost a full render.
 */
#include "BatchPage.h"

#include "Batch.h"
#include "Engine/Engine.h"
#include "Engine/Support.h"
#include "EngineErrors.h"
#include "EngineSettings.h"
#include "OxObj/Exception.h"

namespace Engine {

namespace {

// Whether a stage has written the page: its layout run, its blocks found, or
// its image replaced. Such a page cannot be rendered again from the file.
bool HasWork(IAnalysisPage* page) {
    IPageLayout* layout = page->GetLayout();
    return layout->GetRunCount() > 0 || layout->GetBlocks()->GetCount() > 0 || page->GetRotationCode() != 0 ||
           page->GetImageMode() != 0;
}

} // namespace

// Nothing is rendered here. The size passed in serves until a render brings the real pixel size.
CBatchPage::CBatchPage(CBatch* owner_, OxObj::CPtr<IBatchPageSource> source_, std::shared_ptr<CPdfFile> file_,
                       int fileIndex_, const OxObj::CSize& size_)
    : owner(owner_), source(std::move(source_)), file(std::move(file_)), fileIndex(fileIndex_), size(size_),
      resolution(RenderResolution), image(new CBatchPageImage(this)) {}

IBatch* CBatchPage::GetOwner() { return owner; }

OxObj::CPtr<IAnalysisPage> CBatchPage::RenderPage() {
    if (page.IsNull()) {
        page = file->RenderPage(fileIndex, resolution, PageRenderLimits());
        if (page.IsNull()) {
            return page; // the render's error was shown where it could not be thrown
        }
        Image::IImageDocument* document = page->GetImageDocument();
        size = OxObj::CSize(document->GetWidth(), document->GetHeight());
    }
    // Runs on every call, not just after a render, so the cache sees each use. A detached page has
    // no cache to tell.
    if (owner) {
        owner->GetPageCache().Touch(this, PageCacheSize());
    }
    return page;
}

// A page in use, or one holding results that a new render would not bring back, is kept.
void CBatchPage::ReleasePage() {
    if (!inWork && !page.IsNull() && !HasWork(page.Get())) {
        page.Release();
    }
}

// The cache must forget the page first, as it is reached through the owner. A second call finds no
// owner and skips that step.
void CBatchPage::Detach() {
    if (owner) {
        owner->GetPageCache().Forget(this);
    }
    owner = nullptr;
    index = -1;
}

bool CBatchPage::HasOwnText() const {
    OxObj::CPtr<IAnalysisPage> rendered = const_cast<CBatchPage*>(this)->RenderPage();
    IPageObjectSource* objects = rendered.IsNull() ? nullptr : rendered->GetOwnObjects();
    return objects && objects->GetTextBlocks()->GetCount() > 0;
}

DWORD CBatchPage::ModifyMarks(DWORD clear, DWORD set) {
    marks = (marks & ~clear) | set;
    return marks;
}

// The returned pointer is borrowed from the render and is good only while the page keeps it.
IPageObjectSource* CBatchPage::GetOwnObjects() {
    OxObj::CPtr<IAnalysisPage> rendered = RenderPage();
    return rendered.IsNull() ? nullptr : rendered->GetOwnObjects();
}

void CBatchPage::SetUndoStack(IUndoStack* stack) { undoStack = OxObj::CPtr<IUndoStack>(stack); }

// File and render are first made in local variables; a failure on the way leaves the present page
// untouched.
void CBatchPage::ReloadFromSource() {
    if (source->GetKind() != PSK_File) {
        OX_INTERNAL_ERROR();
        return;
    }
    std::shared_ptr<CPdfFile> reopened = CPdfFile::Open(source->GetPath().ToUtf8(), &AskNobody, nullptr);
    if (!reopened) {
        return; // the open's error was shown where it could not be thrown
    }
    const int index = source->GetIndex();
    if (index < 0 || index >= reopened->GetPageCount()) {
        OxObj::GenerateCheck(ERR_ENGINE_PDF_RENDER_FAILED, FileNameOf(source->GetPath()),
                             OxObj::CUnicodeString::FromUtf8(std::to_string(index + 1)));
        return;
    }
    OxObj::CPtr<IAnalysisPage> fresh = reopened->RenderPage(index, resolution, PageRenderLimits());
    if (fresh.IsNull()) {
        return;
    }
    file = reopened;
    fileIndex = index;
    page = fresh;
    straightenedDegrees = 0;
    Image::IImageDocument* document = page->GetImageDocument();
    size = OxObj::CSize(document->GetWidth(), document->GetHeight());
    if (owner) {
        owner->GetPageCache().Touch(this, PageCacheSize());
    }
}

} // namespace Engine
