/*
 * Plays the part of an installed office suite inside this process. COfficeHost registers one class
 * factory per program and one for the PDF-printing add-in, and its end undoes that. A factory
 * starts its CApplication on first demand and hands out the same one until it quits; starting
 * loads the add-ins listed in the registry. Documents are opened or added through the application,
 * whose list keeps the active one last. Owned objects point back to the application with plain
 * pointers, which must be cleared by Detach when they part. The functions at the end look through
 * automation pointers to the objects behind them.
 */
#include "Office/OfficeHost.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "CommandBars.h"
#include "DocumentSites.h"
#include "MailWindows.h"
#include "WordTemplates.h"
#include "WordText.h"
#include "Office/MailMessage.h"
#include "Com/Com.h"
#include "Office/OfficeInterfaces.h"
#include "Printer/VirtualPrinter.h"
#include "Win/ModuleFiles.h"
#include "Win/Registry.h"
#include "Win/CodePages.h"

namespace Office {


namespace {

using Detail::CCommandBars;
using Detail::Lower;

// Class ids of the programs and of the PDF-printing add-in.
const CLSID programClasses[OP_Count] = {
        {0x000209FF, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
        {0x00024500, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
        {0x91493441, 0x5A91, 0x11CF, {0x87, 0x00, 0x00, 0xAA, 0x00, 0x60, 0x26, 0x3B}},
        {0x00021A21, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
        {0x0006F03A, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}},
};
constexpr CLSID CLSID_PdfPrintAddin = {0x2F4C7A10, 0x8E3B, 0x4C55, {0xA4, 0x1D, 0x6E, 0x90, 0x3B, 0x22, 0x71, 0x0C}};

// The tables here are indexed by TOfficeProgram, so their rows must keep the order of that enum,
// and a new program needs a row in each of them.
const char16_t* const progIds[OP_Count] = {u"Word.Application", u"Excel.Application", u"PowerPoint.Application",
                                           u"Visio.InvisibleApp", u"Outlook.Application"};
const char16_t* const addinFolders[OP_Count] = {u"Word", u"Excel", u"PowerPoint", u"Visio", u"Outlook"};
const char16_t* const programNames[OP_Count] = {u"Microsoft Word", u"Microsoft Excel", u"Microsoft PowerPoint",
                                                u"Microsoft Visio", u"Microsoft Outlook"};
// The collection of each document program (the mail program has its windows instead).
const char16_t* const collectionNames[OP_Count] = {u"Documents", u"Workbooks", u"Presentations", u"Documents", nullptr};
// The names of new documents before their first save: Document1, Document2 ...
const char16_t* const untitledNames[OP_Count] = {u"Document", u"Book", u"Presentation", u"Drawing", nullptr};

// Encodes the file names passed to Open and Add, taking one to three bytes per UTF-16 unit.
std::string Utf8(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The two-byte form: for U+00E9, 0xE9 >> 6 = 3 gives 0xC3, and the low six bits, 0x29,
            // give 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class CApplication;

// A window of a document: the program's one frame for it.
class CWindow final : public COfficeObject {
public:
    CWindow() {
        AddFlag(u"Visible", visible);
        AddMethod(u"Activate", [](const CArguments&, VARIANT*) { return S_OK; });
    }

private:
    bool visible = true;
};

class CDocument;

// A worksheet of a workbook: prints as its workbook's file.
class CWorksheet final : public COfficeObject {
public:
    explicit CWorksheet(CDocument* workbook);
    std::u16string PrintFileName() const override;

private:
    // A plain pointer, since the workbook owns the sheet and a reference back would keep both
    // alive for good.
    CDocument* workbook;
};

// An open document of one of the programs. Which members it has depends on the program given to
// the constructor. It can outlive its place in the application's list when a caller holds it;
// Detach then leaves it with its names and text but without a program.
class CDocument final : public COfficeObject, public IOleObject {
public:
    CDocument(CApplication* application, TOfficeProgram program, std::u16string path);

    // A document placed in a container answers IOleObject with the container's site.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        // Without a site the question goes on to COfficeObject, so asking for IOleObject tells a
        // caller whether the document sits in a container.
        if (object != nullptr && iid == IID_IOleObject && !site.IsNull()) {
            *object = static_cast<IOleObject*>(this);
            AddRef();
            return S_OK;
        }
        return COfficeObject::QueryInterface(iid, object);
    }
    // Both base classes bring these two methods; sending them to COfficeObject gives the document
    // a single count whichever interface is used.
    ULONG AddRef() override { return COfficeObject::AddRef(); }
    ULONG Release() override { return COfficeObject::Release(); }
    HRESULT SetClientSite(IOleClientSite* newSite) override {
        // A null site takes the document out of its container again, and QueryInterface goes back
        // to refusing IOleObject.
        site = newSite;
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** found) override {
        if (found == nullptr || site.IsNull()) {
            return E_FAIL;
        }
        *found = site.Get();
        // The caller gets a reference of its own and has to release it.
        site->AddRef();
        return S_OK;
    }
    // Closed: no longer the program's, nor found by its file name.
    void Detach() {
        application = nullptr;
        // The cookie is zero for a document that was not published, such as a new one, and is
        // reset here so that a second Detach does nothing.
        if (runningCookie != 0) {
            IRunningObjectTable* table = nullptr;
            if (SUCCEEDED(GetRunningObjectTable(0, &table))) {
                table->Revoke(runningCookie);
            }
            runningCookie = 0;
        }
    }
    // Published among the running objects under its file's name, as the
    // office programs publish their open documents.
    void Publish() {
        IRunningObjectTable* table = nullptr;
        Com::CComPtr<IMoniker> name;
        if (SUCCEEDED(GetRunningObjectTable(0, &table)) && SUCCEEDED(CreateFileMoniker(path.c_str(), &name))) {
            // The cookie received here is what Detach needs to withdraw the entry. If the table or
            // the name cannot be had, the document just stays unpublished and opening it still
            // succeeds.
            table->Register(0, static_cast<IDispatch*>(this), name, &runningCookie);
        }
    }
    // For a document made from a template this is the private copy; for a blank new one it is
    // empty, which the print add-in answers with an error.
    std::u16string PrintFileName() const override { return path; }

    // The file the document was read from: its own, or the template of a new one.
    std::u16string path;
    // The name of a new document that has no file of its own yet; empty for an opened one.
    std::u16string untitled;
    // The new document's own copy of its template, read from when its text or
    // its pages are first needed; the template itself may go at once.
    std::unique_ptr<Detail::CScratchFolder> templateCopy;
    bool saved = true;
    // The word processor's text of the document and its selection.
    std::shared_ptr<Detail::CStory> story;

private:
    // Null once the document is closed; code in the lambdas must test it before use.
    CApplication* application;
    Com::CComPtr<CWindow> window = Make<CWindow>();
    Com::CComPtr<CWorksheet> sheet;
    Com::CComPtr<IOleClientSite> site;
    DWORD runningCookie = 0;
};

// One entry of the program's COM add-ins list.
class CComAddInEntry final : public COfficeObject {
public:
    CComAddInEntry(CApplication* application, std::u16string progId, std::u16string description)
        : progId(std::move(progId)), description(std::move(description)), application(application) {
        AddInterface(IID_COMAddIn);
        AddProperty(u"ProgId", [this](VARIANT* result) { return ReturnText(result, this->progId); });
        AddProperty(u"Description", [this](VARIANT* result) { return ReturnText(result, this->description); });
        AddProperty(u"Guid", [this](VARIANT* result) {
            CLSID clsid{};
            // The class is looked up on each read. If the name is not registered, the result is
            // the text of a zero identifier.
            CLSIDFromProgID(this->progId.c_str(), &clsid);
            return ReturnText(result, Com::GuidToString(clsid));
        });
        AddProperty(
                u"Object", [this](VARIANT* result) { return ReturnObject(result, object.Get()); },
                [this](const VARIANT& value) {
                    // The entry only keeps what is set here for others to fetch: an add-in can
                    // offer its own automation object through the entry it received in
                    // OnConnection.
                    object = DispatchOf(&value);
                    return S_OK;
                });
        AddProperty(
                u"Connect", [this](VARIANT* result) { return ReturnBool(result, !addin.IsNull()); },
                [this](const VARIANT& value) { return BoolOf(&value) ? Connect(ext_cm_AfterStartup) : Disconnect(); });
    }

    HRESULT Connect(LONG mode);
    HRESULT Disconnect(LONG mode = ext_dm_UserClosed) {
        if (addin.IsNull()) {
            return S_OK;
        }
        // Taken out of the member first, so that the entry already counts as disconnected if the
        // add-in asks about itself during the call. The local keeps the add-in alive until the
        // call is over.
        Com::CComPtr<IDTExtensibility2> leaving = std::move(addin);
        const HRESULT hr = leaving->OnDisconnection(mode, nullptr);
        // The offered object goes as well, whatever OnDisconnection answered, as it belongs to an
        // add-in that is leaving.
        object.Release();
        return hr;
    }
    IDTExtensibility2* Addin() const { return addin.Get(); }
    void Detach() { application = nullptr; }

    std::u16string progId, description;

private:
    CApplication* application;
    Com::CComPtr<IDTExtensibility2> addin;
    Com::CComPtr<IDispatch> object;
};

// The running instance of one program. It owns the documents and the add-in entries, and for the
// mail program the two window lists. The add-in objects may call back into it from Start and
// Shutdown, so those methods set their state before they call out.
class CApplication final : public COfficeObject {
public:
    explicit CApplication(TOfficeProgram program);
    ~CApplication() override {
        // Documents and entries may still be held by callers; their plain pointers to this
        // application are cleared before it goes.
        for (const auto& document : documents) {
            document->Detach();
        }
        for (const auto& entry : addins) {
            entry->Detach();
        }
        if (!wordAddIns.IsNull()) {
            wordAddIns->Detach();
        }
    }
    // The word processor tells its listeners whenever the active document or its kind changed.
    void DocumentChanged() {
        if (program == OP_WordProcessor) {
            FireEvent(IID_WordApplicationEvents, DISPID_WordDocumentChange, {});
        }
    }
    // The command bar the word processor shows while a document edits an e-mail envelope.
    Detail::CCommandBar* EnvelopeBar() const {
        // Picked by name and by the built-in mark, so a bar of the same name that an add-in made
        // is not taken for it. Null in programs without that bar.
        for (const auto& bar : commandBars->Bars) {
            if (bar->BuiltIn && bar->Name == u"Envelope") {
                return bar.Get();
            }
        }
        return nullptr;
    }

    // Loads and connects the add-ins the registry lists, then tells them
    // the start is complete.
    void Start();
    // Tells the add-ins, disconnects them and closes the documents.
    void Shutdown();
    HRESULT Open(const std::u16string& path, VARIANT* result);
    // A new document with no file of its own, from the template file when one is given.
    HRESULT Add(const std::u16string& templatePath, VARIANT* result);
    void Close(CDocument* document) {
        for (auto i = documents.begin(); i != documents.end(); ++i) {
            if (i->Get() == document) {
                // Detached before the erase, which may release the last reference to the document.
                document->Detach();
                documents.erase(i);
                // Fired after the erase, so listeners that ask for the active document get the one
                // now in front, or none.
                DocumentChanged();
                return;
            }
        }
    }
    // The active document is the last in the list; opening and adding append, so a new document
    // becomes active by itself.
    CDocument* Active() const { return documents.empty() ? nullptr : documents.back().Get(); }
    void Activate(CDocument* document) {
        for (auto i = documents.begin(); i != documents.end(); ++i) {
            if (i->Get() == document) {
                // Holds the document while it is out of the list. Activating A in the order A, B,
                // C gives B, C, A, so the indexes that Item uses change as well.
                Com::CComPtr<CDocument> keep = *i;
                documents.erase(i);
                documents.push_back(keep);
                DocumentChanged();
                return;
            }
        }
    }

    // The command bars of the program and, for the mail program, those of its windows.
    std::vector<CCommandBars*> AllCommandBars() const {
        // The pointers are borrowed: the result must be used up before a window is closed or the
        // application goes.
        std::vector<CCommandBars*> all{commandBars.Get()};
        // Both lists are null outside the mail program.
        for (const auto* list : {explorers.Get(), inspectors.Get()}) {
            if (list != nullptr) {
                for (const auto& window : list->Windows) {
                    all.push_back(window->CommandBars.Get());
                }
            }
        }
        return all;
    }

    TOfficeProgram program;
    Com::CComPtr<CCommandBars> commandBars = Make<CCommandBars>();
    // The mail program's folder views and message windows.
    Com::CComPtr<Detail::CMailWindowList> explorers, inspectors;
    std::vector<Com::CComPtr<CDocument>> documents;
    // Kept in the order found, the user's entries before the machine's; the index of
    // COMAddIns.Item follows it.
    std::vector<Com::CComPtr<CComAddInEntry>> addins;
    // The word processor's template add-ins and the template its customizations go into.
    Com::CComPtr<Detail::CWordAddIns> wordAddIns;
    Com::CComPtr<IDispatch> customizationContext;
    // Set once by Shutdown and not taken back. The factory looks at it and starts a new
    // application for the next caller.
    bool quit = false;

private:
    void AddAddins(HKEY root, std::vector<std::u16string>& seen);
    bool visible = false;
    int untitledCount = 0;
    bool screenUpdating = true;
    bool displayAlerts = true;
    LONG windowState = 1;
};

// Creates the add-in and introduces it to the program. It serves both the start, through
// AddAddins, and a later write to the Connect property; the mode tells the add-in which of them it
// is.
HRESULT CComAddInEntry::Connect(LONG mode) {
    // Connecting twice is no error, and the add-in is not told a second time.
    if (!addin.IsNull()) {
        return S_OK;
    }
    if (application == nullptr) {
        return Fail(E_FAIL, u"The program has ended.");
    }
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(progId.c_str(), &clsid);
    if (SUCCEEDED(hr)) {
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDTExtensibility2,
                              reinterpret_cast<void**>(&addin));
    }
    if (FAILED(hr)) {
        return hr;
    }
    // The entry passes itself along, so the add-in can find its own listing and set the Object
    // property on it. The pointer is already in the member at this time, so the entry counts as
    // connected during the call.
    hr = addin->OnConnection(application, mode, this, nullptr);
    if (FAILED(hr)) {
        // An add-in that refuses the connection is let go without OnDisconnection, and the entry
        // reads as not connected.
        addin.Release();
    }
    return hr;
}

CWorksheet::CWorksheet(CDocument* workbook) : workbook(workbook) {
    AddInterface(IID_ExcelWorksheet);
    AddProperty(u"Name", [](VARIANT* result) { return ReturnText(result, u"Sheet1"); });
    AddProperty(u"Parent", [this](VARIANT* result) { return ReturnObject(result, this->workbook); });
    AddProperty(u"Application", [this](VARIANT* result) {
        Com::CVariant application;
        Com::CComPtr<IDispatch> book(this->workbook);
        // Asked by name, because the workbook's pointer to the application is private. The failure
        // a closed workbook gives is passed on unchanged.
        const HRESULT hr = Com::InvokeByName(book, u"Application", DISPATCH_PROPERTYGET, {}, &application);
        return FAILED(hr) ? hr : (VariantCopy(result, &application), S_OK);
    });
}

std::u16string CWorksheet::PrintFileName() const { return workbook->path; }

CDocument::CDocument(CApplication* application, TOfficeProgram program, std::u16string path)
    : path(std::move(path)), application(application) {
    // Indexed by program; the mail program's row is a filler, as its messages are not made from
    // this class.
    const IID documentInterfaces[OP_Count] = {IID_WordDocument, IID_ExcelWorkbook, IID_PowerPointPresentation,
                                              IID_DiagramDocument, IID_IDispatch};
    AddInterface(documentInterfaces[program]);
    if (program == OP_Spreadsheet) {
        // The sheet gets a plain pointer and takes no reference, which matters here because the
        // document is still being constructed.
        sheet = Make<CWorksheet>(this);
        AddProperty(u"ActiveSheet", [this](VARIANT* result) { return ReturnObject(result, sheet.Get()); });
    }
    if (program == OP_WordProcessor) {
        // The story is shared, since ranges and selections made from it can live longer than the
        // call that made them.
        story = std::make_shared<Detail::CStory>(this->path);
        AddProperty(u"Content", [this](VARIANT* result) {
            const std::u16string* text = nullptr;
            const HRESULT hr = story->Text(text);
            // The range covers the text as it is at this moment, from 0 to its length.
            return FAILED(hr) ? hr
                              : ReturnObject(result,
                                             Detail::MakeRange(story, this, 0, static_cast<LONG>(text->size())).Get());
        });
        // Range(start, end): both clamped to the text; left out, the start
        // and the end of the text.
        AddMethod(u"Range", [this](const CArguments& arguments, VARIANT* result) {
            const std::u16string* text = nullptr;
            const HRESULT hr = story->Text(text);
            if (FAILED(hr)) {
                return hr;
            }
            // An argument counts as left out when it is absent or passed as missing, so Range(, 5)
            // and Range() both take the defaults.
            const auto at = [&](size_t index, LONG fallback) {
                return index < arguments.size() && !IsMissing(arguments[index]) ? LongOf(arguments[index]) : fallback;
            };
            const LONG start = story->Clamp(at(0, 0));
            // The end is not allowed before the start: in a text of 10 characters Range(8, 3)
            // becomes the empty range at 8.
            const LONG end = std::max(start, story->Clamp(at(1, static_cast<LONG>(text->size()))));
            return ReturnObject(result, Detail::MakeRange(story, this, start, end).Get());
        });
    }
    // A new document answers with its untitled name even when it has a template, so the path of
    // the private copy does not show.
    AddProperty(u"FullName",
                [this](VARIANT* result) { return ReturnText(result, untitled.empty() ? this->path : untitled); });
    AddProperty(u"Name", [this](VARIANT* result) {
        return ReturnText(result,
                          untitled.empty() ? std::filesystem::path(this->path).filename().u16string() : untitled);
    });
    // Empty for an untitled document, as an unsaved one lies in no folder.
    AddProperty(u"Path", [this](VARIANT* result) {
        return ReturnText(result, untitled.empty() ? std::filesystem::path(this->path).parent_path().u16string()
                                                   : std::u16string());
    });
    const CGetter owner = [this](VARIANT* result) {
        // After the document is closed this gives an error and not a null object, so callers
        // notice that the link to the program is gone.
        if (this->application == nullptr) {
            return Fail(E_FAIL, u"The document has been closed.");
        }
        return ReturnObject(result, this->application);
    };
    AddProperty(u"Application", owner);
    AddProperty(u"Parent", owner);
    AddFlag(u"Saved", saved);
    AddProperty(u"CommandBars", [this](VARIANT* result) {
        // Unlike Application, this answers a closed document with a null object.
        return ReturnObject(result, this->application != nullptr ? this->application->commandBars.Get() : nullptr);
    });
    AddProperty(u"Windows", [this](VARIANT* result) {
        class CWindows final : public COfficeObject {
        public:
            explicit CWindows(CWindow* window) : window(window) {
                AddProperty(u"Count", [](VARIANT* result) { return ReturnLong(result, 1); });
                AddMethod(u"Item", [this](const CArguments& arguments, VARIANT* result) {
                    // There is one window per document, so 1 is the single valid index and a
                    // missing argument is refused too.
                    if (arguments.empty() || LongOf(arguments[0]) != 1) {
                        return Fail(E_INVALIDARG, u"There is no window at that index.");
                    }
                    return ReturnObject(result, this->window.Get());
                });
            }

        private:
            Com::CComPtr<CWindow> window;
        };
        return ReturnObject(result, Make<CWindows>(window.Get()).Get());
    });
    AddMethod(u"Activate", [this](const CArguments&, VARIANT*) {
        if (this->application != nullptr) {
            this->application->Activate(this);
        }
        return S_OK;
    });
    AddMethod(u"Close", [this](const CArguments&, VARIANT*) {
        if (this->application != nullptr) {
            // The list may hold the last reference; this one keeps the document, and the lambda
            // now running in it, alive until the call returns.
            Com::CComPtr<IDispatch> keep(this);
            this->application->Close(this);
        }
        return S_OK;
    });
}

// Builds the members a program offers. The common ones come first, then those of the word
// processor; the mail program gets its window lists and leaves early, and the rest go on to their
// document collection and the active document.
CApplication::CApplication(TOfficeProgram program) : program(program) {
    const IID applicationInterfaces[OP_Count] = {IID_WordApplication, IID_ExcelApplication, IID_PowerPointApplication,
                                                 IID_IDispatch, IID_OutlookApplication};
    AddInterface(applicationInterfaces[program]);
    AddProperty(u"Name", [this](VARIANT* result) { return ReturnText(result, programNames[this->program]); });
    AddProperty(u"Version", [](VARIANT* result) { return ReturnText(result, u"16.0"); });
    AddFlag(u"Visible", visible);
    AddFlag(u"ScreenUpdating", screenUpdating);
    AddFlag(u"DisplayAlerts", displayAlerts);
    if (program == OP_WordProcessor) {
        // The options the word processor's users set; a conversion question
        // is asked nowhere here, so the option is only kept.
        class COptions final : public COfficeObject {
        public:
            COptions() { AddFlag(u"ConfirmConversions", confirm); }

        private:
            bool confirm = true;
        };
        auto options = Make<COptions>();
        // The lambda holds the options object, so repeated reads give the same one and its setting
        // lasts as long as the application.
        AddProperty(u"Options", [options](VARIANT* result) { return ReturnObject(result, options.Get()); });
        // The keyboard focus stays in the document, also while it edits an e-mail message.
        AddProperty(u"FocusInMailHeader", [](VARIANT* result) { return ReturnBool(result, false); });
        AddEventInterface(IID_WordApplicationEvents);
        // Marked as built in, which makes EnvelopeBar find it and ListToolbars leave it out. The
        // bars exist by now, as the member is initialized before this body runs.
        auto envelope = Make<Detail::CCommandBar>(commandBars.Get(), u"Envelope", true);
        commandBars->Bars.push_back(envelope);
        wordAddIns = Make<Detail::CWordAddIns>(static_cast<IDispatch*>(this), commandBars.Get());
        AddProperty(u"AddIns", [this](VARIANT* result) { return ReturnObject(result, wordAddIns.Get()); });
        AddProperty(u"Templates", [this](VARIANT* result) { return ReturnObject(result, wordAddIns->Templates()); });
        AddProperty(
                u"CustomizationContext",
                [this](VARIANT* result) { return ReturnObject(result, customizationContext.Get()); },
                [this](const VARIANT& value) {
                    // Kept for the caller to read back; a value that holds no object clears it.
                    customizationContext = DispatchOf(&value);
                    return S_OK;
                });
        // The selection of the active document; none without a document.
        AddProperty(u"Selection", [this](VARIANT* result) {
            // Looked up on each read, so the selection belongs to the document that is active at
            // that time.
            CDocument* active = Active();
            if (active == nullptr) {
                return ReturnObject(result, nullptr);
            }
            return ReturnObject(result, Detail::MakeSelection(active->story, active).Get());
        });
    }
    AddProperty(
            u"WindowState", [this](VARIANT* result) { return ReturnLong(result, windowState); },
            [this](const VARIANT& value) {
                windowState = LongOf(&value);
                return S_OK;
            });
    AddProperty(u"CommandBars", [this](VARIANT* result) { return ReturnObject(result, commandBars.Get()); });
    AddProperty(u"COMAddIns", [this](VARIANT* result) {
        class CComAddIns final : public COfficeObject {
        public:
            // Made on each read with a reference to the application, which does not store it in
            // turn, so there is no circle.
            explicit CComAddIns(CApplication* application) : application(application) {
                AddInterface(IID_COMAddIns);
                AddProperty(u"Count", [this](VARIANT* result) {
                    return ReturnLong(result, static_cast<LONG>(this->application->addins.size()));
                });
                AddMethod(u"Item", [this](const CArguments& arguments, VARIANT* result) {
                    const auto& entries = this->application->addins;
                    // A text is taken as a ProgId and compared without regard to case; anything
                    // else is taken as an index counted from 1.
                    if (!arguments.empty() && arguments[0]->vt == VT_BSTR) {
                        for (const auto& entry : entries) {
                            if (Lower(entry->progId) == Lower(TextOf(arguments[0]))) {
                                return ReturnObject(result, entry.Get());
                            }
                        }
                        return Fail(E_INVALIDARG, u"There is no add-in of that name.");
                    }
                    const LONG index = arguments.empty() ? 0 : LongOf(arguments[0]);
                    if (index < 1 || static_cast<size_t>(index) > entries.size()) {
                        return Fail(E_INVALIDARG, u"There is no add-in at that index.");
                    }
                    return ReturnObject(result, entries[static_cast<size_t>(index - 1)].Get());
                });
            }

        private:
            Com::CComPtr<CApplication> application;
        };
        return ReturnObject(result, Make<CComAddIns>(this).Get());
    });
    AddMethod(u"Activate", [](const CArguments&, VARIANT*) { return S_OK; });
    AddMethod(u"Quit", [this](const CArguments&, VARIANT*) {
        // Shuts down without dropping the factory's reference: the object stays there with its
        // quit mark until it is replaced or released.
        Shutdown();
        return S_OK;
    });
    if (program == OP_Mail) {
        explorers = Make<Detail::CMailWindowList>(true);
        inspectors = Make<Detail::CMailWindowList>(false);
        AddProperty(u"Explorers", [this](VARIANT* result) { return ReturnObject(result, explorers.Get()); });
        AddProperty(u"Inspectors", [this](VARIANT* result) { return ReturnObject(result, inspectors.Get()); });
        AddProperty(u"ActiveExplorer", [this](VARIANT* result) {
            // The folder view opened last counts as the active one; null when none is open.
            return ReturnObject(result, explorers->Windows.empty() ? nullptr : explorers->Windows.back().Get());
        });
        // Has to return here, since the name tables used below hold null for the mail program.
        return;
    }
    AddProperty(collectionNames[program], [this](VARIANT* result) {
        class CDocuments final : public COfficeObject {
        public:
            explicit CDocuments(CApplication* application) : application(application) {
                AddProperty(u"Count", [this](VARIANT* result) {
                    return ReturnLong(result, static_cast<LONG>(this->application->documents.size()));
                });
                AddMethod(u"Item", [this](const CArguments& arguments, VARIANT* result) {
                    const auto& documents = this->application->documents;
                    const LONG index = arguments.empty() ? 0 : LongOf(arguments[0]);
                    if (index < 1 || static_cast<size_t>(index) > documents.size()) {
                        return Fail(E_INVALIDARG, u"There is no document at that index.");
                    }
                    return ReturnObject(result, documents[static_cast<size_t>(index - 1)].Get());
                });
                // Open and OpenEx share this; arguments after the file name are ignored.
                const CMethod open = [this](const CArguments& arguments, VARIANT* result) {
                    if (arguments.empty()) {
                        return Fail(DISP_E_PARAMNOTOPTIONAL, u"The file name is missing.");
                    }
                    return this->application->Open(TextOf(arguments[0]), result);
                };
                AddMethod(u"Open", open);
                AddMethod(u"OpenEx", open);
                // Add(template, ...): a new document; a template given by name
                // lends it its content.
                AddMethod(u"Add", [this](const CArguments& arguments, VARIANT* result) {
                    // A template counts only when it is given as a text. With a missing argument
                    // or another type the new document starts empty.
                    const bool named = !arguments.empty() && arguments[0]->vt == VT_BSTR;
                    return this->application->Add(named ? TextOf(arguments[0]) : std::u16string(), result);
                });
            }

        private:
            Com::CComPtr<CApplication> application;
        };
        return ReturnObject(result, Make<CDocuments>(this).Get());
    });
    // The active document: the word processor and the presentation program
    // fail when none is open, the others give none.
    const char16_t* const activeNames[OP_Count] = {u"ActiveDocument", u"ActiveWorkbook", u"ActivePresentation",
                                                   u"ActiveDocument", nullptr};
    AddProperty(activeNames[program], [this](VARIANT* result) {
        CDocument* active = Active();
        // Spreadsheet and diagram programs fall through and give a null object.
        if (active == nullptr && (this->program == OP_WordProcessor || this->program == OP_Presentation)) {
            return Fail(DISP_E_EXCEPTION, u"This command is not available because no document is open.");
        }
        return ReturnObject(result, active);
    });
    if (program == OP_Spreadsheet) {
        AddProperty(u"ActiveSheet", [this](VARIANT* result) {
            CDocument* active = Active();
            if (active == nullptr) {
                return ReturnObject(result, nullptr);
            }
            // Forwards to the active workbook, which owns its sheet, and passes its answer on.
            return Com::InvokeByName(active, u"ActiveSheet", DISPATCH_PROPERTYGET, {}, result);
        });
    }
}

// Reads the add-ins listed under one registry root and connects those due at the start. The names
// in seen carry over from one call to the next, so the root read first decides about a name that
// both have.
void CApplication::AddAddins(HKEY root, std::vector<std::u16string>& seen) {
    const std::u16string key = AddinsKey(program);
    HKEY folder = nullptr;
    // A root without the key is normal and means no add-ins there.
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &folder) != ERROR_SUCCESS) {
        return;
    }
    for (DWORD index = 0;; index++) {
        // Registry key names have at most 255 characters, so with the ending null 256 are enough.
        char16_t name[256];
        // Set again for each round, since the call replaces it with the length of the name it
        // found.
        DWORD length = 256;
        if (RegEnumKeyExW(folder, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        const std::u16string progId(name, length);
        if (std::find(seen.begin(), seen.end(), Lower(progId)) != seen.end()) {
            continue; // the user's entry wins over the machine's
        }
        // Noted whatever the entry's load setting is, so a user's entry that is not to be loaded
        // also hides the machine's entry of the same name.
        seen.push_back(Lower(progId));
        std::u16string description;
        Win::RegGetString(root, key + u"\\" + progId, u"Description", description);
        // Stays 0 when the value is missing, which lists the add-in without connecting it.
        DWORD behaviour = 0;
        DWORD size = sizeof(behaviour);
        HKEY entry = nullptr;
        if (RegOpenKeyExW(folder, progId.c_str(), 0, KEY_READ, &entry) == ERROR_SUCCESS) {
            RegQueryValueExW(entry, u"LoadBehavior", nullptr, nullptr, reinterpret_cast<BYTE*>(&behaviour), &size);
            RegCloseKey(entry);
        }
        auto added = Make<CComAddInEntry>(this, progId, description);
        // Put into the list before it is connected, so an add-in that looks through COMAddIns
        // during OnConnection finds itself.
        addins.push_back(added);
        // Both low bits are needed: 3 and 11 connect at the start, while 2 and 9, where 9 & 3 = 1,
        // are listed only.
        if ((behaviour & 3) == 3) {
            added->Connect(ext_cm_Startup); // a failed add-in stays listed, not connected
        }
    }
    RegCloseKey(folder);
}

// Must run after the factory has stored the application, because an add-in may ask for the running
// program while it is being connected.
void CApplication::Start() {
    if (program == OP_Mail) {
        // Opened before the add-ins are loaded, so they find an active folder view when they
        // connect.
        explorers->Open(nullptr); // the folder view the program starts with
    }
    std::vector<std::u16string> seen;
    // The user's root has to be read first, as the first entry of a name wins.
    AddAddins(HKEY_CURRENT_USER, seen);
    AddAddins(HKEY_LOCAL_MACHINE, seen);
    // A copy with references of its own, so the loops do not depend on the member while add-ins
    // run their code.
    const std::vector<Com::CComPtr<CComAddInEntry>> entries = addins;
    for (const auto& entry : entries) {
        // Asked afresh in both loops, because an add-in may have been disconnected by another one
        // in between.
        if (IDTExtensibility2* addin = entry->Addin()) {
            addin->OnAddInsUpdate(nullptr);
        }
    }
    // A loop of its own, so the connected add-ins have heard of the update before the first is
    // told that the start is complete.
    for (const auto& entry : entries) {
        if (IDTExtensibility2* addin = entry->Addin()) {
            addin->OnStartupComplete(nullptr);
        }
    }
}

// Ends the program in a fixed order: warn the add-ins, disconnect them, close the documents, drop
// the windows. It does nothing when called again.
void CApplication::Shutdown() {
    if (quit) {
        return;
    }
    // Set before the add-ins are called, so that one calling Quit from its handler does not start
    // the shutdown over.
    quit = true;
    // An add-in may drop the last outside reference while it leaves; this one keeps the
    // application until the end of the method.
    Com::CComPtr<IDispatch> keep(this);
    const std::vector<Com::CComPtr<CComAddInEntry>> entries = addins;
    for (const auto& entry : entries) {
        if (IDTExtensibility2* addin = entry->Addin()) {
            addin->OnBeginShutdown(nullptr);
        }
    }
    // Disconnecting waits until the connected add-ins have been warned. The documents are still
    // open at this time, so a leaving add-in can look at them.
    for (const auto& entry : entries) {
        entry->Disconnect(ext_dm_HostShutdown);
    }
    // Closed without the document change event. Documents that callers still hold learn through
    // Detach that the program is gone.
    for (const auto& document : documents) {
        document->Detach();
    }
    documents.clear();
    if (program == OP_Mail) {
        inspectors->Clear();
        explorers->Clear();
    }
}

// Opens a file in this program and puts the new object into result. A mail message goes to the
// windows, other files into the list of documents.
HRESULT CApplication::Open(const std::u16string& path, VARIANT* result) {
    std::error_code error;
    const std::filesystem::path file(Utf8(path));
    if (path.empty() || !std::filesystem::is_regular_file(file, error)) {
        return Fail(DISP_E_EXCEPTION, u"The file could not be found: " + path);
    }
    // Made absolute, because the document is published under this name and read later, when the
    // working folder may have changed.
    const std::u16string full = std::filesystem::absolute(file, error).u16string();
    if (program == OP_Mail) {
        Com::CComPtr<IDispatch> message;
        const HRESULT hr = OpenMailMessage(full, message);
        if (FAILED(hr)) {
            return hr;
        }
        // The folder view from the start may have been closed since, and the message needs one to
        // be selected in.
        if (explorers->Windows.empty()) {
            explorers->Open(nullptr);
        }
        Detail::CMailWindow* view = explorers->Windows.back().Get();
        // Replaces the whole selection with this one message.
        view->Items.assign(1, message);
        // Comes after the selection, so a listener to the new window finds the message in both
        // places.
        inspectors->Open(message);
        return ReturnObject(result, message.Get());
    }
    auto document = Make<CDocument>(this, program, full);
    // Listed and published before the event, so listeners find the document active and under its
    // file name.
    documents.push_back(document);
    document->Publish();
    DocumentChanged();
    return ReturnObject(result, document.Get());
}

// Must not be called for the mail program, which has no untitled name. An empty template path
// gives a blank document without a file; new documents are not published, as they have no file
// name of their own.
HRESULT CApplication::Add(const std::u16string& templatePath, VARIANT* result) {
    std::unique_ptr<Detail::CScratchFolder> copy;
    std::u16string source;
    if (!templatePath.empty()) {
        std::error_code error;
        const std::filesystem::path file(Utf8(templatePath));
        if (!std::filesystem::is_regular_file(file, error)) {
            return Fail(DISP_E_EXCEPTION, u"The template could not be found: " + templatePath);
        }
        copy = std::make_unique<Detail::CScratchFolder>();
        // The copy keeps the template's file name and with it the extension, which tells the
        // file's format.
        const std::filesystem::path target = std::filesystem::path(copy->path) / file.filename();
        // The folder path is tested first: empty, it means that no folder could be made, and the
        // copy must not land in the working folder.
        if (copy->path.empty() || !std::filesystem::copy_file(file, target, error)) {
            return Fail(DISP_E_EXCEPTION, u"The template could not be read: " + templatePath);
        }
        source = target.u16string();
    }
    auto document = Make<CDocument>(this, program, source);
    // Numbered per application, starting with Document1 or Book1. The count goes up after the
    // template was copied, so a failed call uses no number.
    document->untitled = untitledNames[program] + Win::Utf8ToUtf16(std::to_string(++untitledCount));
    // The document takes over the copy, so the folder lasts as long as the document that reads
    // from it.
    document->templateCopy = std::move(copy);
    documents.push_back(document);
    DocumentChanged();
    return ReturnObject(result, document.Get());
}

// The class object of a program: hands out its running application and
// starts one when none runs.
class CProgramFactory final : public IClassFactory {
public:
    explicit CProgramFactory(TOfficeProgram program) : program(program) {}
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts, because the host creates and deletes the factory itself; a Release by a client
    // must not destroy it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT LockServer(BOOL) override { return S_OK; }

    TOfficeProgram program;
    Com::CComPtr<CApplication> running;
};

HRESULT CProgramFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (outer != nullptr) {
        return CLASS_E_NOAGGREGATION;
    }
    // An application that has quit is replaced here and not revived, so a caller who still holds
    // the old one keeps a dead object.
    if (running.IsNull() || running->quit) {
        // Stored before Start, so an add-in that creates the same program while it loads gets this
        // one and not a second.
        running = Make<CApplication>(program);
        running->Start();
    }
    // Despite the method's name, callers share one application; its count goes up through
    // QueryInterface.
    return running->QueryInterface(iid, object);
}

// The member of a printer object that starts the job of a file.
const char16_t* const PrintFileMember = u"PrintFile";

// The PDF-printing office add-in: prints a document of this layer onto a
// printer of the printer layer, in this process or in the one that asked.
class CPdfPrintAddin final : public IPdfPrintAddin {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IPdfPrintAddin) {
            *object = static_cast<IPdfPrintAddin*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++references); }
    ULONG Release() override {
        const LONG left = --references;
        if (left == 0) {
            delete this;
        }
        return static_cast<ULONG>(left);
    }
    HRESULT Connect(IDispatch* host) override {
        if (host == nullptr) {
            return E_POINTER;
        }
        // Print tests that this is set, but takes the document from its own argument and not from
        // the active one here.
        application = host;
        return S_OK;
    }
    HRESULT Disconnect() override {
        application.Release();
        return S_OK;
    }
    // Starts the print of a document or worksheet and returns 0 or the failure code. The registry
    // key and the text argument are not used. A printer object of this process is called directly,
    // another one by its PrintFile member.
    LONG Print(HKEY, BSTR, IDispatch* printObject, IDispatch* printerObject) override {
        if (application.IsNull()) {
            return Fail(E_UNEXPECTED, u"The PDF-printing add-in is not connected to an office program.");
        }
        COfficeObject* document = COfficeObject::From(printObject);
        // Objects that are not of this layer, and documents without a file, both end up with an
        // empty name and the same error.
        const std::u16string file = document != nullptr ? document->PrintFileName() : std::u16string();
        if (file.empty()) {
            return Fail(E_INVALIDARG, u"The object is no document that can be printed.");
        }
        const std::shared_ptr<Printer::IVirtualPrinter> printer = PrinterOfObject(printerObject);
        HRESULT hr = S_OK;
        if (printer) {
            hr = Printer::PrintDocument(printer.get(), file);
        } else {
            // A printer of the program that asked, in its own process: it
            // starts the job of the document's file there.
            if (printerObject == nullptr) {
                return Fail(E_INVALIDARG, u"The printer object is no printer of this system.");
            }
            VARIANT name = Com::MakeVariantBStr(file);
            hr = Com::InvokeByName(printerObject, PrintFileMember, DISPATCH_METHOD, {name}, nullptr);
            VariantClear(&name);
            // An object without the PrintFile member is no printer, so the caller gets the same
            // answer as for a null one. Other failures go on to the general message below.
            if (hr == DISP_E_UNKNOWNNAME || hr == DISP_E_MEMBERNOTFOUND) {
                return Fail(E_INVALIDARG, u"The printer object is no printer of this system.");
            }
        }
        return FAILED(hr) ? Fail(hr, u"The document could not be handed to the printer.") : 0;
    }

private:
    LONG references = 0;
    Com::CComPtr<IDispatch> application;
};

class CPrintAddinFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is a member of CHostState and lives as long as that does, so the counts are
    // fixed here too.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        CPdfPrintAddin* addin = new CPdfPrintAddin;
        // A new add-in starts at zero references. This one holds it during the query, and the
        // Release below destroys it if the interface was refused. Unlike the programs, each call
        // gets an add-in of its own.
        addin->AddRef();
        const HRESULT hr = addin->QueryInterface(iid, object);
        addin->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

class CPrinterObject final : public COfficeObject {
public:
    explicit CPrinterObject(std::shared_ptr<Printer::IVirtualPrinter> printer) : printer(std::move(printer)) {
        AddProperty(u"Name", [this](VARIANT* result) { return ReturnText(result, this->printer->GetName()); });
        // Reached from an office program in another process, whose print
        // add-in cannot start the job on a printer of this process itself.
        AddMethod(PrintFileMember, [this](const CArguments& arguments, VARIANT*) {
            // Calls come in by name, perhaps from another process, so number, type and content of
            // the arguments are checked before the name is used.
            if (arguments.size() != 1 || arguments[0]->vt != VT_BSTR || arguments[0]->bstrVal == nullptr) {
                return Fail(E_INVALIDARG, u"A print needs the name of the document's file.");
            }
            const HRESULT hr = Printer::PrintDocument(this->printer.get(), TextOf(arguments[0]));
            return FAILED(hr) ? Fail(hr, u"The document could not be handed to the printer.") : S_OK;
        });
    }
    // Shared, so the printer stays alive while a program holds this object. PrinterOfObject takes
    // it from here.
    std::shared_ptr<Printer::IVirtualPrinter> printer;
};

// What the host must undo at its end: class registrations by cookie, factories by pointer and
// registry keys by name. It may go only after the classes are revoked, since the print factory is
// stored inside it.
struct CHostState {
    CProgramFactory* factories[OP_Count] = {};
    DWORD cookies[OP_Count] = {};
    CPrintAddinFactory printFactory;
    DWORD printCookie = 0;
    // The identifiers this host wrote, removed again when it goes.
    std::vector<std::u16string> writtenKeys;
};

CHostState* hostState = nullptr;
COfficeHost* currentHost = nullptr;

// The document classes of the programs' files, with the commands that open
// and print them, as an installed office suite registers them.
void RegisterFileClasses(CHostState& state) {
    const struct {
        const char16_t* extension;
        const char16_t* documentClass;
    } files[] = {{u".doc", u"Word.Document.8"},     {u".docx", u"Word.Document.12"}, {u".rtf", u"Word.RTF.8"},
                 {u".xls", u"Excel.Sheet.8"},       {u".xlsx", u"Excel.Sheet.12"},   {u".ppt", u"PowerPoint.Show.8"},
                 {u".pptx", u"PowerPoint.Show.12"}, {u".vsd", u"Visio.Drawing.11"}};
    // Both paths are in quotes because they may contain blanks; %1 stands for the file that is
    // opened.
    const std::u16string command = u"\"" + Win::Utf8ToUtf16(Win::GetProgramFolder()) + u"/calvex-office\" \"%1\"";
    for (const auto& file : files) {
        std::u16string existing;
        if (Win::RegGetString(HKEY_CLASSES_ROOT, file.extension, u"", existing)) {
            // Left behind by a host that was killed: this host owns it again,
            // so that its end removes it. Another program's class stays.
            std::u16string opens;
            // Both the class name and the open command must be the ones this host would write. The
            // equal name alone is no proof, as a real office suite uses the same.
            if (existing == file.documentClass &&
                Win::RegGetString(HKEY_CLASSES_ROOT, existing + u"\\shell\\open\\command", u"", opens) &&
                opens == command) {
                state.writtenKeys.push_back(file.extension);
                state.writtenKeys.push_back(file.documentClass);
            }
            continue;
        }
        Win::RegSetString(HKEY_CLASSES_ROOT, file.extension, u"", file.documentClass);
        Win::RegSetString(HKEY_CLASSES_ROOT, std::u16string(file.documentClass) + u"\\shell\\open\\command", u"",
                          command);
        Win::RegSetString(HKEY_CLASSES_ROOT, std::u16string(file.documentClass) + u"\\shell\\printto\\command", u"",
                          command);
        // The extension and its class are two separate trees, so both are noted for removal.
        state.writtenKeys.push_back(file.extension);
        state.writtenKeys.push_back(file.documentClass);
    }
}

// Links a program's name to its class identifier so that CLSIDFromProgID finds it. A name that is
// already there is not written over. The class itself is served from memory by
// CoRegisterClassObject.
void RegisterProgId(CHostState& state, const std::u16string& progId, REFCLSID clsid) {
    CLSID existing{};
    if (SUCCEEDED(CLSIDFromProgID(progId.c_str(), &existing))) {
        // The same class with no server of its own was left by a killed host:
        // owned again, so that this host's end removes it.
        std::u16string server;
        const std::u16string classKey = u"CLSID\\" + Com::GuidToString(clsid);
        // A registered server under either key shows a real installation, whose name must survive
        // this host.
        if (existing == clsid && !Win::RegGetString(HKEY_CLASSES_ROOT, classKey + u"\\InprocServer32", u"", server) &&
            !Win::RegGetString(HKEY_CLASSES_ROOT, classKey + u"\\LocalServer32", u"", server)) {
            state.writtenKeys.push_back(progId);
        }
        return;
    }
    Win::RegSetString(HKEY_CLASSES_ROOT, progId + u"\\CLSID", u"", Com::GuidToString(clsid));
    state.writtenKeys.push_back(progId);
}

} // namespace

const char16_t* ProgramProgId(TOfficeProgram program) { return progIds[program]; }

std::u16string AddinsKey(TOfficeProgram program) {
    // The diagram program keeps its add-ins beside the Office branch and not under it, so its
    // entry in addinFolders is not used for this key.
    if (program == OP_Diagram) {
        return u"Software\\Microsoft\\Visio\\AddIns";
    }
    return std::u16string(u"Software\\Microsoft\\Office\\") + addinFolders[program] + u"\\AddIns";
}

TOfficeProgram ProgramOfFile(const std::u16string& path) {
    // Compared in lower case, so "Report.DOCX" is found as ".docx". Without a match the result is
    // OP_Count, which callers must test before using it as an index.
    const std::u16string extension = Lower(std::filesystem::path(path).extension().u16string());
    const struct {
        const char16_t* extension;
        TOfficeProgram program;
    } table[] = {{u".doc", OP_WordProcessor}, {u".docx", OP_WordProcessor},
                 {u".rtf", OP_WordProcessor}, {u".odt", OP_WordProcessor},
                 {u".xls", OP_Spreadsheet},   {u".xlsx", OP_Spreadsheet},
                 {u".ods", OP_Spreadsheet},   {u".ppt", OP_Presentation},
                 {u".pptx", OP_Presentation}, {u".odp", OP_Presentation},
                 {u".vsd", OP_Diagram},       {u".vsdx", OP_Diagram},
                 {u".odg", OP_Diagram},       {u".eml", OP_Mail}};
    for (const auto& row : table) {
        if (extension == row.extension) {
            return row.program;
        }
    }
    return OP_Count;
}

// Sets up the registrations that make the programs creatable by name in this process. No program
// is started here; that waits for the first request.
COfficeHost::COfficeHost() {
    // Checked first, because a second host would replace the shared state and its end would take
    // away the first one's registrations.
    if (hostState != nullptr) {
        throw std::logic_error("An office host runs in this process already.");
    }
    hostState = new CHostState;
    for (int i = 0; i < OP_Count; i++) {
        const TOfficeProgram program = static_cast<TOfficeProgram>(i);
        hostState->factories[i] = new CProgramFactory(program);
        RegisterProgId(*hostState, progIds[i], programClasses[i]);
        CoRegisterClassObject(programClasses[i], hostState->factories[i], CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                              &hostState->cookies[i]);
    }
    RegisterProgId(*hostState, PdfPrintAddinProgId, CLSID_PdfPrintAddin);
    RegisterFileClasses(*hostState);
    CoRegisterClassObject(CLSID_PdfPrintAddin, &hostState->printFactory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                          &hostState->printCookie);
    currentHost = this;
}

COfficeHost::~COfficeHost() {
    for (int i = 0; i < OP_Count; i++) {
        // The program is ended while its class is still registered, so its add-ins can still reach
        // the host's classes that have not been revoked. The factory is deleted after that, when
        // COM no longer knows it.
        Quit(static_cast<TOfficeProgram>(i));
        CoRevokeClassObject(hostState->cookies[i]);
        delete hostState->factories[i];
    }
    CoRevokeClassObject(hostState->printCookie);
    // Only noted keys are deleted: those this host wrote and those it took over from one that was
    // killed.
    for (const std::u16string& key : hostState->writtenKeys) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    }
    delete hostState;
    hostState = nullptr;
    currentHost = nullptr;
}

COfficeHost* COfficeHost::Current() { return currentHost; }

// Starts the program if it is not running. Other methods call this just for that effect and then
// take the application from the factory.
Com::CComPtr<IDispatch> COfficeHost::Application(TOfficeProgram program) {
    Com::CComPtr<IDispatch> application;
    hostState->factories[program]->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&application));
    return application;
}

// Looks without starting. An application that has quit but is still held by the factory counts as
// not running.
bool COfficeHost::IsRunning(TOfficeProgram program) const {
    const auto& running = hostState->factories[program]->running;
    return !running.IsNull() && !running->quit;
}

HRESULT COfficeHost::OpenDocument(const std::u16string& path, Com::CComPtr<IDispatch>& document) {
    const TOfficeProgram program = ProgramOfFile(path);
    // Must be tested before program is used below, as OP_Count lies one past the end of the
    // factories.
    if (program == OP_Count) {
        return Fail(E_INVALIDARG, u"No office program opens this kind of file: " + path);
    }
    // Makes sure that running is set; the returned pointer is not needed.
    Application(program);
    CApplication* application = hostState->factories[program]->running.Get();
    Com::CVariant opened;
    const HRESULT hr = application->Open(path, &opened);
    if (FAILED(hr)) {
        return hr;
    }
    // The result takes its own reference here, since opened gives up the one it holds when the
    // method returns.
    document = opened.pdispVal;
    return S_OK;
}

// Shows a message as the document of a mail editor. The message is read directly, so the mail
// program is not started; the word processor holds a blank document whose site leads to the
// message.
HRESULT COfficeHost::OpenMailItem(const std::u16string& messagePath, Com::CComPtr<IDispatch>& document) {
    Com::CComPtr<IDispatch> message;
    HRESULT hr = OpenMailMessage(messagePath, message);
    if (FAILED(hr)) {
        return hr;
    }
    // The frame is a temporary here; the site made in PlaceNewDocument takes the reference that
    // keeps it alive.
    return PlaceNewDocument(Make<Detail::CMailItemFrame>(message.Get()).Get(), document);
}

HRESULT COfficeHost::OpenEmbeddedDocument(Com::CComPtr<IDispatch>& document) {
    return PlaceNewDocument(nullptr, document);
}

// Adds a blank document and puts it into a container. The frame decides which kind: null for a
// plain embedding, otherwise an in-place site with the message behind it.
HRESULT COfficeHost::PlaceNewDocument(Detail::CMailItemFrame* frame, Com::CComPtr<IDispatch>& document) {
    Application(OP_WordProcessor);
    CApplication* application = hostState->factories[OP_WordProcessor]->running.Get();
    Com::CVariant added;
    const HRESULT hr = application->Add(std::u16string(), &added);
    if (FAILED(hr)) {
        return hr;
    }
    // The document was made by Add just before, so the cast leads back to the same object.
    auto* placed = dynamic_cast<CDocument*>(COfficeObject::From(added.pdispVal));
    // A site starts at zero references, so the smart pointer must take hold of it at once; the
    // document then adds its own.
    Com::CComPtr<IOleClientSite> site(static_cast<IOleClientSite*>(new Detail::CDocumentSite(frame)));
    placed->SetClientSite(site.Get());
    document = added.pdispVal;
    // The kind of the active document changed after the listeners heard of the new one.
    application->DocumentChanged();
    return S_OK;
}

void COfficeHost::ShowEnvelope(bool shown) {
    Application(OP_WordProcessor);
    CApplication* application = hostState->factories[OP_WordProcessor]->running.Get();
    // Compared with the present state first, so listeners hear of real changes and not of repeated
    // calls.
    if (Detail::CCommandBar* bar = application->EnvelopeBar(); bar != nullptr && bar->Visible != shown) {
        bar->Visible = shown;
        application->DocumentChanged();
    }
}

// Does nothing for a program that was not started. The reference is dropped even if the program
// has already quit by itself, while callers may keep theirs.
void COfficeHost::Quit(TOfficeProgram program) {
    auto& running = hostState->factories[program]->running;
    if (!running.IsNull()) {
        running->Shutdown();
        running.Release();
    }
}

Com::CComPtr<IDispatch> CreatePrinterObject(std::shared_ptr<Printer::IVirtualPrinter> printer) {
    return Com::CComPtr<IDispatch>(Make<CPrinterObject>(std::move(printer)).Get());
}

// Null for an object that is not one of this layer's printers; the print add-in takes that as a
// sign to call the object by name.
std::shared_ptr<Printer::IVirtualPrinter> PrinterOfObject(IDispatch* object) {
    auto* printer = dynamic_cast<CPrinterObject*>(COfficeObject::From(object));
    return printer != nullptr ? printer->printer : nullptr;
}

// Gives a snapshot of the toolbars that were added to the program, including those in the mail
// program's windows. An object that is no application of this layer gives an empty list.
std::vector<CToolbar> ListToolbars(IDispatch* application) {
    std::vector<CToolbar> toolbars;
    auto* program = dynamic_cast<CApplication*>(COfficeObject::From(application));
    if (program == nullptr) {
        return toolbars;
    }
    for (const CCommandBars* bars : program->AllCommandBars()) {
        for (const auto& bar : bars->Bars) {
            if (bar->BuiltIn) {
                continue;
            }
            // Values are copied, so the list stays as it is when bars or buttons change later.
            CToolbar toolbar{bar->Name, bar->Visible, bar->Position, bar->Left, bar->Top, {}};
            for (const auto& button : bar->Buttons) {
                toolbar.Buttons.push_back(
                        {button->Tag, button->Caption, button->Tooltip, button->Style, button->HasFace, button->Face});
            }
            toolbars.push_back(toolbar);
        }
    }
    return toolbars;
}

// Clicks the first button whose tag or caption equals the text, in the order of AllCommandBars;
// the program's own bars come before those of windows. Returns false when none matches. Built-in
// bars are searched too, unlike in ListToolbars.
bool ClickButton(IDispatch* application, const std::u16string& tagOrCaption) {
    auto* program = dynamic_cast<CApplication*>(COfficeObject::From(application));
    if (program == nullptr) {
        return false;
    }
    for (const CCommandBars* bars : program->AllCommandBars()) {
        for (const auto& bar : bars->Bars) {
            for (const auto& button : bar->Buttons) {
                if (button->Tag == tagOrCaption || button->Caption == tagOrCaption) {
                    // The click runs add-in code that may delete the button, so a reference is
                    // held through it. The method returns right after, because the lists being
                    // walked may have changed as well.
                    Com::CComPtr<Detail::CCommandBarButton> keep(button);
                    keep->Click();
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace Office
