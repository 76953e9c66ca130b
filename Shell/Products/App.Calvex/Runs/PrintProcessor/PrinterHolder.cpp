/*
 * Runs one job at a time on a virtual PDF printer. CreatePrinter obtains the printer, subscribes
 * this object to its events and applies the options; the caller then starts the print and calls
 * WaitWhilePrinting. That loop pumps messages and delivers events until Invoke has recorded an
 * outcome through modifyState, or until the time limit or a stop request ends it. Then the printer
 * is released, and output of an unsaved job is removed if it was not there before. The stop flag
 * and the time limit are shared by all holders.
 */
#include "Runs/PrintProcessor/PrinterHolder.h"

#include <chrono>
#include <thread>

#include "Base/Atl/ComErrorSupport.h"
#include "Com/BStr.h"
#include "Win/CodePages.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "SharedToolset/FileLog.h"
#include "Base/Application/StartupMessages.h"
#include "Runs/PrintProcessor/XChangeSDK.h"

namespace {

// One flag for the whole process, so a stop reaches whichever holder is waiting.
bool printStop = false;

constexpr int defaultWaitLimitSeconds = 600;
int waitLimitSeconds = defaultWaitLimitSeconds;

// How long the wait sleeps between two looks at the printer when nothing else happens.
constexpr auto idlePause = std::chrono::milliseconds(10);

const OxObj::CMessage MSG_CV_PRINTER_NO_ANSWER(u"MSG_CV_PRINTER_NO_ANSWER", 1,
                                               u"The printer did not finish the job within %0 seconds.");
const OxObj::CMessage MSG_CV_PRINT_CANCELLED(u"MSG_CV_PRINT_CANCELLED", 0, u"Printing was cancelled.");

// Takes over a variant and clears it at the end of the scope, which frees the string inside even
// when an exception passes. Copying is disabled because two owners would free the same string.
class CScopedVariant {
public:
    explicit CScopedVariant(VARIANT value) : value(value) {}
    ~CScopedVariant() { VariantClear(&value); }
    CScopedVariant(const CScopedVariant&) = delete;
    CScopedVariant& operator=(const CScopedVariant&) = delete;
    const VARIANT& Get() const { return value; }

private:
    VARIANT value;
};

VARIANT Bool(bool value) { return Com::MakeVariantBool(value); }
VARIANT Int32(LONG value) { return Com::MakeVariantI4(value); }
// Differs from Int32 only in the type tag, VT_INT instead of VT_I4.
VARIANT Int(INT value) {
    VARIANT variant;
    VariantInit(&variant);
    variant.vt = VT_INT;
    variant.intVal = value;
    return variant;
}
VARIANT Text(const OxObj::CUnicodeString& text) { return Com::MakeVariantBStr(std::u16string(text.Ptr())); }
// A password's bytes (UTF-8) as the text the printer takes.
VARIANT Password(const OxObj::CString& bytes) {
    return Com::MakeVariantBStr(std::u16string(bytes.CreateUnicodeString(CP_UTF8).Ptr()));
}

void Trace(const WCHAR* text) { GetTraceLog().Write(GetTraceIndent() + text + u"\r\n"); }

} // namespace

void SetPrintStop(bool stop) { printStop = stop; }
bool IsPrintStopSet() { return printStop; }

// Zero or a negative number brings back the default of 600 seconds. A wait already running keeps
// the deadline it started with.
void CPrinterHolder::SetWaitLimit(int seconds) { waitLimitSeconds = seconds > 0 ? seconds : defaultWaitLimitSeconds; }

CWaitPrinterMessageLoop::CWaitPrinterMessageLoop(CPrinterHolder& holder, int limitSeconds)
    : holder(holder), deadline(std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds)) {}

bool CWaitPrinterMessageLoop::Continue() {
    // The steady clock is not moved by changes of the system time. The result is kept so that
    // WaitWhilePrinting can tell a timeout from the other ways out.
    expired = std::chrono::steady_clock::now() > deadline;
    if (expired || !Tesk::CMessageLoop::Continue() || holder.done) {
        return false;
    }
    // A stop ends the loop only when notSpooled is false. Until then the loop runs on, and the
    // Spooled event, which clears the flag, answers the stop with E_ABORT.
    if (IsPrintStopSet() && !holder.notSpooled) {
        return false;
    }
    return true;
}

bool CWaitPrinterMessageLoop::OnIdle(LONG idleCount) {
    Tesk::CMessageLoop::OnIdle(idleCount);
    // The pause is taken only when DeliverEvents returns false. Without it the loop would keep a
    // processor core busy for the whole print.
    if (holder.printer && !holder.printer->DeliverEvents()) {
        std::this_thread::sleep_for(idlePause);
    }
    return true; // the loop keeps looking at the printer
}

CPrinterHolder::CPrinterHolder() {
    TOOLSET_TRACE_SCOPE(u"CPrinterHolder::CPrinterHolder");
    // A stop left from an earlier job must not end this one.
    SetPrintStop(false);
    CheckComResult(Printer::CreatePrinterControl(Printer::ControlProgId, control));
    TOOLSET_TRACE_SUCCESS();
}

CPrinterHolder::~CPrinterHolder() {
    // destroy throws when the default printer cannot be restored, and an exception must not leave
    // a destructor.
    try {
        destroy();
    } catch (OxObj::CException* exception) {
        exception->Delete();
    }
    control.reset();
}

OxObj::CUnicodeString CPrinterHolder::CreatePrinter(const CPrintRequest& request, const CDocumentInfo* document) {
    TOOLSET_TRACE_SCOPE(u"CPrinterHolder::CreatePrinter");
    create();
    setDocumentOptions(request);
    if (document != nullptr) {
        setDocumentInfo(*document);
    }
    // The options are applied after the last of them is set and before the caller gets the
    // printer's name to print to.
    CheckComResult(printer->ApplyOptions(0));
    outputPath = request.OutputPath;
    // This has to be recorded before the job writes anything. A failed job that was to append to
    // an existing PDF must not lead to that file being deleted.
    outputExisted = OxObj::FileSystem::AccessFile(outputPath, 0xFF00FF00);
    const OxObj::CUnicodeString name(printer->GetName().c_str());
    TOOLSET_TRACE_SUCCESS();
    return name;
}

void CPrinterHolder::create() {
    TOOLSET_TRACE_SCOPE(u"CPrinterHolder::create");
    // The previous job has to be ended by destroy first. WaitWhilePrinting does that, so a holder
    // can be used again after it.
    if (printer) {
        OX_INTERNAL_ERROR();
    }
    state = PST_Printing;
    errorText.Empty();
    done = false;
    if (!control) {
        OX_INTERNAL_ERROR();
    }
    std::shared_ptr<Printer::IVirtualPrinter> made;
    CheckComResult(control->Printer(u"", Printer::PdfPrinterName, u"", u"", made));
    printer = made;
    // The reset comes before the first SetOption; later it would wipe out what was set.
    CheckComResult(printer->ResetOptions());
    SetOption(u"DocInfo.Enabled", Bool(true));
    SetOption(u"DocInfo.Creator", Text(MSG_CV_PROGRAM_NAME_FOR_INFO.UnicodeStr()));
    // The printer now calls Invoke on this object, which must stay alive until destroy gives the
    // cookie back.
    CheckComResult(printer->Advise(this, &cookie));
    TOOLSET_TRACE_SUCCESS();
}

void CPrinterHolder::SetOption(const WCHAR* name, const VARIANT& value) {
    // The value is owned from here on, so callers pass a freshly made variant and do not clear it
    // themselves.
    CScopedVariant owned(value);
    CheckComResult(printer->SetOption(name, owned.Get()));
}

void CPrinterHolder::setDocumentOptions(const CPrintRequest& request) {
    TOOLSET_TRACE_SCOPE(u"CPrinterHolder::setDocumentOptions");
    const bool hasOpen = !request.OpenPassword.IsEmpty();
    const bool hasPermissions = !request.PermissionsPassword.IsEmpty();
    // Without a permissions password f is 0, and the options below get their unrestricted values:
    // Printing 2, copying and content access true, Changes 4.
    const int f = hasPermissions ? request.Flags : 0;
    const int size = request.Size;
    SetOption(u"Security.Enabled", Bool(hasOpen || hasPermissions));
    SetOption(u"Security.HasUserPassword", Bool(hasOpen));
    SetOption(u"Security.UserPassword", Password(request.OpenPassword));
    SetOption(u"Security.HasOwnerPassword", Bool(hasPermissions));
    SetOption(u"Security.OwnerPassword", Password(request.PermissionsPassword));
    SetOption(u"Security.Type", Text(u"128RSA"));
    SetOption(u"Security.Perms128.Printing", Int32((f & 0x4) != 0 ? 0 : 2));
    SetOption(u"Security.Perms128.AllowCopying", Bool((f & 0x8) == 0));
    SetOption(u"Security.Perms128.ContentAccess", Bool((f & 0x1) == 0));
    // Preventing both editing and commenting gives 0, editing alone 3, commenting alone 1 and
    // neither 4. Flags of 0x5, editing and printing, therefore give Printing 0, AllowCopying true,
    // ContentAccess false and Changes 3.
    const LONG changes = (f & 0x1) != 0 ? ((f & 0x2) != 0 ? 0 : 3) : ((f & 0x2) != 0 ? 1 : 4);
    SetOption(u"Security.Perms128.Changes", Int32(changes));
    SetOption(u"Save.WhenExists", Text(request.Append ? u"Append" : u"Overwrite"));
    SetOption(u"Save.ShowSaveDialog", Bool(false));
    SetOption(u"Save.File", Text(request.OutputPath));
    SetOption(u"Save.RunApp", Bool(false));
    SetOption(u"Save.SaveType", Text(u"Save"));
    // From here size decides. PS_Compressed turns on graphics compression with JPEG quality 80,
    // PS_NotCompressed embeds all fonts at quality 100, and PS_PdfA sets this option to -1 and
    // also keeps quality 100.
    SetOption(u"General.Specification", Int(size == 2 ? -1 : 0));
    SetOption(u"Links.Enabled", Bool(true));
    SetOption(u"Fonts.EmbedProtected", Bool(true));
    SetOption(u"Fonts.EmbedAll", Bool(size == 1));
    SetOption(u"Fonts.WriteToUnicode", Bool(true));
    SetOption(u"Compression.Graphics", Bool(size == 0));
    SetOption(u"Compression.Color.Method", Int(1));
    SetOption(u"Compression.Color.JPEGQuality", Int(size == 0 ? 80 : 100));
    // Only PS_Compressed gives a method other than 0. The To and IfAbove values are sent for every
    // size.
    const INT downsample = size == 0 ? 2 : 0;
    SetOption(u"Graphics.Color.Downsample.Method", Int(downsample));
    SetOption(u"Graphics.Color.Downsample.To", Int(96));
    SetOption(u"Graphics.Color.Downsample.IfAbove", Int(128));
    SetOption(u"Graphics.Indexed.Downsample.Method", Int(downsample));
    SetOption(u"Graphics.Indexed.Downsample.To", Int(150));
    SetOption(u"Graphics.Indexed.Downsample.IfAbove", Int(150));
    SetOption(u"Graphics.MonoAndDrawings.Downsample.Method", Int(downsample));
    SetOption(u"Graphics.MonoAndDrawings.Downsample.To", Int(300));
    SetOption(u"Graphics.MonoAndDrawings.Downsample.IfAbove", Int(300));
    TOOLSET_TRACE_SUCCESS();
}

void CPrinterHolder::setDocumentInfo(const CDocumentInfo& document) {
    TOOLSET_TRACE_SCOPE(u"CPrinterHolder::setDocumentInfo");
    SetOption(u"DocInfo.Title", Text(document.Title));
    SetOption(u"DocInfo.Subject", Text(document.Subject));
    SetOption(u"DocInfo.Author", Text(document.Author));
    SetOption(u"DocInfo.Keywords", Text(document.Keywords));
    TOOLSET_TRACE_SUCCESS();
}

void CPrinterHolder::SetAsDefaultPrinter() {
    TOOLSET_TRACE_SCOPE(u"CPrinterHolder::SetAsDefaultPrinter");
    if (!printer) {
        OX_INTERNAL_ERROR();
    }
    CheckComResult(printer->SetAsDefaultPrinter());
    TOOLSET_TRACE_SUCCESS();
}

int CPrinterHolder::WaitWhilePrinting() {
    TOOLSET_TRACE_SCOPE(u"CPrinterHolder::WaitWhilePrinting");
    CWaitPrinterMessageLoop limited(*this, waitLimitSeconds);
    limited.DoMessageLoop();
    // No event has decided the job, so the reason the loop ended becomes the outcome. The timeout
    // is tested before the stop; any other end of the loop is a failure without text.
    if (!done) {
        if (limited.Expired()) {
            modifyState(PST_Failed, MSG_CV_PRINTER_NO_ANSWER.SubstParam(OxObj::UnicodeStr(waitLimitSeconds)));
        } else if (IsPrintStopSet()) {
            modifyState(PST_Failed, MSG_CV_PRINT_CANCELLED.UnicodeStr());
        } else {
            modifyState(PST_Failed, {});
        }
    }
    // The printer is released before the file is removed, because a job still running could hold
    // the file open or write it again.
    destroy();
    if (state != PST_Saved && !outputExisted && !outputPath.IsEmpty()) {
        OxObj::FileSystem::RemoveIgnoreErrors(outputPath);
    }
    TOOLSET_TRACE_SUCCESS();
    return state;
}

void CPrinterHolder::destroy() {
    if (!printer) {
        return;
    }
    TOOLSET_TRACE_SCOPE(u"CPrinterHolder::destroy");
    // The member is emptied first, so events that arrive during the teardown find no printer and a
    // second call returns at once.
    std::shared_ptr<Printer::IVirtualPrinter> ending = printer;
    printer.reset();
    ending->Unadvise(cookie);
    cookie = 0;
    // The result is checked only after the printer is gone, so a failed restore cannot leave the
    // job running.
    const HRESULT restored = ending->RestoreDefaultPrinter();
    ending.reset(); // ends a job still running
    CheckComResult(restored);
    TOOLSET_TRACE_SUCCESS();
}

// For example, a Completed event with code 0 after Saved asks for PST_Failed, but done is already
// true and the job stays saved.
void CPrinterHolder::modifyState(int newState, const OxObj::CUnicodeString& text) {
    TOOLSET_TRACE_SCOPE(u"CPrinterHolder::modifyState");
    if (!done) { // the first outcome decides the job
        state = newState;
        errorText += text;
        done = true;
    }
    TOOLSET_TRACE_SUCCESS();
}

HRESULT CPrinterHolder::Invoke(DISPID event, const std::vector<Com::CVariant>& arguments) {
    // Clears any error object left on this thread, so that the printer does not read an old error
    // as the result of this event.
    SetErrorInfo(0, nullptr);
    try {
        switch (event) {
        case Printer::EventStart:
            Trace(u"PrinterEvents :: Start");
            if (printer) {
                // The job has its printer by now, so the user's default can return early. destroy
                // restores it as well, for jobs that never start.
                printer->RestoreDefaultPrinter();
            }
            break;
        case Printer::EventSpooled:
            Trace(u"PrinterEvents :: Spooled");
            notSpooled = false;
            if (IsPrintStopSet()) {
                return E_ABORT;
            }
            break;
        case Printer::EventSaved:
            Trace(u"PrinterEvents :: Saved");
            modifyState(PST_Saved, {});
            break;
        case Printer::EventCompleted: {
            Trace(u"PrinterEvents :: Completed");
            if (arguments.size() >= 2) {
                const ULONG code = arguments.back().ulVal;
                Trace((u"PrinterEvents :: Completed code = " + OxObj::UnicodeStr(static_cast<unsigned>(code))).Ptr());
                // A code other than 0 leaves the job undecided, and the wait goes on for another
                // event. Code 0, or fewer than two arguments, goes on to the failure below.
                if (code != 0) {
                    break;
                }
            }
            // Completed without a saved file: the user closed the printer's save
            // step, a failure without text that the task windows end quietly.
            modifyState(PST_Failed, {});
            break;
        }
        case Printer::EventFailed: {
            Trace(u"PrinterEvents :: Failed");
            // The code is the last argument but one and the reason is the first: with three
            // arguments, indexes 1 and 0.
            const ULONG code = arguments.size() >= 2 ? arguments[arguments.size() - 2].ulVal : 0;
            const OxObj::CUnicodeString codeText = OxObj::UnicodeStr(static_cast<unsigned>(code));
            Trace((u"PrinterEvents :: Failed code = " + codeText).Ptr());
            // The printer's own reason ("The file … cannot be written: No space
            // left on device.") is the error as it stands, as a join's failed
            // write is; the general message with the code only where the
            // printer gives none.
            const bool reasonGiven = !arguments.empty() && arguments[0].vt == VT_BSTR &&
                                     arguments[0].bstrVal != nullptr && *arguments[0].bstrVal != 0;
            modifyState(PST_Failed, reasonGiven
                                            ? ERR_CV_TEXT_AS_GIVEN.GetText(OxObj::CUnicodeString(arguments[0].bstrVal))
                                            : MSG_CV_PRINTER_ERROR.SubstParam(codeText));
            break;
        }
        default:
            Trace((u"PrinterEvents :: Invoke " + OxObj::UnicodeStr(static_cast<int>(event))).Ptr());
            break;
        }
    } catch (OxObj::CException* exception) {
        // Exceptions must not cross into the printer that raised the event, so each handler turns
        // its exception into an HRESULT.
        return HandleComException(exception);
    } catch (const std::exception& exception) {
        return HandleStdException(exception);
    } catch (...) {
        return E_UNEXPECTED;
    }
    return S_OK;
}
