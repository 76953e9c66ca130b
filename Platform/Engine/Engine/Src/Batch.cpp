/*
 * Keeps a batch of document pages together with its options and working folder, and passes pages
 * on to recognition. Bind takes the folder, AddImages turns the chosen pages of each file into
 * batch pages, and Close lets go of the pages and empties the folder, after which Bind can be used
 * again. Pages know their batch and their position, so the page list detaches those that leave and
 * renumbers the rest. Misuse by a caller raises an internal error and changes nothing, while a
 * file that cannot be read is reported to the callback and the next file is tried.
 */
#include "Batch.h"

#include <algorithm>

#include "Engine/Engine.h"
#include "EngineErrors.h"
#include "OxObj/BitSet.h"
#include "OxObj/Exception.h"
#include "PageImages.h"
#include "PdfObjects.h"
#include "PdfReader.h"
#include "RecognizeStage.h"
#include "SafeFolder.h"

namespace Engine {

// The image is built from the member page, since the parameter has been moved from by then. The
// class must therefore declare page before image.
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
    // A page may have no object source at all, which counts as having no text.
    IPageObjectSource* objects = page->GetOwnObjects();
    return objects && objects->GetTextBlocks()->GetCount() > 0;
}

DWORD CBatchPage::ModifyMarks(DWORD clear, DWORD set) {
    // Bits are cleared before others are set, so a bit in both masks ends up set. With marks 6,
    // clear 2 and set 1 the result is 5; passing 0, 0 just reads the marks.
    marks = (marks & ~clear) | set;
    return marks;
}

IPageObjectSource* CBatchPage::GetOwnObjects() { return page->GetOwnObjects(); }

void CBatchPage::SetUndoStack(IUndoStack* stack) { undoStack = OxObj::CPtr<IUndoStack>(stack); }

IBatchPage* CBatchPages::GetAt(int index) {
    if (index < 0 || index >= GetCount()) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    return pages[index].Get();
}

void CBatchPages::Add(OxObj::CPtr<CBatchPage> page) {
    // The index is the count before the page joins, so the first page gets 0. It must be set
    // before the move, which leaves the parameter empty.
    page->SetIndex(GetCount());
    pages.push_back(std::move(page));
}

void CBatchPages::Remove(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& removed) {
    // Every page must be one of ours before anything is removed.
    for (const OxObj::CPtr<IBatchPage>& page : removed) {
        // Both sides are compared as IBatchPage pointers, because the same object can have
        // different addresses through different base classes.
        const bool ours = std::any_of(pages.begin(), pages.end(), [&](const OxObj::CPtr<CBatchPage>& held) {
            return static_cast<IBatchPage*>(held.Get()) == page.Get();
        });
        if (!ours) {
            OX_INTERNAL_ERROR();
            return;
        }
    }
    for (const OxObj::CPtr<IBatchPage>& page : removed) {
        auto found = std::find_if(pages.begin(), pages.end(), [&](const OxObj::CPtr<CBatchPage>& held) {
            return static_cast<IBatchPage*>(held.Get()) == page.Get();
        });
        // A page listed twice in removed is gone by its second turn and is skipped.
        if (found != pages.end()) {
            (*found)->Detach();
            pages.erase(found);
        }
    }
    // Erasing shifts the later pages: with pages 0, 1 and 2, removing 1 leaves the last one still
    // marked 2 until it becomes 1 here.
    Renumber();
}

void CBatchPages::RemoveAll() {
    for (OxObj::CPtr<CBatchPage>& page : pages) {
        // Callers may still hold a page after the list drops it, so each one is detached first.
        page->Detach();
    }
    pages.clear();
}

void CBatchPages::Renumber() {
    for (size_t i = 0; i < pages.size(); i++) {
        pages[i]->SetIndex(static_cast<int>(i));
    }
}

// Works like the marks of a page: a bit in both masks ends up set, and the new value is returned.
DWORD COptionGroup::ModifyAttributes(DWORD clear, DWORD set) {
    attributes = (attributes & ~clear) | set;
    return attributes;
}

CBatchOptions::CBatchOptions() {
    for (auto& group : groups) {
        group = OxObj::CPtr<COptionGroup>(new COptionGroup);
    }
    // English is the default, so SetLanguages has a set to compare with from the start.
    OxObj::CPtr<CBatchOptionsLanguage> english(new CBatchOptionsLanguage);
    OxObj::CArray<OxObj::CUnicodeString> names;
    names.Add(OxObj::CUnicodeString(u"eng"));
    english->SetLanguages(names);
    languages = OxObj::CPtr<IBatchOptionsLanguage>(english.Get());
}

DWORD CBatchOptions::ModifyAttributes(DWORD clear, DWORD set) {
    attributes = (attributes & ~clear) | set;
    return attributes;
}

void CBatchOptions::SetLanguages(const IBatchOptionsLanguage* set) {
    if (!set) {
        OX_INTERNAL_ERROR();
        return;
    }
    // An equal set ends here, so sinks are told of real changes only.
    if (set->IsEqual(languages.Get())) {
        return;
    }
    // A clone is kept, so the caller's object is not shared. It is stored before the sinks are
    // notified, so a sink that reads the options sees the new languages.
    languages = set->Clone();
    sinks.Notify(static_cast<IBatchOptions*>(this));
}

void CBatchOptions::Subscribe(IGenericNotifySink* sink, DWORD) {
    // Uses the same IBatchOptions pointer that SetLanguages notifies with, so that the sender
    // matches.
    sinks.Subscribe(static_cast<IBatchOptions*>(this), sink);
}

CBatch::CBatch() = default;

// Pages can outlive the batch in a caller's hands, so they are detached from it here too.
CBatch::~CBatch() { pages->RemoveAll(); }

void CBatch::Bind(const OxObj::CUnicodeString& path, DWORD flags) {
    // A batch is bound once until Close clears folder. The test for an empty path also makes
    // reading target[0] below valid.
    if (!folder.empty() || path.IsEmpty() || flags != 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    const std::string target = path.ToUtf8();
    if (target[0] != '/') {
        OX_INTERNAL_ERROR(); // the working folder is an absolute path
        return;
    }
    EnsurePrivateFolder(target);
    // A folder left over by an earlier run starts empty.
    EmptyFolder(target);
    // Set last, so an exception while the folder is prepared leaves the batch unbound and Close
    // will not touch that folder.
    folder = target;
}

void CBatch::Close() {
    pages->RemoveAll();
    lockedPages.clear();
    exportObject.Release();
    // Closing an unbound batch, or closing twice, must not ask for an empty path to be emptied.
    if (!folder.empty()) {
        EmptyFolder(folder);
    }
    folder.clear();
}

namespace {

// Answers the reader's password questions from the add-images callback. A
// callback that gives the same wrong password again would be asked forever:
// the file is given up instead.
struct CPasswordQuestion {
    IBatchAddImagesCallback* callback;
    OxObj::CUnicodeString path;
    std::string previous;
    // Tells AddFile that the file was given up over a repeated answer, so that it can report a
    // wrong password.
    bool repeated = false;
};

bool AskAddImagesCallback(void* context, int attempt, std::string& password) {
    // AddFile passes its own CPasswordQuestion as the context, which lives on its stack while the
    // document is opened.
    auto* question = static_cast<CPasswordQuestion*>(context);
    OxObj::CString answer;
    if (question->callback->RequestPassword(question->path, answer) != PA_Given) {
        return false;
    }
    password = answer.Ptr();
    // The first answer has nothing to be compared with, hence the test of attempt. Only the last
    // answer counts: a, b, a is passed on, while a, a stops at the second.
    if (attempt > 0 && password == question->previous) {
        question->repeated = true;
        return false;
    }
    question->previous = password;
    return true;
}

} // namespace

CBatch::TFileResult CBatch::AddFile(const OxObj::CUnicodeString& path, IBatchAddImagesCallback* callback,
                                    OxObj::CArray<OxObj::CPtr<IBatchPage>>& added) {
    CPasswordQuestion question{callback, path, {}, false};
    // Pages gather here and reach the batch after the loop. If an exception is caught, they are
    // dropped with this list.
    std::vector<OxObj::CPtr<CBatchPage>> filePages;
    TFileResult result = FR_Added;
    try {
        bool encrypted = false;
        std::string password;
        std::shared_ptr<poppler::document> document =
                OpenPopplerDocument(path.ToUtf8(), &AskAddImagesCallback, &question, encrypted, &password);
        // The object reader opens the file separately, so it is given the password that opened the
        // document.
        CPdfObjectReader objects(path.ToUtf8(), password);
        const int count = document->pages();
        OxObj::CDynamicBitSet chosen;
        callback->ChoosePages(path, 0, count, chosen);
        const OxObj::CUnicodeString name = FileNameOf(path);
        for (int i = 0; i < count; i++) {
            if (!chosen.Has(i)) {
                continue;
            }
            // Asked before each chosen page. Stopping leaves the loop but not the method: if the
            // answer is no at the third chosen page, the first two still join the batch.
            if (!callback->Continue()) {
                result = FR_Stopped;
                break;
            }
            std::unique_ptr<poppler::page> page(document->create_page(i));
            if (!page) {
                OxObj::GenerateCheck(ERR_ENGINE_PDF_RENDER_FAILED, name,
                                     OxObj::CUnicodeString::FromUtf8(std::to_string(i + 1)));
            }
            // The source keeps the index counted from 0, while the host page gets the number
            // counted from 1.
            OxObj::CPtr<IBatchPageSource> source(new CPageSource(PSK_File, path, i));
            OxObj::CPtr<IAnalysisPage> hostPage = MakeHostPage(*page, &objects, RenderResolution, name, i + 1);
            filePages.emplace_back(new CBatchPage(this, source, hostPage));
            callback->Pump();
        }
    } catch (OxObj::CException* exception) {
        // The text is fetched before Delete, after which the exception may no longer be used.
        OxObj::CUnicodeString text = exception->GetErrorText();
        if (question.repeated) {
            text = ERR_ENGINE_PDF_WRONG_PASSWORD.GetText(FileNameOf(path));
        }
        exception->Delete();
        callback->OnError(path, 0, text);
        return FR_Failed;
    }
    // A file's pages join the batch together, so a failure leaves no half file.
    for (OxObj::CPtr<CBatchPage>& page : filePages) {
        pages->Add(page);
        added.Add(OxObj::CPtr<IBatchPage>(page.Get()));
    }
    return result;
}

DWORD CBatch::AddImages(const OxObj::CArray<OxObj::CUnicodeString>& paths,
                        OxObj::CArray<OxObj::CPtr<IBatchPage>>& added, IBatchAddImagesCallback* callback) {
    if (!callback) {
        OX_INTERNAL_ERROR();
        return BR_Failed;
    }
    // Results of an earlier call are dropped, so added ends up with the pages of this call alone.
    added.DeleteAll();
    int failed = 0;
    bool stopped = false;
    for (int i = 0; i < paths.Size(); i++) {
        // Reports files done and files left: for three files 0 and 3, 1 and 2, 2 and 1. The call
        // after the loop reports 3 and 0, even after a stop.
        callback->OnProgress(i, paths.Size() - i);
        if (!callback->Continue()) {
            stopped = true;
            break;
        }
        const TFileResult result = AddFile(paths[i], callback, added);
        if (result == FR_Failed) {
            failed++;
        }
        if (result == FR_Stopped) {
            stopped = true;
            break;
        }
    }
    callback->OnProgress(paths.Size(), 0);
    // Both bits are set only if every file failed. One failure among three, or a stop, gives
    // BR_Incomplete alone, and an empty list gives 0.
    if (paths.Size() > 0 && failed == paths.Size()) {
        return BR_Failed | BR_Incomplete;
    }
    return failed > 0 || stopped ? static_cast<DWORD>(BR_Incomplete) : 0u;
}

void CBatch::SetLockedPages(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& locked,
                            const OxObj::CArray<OxObj::CPtr<IBatchPage>>& unlocked) {
    // Unlocking comes first, so a page in both lists ends up locked. All entries of a page are
    // removed, so one unlock undoes repeated locks.
    for (const OxObj::CPtr<IBatchPage>& page : unlocked) {
        lockedPages.erase(std::remove_if(lockedPages.begin(), lockedPages.end(),
                                         [&](const OxObj::CPtr<IBatchPage>& held) { return held.Get() == page.Get(); }),
                          lockedPages.end());
    }
    for (const OxObj::CPtr<IBatchPage>& page : locked) {
        if (!page.IsNull()) {
            lockedPages.push_back(page);
        }
    }
}

DWORD CBatch::Recognize(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, IBatchProcessCallback* callback) {
    // The parameter hides the member of the same name: just the pages passed in are processed, not
    // the whole batch.
    return CRecognizeStage::Run(pages, options.Get(), callback, false);
}

DWORD CBatch::RecognizeForConversion(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, int,
                                     IBatchProcessCallback* callback) {
    // Runs the same stage with the same options as Recognize; only the last argument differs, and
    // the unnamed number is not used.
    return CRecognizeStage::Run(pages, options.Get(), callback, true);
}

// The synthesis, page-image and export stages come with the writers; until
// then each is a named error.
IDocumentSynthesizer* CBatch::GetSynthesizer() {
    OxObj::GenerateCheck(ERR_ENGINE_STAGE_NOT_AVAILABLE, u"synthesise");
    return nullptr;
}

DWORD CBatch::ProcessPageImages(int, const OxObj::CArray<OxObj::CPtr<IBatchPage>>&, IBatchProcessCallback*) {
    OxObj::GenerateCheck(ERR_ENGINE_STAGE_NOT_AVAILABLE, u"process page images");
    return BR_Failed;
}

DWORD CBatch::Export(int, const OxObj::CArray<OxObj::CPtr<IBatchPage>>&, const OxObj::CUnicodeString&,
                     IBatchExportCallback*) {
    OxObj::GenerateCheck(ERR_ENGINE_STAGE_NOT_AVAILABLE, u"export");
    return BR_Failed;
}

} // namespace Engine
