/*
 * Turns PDF files into the pages of a batch and hands those pages to the recognition, page-image
 * and export stages. Bind takes one working folder, and Close must run before another can be
 * bound. AddImages passes each path to AddFile and folds the results into one set of flags; the
 * stage calls then work on the page list the caller gives. The locked-page list has its own mutex
 * because the page cache may ask about it from any thread.
 */
#include "BatchImpl.h"

#include <algorithm>

#include "Engine/Engine.h"
#include "EngineErrors.h"
#include "Export/Exporter.h"
#include "OxObj/BitSet.h"
#include "OxObj/Exception.h"
#include "PdfFile.h"
#include "PageImageStage.h"
#include "PageSource.h"
#include "PasswordQuestion.h"
#include "PdfReaderImpl.h"
#include "RecognizeStage.h"
#include "SafeFolder.h"

namespace Engine {

CBatch::CBatch() = default;

// Members are destroyed in reverse order, so the cache would be gone before the page list.
// Emptying the list here happens while the cache, to which pages hold a way through their raw
// owner pointer, still exists.
CBatch::~CBatch() { pages->RemoveAll(); }

void CBatch::Bind(const OxObj::CUnicodeString& path, DWORD flags) {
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
    // Set last, so a folder that could not be made private or emptied leaves the batch unbound.
    folder = target;
}

void CBatch::Close() {
    pages->RemoveAll();
    cache.Clear();
    // The references are swapped out under the mutex and dropped when the function returns, so no
    // page is released while this non-recursive mutex is held.
    std::vector<OxObj::CPtr<IBatchPage>> unlocked;
    {
        std::lock_guard<std::mutex> guard(lockedPagesLock);
        unlocked.swap(lockedPages);
    }
    exportObject.Release();
    if (!folder.empty()) {
        EmptyFolder(folder);
    }
    // An empty name is what lets Bind accept a folder again; the folder itself stays on disk,
    // emptied.
    folder.clear();
}

// Pages gather in a local list and reach the batch only at the end. A stop keeps the pages made so
// far, whereas an exception drops them all. A choice of no pages counts as added.
CBatch::TFileResult CBatch::AddFile(const OxObj::CUnicodeString& path, IBatchAddImagesCallback* callback,
                                    OxObj::CArray<OxObj::CPtr<IBatchPage>>& added) {
    CPasswordQuestion question{callback, path, {}, false};
    std::vector<OxObj::CPtr<CBatchPage>> filePages;
    TFileResult result = FR_Added;
    const OxObj::CUnicodeString name = FileNameOf(path);
    bool pageLeftOut = false;
    try {
        // Pages are not rendered here: the stages render each page when they need it.
        std::shared_ptr<CPdfFile> file = CPdfFile::Open(path.ToUtf8(), &AskAddImagesCallback, &question);
        if (!file) {
            return FR_Failed; // the error was shown where it could not be thrown
        }
        const int count = file->GetPageCount();
        OxObj::CDynamicBitSet chosen;
        callback->ChoosePages(path, 0, count, chosen);
        for (int i = 0; i < count; i++) {
            if (!chosen.Has(i)) {
                continue;
            }
            if (!callback->Continue()) {
                result = FR_Stopped;
                break;
            }
            // A page too large for the page resolution is rendered at a lower
            // one; a page too large for any is left out alone.
            const int resolution = file->ResolutionWithinLimit(i, RenderResolution);
            if (resolution == 0) {
                callback->OnError(path, 0,
                                  ERR_ENGINE_PDF_PAGE_TOO_LARGE.GetText(
                                          name, OxObj::CUnicodeString::FromUtf8(std::to_string(i + 1))));
                pageLeftOut = true;
                continue;
            }
            // The source keeps the password that opened the file, since
            // CBatchPage::ReloadFromSource reopens it without asking.
            OxObj::CPtr<IBatchPageSource> source(
                    new CPageSource(PSK_File, path, i, OxObj::CString(question.previous.c_str())));
            filePages.emplace_back(
                    new CBatchPage(this, source, file, i, file->GetPixelSize(i, resolution), resolution));
            callback->Pump();
        }
        if (filePages.empty() && pageLeftOut) {
            return FR_Failed;
        }
        if (result == FR_Added && pageLeftOut) {
            result = FR_Missing;
        }
        // With 10 pages claimed and 8 present, the 8 are added and the result is FR_Missing. After
        // a stop or a left-out page the result is no longer FR_Added, so this message is not
        // shown.
        if (result == FR_Added && file->GetClaimedPageCount() > count) {
            callback->OnError(path, 0,
                              ERR_ENGINE_PDF_PAGES_MISSING.GetText(
                                      name,
                                      OxObj::CUnicodeString::FromUtf8(std::to_string(file->GetClaimedPageCount())),
                                      OxObj::CUnicodeString::FromUtf8(std::to_string(count))));
            result = FR_Missing;
        }
    } catch (OxObj::CException* exception) {
        // The text is read before Delete frees the exception. A question that was repeated
        // replaces it with the wrong-password message.
        OxObj::CUnicodeString text = exception->GetErrorText();
        if (question.repeated) {
            text = ERR_ENGINE_PDF_WRONG_PASSWORD.GetText(name);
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
    added.DeleteAll();
    int failed = 0;
    bool stopped = false;
    bool missing = false;
    for (int i = 0; i < paths.Size(); i++) {
        // Done and remaining add up to the number of paths: three files give (0, 3), (1, 2), (2,
        // 1), and (3, 0) after the loop, even when stopped early.
        callback->OnProgress(i, paths.Size() - i);
        if (!callback->Continue()) {
            stopped = true;
            break;
        }
        const TFileResult result = AddFile(paths[i], callback, added);
        if (result == FR_Failed) {
            failed++;
        }
        if (result == FR_Missing) {
            missing = true;
        }
        if (result == FR_Stopped) {
            stopped = true;
            break;
        }
    }
    callback->OnProgress(paths.Size(), 0);
    // BR_Failed needs every path to fail: 3 of 3 gives both flags, 1 of 3 only BR_Incomplete. An
    // empty path list gives 0.
    if (paths.Size() > 0 && failed == paths.Size()) {
        return BR_Failed | BR_Incomplete;
    }
    return failed > 0 || stopped || missing ? static_cast<DWORD>(BR_Incomplete) : 0u;
}

// Unlocking goes first, so a page in both lists ends up locked. Locks are not counted: one unlock
// removes every entry of the page, however often it was locked.
void CBatch::SetLockedPages(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& locked,
                            const OxObj::CArray<OxObj::CPtr<IBatchPage>>& unlocked) {
    std::lock_guard<std::mutex> guard(lockedPagesLock);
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

// CBatchPage::ReleasePage asks this while holding its page's lock, so code under this mutex must
// not take a page's lock, or two threads could wait for each other.
bool CBatch::IsPageLocked(const IBatchPage* page) const {
    std::lock_guard<std::mutex> guard(lockedPagesLock);
    return std::any_of(lockedPages.begin(), lockedPages.end(),
                       [&](const OxObj::CPtr<IBatchPage>& held) { return held.Get() == page; });
}

// The parameter hides the member of the same name: only the caller's pages are recognised, not the
// whole batch.
DWORD CBatch::Recognize(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, IBatchProcessCallback* callback) {
    return CRecognizeStage::Run(pages, options.Get(), callback, false);
}

// Prepares the exporter for the format before the stage runs and has words measured only for
// formats that use it. Nothing is written here; Export is a separate call.
DWORD CBatch::RecognizeForConversion(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, int exportFormat,
                                     IBatchProcessCallback* callback) {
    Engine::Export::CExporter::PrepareFor(exportFormat);
    return CRecognizeStage::Run(pages, options.Get(), callback, true,
                                Engine::Export::CExporter::MeasuresWords(exportFormat));
}

IDocumentSynthesizer* CBatch::GetSynthesizer() { return synthesizer.Get(); }

DWORD CBatch::ProcessPageImages(int mode, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages,
                                IBatchProcessCallback* callback) {
    return CPageImageStage::Run(mode, pages, callback);
}

DWORD CBatch::Export(int format, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, const OxObj::CUnicodeString& path,
                     IBatchExportCallback* callback) {
    // A new exporter is made for each call from the options' current export parameters, so no
    // exporter is carried over between exports.
    return Engine::Export::CExporter(options->GetExportParams()).Export(format, pages, path, callback);
}

} // namespace Engine
