// The batch's recognise stage: each page goes through the layout library
// ("DocumentAnalyzer" of LA.so), which analyses its layout and then
// recognises the text blocks and table cells it found through the host's
// recognition session.
//
// Per page, in order: OnPageStarted; the page preparation (a skewed scan
// straightened, PagePreparation.h); the analysis (AnalyzeLayout with the
// batch's recognition languages, finding a page that lies turned and reading
// it upright); unless the callback stopped it, the
// recognition of the layout's blocks (AnalyzeLayoutWithRecognition);
// OnPageFinished. Progress of each page goes to OnPagePercent; the
// callback's Continue answering false stops the stage after the page. The
// answer of OnPageFinished is the page view's and stops nothing: a program
// without a view answers false there and still wants every page. A page on which the analysis finds no block is an empty
// recognised page: it keeps no text and gets the warning "No text was found
// on the page." A page without ink (PagePreparation.h) is such a page at
// once, without preparation or analysis.
//
// The pages are analysed and recognised on worker threads, as many at once
// as "RecognitionWorkers" says (EngineSettings.h; never more than the
// pages), and the calling thread reports them to the callback in their
// order, whatever the number of workers; a page that fails gets its error as
// a page message (severity 2) and the others go on. A worker with no page
// left to take reads blocks of the pages still in work until they are done,
// the page's text the same whoever read its blocks.
#pragma once

#include <functional>

#include "Engine/Batch.h"
#include "Host/DocumentAnalyzer.h"

namespace Engine {

class CRecognizeStage {
public:
    // The stage over the pages with the batch's options. Returns
    // TBatchResult bits: BR_Incomplete when the callback stopped the stage
    // before every page was done; with forConversion, BR_Synthesize when a
    // page holds recognised blocks. With measureWords each recognised page
    // keeps what the export measures of its words on its image
    // (CBatchPage::KeepWordMeasures), made before the image is let go. A
    // missing layout library raises the base library's module error; a page
    // without a layout page is an internal error.
    static DWORD Run(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, IBatchOptions* options,
                     IBatchProcessCallback* callback, bool forConversion, bool measureWords = false);

    // The number of pages this process gave to the layout analysis; a page
    // without ink (PageHasInk) is never given to it.
    static long AnalysedPageCount();

    // The page-processing parameters of a recognition: the recognition
    // languages of the options (their recogniser data names turned into
    // language ids). A language the recogniser does not know raises
    // ERR_ENGINE_LANGUAGE_UNKNOWN.
    static OxObj::CPtr<IPageProcessingParams> BuildParameters(IBatchOptions* options);

    // What a test sees of the workers: told on a worker's thread when the
    // worker takes a page (taken true) and when it is done with it (false),
    // before the calling thread may report the page. Set while no stage
    // runs; an empty one (the default) is told nothing.
    using TPageWorkWatcher = std::function<void(IBatchPage* page, bool taken)>;
    static void WatchPageWork(TPageWorkWatcher watcher);

    // A new layout analyzer, the layout library loaded the first time
    // (its module error when it cannot be).
    static OxObj::CPtr<IDocumentAnalyzer> CreateAnalyzer();
};

} // namespace Engine
