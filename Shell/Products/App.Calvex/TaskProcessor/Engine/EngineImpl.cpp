/*
 * Owns one batch in a working folder and runs its stages: adding images, recognition, synthesis,
 * export and page image processing. A stage method builds a CStage, which checks the context and
 * holds the process lock, then calls the batch inside Run with a callback tied to that context.
 * Library exceptions thrown inside Run become a false answer, while those from checks outside it
 * reach the caller. The page stages take their pages from the current selection. The constructor,
 * CloseBatch and RecreateBatch manage the batch's life, and default options must be written again
 * for each new batch.
 */
#include "TaskProcessor/Engine/EngineImpl.h"

#include "TaskProcessor/Engine/AddImagesCallback.h"
#include "TaskProcessor/Engine/BatchProcessCallbackStub.h"
#include "TaskProcessor/Engine/EngineProcessLock.h"
#include "TaskProcessor/Engine/EngineProcessMessageHandler.h"
#include "TaskProcessor/Engine/ExportCallback.h"
#include "Host/ImageServices.h"
#include "TaskProcessor/Source/BatchView.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "TaskProcessor/Source/ProcessContext.h"
#include "TaskProcessor/Engine/ProcessPageImageCallback.h"
#include "TaskProcessor/Engine/RecognizeCallback.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/RegisteredNames.h"
#include "TaskProcessor/Engine/SynthesizeCallback.h"

namespace {

// Built during static initialization, so the engine's name is registered before the program's
// normal code asks for it.
const OxObj::CRegisterCreateObject<CEngine> engineClass(EngineClassName);

const WCHAR* const batchClassName = u"Engine:Batch";
const WCHAR* const imageServicesName = u"Image.ImageServices";

} // namespace

// Referenced by a program that creates the engine wrapper by name only.
void LinkEngineClass() {}

// The frame of one stage, made in the order lock, message handler, handler
// switch and destroyed in reverse; the callback lives inside Run.
class CEngine::CStage {
public:
    // Checked runs in the first initializer, before the lock is taken, so a refused stage never
    // holds it.
    CStage(IProcessContext* context_)
        : context(Checked(context_)), lock(context), handler(context), use(&handler, true) {}

    // Runs the stage's step; a library exception goes to the log (through
    // the handler) and the answer is false.
    template <class TStep>
    bool Run(TStep step) {
        // Only library exceptions are caught here; any other type passes on to the caller, and the
        // members are still released on the way out.
        try {
            step();
            return true;
        } catch (OxObj::CException* exception) {
            // The handler switch is still in force here because the stage object outlives Run. The
            // exception is caught by pointer, so it must be deleted after use.
            OxObj::Warning(exception);
            exception->Delete();
            return false;
        }
    }

private:
    // The context must be given and not stopped; a second stage is the user
    // error ERR_CV_BATCH_ALREADY_IN_PROCESS.
    static IProcessContext* Checked(IProcessContext* context) {
        if (!context || context->IsStopped()) {
            OX_INTERNAL_ERROR();
        }
        CEngineProcessLock::CheckNotLocked();
        return context;
    }

    // Members are built in this declared order, whatever the initializer list says. The lock and
    // handler need the context, and the switch needs the handler, so keep the order.
    IProcessContext* context;
    CEngineProcessLock lock;
    CEngineProcessMessageHandler handler;
    OxObj::CMessageHandlerSwitcher use;
};

CEngine::CEngine() {
    // The folder has to be reserved first, since CreateBatch binds the batch to its path; the
    // options in turn live in the batch.
    folder.Reserve();
    CreateBatch();
    SetDefaultOptions();
}

CEngine::~CEngine() { CloseBatch(); }

// The option, page and stage methods reach the batch through here, so a call made after CloseBatch
// and before CreateBatch is reported at this point.
IBatch* CEngine::GetBatch() {
    if (batch.IsNull()) {
        OX_INTERNAL_ERROR();
    }
    return batch.Get();
}

// A batch still held is refused rather than replaced, so callers go through CloseBatch first.
void CEngine::CreateBatch() {
    if (!batch.IsNull()) {
        OX_INTERNAL_ERROR();
        return;
    }
    batch = OxObj::CreateObject<IBatch>(batchClassName);
    batch->Bind(folder.GetPath(), 0);
}

// Does nothing without a batch, so it may be called twice. A library exception is reported but not
// passed on, which matters because the destructor calls this.
void CEngine::CloseBatch() {
    if (batch.IsNull()) {
        return;
    }
    try {
        OxObj::CUnicodeString path;
        batch->GetFolder(path);
        // An empty path means the batch names no folder, and then closing and emptying are both
        // skipped.
        if (!path.IsEmpty()) {
            // The order is fixed: pending work needs an open batch, and the folder is emptied only
            // once the batch has closed.
            if (batch->HasPendingWork()) {
                batch->FinishPendingWork();
            }
            batch->Close();
            CWorkingFolder::EmptyFolder(path.ToUtf8());
        }
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
    }
    // Outside the try block so that the batch is let go even after a failure; otherwise the
    // CreateBatch in RecreateBatch would refuse to run.
    batch.Release();
}

// Needs a batch, so it follows CreateBatch. Where a group gets two ModifyAttributes calls, their
// masks share no bit (0x18 and 0x3, 0x40 and 0xB), so neither call names a flag of the other.
void CEngine::SetDefaultOptions() {
    IBatchOptions* options = GetBatchOptions();
    IBatchOptionGroup* image = options->GetImageOptions();
    image->ModifyAttributes(0, 0x20082);
    image->ModifyAttributes(0x141, 0);
    image->SetValue5(60);
    options->GetRecognitionOptions()->ModifyAttributes(0, 0x4);
    IBatchOptionGroup* layout = options->GetLayoutOptions();
    layout->ModifyAttributes(0, 0x18);
    layout->ModifyAttributes(0x3, 0);
    layout->SetValue1(2);
    layout->SetValue5(0);
    layout->SetValue2(1);
    IBatchOptionGroup* exportOptions = options->GetExportOptions();
    exportOptions->ModifyAttributes(0, 0x40);
    exportOptions->ModifyAttributes(0xB, 0);
    exportOptions->SetValue7(2);
    exportOptions->SetValue3(1);
    exportOptions->SetValue4(60);
    exportOptions->SetValue2(0);
    exportOptions->SetValue1(0);
    IBatchOptionGroup* synthesis = options->GetSynthesisOptions();
    synthesis->ModifyAttributes(0, 0x8);
    synthesis->ModifyAttributes(0x12, 0);
    synthesis->SetValue2(0);
    synthesis->SetValue1(0);
}

IBatchPages* CEngine::GetPages() { return GetBatch()->GetPages(); }

bool CEngine::HasPages() { return GetPages()->GetCount() > 0; }

// The pages are collected first and removed in one call, because removing them inside the index
// loop would shift the list and skip pages.
void CEngine::RemoveAllPages() {
    IBatchPages* pages = GetPages();
    CPages all;
    for (int i = 0; i < pages->GetCount(); i++) {
        all.Add(OxObj::CPtr<IBatchPage>(pages->GetAt(i)));
    }
    pages->Remove(all);
}

// The options belong to the batch, so changes made to the old one are lost and the defaults are
// written afresh.
void CEngine::RecreateBatch() {
    CloseBatch();
    CreateBatch();
    SetDefaultOptions();
}

IBatchOptions* CEngine::GetBatchOptions() { return GetBatch()->GetOptions(); }

ILanguageDatabase* CEngine::GetLanguageDatabase() { return GetBatch()->GetLanguageDatabase(); }

OxObj::IObject* CEngine::AttachBatchTo(OxObj::IObject* view) {
    // The cast gives null both for a null view and for an object that is not a batch view, so one
    // test covers both.
    IBatchView* batchView = dynamic_cast<IBatchView*>(view);
    if (!batchView) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    return batchView->AttachBatch(GetBatch());
}

// The lock is asked through static functions, so the answer is about the process and not about
// this engine object alone.
bool CEngine::IsProcessing() { return CEngineProcessLock::IsLocked(); }

void CEngine::RequestStop() { CEngineProcessLock::RequestStop(); }

void CEngine::SetExportObject(OxObj::IObject* object) { GetBatch()->SetExportObject(object); }

bool CEngine::OnIdle(const OxObj::CUnicodeString& text) { return GetBatch()->OnIdle(text); }

bool CEngine::ForwardBatchOperation51() { return GetBatch()->HasBackgroundWork(); }

// An empty selection means all pages. The selection counts from 0 and page numbers from 1, so a
// selection of 0 and 2 takes the pages numbered 1 and 3. The result can be empty when no page
// matches.
CEngine::CPages CEngine::GetSelectedPages() {
    IBatchPages* pages = GetPages();
    const bool all = selection.IsEmpty();
    CPages chosen;
    for (int i = 0; i < pages->GetCount(); i++) {
        IBatchPage* page = pages->GetAt(i);
        if (all || selection.Has(page->GetPageNumber() - 1)) {
            chosen.Add(OxObj::CPtr<IBatchPage>(page));
        }
    }
    return chosen;
}

// Both a missing language object and one the batch's language database does not accept give the
// same user error. The stage methods call this inside Run, so there it ends up in the log and the
// stage answers false.
void CEngine::CheckLanguages() {
    OxObj::CPtr<IBatchOptionsLanguage> languages = GetBatchOptions()->GetLanguages();
    if (languages.IsNull() || !languages->IsValid(GetLanguageDatabase())) {
        OxObj::GenerateCheck(ERR_CV_LANGUAGE_NOT_SET);
    }
}

// The box appears only when pages were left out and nothing else explains it: a failed run, a stop
// by the user or an error already logged keeps it away.
void CEngine::ReportIncompleteRun(DWORD result, IProcessContext* context) {
    const DWORD word = context->GetAttributes()->GetAttributes();
    if ((result & BR_Incomplete) != 0 && (result & BR_Failed) == 0 && (word & (PA_Stop | PA_ErrorLogged)) == 0) {
        OxObj::MessageBoxW(MSG_CV_NOT_ALL_REQUIRED_PAGES_PROCESSED, 0);
    }
}

namespace {

// The pages a page stage works on; an empty batch is the user error
// ERR_CV_NO_PAGES_IN_BATCH.
void CheckHasPages(IEngine& engine) {
    if (!engine.HasPages()) {
        OxObj::GenerateCheck(ERR_CV_NO_PAGES_IN_BATCH);
    }
}

} // namespace

bool CEngine::AddImages(const OxObj::CArray<OxObj::CUnicodeString>& files, IProcessContext* context,
                        const OxObj::CArray<OxObj::CString>* passwords) {
    // Declared in the function's own scope so that the reference below stays valid through the
    // whole stage.
    const OxObj::CArray<OxObj::CString> none;
    const OxObj::CArray<OxObj::CString>& given = passwords ? *passwords : none;
    if (!given.IsEmpty() && given.Size() != files.Size()) {
        OX_INTERNAL_ERROR();
        return false;
    }
    CStage stage(context);
    return stage.Run([&] {
        OxObj::CPtr<Image::IImageFormat> pdf = OxObj::CreateObject<Image::IImageFormatServices>(imageServicesName)
                                                       ->GetFormats()
                                                       ->GetFormat(Image::IF_PDF);
        if (pdf.IsNull()) {
            OX_INTERNAL_ERROR();
            return;
        }
        // Every file is tested before the engine is called, so one file of another format stops
        // the whole request: with ten files and a bad last one, no page is added.
        for (const OxObj::CUnicodeString& file : files) {
            if (!pdf->IsFileOfFormat(file)) {
                OxObj::GenerateCheck(ERR_CV_NOT_PDF_FILE, OxObj::FileSystem::GetNameExt(file));
            }
        }
        OxObj::CPtr<CAddImagesCallback> callback(new CAddImagesCallback(context, files, given));
        CPages added;
        // AddImages runs to its end before its result word is judged, so the report sees the
        // attributes the callback set on the context meanwhile.
        ReportIncompleteRun(GetBatch()->AddImages(files, added, callback), context);
    });
}

bool CEngine::Recognize(IProcessContext* context) {
    CStage stage(context);
    // Called outside Run, so the error of an empty batch goes to the caller instead of becoming a
    // false answer. The same holds in the other page stages.
    CheckHasPages(*this);
    const CPages pages = GetSelectedPages();
    return stage.Run([&] {
        OxObj::CPtr<CRecognizeCallback> callback(new CRecognizeCallback(context));
        CheckLanguages();
        ReportIncompleteRun(GetBatch()->Recognize(pages, callback), context);
    });
}

// A given converted function selects CConversionCallback, an empty one the plain recognition
// callback. The value of synthesize is written only at the end of a successful run, so the caller
// must set it beforehand if it reads it after a false answer.
bool CEngine::RecognizeForConversion(IProcessContext* context, int exportFormat, bool& synthesize,
                                     const TConvertedPage& converted) {
    CStage stage(context);
    CheckHasPages(*this);
    const CPages pages = GetSelectedPages();
    return stage.Run([&] {
        // The stages run for a converted page nest in this one: the lock is
        // theirs while they run.
        const TConvertedPage nested =
                converted ? TConvertedPage([&](IBatchPage* page, bool hasBlocks, const std::function<void()>& logHeld) {
                    // The lock is lent for this scope only and returns when it ends, also when
                    // converted throws. Without it a stage started from converted would be refused
                    // by CheckNotLocked.
                    const CEngineProcessLock::CLent lent;
                    converted(page, hasBlocks, logHeld);
                })
                          : TConvertedPage();
        // This typed pointer is kept beside callback, which points to the same object, because
        // LogHeld is needed after the engine returns.
        OxObj::CPtr<CConversionCallback> conversion(nested ? new CConversionCallback(context, nested) : nullptr);
        OxObj::CPtr<CRecognizeCallback> callback(conversion ? conversion.Get() : new CRecognizeCallback(context));
        CheckLanguages();
        const DWORD result = GetBatch()->RecognizeForConversion(pages, exportFormat, callback);
        // Held lines are written before the report, and this step is skipped when the engine call
        // throws.
        if (conversion) {
            conversion->LogHeld();
        }
        ReportIncompleteRun(result, context);
        synthesize = (result & BR_Synthesize) != 0;
    });
}

bool CEngine::Synthesize(IProcessContext* context) {
    CStage stage(context);
    CheckHasPages(*this);
    const CPages pages = GetSelectedPages();
    return stage.Run([&] {
        OxObj::CPtr<CSynthesizeCallback> callback(new CSynthesizeCallback(context));
        // No result word is read here, so unlike recognition this stage never shows the
        // incomplete-run box.
        GetBatch()->GetSynthesizer()->Synthesize(pages, callback);
    });
}

bool CEngine::Export(int format, const OxObj::CUnicodeString& path, IProcessContext* context) {
    // Repeats the checks of CStage because the stage is built later here: context and lock are
    // judged before the pages, and nothing is locked yet.
    if (!context || context->IsStopped()) {
        OX_INTERNAL_ERROR();
        return false;
    }
    CEngineProcessLock::CheckNotLocked();
    CheckHasPages(*this);
    const CPages pages = GetSelectedPages();
    // Reached when the selection matches no page, for example index 5 alone in a batch of three
    // pages. The answer is a quiet false, with no stage started.
    if (pages.IsEmpty()) {
        return false;
    }
    CStage stage(context);
    // Lives outside the step because the report is made after Run; it stays 0 when the export
    // throws.
    DWORD result = 0;
    const bool completed = stage.Run([&] {
        OxObj::CPtr<CExportCallback> callback(new CExportCallback(context, EK_SaveDocument));
        result = GetBatch()->Export(format, pages, path, callback);
    });
    // A run that threw is passed as failed, so the user gets no second message about missing
    // pages.
    ReportIncompleteRun(completed ? result : result | BR_Failed, context);
    return completed;
}

void CEngine::ProcessPageImage(int mode, IProcessContext* context) {
    CStage stage(context);
    CheckHasPages(*this);
    const CPages pages = GetSelectedPages();
    // The answer of Run is dropped, so a caller learns of a library exception only through what
    // was logged.
    stage.Run([&] {
        OxObj::CPtr<CProcessPageImageCallback> callback(new CProcessPageImageCallback(context));
        ReportIncompleteRun(GetBatch()->ProcessPageImages(mode, pages, callback), context);
    });
}

// Gives a path only when every page comes from the same file. A page from another kind of source
// or from a second file gives an empty text, while an empty batch is an internal error.
OxObj::CUnicodeString CEngine::GetResultName() {
    IBatchPages* pages = GetPages();
    if (pages->GetCount() == 0) {
        OX_INTERNAL_ERROR();
        return OxObj::CUnicodeString();
    }
    IBatchPageSource* first = pages->GetAt(0)->GetSource();
    if (first->GetKind() != PSK_File) {
        return OxObj::CUnicodeString();
    }
    const OxObj::CUnicodeString name = first->GetPath();
    for (int i = 1; i < pages->GetCount(); i++) {
        IBatchPageSource* source = pages->GetAt(i)->GetSource();
        // Paths are compared with CmpNames, as file names, and the first page's spelling is the
        // one returned.
        if (source->GetKind() != PSK_File || OxObj::FileSystem::CmpNames(source->GetPath(), name) != 0) {
            return OxObj::CUnicodeString();
        }
    }
    return name;
}

// There is no process context here, so no CStage is built and no progress is shown. The page is
// recognized alone, whatever the selection holds.
void CEngine::RecognizePageQuietly(IBatchPage* page) {
    if (!page || !page->IsWorking()) {
        OX_INTERNAL_ERROR();
        return;
    }
    // Stands before the try block so that the error of a running stage reaches the caller, while
    // errors of the recognition itself are only reported.
    CEngineProcessLock::CheckNotLocked();
    try {
        CheckLanguages();
        CPages one;
        one.Add(OxObj::CPtr<IBatchPage>(page));
        OxObj::CPtr<CBatchProcessCallbackStub> quiet(new CBatchProcessCallbackStub);
        GetBatch()->Recognize(one, quiet);
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
    }
}

void CEngine::SetLogAllStages(bool on) { CCallbackBase::SetLogAllStages(on); }

// Gathers the marks of the pages that would be exported, so the text depends on the selection. A
// redaction on one page and stamps on another give the combined warning, just as both on one page
// do.
OxObj::CUnicodeString CEngine::GetExportWarning() {
    DWORD marks = 0;
    for (const OxObj::CPtr<IBatchPage>& page : GetSelectedPages()) {
        if (page.IsNull()) {
            OX_INTERNAL_ERROR();
            return OxObj::CUnicodeString();
        }
        // Masking out other marks leaves four possible values, which the switch below covers with
        // its default for none.
        marks |= page->GetMarks() & (PM_Redaction | PM_Stamps);
        // Once both marks are found no later page can change the answer.
        if (marks == (PM_Redaction | PM_Stamps)) {
            break;
        }
    }
    switch (marks) {
    case PM_Redaction:
        return MSG_CV_EXPORT_REDACTION.UnicodeStr();
    case PM_Stamps:
        return MSG_CV_EXPORT_STAMPS.UnicodeStr();
    case PM_Redaction | PM_Stamps:
        return MSG_CV_EXPORT_BOTH.UnicodeStr();
    default:
        return OxObj::CUnicodeString();
    }
}
