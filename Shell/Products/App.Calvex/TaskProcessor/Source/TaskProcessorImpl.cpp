/*
 * Runs conversions and page operations on one engine, with progress and failures shown in a
 * process dialog. RunTask checks the task, takes the busy flag and starts a context; files are
 * then opened into a fresh document, recognised, synthesised and exported, one after another or in
 * groups that share one recognition. The stages answer with a bool and turn engine exceptions into
 * warnings, and the task methods turn a false into a failed context or a counted file. The page
 * switcher and the language support are bound to the engine's batch, so both are bound again
 * whenever it is recreated.
 */
#include "TaskProcessor/Source/TaskProcessorImpl.h"

#include "Engine/Engine.h"
#include "Engine/Support.h"
#include "Host/ImageServices.h"
#include "Base/Support/EnvironmentTexts.h"
#include "Options/Settings/ExportOptions.h"
#include "Base/Support/FileAssociations.h"
#include "TaskProcessor/Engine/CallbackBase.h"
#include "TaskProcessor/Source/LongOperation.h"
#include "TaskProcessor/Source/TaskViews.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/RegistryKey.h"
#include "TaskProcessor/Source/ProcessContextImpl.h"
#include "Tesk/App.h"
#include "Tesk/Clipboard.h"
#include "Base/Controls/Drawing/BitmapTools.h"
#include "SharedToolset/FileSystemTools.h"
#include "Shell/ShellExecute.h"
#include "TaskProcessor/Source/SendToTools.h"
#include "Options/Settings/ShellSettings.h"
#include "Options/Stamps/PdfStamps.h"
#include "Options/Stamps/StampTemplates.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/RegisteredNames.h"
#include "Base/Controls/Popups/OxbelMessageBox.h"
#include "Win/Registry.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using OxObj::CPtr;
using OxObj::CUnicodeString;

namespace {

// Static initialisation registers the class under its name, so creators need the name only and not
// this type.
const OxObj::CRegisterCreateObject<CTaskProcessor> taskProcessorClass(TaskProcessorClassName);

// Log-line pictures of the process dialog.
constexpr int fileGroupImage = 2;
constexpr int resultImage = 13;
constexpr int failureImage = 14;
// The task's failures and the engine's errors are one kind of line.
static_assert(failureImage == CCallbackBase::ErrorImage);

// The style of the question before exporting marked pages: OK and Cancel
// with a do-not-show-again mark; 1 is the answer to go on.
// The export question: task modal, with its do-not-show-again mark, and OK
// (answer 1) to go on or Cancel to decline. (Yes, No and Cancel buttons
// offer no answer 1, so the conversion could never go on.)
constexpr UINT exportQuestionStyle = 0x80002001;
constexpr int continueAnswer = 1;

struct CFormatRow {
    int Code;
    const WCHAR* Extension;
};
// The empty extension of OF_WordDocument is an entry and not a gap: FindFormat succeeds for it,
// and ReplaceExtension then leaves the name alone. Several codes share an extension, so a code
// cannot be found back from a file name.
const CFormatRow formatTable[] = {
        {OF_Rtf, u".rtf"},   {OF_Doc, u".doc"},   {OF_Docx, u".docx"},         {OF_Xls, u".xls"},
        {OF_Xlsx, u".xlsx"}, {OF_Pdf, u".pdf"},   {OF_ClipboardText, u".txt"}, {OF_ClipboardUnicodeText, u".txt"},
        {OF_Txt, u".txt"},   {OF_Html, u".html"}, {OF_HtmlPlain, u".html"},    {OF_Ppt, u".ppt"},
        {OF_Pptx, u".pptx"}, {OF_PdfA, u".pdf"},  {OF_PdfWithText, u".pdf"},   {OF_WordDocument, u""},
};

// Gives null for a code outside the table, which the callers must test before they read the row.
// The row belongs to the static table, so the pointer stays valid.
const CFormatRow* FindFormat(int code) {
    for (const CFormatRow& row : formatTable) {
        if (row.Code == code) {
            return &row;
        }
    }
    return nullptr;
}

DWORD AttributesOf(IProcessContext* context) { return context->GetAttributes()->GetAttributes(); }
bool IsStopped(IProcessContext* context) { return (AttributesOf(context) & PA_Stop) != 0; }
void SetFailed(IProcessContext* context) { context->GetAttributes()->ModifyAttributes(0, PA_Failed); }

// A line under the current group of the log, which then becomes the current group.
HTREEITEM AddTaskLine(IProcessContext* context, const CUnicodeString& text, int image) {
    IProcessDialog* dialog = context->GetDialog();
    return dialog->AddGroupLine(dialog->GetCurrentGroup(), text, image);
}

// Sets or clears the attribute bit b from x.
void SetBit(IBinaryAttributes* group, DWORD bit, bool on) {
    // ModifyAttributes takes the bits to clear first and the bits to set second, so exactly one of
    // the two arguments is zero here.
    if (on) {
        group->ModifyAttributes(0, bit);
    } else {
        group->ModifyAttributes(bit, 0);
    }
}

// Bit 0 of the options keeps the pictures: options of 5 (binary 101) give EPV_KeepPictures,
// options of 4 give EPV_DropPictures.
int PictureValue(DWORD options) { return (options & 1) != 0 ? EPV_KeepPictures : EPV_DropPictures; }

void OpenWithShell(const CUnicodeString& path) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // Makes ShellExecuteExW finish the launch, a DDE conversation included, before it returns
    // instead of leaving it to another thread. The verb stays null, which asks for the default
    // action of the file type.
    info.fMask = SEE_MASK_NOASYNC;
    info.lpFile = path.Ptr();
    info.nShow = SW_SHOWNORMAL;
    ShellExecuteExW(&info);
}

} // namespace

void LinkEngineClass();

// A caller that refers to this function makes the linker keep this object file, and with it the
// static registration above, even when it comes from a static library.
void LinkTaskProcessorClasses() { LinkEngineClass(); }

// These codes are the ones that may carry a Bates template and that skip the export warning asked
// about open pages in RunTaskPass.
bool IsPdfFormat(int formatCode) {
    return formatCode == OF_Pdf || formatCode == OF_PdfA || formatCode == OF_PdfWithText;
}

CUnicodeString GetFormatExtension(int formatCode) {
    const CFormatRow* row = FindFormat(formatCode);
    if (row == nullptr) {
        OX_INTERNAL_ERROR();
        return CUnicodeString();
    }
    return row->Extension;
}

void ReplaceExtension(CUnicodeString& name, int formatCode) {
    const CFormatRow* row = FindFormat(formatCode);
    if (row == nullptr) {
        OX_INTERNAL_ERROR();
        return;
    }
    // The table holds an empty extension for OF_WordDocument, so the name keeps the one it has
    // instead of getting none.
    if (formatCode != OF_WordDocument) {
        OxObj::FileSystem::ReplaceExt(name, row->Extension);
    }
}

// Works out the path to write. An empty target takes the path of the source with the format's
// extension, an existing folder takes the source's file name inside it, and any other target is
// used as given, its extension included. For example, source C:\in\a.tif, folder D:\out and
// OF_Docx give D:\out\a.docx. Errors raised on the way go to Warning and come back as an empty
// string, which WriteTaskResult treats as a failed task.
CUnicodeString MakeResultName(IEngine& engine, const CUnicodeString& target, int formatCode, bool overwriteExisting,
                              const CUnicodeString& pagesSource) {
    if (!engine.HasPages()) {
        OX_INTERNAL_ERROR();
        return CUnicodeString();
    }
    try {
        // The caller's source wins, because the document may hold pages of several files and the
        // engine's own name need not be that of the file being written.
        const CUnicodeString source = pagesSource.IsEmpty() ? engine.GetResultName() : pagesSource;
        CUnicodeString path = target;
        if (path.IsEmpty()) {
            path = source;
            if (!path.IsEmpty()) {
                ReplaceExtension(path, formatCode);
            }
        } else if (OxObj::FileSystem::AccessDir(path)) {
            // Without a source name there is nothing to put into the folder; the path stays empty
            // and the check below raises the error.
            path = source.IsEmpty() ? CUnicodeString()
                                    : OxObj::FileSystem::MergePath(path, OxObj::FileSystem::GetNameExt(source));
            if (!path.IsEmpty()) {
                ReplaceExtension(path, formatCode);
            }
        }
        if (path.IsEmpty()) {
            OxObj::GenerateCheck(ERR_CV_NO_OUTPUT_NAME);
        }
        // The source of the pages is never the target, also where an existing
        // result may be overwritten: the user's original would be lost.
        const bool replacesSource = !source.IsEmpty() && OxObj::FileSystem::CmpNames(path, source) == 0;
        if ((!overwriteExisting || replacesSource) &&
            OxObj::FileSystem::AccessFile(path, OxObj::FileSystem::AccessExists)) {
            path = MakeUniquePath(path);
        }
        // RunTaskPass gets here before it recognises, so an unwritable folder is reported before
        // the long work and not after it.
        if (!IsFolderWritable(OxObj::FileSystem::GetDrivePath(path))) {
            OxObj::GenerateCheck(ERR_CV_CHOOSE_ANOTHER_SAVE_DIR);
        }
        return path;
    } catch (OxObj::CException* exception) {
        // Exceptions are thrown as pointers and belong to whoever catches them, so the object is
        // deleted once Warning has used it. The stages below follow the same pattern.
        OxObj::Warning(exception);
        exception->Delete();
        return CUnicodeString();
    }
}

// Copies the settings of one format into the export parameters of the batch options, which the
// engine reads when it recognises and exports. It must therefore run before those stages. The
// source name and the password matter to OF_PdfWithText alone.
void ApplyExportOptions(IExportParams* params, int formatCode, const CExportSettings& settings,
                        const CUnicodeString& sourceName, const OxObj::CString& password) {
    IExportParamGroup* word = params->GetWordProcessorGroup();
    IExportParamGroup* pdf = params->GetPdfGroup();
    switch (formatCode) {
    case OF_Rtf:
        word->SetPictureValue(PictureValue(settings.rtf.Options));
        word->SetLayoutValue(settings.rtf.Format);
        break;
    case OF_Doc:
    case OF_Docx:
        word->SetPictureValue(PictureValue(settings.doc.Options));
        word->SetLayoutValue(settings.doc.Format);
        break;
    case OF_WordDocument:
        word->SetPictureValue(PictureValue(settings.wordDocument.Options));
        // The layout is fixed for this format; only the pictures follow the settings.
        word->SetLayoutValue(ELV_WordStream);
        break;
    case OF_Xls:
    case OF_Xlsx:
        SetBit(params->GetSpreadsheetGroup(), EGB_SheetNumbers, (settings.xls.Options & XEO_Numbers) != 0);
        SetBit(params->GetSpreadsheetGroup(), EGB_SheetIgnoreOuterText,
               (settings.xls.Options & XEO_IgnoreOuterText) != 0);
        break;
    case OF_ClipboardText:
    case OF_ClipboardUnicodeText:
    case OF_Txt:
        // The options are independent bits: 3 sets both attributes, 2 sets the page breaks and
        // clears the kept lines.
        SetBit(params->GetTextGroup(), EGB_TextKeepLines, (settings.txt.Options & 0x1) != 0);
        SetBit(params->GetTextGroup(), EGB_TextPageBreaks, (settings.txt.Options & 0x2) != 0);
        break;
    case OF_Html:
        params->GetHtmlGroup()->SetPictureValue(PictureValue(settings.html.Options));
        params->GetHtmlGroup()->SetLayoutValue(settings.html.Format);
        break;
    case OF_Pdf: {
        constexpr int compressedResolution = 200;
        constexpr int fullResolution = 300;
        pdf->SetKind(EPK_Searchable);
        SetBit(pdf, EGB_PdfCompressed, settings.pdf.UseMRC);
        // Choosing MRC compression also lowers the resolution, from 300 to 200.
        pdf->SetResolution(settings.pdf.UseMRC ? compressedResolution : fullResolution);
        // Written although empty: the parameters are shared between exports, and a source file or
        // password left by an earlier OF_PdfWithText export would otherwise still be set.
        pdf->SetSourceFile(CUnicodeString());
        pdf->SetPassword(OxObj::CString());
        break;
    }
    case OF_PdfA: {
        constexpr int archiveResolution = 300;
        pdf->SetKind(EPK_Archive);
        SetBit(pdf, EGB_PdfCompressed, false);
        pdf->SetResolution(archiveResolution);
        pdf->SetSourceFile(CUnicodeString());
        pdf->SetPassword(OxObj::CString());
        break;
    }
    case OF_PdfWithText:
        pdf->SetKind(EPK_Searchable);
        SetBit(pdf, EGB_PdfCompressed, false);
        // The output is rebuilt from this file, so it needs the source's path and the password
        // that opened it. No resolution is set in this case, and the group keeps the one it had.
        pdf->SetSourceFile(sourceName);
        pdf->SetPassword(password);
        break;
    // OF_Ppt and OF_Pptx end here, as no settings are applied for them.
    default:
        break;
    }
    // This part runs for every format, not just for those of a word processor. Mode 1 sets the
    // bit, mode 2 is refused, and any other mode clears the bit.
    const int mode = word->GetModeValue();
    if (mode == 2) {
        OX_INTERNAL_ERROR();
        return;
    }
    SetBit(word, EGB_WordModeSet, mode == 1);
}

// ---- progress ----

CProgressSplitter::CProgressSplitter(IProcessDialog* dialog_, int totalUnits_)
    : dialog(dialog_), totalUnits(totalUnits_) {
    // Step calls through the dialog and divides by totalUnits, so neither may be missing.
    if (dialog == nullptr || totalUnits == 0) {
        OX_INTERNAL_ERROR();
    }
}

// Called at the start of a stage to give it the next part of the bar, in proportion to its units.
// With totalUnits of 200, a first Step(50) covers 0 to 25 and a second one 25 to 50. The stage's
// own progress then starts again from 0 inside that part.
void CProgressSplitter::Step(int units) {
    if (dialog->IsMarquee()) {
        dialog->SetMarquee(false);
    }
    const int old = position;
    position = old + units * 100 / totalUnits;
    dialog->SetSubRange(old, std::min(position, 100));
    dialog->SetProgress(0);
}

// ---- the object ----

// Sets busy for one guarded operation and clears it on every way out.
class CTaskProcessor::CBusyGuard {
public:
    // Guards do not nest: taking one while another is alive is an internal error. A method that
    // holds one, such as RunTask, OpenFiles or RotatePages, must not call another that takes one;
    // the passes and stages below RunTask rely on its guard instead.
    explicit CBusyGuard(CTaskProcessor& owner_) : owner(owner_) {
        if (owner.engine.IsNull() || owner.busy) {
            OX_INTERNAL_ERROR();
        }
        owner.busy = true;
    }
    ~CBusyGuard() { owner.busy = false; }
    CBusyGuard(const CBusyGuard&) = delete;
    CBusyGuard& operator=(const CBusyGuard&) = delete;

private:
    CTaskProcessor& owner;
};

// The engine has to exist first: the language support reads its batch options and language
// database, and the page switcher works on its pages.
CTaskProcessor::CTaskProcessor() {
    engine = OxObj::CreateObject<IEngine>(EngineClassName);
    BindLanguageSupport();
    pageSwitcher.Attach(engine->GetPages());
}

// Lets go of things in the reverse order of their dependence: the current page while the engine's
// pages still exist, then the helpers bound to the engine, and the engine last.
CTaskProcessor::~CTaskProcessor() {
    // An exception that left a destructor would end the program, so a failure to release the page
    // is only passed to Warning.
    try {
        if (pageSwitcher.GetCurrentPage() != nullptr) {
            pageSwitcher.ReleaseCurrentPage();
        }
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
    }
    languageSupport.Release();
    pageSwitcher.Init();
    engine.Release();
}

IEngine& CTaskProcessor::GetEngine() {
    if (engine.IsNull()) {
        OX_INTERNAL_ERROR();
    }
    return *engine;
}

void CTaskProcessor::BindLanguageSupport() {
    CPtr<CLanguageMRUListSupport> support(new CLanguageMRUListSupport);
    // Init comes before the assignment, so an exception here does not leave a half-prepared object
    // in languageSupport.
    support->Init(GetEngine().GetBatchOptions(), GetEngine().GetLanguageDatabase());
    languageSupport = support;
}

// The precondition shared by the stages. Entering a stage with a stopped context is an internal
// error and not a quiet failure, so callers must test IsStopped between stages. AddFiles alone
// passes false for needsPages, since it is the stage that brings the pages in.
void CTaskProcessor::CheckStage(IProcessContext* context, CProgressSplitter* splitter, bool needsPages) {
    if (engine.IsNull() || context == nullptr || IsStopped(context) || splitter == nullptr ||
        (needsPages && !engine->HasPages())) {
        OX_INTERNAL_ERROR();
    }
}

// Success is judged by the page count and not by the engine's answer: files that add no page give
// false even when nothing was thrown, and the listener hears only of pages that did arrive.
bool CTaskProcessor::AddFiles(const OxObj::CArray<CUnicodeString>& files,
                              const OxObj::CArray<OxObj::CString>& passwords, IProcessContext* context,
                              CProgressSplitter* splitter) {
    CheckStage(context, splitter, false);
    try {
        splitter->Step(CProgressSplitter::OpenUnits);
        const int before = engine->GetPages()->GetCount();
        const OxObj::CArray<CUnicodeString> names = files;
        engine->AddImages(names, context, &passwords);
        if (engine->GetPages()->GetCount() == before) {
            return false;
        }
        if (IPagesChangesNotificationCallback* listener = pageSwitcher.GetListener()) {
            listener->PagesAdded();
        }
        return true;
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
        return false;
    }
}

// Recognition fills in synthesize, which tells the second stage whether it has work to do. The &&
// keeps that stage from starting after a failure or a stop.
bool CTaskProcessor::RecognizeAndSynthesize(IProcessContext* context, CProgressSplitter* splitter, int formatCode) {
    bool synthesize = false;
    return RecognizeForConversion(context, splitter, CProgressSplitter::RecognizeUnits, formatCode, synthesize) &&
           SynthesizeSelection(context, splitter, synthesize);
}

// The units are a parameter because one recognition may serve several files and then takes the
// share of them all. RunTaskTogether also passes a callback in converted, to write each file as
// soon as its last page has been read.
bool CTaskProcessor::RecognizeForConversion(IProcessContext* context, CProgressSplitter* splitter, int units,
                                            int formatCode, bool& synthesize,
                                            const IEngine::TConvertedPage& converted) {
    CheckStage(context, splitter, true);
    try {
        splitter->Step(units);
        // A stop counts as failure here; otherwise RecognizeAndSynthesize would enter the next
        // stage, whose CheckStage refuses a stopped context.
        return engine->RecognizeForConversion(context, formatCode, synthesize, converted) && !IsStopped(context);
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
        return false;
    }
}

bool CTaskProcessor::SynthesizeSelection(IProcessContext* context, CProgressSplitter* splitter, bool synthesize) {
    CheckStage(context, splitter, true);
    try {
        splitter->Step(CProgressSplitter::SynthesizeUnits);
        // Having nothing to synthesise is a success. The step above is taken all the same, so the
        // bar moves on as planned.
        return synthesize ? engine->Synthesize(context) : true;
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
        return false;
    }
}

bool CTaskProcessor::ExportResult(const CUnicodeString& path, int formatCode, IProcessContext* context,
                                  CProgressSplitter* splitter) {
    CheckStage(context, splitter, true);
    try {
        splitter->Step(CProgressSplitter::ExportUnits);
        // A stop is not folded into this answer, so the caller has to test for it as well, as
        // WriteTaskResult does.
        return engine->Export(formatCode, path, context);
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
        return false;
    }
}

bool CTaskProcessor::RecognizeSelection(IProcessContext* context, CProgressSplitter* splitter) {
    CheckStage(context, splitter, true);
    try {
        splitter->Step(CProgressSplitter::RecognizeUnits);
        return engine->Recognize(context);
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
        return false;
    }
}

bool CTaskProcessor::ProcessPageImages(IProcessContext* context, CProgressSplitter* splitter, bool left) {
    CheckStage(context, splitter, true);
    try {
        splitter->Step(CProgressSplitter::RecognizeUnits);
        constexpr int turnLeftMode = 2;
        constexpr int turnRightMode = 0;
        // Success is told by the absence of an exception and of a stop; the mode depends only on
        // the direction, 2 for left and 0 for right.
        engine->ProcessPageImage(left ? turnLeftMode : turnRightMode, context);
        return !IsStopped(context);
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
        return false;
    }
}

// Adds files to the open document instead of replacing it, and moves the view to the first page
// that came in.
bool CTaskProcessor::OpenFiles(HWND parent, const OxObj::CArray<CUnicodeString>& files,
                               const OxObj::CArray<OxObj::CString>& passwords) {
    GetEngine().OnIdle(CUnicodeString());
    CBusyGuard guard(*this);
    CProcessContext context(this, MSG_CV_ADD_PDF_NAME.UnicodeStr(), MSG_CV_ADD_PDF_DESCRIPTION.UnicodeStr());
    context.Start(parent);
    CProgressSplitter splitter(context.GetDialog(), CProgressSplitter::OpenUnits);
    // Positions count from zero and new pages go behind the old ones, so the old count is the
    // position of the first new page: with 4 pages open it is 4.
    const int before = GetPageCount();
    // The answer can be ignored: an exception has already gone to Warning, and the page count
    // below shows what arrived.
    AddFiles(files, passwords, &context, &splitter);
    if (!IsStopped(&context)) {
        context.GetDialog()->Complete();
        SelectPageByIndex(before);
    } else if (GetPageCount() > before) {
        SelectPageByIndex(before);
    }
    context.Finish();
    // True means that the run was not stopped, not that every file could be opened.
    return !IsStopped(&context);
}

// Replaces the document by an empty one. The order matters: the current page is released before
// the pages go, and the languages are stored while the old batch and the old language support can
// still be read. After that the support, the switcher and the view are bound to the new batch, and
// the listener is told last, when all of it is ready.
void CTaskProcessor::NewDocument() {
    pageSwitcher.ReleaseCurrentPage();
    GetEngine().RemoveAllPages();
    StoreRecognitionLanguages();
    engine->RecreateBatch();
    languageSupport.Release();
    BindLanguageSupport();
    pageSwitcher.Attach(engine->GetPages());
    if (IBatchView* view = pageSwitcher.GetBatchView()) {
        engine->AttachBatchTo(view);
    }
    if (IPagesChangesNotificationCallback* listener = pageSwitcher.GetListener()) {
        listener->DocumentReplaced();
    }
}

bool CTaskProcessor::IsProcessing() { return GetEngine().IsProcessing(); }

void CTaskProcessor::StopProcessing() { GetEngine().RequestStop(); }

void CTaskProcessor::SetPageView(IOverViewBase* view) { pageSwitcher.SetView(view); }

// The view is remembered in the switcher, so that NewDocument can attach the next batch to it too.
// Null takes the view away and gives null back.
OxObj::IObject* CTaskProcessor::SetImageView(IBatchView* view) {
    pageSwitcher.SetBatchView(view);
    return view != nullptr ? GetEngine().AttachBatchTo(view) : nullptr;
}

void CTaskProcessor::SetPagesListener(IPagesChangesNotificationCallback* listener) {
    pageSwitcher.SetListener(listener);
}

int CTaskProcessor::GetPageCount() { return GetEngine().GetPages()->GetCount(); }

int CTaskProcessor::GetCurrentPageIndex() { return pageSwitcher.GetCurrentIndex(); }

void CTaskProcessor::SelectPageByIndex(int index) { pageSwitcher.SelectPageByIndex(index); }

void CTaskProcessor::ReleaseCurrentPage() { pageSwitcher.ReleaseCurrentPage(); }

IBatchPage* CTaskProcessor::GetCurrentPage() { return pageSwitcher.GetCurrentPage(); }

OxObj::IObject* CTaskProcessor::QueryCurrentPageUndo() {
    // A dynamic_cast of null gives null, so having no current page and having a page without undo
    // end in the same internal error.
    IUndoable* undoable = dynamic_cast<IUndoable*>(pageSwitcher.GetCurrentPage());
    if (undoable == nullptr) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    return dynamic_cast<OxObj::IObject*>(undoable->GetUndoStack());
}

// The object stays the processor's own. NewDocument and ResetLanguageSupport replace it, so a
// pointer must not be kept across either of them.
ILanguageMRUListSupport* CTaskProcessor::GetLanguageSupport() { return languageSupport.Get(); }

// Saves the current language set and the recently used ones separately. A part that is not
// available leaves its earlier setting untouched.
void CTaskProcessor::StoreRecognitionLanguages() {
    CShellSettings& settings = GetShellSettings();
    CPtr<IBatchOptionsLanguage> current = GetEngine().GetBatchOptions()->GetLanguages();
    if (!current.IsNull()) {
        settings.LastRecognitionLanguageID = CBatchOptionsLanguagesMRU::EncodeLanguageSet(current.Get());
    }
    if (!languageSupport.IsNull()) {
        // Emptied first, so that no older entry remains beside the newly encoded ones.
        settings.MRURecognitionLanguages.Empty();
        CBatchOptionsLanguagesMRU::EncodeAll(languageSupport->GetRecentList().GetList(),
                                             settings.MRURecognitionLanguages);
    }
}

// Builds the support anew from the current batch options. Unlike NewDocument it does not store the
// recent languages first, so changes not yet stored are not written to the settings.
void CTaskProcessor::ResetLanguageSupport() {
    languageSupport.Release();
    BindLanguageSupport();
}

// Converts the task's files, or the selected pages of the open document when it names none. The
// return value only tells that the run was not stopped; how the files fared is read from the task
// afterwards, in FailedFiles, ErrorsLogged, ErrorText and the result paths.
bool CTaskProcessor::RunTask(HWND parent, CTaskDescription& task) {
    // Called for its check alone, as the code below uses the engine member directly.
    GetEngine();
    // A task with a word range must write an OF_WordDocument result to a temporary file. The
    // result is meant for the range, and SendResultToWordProcessor makes the file permanent only
    // when handing it over fails.
    if (task.WordRange != nullptr &&
        (task.FormatCode != OF_WordDocument || !OxObj::TempFile::IsTempFile(task.OutputPath))) {
        OX_INTERNAL_ERROR();
        return false;
    }
    task.CheckPasswords();
    CBusyGuard guard(*this);
    CProcessContext context(this, MSG_CV_TRANSFORM_PDF_NAME.UnicodeStr(),
                            MSG_CV_TRANSFORM_PDF_DESCRIPTION.UnicodeStr());
    context.Start(parent);
    const int fileCount = task.Files.Size();
    // True as soon as the task names a file, even a single one; false means that the pages already
    // open are converted.
    const bool several = fileCount > 0;
    constexpr int openPagesUnits =
            CProgressSplitter::RecognizeUnits + CProgressSplitter::SynthesizeUnits + CProgressSplitter::ExportUnits;
    // Each file counts as 100 units, so with 3 files (300 units) a step of 30 moves the bar by 10.
    // Open pages need no opening, and their total leaves that stage out.
    CProgressSplitter splitter(context.GetDialog(), several ? fileCount * 100 : openPagesUnits);
    engine->SetLogAllStages(several);
    // Grouping pays only where there is recognition to share between files. A task with a word
    // range, or without recognition, takes its files one at a time.
    if (fileCount > 1 && task.Recognize && task.WordRange == nullptr) {
        RunTaskTogether(task, &context, splitter);
    } else if (several) {
        for (int i = 0; i < fileCount; i++) {
            RunTaskPass(parent, task, i, &context, splitter);
        }
    } else {
        // The index -1 stands for the open document.
        RunTaskPass(parent, task, -1, &context, splitter);
    }
    // A task that failed as a whole counts as one failure.
    if ((AttributesOf(&context) & PA_Failed) != 0 && task.FailedFiles == 0) {
        task.FailedFiles = 1;
    }
    task.ErrorsLogged = (AttributesOf(&context) & PA_ErrorLogged) != 0;
    // The lines are found by their picture, so a failure logged with another picture would be
    // missing from ErrorText.
    task.ErrorText = context.GetDialogObject().GetLinesWithImage(failureImage);
    if (!IsStopped(&context)) {
        Tesk::BeepIfConsoleSession(); // the end of a task that ran through
    }
    context.Finish();
    return !IsStopped(&context);
}

namespace {

// The stamps placed on the exported pages (bit n - 1 chooses page n; none
// set: every page), one entry per page of the result.
std::vector<CPlacedPageStamps> PlacedStampsOf(IEngine& engine, const OxObj::CDynamicBitSet& selection) {
    std::vector<CPlacedPageStamps> result;
    IBatchPages* pages = engine.GetPages();
    const bool all = selection.IsEmpty();
    for (int i = 0; pages != nullptr && i < pages->GetCount(); i++) {
        IBatchPage* page = pages->GetAt(i);
        if (!all && !selection.Has(page->GetPageNumber() - 1)) {
            continue;
        }
        CPlacedPageStamps placed;
        placed.Resolution = page->GetResolution();
        // Only a page with stamps is held with its layout; no other is rendered for this.
        if ((page->GetMarks() & PM_Stamps) != 0) {
            if (const std::vector<CMarkedArea>* marked = MarkedAreasOf(page->GetLayoutPage()->GetLayout())) {
                for (const CMarkedArea& area : *marked) {
                    if (area.Kind == MAK_Stamp) {
                        placed.Stamps.push_back(area);
                    }
                }
            }
        }
        // Pages without stamps are added too, because entries are matched to result pages by
        // position. With pages 2 and 5 selected, entry 0 is page 2 and entry 1 is page 5; leaving
        // out the first would move the stamps of page 5 onto it.
        result.push_back(std::move(placed));
    }
    return result;
}

} // namespace

// Converts one file of the task, or the open document when index is -1. A file gets a document of
// its own, while open pages are narrowed to the task's selection; both ways then meet in
// WriteTaskResult.
void CTaskProcessor::RunTaskPass(HWND parent, CTaskDescription& task, int index, IProcessContext* context,
                                 CProgressSplitter& splitter) {
    const bool single = task.Files.Size() <= 1;
    const bool toPdf = IsPdfFormat(task.FormatCode);
    CTaskSource source;
    // Serves the open document; for a file, OpenTaskFile puts the file's own path here.
    source.Name = task.SourceName;
    if (index >= 0) {
        NewDocument();
        if (IsStopped(context)) {
            return;
        }
        if (task.LogFileNames) {
            context->GetDialog()->AddGroupLine(nullptr, OxObj::FileSystem::GetNameExt(task.Files[index]),
                                               fileGroupImage);
        }
        // Among several files a failure is logged and counted here, and the run goes on with the
        // next one. A single file marks the whole context as failed instead, and RunTask then
        // counts it once.
        if (!OpenTaskFile(task, index, context, splitter, source)) {
            if (!single) {
                AddTaskLine(context, MSG_CV_PROCESS_EXPORT_FAILED.UnicodeStr(), failureImage);
                task.FailedFiles++;
                return;
            }
            SetFailed(context);
        }
    } else {
        engine->SetPageSelection(task.SelectedPages);
        source.Pages = task.SelectedPages;
        if (!toPdf) {
            const CUnicodeString warning = engine->GetExportWarning();
            // Any answer but OK declines the export, and RunTask reports a declined export as a
            // failed task. No question comes up when the engine has no warning.
            if (!warning.IsEmpty() &&
                ShowMessageBoxWithMark(parent, warning, CUnicodeString(), exportQuestionStyle) != continueAnswer) {
                SetFailed(context);
            }
        }
    }
    WriteTaskResult(task, index, source, task.Recognize ? TR_Recognize : TR_AsItIs, context, splitter);
}

// Adds one file behind the pages already in the document and records in source what belongs to it:
// name, password, path and page bits. RunTaskTogether needs those bits to export each file of a
// shared document by itself.
bool CTaskProcessor::OpenTaskFile(const CTaskDescription& task, int index, IProcessContext* context,
                                  CProgressSplitter& splitter, CTaskSource& source) {
    const int before = engine->GetPages()->GetCount();
    OxObj::CArray<CUnicodeString> names;
    names.Add(task.Files[index]);
    OxObj::CArray<OxObj::CString> passwords;
    // An empty list stands for no passwords at all; otherwise CheckPasswords has made sure that
    // there is one at every file's index.
    if (!task.Passwords.IsEmpty()) {
        passwords.Add(task.Passwords[index]);
    }
    if (!AddFiles(names, passwords, context, &splitter)) {
        return false;
    }
    IBatchPages* pages = engine->GetPages();
    // The password the file opened with: given, or asked while adding.
    source.Name = task.Files[index];
    source.Password = pages->GetAt(before)->GetSource()->GetPassword();
    // The file's own pages, also among those of other files in the document.
    IBatchPageSource* first = pages->GetAt(before)->GetSource();
    // The path stays empty when the pages do not come from a file, and MakeResultName then falls
    // back on the engine's name.
    source.Path = first->GetKind() == PSK_File ? first->GetPath() : CUnicodeString();
    source.Pages.Empty();
    // Pages at positions 10 to 12 that bear the numbers 11 to 13 set the bits 10 to 12.
    for (int i = before; i < pages->GetCount(); i++) {
        source.Pages.Set(pages->GetAt(i)->GetPageNumber() - 1);
    }
    return true;
}

void CTaskProcessor::RunTaskTogether(CTaskDescription& task, IProcessContext* context, CProgressSplitter& splitter) {
    // The pages of several files are recognised in one stage, so that its
    // workers go on with the next file's pages while the last pages of a
    // file are still being read, and no core waits at the end of a file.
    // Once a file's last page is recognised its result is synthesised and
    // written on this thread, while the workers recognise the later files'
    // pages; the export reads that file's pages only, which no worker holds
    // any more. The files are taken in groups of about a long document's
    // pages, as the document holds every page of a group until its results
    // are written. Each file is logged and written in the files' order.
    constexpr int groupPages = 64;
    // Index is the file's place in the task, PageCount the number of pages it brought into the
    // shared document. The callback below counts pages against it to find the end of the file.
    struct CGroupFile {
        int Index;
        bool Opened;
        int PageCount;
        CTaskSource Source;
    };
    const int fileCount = task.Files.Size();
    // The inner loop moves next on. A fresh document is below the page limit, so each round takes
    // at least one file unless the run is stopped.
    for (int next = 0; next < fileCount && !IsStopped(context);) {
        NewDocument();
        if (IsStopped(context)) {
            return;
        }
        std::vector<CGroupFile> group;
        // The limit is tested before a file is opened and files are not split, so a group may
        // exceed it: 60 pages followed by a file of 100 make a group of 160.
        while (next < fileCount && engine->GetPages()->GetCount() < groupPages) {
            const int before = engine->GetPages()->GetCount();
            CGroupFile file{next, false, 0, CTaskSource()};
            file.Opened = OpenTaskFile(task, next, context, splitter, file.Source);
            if (IsStopped(context)) {
                return;
            }
            file.PageCount = engine->GetPages()->GetCount() - before;
            group.push_back(std::move(file));
            next++;
        }
        // The group's files in order: written is the first not yet logged,
        // pagesDone and hasBlocks tell of its pages recognised so far.
        size_t written = 0;
        int pagesDone = 0;
        bool hasBlocks = false;
        const auto logFile = [&](const CGroupFile& file) {
            if (task.LogFileNames) {
                context->GetDialog()->AddGroupLine(nullptr, OxObj::FileSystem::GetNameExt(task.Files[file.Index]),
                                                   fileGroupImage);
            }
        };
        const auto failFile = [&](const CGroupFile& file) {
            logFile(file);
            AddTaskLine(context, MSG_CV_PROCESS_EXPORT_FAILED.UnicodeStr(), failureImage);
            task.FailedFiles++;
        };
        // Logs the files before the next one with pages to recognise: those
        // that did not open.
        const auto passUnopened = [&] {
            while (written < group.size() && (!group[written].Opened || group[written].PageCount == 0)) {
                failFile(group[written++]);
            }
        };
        // The heading comes first, so that whatever logHeld adds to the log stands under this
        // file. The selection is narrowed to the file's pages for synthesis and export, then
        // emptied again, which stands for the whole document.
        const auto writeFile = [&](const CGroupFile& file, bool synthesize, const std::function<void()>& logHeld) {
            logFile(file);
            logHeld();
            engine->SetPageSelection(file.Source.Pages);
            WriteTaskResult(task, file.Index, file.Source, synthesize ? TR_Synthesize : TR_AsRecognized, context,
                            splitter);
            engine->SetPageSelection(OxObj::CDynamicBitSet());
        };
        // Files at the front that did not open are passed before recognition starts, so that
        // written points to the file whose pages are reported first.
        passUnopened();
        if (engine->HasPages()) {
            // The recognition sees the options it would see for each file
            // alone (they differ from file to file only in the source rebuilt).
            const auto opened = std::find_if(group.begin(), group.end(), [](const CGroupFile& f) { return f.Opened; });
            engine->SetPageSelection(OxObj::CDynamicBitSet());
            engine->SetExportObject(IsPdfFormat(task.FormatCode) ? dynamic_cast<OxObj::IObject*>(task.BatesTemplate)
                                                                 : nullptr);
            ApplyExportOptions(engine->GetBatchOptions()->GetExportParams(), task.FormatCode, *task.ExportSettings,
                               opened->Source.Name, opened->Source.Password);
            // One stage stands for the recognition of all opened files, so it takes their units
            // together: 3 opened files give three times RecognizeUnits.
            const int units = CProgressSplitter::RecognizeUnits *
                              static_cast<int>(std::count_if(group.begin(), group.end(),
                                                             [](const CGroupFile& f) { return f.Opened; }));
            bool synthesize = false;
            // The answer is not needed: files that the callback did not reach still lie at or
            // after written, and the loop at the end fails them.
            RecognizeForConversion(context, &splitter, units, task.FormatCode, synthesize,
                                   [&](IBatchPage*, bool pageHasBlocks, const std::function<void()>& logHeld) {
                                       if (written >= group.size() || IsStopped(context)) {
                                           return;
                                       }
                                       // One page with blocks is enough for the whole file to be
                                       // synthesised.
                                       hasBlocks = hasBlocks || pageHasBlocks;
                                       // Pages are only counted and not looked up, so this relies
                                       // on their being reported in document order. A file of 3
                                       // pages is written at its third call, and the count then
                                       // starts again for the next file.
                                       if (++pagesDone < group[written].PageCount) {
                                           return;
                                       }
                                       writeFile(group[written++], hasBlocks, logHeld);
                                       pagesDone = 0;
                                       hasBlocks = false;
                                       passUnopened();
                                   });
            if (IsStopped(context)) {
                // After a stop the remaining files are neither logged nor counted as failed.
                return;
            }
        }
        // The files the recognition did not come to (it failed as a whole): failed with it.
        while (written < group.size()) {
            failFile(group[written++]);
        }
    }
}

// Takes the pages selected in the engine to a finished file: name, options, the recognition still
// needed, export, stamps, report. TR_Recognize runs recognition and synthesis, TR_Synthesize runs
// synthesis alone, TR_AsRecognized only moves the progress on, and TR_AsItIs goes straight to the
// export. The last three expect the work before them to be done already.
void CTaskProcessor::WriteTaskResult(CTaskDescription& task, int index, const CTaskSource& source,
                                     TTaskRecognition recognition, IProcessContext* context,
                                     CProgressSplitter& splitter) {
    // These two are not opposites: with exactly one file both are true, and with open pages only
    // single is.
    const bool several = !task.Files.IsEmpty();
    const bool single = task.Files.Size() <= 1;
    const bool toPdf = IsPdfFormat(task.FormatCode);
    CUnicodeString resultName;
    if (!IsStopped(context)) {
        const bool rebuildsSource = task.FormatCode == OF_PdfWithText && several;
        const bool intoSourceFolder = task.OutputPath.IsEmpty() || OxObj::FileSystem::AccessDir(task.OutputPath);
        const CUnicodeString base = rebuildsSource && intoSourceFolder ? source.Name : task.OutputPath;
        // A PDF rebuilt in place overwrites its source. Several sources into
        // one named file would overwrite each other's results: from the
        // second file on, each gets its own numbered name beside the first.
        bool overwrite = task.OverwriteExisting;
        if (rebuildsSource) {
            overwrite = intoSourceFolder || (index == 0 && task.OverwriteExisting);
        }
        resultName = MakeResultName(*engine, base, task.FormatCode, overwrite, source.Path);
        // An empty name is how MakeResultName tells of a failure it has already passed to Warning.
        if (resultName.IsEmpty()) {
            SetFailed(context);
        }
    }
    if (!IsStopped(context)) {
        // Null is passed for the other cases, so that no template from an earlier export stays
        // set.
        engine->SetExportObject(toPdf ? dynamic_cast<OxObj::IObject*>(task.BatesTemplate) : nullptr);
        // Applied for each file, also after a shared recognition, because the source file and its
        // password differ from file to file.
        ApplyExportOptions(engine->GetBatchOptions()->GetExportParams(), task.FormatCode, *task.ExportSettings,
                           source.Name, source.Password);
    }
    bool recognized = true;
    if (!IsStopped(context)) {
        if (recognition == TR_Recognize) {
            recognized = RecognizeAndSynthesize(context, &splitter, task.FormatCode);
        } else if (recognition != TR_AsItIs) {
            recognized = SynthesizeSelection(context, &splitter, recognition == TR_Synthesize);
        }
    }
    if (!recognized) {
        if (single) {
            SetFailed(context);
        } else {
            AddTaskLine(context, MSG_CV_PROCESS_EXPORT_FAILED.UnicodeStr(), failureImage);
            task.FailedFiles++;
            return;
        }
    }
    if (IsStopped(context)) {
        return;
    }
    // Asked before the export creates the file; the answer decides below whether a result without
    // its Bates stamps may be removed.
    const bool resultExisted = OxObj::FileSystem::Exists(resultName);
    bool exported = ExportResult(resultName, task.FormatCode, context, &splitter);
    // A PDF that keeps its source pages as they are gets the stamps the user
    // placed drawn onto the written file; the engine draws them onto the
    // page images of the other PDF outputs itself, in the faces their
    // letters need.
    if (exported && !IsStopped(context) && task.FormatCode == OF_PdfWithText) {
        CUnicodeString stampError;
        if (!StampPlacedPdf(resultName, PlacedStampsOf(*engine, source.Pages), stampError)) {
            AddTaskLine(context, stampError, failureImage);
            exported = false;
        }
    }
    // The Bates stamps go onto the written file, numbered from the template's counter.
    if (exported && !IsStopped(context) && toPdf && task.BatesTemplate != nullptr) {
        // These stamps come after the placed ones, as both change the same written file, and they
        // are left out when the placed ones failed.
        CUnicodeString stampError;
        if (!StampBatesPdf(resultName, *task.BatesTemplate, stampError)) {
            AddTaskLine(context, stampError, failureImage);
            exported = false;
            // The written file has no numbers: a new file under the result's
            // name would pass for the numbered copy, so it goes again.
            if (!resultExisted) {
                OxObj::FileSystem::RemoveIgnoreErrors(resultName);
            }
        }
    }
    // A stop during export or stamping counts as a failure too, even if a file has been written by
    // then.
    if (!exported || IsStopped(context)) {
        if (single) {
            SetFailed(context);
        } else {
            AddTaskLine(context, MSG_CV_PROCESS_EXPORT_FAILED.UnicodeStr(), failureImage);
            task.FailedFiles++;
        }
        return;
    }
    ReportResult(task, resultName, single, context);
}

void CTaskProcessor::ReportResult(CTaskDescription& task, const CUnicodeString& result, bool single,
                                  IProcessContext* context) {
    // ResultPath ends up as the last file written, ResultPaths lists them all in order. Both are
    // filled in before any early return, so callers have them even when ReportResult is off.
    task.ResultPath = result;
    task.ResultPaths.Add(result);
    // The open word-processor document's target: the result goes to the word
    // processor, into the range when one was handed over.
    if (task.WordRange != nullptr || task.FormatCode == OF_WordDocument) {
        SendResultToWordProcessor(task, result, context);
        return;
    }
    if (!task.ReportResult) {
        return;
    }
    HTREEITEM line = AddTaskLine(context, MSG_CV_PROCESS_EXPORT_RESULT.SubstParam(result), resultImage);
    context->GetDialog()->BindItemToFile(line, result);
    // Only a lone result that some program can open is opened at once, so a run over many files
    // does not start a program for each. In the other cases the bound log line leads to the file.
    if (single && HasOpenCommand(result)) {
        OpenWithShell(result);
    } else {
        context->GetAttributes()->ModifyAttributes(0, PA_WarningLogged);
    }
}

// Tries the given range first and then SendToWordProcessor. If one of them takes the text, a line
// says so and the work is done. Otherwise the log gets a line bound to the file, and an error
// raised on the way is logged and counted as a failed file as well.
void CTaskProcessor::SendResultToWordProcessor(CTaskDescription& task, const CUnicodeString& result,
                                               IProcessContext* context) {
    CUnicodeString failure;
    try {
        bool inserted = false;
        if (task.WordRange != nullptr) {
            task.WordRange->AddRef(); // the insertion releases its own reference
            inserted = InsertIntoWordRange(result, task.WordRange);
        }
        // A successful insertion skips the second call, which would otherwise hand the same text
        // over twice.
        if (inserted || SendToWordProcessor(result) == STR_NewDocument) {
            AddTaskLine(context, MSG_CV_PROCESS_EXPORT_SENDTO.UnicodeStr(), resultImage);
            return;
        }
    } catch (OxObj::CException* exception) {
        // Fetched before the exception is deleted; a text that is not empty leads to the failure
        // branch below.
        failure = exception->GetErrorText();
        exception->Delete();
    }
    HTREEITEM line = nullptr;
    if (failure.IsEmpty()) {
        // The shell opened the file itself: it stays where the log line shows it.
        line = AddTaskLine(context, MSG_CV_PROCESS_EXPORT_RESULT.SubstParam(result), resultImage);
    } else {
        // No word processor took the text: that is a failure, and the result
        // stays as a file the log line opens, so nothing is lost.
        if (OxObj::TempFile::IsTempFile(result)) {
            OxObj::TempFile::MakePermanent(result, result);
        }
        AddTaskLine(context, failure, failureImage);
        AddTaskLine(context, MSG_CV_PROCESS_EXPORT_FAILED.UnicodeStr(), failureImage);
        line = AddTaskLine(context, MSG_CV_PROCESS_EXPORT_RESULT.SubstParam(result), resultImage);
        task.FailedFiles++;
    }
    context->GetDialog()->BindItemToFile(line, result);
    context->GetAttributes()->ModifyAttributes(0, PA_WarningLogged);
}

// Page n becomes bit n - 1, so pages 2 and 5 set the bits 1 and 4. An empty list gives an empty
// selection, which elsewhere here stands for every page, so callers should pass at least one.
void CTaskProcessor::SelectPagesOf(const OxObj::CArray<CPtr<IBatchPage>>& pages) {
    OxObj::CDynamicBitSet selection;
    for (const CPtr<IBatchPage>& page : pages) {
        selection.Set(page->GetPageNumber() - 1);
    }
    GetEngine().SetPageSelection(selection);
}

void CTaskProcessor::RecognizePages(HWND parent, const OxObj::CArray<CPtr<IBatchPage>>& pages) {
    CBusyGuard guard(*this);
    CProcessContext context(this, MSG_CV_PROCESSING_PDF_NAME.UnicodeStr(),
                            MSG_CV_PROCESSING_PDF_DESCRIPTION.UnicodeStr());
    context.Start(parent);
    // The run consists of this one stage, so its units are the total and the single step covers
    // the bar from 0 to 100.
    CProgressSplitter splitter(context.GetDialog(), CProgressSplitter::RecognizeUnits);
    SelectPagesOf(pages);
    if (!RecognizeSelection(&context, &splitter)) {
        SetFailed(&context);
    }
}

// Turns the page images while no page is current, then selects the former page by position again,
// so that it is fetched anew after the change. This happens after a failure as well.
void CTaskProcessor::RotatePages(HWND parent, const OxObj::CArray<CPtr<IBatchPage>>& pages, bool left) {
    CBusyGuard guard(*this);
    CProcessContext context(this, MSG_CV_PROCESSING_PDF_NAME.UnicodeStr(),
                            MSG_CV_PROCESSING_PDF_DESCRIPTION.UnicodeStr());
    context.Start(parent);
    CProgressSplitter splitter(context.GetDialog(), CProgressSplitter::RecognizeUnits);
    SelectPagesOf(pages);
    // Read before the release, after which there is no current page to ask about; -1 means that
    // none was shown.
    const int current = GetCurrentPageIndex();
    ReleaseCurrentPage();
    if (!ProcessPageImages(&context, &splitter, left)) {
        SetFailed(&context);
    }
    if (current != -1) {
        SelectPageByIndex(current);
    }
}

// Holds the guard but starts no process context, so the parent window is not used.
void CTaskProcessor::DeleteAreasOfPages(HWND parent, const OxObj::CArray<CPtr<IBatchPage>>& pages) {
    CBusyGuard guard(*this);
    CLongOperation operation(CUnicodeString(), true, 0);
    engine->GetPages()->RemoveAreas(pages, RAF_All);
}

// Works on the shown page without a process context or the guard. Having no current page is an
// internal error, so callers must test for one first.
void CTaskProcessor::RecognizeCurrentPage() {
    IBatchPage* page = pageSwitcher.GetCurrentPage();
    if (page == nullptr) {
        OX_INTERNAL_ERROR();
        return;
    }
    CLongOperation operation(CUnicodeString(), true, 0);
    GetEngine().RecognizePageQuietly(page);
}

void CTaskProcessor::ShowTableStructure(int block) {
    IBatchPage* page = pageSwitcher.GetCurrentPage();
    if (page == nullptr) {
        OX_INTERNAL_ERROR();
        return;
    }
    CLongOperation operation(CUnicodeString(), true, 0);
    page->ShowTableStructure(block);
}

// Puts the text of one block of the current page on the clipboard. A block without text gives
// false and leaves the clipboard as it was.
bool CTaskProcessor::CopyText(HWND, const CExportSettings& settings, int block) {
    IBatchPage* page = pageSwitcher.GetCurrentPage();
    if (page == nullptr) {
        OX_INTERNAL_ERROR();
        return false;
    }
    // The text takes the options of a text export.
    IExportParams* params = GetEngine().GetBatchOptions()->GetExportParams();
    // This writes into the same export parameters that conversions use, which is one more reason
    // why each conversion applies its own options before it starts.
    ApplyExportOptions(params, OF_ClipboardUnicodeText, settings, CUnicodeString(), OxObj::CString());
    CLongOperation operation(CUnicodeString(), true, 0);
    page->PrepareTextCopy();
    const CUnicodeString text =
            OxObj::CreateObject<IDataObjectSupport>(Engine::DataObjectSupportName)->GetAreaText(page, block, params);
    if (text.IsEmpty()) {
        return false;
    }
    Tesk::CClipboardContent content;
    content.Text = std::u16string(text.View());
    content.HasText = true;
    return Tesk::SetClipboardContent(content);
}

namespace {

// Writes the lowest byte first whatever the machine's own order: 300 (0x012C) in 4 bytes becomes
// 2C 01 00 00.
void PutLittleEndian(std::vector<unsigned char>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
    }
}

// The image as a packed device-independent bitmap of 24 bits per pixel:
// the 40-byte information header, no colour table, the rows bottom-up, each
// a multiple of 4 bytes. Pixels outside the rectangles (relative to the
// image) are white.
std::vector<unsigned char> PackedBitmapOf(Image::IImage* image, const std::vector<OxObj::CRect>& inside) {
    Image::IImageInfo* info = image->GetInfo();
    const int width = info->GetWidth();
    const int height = info->GetHeight();
    // Keeps the reader alive while the plain pointer below is in use.
    const OxObj::CPtr<Image::IImageReader> held = image->GetReader();
    auto* reader = dynamic_cast<Image::IRGBImageReader*>(held.Get());
    // An empty result tells CopyImage that there is no bitmap to offer.
    if (reader == nullptr || width <= 0 || height <= 0) {
        return {};
    }
    // Rounds the row up to whole bytes and then to a multiple of 4. A width of 5 has 120 bits,
    // which is 15 bytes, and gives 16.
    const std::uint32_t rowSize = ((static_cast<std::uint32_t>(width) * 24 + 7) / 8 + 3) & ~3u;
    // Pixels per metre of the resolution in dots per inch.
    const LONG perMetre = info->GetHorizontalResolution() * 10000 / 254;
    const CBitmapInfo header(OxObj::CSize(width, height), 24, perMetre, perMetre, true);
    std::vector<unsigned char> bytes = header.GetBlock();
    bytes.reserve(header.GetSize() + rowSize * static_cast<size_t>(height));
    for (int y = height - 1; y >= 0; --y) {
        const Image::CRGBColor* row = reader->GetRow(y);
        const size_t start = bytes.size();
        for (int x = 0; x < width; ++x) {
            // Right and bottom lie outside a rectangle: one from 0 to 10 covers the pixels 0 to 9.
            // A pixel needs only one rectangle to be shown, so overlaps make no difference.
            const bool shown = std::any_of(inside.begin(), inside.end(), [x, y](const OxObj::CRect& rect) {
                return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            });
            // A 24-bit bitmap stores blue first and red last.
            bytes.push_back(shown ? row[x].Blue : 255);
            bytes.push_back(shown ? row[x].Green : 255);
            bytes.push_back(shown ? row[x].Red : 255);
        }
        reader->ReleaseRow(y);
        // Fills the row up with zero bytes; the width of 5 grows from 15 bytes to 16.
        bytes.resize(start + rowSize, 0);
    }
    return bytes;
}

} // namespace

// Copies the marked parts of the current page as one picture. It is as large as the box around all
// the rectangles, and what lies between them turns white.
bool CTaskProcessor::CopyImage(const OxObj::CArray<OxObj::CRect>& rects) {
    CLongOperation operation(CUnicodeString(), true, 0);
    try {
        IBatchPage* page = pageSwitcher.GetCurrentPage();
        if (page == nullptr) {
            OX_INTERNAL_ERROR();
            return false;
        }
        // The colour image is preferred; the other one serves pages without it, and a page with
        // neither has nothing to copy.
        Image::IImage* image = page->GetPageImage()->GetColorImage();
        if (image == nullptr) {
            image = page->GetPageImage()->GetImage();
        }
        if (image == nullptr) {
            return false;
        }
        Image::IImageInfo* info = image->GetInfo();
        if (info->GetHorizontalResolution() != info->GetVerticalResolution()) {
            OX_INTERNAL_ERROR();
            return false;
        }
        const OxObj::CRect pageRect(0, 0, info->GetWidth(), info->GetHeight());
        // The box grows only by the parts that lie on the page. If it stays empty, no rectangle
        // touches the page and there is nothing to cut.
        OxObj::CRect bounds;
        for (const OxObj::CRect& rect : rects) {
            OxObj::CRect on;
            if (on.Intersect(rect, pageRect)) {
                bounds.Union(bounds, on);
            }
        }
        if (bounds.IsEmpty()) {
            return false;
        }
        std::vector<OxObj::CRect> inside;
        for (const OxObj::CRect& rect : rects) {
            // Moved to the corner of the box, because the cut image starts at 0, 0 again: left 120
            // with a box starting at 100 becomes 20. Parts beyond the page need no clipping, as
            // PackedBitmapOf tests only pixels of the image.
            inside.emplace_back(rect.left - bounds.left, rect.top - bounds.top, rect.right - bounds.left,
                                rect.bottom - bounds.top);
        }
        auto services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
        OxObj::CPtr<Image::IImage> cut;
        services->CropImage(cut, image, bounds);
        OxObj::CPtr<Image::IImage> colour;
        // PackedBitmapOf needs a reader of RGB rows and gives nothing without one, so the cut is
        // converted to colour first.
        services->ConvertImage(colour, cut.Get(), Image::CK_Color);
        Tesk::CClipboardContent content;
        content.PackedBitmap = PackedBitmapOf(colour.Get(), inside);
        if (content.PackedBitmap.empty()) {
            return false;
        }
        // The picture's resolution for programs of this product: {16, 0, resolution, resolution}.
        std::vector<unsigned char> imageInfo;
        // Four values of 4 bytes make 16 bytes; for a page of 300 dots per inch they are 16, 0,
        // 300 and 300.
        for (const int value : {16, 0, info->GetHorizontalResolution(), info->GetVerticalResolution()}) {
            PutLittleEndian(imageInfo, static_cast<std::uint32_t>(value), 4);
        }
        // Windows gives 0 when the name cannot be registered; the picture is then offered without
        // this extra format.
        if (::RegisterClipboardFormatW(ImageInfoClipboardFormat) != 0) {
            content.NamedFormats.emplace_back(ImageInfoClipboardFormat, std::move(imageInfo));
        }
        return Tesk::SetClipboardContent(content);
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
        return false;
    }
}

bool CTaskProcessor::OnIdle(const CUnicodeString& text) { return GetEngine().OnIdle(text); }

bool CTaskProcessor::ForwardBatchOperation51() { return GetEngine().ForwardBatchOperation51(); }

// Having no view is a normal state and gives null, while a view that is not an IOverView is an
// internal error.
IOverView* CTaskProcessor::GetOverview() {
    IOverViewBase* view = pageSwitcher.GetView();
    if (view == nullptr) {
        return nullptr;
    }
    IOverView* overview = dynamic_cast<IOverView*>(view);
    if (overview == nullptr) {
        OX_INTERNAL_ERROR();
    }
    return overview;
}

// Null clears the current page, so a caller can pass on whatever page it has without testing it.
void CTaskProcessor::ShowPage(IBatchPage* page) {
    if (page != nullptr) {
        pageSwitcher.SelectPage(page);
    } else {
        pageSwitcher.ReleaseCurrentPage();
    }
}

bool CTaskProcessor::IsCurrentPage(IBatchPage* page) {
    // The test for null matters when no page is current: GetCurrentPage then gives null too, and
    // the comparison alone would call null the current page.
    return page != nullptr && pageSwitcher.GetCurrentPage() == page;
}
