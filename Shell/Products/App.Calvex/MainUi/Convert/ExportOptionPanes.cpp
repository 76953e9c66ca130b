/*
 * Fills the export option panes from the settings and reads them back, with one container pane
 * that shows the pane of the chosen target. The container makes a target's pane when it is first
 * asked for, and on a change of target lets the old pane save before it is hidden. The panes write
 * through pointers into the settings object given to the container's constructor, so that object
 * must outlive them. The PDF panes also edit the Bates stamping choice in the shell settings and
 * post a command to the main window when the stamp's preview changes.
 */
#include "MainUi/Convert/ExportOptionPanes.h"

#include <algorithm>

#include "Options/Stamps/BatesDialogs.h"
#include "OxObj/Exception.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Tesk/Controls.h"

namespace {

// The profile controls that show only while Bates stamping is ticked.
const int batesControls[] = {1098, 1100, 1099, 1001, 1101, 1003};

// The main window's command that shows the current Bates profile on its page.
constexpr WORD batesPreviewCommand = 40481;
// How often the Bates preview reads its profile's counter again.
constexpr int previewRefreshMs = 1000;

// The pictures left of the pictured panes' controls.
constexpr int sourcePictureId = 1163;
constexpr int resultPictureId = 1162;

// Both stay null until SetBatesProfileDialogs is called, so the code that opens them tests for
// null first.
TBatesProfileDialog profileDialog = nullptr;
TManageBatesProfilesDialog manageProfilesDialog = nullptr;

// A control of a dialog named for a few calls.
class CNamedCombo : public Tesk::CComboBox {
public:
    // The handle is borrowed from the dialog; the destructor gives it up again, so the wrapper
    // does not hold the control past its own scope.
    CNamedCombo(const Tesk::CDialog& dialog, int id) { Attach(dialog.GetDlgItem(id)); }
    ~CNamedCombo() override { Detach(); }
};

// A box in the indeterminate state reads as unticked, because the test is for BST_CHECKED alone.
bool Checked(const Tesk::CDialog& dialog, int id) { return dialog.IsDlgButtonChecked(id) == BST_CHECKED; }

// Leaves the other bits of the word as they are: bit 1 turned on in 0x6 gives 0x7, and turned off
// again gives 0x6.
void SetBit(DWORD& word, DWORD bit, bool on) { word = on ? (word | bit) : (word & ~bit); }

void Check(Tesk::CDialog& dialog, int id, bool on) { dialog.CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }

} // namespace

// A null format marks a pane without the choice between layout and flow; it edits the options word
// alone. The two values are what the format takes for each choice, and they differ by target: 1
// and 0 for RTF, 2 and 1 for HTML.
CPicturedOptionsPane::CPicturedOptionsPane(const std::u16string& templateName, int* format, DWORD* options,
                                           int layoutValue, int flowValue)
    : CTransDialogPane(templateName), format(format), options(options), layoutValue(layoutValue), flowValue(flowValue) {
}

bool CPicturedOptionsPane::OnInitDialog(HWND focus) {
    // The template's controls keep their size and follow the right edge, so
    // that the pictures fit left of them; the open-document pane's box also
    // follows the bottom edge.
    const DWORD follow = format != nullptr ? DCS_MOVE_RIGHT_FIXED : DCS_MOVE_RIGHT_STRETCH_DOWN;
    // The controls are registered before the window grows, so that the Layout call below can move
    // them by the growth.
    for (int id : {1120, 1121, 1122}) {
        if (HWND control = GetDlgItem(id)) {
            controls.Add(control, follow);
        }
    }
    // The pictures start in their enabled look, without the pictures choice; DoUpdateUI swaps them
    // once the real state is known.
    const CPaneBitmap& source = GetSourceBitmap(false);
    const CPaneBitmap& result = GetResultBitmap(format == nullptr, false, false);
    const RECT window = GetWindowRect();
    const RECT client = GetClientRect();
    const int grownWidth = source.Width + result.Width;
    // The height grows only by what the source picture lacks: a picture 120 high in a client area
    // of 90 adds 30, in one of 150 it adds nothing.
    const int grownHeight = std::max(0, source.Height - static_cast<int>(client.bottom - client.top));
    ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, static_cast<int>(window.right - window.left) + grownWidth,
                   static_cast<int>(window.bottom - window.top) + grownHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    controls.Layout();
    sourcePicture.Create(GetSafeHwnd(), 0, 0, sourcePictureId, source);
    // The two pictures stand side by side from the left edge and together take up the width added
    // above.
    resultPicture.Create(GetSafeHwnd(), source.Width, 0, resultPictureId, result);
    return CTransDialogPane::OnInitDialog(focus);
}

void CPicturedOptionsPane::DoUpdateUI() {
    CTransDialogPane::DoUpdateUI();
    // An update pass may find no picture window, and then there is nothing to swap.
    if (!resultPicture.IsWindow()) {
        return;
    }
    const bool disabled = !IsEnabledWithParents();
    // A pane without a format has no layout button to ask, so it counts as flow.
    const bool flow = format == nullptr || !Checked(*this, 1120);
    const CPaneBitmap& result = GetResultBitmap(flow, Checked(*this, 1122), disabled);
    // Bitmaps are compared by address, so an update pass that changes nothing sets nothing. This
    // needs GetResultBitmap to return the same object for the same state. The source picture is
    // set along with the result.
    if (resultPicture.GetBitmap() != &result) {
        resultPicture.SetBitmap(result);
        sourcePicture.SetBitmap(GetSourceBitmap(disabled));
    }
}

// Steps the ticks to the next combination for a click on a picture. The settings stay untouched
// until the pane is saved.
void CPicturedOptionsPane::StepChoice() {
    const bool pictures = Checked(*this, 1122);
    if (format == nullptr) {
        Check(*this, 1122, !pictures);
        // Ticks set by code send no click notification, so the pictures must be refreshed here.
        DoUpdateUI();
        return;
    }
    struct CChoice {
        bool Layout;
        bool Pictures;
    };
    // A full round goes from layout to layout with pictures, flow with pictures, plain flow and
    // back to layout, so one click changes one of the two choices.
    static const CChoice cycle[] = {{true, false}, {true, true}, {false, true}, {false, false}};
    const bool layout = Checked(*this, 1120);
    int at = 0;
    // The four entries cover every combination, so the last needs no test. Flow with pictures
    // stops at 2 and leads to entry 3; plain flow ends at 3 and wraps to entry 0.
    while (at < 3 && (cycle[at].Layout != layout || cycle[at].Pictures != pictures)) {
        ++at;
    }
    const CChoice& next = cycle[(at + 1) % 4];
    Check(*this, 1120, next.Layout);
    Check(*this, 1121, !next.Layout);
    Check(*this, 1122, next.Pictures);
    DoUpdateUI();
}

bool CPicturedOptionsPane::OnCommand(WORD id, WORD notifyCode, HWND control) {
    if ((id == sourcePictureId || id == resultPictureId) && notifyCode == STN_CLICKED) {
        StepChoice();
        return true;
    }
    return CTransDialogPane::OnCommand(id, notifyCode, control);
}

// A stored format other than the layout value loads as flow and is saved as the flow value: with 2
// for layout and 1 for flow, a stored 0 comes back as 1.
void CPicturedOptionsPane::DoDataExchange(Tesk::CDataExchange& exchange) {
    if (exchange.Status == Tesk::UDS_Load) {
        if (format != nullptr) {
            CheckDlgButton(1120, *format == layoutValue ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(1121, *format == layoutValue ? BST_UNCHECKED : BST_CHECKED);
        }
        CheckDlgButton(1122, (*options & 1) != 0 ? BST_CHECKED : BST_UNCHECKED);
        // Brings the pictures in line with the ticks just loaded.
        DoUpdateUI();
    } else if (exchange.Status == Tesk::UDS_Save) {
        if (format != nullptr) {
            *format = Checked(*this, 1120) ? layoutValue : flowValue;
        }
        SetBit(*options, 1, Checked(*this, 1122));
    }
}

CXLSOptionsPane::CXLSOptionsPane(DWORD* options) : CTransDialogPane(u"IDD_CV_CONVERT_EXPORT_XLS"), options(options) {}

// Maps two bits of the options word to two boxes; saving keeps the word's other bits.
void CXLSOptionsPane::DoDataExchange(Tesk::CDataExchange& exchange) {
    if (exchange.Status == Tesk::UDS_Load) {
        CheckDlgButton(1123, (*options & XEO_IgnoreOuterText) != 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(1124, (*options & XEO_Numbers) != 0 ? BST_CHECKED : BST_UNCHECKED);
    } else if (exchange.Status == Tesk::UDS_Save) {
        SetBit(*options, XEO_IgnoreOuterText, Checked(*this, 1123));
        SetBit(*options, XEO_Numbers, Checked(*this, 1124));
    }
}

// With a null profile dialog, creating and editing profiles open nothing; with a null manager,
// ManageProfiles still refills the list.
void SetBatesProfileDialogs(TBatesProfileDialog profile, TManageBatesProfilesDialog manage) {
    profileDialog = profile;
    manageProfilesDialog = manage;
}

OxObj::CUnicodeString ProposeBatesProfileName() {
    return CManageBatesDialog::ProposeName(GetShellSettings().BatesTemplates);
}

// Without compression the pane neither loads nor saves UseMRC, so the value set by another pane on
// the same options survives.
CPDFOptionsPane::CPDFOptionsPane(CPdfExportOptions* options, bool withCompression)
    : CTransDialogPane(u"IDD_CV_CONVERT_EXPORT_PDF"), options(options), withCompression(withCompression) {}

bool CPDFOptionsPane::OnInitDialog(HWND focus) {
    if (HWND control = GetDlgItem(1003)) {
        // The preview gets the block's address; RefreshPreview rewrites that block in place and
        // then repaints.
        preview.Attach(control, &previewBlock);
    }
    SetTimeout(previewRefreshMs);
    if (HWND link = GetDlgItem(1001); link != nullptr && newProfileLink.SubclassWindow(link)) {
        GetUnderlineFont().ApplyTo(link);
    }
    // The list is still without a choice here, so the first profile gets selected; loading the
    // data later selects the current one.
    FillProfiles(OxObj::CUnicodeString());
    RefreshPreview();
    PostPaneCommand(GetSafeHwnd(), batesPreviewCommand);
    if (HWND bold = GetDlgItem(1100)) {
        GetBoldFont().ApplyTo(bold);
    }
    // The label carries the compression's fine print after an underscore.
    std::u16string label = GetDlgItemText(1102);
    // A label a_b becomes a with compression. Without it the underscore turns into a space, giving
    // a b, and the box is cleared because loading never sets it.
    if (withCompression) {
        const size_t underscore = label.find(u'_');
        if (underscore != std::u16string::npos) {
            label.resize(underscore);
        }
    } else {
        for (char16_t& c : label) {
            c = c == u'_' ? u' ' : c;
        }
        CheckDlgButton(1102, BST_UNCHECKED);
    }
    SetDlgItemText(1102, label);
    // The list and the preview stretch with the pane; the link and the
    // manager's button stay at its right edge.
    const std::pair<int, DWORD> anchors[] = {{1099, DCS_STRETCH_RIGHT},
                                             {1003, DCS_STRETCH_RIGHT},
                                             {1001, DCS_MOVE_RIGHT_FIXED},
                                             {1101, DCS_MOVE_RIGHT_FIXED}};
    for (const auto& [id, flags] : anchors) {
        if (HWND control = GetDlgItem(id)) {
            controls.Add(control, flags);
        }
    }
    return CTransDialogPane::OnInitDialog(focus);
}

LRESULT CPDFOptionsPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        SetTimeout(0); // the preview goes with the window
    }
    return CTransDialogPane::WindowProc(message, wParam, lParam);
}

// Each run arms the timer again after its refresh, and a pane without a window lets it lapse.
void CPDFOptionsPane::OnTimer() {
    if (!IsWindow()) {
        return;
    }
    RefreshPreview();
    SetTimeout(previewRefreshMs);
}

// No selection gives an empty name, which FillProfiles takes as nothing to keep.
OxObj::CUnicodeString CPDFOptionsPane::GetComboText() const {
    CNamedCombo combo(*this, 1099);
    const int selected = combo.GetCurSel();
    return selected >= 0 ? OxObj::CUnicodeString(combo.GetLBText(selected)) : OxObj::CUnicodeString();
}

// Looks the profile up by the exact text of the combo and takes the first of equal names; null
// when no name matches. The object belongs to the shell settings.
CBatesTemplate* CPDFOptionsPane::FindShownProfile() const {
    const OxObj::CUnicodeString name = GetComboText();
    const CBatesTemplates& templates = GetShellSettings().BatesTemplates;
    for (int i = 0; i < templates.GetSize(); ++i) {
        if (templates[i]->GetName() == name) {
            return templates[i].Get();
        }
    }
    return nullptr;
}

void CPDFOptionsPane::RefreshPreview() {
    if (CBatesTemplate* profile = FindShownProfile()) {
        // The counter is read again: a conversion may have taken numbers.
        MakeBatesPreviewBlock(previewBlock, *profile, profile->ReadNextNumber());
    }
    preview.Repaint();
}

// For a change of the choice itself. The timer calls RefreshPreview directly, so the page is not
// asked to redraw every second.
void CPDFOptionsPane::ChoiceChanged() {
    RefreshPreview();
    PostPaneCommand(GetSafeHwnd(), batesPreviewCommand);
}

void CPDFOptionsPane::FillProfiles(const OxObj::CUnicodeString& keepName) {
    // The current text must be read before ResetContent, which clears the selection.
    const OxObj::CUnicodeString keep = keepName.IsEmpty() ? GetComboText() : keepName;
    CNamedCombo combo(*this, 1099);
    combo.ResetContent();
    const CBatesTemplates& templates = GetShellSettings().BatesTemplates;
    for (int i = 0; i < templates.GetSize(); ++i) {
        combo.AddString(std::u16string(templates[i]->GetName().View()));
    }
    // The list is sorted: the first item whose text begins with the kept name.
    int selected = combo.GetCount() > 0 ? 0 : -1;
    // Sorting puts an exact match before longer names: keeping "Case 1" finds "Case 1" ahead of
    // "Case 10". Case is ignored. With no match the first item stays selected, and an empty list
    // has no selection.
    for (int i = 0; i < combo.GetCount() && !keep.IsEmpty(); ++i) {
        const OxObj::CUnicodeString text(combo.GetLBText(i));
        if (text.Left(keep.GetLength()).CompareNoCase(keep) == 0) {
            selected = i;
            break;
        }
    }
    combo.SetCurSel(selected);
}

void CPDFOptionsPane::DoDataExchange(Tesk::CDataExchange& exchange) {
    CShellSettings& shell = GetShellSettings();
    if (exchange.Status == Tesk::UDS_Load) {
        if (withCompression) {
            CheckDlgButton(1102, options->UseMRC ? BST_CHECKED : BST_UNCHECKED);
        }
        CheckDlgButton(1103, shell.EnableBatesStamping ? BST_CHECKED : BST_UNCHECKED);
        // An index outside the list, such as -1, leaves the combo's selection as it is.
        if (shell.CurrentBatesTemplate >= 0 && shell.CurrentBatesTemplate < shell.BatesTemplates.GetSize()) {
            FillProfiles(shell.BatesTemplates[shell.CurrentBatesTemplate]->GetName());
            ChoiceChanged();
        }
    } else if (exchange.Status == Tesk::UDS_Save) {
        if (withCompression) {
            options->UseMRC = Checked(*this, 1102);
        }
        shell.EnableBatesStamping = Checked(*this, 1103);
        const OxObj::CUnicodeString name = GetComboText();
        // When no profile has the combo's text, for instance with an empty list, the stored index
        // does not change.
        for (int i = 0; i < shell.BatesTemplates.GetSize(); ++i) {
            if (shell.BatesTemplates[i]->GetName() == name) {
                shell.CurrentBatesTemplate = i; // the last of equal names
            }
        }
    }
}

void CPDFOptionsPane::DoUpdateUI() {
    CTransDialogPane::DoUpdateUI();
    const bool enabled = IsEnabledWithParents();
    const bool ticked = Checked(*this, 1103);
    // The tick decides whether the Bates controls are visible, and the pane's state whether they
    // can be used: a ticked but disabled pane shows them greyed.
    const bool active = enabled && ticked;
    ::EnableWindow(GetDlgItem(1103), enabled);
    ::EnableWindow(GetDlgItem(1102), enabled && withCompression);
    for (int id : batesControls) {
        ::EnableWindow(GetDlgItem(id), active);
        ::ShowWindow(GetDlgItem(id), ticked ? SW_SHOWNA : SW_HIDE);
    }
    // Stamping turned on or off: the page's preview follows.
    if (active != previewActive) {
        // The state is remembered so that the page's command is posted on a change and not on
        // every update pass.
        previewActive = active;
        preview.Repaint();
        PostPaneCommand(GetSafeHwnd(), batesPreviewCommand);
    }
}

void CPDFOptionsPane::CreateNewProfile() {
    const OxObj::CUnicodeString name = ProposeBatesProfileName();
    // The count taken before the dialog tells afterwards whether a profile was added.
    const int before = GetShellSettings().BatesTemplates.GetSize();
    if (profileDialog == nullptr || !profileDialog(GetSafeHwnd(), name)) {
        return;
    }
    const CBatesTemplates& templates = GetShellSettings().BatesTemplates;
    if (templates.GetSize() > before) {
        // The dialog appends the new profile: it becomes the choice.
        FillProfiles(templates[templates.GetSize() - 1]->GetName());
    } else if (templates.GetSize() > 0) {
        // The dialog was accepted but the list did not grow, so the first profile becomes the
        // choice.
        FillProfiles(templates[0]->GetName());
    }
    ChoiceChanged();
}

void CPDFOptionsPane::ManageProfiles() {
    if (manageProfilesDialog != nullptr) {
        manageProfilesDialog(GetSafeHwnd());
    }
    // Refilled whatever the manager did: the shown name stays selected if it is still in the list,
    // otherwise the first profile is.
    FillProfiles(OxObj::CUnicodeString());
    ChoiceChanged();
    // Stamping cannot stay ticked once the last profile is gone.
    if (GetShellSettings().BatesTemplates.GetSize() == 0) {
        CheckDlgButton(1103, BST_UNCHECKED);
    }
}

void CPDFOptionsPane::EditShownProfile() {
    const CBatesTemplate* profile = FindShownProfile();
    if (profile != nullptr && profileDialog != nullptr && profileDialog(GetSafeHwnd(), profile->GetName())) {
        // A renamed profile stays the choice.
        FillProfiles(profile->GetName());
        RefreshPreview();
    }
    // Runs after a cancelled dialog too.
    preview.Repaint();
    PostPaneCommand(GetSafeHwnd(), batesPreviewCommand);
}

bool CPDFOptionsPane::OnCommand(WORD id, WORD notifyCode, HWND control) {
    if (id == 1001 && notifyCode == BN_CLICKED) {
        CreateNewProfile();
        return true;
    }
    if (id == 1101 && notifyCode == BN_CLICKED) {
        ManageProfiles();
        return true;
    }
    // This comes from a choice by the user. SetCurSel sends no notification, so code that calls
    // FillProfiles has to refresh the preview itself.
    if (id == 1099 && notifyCode == CBN_SELENDOK) {
        ChoiceChanged();
        return true;
    }
    if (id == 1003 && notifyCode == STN_CLICKED) {
        EditShownProfile();
        return true;
    }
    // Handles just the tick that finds an empty list; other clicks on the box go on to the base
    // class.
    if (id == 1103 && notifyCode == BN_CLICKED && Checked(*this, 1103) &&
        GetShellSettings().BatesTemplates.GetSize() == 0) {
        // Stamping needs a profile: make one, or take the tick back.
        CreateNewProfile();
        if (GetShellSettings().BatesTemplates.GetSize() == 0) {
            CheckDlgButton(1103, BST_UNCHECKED);
        }
        return true;
    }
    return CTransDialogPane::OnCommand(id, notifyCode, control);
}

// DOC and RTF share a template but have their own settings. The three PDF panes share one options
// object, and pdf alone edits its compression.
CExportOptionsPane::CExportOptionsPane(CExportSettings* settings)
    : CTransDialogPane(u"IDD_CV_CONVERT_EXPORT"),
      rtf(u"IDD_CV_CONVERT_EXPORT_RTF", &settings->rtf.Format, &settings->rtf.Options, 1, 0),
      doc(u"IDD_CV_CONVERT_EXPORT_RTF", &settings->doc.Format, &settings->doc.Options, 1, 0),
      wordDocument(u"IDD_CV_CONVERT_EXPORT_WORDDOC", nullptr, &settings->wordDocument.Options, 1, 0),
      html(u"IDD_CV_CONVERT_EXPORT_HTML", &settings->html.Format, &settings->html.Options, 2, 1),
      pdf(&settings->pdf, true), pdfA(&settings->pdf, false), pdfI(&settings->pdf, false), xls(&settings->xls.Options) {
}

CExportOptionsPane::~CExportOptionsPane() = default;

// Null is a valid answer, for plain text, which has no options; callers must allow for it. An
// unknown target is an internal error.
CTransDialogPane* CExportOptionsPane::GetTargetPane(int target) {
    switch (target) {
    case ET_Doc:
        return &doc;
    case ET_Rtf:
        return &rtf;
    case ET_Xls:
        return &xls;
    case ET_Txt:
        return nullptr;
    case ET_Html:
        return &html;
    case ET_WordDocument:
        return &wordDocument;
    case ET_Pdf:
        return &pdf;
    case ET_PdfA:
        return &pdfA;
    case ET_PdfI:
        return &pdfI;
    default:
        OX_INTERNAL_ERROR();
        return nullptr;
    }
}

CTransDialogPane* CExportOptionsPane::CreateTargetPane(int target) {
    CTransDialogPane* pane = GetTargetPane(target);
    // An existing pane is returned as it is, so calling this again for a target costs nothing.
    if (pane == nullptr || pane->IsWindow()) {
        return pane;
    }
    if (!pane->CreatePane(GetSafeHwnd())) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    // A new pane stays hidden until ShowTarget brings it up.
    pane->ShowWindow(SW_HIDE);
    RECT rect = pane->GetWindowRect();
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    pane->MoveWindow(RECT{0, 0, width, height}, false);
    // The container grows to hold its largest pane.
    const RECT client = GetClientRect();
    // Width and height grow separately and never shrink: a container of 300 by 200 given a pane of
    // 340 by 180 becomes 340 by 200.
    if (width > client.right || height > client.bottom) {
        ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, std::max<int>(width, client.right),
                       std::max<int>(height, client.bottom), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return pane;
}

// Makes the panes of a whole mask ahead of their use, which also settles the container's size
// early. The bits are not the target numbers, hence the table: 0x48 is 0x40 and 0x8, the PDF and
// XLS panes. The text bit is accepted but makes no pane.
void CExportOptionsPane::CreateSubPanes(int mask) {
    static const struct {
        int Bit;
        int Target;
    } bits[] = {{0x4, ET_WordDocument}, {0x1, ET_Doc},  {0x8, ET_Xls},   {0x40, ET_Pdf},  {0x80, ET_PdfA},
                {0x2, ET_Rtf},          {0x10, ET_Txt}, {0x20, ET_Html}, {0x100, ET_PdfI}};
    for (const auto& bit : bits) {
        if ((mask & bit.Bit) != 0) {
            CreateTargetPane(bit.Target);
        }
    }
}

bool CExportOptionsPane::ShowTarget(int target) {
    CTransDialogPane* pane = CreateTargetPane(target);
    if (pane != nullptr && !pane->LoadData()) {
        OX_INTERNAL_ERROR();
    }
    // Saving comes before anything is hidden, so a refusal leaves the old pane in place and the
    // new one made but invisible. Asking for the target already shown skips the save, and the load
    // below sets its controls from the settings again.
    if (shown != nullptr && shown != pane && !shown->SaveData()) {
        return false; // the shown pane refused its values: it stays
    }
    if (shown != nullptr && shown != pane) {
        shown->ShowWindow(SW_HIDE);
    }
    // Null after a change to plain text: the container is then empty and has nothing to save.
    shown = pane;
    if (shown != nullptr) {
        const RECT client = GetClientRect();
        shown->MoveWindow(client, true);
        shown->ShowWindow(SW_SHOWNA);
    }
    // The new pane was loaded before the old one saved. Where both edit the same settings, as the
    // PDF panes do, this second load brings in the values just saved.
    LoadData();
    return true;
}

void CExportOptionsPane::DoDataExchange(Tesk::CDataExchange& exchange) {
    if (exchange.Status == Tesk::UDS_Load) {
        // The targets must be numbered without a gap from ET_Doc to ET_PdfI, as GetTargetPane
        // raises an internal error for a number it does not know.
        for (int target = ET_Doc; target <= ET_PdfI; ++target) {
            if (CTransDialogPane* pane = GetTargetPane(target); pane != nullptr && pane->IsWindow()) {
                pane->LoadData();
            }
        }
    } else if (shown != nullptr) {
        // The save goes to the shown pane alone. Hidden panes saved when they were replaced, and a
        // hidden PDF pane writing its older ticks would overwrite the shared settings.
        ExchangePaneData(exchange, shown);
    }
}
