/*
 * Turns the host's calls into runs of a CDocumentAnalyzerManager, which does the analysis itself.
 * Most methods check their required pointers, choose a CFrameOptions value and give RunCallFrame a
 * lambda that calls one manager method and stores any answer in a local outside the frame. The
 * frame switches to a private heap, fetches and checks what the options ask of the page, keeps the
 * manager open just for the lambda and then ends the run or compares resolutions.
 * AnalyzeLayoutAndRecognize, CreateDeshadedImage and PassRecognizerSessionValue do without the
 * frame because their memory or session needs differ. The recogniser session is the state that
 * lasts from one call to the next.
 */
#include "Frame/Module/DocumentAnalyzerImpl.h"

#include "Frame/Analysis/DocumentAnalyzerManager.h"
#include "Frame/Analysis/LayoutQueries.h"
#include "Core/Session/LAHeapManager.h"

namespace {

// Which page parts the frame asks for and checks before the session opens.
enum TPageCheck {
    PC_None,           // no page
    PC_ImageAndLayout, // the image document, then the layout
    PC_ImageOnly       // only the image document
};

// The defaults suit an operation that works on a page and its layout. EndRun has an effect only
// together with PC_ImageAndLayout, since the other checks leave the frame without a layout to
// tell.
struct CFrameOptions {
    TPageCheck Check = PC_ImageAndLayout;
    // Tell the layout at the end that the run has ended.
    bool EndRun = true;
    // Image resolutions must be equal after the operation.
    bool CheckResolution = false;
};

// Ends the call by an exception. The throw after the error report makes sure that control does not
// come back to the caller with a null pointer, even if the report itself returns.
void CheckNotNull(const void* argument) {
    if (argument == nullptr) {
        OX_INTERNAL_ERROR();
        OxObj::ThrowUserException();
    }
}

// Reads the image from the document again, so it judges the state the operation left behind and
// not the one it started from. An image of 300 by 300 passes, one of 300 by 200 raises the
// internal error.
void CheckEqualResolutions(Image::IImageDocument* document) {
    Image::IImageInfo* info = document->GetImage()->GetInfo();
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
    // Must stand before the switcher: locals are destroyed in reverse order, so the former memory
    // manager is back in force before the private memory goes.
    CLAHeapManager privateMemory;
    OxObj::CMemoryManagerSwitcher privateHeap(&GetLAPrivateHeap());
    // With PC_None this stays the caller's document and the layout stays null; page is then not
    // touched and may be null.
    Image::IImageDocument* document = givenDocument;
    IPageLayout* layout = nullptr;
    if (options.Check != PC_None) {
        document = page->GetImageDocument();
        if (options.Check == PC_ImageAndLayout) {
            layout = page->GetLayout();
        }
        // Both checks come before the manager is built, so a page without an image document, or
        // without a layout where one is asked for, fails with no session opened.
        CheckNotNull(document);
        if (options.Check == PC_ImageAndLayout) {
            CheckNotNull(layout);
        }
    }
    {
        // The inner block destroys the manager, and so closes the session, before the layout hears
        // of the end of the run and before the resolutions are compared.
        CDocumentAnalyzerManager manager(analyzer, callback, flags);
        sequence(manager, document, layout);
    }
    // Reached only when the sequence returns normally; an exception skips it. The frame does not
    // look at flags, so a run that was cancelled but returned normally is still ended here.
    if (options.EndRun && layout != nullptr) {
        // The private heap is still switched on at this point. The layout belongs to the host and
        // outlives the call, so whatever it allocates while ending the run has to come from the
        // caller's memory.
        CCallerMemoryScope callerMemory;
        layout->EndOfRun();
    }
    // Uses the document fetched from the page or, with PC_None, the given one, which the calling
    // method has already checked for null.
    if (options.CheckResolution) {
        CheckEqualResolutions(document);
    }
}

// Keeps the check of image document and layout. With false the page must still have a layout, but
// that layout is not told of an end of run.
CFrameOptions PageOptions(bool endRun = true) {
    CFrameOptions options;
    options.EndRun = endRun;
    return options;
}

// For operations that get an image document directly. The frame then fetches nothing, so the
// calling method has to check the document itself.
CFrameOptions DocumentOptions() {
    CFrameOptions options;
    options.Check = PC_None;
    options.EndRun = false;
    return options;
}

} // namespace

CDocumentAnalyzerImpl::~CDocumentAnalyzerImpl() { recognizerSession.Release(); }

void CDocumentAnalyzerImpl::AnalyzeLayout(IAnalysisPage* page, IPageProcessingParams* params, int* flags,
                                          IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CheckNotNull(params);
    RunCallFrame(this, page, nullptr, callback, flags, PageOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     manager.AnalyzeLayout(page, params);
                 });
}

// The region is required here. The run is not ended on the layout, although the frame still
// insists on there being one.
void CDocumentAnalyzerImpl::PrepareImagesAndObjects(IAnalysisPage* page, IPageAnalysisParams* params,
                                                    Image::IRegion* region, int* flags,
                                                    IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CheckNotNull(params);
    CheckNotNull(region);
    RunCallFrame(this, page, nullptr, callback, flags, PageOptions(false),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     manager.PrepareImagesAndObjects(page, params, region);
                 });
}

void CDocumentAnalyzerImpl::AnalyzeLayoutInRegions(IAnalysisPage* page, ILABlockArray* blocks, int* flags,
                                                   IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    RunCallFrame(this, page, nullptr, callback, flags, PageOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     // The copy is made inside the lambda, so it comes from the private heap and
                     // lives no longer than the call. The blocks pointer goes to CopyBlockArray
                     // without a null check here.
                     manager.AnalyzeLayoutInRegions(page, CopyBlockArray(blocks));
                 });
}

// The block index is handed on as given; its range is not checked at this level.
void CDocumentAnalyzerImpl::AnalyzeLayoutWithSynthesis(IAnalysisPage* page, IPageProcessingParams* params,
                                                       int blockIndex, int* flags,
                                                       IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CheckNotNull(params);
    RunCallFrame(this, page, nullptr, callback, flags, PageOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     manager.AnalyzeLayoutWithSynthesis(page, params, blockIndex);
                 });
}

// Builds the frame by hand because two managers have to run one after the other inside one private
// heap. The layout pass fills pageObjects, and the recognition pass reads them together with a
// copy of the blocks the layout then holds. A cancelled or empty first pass ends the call after
// one EndOfRun; a full run makes two.
void CDocumentAnalyzerImpl::AnalyzeLayoutAndRecognize(IAnalysisPage* page, IPageProcessingParams* params,
                                                      IPageSynthesisParams* synthesisParams, int* flags,
                                                      IAnalysisProgressCallback* layoutCallback,
                                                      IAnalysisProgressCallback* recognitionCallback) {
    CheckNotNull(page);
    CheckNotNull(params);
    CheckNotNull(synthesisParams);
    // The two operations share one private memory, so that the copy of the
    // page's objects the layout makes lives on until the recognition has
    // read it; each has its own session, callback and end of run.
    CLAHeapManager privateMemory;
    OxObj::CMemoryManagerSwitcher privateHeap(&GetLAPrivateHeap());
    // Declared after the memory and the switcher, so that on an early return or an exception the
    // store is released while the private heap it came from still exists.
    OxObj::CPtr<CImagesAndObjectsStore> pageObjects;
    IPageLayout* layout = nullptr;
    // Runs before each pass and fetches the layout anew. Since layout is captured by reference,
    // endRun speaks to the layout found by the latest check.
    const auto checkPage = [&] {
        CheckNotNull(page->GetImageDocument());
        layout = page->GetLayout();
        CheckNotNull(layout);
    };
    const auto endRun = [&] {
        CCallerMemoryScope callerMemory;
        layout->EndOfRun();
    };
    checkPage();
    {
        // The block closes the layout session before the end of run; only pageObjects, filled
        // through the pointer, carries over to the second pass.
        CDocumentAnalyzerManager manager(this, layoutCallback, flags);
        manager.AnalyzeLayout(page, params, &pageObjects);
    }
    endRun();
    // Tested as a bit, so other bits set in the same word do not hide a cancellation. With null
    // flags a cancellation cannot be seen here, and the block count alone decides whether to go
    // on.
    const bool cancelled = flags != nullptr && (*flags & AnalysisResultCancelled) != 0;
    bool noBlocks = false;
    {
        // The block collection is the host's object, so it is asked under the caller's memory
        // manager and not under the private heap.
        CCallerMemoryScope callerMemory;
        noBlocks = layout->GetBlocks()->GetCount() == 0;
    }
    // The first run has already been ended above, so returning here leaves no run open on the
    // layout.
    if (cancelled || noBlocks) {
        return;
    }
    checkPage();
    {
        CDocumentAnalyzerManager manager(this, recognitionCallback, flags);
        manager.AnalyzeBlocksWithRecognition(page, synthesisParams, CopyBlockList(layout->GetBlocks()),
                                             pageObjects.Get());
    }
    // Drops the store while the private heap is alive and before the layout is told that the
    // second run has ended.
    pageObjects.Release();
    endRun();
}

void CDocumentAnalyzerImpl::AnalyzeLayoutWithRecognition(IAnalysisPage* page, IPageSynthesisParams* params, int* flags,
                                                         IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CheckNotNull(params);
    RunCallFrame(this, page, nullptr, callback, flags, PageOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout* layout) {
                     // Every block of the layout, in index order, from the private heap.
                     manager.AnalyzeBlocksWithRecognition(page, params, CopyBlockList(layout->GetBlocks()));
                 });
}

// Differs from AnalyzeLayoutWithRecognition only in where the blocks come from: the caller's array
// instead of the page's layout. Neither passes a store of page objects, as
// AnalyzeLayoutAndRecognize does.
void CDocumentAnalyzerImpl::AnalyzeBlocksWithRecognition(IAnalysisPage* page, IPageSynthesisParams* params,
                                                         ILABlockArray* blocks, int* flags,
                                                         IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CheckNotNull(params);
    RunCallFrame(this, page, nullptr, callback, flags, PageOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     manager.AnalyzeBlocksWithRecognition(page, params, CopyBlockArray(blocks));
                 });
}

void CDocumentAnalyzerImpl::RecognizeAndSynthesize(IAnalysisPage* page, IPageProcessingParams* params,
                                                   IPageSynthesisParams* synthesisParams, int* flags,
                                                   IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CheckNotNull(params);
    CheckNotNull(synthesisParams);
    RunCallFrame(this, page, nullptr, callback, flags, PageOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     manager.RecognizeAndSynthesize(page, params, synthesisParams);
                 });
}

void CDocumentAnalyzerImpl::AnalyzeTableBlock(IAnalysisPage* page, IPageProcessingParams* params,
                                              IPageSynthesisParams* synthesisParams, int* flags,
                                              IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CheckNotNull(params);
    CheckNotNull(synthesisParams);
    RunCallFrame(this, page, nullptr, callback, flags, PageOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     manager.AnalyzeTableBlock(page, params, synthesisParams);
                 });
}

void CDocumentAnalyzerImpl::RecognizeInRegions(IAnalysisPage* page, IPageSynthesisParams* params, ILABlockArray* blocks,
                                               int* flags, IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CheckNotNull(params);
    RunCallFrame(this, page, nullptr, callback, flags, PageOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     manager.RecognizeInRegions(page, params, CopyBlockArray(blocks));
                 });
}

// Only the page is checked here; params and orientation go to the manager as they come. The page
// must have a layout even though the lambda does not use it.
bool CDocumentAnalyzerImpl::DetectOrientation(IAnalysisPage* page, IPageAnalysisParams* params, int* orientation,
                                              int* flags, IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    bool detected = false;
    // The second answer stays with the frame.
    bool second = false;
    RunCallFrame(this, page, nullptr, callback, flags, PageOptions(false),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     detected = manager.DetectOrientation(page, params, orientation, &second);
                 });
    return detected;
}

void CDocumentAnalyzerImpl::SplitPage(Image::IImageDocument* document, IPageAnalysisParams* params, int* kind,
                                      int* position, int* flags, IAnalysisProgressCallback* callback) {
    CheckNotNull(document);
    CheckNotNull(kind);
    CheckNotNull(position);
    // The null page is harmless because DocumentOptions keeps the frame from reading it.
    RunCallFrame(this, nullptr, document, callback, flags, DocumentOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     manager.SplitPage(document, params, kind, position);
                 });
}

// Needs neither a manager nor private memory, only the host's session, which may be created by
// this very call. The handle got from the value is held across Flush and released last.
void CDocumentAnalyzerImpl::PassRecognizerSessionValue(DWORD value) {
    CCallerMemoryScope callerMemory;
    OxObj::CPtr<IRecognizerSession> session = GetRecognizerSession();
    const DWORD handle = session->TranslateValue(value);
    session->Flush();
    session->ReleaseParams(handle, 1);
}

void CDocumentAnalyzerImpl::SplitBusinessCards(Image::IImageDocument* document, OxObj::CArray<OxObj::CRect>* cards,
                                               int* flags, IAnalysisProgressCallback* callback) {
    CheckNotNull(document);
    CheckNotNull(cards);
    CFrameOptions options = DocumentOptions();
    // Added to the plain document options, so unequal resolutions after the split raise an error
    // even though the cards have been found.
    options.CheckResolution = true;
    RunCallFrame(this, nullptr, document, callback, flags, options,
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     manager.SplitBusinessCards(document, cards);
                 });
}

// Takes the document and layout that the frame has fetched and checked, so the lambda does not ask
// the page again.
void CDocumentAnalyzerImpl::ExtractBarcodes(IAnalysisPage* page, IBarcodeParameters* params, int option, int* flags,
                                            IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CheckNotNull(params);
    RunCallFrame(this, page, nullptr, callback, flags, PageOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument* document, IPageLayout* layout) {
                     manager.ExtractBarcodes(document, params, option, layout);
                 });
}

OxObj::CPtr<Image::IImage> CDocumentAnalyzerImpl::CreateStraightenedLinesImage(Image::IImageDocument* document,
                                                                               IPageAnalysisParams* params, int* flags,
                                                                               IAnalysisProgressCallback* callback) {
    CheckNotNull(document);
    // Held outside the frame, so the reference outlives the manager and can be returned once the
    // frame has closed.
    OxObj::CPtr<Image::IImage> image;
    RunCallFrame(this, nullptr, document, callback, flags, DocumentOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     image = manager.CreateStraightenedLinesImage(document, params);
                 });
    return image;
}

OxObj::CPtr<Image::IImage> CDocumentAnalyzerImpl::CreateDeshadedImage(Image::IImageDocument* document,
                                                                      IAnalysisProgressCallback* callback) {
    CheckNotNull(document);
    // No private memory here: everything comes from the caller's manager.
    int ownFlags = 0;
    CDocumentAnalyzerManager manager(this, callback, &ownFlags);
    // The result is built before the manager is destroyed, so the session is still open while the
    // image is made.
    return manager.CreateDeshadedImage(document);
}

// The layout goes straight to the manager. The frame does not know of it, so it is neither checked
// for null nor told of an end of run.
void CDocumentAnalyzerImpl::PreprocessWithEnhancement(Image::IImageDocument* document, IPageLayout* layout,
                                                      ILABlockArray* pictures, int* flags,
                                                      IAnalysisProgressCallback* callback) {
    CheckNotNull(document);
    RunCallFrame(this, nullptr, document, callback, flags, DocumentOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     manager.PreprocessWithEnhancement(document, layout, CopyBlockArray(pictures));
                 });
}

OxObj::CPtr<OxObj::IObject> CDocumentAnalyzerImpl::CreateEnhancedImage(Image::IImageDocument* document,
                                                                       IEnhancementParams* params, int* flags,
                                                                       IAnalysisProgressCallback* callback) {
    CheckNotNull(document);
    OxObj::CPtr<OxObj::IObject> image;
    RunCallFrame(this, nullptr, document, callback, flags, DocumentOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     image = manager.CreateEnhancedImage(document, params);
                 });
    return image;
}

int CDocumentAnalyzerImpl::GetEffectiveResolution(Image::IImageDocument* document) {
    CheckNotNull(document);
    // The session gets no callback and a word the host never sees.
    int ownFlags = 0;
    // Only a starting value: the frame either runs the lambda once, which overwrites it, or leaves
    // by an exception.
    int resolution = -1;
    RunCallFrame(this, nullptr, document, nullptr, &ownFlags, DocumentOptions(),
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     resolution = manager.GetEffectiveResolution(document);
                 });
    return resolution;
}

void CDocumentAnalyzerImpl::DetectOrientationAndSplitPage(IAnalysisPage* page, IPageAnalysisParams* params,
                                                          int* orientation, OxObj::CArray<OxObj::CRect>* pages,
                                                          int* flags, IAnalysisProgressCallback* callback) {
    CheckNotNull(page);
    CFrameOptions options;
    // Unlike DetectOrientation, this works on a page that has no layout yet, since only the image
    // document is fetched and checked.
    options.Check = PC_ImageOnly;
    options.EndRun = false;
    options.CheckResolution = true;
    CheckNotNull(pages);
    RunCallFrame(this, page, nullptr, callback, flags, options,
                 [&](CDocumentAnalyzerManager& manager, Image::IImageDocument*, IPageLayout*) {
                     manager.DetectOrientationAndSplitPage(page, params, orientation, pages);
                 });
}

// The leading :: is needed: without it the name would find this member, which takes a page and not
// the page's objects.
bool CDocumentAnalyzerImpl::HasNoOwnObjects(IAnalysisPage* page) { return ::HasNoOwnObjects(page->GetOwnObjects()); }

OxObj::CPtr<IRecognizerSession> CDocumentAnalyzerImpl::GetRecognizerSession() {
    if (recognizerSession.IsNull()) {
        // The session is kept after the call, so it must not come from a private heap that is gone
        // when the call returns.
        CCallerMemoryScope callerMemory;
        OxObj::CPtr<OxObj::IObject> created = OxObj::DoCreateObject(u"RecognizerSession");
        if (!created.IsNull()) {
            recognizerSession = OxObj::CastObject<IRecognizerSession>(created.Get());
        }
        // One check after both steps covers a creation that gave nothing and a cast that gave
        // null. The member then stays null, so a later call tries the creation again.
        if (recognizerSession.IsNull()) {
            OX_INTERNAL_ERROR_AT("DocumentAnalyzerImpl", 786);
        }
    }
    return recognizerSession;
}
