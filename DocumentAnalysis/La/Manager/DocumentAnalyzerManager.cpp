/*
 * Carries one operation's progress callback and result flags through a session. Each operation
 * opens its parameter scope first, then a progress monitor, and reports a cancellation last. Page
 * analysis also empties and resizes the layout on its way.
 */
#include "Manager/DocumentAnalyzerManager.h"

#include "Src/Session/LAHeapManager.h"
#include "Src/Results/OperationHelpers.h"

CDocumentAnalyzerManager::CDocumentAnalyzerManager(OxObj::IObject* analyzer, IAnalysisProgressCallback* callback,
                                                   int* flags)
    : CLASession(analyzer), callback(callback), flags(flags) {}

CProgressRange CDocumentAnalyzerManager::MakeRange(int from, int to) const {
    CProgressRange range;
    range.Callback = callback;
    range.Silent = false;
    range.From = from;
    range.To = to;
    return range;
}

void CDocumentAnalyzerManager::ReportCancellation(const CLAProgressMonitor& monitor) {
    // The bit is added with an or, so a word holding 1 becomes 1 combined with the cancel bit and
    // keeps what was set.
    if (monitor.IsCancelled() && flags != nullptr) {
        *flags |= AnalysisResultCancelled;
    }
}

void CDocumentAnalyzerManager::RunWithoutStage(const CSessionParameters& parameters) {
    CSessionParametersScope scope(*this, parameters);
    CLAProgressMonitor monitor(MakeRange(0, 100));
    monitor.ReportCurrent();
    ReportCancellation(monitor);
}

void CDocumentAnalyzerManager::AnalyzeLayout(IAnalysisPage* page, Image::IImageDocument* document, IPageLayout* layout,
                                             IPageProcessingParams* params) {
    CSessionParametersScope scope(*this, BuildSessionParameters(params));
    CLAProgressMonitor monitor(MakeRange(0, 100));
    // No analysis stage is built into this library yet: the result of the
    // page holds no found block.
    OxObj::CPtr<CDocumentAnalysisResult> result(new CDocumentAnalysisResult);
    // The layout is written before the content test, so the test sees this run's blocks and not
    // those left from an earlier one.
    WriteLayout(*result, document, layout);
    if (!LayoutHasContentBlocks(layout)) {
        monitor.Warn(0, OxObj::CUnicodeString(), 0);
    }
    monitor.SetProgress(100);
    ReportCancellation(monitor);
}

void CDocumentAnalyzerManager::WriteLayout(const CDocumentAnalysisResult& result, Image::IImageDocument* document,
                                           IPageLayout* layout) {
    // The layout belongs to the host, so changes to it are made in the caller's memory.
    CCallerMemoryScope callerMemory;
    layout->GetBlocks()->RemoveAll();
    layout->SetSize(document->GetWidth(), document->GetHeight());
    // Every found block would become a host block of its kind here; no
    // analysis stage that finds blocks is built yet.
    if (result.GetBlockCount() != 0) {
        OX_INTERNAL_ERROR();
    }
}
