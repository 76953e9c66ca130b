// The mail program's add-in: a toolbar with one button in every folder view
// (explorer) and in every message window (inspector) whose message has a
// PDF attached; the button hands the message's attachments to the main
// program, which converts the attached PDF.
#include "OutlookAddin.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "AddinTools.h"
#include "ButtonFaces.h"
#include "EventSink.h"
#include "OfficeAddins.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "SharedToolset/ComSupport.h"
#include "SharedToolset/FileLog.h"
#include "Win/Threads.h"

using namespace AddinTools;

// Puts a convert button into the mail program's windows and passes a message's attachments to the
// main program. When the add-in starts, it subscribes to the lists of folder and message windows
// and makes one button set for each suitable window already open; later windows arrive as events.
// A click looks up the message, checks it for an attached PDF and makes the integration call. The
// add-in owns the sets, while each started set holds a reference back to the add-in, so sets must
// be stopped before the add-in can go. A closing window has its set removed by the add-in.
extern const OxObj::CMessage MSG_CV_CAPTION_CONVERT(u"MSG_CV_CAPTION_CONVERT", 0, u"Convert PDF");
// A const object at namespace scope is local to its source file by default; extern gives these
// messages external linkage.
extern const OxObj::CMessage MSG_CV_OUTLOOK_TOOLTIP_CONVERT(u"MSG_CV_OUTLOOK_TOOLTIP_CONVERT", 0,
                                                            u"Convert a PDF document into an editable format");
extern const OxObj::CMessage
        MSG_CV_OUTLOOK_SELECT_PDF_ATTACHMENT(u"MSG_CV_OUTLOOK_SELECT_PDF_ATTACHMENT", 0,
                                             u"Please select an e-mail message with an attached PDF document.");

namespace {

// Serves twice: as the button's parameter, which the folder view's OnClick compares with the
// command it receives, and as the stem of each set's tag, for example
// ZENTU_PDFCALVEX3_OUTLOOK_Attachments_Button1.
const WCHAR* const attachmentsCommand = u"ZENTU_PDFCALVEX3_OUTLOOK_Attachments";
constexpr UINT InformationBox = 0x40;

// Runs an event handler of the mail program's windows: its trace lines, and
// every exception reported to the component log, never thrown back.
template <class F>
void Guarded(const WCHAR* name, F handler) {
    TOOLSET_TRACE_SCOPE(name);
    try {
        handler();
        TOOLSET_TRACE_SUCCESS();
    } catch (...) {
        // The call takes no argument, so it has to stay inside the catch block, where the
        // exception is still the current one.
        ReportCurrentException();
    }
}

// The item's attachments read by name; none when it has none or cannot say.
Com::CComPtr<IDispatch> AttachmentsOf(IDispatch* item) {
    Com::CVariant attachments;
    if (item == nullptr || FAILED(TryGet(item, u"Attachments", attachments)) || attachments.vt != VT_DISPATCH) {
        return {};
    }
    // A variant of type VT_DISPATCH may still carry a null object, so the result can be null here
    // too and callers test it with IsNull.
    return Com::CComPtr<IDispatch>(attachments.pdispVal);
}

// Hands the attachments to the main program when they hold a PDF attached
// by value; false when they do not.
bool OpenAttachedPdf(IDispatch* item) {
    Com::CComPtr<IDispatch> attachments = AttachmentsOf(item);
    if (attachments.IsNull() || !HasPdfAttachmentByValue(attachments)) {
        return false;
    }
    // Windows limits which process may take the foreground. The permission is given before the
    // call, while the click has the mail program in front, so that the main program's window can
    // come forward.
    AllowAnyForegroundWindow();
    CallMainProgram(u"OpenFromOutlook", {Object(attachments)});
    return true;
}

// The number in decimal digits (the module exports nothing of the standard library's own).
CUnicodeString Decimal(unsigned long long number) {
    // The largest 64-bit number has 20 digits, so 24 characters hold it with its terminator.
    // Digits are written from the end backwards: 305 puts 5 at index 22, 0 at 21 and 3 at 20, and
    // the text starts at index 20.
    WCHAR digits[24];
    int at = 23;
    digits[at] = 0;
    // The test comes after the first digit so that zero gives "0" and not an empty text.
    do {
        digits[--at] = static_cast<WCHAR>(u'0' + number % 10);
        number /= 10;
    } while (number != 0);
    return CUnicodeString(digits + at);
}

class COutlookComAddin;

// The toolbar of one window of the mail program with its one button.
class COutlookButtons : public IControlsEventsCallback {
public:
    virtual ~COutlookButtons() = default;
    virtual void Stop() = 0;

protected:
    // The button's tag ends in the number that tells the sets apart.
    COutlookButtons(const IID& windowEvents, unsigned long long number)
        : controls(AddinClassInfo(AC_Outlook).ProgId, u"msoutlook", true),
          tag(CUnicodeString(attachmentsCommand) + u"_Button" + Decimal(number)),
          sink(windowEvents, [this](DISPID id, DISPPARAMS*) { OnWindowEvent(id); }) {}

    // Built anew at each call, but with the same tag for the life of the set, so a later call can
    // be used to look up the button made from an earlier one. It points at the set's own faces and
    // must not outlive the set.
    CMSOButtonInfo Description() const {
        CMSOButtonInfo info;
        info.Tag = tag;
        info.Parameter = attachmentsCommand;
        info.View.Style = 3;
        info.View.ImageIndex = 0;
        info.View.ImageList = &faces;
        info.View.Caption = MSG_CV_CAPTION_CONVERT.UnicodeStr();
        info.View.TooltipText = MSG_CV_OUTLOOK_TOOLTIP_CONVERT.UnicodeStr();
        info.Location.ToolbarName = u"Zentu PDF Calvex 3.0 Outlook Toolbar";
        info.Location.Index = 0xffff;
        return info;
    }
    // The faces of the set's button (the convert face), drawn with the set.
    CButtonFaces faces;
    // Must come first in Start: the click and close handlers rely on both pointers. The reference
    // to the owner keeps the add-in alive until StopButtons releases it.
    void Hold(IUnknown* owner, IDispatch* shown) {
        if (owner == nullptr || shown == nullptr) {
            OX_INTERNAL_ERROR();
        }
        addin = owner;
        window = shown;
    }
    // Unsubscribes from the window and removes the toolbar.
    void StopButtons() {
        // A second stop finds no window and skips the unsubscribing. The sink goes first so that
        // no window event reaches a set that is being taken down.
        if (!window.IsNull()) {
            sink.Disconnect();
        }
        window.Release();
        addin.Release();
        // The buttons are deleted while the collection still has its command bars and callback;
        // both are cleared afterwards.
        controls.DeleteButtons();
        controls.SetCallback(nullptr);
        controls.SetCommandBars(nullptr);
    }
    // The window has closed: the add-in removes this set (which ends it).
    void Closed();
    virtual void OnWindowEvent(DISPID id) = 0;

    CMSOControlsCollection controls;
    CUnicodeString tag;
    CEventSink sink;
    Com::CComPtr<IUnknown> addin;
    Com::CComPtr<IDispatch> window;
};

// The set of a folder view. Its toolbar can be made late, on the window's first activation, and is
// made again on a later activation if the button has gone missing.
class COutlookExplorerButtons final : public COutlookButtons {
public:
    COutlookExplorerButtons() : COutlookButtons(Office::IID_OutlookExplorerEvents, ++counter) {}

    void Start(IUnknown* owner, IDispatch* explorer, bool wait) {
        GetTraceLog() << u"COutlookExplorerButtons :: Start " << tag.Ptr() << u"\r\n";
        Hold(owner, explorer);
        controls.SetCallback(this);
        // Connected before the toolbar exists, because with wait set it is the activation event
        // that makes the toolbar. The mail program announces a new folder window before showing
        // it, so such sets wait; windows already open at the start do not.
        sink.Connect(explorer);
        if (!wait) {
            Attach();
            CreateToolbar();
        }
    }
    void Stop() override {
        StopButtons();
        attached = false;
    }
    void OnClick(const CUnicodeString& command) override {
        if (command.Compare(attachmentsCommand) == 0) {
            onCommand();
        }
    }

private:
    void Attach() {
        // Attach runs once between stops. Stop resets the flag, and the activation handler tests
        // it before calling.
        if (attached) {
            OX_INTERNAL_ERROR();
        }
        controls.SetCommandBars(GetObject(window, u"CommandBars"));
        attached = true;
    }
    void CreateToolbar() {
        if (creating) {
            return; // an activation arrived while the toolbar is made
        }
        // Making the buttons can bring in another activation event on the same set; the flag turns
        // that nested call away, which would otherwise find no button yet and start a second
        // toolbar.
        creating = true;
        try {
            const CMSOButtonInfo description = Description();
            controls.CreateButtons({description}, true);
            if (Com::CComPtr<IDispatch> button = controls.GetControl(description)) {
                Com::CVariant enabled(Bool(true));
                Put(button, u"Enabled", enabled);
            }
        } catch (OxObj::CException*) {
            // Cleared before the exception goes on, so that the next activation can try again.
            creating = false;
            throw;
        }
        creating = false;
    }
    void OnWindowEvent(DISPID id) override {
        if (id == Office::DISPID_OutlookActivate) {
            Guarded(u"COutlookExplorerButtons::OnActivateExplorer", [this] {
                // On the first activation of a waiting set both steps run; on the next one the set
                // is attached and the button found, so nothing is done.
                if (!attached) {
                    Attach();
                }
                if (!controls.HasButton(Description())) {
                    CreateToolbar();
                }
            });
        } else if (id == Office::DISPID_OutlookClose) {
            Guarded(u"COutlookExplorerButtons::OnCloseExplorer", [this] { Closed(); });
        }
    }
    // The one selected message's PDF goes to the main program; anything else
    // asks the user for such a message.
    void onCommand() {
        GetTraceLog() << u"COutlookExplorerButtons :: onCommand" << u"\r\n";
        Com::CVariant selection;
        if (SUCCEEDED(TryGet(window, u"Selection", selection)) && selection.vt == VT_DISPATCH &&
            selection.pdispVal != nullptr) {
            Com::CVariant count;
            // Exactly one message must be selected: with none or two the code falls through to the
            // message box. So does a selection that cannot be read, or a single message without a
            // suitable PDF.
            if (SUCCEEDED(TryGet(selection.pdispVal, u"Count", count)) && LongOf(count) == 1) {
                // The mail program's collections count from 1, so this is the only selected item.
                Com::CVariant item = Call(selection.pdispVal, u"Item", {Long(1)});
                if (item.vt == VT_DISPATCH && OpenAttachedPdf(item.pdispVal)) {
                    return;
                }
            }
        }
        OxObj::MessageBoxW(MSG_CV_OUTLOOK_SELECT_PDF_ATTACHMENT, InformationBox);
    }

    // Tells the folder views' sets apart: the first made is 1.
    static inline LONG counter = 0;
    bool attached = false;
    bool creating = false;
};

// The set of a message window. The add-in makes it only after the message has passed the PDF test,
// so the toolbar is made at once and activation events are ignored.
class COutlookInspectorButtons final : public COutlookButtons {
public:
    // Numbered by the set's own address, as by a handle of its own: unique
    // among the live sets and apart from the folder views' small numbers.
    COutlookInspectorButtons()
        : COutlookButtons(Office::IID_OutlookInspectorEvents, reinterpret_cast<std::uintptr_t>(this)) {}

    void Start(IUnknown* owner, IDispatch* inspector) {
        GetTraceLog() << u"COutlookInspectorButtons :: Start " << tag.Ptr() << u"\r\n";
        Hold(owner, inspector);
        controls.SetCommandBars(GetObject(inspector, u"CommandBars"));
        controls.SetCallback(this);
        controls.CreateButtons({Description()}, true);
        // Connected last, unlike in the folder view's set: only the close event matters here, and
        // it is not needed to make the toolbar.
        sink.Connect(inspector);
    }
    void Stop() override { StopButtons(); }
    // Any button of the set: the window's message, when it still has a PDF
    // attached; otherwise nothing happens.
    void OnClick(const CUnicodeString&) override {
        GetTraceLog() << u"COutlookInspectorButtons :: OnClick" << u"\r\n";
        Com::CComPtr<IDispatch> item = GetObject(window, u"CurrentItem");
        OpenAttachedPdf(item);
    }

private:
    void OnWindowEvent(DISPID id) override {
        if (id == Office::DISPID_OutlookClose) {
            Guarded(u"COutlookInspectorButtons::onCloseInspector", [this] { Closed(); });
        }
    }
};

// The add-in object itself, at most one at a time. It turns the window lists' events into button
// sets, owns those sets and ends them when a window closes or the add-in stops.
class COutlookComAddin final : public CComAddIn {
public:
    COutlookComAddin()
        : explorersSink(Office::IID_OutlookExplorersEvents,
                        [this](DISPID id, DISPPARAMS* parameters) {
                            if (id == Office::DISPID_OutlookNewWindow) {
                                Guarded(u"COutlookComAddin::OnNewExplorer",
                                        [&] { makeExplorerSet(WindowArgument(parameters), true); });
                            }
                        }),
          inspectorsSink(Office::IID_OutlookInspectorsEvents, [this](DISPID id, DISPPARAMS* parameters) {
              if (id == Office::DISPID_OutlookNewWindow) {
                  Guarded(u"COutlookComAddin::OnNewInspector", [&] {
                      IDispatch* inspector = WindowArgument(parameters);
                      if (PassesInspectorTest(inspector)) {
                          makeInspectorSet(inspector);
                      }
                  });
              }
          }) {
        StartAddinRuntime();
        InterlockedIncrement(&AddinModuleLocks());
        GetTraceLog() << u"COutlookComAddin Construct" << u"\r\n";
        if (live != nullptr) {
            OX_INTERNAL_ERROR();
        }
        live = this;
    }

    static HRESULT Create(REFIID iid, void** object) {
        if (live != nullptr) {
            return live->QueryInterface(iid, object);
        }
        auto* created = new COutlookComAddin;
        // The count starts at 0, so a reference is held during the query. If the query succeeds
        // the count goes 1, 2, 1 and the caller owns the rest; if it fails, Release brings it to 0
        // and deletes the object.
        created->AddRef();
        const HRESULT hr = created->QueryInterface(iid, object);
        created->Release();
        return hr;
    }

    // Ends the set and takes it out of its list.
    void Remove(COutlookButtons* set) {
        // A set is in one list only, so the second is searched just when the first does not have
        // it. A set in neither is an internal error.
        if (!removeFrom(explorerSets, set) && !removeFrom(inspectorSets, set)) {
            OX_INTERNAL_ERROR();
        }
    }

    // All three interfaces are answered with the same CComAddIn pointer. COutlookButtons::Closed
    // depends on this when it casts its stored IUnknown back.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDispatch && iid != Office::IID_IDTExtensibility2) {
            return E_NOINTERFACE;
        }
        *object = static_cast<CComAddIn*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references)); }
    ULONG Release() override {
        // The new count is kept in a local because no member may be read after the delete.
        const LONG left = InterlockedDecrement(&references);
        if (left == 0) {
            delete this;
        }
        return static_cast<ULONG>(left);
    }
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    ~COutlookComAddin() override {
        GetTraceLog() << u"COutlookComAddin Destruct" << u"\r\n";
        live = nullptr;
        // Emptied here because members are destroyed only after this body, when EndAddinRuntime
        // has already run.
        explorerSets.clear();
        inspectorSets.clear();
        InterlockedDecrement(&AddinModuleLocks());
        EndAddinRuntime();
    }

    IDispatch* OwnDispatch() override { return static_cast<CComAddIn*>(this); }

    Com::CComPtr<IDispatch> MailApplication() { return AskFor(GetApplication(), Office::IID_OutlookApplication); }

    void StartAddin() override {
        if (!IsOfficeIntegrationOn()) {
            return;
        }
        Com::CComPtr<IDispatch> application = MailApplication();
        Com::CComPtr<IDispatch> explorers = GetObject(application, u"Explorers");
        Com::CComPtr<IDispatch> inspectors = GetObject(application, u"Inspectors");
        // Needed for windows opened later; the loops below handle those already open.
        explorersSink.Connect(explorers);
        inspectorsSink.Connect(inspectors);
        for (LONG i = 1, count = LongOf(Get(explorers, u"Count")); i <= count; i++) {
            Com::CVariant explorer = Call(explorers, u"Item", {Long(i)});
            // An entry that is no object becomes null, which makeExplorerSet treats as an internal
            // error and which ends the start. In the loop for message windows a null merely fails
            // the test and is passed over.
            makeExplorerSet(explorer.vt == VT_DISPATCH ? explorer.pdispVal : nullptr, false);
        }
        for (LONG i = 1, count = LongOf(Get(inspectors, u"Count")); i <= count; i++) {
            Com::CVariant inspector = Call(inspectors, u"Item", {Long(i)});
            IDispatch* shown = inspector.vt == VT_DISPATCH ? inspector.pdispVal : nullptr;
            if (PassesInspectorTest(shown)) {
                makeInspectorSet(shown);
            }
        }
    }
    void StopAddin() override {
        // The setting is read once per process, so this agrees with what StartAddin saw.
        if (!IsOfficeIntegrationOn()) {
            return;
        }
        // Remove erases the entry from the vector, so the loop takes the front one each time and
        // keeps no iterator. Stopping the sets also gives back their references to the add-in,
        // without which its count could not reach zero.
        while (!explorerSets.empty()) {
            Remove(explorerSets.front().get());
        }
        while (!inspectorSets.empty()) {
            Remove(inspectorSets.front().get());
        }
        MailApplication(); // an internal error when the program gave none
        explorersSink.Disconnect();
        inspectorsSink.Disconnect();
    }

    static IDispatch* WindowArgument(const DISPPARAMS* parameters) {
        if (parameters == nullptr || parameters->cArgs < 1 || parameters->rgvarg[0].vt != VT_DISPATCH) {
            return nullptr;
        }
        // The pointer is borrowed from the event's arguments and holds only during the event; a
        // set keeps its own reference through Hold.
        return parameters->rgvarg[0].pdispVal;
    }
    // A message window gets the toolbar when its message has a PDF attached by value.
    static bool PassesInspectorTest(IDispatch* inspector) {
        if (!IsOfficeIntegrationOn() || inspector == nullptr) {
            return false;
        }
        // Tested when the window opens or the add-in starts, so a PDF attached afterwards does not
        // bring up the toolbar.
        Com::CComPtr<IDispatch> attachments = AttachmentsOf(GetObject(inspector, u"CurrentItem"));
        return !attachments.IsNull() && HasPdfAttachmentByValue(attachments);
    }
    IUnknown* Self() { return static_cast<CComAddIn*>(this); }
    void makeExplorerSet(IDispatch* explorer, bool wait) {
        if (explorer == nullptr) {
            OX_INTERNAL_ERROR();
        }
        explorerSets.push_back(std::make_unique<COutlookExplorerButtons>());
        explorerSets.back()->Start(Self(), explorer, wait);
    }
    void makeInspectorSet(IDispatch* inspector) {
        if (inspector == nullptr) {
            OX_INTERNAL_ERROR();
        }
        inspectorSets.push_back(std::make_unique<COutlookInspectorButtons>());
        inspectorSets.back()->Start(Self(), inspector);
    }
    template <class T>
    static bool removeFrom(std::vector<std::unique_ptr<T>>& sets, COutlookButtons* set) {
        const auto found =
                std::find_if(sets.begin(), sets.end(), [set](const auto& held) { return held.get() == set; });
        if (found == sets.end()) {
            return false;
        }
        // Ownership moves to a local first, so the set is already out of the list while Stop runs
        // and is destroyed on leaving, even when Stop throws.
        std::unique_ptr<T> leaving = std::move(*found);
        sets.erase(found);
        leaving->Stop();
        return true;
    }

    // Holds no reference; the destructor clears it, after which Create makes a new object.
    static inline COutlookComAddin* live = nullptr;
    LONG references = 0;
    CEventSink explorersSink;
    CEventSink inspectorsSink;
    // Held by pointer because a set must not move when the vector grows: its sink's handler has
    // captured its address, and a message window's tag is made from it.
    std::vector<std::unique_ptr<COutlookExplorerButtons>> explorerSets;
    std::vector<std::unique_ptr<COutlookInspectorButtons>> inspectorSets;
};

void COutlookButtons::Closed() {
    // The add-in's IUnknown is its CComAddIn base.
    auto* owner = dynamic_cast<COutlookComAddin*>(static_cast<CComAddIn*>(addin.Get()));
    if (owner == nullptr) {
        OX_INTERNAL_ERROR();
    }
    // Remove destroys this set, so no member may be used after the call.
    owner->Remove(this);
}

} // namespace

HRESULT CreateOutlookAddinObject(REFIID iid, void** object) { return COutlookComAddin::Create(iid, object); }
