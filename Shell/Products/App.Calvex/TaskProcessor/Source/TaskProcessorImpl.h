// "TaskProcessorClass": the one object through which the main window, the
// silent run and the quick-task windows drive the engine. It owns the engine
// wrapper, the page switcher and the recent-languages support; every long
// operation runs under a process context with its progress and log dialog,
// and answers true when the context ended without a stop bit.
#pragma once

#include "TaskProcessor/Engine/EngineWrapper.h"
#include "TaskProcessor/Source/LanguageMRUListSupport.h"
#include "TaskProcessor/Source/PageSwitcher.h"
#include "TaskProcessor/Source/ProcessCallback.h"
#include "TaskProcessor/Include/TaskProcessor.h"

class IProcessContext;
class IProcessDialog;

// Divides one progress dialog among the stages of an operation: each step
// moves the bar to the stage's slice, inside which the engine's own
// progress runs.
class CProgressSplitter {
public:
    // Stage weights in units: one file of a conversion is 100 units.
    static constexpr int OpenUnits = 15;
    static constexpr int RecognizeUnits = 60;
    static constexpr int SynthesizeUnits = 15;
    static constexpr int ExportUnits = 10;

    // A null dialog or no units is an internal error.
    CProgressSplitter(IProcessDialog* dialog, int totalUnits);
    // Sets the dialog's sub-range to the next units and its progress to 0.
    void Step(int units);
    int GetPosition() const { return position; }

private:
    IProcessDialog* dialog;
    int totalUnits;
    int position = 0;
};

// The path a result is written to: the given file name as it is, or the
// batch's source (in the given folder) with the format's extension; a
// numbered name when that exists and may not be overwritten. The folder
// must be writable. Errors are reported as warnings and give the empty text.
// The batch's source is pagesSource where given (the file of the pages a
// result is written from, when the batch holds several files).
OxObj::CUnicodeString MakeResultName(IEngine& engine, const OxObj::CUnicodeString& target, int formatCode,
                                     bool overwriteExisting,
                                     const OxObj::CUnicodeString& pagesSource = OxObj::CUnicodeString());

// Copies the options of the format into the engine's export parameters.
void ApplyExportOptions(IExportParams* params, int formatCode, const CExportSettings& settings,
                        const OxObj::CUnicodeString& sourceName, const OxObj::CString& password);

class CTaskProcessor : public ITaskProcessor, public IProcessCallback, public OxObj::CObject {
public:
    CTaskProcessor();
    ~CTaskProcessor() override;

    bool OpenFiles(HWND parent, const OxObj::CArray<OxObj::CUnicodeString>& files,
                   const OxObj::CArray<OxObj::CString>& passwords) override;
    void NewDocument() override;
    bool IsProcessing() override;
    void StopProcessing() override;
    void SetPageView(IOverViewBase* view) override;
    OxObj::IObject* SetImageView(IBatchView* view) override;
    void SetPagesListener(IPagesChangesNotificationCallback* listener) override;
    int GetPageCount() override;
    int GetCurrentPageIndex() override;
    void SelectPageByIndex(int index) override;
    void ReleaseCurrentPage() override;
    IBatchPage* GetCurrentPage() override;
    OxObj::IObject* QueryCurrentPageUndo() override;
    ILanguageMRUListSupport* GetLanguageSupport() override;
    void StoreRecognitionLanguages() override;
    void ResetLanguageSupport() override;
    bool RunTask(HWND parent, CTaskDescription& task) override;
    void RecognizePages(HWND parent, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) override;
    void DeleteAreasOfPages(HWND parent, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) override;
    void RecognizeCurrentPage() override;
    void ShowTableStructure(int block) override;
    bool OnIdle(const OxObj::CUnicodeString& text) override;
    bool ForwardBatchOperation51() override;
    void RotatePages(HWND parent, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, bool left) override;
    bool CopyText(HWND parent, const CExportSettings& settings, int block) override;
    bool CopyImage(const OxObj::CArray<OxObj::CRect>& rects) override;

    IOverView* GetOverview() override;
    void ShowPage(IBatchPage* page) override;
    bool IsCurrentPage(IBatchPage* page) override;

    IEngine& GetEngine();

private:
    class CBusyGuard;

    // The stage routines: false after a failure (reported as a warning).
    bool AddFiles(const OxObj::CArray<OxObj::CUnicodeString>& files, const OxObj::CArray<OxObj::CString>& passwords,
                  IProcessContext* context, CProgressSplitter* splitter);
    bool RecognizeAndSynthesize(IProcessContext* context, CProgressSplitter* splitter, int formatCode);
    // The selected pages recognised for a conversion in the next units of
    // the progress; synthesize tells whether a page holds recognised blocks.
    // converted, where given, is told of each page done (IEngine).
    bool RecognizeForConversion(IProcessContext* context, CProgressSplitter* splitter, int units, int formatCode,
                                bool& synthesize, const IEngine::TConvertedPage& converted = nullptr);
    // The selected pages synthesised (when synthesize) in the next units.
    bool SynthesizeSelection(IProcessContext* context, CProgressSplitter* splitter, bool synthesize);
    bool ExportResult(const OxObj::CUnicodeString& path, int formatCode, IProcessContext* context,
                      CProgressSplitter* splitter);
    bool RecognizeSelection(IProcessContext* context, CProgressSplitter* splitter);
    bool ProcessPageImages(IProcessContext* context, CProgressSplitter* splitter, bool left);
    void CheckStage(IProcessContext* context, CProgressSplitter* splitter, bool needsPages);

    // Where a result's pages come from: the source file (as given, and as
    // the batch names it), the password it opened with, and its pages in the
    // batch (none: every page).
    struct CTaskSource {
        OxObj::CUnicodeString Name;
        OxObj::CUnicodeString Path;
        OxObj::CString Password;
        OxObj::CDynamicBitSet Pages;
    };
    // How a result's pages are brought to their content before the export:
    // recognised and synthesised, synthesised after the recognition of
    // several files together (or left so where no page held blocks), or
    // written as they are.
    enum TTaskRecognition { TR_Recognize, TR_Synthesize, TR_AsRecognized, TR_AsItIs };

    // One pass of RunTask over file index (or the open pages when index is -1).
    void RunTaskPass(HWND parent, CTaskDescription& task, int index, IProcessContext* context,
                     CProgressSplitter& splitter);
    // RunTask over several files to recognise: their pages recognised
    // together, a group of files at a time, the results written per file.
    void RunTaskTogether(CTaskDescription& task, IProcessContext* context, CProgressSplitter& splitter);
    // Adds the task's file index to the batch and describes its pages in
    // source. Gives whether the file added pages.
    bool OpenTaskFile(const CTaskDescription& task, int index, IProcessContext* context, CProgressSplitter& splitter,
                      CTaskSource& source);
    // Names, recognises as asked, exports and stamps one result, and reports it.
    void WriteTaskResult(CTaskDescription& task, int index, const CTaskSource& source, TTaskRecognition recognition,
                         IProcessContext* context, CProgressSplitter& splitter);
    // The result of a task with a word-processor range: into the range, else
    // into a new document; a failure keeps the file and logs it.
    void SendResultToWordProcessor(CTaskDescription& task, const OxObj::CUnicodeString& result,
                                   IProcessContext* context);
    void ReportResult(CTaskDescription& task, const OxObj::CUnicodeString& result, bool single,
                      IProcessContext* context);
    void SelectPagesOf(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages);
    void BindLanguageSupport();

    bool busy = false;
    OxObj::CPtr<IEngine> engine;
    CPageSwitcher pageSwitcher;
    OxObj::CPtr<CLanguageMRUListSupport> languageSupport;
};
