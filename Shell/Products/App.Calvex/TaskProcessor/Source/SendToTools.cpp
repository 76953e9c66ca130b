#include "TaskProcessor/Source/SendToTools.h"

#include <thread>

#include "Engine/Support.h"
#include "OxObj/Exception.h"
#include "OxObj/File.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Object.h"
#include "OxObj/ResourceInfo.h"
#include "Shell/ShellExecute.h"
#include "SharedToolset/ComSupport.h"
#include "SharedToolset/DispatchCalls.h"
#include "Win/Registry.h"

using OxObj::CUnicodeString;
using namespace DispatchCalls;

namespace {

// The word processor's object model.
constexpr IID IID_WordApplication = {0x00020970, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_WordDocument = {0x0002096B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// Selection.Information: whether the selection lies in an e-mail message.
constexpr LONG wdInEmailMessage = 37;
constexpr int sendToWordDocument = 0;

// How long the empty-document way looks for the document the shell opened,
// and how often: the word processor publishes it only once it has loaded it.
std::chrono::milliseconds documentSearchTime{10000};
constexpr std::chrono::milliseconds searchPause{100};

// The outside components must allow handing results to a word processor.
void CheckSendToSupport() {
    OxObj::CPtr<ISendToSupport> support = OxObj::CreateObject<ISendToSupport>(u"SendToSupport");
    if (!support->CanSendTo(sendToWordDocument)) {
        OX_INTERNAL_ERROR();
    }
}

// The interface of the object, or null when it does not answer it.
Com::CComPtr<IDispatch> QueryDispatch(IDispatch* object, REFIID iid) {
    Com::CComPtr<IDispatch> answer;
    answer.Attach(static_cast<IDispatch*>(QueryInterfaceOrNull(object, iid)));
    return answer;
}

CUnicodeString ClassOfExtension(const char16_t* extension) {
    std::u16string value;
    Win::RegGetString(HKEY_CLASSES_ROOT, extension, u"", value);
    return CUnicodeString(value.c_str());
}

// The document lives inside another program (an e-mail being edited, an
// embedded object).
bool IsEmbedded(IDispatch* document) { return IsDocumentHosted(document); }

bool IsBusyWithMail(IDispatch* application) {
    try {
        if (BoolOf(Get(application, u"FocusInMailHeader"))) {
            return true;
        }
        Com::CComPtr<IDispatch> selection = GetObject(application, u"Selection");
        return !selection.IsNull() && LongOf(Call(selection, u"Information", {Long(wdInEmailMessage)})) != 0;
    } catch (OxObj::CException* exception) {
        exception->Delete();
        return true;
    }
}

bool IsApplicationBusy(IDispatch* application) {
    if (IsBusyWithMail(application)) {
        return true;
    }
    try {
        Com::CComPtr<IDispatch> active = GetObject(application, u"ActiveDocument");
        return !active.IsNull() && IsEmbedded(active);
    } catch (OxObj::CException* exception) {
        exception->Delete();
        return false;
    }
}

bool IsDocumentBusy(IDispatch* document) {
    try {
        Com::CComPtr<IDispatch> application = GetObject(document, u"Application");
        return application.IsNull() || IsBusyWithMail(application) || IsEmbedded(document);
    } catch (OxObj::CException* exception) {
        HandleComException(exception);
        return true;
    }
}

// Every window of the document made visible (the last one activated) or hidden.
void SetWindowsVisible(IDispatch* document, bool visible) {
    if (document == nullptr) {
        OX_INTERNAL_ERROR();
    }
    try {
        Com::CComPtr<IDispatch> windows = GetObject(document, u"Windows");
        const LONG count = windows.IsNull() ? 0 : LongOf(Get(windows, u"Count"));
        for (LONG i = 1; i <= count; i++) {
            Com::CVariant window = Call(windows, u"Item", {Long(i)});
            if (window.vt != VT_DISPATCH || window.pdispVal == nullptr) {
                break;
            }
            Put(window.pdispVal, u"Visible", Bool(visible));
            if (visible && i == count) {
                Call(window.pdispVal, u"Activate");
            }
        }
    } catch (OxObj::CCOMException* exception) {
        exception->Delete();
    }
}

// The document shown, then its program activated.
void ShowDocument(IDispatch* document) {
    SetWindowsVisible(document, true);
    Call(GetObject(document, u"Application"), u"Activate");
}

void HideDocument(IDispatch* document) { SetWindowsVisible(document, false); }

// A new document from the result used as its template, marked unsaved so
// that its user is asked to save it, and shown.
void OpenAsNewDocument(IDispatch* application, const CUnicodeString& path) {
    if (application == nullptr) {
        OX_INTERNAL_ERROR();
    }
    Com::CComPtr<IDispatch> documents = GetObject(application, u"Documents");
    Com::CVariant added = Call(documents, u"Add", {Text(path), Bool(false)});
    Com::CComPtr<IDispatch> document(added.vt == VT_DISPATCH ? added.pdispVal : nullptr);
    if (document.IsNull()) {
        OX_INTERNAL_ERROR();
    }
    Put(document, u"Saved", Bool(false));
    ShowDocument(document);
}

// Automation of a running word processor, or of a new one.
bool SendByAutomation(const CUnicodeString& path) {
    CLSID clsid{};
    // A word processor that is not registered: not this way.
    if (FAILED(CLSIDFromProgID(u"Word.Application", &clsid))) {
        return false;
    }
    Com::CComPtr<IDispatch> application;
    IUnknown* running = nullptr;
    if (SUCCEEDED(GetActiveObject(clsid, nullptr, &running)) && running != nullptr) {
        const HRESULT hr = running->QueryInterface(IID_WordApplication, reinterpret_cast<void**>(&application));
        running->Release();
        if (FAILED(hr) && hr != E_NOINTERFACE) {
            ThrowComErrorWithInfo(hr);
        }
        if (!application.IsNull() && IsApplicationBusy(application)) {
            return false;
        }
    }
    if (application.IsNull()) {
        const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_WordApplication,
                                            reinterpret_cast<void**>(&application));
        // An identifier left behind with no program to serve it is no word processor either.
        if (hr == REGDB_E_CLASSNOTREG) {
            return false;
        }
        if (FAILED(hr)) {
            ThrowComErrorWithInfo(hr);
        }
    }
    OpenAsNewDocument(application, path);
    return true;
}

void RaiseShellFailure() {
    const DWORD code = GetLastError();
    if (code == ERROR_NOT_ENOUGH_MEMORY) {
        OxObj::ThrowMemoryException();
    }
    OxObj::GenerateCheckLastError(code);
}

// A failure of COM or of the running-object table, raised.
void CheckComResult(HRESULT hr) {
    if (FAILED(hr)) {
        ThrowComErrorWithInfo(hr);
    }
}

// Writes the empty word-processor document of the resource modules into the file.
void WriteEmptyDocument(const CUnicodeString& path) {
    HMODULE module = OxObj::FindResourceW(u"#148", u"RT_BINARY");
    HRSRC resource = module != nullptr ? ::FindResourceW(module, u"#148", u"RT_BINARY") : nullptr;
    const DWORD size = resource != nullptr ? ::SizeofResource(module, resource) : 0;
    const void* bytes = size >= 1 ? ::LockResource(::LoadResource(module, resource)) : nullptr;
    if (bytes == nullptr) {
        OX_INTERNAL_ERROR();
    }
    OxObj::CFile file(path, OxObj::FileMode::Write | OxObj::FileMode::ShareDenyWrite | OxObj::FileMode::Create);
    file.Write(bytes, static_cast<int>(size));
    file.Close();
}

// The running object published under the file's name, or none: one walk of
// the running-object table over its file monikers.
Com::CComPtr<IUnknown> FindRunningFile(const CUnicodeString& path) {
    IRunningObjectTable* table = nullptr;
    CheckComResult(GetRunningObjectTable(0, &table));
    Com::CComPtr<IEnumMoniker> names;
    CheckComResult(table->EnumRunning(&names));
    CheckComResult(names->Reset());
    Com::CComPtr<IMoniker> name;
    while (names->Next(1, &name, nullptr) == S_OK) {
        DWORD kind = MKSYS_NONE;
        CheckComResult(name->IsSystemMoniker(&kind));
        if (kind != MKSYS_FILEMONIKER) {
            continue;
        }
        Com::CComPtr<IBindCtx> context;
        CheckComResult(CreateBindCtx(0, &context));
        LPOLESTR shown = nullptr;
        if (FAILED(name->GetDisplayName(context, nullptr, &shown))) {
            continue;
        }
        const CUnicodeString file(shown);
        CoTaskMemFree(shown);
        if (OxObj::FileSystem::CmpNames(file, path) == 0) {
            Com::CComPtr<IUnknown> found;
            CheckComResult(name->BindToObject(context, nullptr, IID_IUnknown, reinterpret_cast<void**>(&found)));
            return found;
        }
    }
    return {};
}

// Closes the document without saving; a failure on the way is ignored.
void CloseUnsaved(IDispatch* document) {
    if (document == nullptr) {
        return;
    }
    try {
        Call(document, u"Close", {Bool(false), Long(0), Bool(false)});
    } catch (OxObj::CException* exception) {
        exception->Delete();
    }
}

// An empty document opened through the shell and found again among the
// running objects by its file name; its program then opens the result as a
// new document and the empty one is closed. The word processor publishes
// the document only once it has loaded it, so the table is searched again
// until the document shows or the search time is over: one search made too
// early would send the result on to the shell as well, and the user would
// get both. A document class the shell does not know is not this way.
bool SendThroughEmptyDocument(const CUnicodeString& path) {
    const CUnicodeString documentClass = ClassOfExtension(u".doc");
    if (documentClass.IsEmpty()) {
        return false;
    }
    const CUnicodeString empty = OxObj::TempFile::New(u"");
    WriteEmptyDocument(empty);
    if (!RunShellVerb(empty, documentClass, u"Open")) {
        RaiseShellFailure();
    }
    Com::CComPtr<IUnknown> found = FindRunningFile(empty);
    for (auto waited = std::chrono::milliseconds(0); found.IsNull() && waited < documentSearchTime;
         waited += searchPause) {
        std::this_thread::sleep_for(searchPause);
        found = FindRunningFile(empty);
    }
    Com::CComPtr<IDispatch> document;
    if (!found.IsNull()) {
        document.Attach(static_cast<IDispatch*>(QueryInterfaceOrNull(found, IID_WordDocument)));
    }
    if (document.IsNull()) {
        return false; // the program that has the empty document keeps it
    }
    try {
        HideDocument(document);
        OpenAsNewDocument(GetObject(document, u"Application"), path);
    } catch (...) {
        CloseUnsaved(document);
        throw;
    }
    CloseUnsaved(document);
    document.Release();
    OxObj::TempFile::Delete(empty);
    return true;
}

// The shell's verbs: a new document from the result as template when the
// template class is known (true); otherwise the result file itself is
// opened (false: it is not a new document).
bool SendThroughShellVerbs(const CUnicodeString& path) {
    const CUnicodeString templateClass = ClassOfExtension(u".dot");
    const CUnicodeString documentClass = ClassOfExtension(u".doc");
    if (!templateClass.IsEmpty()) {
        if (!RunShellVerb(path, templateClass, u"New")) {
            RaiseShellFailure();
        }
        return true;
    }
    if (!RunShellVerb(path, documentClass, u"Open")) {
        RaiseShellFailure();
    }
    return false;
}

} // namespace

CPropertySwitcher::CPropertySwitcher(IDispatch* object, const CUnicodeString& name, bool value)
    : name(name), object(object) {
    if (object == nullptr) {
        return;
    }
    const VARIANT wanted = Com::MakeVariantBool(value);
    if (FAILED(GetDispatchProperty(object, name, saved)) || FAILED(PutDispatchProperty(object, name, wanted))) {
        this->object.Release(); // nothing to restore
    }
}

CPropertySwitcher::~CPropertySwitcher() {
    if (!object.IsNull()) {
        PutDispatchProperty(object, name, saved);
        object.Release();
    }
    VariantClear(&saved);
}

bool InsertIntoWordRange(const CUnicodeString& path, IDispatch* range) {
    if (range == nullptr) {
        OX_INTERNAL_ERROR();
    }
    Com::CComPtr<IDispatch> held;
    held.Attach(range); // the caller's reference, released with it
    if (!OxObj::TempFile::IsTempFile(path)) {
        OX_INTERNAL_ERROR();
    }
    Com::CComPtr<IDispatch> document;
    try {
        Com::CComPtr<IDispatch> application = GetObject(range, u"Application");
        Com::CComPtr<IDispatch> parent = GetObject(range, u"Parent");
        if (application.IsNull() || parent.IsNull()) {
            return false;
        }
        document = QueryDispatch(parent, IID_WordDocument);
        if (document.IsNull() || IsEmbedded(document)) {
            return false;
        }
        Com::CVariant owner;
        if (FAILED(GetDispatchProperty(parent, u"Application", owner)) || owner.vt != VT_DISPATCH ||
            owner.pdispVal == nullptr) {
            return false;
        }
    } catch (OxObj::CException* exception) {
        HandleComException(exception);
        return false;
    }
    if (IsDocumentBusy(document)) {
        return false;
    }
    CheckSendToSupport();
    Com::CComPtr<IDispatch> application = GetObject(document, u"Application");
    Com::CComPtr<IDispatch> options = GetObject(application, u"Options");
    {
        // The user sees no flicker and no conversion question; both come
        // back however the insertion ends.
        CPropertySwitcher screen(application, u"ScreenUpdating", false);
        CPropertySwitcher confirm(options, u"ConfirmConversions", false);
        Call(range, u"InsertFile", {Text(path), Missing(), Bool(false), Missing(), Missing()});
    }
    Put(document, u"Saved", Bool(false));
    ShowDocument(document);
    return true;
}

TSendToResult SendToWordProcessor(const CUnicodeString& path) {
    CheckSendToSupport();
    if (!OxObj::TempFile::IsTempFile(path)) {
        OX_INTERNAL_ERROR();
    }
    if (SendByAutomation(path) || SendThroughEmptyDocument(path) || SendThroughShellVerbs(path)) {
        return STR_NewDocument;
    }
    // The program the shell started has the file itself open: it stays.
    OxObj::TempFile::MakePermanent(path, path);
    return STR_FileOpened;
}

void SetDocumentSearchTime(std::chrono::milliseconds time) { documentSearchTime = time; }

bool RunShellVerb(const CUnicodeString& path, const CUnicodeString& className, const CUnicodeString& verb) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_CLASSNAME | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = verb.Ptr();
    info.lpFile = path.Ptr();
    info.lpClass = className.Ptr();
    info.nShow = 5; // shown
    return ShellExecuteExW(&info) != FALSE;
}
