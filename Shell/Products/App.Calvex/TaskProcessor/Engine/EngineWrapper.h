// The main program's door to the engine: one batch with its working
// folder, the page selection and the stages, each run under the engine lock,
// the engine message handler and a stage callback. It is created by the
// class name EngineClassName of the start-up tables.
#pragma once

#include <functional>

#include "Engine/Batch.h"
#include "OxObj/Array.h"
#include "OxObj/BitSet.h"
#include "OxObj/Object.h"

class IProcessContext;

class IEngine : public virtual OxObj::IObject {
public:
    virtual IBatchPages* GetPages() = 0;                                   // 0
    virtual bool HasPages() = 0;                                           // 1
    virtual void RemoveAllPages() = 0;                                     // 2
    virtual void RecreateBatch() = 0;                                      // 3: a fresh batch with the default options
    virtual IBatchOptions* GetBatchOptions() = 0;                          // 4
    virtual ILanguageDatabase* GetLanguageDatabase() = 0;                  // 5
    virtual OxObj::IObject* AttachBatchTo(OxObj::IObject* view) = 0;       // 6
    virtual bool IsProcessing() = 0;                                       // 7: a stage holds the engine lock
    virtual void RequestStop() = 0;                                        // 8: internal error when no stage runs
    virtual void SetPageSelection(const OxObj::CDynamicBitSet& pages) = 0; // 9: bit n-1 is page n; none set: all
    virtual void SetExportObject(OxObj::IObject* object) = 0;              // 10
    virtual bool OnIdle(const OxObj::CUnicodeString& text) = 0;            // 11
    virtual bool ForwardBatchOperation51() = 0;                            // 12
    // 13-18: the stages; the context must be given and not stopped
    // (internal error). True, or false after an error that went to the log.
    virtual bool AddImages(const OxObj::CArray<OxObj::CUnicodeString>& files, IProcessContext* context,
                           const OxObj::CArray<OxObj::CString>* passwords) = 0;
    virtual bool Recognize(IProcessContext* context) = 0;
    // Recognises the selected pages for an export in exportFormat (its code;
    // -1 when not known), which may have the recognition measure what the
    // export reads of the page images; synthesize tells whether synthesis
    // must follow. Where converted is given, it is told of each page the
    // recognition is done with (and whether it holds blocks), in order, on
    // this thread, while the workers go on with the later pages; it may run
    // the other stages on the pages it was told of. The pages' messages are
    // then held back, each numbered in its own file, until converted calls
    // logHeld (once it has named their file in the log); those left are
    // written when the recognition ends.
    using TConvertedPage = std::function<void(IBatchPage* page, bool hasBlocks, const std::function<void()>& logHeld)>;
    virtual bool RecognizeForConversion(IProcessContext* context, int exportFormat, bool& synthesize,
                                        const TConvertedPage& converted) = 0;
    virtual bool Synthesize(IProcessContext* context) = 0;
    // 17: false at once when no page is selected.
    virtual bool Export(int format, const OxObj::CUnicodeString& path, IProcessContext* context) = 0;
    virtual void ProcessPageImage(int mode, IProcessContext* context) = 0; // 18
    // 19: the source file shared by every page, or empty; internal error on an empty batch.
    virtual OxObj::CUnicodeString GetResultName() = 0;
    virtual void RecognizePageQuietly(IBatchPage* page) = 0; // 20
    virtual void SetLogAllStages(bool on) = 0;               // 21
    // 22: the warning for exporting the selected pages (redactions, stamps), or empty.
    virtual OxObj::CUnicodeString GetExportWarning() = 0;
};
