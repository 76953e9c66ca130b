#include "PrintProcessor.h"

#include "ComErrorSupport.h"
#include "FileAssociations.h"
#include "Com/Registration.h"
#include "HTMLPrintWindow.h"
#include "MergeHolder.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Module.h"
#include "OxObj/RegistryKey.h"
#include "PrinterHolder.h"
#include "SharedToolset/FileLog.h"
#include "Shell/ShellExecute.h"
#include "StartupTables.h"
#include "Win/Registry.h"

using OxObj::CUnicodeString;

namespace {

const WCHAR* const printableExtensions[] = {u".txt", u".doc",  u".docx", u".rtf",  u".xls", u".xlsx",
                                            u".ppt", u".pptx", u".htm",  u".html", u".vsd"};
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

bool IsRegistered(const WCHAR* progId) {
    CLSID clsid{};
    return SUCCEEDED(CLSIDFromProgID(progId, &clsid));
}

void TraceLine(const CUnicodeString& text) { GetTraceLog().Write(text + u"\r\n"); }

} // namespace

CPrintProcessor::CPrintProcessor() {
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
        presentationApp->Release();
        presentationApp = nullptr;
    }
}

bool CPrintProcessor::Process(const CPrintRequest& request, IDispatch* sourceDocument) {
    if (request.Size != PS_PdfA && !request.OpenPassword.IsEmpty() &&
        request.OpenPassword.Compare(request.PermissionsPassword) == 0) {
        OxObj::GenerateCheck(ERR_CV_ENTER_DIFFERENT_PASSWORDS);
    }
    errorText.Empty();
    if (OxObj::FileSystem::GetExt(request.SourceName).CompareNoCase(u".pdf") == 0) {
        const bool joined = JoinPdfIntoTarget(request, errorText);
        if (!joined) {
            TraceLine(errorText);
        }
        return joined;
    }
    bool result = false;
    try {
        if (sourceDocument != nullptr) {
            // A document handed over by the office add-in prints through that
            // add-in inside its own application, which this system does not
            // carry: the add-in cannot be found.
            OxObj::GenerateCheck(ERR_CV_CANT_FIND_ADDIN);
        } else {
            switch (ClassifyPrintableFile(request.SourceName)) {
            case PK_WordProcessor:
            case PK_Spreadsheet:
            case PK_Presentation:
            case PK_Diagram:
                result = processOfficeFile(request);
                break;
            case PK_Html:
                result = processWebBrowserPrint(request);
                break;
            case PK_ShellPrint:
                result = processShellExPrint(request);
                break;
            default:
                OX_INTERNAL_ERROR();
                break;
            }
        }
    } catch (OxObj::CCOMException* exception) {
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
    if (!errorText.IsEmpty()) {
        TraceLine(errorText);
    }
    return result;
}

bool CPrintProcessor::processOfficeFile(const CPrintRequest&) {
    // An office program registered for the file prints it through the office
    // add-in; neither exists on this system, so the file is classified as
    // printed by the shell (or not printable) before it comes here.
    OxObj::GenerateCheck(ERR_CV_CANT_FIND_ADDIN);
    return false;
}

bool CPrintProcessor::processShellExPrint(const CPrintRequest& request) {
    const CUnicodeString className = GetPrintToClass(request.SourceName);
    if (className.IsEmpty()) {
        OX_INTERNAL_ERROR();
    }
    CPrinterHolder holder;
    const CUnicodeString printerName = holder.CreatePrinter(request);
    holder.SetNotSpooled();
    const CUnicodeString parameters = CUnicodeString(u"\"") + printerName + u"\"";
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_CLASSNAME;
    info.lpClass = className.Ptr();
    info.lpVerb = u"printto";
    info.lpFile = request.SourceName.Ptr();
    info.lpParameters = parameters.Ptr();
    info.nShow = 0; // hidden
    if (!ShellExecuteExW(&info)) {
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
    CHTMLPrintWindow window(holder, request);
    window.Create(OxObj::GetMainWindow());
    holder.SetNotSpooled();
    const int state = holder.WaitWhilePrinting();
    errorText = holder.GetErrorText();
    if (window.IsWindow()) {
        window.DestroyWindow();
    }
    return state == PST_Saved;
}

TPrintableKind ClassifyPrintableFile(const CUnicodeString& path) {
    const CUnicodeString extension = OxObj::FileSystem::GetExt(path);
    if (extension.CompareNoCase(u".html") == 0 || extension.CompareNoCase(u".htm") == 0) {
        return PK_Html;
    }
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
    if (kind == PK_ShellPrint || IsRegistered(applicationIds[kind])) {
        return kind;
    }
    return extension.CompareNoCase(u".rtf") == 0 ? PK_ShellPrint : PK_NotPrintable;
}

bool IsFilePrintable(const CUnicodeString& path) { return ClassifyPrintableFile(path) != PK_NotPrintable; }

bool IsExtensionPrintable(const CUnicodeString& extension) {
    if (extension.IsEmpty()) {
        return false;
    }
    CUnicodeString name = u"test";
    if (extension[0] != u'.') {
        name += u".";
    }
    name += extension;
    return IsFilePrintable(name);
}

bool IsAnyFileTypePrintable() {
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
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOASYNC;
    info.lpFile = path.Ptr();
    info.nShow = 1; // shown normally
    return ShellExecuteExW(&info) != FALSE;
}
