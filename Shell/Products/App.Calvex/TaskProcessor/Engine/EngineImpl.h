// "EngineClass": the engine wrapper. It holds one batch bound to its own
// working folder, the page selection, and runs every stage in the common
// frame: the context must not be stopped; one stage at a time (the engine
// lock); the engine message handler turns warnings into log lines; the
// stage callback follows the context; errors inside the stage go to the log
// and the stage answers false.
#pragma once

#include "TaskProcessor/Engine/EngineWrapper.h"
#include "TaskProcessor/Engine/WorkingFolder.h"

class CCallbackBase;

class CEngine : public IEngine, public OxObj::CObject {
public:
    // Reserves a working folder, creates the batch bound to it and sets the
    // default options.
    CEngine();
    // Closes the batch, then releases and deletes the lock file.
    ~CEngine() override;

    IBatchPages* GetPages() override;
    bool HasPages() override;
    void RemoveAllPages() override;
    void RecreateBatch() override;
    IBatchOptions* GetBatchOptions() override;
    ILanguageDatabase* GetLanguageDatabase() override;
    OxObj::IObject* AttachBatchTo(OxObj::IObject* view) override;
    bool IsProcessing() override;
    void RequestStop() override;
    void SetPageSelection(const OxObj::CDynamicBitSet& pages) override { selection = pages; }
    void SetExportObject(OxObj::IObject* object) override;
    bool OnIdle(const OxObj::CUnicodeString& text) override;
    bool ForwardBatchOperation51() override;
    bool AddImages(const OxObj::CArray<OxObj::CUnicodeString>& files, IProcessContext* context,
                   const OxObj::CArray<OxObj::CString>* passwords) override;
    bool Recognize(IProcessContext* context) override;
    bool RecognizeForConversion(IProcessContext* context, int exportFormat, bool& synthesize,
                                const TConvertedPage& converted) override;
    bool Synthesize(IProcessContext* context) override;
    bool Export(int format, const OxObj::CUnicodeString& path, IProcessContext* context) override;
    void ProcessPageImage(int mode, IProcessContext* context) override;
    OxObj::CUnicodeString GetResultName() override;
    void RecognizePageQuietly(IBatchPage* page) override;
    void SetLogAllStages(bool on) override;
    OxObj::CUnicodeString GetExportWarning() override;
    // The batch; internal error when none is held.
    virtual IBatch* GetBatch();

    const CWorkingFolder& GetWorkingFolder() const { return folder; }

    using CPages = OxObj::CArray<OxObj::CPtr<IBatchPage>>;
    // The selected pages in batch order (every page when no bit is set).
    CPages GetSelectedPages();

private:
    class CStage;

    void CreateBatch();
    void CloseBatch();
    void SetDefaultOptions();
    void CheckLanguages();
    // Shows MSG_CV_NOT_ALL_REQUIRED_PAGES_PROCESSED for a run that left pages
    // out without failing, unless it was stopped or an error was logged.
    static void ReportIncompleteRun(DWORD result, IProcessContext* context);

    CWorkingFolder folder;
    OxObj::CPtr<IBatch> batch;
    OxObj::CDynamicBitSet selection;
};
