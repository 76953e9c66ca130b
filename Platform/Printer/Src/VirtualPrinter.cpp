/*
 * Prints a source file into the PDF named by the Save.File option and tells the printer's owner
 * about it through events. StartJob copies the applied options into a CJob and starts RunJob on a
 * worker thread, which renders the source, treats its pictures, waits for the answer to the
 * Spooled event and writes the output. The worker does not call the sinks itself: it queues events
 * in the job, and the owner has to call DeliverEvents, or the job stays waiting at Spooled. A
 * printer takes one job in its life, and only after ApplyOptions. The live printers, the default
 * printer and the job numbers are shared by the whole process.
 */
#include "Printer/VirtualPrinter.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "Com/BStr.h"
#include "Com/HResults.h"
#include "ImageCompression.h"
#include "QueueListener.h"
#include "PdfToolkit/PdfToolkit.h"
#include "SourceRenderer.h"
#include "ToolRunner.h"
#include "Win/TerminationCleanup.h"
#include "Win/CodePages.h"

namespace Printer {

const char16_t* const ControlProgId = u"PXCComLibZentu.CPXCControlEx.1";
const char16_t* const PdfPrinterName = u"PDF Calvex 3.0";

namespace {

// A busy machine may take the office suite minutes for one document.
constexpr int defaultTimeLimitSeconds = 300;
// Atomic because worker threads read it. A job reads it once, just before rendering, so a later
// change does not reach a rendering already begun.
std::atomic<int> toolTimeLimit{defaultTimeLimitSeconds};

// The options a printer knows, with the variant type each takes.
struct COptionType {
    const char16_t* Name;
    VARTYPE Type;
};
// SetOption demands exactly the type given here, and BoolOption, TextOption and NumberOption rely
// on that when they read a member of the variant without checking it. A new entry must therefore
// have the type its reader expects; VT_INT and VT_I4 count as different types. Names are compared
// exactly, including case.
const COptionType knownOptions[] = {
        {u"DocInfo.Enabled", VT_BOOL},
        {u"DocInfo.Creator", VT_BSTR},
        {u"DocInfo.Title", VT_BSTR},
        {u"DocInfo.Subject", VT_BSTR},
        {u"DocInfo.Author", VT_BSTR},
        {u"DocInfo.Keywords", VT_BSTR},
        {u"Security.Enabled", VT_BOOL},
        {u"Security.HasUserPassword", VT_BOOL},
        {u"Security.UserPassword", VT_BSTR},
        {u"Security.HasOwnerPassword", VT_BOOL},
        {u"Security.OwnerPassword", VT_BSTR},
        {u"Security.Type", VT_BSTR},
        {u"Security.Perms128.Printing", VT_I4},
        {u"Security.Perms128.AllowCopying", VT_BOOL},
        {u"Security.Perms128.ContentAccess", VT_BOOL},
        {u"Security.Perms128.Changes", VT_I4},
        {u"Save.WhenExists", VT_BSTR},
        {u"Save.ShowSaveDialog", VT_BOOL},
        {u"Save.File", VT_BSTR},
        {u"Save.RunApp", VT_BOOL},
        {u"Save.SaveType", VT_BSTR},
        {u"General.Specification", VT_INT},
        {u"Links.Enabled", VT_BOOL},
        {u"Fonts.EmbedProtected", VT_BOOL},
        {u"Fonts.EmbedAll", VT_BOOL},
        {u"Fonts.WriteToUnicode", VT_BOOL},
        {u"Compression.Graphics", VT_BOOL},
        {u"Compression.Color.Method", VT_INT},
        {u"Compression.Color.JPEGQuality", VT_INT},
        {u"Graphics.Color.Downsample.Method", VT_INT},
        {u"Graphics.Color.Downsample.To", VT_INT},
        {u"Graphics.Color.Downsample.IfAbove", VT_INT},
        {u"Graphics.Indexed.Downsample.Method", VT_INT},
        {u"Graphics.Indexed.Downsample.To", VT_INT},
        {u"Graphics.Indexed.Downsample.IfAbove", VT_INT},
        {u"Graphics.MonoAndDrawings.Downsample.Method", VT_INT},
        {u"Graphics.MonoAndDrawings.Downsample.To", VT_INT},
        {u"Graphics.MonoAndDrawings.Downsample.IfAbove", VT_INT},
};

const COptionType* FindOption(const std::u16string& name) {
    for (const COptionType& option : knownOptions) {
        if (name == option.Name) {
            return &option;
        }
    }
    return nullptr;
}

using COptions = std::map<std::u16string, Com::CVariant>;

// The fallback serves only an option that was not set. A VARIANT's true is -1, so the value is
// compared with 0 and not with 1.
bool BoolOption(const COptions& options, const char16_t* name, bool fallback = false) {
    auto found = options.find(name);
    return found == options.end() ? fallback : found->second.boolVal != 0;
}
// An unset option and a null string both read as empty, so callers cannot tell them apart. The
// text ends at its first zero character.
std::u16string TextOption(const COptions& options, const char16_t* name) {
    auto found = options.find(name);
    return found == options.end() || found->second.bstrVal == nullptr ? std::u16string()
                                                                      : std::u16string(found->second.bstrVal);
}
LONG NumberOption(const COptions& options, const char16_t* name, LONG fallback) {
    auto found = options.find(name);
    if (found == options.end()) {
        return fallback;
    }
    // The two integer types lie in different members of the variant. Whatever is not VT_INT is
    // read as VT_I4, so this must be called only for options of these two types.
    return found->second.vt == VT_INT ? found->second.intVal : found->second.lVal;
}

// One event waiting for the owner's thread; Spooled waits for its answer.
struct CEvent {
    DISPID Id;
    std::vector<Com::CVariant> Arguments;
    // Null for events whose sender does not wait. Shared, because the worker may give up waiting
    // while the owner's thread still holds the event and answers it later.
    std::shared_ptr<std::promise<HRESULT>> Answer;
};

// What a job and its printer share: the job outlives a printer that goes
// away meanwhile only long enough to see the stop.
struct CJob {
    // Guards Events only. Options, Source and Id are filled in before the worker starts and only
    // read afterwards, and Stop is atomic.
    std::mutex Lock;
    std::deque<CEvent> Events;
    std::atomic<bool> Stop{false};
    COptions Options;
    std::string Source;
    LONG Id = 0;
};

Com::CVariant Text(const std::u16string& text) {
    VARIANT value = Com::MakeVariantBStr(text);
    Com::CVariant owned(value);
    // This frees the string of the temporary variant, so the returned CVariant has to hold a copy
    // of its own.
    VariantClear(&value);
    return owned;
}
Com::CVariant Number(LONG number) {
    VARIANT value = Com::MakeVariantI4(number);
    return Com::CVariant(value);
}
Com::CVariant Unsigned(ULONG number) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_UI4;
    value.ulVal = number;
    return Com::CVariant(value);
}

// Queues the event without waking anyone: it lies there until the owner next calls DeliverEvents.
// The lock is held just for the insertion.
void Post(CJob& job, DISPID id, std::vector<Com::CVariant> arguments) {
    std::lock_guard<std::mutex> guard(job.Lock);
    job.Events.push_back(CEvent{id, std::move(arguments), nullptr});
}

// Posts the event and waits for the sinks' answer (S_OK when the printer went away).
HRESULT PostAndWait(CJob& job, DISPID id, std::vector<Com::CVariant> arguments) {
    auto answer = std::make_shared<std::promise<HRESULT>>();
    std::future<HRESULT> result = answer->get_future();
    {
        std::lock_guard<std::mutex> guard(job.Lock);
        job.Events.push_back(CEvent{id, std::move(arguments), answer});
    }
    // The wait looks at Stop every 50 ms, so it ends with E_ABORT when the printer is being
    // destroyed, even for an event that nobody delivers any more.
    while (result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (job.Stop.load()) {
            return E_ABORT;
        }
    }
    return result.get();
}

std::u16string UserName() {
    const passwd* entry = getpwuid(getuid());
    if (entry == nullptr) {
        return {};
    }
    std::string name = entry->pw_gecos != nullptr ? entry->pw_gecos : "";
    // The full-name field may hold further details after commas: "Front Desk,Room 4" gives "Front
    // Desk". Without a comma the whole field is kept, and an empty one falls back to the login
    // name below.
    name = name.substr(0, name.find(','));
    if (name.empty() && entry->pw_name != nullptr) {
        name = entry->pw_name;
    }
    return Win::Utf8ToUtf16(name);
}

// The permission mask of the 128-bit options.
std::uint32_t PermissionMask(const COptions& options) {
    std::uint32_t mask = 0;
    // Unset options take the widest choice: printing 2, changes 4, copying and content access
    // allowed. A number outside the cases, such as 0, grants nothing of its group.
    switch (NumberOption(options, u"Security.Perms128.Printing", 2)) {
    case 1:
        mask |= PXCP_PermPrint;
        break;
    case 2:
        mask |= PXCP_PermPrint | PXCP_PermPrintHigh;
        break;
    default:
        break;
    }
    if (BoolOption(options, u"Security.Perms128.AllowCopying", true)) {
        mask |= PXCP_PermExtract;
    }
    if (BoolOption(options, u"Security.Perms128.ContentAccess", true)) {
        mask |= PXCP_PermAccessibility;
    }
    // The numbers are choices and not rising levels: 2 allows filling forms but not the assembling
    // that 1 allows, while 3 includes what 2 allows. With printing 1, changes 2 and both other
    // options off, the mask is PXCP_PermPrint | PXCP_PermFillForms.
    switch (NumberOption(options, u"Security.Perms128.Changes", 4)) {
    case 1:
        mask |= PXCP_PermAssemble;
        break;
    case 2:
        mask |= PXCP_PermFillForms;
        break;
    case 3:
        mask |= PXCP_PermAnnotate | PXCP_PermFillForms;
        break;
    case 4:
        mask |= PXCP_PermModify | PXCP_PermAnnotate | PXCP_PermFillForms | PXCP_PermAssemble;
        break;
    default:
        break;
    }
    return mask;
}

// A toolkit document ended with the scope.
struct CToolkitDocument {
    // A failed creation leaves created false, so the destructor deletes nothing; users have to
    // test created or the result of their next call.
    CToolkitDocument() { created = PXCp_CreateDocument(&handle) >= 0; }
    ~CToolkitDocument() {
        if (created) {
            PXCp_Delete(handle);
        }
    }
    // A copy would delete the same handle a second time.
    CToolkitDocument(const CToolkitDocument&) = delete;
    CToolkitDocument& operator=(const CToolkitDocument&) = delete;
    PXCPDocument handle = 0;
    bool created = false;
};

// The picture settings of the job's options; unset options change nothing.
Detail::CImageSettings ImageSettings(const COptions& options) {
    Detail::CImageSettings settings;
    settings.Compress = BoolOption(options, u"Compression.Graphics", false);
    settings.ColorMethod = NumberOption(options, u"Compression.Color.Method", Detail::CC_Jpeg);
    settings.JpegQuality = NumberOption(options, u"Compression.Color.JPEGQuality", 100);
    // Builds the three option names of one kind of picture: "Color" leads to
    // "Graphics.Color.Downsample.Method" and its To and IfAbove neighbours. The kinds passed below
    // must match the names in knownOptions, or the fallbacks are used without any error.
    const auto resampling = [&](const std::u16string& kind) {
        const std::u16string prefix = u"Graphics." + kind + u".Downsample.";
        return Detail::CResampling{NumberOption(options, (prefix + u"Method").c_str(), Detail::RM_None),
                                   NumberOption(options, (prefix + u"To").c_str(), 0),
                                   NumberOption(options, (prefix + u"IfAbove").c_str(), 0)};
    };
    settings.Color = resampling(u"Color");
    settings.Indexed = resampling(u"Indexed");
    settings.Mono = resampling(u"MonoAndDrawings");
    return settings;
}

struct CFinishResult {
    ULONG Failure = JF_None;
    std::string Text;
};

// The spool file with the job's options into the output file.
CFinishResult Finish(const CJob& job, const std::string& spool) {
    const COptions& options = job.Options;
    // Checked before the documents are opened. SetOption and ApplyOptions do not insist on an
    // output file, so a missing one first shows here, after rendering.
    const std::u16string output = TextOption(options, u"Save.File");
    if (output.empty()) {
        return {JF_BadOptions, "No output file was given to the printer."};
    }
    CToolkitDocument printed;
    if (!printed.created || PXCp_ReadDocumentW(printed.handle, Win::Utf8ToUtf16(spool).c_str(), 0) < 0) {
        return {JF_ConversionFailed, "The printed pages cannot be read back (a protected PDF file cannot be printed)."};
    }
    std::error_code error;
    // Appending needs both the exact word "Append" and a file that is already there; otherwise the
    // printed document is written on its own. The error argument makes a failed look-up count as
    // "not there" instead of throwing.
    const bool append = TextOption(options, u"Save.WhenExists") == u"Append" &&
                        std::filesystem::exists(Win::Utf16ToUtf8(output), error);
    CToolkitDocument existing;
    // From here on, result is the document that gets written: the printed one, or the existing one
    // once the pages were added to it. Both are deleted at the end of the function, so the handle
    // must not leave it.
    PXCPDocument result = printed.handle;
    if (append) {
        const PXCPResult read = PXCp_ReadDocumentW(existing.handle, output.c_str(), 0);
        // Asked before the general failure below, so that the user learns that a password is the
        // cause.
        if (read == PS_ERR_DocEncrypted) {
            return {JF_WriteFailed, "The existing file " + Win::Utf16ToUtf8(output) +
                                            " is protected by a password; the pages cannot be appended to it."};
        }
        std::int32_t count = 0;
        if (read < 0 || PXCp_GetPagesCount(printed.handle, &count) < 0 || count < 1) {
            return {JF_WriteFailed, "The pages cannot be appended to " + Win::Utf16ToUtf8(output) + "."};
        }
        // Pages are numbered from 0, so 5 printed pages are the range 0 to 4. The test above keeps
        // out a count of 0, which would give a range ending at -1.
        const PXCPPageRange range{0, count - 1, -1, 0};
        if (PXCp_InsertPagesTo(printed.handle, existing.handle, &range, 1, 0) < 0) {
            return {JF_WriteFailed, "The pages cannot be appended to " + Win::Utf16ToUtf8(output) + "."};
        }
        result = existing.handle;
    }
    // When appending, these values go into the existing file's information. An empty value is
    // skipped, so it does not erase what the document already has.
    if (BoolOption(options, u"DocInfo.Enabled", false)) {
        for (const char16_t* name : {u"Creator", u"Title", u"Subject", u"Author", u"Keywords"}) {
            const std::u16string value = TextOption(options, (std::u16string(u"DocInfo.") + name).c_str());
            if (!value.empty()) {
                PXCp_SetDocumentInfo(result, name, value.c_str());
            }
        }
    }
    // Runs after the options were applied, so it fills only what both the options and the source
    // left empty: a source "/docs/report.docx" without a title gets "report.docx". An existing
    // file that was appended to keeps its title and author.
    if (!append) {
        // As a printer names a job: by its document, and by the user who printed it.
        std::u16string title;
        PXCp_GetDocumentInfo(result, u"Title", title);
        if (title.empty()) {
            const std::u16string name = Win::Utf8ToUtf16(std::filesystem::path(job.Source).filename().string());
            PXCp_SetDocumentInfo(result, u"Title", name.c_str());
        }
        std::u16string author;
        PXCp_GetDocumentInfo(result, u"Author", author);
        if (author.empty()) {
            PXCp_SetDocumentInfo(result, u"Author", UserName().c_str());
        }
    }
    const bool secured = BoolOption(options, u"Security.Enabled", false);
    // A password counts only when its Has... option is on as well; a password set without it is
    // ignored.
    const std::string open = BoolOption(options, u"Security.HasUserPassword")
                                     ? Win::Utf16ToUtf8(TextOption(options, u"Security.UserPassword"))
                                     : "";
    const std::string owner = BoolOption(options, u"Security.HasOwnerPassword")
                                      ? Win::Utf16ToUtf8(TextOption(options, u"Security.OwnerPassword"))
                                      : "";
    // Security needs the Enabled option and at least one password that is not empty: with Enabled
    // on and both empty, the call is made with false. The permissions are set in either case.
    if (PXCp_EnableSecurity(result, secured && (!open.empty() || !owner.empty()), open.c_str(), owner.c_str()) < 0 ||
        PXCp_SetPermissions(result, 128, PermissionMask(options)) < 0) {
        return {JF_BadOptions, "The passwords cannot be written into a PDF file (at most 127 bytes of UTF-8 text)."};
    }
    // The reason is fetched directly after the failed write, before another toolkit call is made;
    // without one, a general text names the output file.
    if (PXCp_WriteDocumentW(result, output.c_str(), 2, 1) < 0) {
        const std::string reason = PdfToolkit::LastWriteError();
        return {JF_WriteFailed,
                "The file " + (reason.empty() ? Win::Utf16ToUtf8(output) + " cannot be written" : reason) + "."};
    }
    return {};
}

// A private folder for the job's spool file and tool profiles, removed with the job.
class CJobFolder {
public:
    CJobFolder() {
        std::error_code error;
        // mkdtemp replaces the X's in place with a unique ending, so the pattern must be a
        // writable string. The folder is open to the current user only. If it cannot be made, path
        // stays empty, which users of this class have to test.
        std::string pattern = std::filesystem::temp_directory_path(error).string() + "/calvex-print.XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
            removeOnStop.Watch(Win::CTerminationCleanup::TK_Folder, path);
        }
    }
    // The body runs before removeOnStop is destroyed, so the folder is still being watched while
    // it is removed. Errors go into the error argument, as a destructor must not throw.
    ~CJobFolder() {
        if (!path.empty()) {
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
    }
    CJobFolder(const CJobFolder&) = delete;
    CJobFolder& operator=(const CJobFolder&) = delete;
    std::string path;

private:
    Win::CTerminationCleanup removeOnStop;
};

// Sends the two closing events of a failed job, the reason first and then the completion with the
// same code. The caller must return right after it, or a job would report its completion twice.
void Fail(CJob& job, ULONG code, const std::string& text) {
    Post(job, EventFailed, {Text(Win::Utf8ToUtf16(text)), Unsigned(code), Number(job.Id)});
    Post(job, EventCompleted, {Number(job.Id), Unsigned(code)});
}

// Runs on the worker thread. Whichever way it ends, Start is its first event and one Completed its
// last, so an owner can rely on Completed to know that nothing more follows.
void RunJob(const std::shared_ptr<CJob>& job) {
    Post(*job, EventStart, {Number(job->Id)});
    // Must live until the function returns: the spool file and the compressed copy lie in it, and
    // Finish still reads one of them.
    CJobFolder folder;
    if (folder.path.empty()) {
        Fail(*job, JF_WriteFailed, "No temporary folder can be made for the print job.");
        return;
    }
    Detail::CRenderRequest request;
    request.Source = job->Source;
    request.SpoolFile = folder.path + "/spool.pdf";
    request.WorkFolder = folder.path;
    request.PdfA = NumberOption(job->Options, u"General.Specification", 0) == -1;
    request.TimeLimitSeconds = toolTimeLimit.load();
    const Detail::CRenderResult rendered = Detail::RenderSource(request, job->Stop);
    if (rendered.Failure != JF_None) {
        Fail(*job, rendered.Failure, rendered.Text);
        return;
    }
    const Detail::CImageSettings pictures = ImageSettings(job->Options);
    if (pictures.ChangesAnything()) {
        const std::string compressed = folder.path + "/compressed.pdf";
        std::string error;
        if (!Detail::ApplyImageSettings(request.SpoolFile, compressed, pictures, error)) {
            Fail(*job, JF_ConversionFailed, error);
            return;
        }
        // Finish must read the treated copy from here on. The pictures are not written back over
        // the spool file, since it is the input of that step.
        request.SpoolFile = compressed;
    }
    // Holds the job until the sinks have seen Spooled. Only E_ABORT, whether from a sink or from a
    // printer going away, abandons the job; another failure code from a sink lets it go on. Stop
    // is tested once more because it may have been set after the answer came. Options that a sink
    // sets now do not reach this job, which works on its own copy.
    if (PostAndWait(*job, EventSpooled, {Number(job->Id)}) == E_ABORT || job->Stop.load()) {
        Post(*job, EventCompleted, {Number(job->Id), Unsigned(JF_Abandoned)});
        return;
    }
    const CFinishResult finished = Finish(*job, request.SpoolFile);
    if (finished.Failure != JF_None) {
        Fail(*job, finished.Failure, finished.Text);
        return;
    }
    Post(*job, EventSaved, {Text(TextOption(job->Options, u"Save.File")), Number(job->Id)});
    Post(*job, EventCompleted, {Number(job->Id), Unsigned(JF_None)});
}

class CPrinter;

// The printers alive in the process and the default printer.
struct CPrinters {
    std::mutex Lock;
    // Weak, so that the list does not keep a printer alive after its owner has let it go.
    std::vector<std::weak_ptr<CPrinter>> Live;
    std::u16string DefaultName;
    std::u16string PreviousDefault;
    // Only compared, not followed. The destructor clears it through RestoreDefaultPrinter, so a
    // later printer at the same address is not taken for this one.
    const CPrinter* DefaultSetBy = nullptr;
    LONG LastJob = 0;
};
CPrinters& Printers() {
    static CPrinters printers;
    return printers;
}

class CPrinter : public IVirtualPrinter, public std::enable_shared_from_this<CPrinter> {
public:
    explicit CPrinter(std::u16string name) : name(std::move(name)) {}
    ~CPrinter() override {
        // Stop is set first, so that a wait which begins after the queue was emptied still ends by
        // its own polling. The waits already queued are answered with E_ABORT at once, and events
        // not yet delivered are dropped. The join then lasts until the worker has noticed the
        // stop, which can take as long as its present step. The thread has to be joined, since
        // destroying a joinable std::thread ends the process.
        const std::shared_ptr<CJob> running = CurrentJob();
        if (running) {
            running->Stop = true;
            std::lock_guard<std::mutex> guard(running->Lock);
            for (CEvent& event : running->Events) {
                if (event.Answer) {
                    event.Answer->set_value(E_ABORT);
                }
            }
            running->Events.clear();
        }
        if (worker.joinable()) {
            worker.join();
        }
        RestoreDefaultPrinter();
    }

    std::u16string GetName() const override { return name; }

    HRESULT SetOption(const std::u16string& option, const VARIANT& value) override {
        const COptionType* known = FindOption(option);
        // An unknown name and a wrong type give the same error; values are not converted, so a
        // VT_I4 for a VT_INT option is refused.
        if (known == nullptr || value.vt != known->Type) {
            return E_INVALIDARG;
        }
        pending[option] = Com::CVariant(value);
        return S_OK;
    }
    HRESULT ResetOptions() override {
        pending.clear();
        return S_OK;
    }
    HRESULT ApplyOptions(LONG) override {
        {
            // The listener's thread may read the applied options through StartJob. The lock ends
            // with this block, before the listener is started, because its callback leads to
            // CanTakeJob and StartJob, which take the same lock.
            std::lock_guard<std::mutex> guard(jobLock);
            // Replaces the whole applied set, so options removed by ResetOptions disappear too. A
            // job already started keeps the copy it was given.
            applied = pending;
            hasApplied = true;
        }
        // A job printed on the printer queue meanwhile becomes a waiting printer's job.
        Detail::CQueueListener::Start(
                [](const std::string& file) { return PrintTo(Win::Utf8ToUtf16(file), PdfPrinterName) == S_OK; });
        return S_OK;
    }
    HRESULT SetAsDefaultPrinter() override {
        CPrinters& printers = Printers();
        std::lock_guard<std::mutex> guard(printers.Lock);
        // A second call by the same printer must not store its own name as the previous one, or
        // restoring would bring back that name. Only one step is remembered: if another printer
        // takes over, the first one's restore gives S_FALSE and changes nothing.
        if (printers.DefaultSetBy != this) {
            printers.PreviousDefault = printers.DefaultName;
        }
        printers.DefaultName = name;
        printers.DefaultSetBy = this;
        return S_OK;
    }
    HRESULT RestoreDefaultPrinter() override {
        CPrinters& printers = Printers();
        std::lock_guard<std::mutex> guard(printers.Lock);
        if (printers.DefaultSetBy != this) {
            return S_FALSE;
        }
        printers.DefaultName = printers.PreviousDefault;
        printers.DefaultSetBy = nullptr;
        return S_OK;
    }
    HRESULT Advise(IPrinterEvents* sink, DWORD* cookie) override {
        if (sink == nullptr || cookie == nullptr) {
            return E_POINTER;
        }
        *cookie = ++lastCookie;
        // The sink is kept as a plain pointer and is not owned, so it has to be unadvised before
        // it is destroyed. Cookies count up from 1.
        sinks[*cookie] = sink;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override { return sinks.erase(cookie) == 1 ? S_OK : CONNECT_E_NOCONNECTION; }

    bool DeliverEvents() override {
        const std::shared_ptr<CJob> current = CurrentJob();
        if (!current) {
            return false;
        }
        std::deque<CEvent> events;
        {
            // Takes the whole queue in one step and lets the lock go before a sink is called, so
            // that the worker can go on posting meanwhile. Events posted during the delivery wait
            // for the next call.
            std::lock_guard<std::mutex> guard(current->Lock);
            events.swap(current->Events);
        }
        for (CEvent& event : events) {
            HRESULT answer = S_OK;
            // A copy, because a sink may advise or unadvise while it is called, which would upset
            // a loop over sinks itself. A sink added now gets its first call with the next event.
            const std::map<DWORD, IPrinterEvents*> current = sinks;
            for (const auto& [cookie, sink] : current) {
                if (sinks.count(cookie) == 0) {
                    continue; // unadvised by an earlier sink of this event
                }
                const HRESULT result = sink->Invoke(event.Id, event.Arguments);
                // The first failure becomes the answer, but the remaining sinks are still called.
                if (FAILED(result) && SUCCEEDED(answer)) {
                    answer = result;
                }
            }
            // Wakes the worker in PostAndWait. Without sinks the answer is S_OK, so the job goes
            // on; the event still has to be delivered for that.
            if (event.Answer) {
                event.Answer->set_value(answer);
            }
        }
        return !events.empty();
    }

    bool IsBusy() const override {
        std::lock_guard<std::mutex> guard(jobLock);
        // A thread stays joinable after its function has ended, so the flag is needed to see the
        // end. The last events may still be queued when this turns false, so the owner should
        // deliver once more before letting the printer go.
        return worker.joinable() && !finished->load();
    }

    // A job may come from the queue's listener thread while the owner's
    // thread delivers events.
    HRESULT StartJob(const std::u16string& file) {
        // Held to the end, so that of two threads starting a job at once only one gets the
        // printer; the other finds job set.
        std::lock_guard<std::mutex> guard(jobLock);
        if (!hasApplied || job) {
            return E_UNEXPECTED; // options not applied, or the printer has had its job
        }
        job = std::make_shared<CJob>();
        job->Options = applied;
        std::error_code error;
        // A relative path is resolved here, against the working directory at the time of the call
        // and not at the time the worker opens the file.
        job->Source = std::filesystem::absolute(Win::Utf16ToUtf8(file), error).string();
        {
            CPrinters& printers = Printers();
            std::lock_guard<std::mutex> guard(printers.Lock);
            job->Id = ++printers.LastJob;
        }
        // The thread gets shared pointers of its own and not the printer, so RunJob works without
        // touching the printer's members.
        std::shared_ptr<CJob> running = job;
        std::shared_ptr<std::atomic<bool>> done = finished;
        worker = std::thread([running, done] {
            RunJob(running);
            *done = true;
        });
        return S_OK;
    }

    bool CanTakeJob() const {
        std::lock_guard<std::mutex> guard(jobLock);
        return hasApplied && !job;
    }

private:
    std::u16string name;
    COptions pending;
    COptions applied;
    bool hasApplied = false;
    std::map<DWORD, IPrinterEvents*> sinks;
    DWORD lastCookie = 0;
    std::shared_ptr<CJob> CurrentJob() const {
        // The pointer is copied under the lock; the copy keeps the job alive for the caller after
        // the lock is released.
        std::lock_guard<std::mutex> guard(jobLock);
        return job;
    }

    mutable std::mutex jobLock;
    std::shared_ptr<CJob> job;
    // Set by the worker as its very last step. It is shared with the thread, which therefore need
    // not reach into the printer to set it.
    std::shared_ptr<std::atomic<bool>> finished = std::make_shared<std::atomic<bool>>(false);
    std::thread worker;
};

// The newest printer of the name that can take a job.
std::shared_ptr<CPrinter> FindPrinter(const std::u16string& name) {
    CPrinters& printers = Printers();
    std::lock_guard<std::mutex> guard(printers.Lock);
    for (auto it = printers.Live.rbegin(); it != printers.Live.rend(); ++it) {
        std::shared_ptr<CPrinter> printer = it->lock();
        // The answer holds only for the moment: another thread may start a job on this printer
        // before the caller does, so StartJob tests the same conditions again.
        if (printer && printer->GetName() == name && printer->CanTakeJob()) {
            return printer;
        }
    }
    return nullptr;
}

class CPrinterControl : public IPrinterControl {
public:
    HRESULT Printer(const std::u16string& server, const std::u16string& printerName, const std::u16string&,
                    const std::u16string&, std::shared_ptr<IVirtualPrinter>& printer) override {
        // Only a local printer with exactly this name exists; a server name of any kind is
        // refused. On refusal the caller's pointer is left as it was.
        if (!server.empty() || printerName != PdfPrinterName) {
            return HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME);
        }
        auto made = std::make_shared<CPrinter>(printerName);
        CPrinters& printers = Printers();
        {
            std::lock_guard<std::mutex> guard(printers.Lock);
            // Printers that are gone are dropped from the list whenever a new one is made, so it
            // does not grow with each printer ever used.
            std::erase_if(printers.Live, [](const std::weak_ptr<CPrinter>& p) { return p.expired(); });
            printers.Live.push_back(made);
        }
        printer = made;
        return S_OK;
    }
};

} // namespace

HRESULT CreatePrinterControl(const char16_t* progId, std::shared_ptr<IPrinterControl>& control) {
    // The identifier is compared exactly, including case; null is refused like an unknown one, and
    // control is left unchanged.
    if (progId == nullptr || std::u16string(progId) != ControlProgId) {
        return REGDB_E_CLASSNOTREG;
    }
    control = std::make_shared<CPrinterControl>();
    return S_OK;
}

HRESULT PrintTo(const std::u16string& file, const std::u16string& printerName) {
    std::shared_ptr<CPrinter> printer = FindPrinter(printerName);
    // The same error stands for an unknown name and for a printer that exists but has not applied
    // its options or has already had its job.
    if (!printer) {
        return HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME);
    }
    return printer->StartJob(file);
}

HRESULT PrintOnDefaultPrinter(const std::u16string& file) {
    // The name is the one set by SetAsDefaultPrinter in this process. It is fetched by a call that
    // releases the printers' lock before PrintTo takes it again, as a std::mutex must not be
    // locked twice by one thread.
    const std::u16string name = GetDefaultPrinterName();
    if (name.empty()) {
        return HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME);
    }
    return PrintTo(file, name);
}

HRESULT PrintDocument(IVirtualPrinter* printer, const std::u16string& file) {
    // Starts the job on this very printer without a search by name. A null pointer passes through
    // the cast as null, so it is refused like a foreign implementation.
    auto* ours = dynamic_cast<CPrinter*>(printer);
    if (ours == nullptr) {
        return E_INVALIDARG;
    }
    return ours->StartJob(file);
}

std::u16string GetDefaultPrinterName() {
    CPrinters& printers = Printers();
    std::lock_guard<std::mutex> guard(printers.Lock);
    return printers.DefaultName;
}

// Works on the caller's thread and returns when the conversion has ended; there are no events. The
// result goes straight to target, and the folder serves only as the work folder. The source is
// passed on as it is, so the caller must give the absolute path that CRenderRequest asks for.
HRESULT ConvertDocument(const std::u16string& source, const std::string& format, const std::u16string& target,
                        std::u16string& errorText) {
    CJobFolder folder;
    if (folder.path.empty()) {
        errorText = u"No temporary folder can be made for the conversion.";
        return E_FAIL;
    }
    Detail::CRenderRequest request;
    request.Source = Win::Utf16ToUtf8(source);
    request.SpoolFile = Win::Utf16ToUtf8(target);
    request.WorkFolder = folder.path;
    request.OfficeFormat = format;
    request.TimeLimitSeconds = toolTimeLimit.load();
    // Nothing sets this flag, so unlike a print job the conversion cannot be stopped from outside.
    const std::atomic<bool> stop{false};
    const Detail::CRenderResult converted = Detail::ConvertDocument(request, stop);
    if (converted.Failure != JF_None) {
        errorText = Win::Utf8ToUtf16(converted.Text);
        return E_FAIL;
    }
    // Cleared on success, so that a message from an earlier call does not stay in the caller's
    // string.
    errorText.clear();
    return S_OK;
}

// Zero or a negative number brings back the default of 300 seconds.
void SetToolTimeLimit(int seconds) { toolTimeLimit = seconds > 0 ? seconds : defaultTimeLimitSeconds; }

// Holds for the whole process, for jobs and conversions alike. An empty text makes FindTool use
// PATH again.
void SetToolSearchPath(const std::string& folders) { Detail::SetSearchPath(folders); }

} // namespace Printer
