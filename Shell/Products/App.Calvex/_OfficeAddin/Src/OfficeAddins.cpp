/*
 * Implements the toolbar add-ins for Excel, Word, PowerPoint and Visio, and the helpers that call
 * the main program through COM. CreateAddinObject picks the class, and Create hands out one live
 * object per class. Excel, PowerPoint and Visio build their buttons from tables through Describe
 * and ShowToolbar, while Word loads a template that already holds the toolbars and shows or hides
 * them as its document state changes. A click comes back to OnClick as the button's command name,
 * which becomes a destination word or a method name, and goes to the main program through
 * CallMainProgram and CallIntegration. The base library and COM must be started before the button
 * controls exist and ended after they are gone.
 */
#include "OfficeAddins.h"

#include "OutlookAddin.h"

#include "AddinTools.h"
#include "ButtonFaces.h"
#include "CustomizationContext.h"
#include "TemplateAddIn.h"
#include "WordApplicationListener.h"
#include "WordTools.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"
#include "OxObj/Setup.h"
#include "SharedToolset/ComSupport.h"
#include "SharedToolset/FileLog.h"
#include "Win/ModuleFiles.h"
#include "Win/Threads.h"

using namespace AddinTools;

namespace {

const WCHAR* const productKey = u"Software\\Zentu\\PDFCalvex\\3.00";

// Indexed by TAddinClass, so the rows must stand in the order of that enumeration. The ProgId of a
// row is also what the constructor of CToolbarAddin gives to its controls collection.
const CAddinClassInfo classInfos[AC_Count] = {
        {{0x043F8C4E, 0xD44C, 0x4c2b, {0xB7, 0x56, 0x7F, 0xB9, 0x45, 0xB9, 0xFB, 0x89}},
         u"PDFCalvex3.ExcelIntegration.1",
         u"PDFCalvex3.ExcelIntegration",
         u"Excel",
         u"Zentu PDF Calvex 3.0 MSExcel COM Add-In"},
        {{0xBC07BA10, 0xE5B7, 0x49d2, {0x99, 0xD7, 0x9A, 0xFE, 0xA5, 0xDF, 0x02, 0x33}},
         u"PDFCalvex3.WordIntegration.1",
         u"PDFCalvex3.WordIntegration",
         u"Word",
         u"Zentu PDF Calvex 3.0 MSWord COM Add-In"},
        {{0x90372316, 0xF015, 0x4ff8, {0x92, 0x0D, 0xD3, 0x1B, 0xE4, 0x6A, 0xC7, 0xF2}},
         u"PDFCalvex3.OutlookIntegration.1",
         u"PDFCalvex3.OutlookIntegration",
         u"Outlook",
         u"Zentu PDF Calvex 3.0 MSOutlook COM Add-In"},
        {{0xD2CD32B2, 0xB747, 0x4d81, {0x84, 0x75, 0xD1, 0x53, 0xAE, 0x16, 0x08, 0x4F}},
         u"PDFCalvex3.PowerPointIntegration.1",
         u"PDFCalvex3.PowerPointIntegration",
         u"PowerPoint",
         u"Zentu PDF Calvex 3.0 MSPowerPoint COM Add-In"},
        {{0x404DFE72, 0x1DF1, 0x4a66, {0x89, 0xF9, 0x68, 0x09, 0x0C, 0x90, 0xDF, 0xA1}},
         u"PDFCalvex3.VisioIntegration.1",
         u"PDFCalvex3.VisioIntegration",
         u"Visio",
         u"Zentu PDF Calvex 3.0 MSVisio COM Add-In"},
};

// The button tables hold pointers to these messages. Their text is read by UnicodeStr only when
// Describe runs, which is after the add-in's constructor has started the base library.
const OxObj::CMessage MSG_CV_CAPTION_TRANSFORM(u"MSG_CV_CAPTION_TRANSFORM", 0, u"Convert PDF");
const OxObj::CMessage MSG_CV_CAPTION_CREATE(u"MSG_CV_CAPTION_CREATE", 0, u"Create PDF");
const OxObj::CMessage MSG_CV_CAPTION_APPEND(u"MSG_CV_CAPTION_APPEND", 0, u"Append to PDF Document");
const OxObj::CMessage MSG_CV_CAPTION_EMAIL(u"MSG_CV_CAPTION_EMAIL", 0, u"E-mail as PDF Document");
const OxObj::CMessage MSG_CV_EXCEL_TOOLTIP_TRANSFORM(u"MSG_CV_EXCEL_TOOLTIP_TRANSFORM", 0,
                                                     u"Convert a PDF document into an editable format");
const OxObj::CMessage MSG_CV_EXCEL_TOOLTIP_CREATE(u"MSG_CV_EXCEL_TOOLTIP_CREATE", 0,
                                                  u"Create a PDF document from the active Excel document");
const OxObj::CMessage MSG_CV_EXCEL_TOOLTIP_APPEND(u"MSG_CV_EXCEL_TOOLTIP_APPEND", 0,
                                                  u"Create a PDF document from the active Excel document and "
                                                  u"append it to another PDF document");
const OxObj::CMessage MSG_CV_EXCEL_TOOLTIP_EMAIL(u"MSG_CV_EXCEL_TOOLTIP_EMAIL", 0,
                                                 u"Create a PDF document from the active Excel document and send "
                                                 u"it by e-mail");
const OxObj::CMessage MSG_CV_POWERPOINT_TOOLTIP_CREATE(u"MSG_CV_POWERPOINT_TOOLTIP_CREATE", 0,
                                                       u"Create a PDF document from the active PowerPoint document");
const OxObj::CMessage MSG_CV_POWERPOINT_TOOLTIP_APPEND(u"MSG_CV_POWERPOINT_TOOLTIP_APPEND", 0,
                                                       u"Create a PDF document from the active PowerPoint document "
                                                       u"and append it to another PDF document");
const OxObj::CMessage MSG_CV_POWERPOINT_TOOLTIP_EMAIL(u"MSG_CV_POWERPOINT_TOOLTIP_EMAIL", 0,
                                                      u"Create a PDF document from the active PowerPoint document and "
                                                      u"send it by e-mail");
const OxObj::CMessage MSG_CV_VISIO_TOOLTIP_CREATE(u"MSG_CV_VISIO_TOOLTIP_CREATE", 0,
                                                  u"Create a PDF document from the active Visio document");
const OxObj::CMessage MSG_CV_VISIO_TOOLTIP_APPEND(u"MSG_CV_VISIO_TOOLTIP_APPEND", 0,
                                                  u"Create a PDF document from the active Visio document and append "
                                                  u"it to another PDF document ");
const OxObj::CMessage MSG_CV_VISIO_TOOLTIP_EMAIL(u"MSG_CV_VISIO_TOOLTIP_EMAIL", 0,
                                                 u"Create a PDF document from the active Visio document and send it "
                                                 u"by e-mail");
const OxObj::CMessage MSG_CV_WORD_TOOLTIP_TRANSFORM(u"MSG_CV_WORD_TOOLTIP_TRANSFORM", 0,
                                                    u"Convert a PDF document into an editable format");
const OxObj::CMessage MSG_CV_WORD_TOOLTIP_CREATE(u"MSG_CV_WORD_TOOLTIP_CREATE", 0,
                                                 u"Create a PDF document from the active Word document");
const OxObj::CMessage MSG_CV_WORD_TOOLTIP_APPEND(u"MSG_CV_WORD_TOOLTIP_APPEND", 0,
                                                 u"Create a PDF document from the active Word document and append it "
                                                 u"to another PDF document");
const OxObj::CMessage MSG_CV_WORD_TOOLTIP_EMAIL(u"MSG_CV_WORD_TOOLTIP_EMAIL", 0,
                                                u"Create a PDF document from the active Word document and send it by "
                                                u"e-mail");

// One row of an add-in's toolbar: command name, caption, tooltip, image, style.
struct CButtonRow {
    // Serves three purposes: the button's Parameter, the stem of its Tag, and the name OnClick
    // compares. A change here has to be repeated in the comparisons and in the prefix given to
    // DestinationOf.
    const WCHAR* Command;
    const OxObj::CMessage* Caption;
    const OxObj::CMessage* Tooltip;
    // Index into the CButtonFaces shared by one add-in's buttons. The tables agree on it: 0 for
    // Transform and Attachments, 1 for Create, 2 for Append, 3 for Email.
    LONG Image;
    LONG Style;
};

// The destination word of a command: the command name ends in it.
const WCHAR* DestinationOf(const CUnicodeString& command, const WCHAR* prefix) {
    // The whole name is compared, prefix and suffix together, so another program's command does
    // not match. With the prefix ZENTU_PDFCALVEX3_EXCEL, the command ZENTU_PDFCALVEX3_EXCEL_Email
    // gives "EMail"; note that the spelling differs from the suffix.
    const struct {
        const WCHAR* suffix;
        const WCHAR* destination;
    } table[] = {{u"_Create", u"Create"}, {u"_Append", u"Append"}, {u"_Email", u"EMail"}};
    for (const auto& row : table) {
        if (command.Compare((CUnicodeString(prefix) + row.suffix).Ptr()) == 0) {
            return row.destination;
        }
    }
    // Commands without a print destination, such as the Transform ones, end here; callers take
    // null as nothing to print.
    return nullptr;
}

// Turns table rows into button descriptions in row order. The descriptions keep the address of the
// faces and do not own them, so the faces must outlive the descriptions and whatever copies their
// View.
std::vector<CMSOButtonInfo> Describe(const CButtonRow* rows, size_t count, const WCHAR* toolbar,
                                     const CButtonFaces& faces) {
    std::vector<CMSOButtonInfo> descriptions;
    for (size_t i = 0; i < count; i++) {
        CMSOButtonInfo info;
        // The Tag finds the button in the command bars, while the Parameter is what a click hands
        // back. ZENTU_PDFCALVEX3_PP_Create thus gets the tag ZENTU_PDFCALVEX3_PP_Create_Button and
        // reports itself without the ending.
        info.Tag = CUnicodeString(rows[i].Command) + u"_Button";
        info.Parameter = rows[i].Command;
        info.View.Style = rows[i].Style;
        info.View.ImageIndex = rows[i].Image;
        info.View.ImageList = &faces;
        info.View.Caption = rows[i].Caption->UnicodeStr();
        info.View.TooltipText = rows[i].Tooltip->UnicodeStr();
        info.Location.ToolbarName = toolbar;
        info.Location.Index = 0xffff;
        descriptions.push_back(info);
    }
    return descriptions;
}

// The part every toolbar add-in of this library shares: base-library start,
// COM, the controls collection and the live-instance pointer of its class.
class CToolbarAddin : public CPrintingAddin, public IControlsEventsCallback {
protected:
    // Starts the runtime in the body, before the controls are made, because the controls
    // collection relies on the base library and COM. That is why controls is a pointer filled here
    // and not a member built in the initializer list. A null logName turns off the construct and
    // destruct traces.
    CToolbarAddin(TAddinClass addinClass, const WCHAR* section, const WCHAR* logName)
        : addinClass(addinClass), logName(logName) {
        StartAddinRuntime();
        controls = std::make_unique<CMSOControlsCollection>(classInfos[addinClass].ProgId, section, true);
        if (logName != nullptr) {
            GetTraceLog() << logName << u" Construct" << u"\r\n";
        }
        // Create looks for a live object before making one, so a second object of the same class
        // means that something went round Create.
        if (LiveInstance(addinClass) != nullptr) {
            OX_INTERNAL_ERROR();
        }
        LiveInstance(addinClass) = this;
    }
    ~CToolbarAddin() override {
        if (logName != nullptr) {
            GetTraceLog() << logName << u" Destruct" << u"\r\n";
        }
        // Cleared first, so that Create can no longer hand out an object that is being destroyed.
        LiveInstance(addinClass) = nullptr;
        // The controls hold COM pointers, which have to be released before EndAddinRuntime calls
        // CoUninitialize. Leaving this to the member's own destructor would be too late, since
        // members are destroyed after this body.
        controls.reset();
        EndAddinRuntime();
    }

    // Puts the toolbar of the buttons into the command bars.
    void ShowToolbar(IDispatch* commandBars, const std::vector<CMSOButtonInfo>& descriptions) {
        // The bars and the callback are set before the buttons are made, so the collection has a
        // place to put them and a receiver for the first click. The last argument of CreateButtons
        // asks for temporary buttons.
        controls->SetCommandBars(commandBars);
        controls->SetCallback(this);
        controls->CreateButtons(descriptions, true);
    }
    // Undoes ShowToolbar. The callback goes first, so no click reaches the add-in during removal,
    // and the command bars go last because the buttons are deleted from them. It can also run when
    // no toolbar was made, as with a hidden Visio.
    void RemoveToolbar() {
        controls->SetCallback(nullptr);
        controls->DeleteButtons();
        controls->SetCommandBars(nullptr);
    }
    // Hands the document to the main program's Print with the destination.
    void PrintDocument(IDispatch* document, const WCHAR* destination) {
        // Object and Text build VARIANTs that CallIntegration clears, so nothing is freed here.
        CallMainProgram(u"Print", {Object(document), Text(destination)});
    }
    // The faces of the toolbar's buttons, drawn when the toolbar is first shown.
    const CButtonFaces& Faces() {
        // The set is made once and kept until the add-in is destroyed, because button descriptions
        // point at it. The destructor resets controls in its body, so the faces outlive the
        // collection.
        if (!faces) {
            faces = std::make_unique<CButtonFaces>();
        }
        return *faces;
    }
    std::unique_ptr<CMSOControlsCollection> controls;

public:
    // The slot of one add-in class, returned by reference so that it can be read and set. The
    // static array starts out as nulls. The pointer holds no COM reference: the destructor empties
    // the slot, and the object lives only as long as its outside users keep it.
    static CToolbarAddin*& LiveInstance(TAddinClass addinClass) {
        static CToolbarAddin* live[AC_Count] = {};
        return live[addinClass];
    }

private:
    TAddinClass addinClass;
    const WCHAR* logName;
    std::unique_ptr<CButtonFaces> faces;
};

// ---- the spreadsheet add-in ----

const CButtonRow excelButtons[] = {
        {u"ZENTU_PDFCALVEX3_EXCEL_Transform", &MSG_CV_CAPTION_TRANSFORM, &MSG_CV_EXCEL_TOOLTIP_TRANSFORM, 0, 3},
        {u"ZENTU_PDFCALVEX3_EXCEL_Create", &MSG_CV_CAPTION_CREATE, &MSG_CV_EXCEL_TOOLTIP_CREATE, 1, 3},
        {u"ZENTU_PDFCALVEX3_EXCEL_Append", &MSG_CV_CAPTION_APPEND, &MSG_CV_EXCEL_TOOLTIP_APPEND, 2, 1},
        {u"ZENTU_PDFCALVEX3_EXCEL_Email", &MSG_CV_CAPTION_EMAIL, &MSG_CV_EXCEL_TOOLTIP_EMAIL, 3, 1},
};
// Commands here carry the short form PP, which must agree with the prefix CPowerPointComAddin
// passes to DestinationOf. With any other prefix the clicks would be dropped without a message.
const CButtonRow powerPointButtons[] = {
        {u"ZENTU_PDFCALVEX3_PP_Create", &MSG_CV_CAPTION_CREATE, &MSG_CV_POWERPOINT_TOOLTIP_CREATE, 1, 3},
        {u"ZENTU_PDFCALVEX3_PP_Append", &MSG_CV_CAPTION_APPEND, &MSG_CV_POWERPOINT_TOOLTIP_APPEND, 2, 1},
        {u"ZENTU_PDFCALVEX3_PP_Email", &MSG_CV_CAPTION_EMAIL, &MSG_CV_POWERPOINT_TOOLTIP_EMAIL, 3, 1},
};
const CButtonRow visioButtons[] = {
        {u"ZENTU_PDFCALVEX3_VISIO_Create", &MSG_CV_CAPTION_CREATE, &MSG_CV_VISIO_TOOLTIP_CREATE, 1, 3},
        {u"ZENTU_PDFCALVEX3_VISIO_Append", &MSG_CV_CAPTION_APPEND, &MSG_CV_VISIO_TOOLTIP_APPEND, 2, 1},
        {u"ZENTU_PDFCALVEX3_VISIO_Email", &MSG_CV_CAPTION_EMAIL, &MSG_CV_VISIO_TOOLTIP_EMAIL, 3, 1},
};
// These buttons are not created but looked up in the Word template by the tags Describe derives
// from the command names. Renaming a command here therefore also needs a new tag in the template.
const CButtonRow wordButtons[] = {
        {u"ZENTU_PDFCALVEX3_WORD_Transform", &MSG_CV_CAPTION_TRANSFORM, &MSG_CV_WORD_TOOLTIP_TRANSFORM, 0, 3},
        {u"ZENTU_PDFCALVEX3_WORD_Create", &MSG_CV_CAPTION_CREATE, &MSG_CV_WORD_TOOLTIP_CREATE, 1, 3},
        {u"ZENTU_PDFCALVEX3_WORD_Append", &MSG_CV_CAPTION_APPEND, &MSG_CV_WORD_TOOLTIP_APPEND, 2, 1},
        {u"ZENTU_PDFCALVEX3_WORD_Email", &MSG_CV_CAPTION_EMAIL, &MSG_CV_WORD_TOOLTIP_EMAIL, 3, 1},
};

class CExcelComAddin final : public CToolbarAddin {
public:
    CExcelComAddin() : CToolbarAddin(AC_Excel, u"msexcel", u"CExcelComAddin") {}

private:
    // The toolbar depends on the integration setting, but the print part is started either way.
    // StopAddin mirrors this, and IsOfficeIntegrationOn answers the same throughout the process,
    // so start and stop take matching branches.
    void StartAddin() override {
        if (IsOfficeIntegrationOn()) {
            Com::CComPtr<IDispatch> application = AskFor(GetApplication(), Office::IID_ExcelApplication);
            ShowToolbar(
                    GetObject(application, u"CommandBars"),
                    Describe(excelButtons, std::size(excelButtons), u"Zentu PDF Calvex 3.0 Excel Toolbar", Faces()));
        }
        StartPrintAddin(GetApplication());
    }
    void StopAddin() override {
        if (IsOfficeIntegrationOn()) {
            RemoveToolbar();
        }
        ReleasePrintAddin();
    }
    void OnClick(const CUnicodeString& command) override {
        // Windows limits which process may bring its window to the front, so the permission is
        // given before the main program is called.
        AllowAnyForegroundWindow();
        // Handled before the active sheet is asked for, since converting a PDF needs no open
        // workbook.
        if (command.Compare(u"ZENTU_PDFCALVEX3_EXCEL_Transform") == 0) {
            GetTraceLog() << u"CExcelComAddin :: OpenInExcel" << u"\r\n";
            CallMainProgram(u"OpenInExcel", {});
            return;
        }
        Com::CComPtr<IDispatch> application = AskFor(GetApplication(), Office::IID_ExcelApplication);
        Com::CComPtr<IDispatch> sheet = GetObject(application, u"ActiveSheet");
        const WCHAR* destination = DestinationOf(command, u"ZENTU_PDFCALVEX3_EXCEL");
        // Excel has no active sheet when no workbook is open. Such a click, like an unknown
        // command, is ignored without a message.
        if (sheet.IsNull() || destination == nullptr) {
            return;
        }
        GetTraceLog() << u"CExcelComAddin :: " << destination << u"\r\n";
        PrintDocument(sheet, destination);
    }
};

// ---- the presentation add-in ----

class CPowerPointComAddin final : public CToolbarAddin {
public:
    CPowerPointComAddin() : CToolbarAddin(AC_PowerPoint, u"mspp", nullptr) {}

private:
    void StartAddin() override {
        if (IsOfficeIntegrationOn()) {
            Com::CComPtr<IDispatch> application = AskFor(GetApplication(), Office::IID_PowerPointApplication);
            ShowToolbar(GetObject(application, u"CommandBars"),
                        Describe(powerPointButtons, std::size(powerPointButtons),
                                 u"Zentu PDF Calvex 3.0 Power Point Toolbar", Faces()));
        }
        StartPrintAddin(GetApplication());
    }
    void StopAddin() override {
        if (IsOfficeIntegrationOn()) {
            RemoveToolbar();
        }
        ReleasePrintAddin();
    }
    void OnClick(const CUnicodeString& command) override {
        AllowAnyForegroundWindow();
        Com::CComPtr<IDispatch> application = AskFor(GetApplication(), Office::IID_PowerPointApplication);
        Com::CComPtr<IDispatch> presentation = GetObject(application, u"ActivePresentation");
        const WCHAR* destination = DestinationOf(command, u"ZENTU_PDFCALVEX3_PP");
        if (presentation.IsNull() || destination == nullptr) {
            return;
        }
        PrintDocument(presentation, destination);
    }
};

// ---- the diagram add-in ----

class CVisioComAddin final : public CToolbarAddin {
public:
    CVisioComAddin() : CToolbarAddin(AC_Visio, u"msvisio", nullptr) {}

private:
    void StartAddin() override {
        // Comes first here, unlike in the other add-ins, because the paths below can return early
        // and the print part is wanted in those cases too.
        StartPrintAddin(GetApplication());
        if (!IsOfficeIntegrationOn()) {
            return;
        }
        Com::CVariant visible;
        // Only a definite False suppresses the toolbar. If the property cannot be read or is not a
        // VT_BOOL, the program is taken as visible.
        if (SUCCEEDED(TryGet(GetApplication(), u"Visible", visible)) && visible.vt == VT_BOOL &&
            visible.boolVal == VARIANT_FALSE) {
            return; // a hidden diagram program gets no toolbar
        }
        Com::CComPtr<IDispatch> bars = GetObject(GetApplication(), u"CommandBars");
        if (bars.IsNull()) {
            OX_INTERNAL_ERROR();
        }
        // In Visio the typed interface is asked of the command bars and not of the application, so
        // the null check above has to come before this query.
        ShowToolbar(AskFor(bars, Office::IID_CommandBars),
                    Describe(visioButtons, std::size(visioButtons), u"Zentu PDF Calvex 3.0 Visio Toolbar", Faces()));
    }
    void StopAddin() override {
        if (IsOfficeIntegrationOn()) {
            RemoveToolbar();
        }
        ReleasePrintAddin();
    }
    void OnClick(const CUnicodeString& command) override {
        AllowAnyForegroundWindow();
        Com::CComPtr<IDispatch> document = GetObject(GetApplication(), u"ActiveDocument");
        const WCHAR* destination = DestinationOf(command, u"ZENTU_PDFCALVEX3_VISIO");
        if (document.IsNull() || destination == nullptr) {
            return;
        }
        PrintDocument(document, destination);
    }
};

// ---- the word-processor add-in ----

const CButtonRow wordMailButtons[] = {
        {u"ZENTU_PDFCALVEX3_WORD_Attachments", &MSG_CV_CAPTION_CONVERT, &MSG_CV_OUTLOOK_TOOLTIP_CONVERT, 0, 3},
};
// The toolbars are found by these names in the loaded template, so the names must equal those
// stored there.
const WCHAR* const wordToolbar = u"Zentu PDF Calvex 3.0 Word Toolbar";
const WCHAR* const wordMailToolbar = u"Zentu PDF Calvex 3.0 Outlook Toolbar";
// The template that carries the word processor's toolbars, in the add-in library's folder.
const WCHAR* const wordTemplateName = u"PDFCV3.Word.Tmpl.dot";
constexpr UINT InformationBox = 0x40;

// The document toolbar's visibility as the user left it.
OxObj::CSetup<bool> WordBarVisible() { return OxObj::CSetup<bool>(u"msword", u"WordBarVisible", true); }

// Passes its own address to find the module, which gives the add-in library and not the Word
// executable that loaded it. For a library at C:\Calvex\Addin.dll the result is
// C:\Calvex\PDFCV3.Word.Tmpl.dot.
CUnicodeString WordTemplatePath() {
    const std::string module =
            Win::GetModulePath(Win::GetModuleOfAddress(reinterpret_cast<const void*>(&WordTemplatePath)));
    return OxObj::FileSystem::JoinPath(OxObj::FileSystem::GetDrivePath(CUnicodeString::FromUtf8(module)),
                                       wordTemplateName);
}

// Shows one of two template toolbars, or neither, according to the kind of document in front. The
// base listener reports state changes to OnChangeState, which loads the template on demand, stores
// the user's choice for the state that ends and sets the toolbars for the new one. The attached
// flag and templateAddIn together tell how far loading has come.
class CWordComAddin final : public CToolbarAddin, public WordTools::CWordApplicationListener {
public:
    CWordComAddin() : CToolbarAddin(AC_Word, u"msword", u"CWordComAddin") {}

private:
    Com::CComPtr<IDispatch> Application() { return AskFor(GetApplication(), Office::IID_WordApplication); }

    void StartAddin() override {
        if (IsOfficeIntegrationOn()) {
            Com::CComPtr<IDispatch> application = Application();
            // Bars and callback are set before the listener is started, because a reported state
            // change runs tryLoad, which attaches to buttons through this collection.
            controls->SetCommandBars(GetObject(application, u"CommandBars"));
            controls->SetCallback(this);
            Start(application);
        }
        StartPrintAddin(GetApplication());
    }
    void StopAddin() override {
        if (IsOfficeIntegrationOn()) {
            // The user's choice is read while the toolbar still exists, as unload takes it away
            // with the template. The call handles its own library exceptions, so such a failure
            // does not stop the rest of the shutdown.
            checkToolbarVisible(WordTools::GetWordState(Application()));
            unload();
            controls->SetCallback(nullptr);
            controls->SetCommandBars(nullptr);
            Stop();
        }
        ReleasePrintAddin();
    }

    // Going from a document to a mail item first stores whether the document toolbar was visible,
    // then hides it. Going back stores nothing, since the mail state hid the bar itself, and the
    // stored value decides whether the bar returns. Reading after the switch would record the
    // add-in's own hiding as the user's wish.
    void OnChangeState(WordTools::TWordState newState, WordTools::TWordState oldState) override {
        Com::CComPtr<IDispatch> application = Application();
        // Runs on each state change but does nothing once the template is loaded and its buttons
        // are attached. If it throws, the toolbars stay as they are and the next change tries
        // again.
        tryLoad();
        // What the user left the document toolbar at in the state that ends:
        // the bars are still as they were in it.
        if (oldState != WordTools::WS_Indeterminate) {
            checkToolbarVisible(oldState);
        }
        // Word records command bar changes in its current customization context. This object names
        // the add-in's template for that and must stay in scope for the toolbar switching below.
        WordTools::CCustomizationContext context(templateAddIn);
        if (newState == WordTools::WS_Indeterminate) {
            return;
        }
        // There is no active document to ask in this state, so the application's own command bars
        // are used.
        if (newState == WordTools::WS_NoDocuments) {
            Com::CComPtr<IDispatch> bars = GetObject(application, u"CommandBars");
            showWordControls(WordBarVisible().Get(), bars);
            showMailControls(false, bars);
            return;
        }
        if (newState > WordTools::WS_Embedded) {
            OX_INTERNAL_ERROR();
            return;
        }
        Com::CComPtr<IDispatch> document = GetObject(application, u"ActiveDocument");
        if (document.IsNull()) {
            OxObj::ThrowCOMException(E_POINTER, nullptr);
        }
        // Taken from the document and not from the application, because the document may be shown
        // in the mail program's window, which has its own bars.
        Com::CComPtr<IDispatch> bars = GetObject(document, u"CommandBars");
        switch (newState) {
        case WordTools::WS_Document:
            showMailControls(false, bars);
            showWordControls(WordBarVisible().Get(), bars);
            break;
        case WordTools::WS_MailItem: {
            showWordControls(false, bars);
            Com::CComPtr<IDispatch> attachments = MSOTools::GetCurrentItemAttachments(document);
            // The mail toolbar appears only if the message holds at least one PDF attached as a
            // file. A message whose attachments cannot be had counts as having none.
            showMailControls(!attachments.IsNull() && HasPdfAttachmentByValue(attachments), bars);
            break;
        }
        // The remaining states, such as an embedded document, show neither toolbar. The stored
        // visibility is left alone, so the next ordinary document gets the user's choice back.
        default:
            showWordControls(false, bars);
            showMailControls(false, bars);
            break;
        }
    }

    void showWordControls(bool visible, IDispatch* bars) {
        TOOLSET_TRACE_SCOPE(u"showWordControls");
        MSOTools::SetToolbarsVisible(bars, {wordToolbar}, visible);
    }
    void showMailControls(bool visible, IDispatch* bars) {
        TOOLSET_TRACE_SCOPE(u"showMailControls");
        MSOTools::SetToolbarsVisible(bars, {wordMailToolbar}, visible);
    }

    // Works in two steps, each with its own guard: loading the template and attaching to its
    // buttons. If attaching fails after a good load, the next call repeats only the attaching.
    void tryLoad() {
        TOOLSET_TRACE_SCOPE(u"tryLoad");
        if (!templateAddIn.IsLoaded()) {
            const CUnicodeString path = WordTemplatePath();
            try {
                templateAddIn.Load(Application(), path);
            } catch (OxObj::CCOMException* exception) {
                // A template that is not there is passed on as the original COM error. If the file
                // exists, the error is reported here and replaced by a user exception, which still
                // ends this state change.
                if (!OxObj::FileSystem::AccessFile(path, 0)) {
                    throw;
                }
                // The template is there: the program may take it a moment later.
                HandleComException(exception);
                OxObj::ThrowUserException();
            }
        }
        if (!attached) {
            std::vector<CMSOButtonInfo> descriptions =
                    Describe(wordButtons, std::size(wordButtons), wordToolbar, Faces());
            // The five buttons of both toolbars are attached in one call, because a single
            // attached flag stands for the whole set.
            for (CMSOButtonInfo& info :
                 Describe(wordMailButtons, std::size(wordMailButtons), wordMailToolbar, Faces())) {
                descriptions.push_back(info);
            }
            WordTools::CCustomizationContext context(templateAddIn);
            // False means that at least one tag was not found. The flag then stays false, so the
            // next state change tries again.
            if (!controls->AttachToButtons(descriptions)) {
                OxObj::ThrowUserException();
            }
            attached = true;
        }
        TOOLSET_TRACE_SUCCESS();
    }

    // Only the states that show the document toolbar as the user wants it
    // tell what the user wants: an envelope, a message or an embedded
    // document hides it for itself.
    void checkToolbarVisible(WordTools::TWordState state) {
        TOOLSET_TRACE_SCOPE(u"checkToolbarVisible");
        // The stored choice is only a preference, so a failure is reported and swallowed.
        // OnChangeState and StopAddin both go on after this call.
        try {
            if (state != WordTools::WS_NoDocuments && state != WordTools::WS_Document) {
                return;
            }
            Com::CComPtr<IDispatch> application = Application();
            Com::CComPtr<IDispatch> bars = GetObject(application, u"CommandBars");
            // A document that was just closed leaves the program's bars.
            if (state == WordTools::WS_Document && LongOf(Get(GetObject(application, u"Documents"), u"Count")) > 0) {
                Com::CComPtr<IDispatch> document = GetObject(application, u"ActiveDocument");
                if (document.IsNull()) {
                    OxObj::ThrowCOMException(E_POINTER, nullptr);
                }
                bars = GetObject(document, u"CommandBars");
            }
            const MSOTools::TToolbarVisibility visibility = MSOTools::GetToolbarVisibility(bars, wordToolbar);
            // Not found also covers a failure of the program, so the stored value is kept and not
            // overwritten with hidden.
            if (visibility != MSOTools::TV_NotFound) {
                WordBarVisible().Set(visibility == MSOTools::TV_Visible);
            }
        } catch (OxObj::CException* exception) {
            HandleComException(exception);
        }
    }

    // The buttons belong to the template, so they are detached and not deleted, and this is done
    // before the template goes. Clearing attached makes a later tryLoad attach anew.
    void unload() {
        TOOLSET_TRACE_SCOPE(u"unload");
        attached = false;
        controls->DetachButtons();
        if (templateAddIn.IsLoaded()) {
            // Showing and hiding toolbars can leave the template changed, so it is marked as saved
            // before it is unloaded.
            templateAddIn.MarkSaved();
            templateAddIn.Unload();
        }
    }

    // The empty range at the active end of the selection, or none.
    Com::CComPtr<IDispatch> InsertionPoint() {
        // COM errors are reported and give no range, so a click on Transform still calls the main
        // program, with a null object as its argument.
        try {
            Com::CComPtr<IDispatch> application = Application();
            if (WordTools::IsActiveDocumentEmbedded(application) ||
                LongOf(Get(GetObject(application, u"Documents"), u"Count")) < 1) {
                return {};
            }
            Com::CComPtr<IDispatch> document = GetObject(application, u"ActiveDocument");
            Com::CComPtr<IDispatch> selection = GetObject(application, u"Selection");
            if (document.IsNull() || selection.IsNull()) {
                return {};
            }
            // The active end is the one that moves when the user extends the selection. For a
            // selection from 10 to 25 the result is the empty range 10 to 10 if the start is
            // active, otherwise 25 to 25, so the selected text itself is not covered.
            const LONG at = BoolOf(Get(selection, u"StartIsActive")) ? LongOf(Get(selection, u"Start"))
                                                                     : LongOf(Get(selection, u"End"));
            Com::CVariant range = Call(document, u"Range", {Long(at), Long(at)});
            return range.vt == VT_DISPATCH ? Com::CComPtr<IDispatch>(range.pdispVal) : Com::CComPtr<IDispatch>();
        } catch (OxObj::CCOMException* exception) {
            HandleComException(exception);
            return {};
        }
    }
    void OnClick(const CUnicodeString& command) override {
        AllowAnyForegroundWindow();
        if (command.Compare(u"ZENTU_PDFCALVEX3_WORD_Transform") == 0) {
            GetTraceLog() << u"CWordComAddin :: OpenInWord" << u"\r\n";
            CallMainProgram(u"OpenInWord", {Object(InsertionPoint())});
            return;
        }
        Com::CComPtr<IDispatch> application = Application();
        if (command.Compare(u"ZENTU_PDFCALVEX3_WORD_Attachments") == 0) {
            Com::CComPtr<IDispatch> attachments =
                    MSOTools::GetCurrentItemAttachments(GetObject(application, u"ActiveDocument"));
            // Checked again at the click, because the toolbar was shown according to the
            // attachments at the last state change and the user may have removed them since.
            if (!attachments.IsNull() && HasPdfAttachmentByValue(attachments)) {
                GetTraceLog() << u"CWordComAddin :: OpenFromOutlook" << u"\r\n";
                AllowAnyForegroundWindow();
                CallMainProgram(u"OpenFromOutlook", {Object(attachments)});
            } else {
                OxObj::MessageBoxW(MSG_CV_OUTLOOK_SELECT_PDF_ATTACHMENT, InformationBox);
            }
            return;
        }
        // Word raises an error when ActiveDocument is read with no document open, so the count is
        // tested first.
        if (LongOf(Get(GetObject(application, u"Documents"), u"Count")) <= 0) {
            return;
        }
        Com::CComPtr<IDispatch> document = GetObject(application, u"ActiveDocument");
        const WCHAR* destination = DestinationOf(command, u"ZENTU_PDFCALVEX3_WORD");
        if (document.IsNull() || destination == nullptr) {
            return;
        }
        GetTraceLog() << u"CWordComAddin :: " << destination << u"\r\n";
        PrintDocument(document, destination);
    }

    WordTools::CTemplateAddIn templateAddIn;
    bool attached = false;
};

// Returns the live object of the class if there is one, so repeated requests share one toolbar and
// one set of listeners. T must be the class whose constructor registers under addinClass.
template <class T>
HRESULT Create(TAddinClass addinClass, REFIID iid, void** object) {
    if (CToolbarAddin* live = CToolbarAddin::LiveInstance(addinClass)) {
        return live->QueryInterface(iid, object);
    }
    T* created = new T;
    // Holds the new object during the query. After Release the reference given to the caller is
    // the one that keeps it alive; if the query failed, none is left and the object goes away.
    created->AddRef();
    const HRESULT hr = created->QueryInterface(iid, object);
    created->Release();
    return hr;
}

} // namespace

const CAddinClassInfo& AddinClassInfo(TAddinClass addinClass) { return classInfos[addinClass]; }

// Each successful call needs one EndAddinRuntime. CoInitialize also succeeds with S_FALSE when COM
// is already running on the thread, and that too has to be balanced by a CoUninitialize.
void StartAddinRuntime() {
    if (!OxObj::Initialize(productKey, productKey)) {
        OxObj::ThrowUserException();
    }
    const HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr)) {
        // The add-in's constructor fails with this exception and its destructor will not run, so
        // the base library is closed here.
        OxObj::Clean();
        OxObj::ThrowCOMException(hr, nullptr);
    }
}

void EndAddinRuntime() {
    CoUninitialize();
    OxObj::Clean();
}

// The interface asked for must derive from IDispatch, since the untyped result is cast straight to
// it. An object without that interface is an internal error, so callers get no null to test.
Com::CComPtr<IDispatch> AskFor(IDispatch* application, const IID& iid) {
    void* found = QueryInterfaceOrNull(application, iid);
    if (found == nullptr) {
        OX_INTERNAL_ERROR();
    }
    Com::CComPtr<IDispatch> typed(static_cast<IDispatch*>(found));
    // The query already added a reference and the smart pointer adds its own, so the first one is
    // given back.
    typed->Release();
    return typed;
}

// Used for calls that start from a click. It tells the user what failed and then passes the same
// exception on, so a caller must not show it again. The arguments are used up as described at
// CallIntegration.
void CallMainProgram(const WCHAR* method, const std::vector<VARIANT>& arguments) {
    try {
        CallIntegration(method, arguments);
    } catch (OxObj::CCOMException* exception) {
        OxObj::MessageBoxW(exception->GetErrorText(), 0x10);
        throw;
    }
}

HRESULT CreateAddinObject(TAddinClass addinClass, REFIID iid, void** object) {
    switch (addinClass) {
    case AC_Excel:
        return Create<CExcelComAddin>(addinClass, iid, object);
    case AC_Word:
        return Create<CWordComAddin>(addinClass, iid, object);
    case AC_PowerPoint:
        return Create<CPowerPointComAddin>(addinClass, iid, object);
    case AC_Visio:
        return Create<CVisioComAddin>(addinClass, iid, object);
    case AC_Outlook:
        return CreateOutlookAddinObject(iid, object);
    default:
        return CLASS_E_CLASSNOTAVAILABLE;
    }
}

// Read once and kept for the life of the process. A change of the setting works only after the
// office program restarts, which also keeps StartAddin and StopAddin in step. Without a stored
// value the integration is on.
bool IsOfficeIntegrationOn() {
    static const bool on = OxObj::CSetup<bool>(u"", u"OfficeIntegration", true, OxObj::ST_Machine).Get();
    return on;
}

// Callers test for a null collection first, as null here is an internal error and not an empty
// answer. An empty collection gives false.
bool HasPdfAttachmentByValue(IDispatch* attachments) {
    if (attachments == nullptr) {
        OX_INTERNAL_ERROR();
    }
    const LONG count = LongOf(Get(attachments, u"Count"));
    // Outlook collections count from 1, so the last index is count itself.
    for (LONG i = 1; i <= count; i++) {
        Com::CVariant item = Call(attachments, u"Item", {Long(i)});
        if (item.vt != VT_DISPATCH || item.pdispVal == nullptr) {
            continue;
        }
        // Type 1 is Outlook's by-value attachment, a file held in the message; links and embedded
        // items are passed over. The extension is compared without regard to case, so Report.PDF
        // counts as well.
        if (LongOf(Get(item.pdispVal, u"Type")) == 1 &&
            OxObj::FileSystem::GetExt(TextOf(Get(item.pdispVal, u"FileName"))).CompareNoCase(u".pdf") == 0) {
            return true;
        }
    }
    return false;
}

// Takes over the arguments: their contents are cleared on return and on every exception, though
// the vector is const. The caller must neither clear nor use them afterwards, which is why callers
// build them in place.
void CallIntegration(const WCHAR* method, const std::vector<VARIANT>& arguments) {
    struct CFree {
        const std::vector<VARIANT>& arguments;
        ~CFree() {
            // The loop works on copies, but a copied VARIANT holds the same string or interface
            // pointer, so clearing it frees the original's contents. The release object is made
            // before the first step that can throw.
            for (VARIANT argument : arguments) {
                VariantClear(&argument);
            }
        }
    } release{arguments};
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(u"PDFCalvex3.CalvexIntegration.1", &clsid);
    if (FAILED(hr)) {
        OxObj::ThrowCOMException(hr, nullptr);
    }
    Com::CComPtr<IDispatch> integration;
    // Asks for a server in its own process, so the main program runs outside the office program
    // and the arguments are marshalled to it.
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&integration));
    if (FAILED(hr)) {
        OxObj::ThrowCOMException(hr, nullptr);
    }
    hr = Com::InvokeByName(integration, method, DISPATCH_METHOD, arguments, nullptr);
    if (FAILED(hr)) {
        ThrowComErrorWithInfo(hr);
    }
}
