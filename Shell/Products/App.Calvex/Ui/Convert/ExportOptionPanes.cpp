/*
 * Moves export options between dialog controls and the settings, with one child pane per target
 * format inside a container pane. Each pane's DoDataExchange copies settings to controls on load
 * and back on save, through pointers given to its constructor. The container creates panes on
 * demand, shows one at a time and saves the old one before it is replaced. The PDF panes also edit
 * the Bates profiles in the shared shell settings, using two dialogs registered through
 * SetBatesProfileDialogs.
 */
#include "ExportOptionPanes.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "ShellSettings.h"
#include "StartupTables.h"
#include "Tesk/Controls.h"

namespace {

// The profile controls that show only while Bates stamping is ticked.
const int batesControls[] = {1098, 1100, 1099, 1001, 1101, 1003};

// Both stay null until SetBatesProfileDialogs is called, so each is tested before use.
TNewBatesProfileDialog newProfileDialog = nullptr;
TManageBatesProfilesDialog manageProfilesDialog = nullptr;

// A control of a dialog named for a few calls.
class CNamedCombo : public Tesk::CComboBox {
public:
    // The wrapper only borrows the control's window; the destructor detaches it, and the control
    // stays with the dialog.
    CNamedCombo(const Tesk::CDialog& dialog, int id) { Attach(dialog.GetDlgItem(id)); }
    ~CNamedCombo() override { Detach(); }
};

bool Checked(const Tesk::CDialog& dialog, int id) { return dialog.IsDlgButtonChecked(id) == BST_CHECKED; }

// Other bits keep their state: with word 5, clearing bit 1 gives 4 and setting bit 2 gives 7.
void SetBit(DWORD& word, DWORD bit, bool on) { word = on ? (word | bit) : (word & ~bit); }

} // namespace

CPicturedOptionsPane::CPicturedOptionsPane(const std::u16string& templateName, int* format, DWORD* options,
                                           int layoutValue, int flowValue)
    : CTransDialogPane(templateName), format(format), options(options), layoutValue(layoutValue), flowValue(flowValue) {
}

void CPicturedOptionsPane::DoDataExchange(Tesk::CDataExchange& exchange) {
    if (exchange.Status == Tesk::UDS_Load) {
        // A null format means the template offers no layout choice. A stored value other than
        // layoutValue ticks 1121, and the next save then writes flowValue: with 2 and 1 as the
        // pair, a stored 0 comes back as 1.
        if (format != nullptr) {
            CheckDlgButton(1120, *format == layoutValue ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(1121, *format == layoutValue ? BST_UNCHECKED : BST_CHECKED);
        }
        CheckDlgButton(1122, (*options & 1) != 0 ? BST_CHECKED : BST_UNCHECKED);
    } else if (exchange.Status == Tesk::UDS_Save) {
        if (format != nullptr) {
            *format = Checked(*this, 1120) ? layoutValue : flowValue;
        }
        SetBit(*options, 1, Checked(*this, 1122));
    }
}

CXLSOptionsPane::CXLSOptionsPane(DWORD* options) : CTransDialogPane(u"IDD_CV_CONVERT_EXPORT_XLS"), options(options) {}

void CXLSOptionsPane::DoDataExchange(Tesk::CDataExchange& exchange) {
    // The two boxes are independent bits of one word: 2 ticks only 1123, 3 ticks both.
    if (exchange.Status == Tesk::UDS_Load) {
        CheckDlgButton(1123, (*options & 2) != 0 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(1124, (*options & 1) != 0 ? BST_CHECKED : BST_UNCHECKED);
    } else if (exchange.Status == Tesk::UDS_Save) {
        SetBit(*options, 2, Checked(*this, 1123));
        SetBit(*options, 1, Checked(*this, 1124));
    }
}

void SetBatesProfileDialogs(TNewBatesProfileDialog newProfile, TManageBatesProfilesDialog manage) {
    newProfileDialog = newProfile;
    manageProfilesDialog = manage;
}

OxObj::CUnicodeString ProposeBatesProfileName() {
    const OxObj::CUnicodeString base = MSG_CV_BATES_TEMPLATE_NAME.GetText();
    const CBatesTemplates& templates = GetShellSettings().BatesTemplates;
    auto taken = [&](const OxObj::CUnicodeString& name) {
        for (int i = 0; i < templates.GetSize(); ++i) {
            if (templates[i]->GetName() == name) {
                return true;
            }
        }
        return false;
    };
    OxObj::CUnicodeString name = base;
    // Tries the plain name, then numbered ones: if the base and "base (1)" are taken, the result
    // is "base (2)". The loop ends because the list of profiles is finite.
    for (int counter = 1; taken(name); ++counter) {
        name = base + OxObj::CUnicodeString::Format(u" (%d)", counter);
    }
    return name;
}

CPDFOptionsPane::CPDFOptionsPane(CPdfExportOptions* options, bool withCompression)
    : CTransDialogPane(u"IDD_CV_CONVERT_EXPORT_PDF"), options(options), withCompression(withCompression) {}

bool CPDFOptionsPane::OnInitDialog(HWND focus) {
    // The combo is still empty here, so there is no text to keep and the first profile, if there
    // is one, is selected.
    FillProfiles(OxObj::CUnicodeString());
    if (HWND bold = GetDlgItem(1100)) {
        GetBoldFont().ApplyTo(bold);
    }
    // The label carries the compression's fine print after an underscore.
    std::u16string label = GetDlgItemText(1102);
    // A label "A_b" becomes "A" with compression and "A b" without it. In the second case the box
    // is only unticked here; the exchange then leaves UseMRC alone, as the setting is shared with
    // the pane that does offer it.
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
    return CTransDialogPane::OnInitDialog(focus);
}

OxObj::CUnicodeString CPDFOptionsPane::GetComboText() const {
    CNamedCombo combo(*this, 1099);
    const int selected = combo.GetCurSel();
    return selected >= 0 ? OxObj::CUnicodeString(combo.GetLBText(selected)) : OxObj::CUnicodeString();
}

void CPDFOptionsPane::FillProfiles(const OxObj::CUnicodeString& keepName) {
    // The current text must be read before ResetContent clears it.
    const OxObj::CUnicodeString keep = keepName.IsEmpty() ? GetComboText() : keepName;
    CNamedCombo combo(*this, 1099);
    combo.ResetContent();
    const CBatesTemplates& templates = GetShellSettings().BatesTemplates;
    for (int i = 0; i < templates.GetSize(); ++i) {
        combo.AddString(std::u16string(templates[i]->GetName().View()));
    }
    // The list is sorted: the first item whose text begins with the kept name.
    int selected = combo.GetCount() > 0 ? 0 : -1;
    // Case is ignored and a prefix is enough: "Case" finds "Case" before "Case 1" in sorted order,
    // and finds "Case 1" once "Case" is gone. Without a match the first item stays selected.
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
        // The setting is an index into BatesTemplates, not a position in the sorted combo, so the
        // two are matched by name. An index out of range leaves the combo's selection as it is.
        if (shell.CurrentBatesTemplate >= 0 && shell.CurrentBatesTemplate < shell.BatesTemplates.GetSize()) {
            FillProfiles(shell.BatesTemplates[shell.CurrentBatesTemplate]->GetName());
        }
    } else if (exchange.Status == Tesk::UDS_Save) {
        if (withCompression) {
            options->UseMRC = Checked(*this, 1102);
        }
        shell.EnableBatesStamping = Checked(*this, 1103);
        // With no profile selected the name is empty, and a name that matches no profile leaves
        // CurrentBatesTemplate unchanged.
        const OxObj::CUnicodeString name = GetComboText();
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
    ::EnableWindow(GetDlgItem(1103), enabled);
    ::EnableWindow(GetDlgItem(1102), enabled && withCompression);
    // The tick alone decides whether these controls are visible; a disabled pane with the tick set
    // still shows them, greyed.
    for (int id : batesControls) {
        ::EnableWindow(GetDlgItem(id), enabled && ticked);
        ::ShowWindow(GetDlgItem(id), ticked ? SW_SHOWNA : SW_HIDE);
    }
}

void CPDFOptionsPane::CreateNewProfile() {
    const OxObj::CUnicodeString name = ProposeBatesProfileName();
    // The count taken before the dialog tells afterwards whether a profile was really added. A
    // cancelled or unregistered dialog leaves the combo untouched.
    const int before = GetShellSettings().BatesTemplates.GetSize();
    if (newProfileDialog == nullptr || !newProfileDialog(GetSafeHwnd(), name)) {
        return;
    }
    const CBatesTemplates& templates = GetShellSettings().BatesTemplates;
    if (templates.GetSize() > before) {
        // The dialog appends the new profile: it becomes the choice.
        FillProfiles(templates[templates.GetSize() - 1]->GetName());
    } else if (templates.GetSize() > 0) {
        FillProfiles(templates[0]->GetName());
    }
}

void CPDFOptionsPane::ManageProfiles() {
    if (manageProfilesDialog != nullptr) {
        manageProfilesDialog(GetSafeHwnd());
    }
    // Profiles may have been renamed or deleted, so the list is refilled around the current text;
    // if that is gone, the choice falls to the first item.
    FillProfiles(OxObj::CUnicodeString());
    if (GetShellSettings().BatesTemplates.GetSize() == 0) {
        CheckDlgButton(1103, BST_UNCHECKED);
    }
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
    if (id == 1103 && notifyCode == BN_CLICKED && Checked(*this, 1103) &&
        GetShellSettings().BatesTemplates.GetSize() == 0) {
        // Stamping needs a profile: make one, or take the tick back.
        CreateNewProfile();
        if (GetShellSettings().BatesTemplates.GetSize() == 0) {
            // Setting the tick from code sends no BN_CLICKED, so this does not come back into
            // OnCommand.
            CheckDlgButton(1103, BST_UNCHECKED);
        }
        return true;
    }
    return CTransDialogPane::OnCommand(id, notifyCode, control);
}

// The panes keep pointers into settings, which must therefore be non-null and outlive this object.
// The doc and rtf panes share a template but write their own fields, while all three PDF panes
// write the same pdf options.
CExportOptionsPane::CExportOptionsPane(CExportSettings* settings)
    : CTransDialogPane(u"IDD_CV_CONVERT_EXPORT"),
      rtf(u"IDD_CV_CONVERT_EXPORT_RTF", &settings->rtf.Format, &settings->rtf.Options, 1, 0),
      doc(u"IDD_CV_CONVERT_EXPORT_RTF", &settings->doc.Format, &settings->doc.Options, 1, 0),
      wordDocument(u"IDD_CV_CONVERT_EXPORT_WORDDOC", nullptr, &settings->wordDocument.Options, 1, 0),
      html(u"IDD_CV_CONVERT_EXPORT_HTML", &settings->html.Format, &settings->html.Options, 2, 1),
      pdf(&settings->pdf, true), pdfA(&settings->pdf, false), pdfI(&settings->pdf, false), xls(&settings->xls.Options) {
}

CExportOptionsPane::~CExportOptionsPane() = default;

CTransDialogPane* CExportOptionsPane::GetTargetPane(int target) {
    switch (target) {
    case ET_Doc:
        return &doc;
    case ET_Rtf:
        return &rtf;
    case ET_Xls:
        return &xls;
    // Plain text has no options; callers take null as nothing to create or show.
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
    // A pane's window is created once; later calls return the existing one.
    if (pane == nullptr || pane->IsWindow()) {
        return pane;
    }
    if (!pane->CreatePane(GetSafeHwnd())) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    pane->ShowWindow(SW_HIDE);
    RECT rect = pane->GetWindowRect();
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    pane->MoveWindow(RECT{0, 0, width, height}, false);
    // The container grows to hold its largest pane.
    const RECT client = GetClientRect();
    // Each dimension grows by itself and never shrinks: a 300 by 200 container given a 320 by 180
    // pane becomes 320 by 200.
    if (width > client.right || height > client.bottom) {
        ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, std::max<int>(width, client.right),
                       std::max<int>(height, client.bottom), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return pane;
}

// Creating the panes in advance lets the container reach its full size before one is shown. A mask
// of 0x41 creates the Doc and Pdf panes; bit 0x10 creates nothing.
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

// Returns false only when the pane on show refuses to save; the new pane then exists but stays
// hidden. A target without a pane hides the old one, leaves shown null and still succeeds.
bool CExportOptionsPane::ShowTarget(int target) {
    CTransDialogPane* pane = CreateTargetPane(target);
    if (pane != nullptr && !pane->LoadData()) {
        OX_INTERNAL_ERROR();
    }
    if (shown != nullptr && shown != pane && !shown->SaveData()) {
        return false; // the shown pane refused its values: it stays
    }
    if (shown != nullptr && shown != pane) {
        shown->ShowWindow(SW_HIDE);
    }
    shown = pane;
    if (shown != nullptr) {
        const RECT client = GetClientRect();
        shown->MoveWindow(client, true);
        shown->ShowWindow(SW_SHOWNA);
    }
    // The old pane saved after the new one had loaded, and they may share settings, as the PDF
    // panes do, so the created panes are loaded again.
    LoadData();
    return true;
}

void CExportOptionsPane::DoDataExchange(Tesk::CDataExchange& exchange) {
    if (exchange.Status == Tesk::UDS_Load) {
        // The ET_ values must run without a gap from ET_Doc to ET_PdfI, since GetTargetPane treats
        // an unknown number as an internal error. Targets whose window does not exist yet are
        // skipped; ShowTarget loads them when it creates them.
        for (int target = ET_Doc; target <= ET_PdfI; ++target) {
            if (CTransDialogPane* pane = GetTargetPane(target); pane != nullptr && pane->IsWindow()) {
                pane->LoadData();
            }
        }
    } else if (shown != nullptr) {
        // Only the shown pane needs saving: any pane shown earlier was saved when ShowTarget
        // replaced it.
        ExchangePaneData(exchange, shown);
    }
}
