// A page of a batch: its source, its page in the PDF file, marks and undo
// stack. Its host page (image and own objects) is rendered when a stage or a
// view asks for it and let go when the batch's page cache drops it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "BatchPageImage.h"
#include "PdfFile.h"
#include "Engine/Batch.h"
#include "Engine/Callbacks.h"
#include "Engine/Engine.h"
#include "PageOperations.h"

namespace Engine {

namespace Export {
class CWordMeasures;
}

class CBatch;

class CBatchPage : public IBatchPage, public IUndoable, public OxObj::CObject {
public:
    // Page fileIndex (0-based) of the file, size pixels at resolution (the
    // batch's page resolution, or less for a page too large for it); nothing
    // is rendered yet.
    CBatchPage(CBatch* owner, OxObj::CPtr<IBatchPageSource> source, std::shared_ptr<CPdfFile> file, int fileIndex,
               const OxObj::CSize& size, int resolution = RenderResolution);
    IBatch* GetOwner() override;
    bool IsDeleted() const override { return owner == nullptr; }
    int GetIndex() const override { return index; }
    int GetPageNumber() const override { return index + 1; }
    int GetResolution() const override { return resolution; }
    bool IsWorking() const override { return owner != nullptr; }
    OxObj::CSize GetSize() const override;
    bool HasOwnText() const override;
    bool IsKnownBlankPaper() override;
    // The marks set, and those of the areas the user marked on the held page.
    DWORD GetMarks() const override;
    DWORD ModifyMarks(DWORD clear, DWORD set) override;
    ENGINE_RESERVED_BODY(11)
    ENGINE_RESERVED_BODY(12)
    ENGINE_RESERVED_BODY(13)
    ENGINE_RESERVED_BODY(14)
    ENGINE_RESERVED_BODY(15)
    ENGINE_RESERVED_BODY(16)
    IBatchPageSource* GetSource() override { return source.Get(); }
    ENGINE_RESERVED_BODY(18)
    IUndoStack* GetViewUndoStack() override { return undoStack.Get(); }
    ENGINE_RESERVED_BODY(20)
    ENGINE_RESERVED_BODY(21)
    ENGINE_RESERVED_BODY(22)
    ENGINE_RESERVED_BODY(23)
    ENGINE_RESERVED_BODY(24)
    ENGINE_RESERVED_BODY(25)
    ENGINE_RESERVED_BODY(26)
    IBatchPageImage* GetPageImage() override { return image.Get(); }
    // Renders the page when it is not held (see RenderPage).
    IAnalysisPage* GetLayoutPage() override { return RenderPage().Get(); }
    IPageObjectSource* GetOwnObjects() override;
    void SetUndoStack(IUndoStack* stack) override;
    IUndoStack* GetUndoStack() override { return undoStack.Get(); }
    ENGINE_RESERVED_BODY(30)
    ENGINE_RESERVED_BODY(31)
    ENGINE_RESERVED_BODY(32)
    void ShowTableStructure(int block) override { Engine::ShowTableStructure(*RenderPage(), block); }
    ENGINE_RESERVED_BODY(34)
    ENGINE_RESERVED_BODY(35)
    void PrepareTextCopy() override { Engine::PrepareTextCopy(*RenderPage()); }
    ENGINE_RESERVED_BODY(37)
    ENGINE_RESERVED_BODY(38)
    ENGINE_RESERVED_BODY(39)
    // Opens the source file again and renders the page anew from it; the
    // areas found on the old image go with it. A source that no longer opens
    // raises the reader's check error and leaves the page as it was.
    void ReloadFromSource() override;

    // The page's host page: the one held, or rendered now (and then held by
    // the batch's page cache, which lets the least recently used pages go).
    // The reference keeps the page whole while the caller works on it.
    // Raises the render's check errors (CPdfFile::RenderPage); null where
    // they cannot be thrown.
    OxObj::CPtr<IAnalysisPage> RenderPage();
    // Lets the host page go; the next RenderPage renders it again. A page
    // whose layout or image a stage has changed keeps its host page (its work
    // cannot be rendered again) but lets its image go when the image can be
    // made again the same: the page's next GetImageDocument renders it anew
    // and repeats what the stages did to it (see CanRemakeImage). A page a
    // stage is working on, or that a view has locked, keeps its image.
    void ReleasePage();
    // Marks the page as worked on by a stage (on another thread, perhaps):
    // while it is, the page cache leaves its host page alone.
    void SetInWork(bool value) { inWork = value; }
    bool IsInWork() const { return inWork; }
    // Whether the program holds the page locked (IBatch::SetLockedPages).
    bool IsLocked() const;
    bool IsRendered() const;
    // The page could not be rendered (its error was reported): from now on
    // it is a blank page of its size, so the stages after the failed one
    // convert the other pages and the page keeps its place.
    void SetRenderFailed();
    bool HasRenderFailed() const;
    // Whether the page is white paper and nothing more: its last render from
    // the file drew nothing and no stage or user has put anything on it
    // since (no blocks, marks or turn). Such pages of one size convert alike.
    bool IsBlankPaper() const;

    void SetIndex(int value) { index = value; }
    // The angle (degrees, clockwise) the page's scan was turned by to
    // straighten it before its analysis (0: as rendered); the writers that
    // keep the source page turn the text layer back by it.
    double GetStraightenedDegrees() const;
    // The page was prepared for an analysis: straightened by degrees (0: not),
    // its bent text lines straightened or not.
    void SetPrepared(double degrees, bool linesStraightened = false);
    // Whether the page's image was prepared for an analysis since it was
    // last rendered from the file (the image held, or the one made again
    // from it, is the prepared one).
    bool IsPrepared() const;
    // Stands the held page upright for its analysis when its own words run
    // sideways or upside down as the file shows the page (a page the file
    // turns, or text drawn turned): the page is drawn again turned, its image
    // and own objects together, and its image replaced by that one with the
    // turn's rotation code, as the analysis turns a scan it finds turned. A
    // page turned already, not held as layoutPage, or upright, is left as it is.
    void TurnUpright(IAnalysisPage* layoutPage);
    // Leaves the batch: the page is out of its cache and its owner is gone.
    void Detach();
    // The image object of the source file whose pixels the page image is,
    // unchanged but for the straightening: the page one image drawn over the
    // whole page upright (at any scale), and no stage has changed the image
    // since but the page preparation turning it by straightened degrees (0:
    // not turned); none otherwise, and for a page not held.
    CSourceImage GetUnchangedSourceImage(double& straightened) const;
    // The source file of the page.
    const std::string& GetFilePath() const;
    // The open source file the page was added from (null for none): its
    // pages render through it without opening the file again.
    const std::shared_ptr<CPdfFile>& GetFile() const { return file; }

    // Keeps the measures of the words of host page `of` (the held one), made
    // on its image as it is now, for the export after the image is let go.
    void KeepWordMeasures(IAnalysisPage* of, std::shared_ptr<const Export::CWordMeasures> measures);
    // The measures kept for the host page when it is still the held one and
    // its image has not been changed since they were made (null otherwise).
    std::shared_ptr<const Export::CWordMeasures> WordMeasuresOf(IAnalysisPage* of) const;

private:
    // Whether the held page's image is the file's page image with no more
    // than one preparation's straightening and one turn or inversion of the
    // analysis on it (the changes a stage makes), so that it can be made again.
    bool CanRemakeImage();

    CBatch* owner; // the batch holds its pages; it detaches them when it lets them go
    int index = -1;
    DWORD marks = 0;
    OxObj::CPtr<IBatchPageSource> source;
    std::shared_ptr<CPdfFile> file;
    int fileIndex;
    OxObj::CSize size;
    int resolution;
    double straightenedDegrees = 0;
    int preparations = 0; // since the page was last rendered
    // The image is the analyzer's with straightened lines: it cannot be made
    // again from the file, so the page keeps it.
    bool linesStraightened = false;
    bool renderFailed = false;
    bool drewNothing = false; // by the last render from the file, or its ink test
    bool inkKnown = false;    // drewNothing is the page's own (a render or the ink test ran)
    // The file's image object the last render's page image shows alone (see
    // CPagePass::PageImage).
    CSourceImage sourceImage;
    // The turn (degrees clockwise) that stands the words of the last render
    // from the file upright, and whether the held page was drawn so since.
    int uprightTurn = 0;
    bool turnedUpright = false;
    // Guards the host page and what describes its image (page, size,
    // renderFailed, preparations, straightenedDegrees): a recognise worker
    // renders and prepares its page while the calling thread's view may ask
    // for the same page, and the page cache may let it go from either thread.
    // Every caller gets the one host page; none is rendered twice.
    // Recursive: a render may ask the page again on the same thread.
    mutable std::recursive_mutex pageLock;
    OxObj::CPtr<IAnalysisPage> page; // null until rendered, and after ReleasePage
    // The measures of the held page's words, and its image's replacements
    // when they were made (see KeepWordMeasures); they go with the page.
    std::shared_ptr<const Export::CWordMeasures> wordMeasures;
    int wordMeasuresReplacements = 0;
    OxObj::CPtr<CBatchPageImage> image;
    OxObj::CPtr<IUndoStack> undoStack;
    std::atomic<bool> inWork{false};
};

// Marks a batch page as worked on while the object lives (a page of another
// kind is left as it is): the page cache leaves its image alone meanwhile,
// so a thread can read it while others render and touch other pages.
class CPageInWork {
public:
    explicit CPageInWork(IBatchPage* page) : page(dynamic_cast<CBatchPage*>(page)) {
        if (this->page) {
            this->page->SetInWork(true);
        }
    }
    ~CPageInWork() {
        if (page) {
            page->SetInWork(false);
        }
    }
    CPageInWork(const CPageInWork&) = delete;
    CPageInWork& operator=(const CPageInWork&) = delete;

private:
    CBatchPage* page;
};

// A conversion's stage is done with the page: it lets the page's image go at
// once instead of leaving it to the page cache (a page of a conversion is
// rendered again only by the next stage, which renders every page anyway),
// so that the pages held at once are those the stage works on, not those
// plus the cache's. A page in work or locked keeps its image (see
// CBatchPage::ReleasePage); a page of another kind is left as it is.
void LetConvertedPageGo(IBatchPage* page);

// The page a stage's worker works on, rendered now when it is not held. A
// page rendered below the page resolution (too large for it) gets a note in
// note; a page that cannot be rendered gets its failure's text in failure,
// becomes blank (CBatchPage::SetRenderFailed) and the answer is null: the
// stage goes on with the next page. The calling thread reports both.
IAnalysisPage* RenderPageForStage(IBatchPage* page, OxObj::CUnicodeString& failure, OxObj::CUnicodeString& note);

} // namespace Engine
