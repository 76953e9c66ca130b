#include "RecognizeStage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <dlfcn.h>
#include <exception>
#include <filesystem>
#include <malloc.h>
#include <mutex>
#include <thread>
#include <vector>

#include "EngineHost/EngineHost.h"
#include "EngineHost/SharedTasks.h"
#include "Host/DocumentAnalyzer.h"
#include "Lingotab/LanguageIds.h"
#include "EngineSettings.h"
#include "OxObj/Exception.h"
#include "OxObj/Memory.h"
#include "OxObj/MessageHandlers.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "BatchPage.h"
#include "PagePreparation.h"
#include "StageMemory.h"
#include "Export/Model/DocumentBuilder.h"
#include "Export/Model/PictureEnhancer.h"

namespace Engine {

using OxObj::CPtr;

namespace {

const OxObj::CError ERR_ENGINE_LANGUAGE_UNKNOWN(u"ERR_ENGINE_LANGUAGE_UNKNOWN", 1,
                                                u"The text recogniser does not know the language %0.");
const OxObj::CMessage MSG_ENGINE_PAGE_NO_TEXT(u"MSG_ENGINE_PAGE_NO_TEXT", 0, u"No text was found on the page.");

// Page message severity and kind of the no-text outcome: a warning about the page's content.
const int warningSeverity = 0;
const int contentKind = 0;
// The severity of a page that failed: an error that does not stop the stage.
const int errorSeverity = 2;

// The layout library's file: LA.so in the program folder, the folder this
// module was loaded from.
OxObj::CUnicodeString LayoutLibraryPath() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&LayoutLibraryPath), &info) == 0 || info.dli_fname == nullptr) {
        return u"LA.so";
    }
    return OxObj::CUnicodeString::FromUtf8((std::filesystem::path(info.dli_fname).parent_path() / "LA.so").string());
}

// Progress split of one page: analysis, then recognition of its blocks.
const int analysisEnd = 30;
// The page flags that let the layout analysis look for tables (0x8) and for
// pictures inside text columns (0x10), the default layout options of the engine.
const DWORD objectSearchFlags = 0x18;
// The page flag that lets the analysis find a page lying a quarter or half
// turn and read it turned back (a scan fed in sideways or upside down).
const DWORD orientationCheckFlag = 0x1;
// The page flag that lets the analysis look for barcodes and read them.
const DWORD barcodeSearchFlag = 0x4;
// The page flags that let the analysis find textured zones (a speckled
// screen, a halftone band behind a heading) on the image and on its
// negative, so that the texture is erased before the layout is analysed
// and the recogniser is told where it lies.
const DWORD textureSearchFlags = 0x100000 | 0x200000;
// The page flag that has the layout analysis find the blocks with the legacy
// block analysis alone.
const DWORD legacyBlocksOnlyFlag = 0x20;
// The page flag that has the analysis measure the levels and the colour kind
// of the pictures it finds, so that they are exported enhanced (their
// levels stretched, a grey photograph on a colour scan kept grey).
const DWORD enhancePicturesFlag = 0x2000;
// The page flag that has the analysis lift the text inside pictures out as
// text blocks of their own.
const DWORD liftTextFromPicturesFlag = 0x8000;

bool HasBlocks(IAnalysisPage* page) { return page->GetLayout()->GetBlocks()->GetCount() > 0; }

// What a test is told of the workers' pages (CRecognizeStage::WatchPageWork).
CRecognizeStage::TPageWorkWatcher pageWorkWatcher;

// The pages of this process given to the layout analysis.
std::atomic<long> analysedPages{0};

// Whether the page goes to the layout analysis: a page without ink has
// nothing to find (it stays an empty page of the document), and skipping it
// makes a run over thousands of blank pages take moments, not minutes.
bool ToBeAnalysed(IAnalysisPage* page) {
    if (!PageHasInk(page)) {
        return false;
    }
    analysedPages++;
    return true;
}

} // namespace

// The layout library, loaded the first time a stage needs it.
CPtr<IDocumentAnalyzer> CRecognizeStage::CreateAnalyzer() {
    static std::once_flag loaded;
    std::call_once(loaded, [] { OxObj::LoadModule(LayoutLibraryPath()); });
    return OxObj::CreateObject<IDocumentAnalyzer>(u"DocumentAnalyzer");
}

namespace {

// ---- the workers ----
//
// The stage has as many workers as it is given (one at the least); they
// take the pages in their order, one page each at a time, each with its own
// analyzer and parameters (and so, on its own thread, its own layout call
// and recognition session). The calling thread alone talks to the callback:
// it follows the pages in their order, passes on each page's progress and
// messages as they come, and reports a page once its worker is done with it,
// so that one worker and many report alike. Between reports it pumps and
// asks Continue; a stop reaches every worker at its next progress check,
// and no worker takes a page after it. A worker's percent waits for the
// calling thread's next poll (a worker wakes it only when its page is done
// or has a message), and the workers' progress checks read the stop without
// the lock. The pages of several files handed to one stage are worked on by
// the same workers: a worker done with a file's page takes the next file's
// while the others still read the first file's last pages. A worker that
// finds no page left to take lends itself to the pages still in work
// (EngineHost::CSharedTasks): it reads some of their blocks, each on its own
// recognition instance, while their own workers read the rest, so that the
// run's last pages do not keep all but one or two cores waiting. A page's
// blocks come back to its worker in their order, and its text is the same
// whoever read them.

// What a worker's page tells the calling thread. Guarded by CParallelRun::lock.
struct CPageWork {
    enum TState { PS_Waiting, PS_Running, PS_Done };
    TState state = PS_Waiting;
    int percent = -1; // the last percent not passed on yet
    std::vector<OxObj::CUnicodeString> messages;
    // What a message box or warning of the page's work said (shown by the calling thread).
    std::vector<std::pair<OxObj::CUnicodeString, UINT>> boxes;
    int flags = 0;
    bool hasBlocks = false;
    bool failed = false;
    OxObj::CUnicodeString failure;   // the text of the page's check or internal error
    std::exception_ptr otherFailure; // anything else, raised again on the calling thread
};

struct CParallelRun {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<CPageWork> pages;
    int next = 0;
    int running = 0;               // pages taken by a worker and not done yet
    std::atomic<bool> stop{false}; // set under the lock, read without it too

    bool Stopped() const { return stop.load(); }
    // Stops the run (under the lock) and wakes the workers lent to others' pages.
    void Stop() {
        {
            std::lock_guard<std::mutex> guard(lock);
            stop = true;
        }
        EngineHost::CSharedTasks::Wake();
    }
};

// A text of the worker's call kept beyond it: a copy of its own, in the
// process's default memory (the call's private memory goes with the call).
OxObj::CUnicodeString KeptText(const OxObj::CUnicodeString& text) {
    OxObj::CMemoryManagerSwitcher defaultManager(nullptr);
    return OxObj::CUnicodeString(text.Ptr());
}

// A worker's progress of one page: kept for the calling thread, never passed
// to the stage callback from the worker's thread.
class CWorkerProgress : public IAnalysisProgressCallback, public OxObj::CObject {
public:
    CWorkerProgress(CParallelRun& run, int index, int first, int last)
        : run(run), index(index), first(first), last(last) {}
    bool OnStep(int, int) override { return !run.Stopped(); }
    bool OnProgress(int percent) override {
        const int clamped = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
        {
            std::lock_guard<std::mutex> guard(run.lock);
            run.pages[index].percent = first + (last - first) * clamped / 100;
        }
        return !run.Stopped();
    }
    void OnMessage(int code, const OxObj::CUnicodeString& text, int) override {
        if (code != 0 && !text.IsEmpty()) {
            std::lock_guard<std::mutex> guard(run.lock);
            run.pages[index].messages.push_back(KeptText(text));
            run.changed.notify_all();
        }
    }

private:
    CParallelRun& run;
    int index;
    int first;
    int last;
};

// A worker's messages (boxes, warnings of the layout library) are kept with
// the page it works on and shown by the calling thread in page order: a
// worker's thread shows nothing itself.
class CWorkerMessages : public OxObj::CMessageHandler {
public:
    explicit CWorkerMessages(CParallelRun& run) : run(run) {}
    void SetPage(int value) { page = value; }
    int DoMessage(HWND, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString&, UINT flags) override {
        Keep(text, flags);
        return OxObj::DefaultAnswer(flags);
    }
    void DoWarning(OxObj::CException* exception) override { Keep(exception->GetErrorText(), warningBoxFlags); }

private:
    // An exclamation-mark box with an OK button.
    static const UINT warningBoxFlags = 0x30;
    void Keep(const OxObj::CUnicodeString& text, UINT flags) {
        if (page < 0) {
            return;
        }
        std::lock_guard<std::mutex> guard(run.lock);
        run.pages[page].boxes.emplace_back(KeptText(text), flags);
    }
    CParallelRun& run;
    int page = -1;
};

// Whether every recognition language of the parameters is written in a
// script whose letters rise above and hang below the line (Latin, Greek,
// Cyrillic), the scripts the cheap upright test reads.
bool HasAscenderScriptsOnly(IPageProcessingParams* params) {
    static const std::vector<WORD> ascenderLanguages = [] {
        std::vector<WORD> ids;
        for (const char* name : {"eng", "deu", "fra", "spa", "ita", "nld", "pol", "ces", "slk", "hun", "rus", "vie"}) {
            ids.push_back(EngineHost::LanguageIdOfRecognitionData(name));
        }
        return ids;
    }();
    ILanguageList* languages = params->GetRecognizerParams()->GetLanguages();
    for (int i = 0; i < languages->GetCount(); i++) {
        const WORD id = languages->GetItem(i)->GetLanguageId();
        if (std::find(ascenderLanguages.begin(), ascenderLanguages.end(), id) == ascenderLanguages.end()) {
            return false;
        }
    }
    return languages->GetCount() > 0;
}

// Straightens a skewed scan before its analysis, and keeps the angle on the
// page for the PDF writers. Only a scan is checked for a turned page, since a
// page with words of its own is turned by the way its words run (a check on
// its image could only turn it wrongly), and a scan that the cheap letter-shape test
// finds plainly upright once straightened skips the analysis's full check,
// which reads letters in every turn. The same for every page, by one worker
// or many.
void PreparePageForAnalysis(IBatchPage* page, IAnalysisPage* layoutPage, IPageProcessingParams* params,
                            IDocumentAnalyzer* analyzer) {
    const bool ownText = page->HasOwnText();
    auto* batchPage = dynamic_cast<CBatchPage*>(page);
    if (ownText && batchPage != nullptr) {
        // Words that run sideways or upside down as the page shows are read
        // upright, as a scan found turned is.
        batchPage->TurnUpright(layoutPage);
    }
    // A font that spells junk where the page shows words has its text read
    // from the image (the analysis then says so in the log).
    if (ownText) {
        EngineHost::MarkJunkFonts(layoutPage, params->GetRecognizerParams());
        // So is a text layer that an earlier recognition laid over a scan
        // when it does not say what the scan shows.
        EngineHost::MarkTextLayerOffTheInk(layoutPage, params->GetRecognizerParams());
    }
    const bool testUpright = !ownText && HasAscenderScriptsOnly(params);
    bool upright = false;
    if (batchPage != nullptr && batchPage->IsPrepared()) {
        // The image held is the one an earlier analysis prepared (the page a
        // view shows, converted again): it is analysed as it is. Preparing it
        // a second time would take the lines it was straightened to for
        // scanner streaks and paint them out, and forget the angle the page
        // was turned by, so a second conversion would come out otherwise.
        upright = testUpright && IsUprightText(layoutPage);
    } else {
        // A curled or photographed page is read with its lines straightened.
        const CScanPreparation prepared = PrepareScan(layoutPage, analyzer, testUpright);
        if (batchPage != nullptr) {
            // No such replaced image is made again from the file.
            batchPage->SetPrepared(prepared.StraightenedDegrees,
                                   prepared.LinesStraightened || prepared.Deshaded || prepared.StreaksErased);
        }
        upright = prepared.Upright;
    }
    const bool check = !ownText && !upright;
    params->GetPageFlags()->ModifyAttributes(check ? 0 : orientationCheckFlag, check ? orientationCheckFlag : 0);
}

struct CWorkerTools {
    CPtr<IDocumentAnalyzer> analyzer;
    CPtr<IPageProcessingParams> params;
    CPtr<IPageSynthesisParams> synthesis;
    bool measureWords = false; // the export that follows measures the words on the image
};

void AnalysePage(CParallelRun& run, const CWorkerTools& tools, IBatchPage* page, int index) {
    CPageWork result;
    auto* batchPage = dynamic_cast<CBatchPage*>(page);
    if (batchPage) {
        batchPage->SetInWork(true);
    }
    try {
        // A page that cannot be rendered fails alone (reported by the calling
        // thread, left blank); a reduced page says so. White paper has
        // nothing to analyse: it is not rendered for the stage at all.
        OxObj::CUnicodeString note;
        const bool blankPaper = batchPage && batchPage->IsKnownBlankPaper();
        CPtr<IAnalysisPage> layoutPage(blankPaper ? nullptr : RenderPageForStage(page, result.failure, note));
        if (!note.IsEmpty()) {
            std::lock_guard<std::mutex> guard(run.lock);
            run.pages[index].messages.push_back(note);
            run.changed.notify_all();
        }
        if (blankPaper) {
            // No blocks and no failure: the page says no text was found.
        } else if (layoutPage.IsNull()) {
            result.failed = true;
        } else if (ToBeAnalysed(layoutPage.Get())) {
            PreparePageForAnalysis(page, layoutPage.Get(), tools.params.Get(), tools.analyzer.Get());
            CPtr<CWorkerProgress> analysis(new CWorkerProgress(run, index, 0, analysisEnd));
            CPtr<CWorkerProgress> recognition(new CWorkerProgress(run, index, analysisEnd, 100));
            // The layout and the recognition of its blocks in one call, which
            // extracts the page's objects once for both.
            tools.analyzer->AnalyzeLayoutAndRecognize(layoutPage.Get(), tools.params.Get(), tools.synthesis.Get(),
                                                      &result.flags, analysis.Get(), recognition.Get());
            if ((result.flags & AnalysisResultCancelled) == 0 && HasBlocks(layoutPage.Get())) {
                Export::CPictureEnhancer::MeasurePictures(page, layoutPage.Get(), tools.analyzer.Get());
                if (batchPage) {
                    // Measured while the image is held: the export need not
                    // render the page again once it is let go. The words
                    // inside its pictures are read for their descriptions,
                    // for the export of a conversion or one from the window.
                    std::shared_ptr<Export::CWordMeasures> kept =
                            tools.measureWords
                                    ? Export::CDocumentBuilder::MeasureWords(layoutPage.Get(), page->GetResolution())
                                    : std::make_shared<Export::CWordMeasures>();
                    if (kept) {
                        kept->SetPictureWords(Export::CDocumentBuilder::ReadPictureWords(
                                layoutPage.Get(), tools.params->GetRecognizerParams()));
                        batchPage->KeepWordMeasures(layoutPage.Get(), std::move(kept));
                    }
                }
            }
            result.hasBlocks = HasBlocks(layoutPage.Get());
        }
    } catch (OxObj::CException* exception) {
        result.failed = true;
        result.failure = exception->GetErrorText();
        exception->Delete();
    } catch (...) {
        result.failed = true;
        result.otherFailure = std::current_exception();
    }
    if (batchPage) {
        batchPage->SetInWork(false);
    }
    if (pageWorkWatcher) {
        pageWorkWatcher(page, false);
    }
    {
        std::lock_guard<std::mutex> guard(run.lock);
        CPageWork& work = run.pages[index];
        work.flags = result.flags;
        work.hasBlocks = result.hasBlocks;
        work.failed = result.failed;
        work.failure = result.failure;
        work.otherFailure = result.otherFailure;
        work.state = CPageWork::PS_Done;
        run.running--;
        run.changed.notify_all();
    }
    // A worker lent to the others' pages stops lending once none is in work.
    EngineHost::CSharedTasks::Wake();
}

void Work(CParallelRun& run, const CWorkerTools& tools, const OxObj::CArray<CPtr<IBatchPage>>& pages) {
    CWorkerMessages messages(run);
    OxObj::CMessageHandlerSwitcher switcher(&messages);
    for (;;) {
        int index = 0;
        {
            std::lock_guard<std::mutex> guard(run.lock);
            if (run.stop || run.next >= pages.Size()) {
                break;
            }
            index = run.next++;
            run.running++;
            run.pages[index].state = CPageWork::PS_Running;
        }
        messages.SetPage(index);
        if (pageWorkWatcher) {
            pageWorkWatcher(pages[index].Get(), true);
        }
        AnalysePage(run, tools, pages[index].Get(), index);
        messages.SetPage(-1);
    }
    // No page is left to take: the worker reads blocks of the pages the
    // others still recognise, until every page is done or the run stops.
    EngineHost::CSharedTasks::Lend([&run] {
        std::lock_guard<std::mutex> guard(run.lock);
        return run.stop || run.running == 0;
    });
}

// Stops and joins the workers however the calling thread leaves the run.
class CWorkers {
public:
    explicit CWorkers(CParallelRun& run) : run(run) {}
    ~CWorkers() {
        run.Stop();
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    std::vector<std::thread> threads;

private:
    CParallelRun& run;
};

// How often the calling thread pumps and asks Continue while it waits.
const std::chrono::milliseconds pollInterval(50);

// Hands the memory the allocator keeps free back to the system when a
// conversion's stage ends, however it ends: a program that stays open after
// the conversion holds what its next pages need, not what the last run's
// arenas kept. Only then, with the workers joined: a trim holds each arena's
// lock while it walks the arena, and a worker allocating there would wait.
class CFreeMemoryHandedBack {
public:
    explicit CFreeMemoryHandedBack(bool handBack) : handBack(handBack) {}
    ~CFreeMemoryHandedBack() {
        if (handBack) {
            ::malloc_trim(0);
        }
    }
    CFreeMemoryHandedBack(const CFreeMemoryHandedBack&) = delete;
    CFreeMemoryHandedBack& operator=(const CFreeMemoryHandedBack&) = delete;

private:
    bool handBack;
};

DWORD RunOnWorkers(const OxObj::CArray<CPtr<IBatchPage>>& pages, IBatchOptions* options,
                   IBatchProcessCallback* callback, bool forConversion, bool measureWords, int workerCount) {
    // Everything a worker needs is made here, so that a language error is
    // raised before any page starts.
    std::vector<CWorkerTools> tools(workerCount);
    for (CWorkerTools& tool : tools) {
        tool.params = CRecognizeStage::BuildParameters(options);
        tool.synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
        tool.analyzer = CRecognizeStage::CreateAnalyzer();
        tool.measureWords = forConversion && measureWords;
    }
    for (const CPtr<IBatchPage>& page : pages) {
        if (page.IsNull()) {
            OX_INTERNAL_ERROR_AT("Object.h", 252);
        }
    }
    CParallelRun run;
    run.pages.resize(pages.Size());
    CWorkers workers(run);
    DWORD result = 0;
    int done = 0;
    for (int i = 0; i < pages.Size(); i++) {
        if (!callback->Continue()) {
            break;
        }
        if (workers.threads.empty()) {
            // Started once the first page is sure to run.
            for (const CWorkerTools& tool : tools) {
                workers.threads.emplace_back([&run, &tool, &pages] { Work(run, tool, pages); });
            }
        }
        IBatchPage* page = pages[i].Get();
        callback->OnPageStarted(page);
        CPageWork finished;
        bool started = true;
        for (;;) {
            std::vector<OxObj::CUnicodeString> messages;
            std::vector<std::pair<OxObj::CUnicodeString, UINT>> boxes;
            int percent = -1;
            bool isDone = false;
            {
                std::unique_lock<std::mutex> guard(run.lock);
                CPageWork& work = run.pages[i];
                if (work.state != CPageWork::PS_Done && work.messages.empty() && work.boxes.empty() &&
                    work.percent < 0) {
                    run.changed.wait_for(guard, pollInterval);
                }
                messages.swap(work.messages);
                boxes.swap(work.boxes);
                percent = work.percent;
                work.percent = -1;
                isDone = work.state == CPageWork::PS_Done;
                if (isDone) {
                    finished = work;
                } else if (work.state == CPageWork::PS_Waiting && run.stop) {
                    started = false; // stopped before a worker took it
                }
            }
            // The message log has the text already (written when the worker's box came).
            for (const auto& [text, flags] : boxes) {
                OxObj::GetCurrentMessageHandler()->DoMessage(nullptr, text, OxObj::CUnicodeString(), flags);
            }
            for (const OxObj::CUnicodeString& text : messages) {
                callback->OnPageMessage(page, text, warningSeverity, contentKind);
            }
            if (percent >= 0) {
                callback->OnPagePercent(page, percent);
            }
            if (isDone || !started) {
                break;
            }
            callback->Pump();
            if (!callback->Continue()) {
                run.Stop();
            }
        }
        if (finished.otherFailure) {
            std::rethrow_exception(finished.otherFailure);
        }
        const bool stopped = !started || (finished.flags & AnalysisResultCancelled) != 0;
        if (finished.failed) {
            // The page's failure is the page's: the others go on.
            callback->OnPageMessage(page, finished.failure, errorSeverity, contentKind);
        } else if (!stopped) {
            if (finished.hasBlocks) {
                result |= forConversion ? static_cast<DWORD>(BR_Synthesize) : 0u;
            } else {
                callback->OnPageMessage(page, MSG_ENGINE_PAGE_NO_TEXT.UnicodeStr(), warningSeverity, contentKind);
            }
            callback->OnPagePercent(page, 100);
            done++;
        }
        callback->OnPageCounts(done, pages.Size() - done);
        callback->OnPageFinished(page);
        if (forConversion) {
            LetConvertedPageGo(page);
            if (auto* converted = dynamic_cast<IConvertedPageCallback*>(callback); converted && !stopped) {
                converted->OnPageConverted(page, !finished.failed && finished.hasBlocks);
            }
        }
        if (stopped) {
            break;
        }
    }
    if (done < pages.Size()) {
        result |= BR_Incomplete;
    }
    return result;
}

} // namespace

CPtr<IPageProcessingParams> CRecognizeStage::BuildParameters(IBatchOptions* options) {
    CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    // A converted page keeps its tables and pictures: the analysis looks for them.
    params->GetPageFlags()->ModifyAttributes(
            0, objectSearchFlags | orientationCheckFlag | textureSearchFlags | enhancePicturesFlag |
                       (RecognizeBarcodes() ? barcodeSearchFlag : 0) | (LegacyBlocksOnly() ? legacyBlocksOnlyFlag : 0) |
                       (LiftTextFromPictures() ? liftTextFromPicturesFlag : 0));
    OxObj::CArray<OxObj::CUnicodeString> names;
    options->GetLanguages()->GetLanguages(names);
    ILanguageList* languages = params->GetRecognizerParams()->GetLanguages();
    for (const OxObj::CUnicodeString& name : names) {
        const WORD id = EngineHost::LanguageIdOfRecognitionData(name.ToUtf8());
        if (id == 0) {
            OxObj::GenerateCheck(ERR_ENGINE_LANGUAGE_UNKNOWN, name);
        }
        languages->Add(id, 0, Languages::GetAlphabet(id));
    }
    return params;
}

DWORD CRecognizeStage::Run(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, IBatchOptions* options,
                           IBatchProcessCallback* callback, bool forConversion, bool measureWords) {
    if (options == nullptr || callback == nullptr) {
        OX_INTERNAL_ERROR();
    }
    SetUpStageMemory();
    // One worker at the least, so that a run without pages still checks its languages.
    const int workers = std::max(1, std::min(RecognitionWorkers(), pages.Size()));
    const CFreeMemoryHandedBack handedBack(forConversion);
    return RunOnWorkers(pages, options, callback, forConversion, measureWords, workers);
}

void CRecognizeStage::WatchPageWork(TPageWorkWatcher watcher) { pageWorkWatcher = std::move(watcher); }

long CRecognizeStage::AnalysedPageCount() { return analysedPages.load(); }

} // namespace Engine
