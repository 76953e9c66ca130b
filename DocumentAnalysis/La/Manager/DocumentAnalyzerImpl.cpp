/*
 * Each public operation of the analyzer checks its required arguments and then, with few
 * exceptions, hands a short sequence to one common call frame. The frame sets up private memory,
 * fetches and checks the page parts, opens a session for the sequence and finally tells the layout
 * that the run has ended. Small helpers choose the frame's options and session parameters for
 * groups of similar operations. Results given back through pointers are set after the frame has
 * returned, so an exception leaves them untouched. The recognizer session is the one object kept
 * between calls; it is created on first use.
 */
#include "Manager/DocumentAnalyzerImpl.h"

#include "Manager/Analysis/DocumentAnalyzerManager.h"
#include "Src/Session/LAHeapManager.h"

namespace {

// Which page parts the frame asks for and checks before the session opens.
enum TPageCheck {
    PC_None,           // no page
    PC_ImageAndLayout, // the image document, then the layout
    PC_ImageOnly       // only the image document
};

struct CFrameOptions {
    // The defaults suit an operation on a page with a layout. Operations on a bare image document
    // start from DocumentOptions instead.
    TPageCheck Check = PC_ImageAndLayout;
    // Tell the layout at the end that the run has ended.
    bool EndRun = true;
    // Image resolutions must be equal after the operation.
    bool CheckResolution = false;
};

void CheckNotNull(const void* argument) {
    // A missing argument is reported and then thrown as a user exception. The public operations
    // call this before they enter the frame, so at that point neither private memory nor a session
    // has to be undone.
    if (argument == nullptr) {
        OX_INTERNAL_ERROR();
        OxObj::ThrowUserException();
    }
}

void CheckEqualResolutions(Image::IImageDocument* document) {
    Image::IImageInfo* info = document->GetImage()->GetInfo();
    // An image of 300 by 300 passes, while one of 300 by 200 is reported. The operation's work is
    // already done by then.
    if (info->GetHorizontalResolution() != info->GetVerticalResolution()) {
        OX_INTERNAL_ERROR();
    }
}

// The common call frame: private memory, page checks, session, sequence,
// end of run. Heap and session go also when an exception passes; the
// exception itself reaches the host unchanged.
template <class TSequence>
void RunCallFrame(OxObj::IObject* analyzer, IAnalysisPage* page, Image::IImageDocument* givenDocument,
                  IAnalysisProgressCallback* callback, int* flags, const CFrameOptions& options, TSequence sequence) {
    // The order of these two lines matters. Locals are destroyed in reverse, so the switcher puts
    // the previous memory manager back before the private heap's manager goes.
    CLAHeapManager privateMemory;
    OxObj::CMemoryManagerSwitcher privateHeap(&GetLAPrivateHeap());
    Image::IImageDocument* document = givenDocument;
    IPageLayout* layout = nullptr;
    // Without a page check the page may be null and is not touched, and the given document is
    // used. With a check, the page's own document replaces whatever was given.
    if (options.Check != PC_None) {
        document = page->GetImageDocument();
        if (options.Check == PC_ImageAndLayout) {
            layout = page->GetLayout();
        }
        // With PC_ImageOnly the layout stays null and is not tested. The end-of-run call below is
        // then skipped too, whatever EndRun says.
        CheckNotNull(document);
        if (options.Check == PC_ImageAndLayout) {
            CheckNotNull(layout);
        }
    }
    {
        // The manager lives only within these braces, so the session is closed before the layout
        // hears of the end of the run, and while the private heap still exists.
        CDocumentAnalyzerManager manager(analyzer, callback, flags);
        sequence(manager, document, layout);
    }
    if (options.EndRun && layout != nullptr) {
        // EndOfRun belongs to the host. What it allocates must not land in the private heap, which
        // is gone when this function returns. An exception from the sequence skips this step and
        // the resolution check.
        CCallerMemoryScope callerMemory;
        layout->EndOfRun();
    }
    if (options.CheckResolution) {
        CheckEqualResolutions(document);
    }
}

CFrameOptions PageOptions(bool endRun = true) {
    // The layout is still fetched and required when endRun is false; only the closing call to it
    // is left out.
    CFrameOptions options;
    options.EndRun = endRun;
    return options;
}

CFrameOptions DocumentOptions() {
    CFrameOptions options;
    // No page is given to these operations, so there is nothing to fetch a document or layout
    // from.
    options.Check = PC_None;
    options.EndRun = false;
    return options;
}

auto WithoutStage(const WCHAR* stage, CSessionParameters parameters = CSessionParameters()) {
    // The parameters are captured by value because the lambda outlives this function. The stage is
    // kept only as a pointer, so its text must live at least as long as the lambda, as a string
    // literal does.
    return [stage, parameters](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
        manager.RunWithoutStage(parameters, stage);
    };
}

// The frame of the operations that run no stage: a page with its image document
// and layout, one session with the given parameters, then the end of the run.
void RunPageWithoutStage(const WCHAR* stage, OxObj::IObject* analyzer, IAnalysisPage* page,
                         IAnalysisProgressCallback* callback, int* flags,
                         const CSessionParameters& parameters = CSessionParameters(), bool endRun = true) {
    RunCallFrame(analyzer, page, nullptr, callback, flags, PageOptions(endRun), WithoutStage(stage, parameters));
}

// The same for a given image document, without page checks and end of run.
void RunDocumentWithoutStage(const WCHAR* stage, OxObj::IObject* analyzer, Image::IImageDocument* document,
                             IAnalysisProgressCallback* callback, int* flags,
                             const CFrameOptions& options = DocumentOptions()) {
    // The page is null here, so the options passed in must keep PC_None. Any other check would
    // make the frame read the document from a null page.
    RunCallFrame(analyzer, nullptr, document, callback, flags, options, WithoutStage(stage));
}

// The recognition operations over the blocks of a page: page and synthesis
// parameters are required.
void RunWithSynthesis(const WCHAR* stage, OxObj::IObject* analyzer, IAnalysisPage* page, IPageSynthesisParams* params,
                      int* flags, IAnalysisProgressCallback* callback) {
    // The arguments are tested before the session parameters are built from them. If several are
    // missing, the page is the one reported.
    CheckNotNull(page);
    CheckNotNull(params);
    // There are no processing parameters in these operations, so their place in the parameter set
    // is given as null.
    RunPageWithoutStage(stage, analyzer, page, callback, flags, BuildSessionParametersWith(nullptr, params));
}

// The operations over processing and synthesis parameters: page and both
// parameter objects are required.
void RunWithProcessingAndSynthesis(const WCHAR* stage, OxObj::IObject* analyzer, IAnalysisPage* page,
                                   IPageProcessingParams* params, IPageSynthesisParams* synthesisParams, int* flags,
                                   IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CheckNotNull(params);
    CheckNotNull(synthesisParams);
    RunPageWithoutStage(stage, analyzer, page, callback, flags, BuildSessionParametersWith(params, synthesisParams));
}

} // namespace

CDocumentAnalyzerImpl::~CDocumentAnalyzerImpl() { recognizerSession.Release(); }

void CDocumentAnalyzerImpl::AnalyzeLayout(IAnalysisPage* page, IPageProcessingParams* params, int* flags,
                                          IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CheckNotNull(params);
    // Capturing by reference is fine here, since the frame runs the sequence before it returns.
    // The manager takes the document and layout from the page itself.
    RunCallFrame(this, page, nullptr, callback, flags, PageOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     manager.AnalyzeLayout(page, params);
                 });
}

void CDocumentAnalyzerImpl::PrepareImagesAndObjects(IAnalysisPage* page, IPageAnalysisParams* params,
                                                    Image::IRegion* region, int* flags,
                                                    IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CheckNotNull(params);
    CheckNotNull(region);
    RunPageWithoutStage(u"prepare images and objects", this, page, callback, flags, CSessionParameters(), false);
}

void CDocumentAnalyzerImpl::AnalyzeLayoutInRegions(IAnalysisPage* page, ILABlockArray* blocks, int* flags,
                                                   IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    RunPageWithoutStage(u"analysis inside regions", this, page, callback, flags);
}

void CDocumentAnalyzerImpl::AnalyzeLayoutWithSynthesis(IAnalysisPage* page, IPageProcessingParams* params,
                                                       int blockIndex, int* flags,
                                                       IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CheckNotNull(params);
    // The session parameters come from the processing parameters alone, unlike those of
    // AnalyzeTableBlock, which also needs synthesis parameters.
    RunPageWithoutStage(u"table analysis", this, page, callback, flags, BuildSessionParameters(params));
}

void CDocumentAnalyzerImpl::AnalyzeLayoutWithRecognition(IAnalysisPage* page, IPageSynthesisParams* params, int* flags,
                                                         IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CheckNotNull(params);
    RunCallFrame(this, page, nullptr, callback, flags, PageOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout* layout) {
                     // Every block of the layout, in index order, from the private heap.
                     OxObj::CArray<OxObj::CPtr<ILABlock>> blocks;
                     ILABlockList* list = layout->GetBlocks();
                     const int count = list->GetCount();
                     for (int i = 0; i < count; i++) {
                         blocks.Add(OxObj::CPtr<ILABlock>(list->GetItem(i)));
                     }
                     manager.RunWithoutStage(BuildSessionParametersWith(nullptr, params), u"recognition of the layout");
                 });
}

void CDocumentAnalyzerImpl::AnalyzeBlocksWithRecognition(IAnalysisPage* page, IPageSynthesisParams* params,
                                                         ILABlockArray* blocks, int* flags,
                                                         IAnalysisProgressCallback* callback) {
    RunWithSynthesis(u"recognition of blocks", this, page, params, flags, callback);
}

void CDocumentAnalyzerImpl::RecognizeAndSynthesize(IAnalysisPage* page, IPageProcessingParams* params,
                                                   IPageSynthesisParams* synthesisParams, int* flags,
                                                   IAnalysisProgressCallback* callback) {
    RunWithProcessingAndSynthesis(u"recognition and synthesis", this, page, params, synthesisParams, flags, callback);
}

void CDocumentAnalyzerImpl::AnalyzeTableBlock(IAnalysisPage* page, IPageProcessingParams* params,
                                              IPageSynthesisParams* synthesisParams, int* flags,
                                              IAnalysisProgressCallback* callback) {
    RunWithProcessingAndSynthesis(u"table analysis", this, page, params, synthesisParams, flags, callback);
}

void CDocumentAnalyzerImpl::RecognizeInRegions(IAnalysisPage* page, IPageSynthesisParams* params, ILABlockArray* blocks,
                                               int* flags, IAnalysisProgressCallback* callback) {
    RunWithSynthesis(u"recognition inside regions", this, page, params, flags, callback);
}

bool CDocumentAnalyzerImpl::DetectOrientation(IAnalysisPage* page, IPageAnalysisParams* params, int* orientation,
                                              int* flags, IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    // The layout gets no end-of-run call, yet a page without a layout is still refused, because
    // PageOptions keeps the check for both parts.
    RunPageWithoutStage(u"orientation detection", this, page, callback, flags, CSessionParameters(), false);
    // Without an orientation stage nothing was detected: the page counts as upright.
    if (orientation != nullptr) {
        *orientation = 0;
    }
    return false;
}

void CDocumentAnalyzerImpl::SplitPage(Image::IImageDocument* document, IPageAnalysisParams* params, int* kind,
                                      int* position, int* flags, IAnalysisProgressCallback* callback) {
    CheckNotNull(document);
    // Both outputs are optional and are filled in only after this call has returned.
    RunDocumentWithoutStage(u"page splitting", this, document, callback, flags);
    // No division found: kind 2 (none), position -1.
    if (kind != nullptr) {
        *kind = 2;
    }
    if (position != nullptr) {
        *position = -1;
    }
}

void CDocumentAnalyzerImpl::PassRecognizerSessionValue(DWORD value) {
    // The recognizer session outlives a single call, so the work with it is done in the caller's
    // memory.
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<IRecognizerSession> session = GetRecognizerSession();
    const DWORD handle = session->TranslateValue(value);
    session->Flush();
    // The translated value is given back last, after the flush, and must not be used beyond this
    // point.
    session->ReleaseParams(handle, 1);
}

void CDocumentAnalyzerImpl::SplitBusinessCards(Image::IImageDocument* document, OxObj::CArray<OxObj::CRect>* cards,
                                               int* flags, IAnalysisProgressCallback* callback) {
    CheckNotNull(document);
    CFrameOptions options = DocumentOptions();
    // The check reads the document given by the caller, after the session has been closed.
    options.CheckResolution = true;
    RunDocumentWithoutStage(u"business-card splitting", this, document, callback, flags, options);
}

void CDocumentAnalyzerImpl::ExtractBarcodes(IAnalysisPage* page, IBarcodeParameters* params, int option, int* flags,
                                            IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CheckNotNull(params);
    // The session runs with a default parameter set, and the layout is told of the end of the run.
    RunPageWithoutStage(u"barcode extraction", this, page, callback, flags);
}

OxObj::CPtr<Image::IImage> CDocumentAnalyzerImpl::CreateStraightenedLinesImage(Image::IImageDocument* document,
                                                                               IPageAnalysisParams* params, int* flags,
                                                                               IAnalysisProgressCallback* callback) {
    CheckNotNull(document);
    RunDocumentWithoutStage(u"straightened lines", this, document, callback, flags);
    // The returned pointer is null, so the caller has to test it before use.
    return OxObj::CPtr<Image::IImage>();
}

OxObj::CPtr<Image::IImage> CDocumentAnalyzerImpl::CreateDeshadedImage(Image::IImageDocument* document,
                                                                      IAnalysisProgressCallback* callback) {
    CheckNotNull(document);
    // No private memory here: everything comes from the caller's manager.
    int ownFlags = 0;
    // The manager is built directly, without the frame. A cancellation sets its bit in the local
    // word, which ends with this call, so the caller does not learn of it through a flag.
    CDocumentAnalyzerManager manager(this, callback, &ownFlags);
    manager.RunWithoutStage(CSessionParameters(), u"deshaded image");
    return OxObj::CPtr<Image::IImage>();
}

void CDocumentAnalyzerImpl::PreprocessWithEnhancement(Image::IImageDocument* document, IPageLayout* layout,
                                                      ILABlockArray* pictures, int* flags,
                                                      IAnalysisProgressCallback* callback) {
    CheckNotNull(document);
    RunDocumentWithoutStage(u"enhancement", this, document, callback, flags);
}

OxObj::CPtr<OxObj::IObject> CDocumentAnalyzerImpl::CreateEnhancedImage(Image::IImageDocument* document,
                                                                       IEnhancementParams* params, int* flags,
                                                                       IAnalysisProgressCallback* callback) {
    CheckNotNull(document);
    RunDocumentWithoutStage(u"enhanced image", this, document, callback, flags);
    return OxObj::CPtr<OxObj::IObject>();
}

int CDocumentAnalyzerImpl::GetEffectiveResolution(Image::IImageDocument* document) {
    CheckNotNull(document);
    // The session gets no callback and a word the host never sees.
    int ownFlags = 0;
    // A local flag word takes the cancel bit, because this operation has no flags argument to pass
    // it out through.
    RunDocumentWithoutStage(u"effective resolution", this, document, nullptr, &ownFlags);
    // Without text measurement the resolution is unknown.
    return -1;
}

void CDocumentAnalyzerImpl::DetectOrientationAndSplitPage(IAnalysisPage* page, IPageAnalysisParams* params,
                                                          int* orientation, OxObj::CArray<OxObj::CRect>* pages,
                                                          int* flags, IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CFrameOptions options;
    // A page without a layout is accepted here, unlike in DetectOrientation, because only the
    // image document is fetched and checked.
    options.Check = PC_ImageOnly;
    options.EndRun = false;
    options.CheckResolution = true;
    RunCallFrame(this, page, nullptr, callback, flags, options,
                 WithoutStage(u"orientation detection and page splitting"));
    if (orientation != nullptr) {
        *orientation = 0;
    }
}

// The leading colons are needed: inside the class the member's name hides the free function of the
// same name.
bool CDocumentAnalyzerImpl::HasNoOwnObjects(IAnalysisPage* page) { return ::HasNoOwnObjects(page->GetOwnObjects()); }

OxObj::CPtr<IRecognizerSession> CDocumentAnalyzerImpl::GetRecognizerSession() {
    // The session is created once and then shared by later calls, including the drop-cap reader,
    // which comes here through the running analyzer. If creation fails, the member stays null and
    // the next call tries again.
    if (recognizerSession.IsNull()) {
        // The session is kept beyond the current call, so it must not be allocated in the private
        // heap, which goes when the call ends.
        CCallerMemoryScope callerMemory;
        OxObj::CPtr<OxObj::IObject> created = OxObj::DoCreateObject(u"RecognizerSession");
        if (!created.IsNull()) {
            recognizerSession = OxObj::CastObject<IRecognizerSession>(created.Get());
        }
        // One test covers both failures: no object was created, or the created one gave no
        // recognizer session.
        if (recognizerSession.IsNull()) {
            OX_INTERNAL_ERROR_AT("DocumentAnalyzerImpl", 786);
        }
    }
    return recognizerSession;
}
