/*
 * Prints one source file to PDF by the route its type calls for. Process joins a PDF source
 * directly; otherwise it uses the office document handed to it or picks a route through
 * ClassifyPrintableFile: an office program driven over COM, the shell's print-to command or a
 * browser window. The office routes meet in printThroughAddin, which passes document and printer
 * to the add-in. The printing routes then block in CPrinterHolder::WaitWhilePrinting and copy its
 * text to errorText. COM and check exceptions thrown on the way become text and a false result in
 * Process. Only the presentation program is kept between calls, in presentationApp.
 */
#include "Runs/PrintProcessor/PrintProcessor.h"

#include <chrono>
#include <thread>

#include "Base/Atl/ComErrorSupport.h"
#include "Base/Support/FileAssociations.h"
#include "Com/Registration.h"
#include "Runs/PrintProcessor/HTMLPrintWindow.h"
#include "Runs/PrintProcessor/MergeHolder.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Module.h"
#include "OxObj/RegistryKey.h"
#include "Runs/PrintProcessor/PrinterHolder.h"
#include "SharedToolset/FileLog.h"
#include "Shell/ShellExecute.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/StartupSettings.h"
#include "Office/OfficeHost.h"
#include "Office/OfficeInterfaces.h"
#include "SharedToolset/ComSupport.h"
#include "SharedToolset/DispatchCalls.h"
#include "Win/Registry.h"
#include "Win/Threads.h"

using OxObj::CUnicodeString;
using namespace DispatchCalls;
using Office::IID_COMAddIns;
using Office::IID_ICalvex3Addin;

namespace {

// The file types GetPrintToClass accepts. An extension missing here gets no print-to class, so
// ClassifyPrintableFile rejects it, whatever the registry holds.
const WCHAR* const printableExtensions[] = {u".txt", u".doc",  u".docx", u".rtf",  u".xls", u".xlsx",
                                            u".ppt", u".pptx", u".htm",  u".html", u".vsd"};
// Indexed by TPrintableKind, so the order must follow PK_WordProcessor (0) to PK_Diagram (3). The
// later kinds have no entry and must not be used as an index.
const WCHAR* const applicationIds[] = {u"Word.Application", u"Excel.Application", u"PowerPoint.Application",
                                       u"Visio.InvisibleApp"};

bool IsExtension(const CUnicodeString& extension, const WCHAR* const* names, int count) {
    for (int i = 0; i < count; i++) {
        if (extension.CompareNoCase(names[i]) == 0) {
            return true;
        }
    }
    return false;
}

// Looks only for a class id behind the program id. Nothing is started, so a registered program can
// still fail later in CreateOfficeProgram.
bool IsRegistered(const WCHAR* progId) {
    CLSID clsid{};
    return SUCCEEDED(CLSIDFromProgID(progId, &clsid));
}

void TraceLine(const CUnicodeString& text) { GetTraceLog().Write(text + u"\r\n"); }

// An object the office program must give; none is an internal error.
Com::CComPtr<IDispatch> ObjectResult(const Com::CVariant& value) {
    if (value.vt != VT_DISPATCH || value.pdispVal == nullptr) {
        OX_INTERNAL_ERROR();
    }
    // The smart pointer holds its own reference, so the object outlives the variant it came in,
    // which is often a temporary of the calling expression.
    return Com::CComPtr<IDispatch>(value.pdispVal);
}

Com::CComPtr<IDispatch> GetObjectOf(IDispatch* object, const WCHAR* name) { return ObjectResult(Get(object, name)); }

// A new instance of the office program, as a local server.
Com::CComPtr<IDispatch> CreateOfficeProgram(const WCHAR* progId) {
    CLSID clsid{};
    // One hr serves both steps: an unregistered program id skips the creation, and its code is the
    // one thrown below. A caller therefore gets a usable object or an exception, not null.
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    Com::CComPtr<IDispatch> application;
    if (SUCCEEDED(hr)) {
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&application));
    }
    if (FAILED(hr)) {
        ThrowComErrorWithInfo(hr);
    }
    return application;
}

// The value of the named entry of a document-properties collection; empty when none.
CUnicodeString FindDocumentProperty(IDispatch* properties, const WCHAR* name) {
    // A COM failure anywhere in the search, including a Value that cannot be read, ends it with
    // the empty result. Document properties are optional and must not stop a print.
    try {
        const LONG count = LongOf(Get(properties, u"Count"));
        // Office collections count from 1, so the last valid index is count itself.
        for (LONG i = 1; i <= count; i++) {
            Com::CVariant item = Call(properties, u"Item", {Com::MakeVariantI4(i)});
            if (item.vt == VT_DISPATCH && item.pdispVal != nullptr &&
                TextOf(Get(item.pdispVal, u"Name")).Compare(name) == 0) {
                return TextOf(Get(item.pdispVal, u"Value"));
            }
        }
    } catch (OxObj::CCOMException* exception) {
        exception->Delete();
    }
    return {};
}

} // namespace

CPrintProcessor::CPrintProcessor() {
    // Only a log that this object managed to open is marked as its own. One that was open before
    // stays open when the destructor runs.
    if (!IsTraceLogOpen()) {
        OpenTraceLog(GetTraceLogPath());
        openedLog = IsTraceLogOpen();
    }
}

CPrintProcessor::~CPrintProcessor() {
    ReleasePresentationApp();
    if (openedLog) {
        CloseTraceLog();
    }
}

void CPrintProcessor::ReleasePresentationApp() {
    if (presentationApp != nullptr) {
        // The result of Quit is dropped because the destructor comes through here too and the
        // reference has to be released in either case. Clearing the pointer makes a second call do
        // nothing.
        Com::InvokeByName(presentationApp, u"Quit", DISPATCH_METHOD, {}, nullptr);
        presentationApp->Release();
        presentationApp = nullptr;
    }
}

bool CPrintProcessor::Process(const CPrintRequest& request, IDispatch* sourceDocument) {
    // This check stands before the try block, so its exception reaches the caller instead of
    // becoming errorText. Two empty passwords pass, and so do equal ones when Size is PS_PdfA.
    if (request.Size != PS_PdfA && !request.OpenPassword.IsEmpty() &&
        request.OpenPassword.Compare(request.PermissionsPassword) == 0) {
        OxObj::GenerateCheck(ERR_CV_ENTER_DIFFERENT_PASSWORDS);
    }
    errorText.Empty();
    // A PDF source is joined without a printer, and it is taken here before classification because
    // .pdf is not among the printable extensions.
    if (OxObj::FileSystem::GetExt(request.SourceName).CompareNoCase(u".pdf") == 0) {
        const bool joined = JoinPdfIntoTarget(request, errorText);
        if (!joined) {
            TraceLine(errorText);
        }
        return joined;
    }
    bool result = false;
    try {
        // A document handed over is printed in the program that already has it open. The extension
        // of SourceName is not looked at, and that program is not quit afterwards.
        if (sourceDocument != nullptr) {
            Com::CVariant application;
            if (FAILED(GetDispatchProperty(sourceDocument, u"Application", application)) ||
                application.vt != VT_DISPATCH || application.pdispVal == nullptr) {
                OxObj::GenerateCheck(ERR_CV_CANT_PRINT_FROM_APPLICATION);
            }
            result = processComPrintAddin(application.pdispVal, sourceDocument, request);
        } else {
            switch (ClassifyPrintableFile(request.SourceName)) {
            case PK_WordProcessor:
                result = processComPrintWord(request);
                break;
            case PK_Spreadsheet:
                result = processComPrintExcel(request);
                break;
            case PK_Presentation:
                result = processComPrintPowerPoint(request);
                break;
            case PK_Diagram:
                result = processComPrintVisio(request);
                break;
            case PK_Html:
                result = processWebBrowserPrint(request);
                break;
            case PK_ShellPrint:
                result = processShellExPrint(request);
                break;
            // PK_NotPrintable ends here as an internal error, so callers should test the file with
            // IsFilePrintable before they ask for a print.
            default:
                OX_INTERNAL_ERROR();
                break;
            }
        }
    } catch (OxObj::CCOMException* exception) {
        // Text is appended, not assigned, because a route may have stored the printer's message
        // before a later call such as Quit failed. The cast to unsigned gives the usual form of
        // the code: E_FAIL, -2147467259 as a signed number, is written as 0x80004005.
        errorText += exception->GetErrorText();
        errorText += u"\r\n0x";
        errorText += OxObj::UnicodeStr(static_cast<unsigned>(exception->GetHRESULT()), 16);
        exception->Delete();
        result = false;
    } catch (OxObj::CCheckException* exception) {
        errorText += exception->GetErrorText();
        exception->Delete();
        result = false;
    }
    // This also covers a route that returned false with the printer's text and threw nothing.
    if (!errorText.IsEmpty()) {
        TraceLine(errorText);
    }
    return result;
}

bool CPrintProcessor::processComPrintAddin(IDispatch* application, IDispatch* document, const CPrintRequest& request) {
    Com::CVariant addins;
    // The program object exists but does not give its add-in collection. This is reported as the
    // program being in a modal state, a condition the user can end.
    if (FAILED(GetDispatchProperty(application, u"COMAddIns", addins)) || addins.vt != VT_DISPATCH) {
        OxObj::GenerateCheck(ERR_CV_CANT_PRINT_APP_IN_MODAL_STATE);
    }
    Com::CComPtr<IDispatch> collection(static_cast<IDispatch*>(QueryInterfaceOrNull(addins.pdispVal, IID_COMAddIns)));
    if (collection.IsNull()) {
        OX_INTERNAL_ERROR();
    }
    collection->Release(); // the query's reference; the smart pointer keeps its own
    // Count is read again on every pass, and the indexes start at 1.
    for (LONG i = 1; i <= LongOf(Get(collection, u"Count")); i++) {
        Com::CVariant item = Call(collection, u"Item", {Com::MakeVariantI4(i)});
        if (item.vt != VT_DISPATCH || item.pdispVal == nullptr) {
            OX_INTERNAL_ERROR();
        }
        // Find accepts the text anywhere in the description, so words before or after it do no
        // harm. The first match decides: its result is returned even when it is false, and no
        // further entry is tried.
        if (TextOf(Get(item.pdispVal, u"Description")).Find(u"Zentu PDF Calvex 3.0") >= 0) {
            return printThroughAddin(item.pdispVal, document, request);
        }
    }
    OxObj::GenerateCheck(ERR_CV_CANT_FIND_ADDIN);
    return false;
}

bool CPrintProcessor::printThroughAddin(IDispatch* entry, IDispatch* document, const CPrintRequest& request) {
    // An entry that reports itself as not connected gets one pause, in milliseconds, to finish
    // loading. Connect is not read again; whether the add-in is there is decided by its Object
    // below.
    if (LongOf(Get(entry, u"Connect")) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(StartupSettings::ApplicationLoadDelay.Get()));
    }
    Com::CVariant object = Get(entry, u"Object");
    if (object.vt != VT_DISPATCH || object.pdispVal == nullptr) {
        OxObj::GenerateCheck(ERR_CV_ADDIN_NOT_LOAD);
    }
    Com::CComPtr<IDispatch> addin;
    const HRESULT hr = object.pdispVal->QueryInterface(IID_ICalvex3Addin, reinterpret_cast<void**>(&addin));
    if (FAILED(hr)) {
        ThrowComErrorWithInfo(hr);
    }
    // IsReady is polled once a second. With a setting of 5 it is read at most five times, with up
    // to five seconds of sleep. Running out of attempts is no error here: Print is called next and
    // its result decides.
    const int attempts = StartupSettings::ApplicationStartUpDelay.Get();
    for (int attempt = 0; attempt < attempts; attempt++) {
        if (LongOf(Get(addin, u"IsReady")) != 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    CDocumentInfo information;
    // The properties are read before the printer is made because CreatePrinter writes them into
    // the PDF options before it applies them.
    ReadDocumentProperties(document, information);
    CPrinterHolder holder;
    holder.CreatePrinter(request, &information);
    holder.SetNotSpooled();
    Com::CComPtr<IDispatch> printer = Office::CreatePrinterObject(holder.GetPrinter());
    // Both pointers are put in without AddRef. The caller's reference to document and the local
    // printer pointer keep the objects alive during the call, so these variants must not be
    // cleared here.
    VARIANT arguments[2];
    arguments[0].vt = VT_DISPATCH;
    arguments[0].pdispVal = document;
    arguments[1].vt = VT_DISPATCH;
    arguments[1].pdispVal = printer.Get();
    const HRESULT printed = Com::InvokeByName(addin, u"Print", DISPATCH_METHOD, {arguments[0], arguments[1]}, nullptr);
    if (FAILED(printed)) {
        // Print did not start, so the job is marked as failed first. The wait is still needed for
        // its cleanup: it releases the printer and, unless the job was saved, removes an output
        // file that did not exist before.
        holder.FailJob(u"");
        holder.WaitWhilePrinting();
        ThrowComErrorWithInfo(printed);
    }
    // Print can return before the PDF is written, so success comes from the printer's final state
    // and not from the HRESULT above.
    const int state = holder.WaitWhilePrinting();
    errorText = holder.GetErrorText();
    return state == PST_Saved;
}

// Runs the road and quits the program however it ends.
template <class F>
bool RunAndQuit(IDispatch* application, const WCHAR* quit, const std::vector<VARIANT>& quitArguments, F road) {
    try {
        // The program is quit inside the try block, so a failing Quit on the normal path is
        // followed by the second attempt in the handler.
        const bool result = road();
        TraceLine(u"\tStarting normal quit");
        Call(application, quit, quitArguments);
        return result;
    } catch (OxObj::CException*) {
        // The HRESULT of this Quit is ignored on purpose: the exception that ended the road is the
        // one to report, and it is rethrown unchanged.
        Com::InvokeByName(application, quit, DISPATCH_METHOD, quitArguments, nullptr);
        throw;
    }
}

bool CPrintProcessor::processComPrintWord(const CPrintRequest& request) {
    Com::CComPtr<IDispatch> application = CreateOfficeProgram(applicationIds[PK_WordProcessor]);
    TraceLine(u"\tApplication created");
    return RunAndQuit(application, u"Quit", {Com::MakeVariantI4(0)}, [&] {
        Put(application, u"Visible", Com::MakeVariantBool(false));
        Com::CComPtr<IDispatch> documents = GetObjectOf(application, u"Documents");
        TraceLine(u"\tDocuments obtained");
        TraceLine(CUnicodeString(u"\tVersion = ") + TextOf(Get(application, u"Version")));
        // Word takes these by position: file name, ConfirmConversions, ReadOnly and
        // AddToRecentFiles. The file is opened read-only and stays out of the recent list.
        std::vector<VARIANT> open = {Com::MakeVariantBStr(request.SourceName.Ptr()), Com::MakeVariantBool(false),
                                     Com::MakeVariantBool(true), Com::MakeVariantBool(false)};
        // The seven places after the first four are filled with missing values, which brings the
        // list to 11. The value pushed next is then the twelfth argument, Visible. Adding or
        // dropping one of the first four needs no change here, but the size 11 must stay.
        open.resize(11, Com::MakeVariantMissing());
        open.push_back(Com::MakeVariantBool(true));
        Com::CComPtr<IDispatch> document = ObjectResult(Call(documents, u"Open", open));
        TraceLine(u"\tFile opened");
        Call(document, u"Activate");
        TraceLine(u"\tFile activate");
        return processComPrintAddin(application, document, request);
    });
}

bool CPrintProcessor::processComPrintExcel(const CPrintRequest& request) {
    Com::CComPtr<IDispatch> application = CreateOfficeProgram(applicationIds[PK_Spreadsheet]);
    TraceLine(u"\tApplication created");
    return RunAndQuit(application, u"Quit", {}, [&] {
        // All three are switched off before the workbook is opened. With alerts on, Excel could
        // stop at a question, during Open or at Quit, that nobody sees in a hidden window.
        for (const WCHAR* name : {u"DisplayAlerts", u"Visible", u"ScreenUpdating"}) {
            Put(application, name, Com::MakeVariantBool(false));
        }
        Com::CComPtr<IDispatch> workbooks = GetObjectOf(application, u"Workbooks");
        TraceLine(u"\tWorkbooks obtained");
        // The missing second argument leaves the handling of links to Excel, and true in the third
        // place opens the workbook read-only.
        Com::CComPtr<IDispatch> workbook = ObjectResult(Call(workbooks, u"Open",
                                                             {Com::MakeVariantBStr(request.SourceName.Ptr()),
                                                              Com::MakeVariantMissing(), Com::MakeVariantBool(true)}));
        TraceLine(u"\tFile opened");
        // The active sheet, not the workbook, is handed on as the document. ReadDocumentProperties
        // therefore has a step from a sheet up to its workbook.
        Com::CComPtr<IDispatch> sheet = GetObjectOf(workbook, u"ActiveSheet");
        return processComPrintAddin(application, sheet, request);
    });
}

bool CPrintProcessor::processComPrintPowerPoint(const CPrintRequest& request) {
    // The program is started once and reused by later presentation requests. Detach moves the
    // reference into the raw member, so this method or ReleasePresentationApp has to release it.
    if (presentationApp == nullptr) {
        presentationApp = CreateOfficeProgram(applicationIds[PK_Presentation]).Detach();
        TraceLine(u"\tApplication created");
    }
    Com::CComPtr<IDispatch> presentations;
    try {
        Put(presentationApp, u"Visible", Com::MakeVariantI4(-1));
        presentations = GetObjectOf(presentationApp, u"Presentations");
        TraceLine(u"\tPresentations obtained");
        // In PowerPoint's order the last three arguments are ReadOnly, Untitled and WithWindow,
        // with -1 for true. The file is opened read-only, under its own name and with a window.
        Com::CComPtr<IDispatch> presentation =
                ObjectResult(Call(presentations, u"Open",
                                  {Com::MakeVariantBStr(request.SourceName.Ptr()), Com::MakeVariantI4(-1),
                                   Com::MakeVariantI4(0), Com::MakeVariantI4(-1)}));
        TraceLine(u"\tFile opened");
        bool result = false;
        try {
            Com::CComPtr<IDispatch> windows = GetObjectOf(presentation, u"Windows");
            if (windows.IsNull()) {
                OxObj::ThrowCOMException(E_POINTER, nullptr);
            }
            // A presentation may come without a window, and then there is nothing to activate.
            if (LongOf(Get(windows, u"Count")) > 0) {
                Com::CComPtr<IDispatch> window = ObjectResult(Call(windows, u"Item", {Com::MakeVariantI4(1)}));
                if (window.IsNull()) {
                    OxObj::ThrowCOMException(E_POINTER, nullptr);
                }
                // A failed activation is only traced. It does not stop the print.
                const HRESULT activated = Com::InvokeByName(window, u"Activate", DISPATCH_METHOD, {}, nullptr);
                TraceLine(CUnicodeString(u"\tFile activate : 0x") +
                          OxObj::UnicodeStr(static_cast<unsigned>(activated), 16));
            }
            result = processComPrintAddin(presentationApp, presentation, request);
        } catch (OxObj::CException*) {
            // The presentation is closed before the exception goes on, so that the outer handler's
            // Count no longer includes it.
            Com::InvokeByName(presentation, u"Close", DISPATCH_METHOD, {}, nullptr);
            throw;
        }
        TraceLine(u"\tStarting normal close");
        Call(presentation, u"Close");
        // This presentation is closed by now, so Count shows what others have open. With one
        // presentation of the user's, Count falls from 2 to 1 and the program is left alone; at 0
        // it is hidden and kept for the next request.
        if (LongOf(Get(presentations, u"Count")) == 0) {
            TraceLine(u"\tStarting hidden app if neccesary");
            Put(presentationApp, u"WindowState", Com::MakeVariantI4(2));
            Put(presentationApp, u"Visible", Com::MakeVariantI4(0));
        } else {
            // Other presentations are open: that instance stays with its user.
            presentationApp->Release();
            presentationApp = nullptr;
        }
        return result;
    } catch (OxObj::CException*) {
        if (presentationApp != nullptr) {
            // The program is quit when no presentation is left or the collection was never
            // obtained. In either case the reference is dropped, and the next request starts with
            // CreateOfficeProgram again.
            if (presentations.IsNull() || LongOf(Get(presentations, u"Count")) == 0) {
                Com::InvokeByName(presentationApp, u"Quit", DISPATCH_METHOD, {}, nullptr);
            }
            presentationApp->Release();
            presentationApp = nullptr;
        }
        throw;
    }
}

bool CPrintProcessor::processComPrintVisio(const CPrintRequest& request) {
    Com::CComPtr<IDispatch> application = CreateOfficeProgram(applicationIds[PK_Diagram]);
    TraceLine(u"\tApplication created");
    return RunAndQuit(application, u"Quit", {}, [&] {
        Com::CComPtr<IDispatch> documents = GetObjectOf(application, u"Documents");
        TraceLine(u"\tDocuments obtained");
        Com::CComPtr<IDispatch> document = ObjectResult(
                Call(documents, u"OpenEx", {Com::MakeVariantBStr(request.SourceName.Ptr()), Com::MakeVariantI4(10)}));
        TraceLine(u"\tFile opened");
        const bool result = processComPrintAddin(application, document, request);
        // Marking the document as saved keeps Visio from asking about changes when RunAndQuit ends
        // the program. This is reached whenever the print returns, with true or with false.
        Put(document, u"Saved", Com::MakeVariantBool(true));
        return result;
    });
}

bool CPrintProcessor::processShellExPrint(const CPrintRequest& request) {
    // ClassifyPrintableFile gives PK_ShellPrint only to files that have such a class, so an empty
    // one here is an internal error.
    const CUnicodeString className = GetPrintToClass(request.SourceName);
    if (className.IsEmpty()) {
        OX_INTERNAL_ERROR();
    }
    CPrinterHolder holder;
    const CUnicodeString printerName = holder.CreatePrinter(request);
    holder.SetNotSpooled();
    // The quotes keep a printer name with spaces together as one argument: My Printer is passed as
    // "My Printer". The info structure stores bare pointers, so this string and className must
    // live until ShellExecuteExW returns.
    const CUnicodeString parameters = CUnicodeString(u"\"") + printerName + u"\"";
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // The class-name flag makes the shell take the verb from lpClass instead of looking the class
    // up by extension. The no-async flag makes the call finish its work before it returns.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_CLASSNAME;
    info.lpClass = className.Ptr();
    info.lpVerb = u"printto";
    info.lpFile = request.SourceName.Ptr();
    info.lpParameters = parameters.Ptr();
    info.nShow = 0; // hidden
    if (!ShellExecuteExW(&info)) {
        // The code is read at once, before another system call can replace it.
        const DWORD code = GetLastError();
        if (code == ERROR_NOT_ENOUGH_MEMORY) {
            OxObj::ThrowMemoryException();
        }
        OxObj::GenerateCheckLastError(code);
        return false;
    }
    const int state = holder.WaitWhilePrinting();
    errorText = holder.GetErrorText();
    return state == PST_Saved;
}

bool CPrintProcessor::processWebBrowserPrint(const CPrintRequest& request) {
    CPrinterHolder holder;
    // The window is declared after the holder it refers to, so it is destroyed first.
    CHTMLPrintWindow window(holder, request);
    window.Create(OxObj::GetMainWindow());
    holder.SetNotSpooled();
    const int state = holder.WaitWhilePrinting();
    errorText = holder.GetErrorText();
    // The wait runs a message loop, in which the window may already have been closed.
    if (window.IsWindow()) {
        window.DestroyWindow();
    }
    return state == PST_Saved;
}

TPrintableKind ClassifyPrintableFile(const CUnicodeString& path) {
    const CUnicodeString extension = OxObj::FileSystem::GetExt(path);
    // HTML is settled first because it is printed by this program's own browser window and needs
    // no registry entry.
    if (extension.CompareNoCase(u".html") == 0 || extension.CompareNoCase(u".htm") == 0) {
        return PK_Html;
    }
    // This applies to office files as well: a .docx without a print-to class is not printable,
    // even though it would be printed through Word and not through that class.
    if (GetPrintToClass(path).IsEmpty()) {
        return PK_NotPrintable;
    }
    TPrintableKind kind = PK_ShellPrint;
    const WCHAR* const words[] = {u".docx", u".doc", u".rtf"};
    const WCHAR* const sheets[] = {u".xlsx", u".xls"};
    const WCHAR* const slides[] = {u".pptx", u".ppt"};
    if (IsExtension(extension, words, 3)) {
        kind = PK_WordProcessor;
    } else if (IsExtension(extension, sheets, 2)) {
        kind = PK_Spreadsheet;
    } else if (IsExtension(extension, slides, 2)) {
        kind = PK_Presentation;
    } else if (extension.CompareNoCase(u".vsd") == 0) {
        kind = PK_Diagram;
    }
    // The shell kind is tested first because applicationIds has no entry for it.
    if (kind == PK_ShellPrint || IsRegistered(applicationIds[kind])) {
        return kind;
    }
    // Without its office program an .rtf file falls back to the shell, as other programs can print
    // it. A .docx in the same position is not printable.
    return extension.CompareNoCase(u".rtf") == 0 ? PK_ShellPrint : PK_NotPrintable;
}

bool IsFilePrintable(const CUnicodeString& path) { return ClassifyPrintableFile(path) != PK_NotPrintable; }

bool IsExtensionPrintable(const CUnicodeString& extension) {
    if (extension.IsEmpty()) {
        return false;
    }
    // Classification looks only at the extension, so a made-up name will do: docx and .docx both
    // become test.docx.
    CUnicodeString name = u"test";
    if (extension[0] != u'.') {
        name += u".";
    }
    name += extension;
    return IsFilePrintable(name);
}

bool IsAnyFileTypePrintable() {
    // The loop ends at .htm at the latest, since HTML is printable without any registry entry.
    for (const WCHAR* extension : printableExtensions) {
        if (IsExtensionPrintable(extension)) {
            return true;
        }
    }
    return false;
}

CUnicodeString GetPrintToClass(const CUnicodeString& path) {
    const CUnicodeString extension = OxObj::FileSystem::GetExt(path);
    if (!IsExtension(extension, printableExtensions, static_cast<int>(std::size(printableExtensions)))) {
        return {};
    }
    // A class found in the registry goes before the fixed names below, which serve only .txt and
    // .rtf and are returned without a check that they have the command.
    const CUnicodeString registered = ClassWithCommand(extension, u"printto");
    if (!registered.IsEmpty()) {
        return registered;
    }
    if (extension.CompareNoCase(u".txt") == 0) {
        return u"txtfile";
    }
    if (extension.CompareNoCase(u".rtf") == 0) {
        return u"rtffile";
    }
    return {};
}

bool OpenFile(const CUnicodeString& path) {
    // The structure starts zeroed, so lpVerb is null, which the shell takes as the default verb.
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC;
    info.lpFile = path.Ptr();
    info.nShow = 1; // shown normally
    return ShellExecuteExW(&info) != FALSE;
}

void ReadDocumentProperties(IDispatch* document, CDocumentInfo& info) {
    Com::CVariant builtIn;
    // When the object has this collection, its answers are final: a title not found there stays
    // empty, and the direct properties below are not tried.
    if (SUCCEEDED(GetDispatchProperty(document, u"BuiltInDocumentProperties", builtIn)) && builtIn.vt == VT_DISPATCH &&
        builtIn.pdispVal != nullptr) {
        info.Title = FindDocumentProperty(builtIn.pdispVal, u"Title");
        info.Subject = FindDocumentProperty(builtIn.pdispVal, u"Subject");
        info.Keywords = FindDocumentProperty(builtIn.pdispVal, u"Keywords");
        info.Author = FindDocumentProperty(builtIn.pdispVal, u"Author");
        return;
    }
    try {
        Com::CComPtr<IDispatch> source(document);
        // A worksheet's or chart sheet's properties are its workbook's.
        bool sheet = false;
        for (const IID& kind : {Office::IID_ExcelWorksheet, Office::IID_ExcelChart}) {
            // Once one kind has matched, the other is not queried, so at most one extra reference
            // is taken and the single Release balances it.
            if (!sheet && QueryInterfaceOrNull(document, kind) != nullptr) {
                document->Release(); // the query's reference
                sheet = true;
            }
        }
        if (sheet) {
            source = GetObjectOf(document, u"Parent");
        }
        info.Title = TextOf(Get(source, u"Title"));
        info.Subject = TextOf(Get(source, u"Subject"));
        info.Keywords = TextOf(Get(source, u"Keywords"));
        // Excel's workbook calls this property Author, while the other documents that come this
        // way call it Creator. It is read last, so a failure here leaves the three fields above
        // filled.
        info.Author = TextOf(Get(source, sheet ? u"Author" : u"Creator"));
    } catch (OxObj::CException* exception) {
        ComExceptionToHResult(exception);
        exception->Delete();
    }
}
