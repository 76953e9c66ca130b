/*
 * Runs the conversion options pane: the target format, the output name, the format's options, the
 * languages and a tips section at the bottom. A target can come from the combo, from new settings
 * or from the save dialog; each way stores it in the shared settings and ends in SelectTarget,
 * which switches the sections, the output format and the button's icon and then notifies the main
 * window. The output pane works on the same settings through a pointer and derives its path from a
 * base path and a format code. The format mask must be set before the window exists, because the
 * combo is filled from it at initialisation.
 */
#include "MainUi/Convert/ConvertOptionsPane.h"

#include <algorithm>

#include "Base/Controls/Bound/ControlNotifications.h"

#include "OxObj/Exception.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"
#include "OxObj/FileSystem.h"
#include "MainUi/SaveDialog/SaveToDialog.h"
#include "Options/Settings/ShellSettings.h"
#include "SharedToolset/FileSystemTools.h"
#include "SharedToolset/UrlText.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Support/TextHelpers.h"
#include "Tesk/Controls.h"

#include <utility>

namespace {

// The main window's commands the two big buttons give and a target change posts.
constexpr WORD openCommand = 40446;
constexpr WORD convertCommand = 40447;
constexpr WORD targetChangedCommand = 40502;

// Links one bit of the format mask with the target it allows and the text shown for it. The target
// travels as the combo entry's item data.
struct CTargetItem {
    int Bit;
    int Target;
    const OxObj::CMessage* Text;
};

// Entries are added in this order, not in bit order: mask 0x41 adds ET_Doc and then ET_Pdf.
const CTargetItem targetItems[] = {
        {0x4, ET_WordDocument, &MSG_CV_EXPORTTO_WORD_DOCUMENT_DOCUMENT},
        {0x1, ET_Doc, &MSG_CV_EXPORTTO_MSWORD_DOCUMENT},
        {0x8, ET_Xls, &MSG_CV_EXPORTTO_MSEXCEL_DOCUMENT},
        {0x40, ET_Pdf, &MSG_CV_EXPORTTO_PDF_DOCUMENT},
        {0x80, ET_PdfA, &MSG_CV_EXPORTTO_PDFA_DOCUMENT},
        {0x2, ET_Rtf, &MSG_CV_EXPORTTO_RTF_DOCUMENT},
        {0x10, ET_Txt, &MSG_CV_EXPORTTO_TXT_DOCUMENT},
        {0x20, ET_Html, &MSG_CV_EXPORTTO_HTML_DOCUMENT},
        {0x100, ET_PdfI, &MSG_CV_EXPORTTO_PDFI_DOCUMENT},
};

// A short-lived wrapper around a combo box the dialog already owns. It detaches in its destructor,
// so the end of the wrapper does not take the control with it.
class CNamedCombo : public Tesk::CComboBox {
public:
    CNamedCombo(const Tesk::CDialog& dialog, int id) { Attach(dialog.GetDlgItem(id)); }
    ~CNamedCombo() override { Detach(); }
};

// The entry of the combo that stands for the target; -1 when it lists none.
int TargetIndex(Tesk::CComboBox& combo, int target) {
    for (int i = 0; i < combo.GetCount(); ++i) {
        // Entries are found by item data because their positions depend on the mask.
        if (static_cast<int>(combo.GetItemData(i)) == target) {
            return i;
        }
    }
    return -1;
}

// A big button's tooltip: its text and the key of its command as the main window names it.
std::u16string ButtonTip(HWND pane, const OxObj::CMessage& text, WORD command) {
    OxObj::CUnicodeString tip = text.GetText();
    NMCTLTEXT accelerator;
    accelerator.hdr = NMHDR{nullptr, command, CTLN_GETACCELNAME};
    SendControlNotify(GetPaneCommandTarget(pane), accelerator.hdr);
    if (!accelerator.Text.IsEmpty()) {
        // A text "Open" with the key "Ctrl+O" reads "Open (Ctrl+O)"; without a key the text stays
        // alone.
        tip += OxObj::CUnicodeString::Format(u" (%s)", accelerator.Text.Ptr());
    }
    return std::u16string(tip.View());
}

} // namespace

OxObj::CUnicodeString MakeOutputPath(const OxObj::CUnicodeString& basePath, int formatCode, bool singleFormat) {
    // No base path means no output name yet, and the empty result is passed on as it is.
    if (basePath.IsEmpty()) {
        return {};
    }
    const Tesk::CFileDialogContext& formats = GetSaveFormats(GetSaveFormatsTarget(formatCode, singleFormat));
    // The base has no extension of its own: a point in its name stays (scan.2024 becomes scan.2024.doc).
    const OxObj::CUnicodeString name = GetOutputFileName(formats, basePath, formatCode, false);
    // An existing file gets a different, unused name here; an empty name is not sent through that
    // step.
    return name.IsEmpty() ? name : MakeUniquePath(name);
}

COutputOptionsPane::COutputOptionsPane(CExportSettings* settings)
    : CTransDialogPane(u"IDD_CV_CONVERT_OUTPUT"), settings(settings) {}

// Builds the path afresh from the base and the format code. This replaces a name the user picked
// in the dialog, which is why SetFormat comes here only when the code really changes.
void COutputOptionsPane::Recompute() {
    outputPath = MakeOutputPath(basePath, formatCode, singleFormat);
    chosen = false;
}

void COutputOptionsPane::SetOutputPath(const OxObj::CUnicodeString& path) {
    // The extension is cut off and the folder kept: D:\in\scan.pdf becomes D:\in\scan, ready for
    // the extension of whichever format is chosen.
    basePath = path.IsEmpty() ? path : OxObj::FileSystem::GetDrivePath(path) + OxObj::FileSystem::GetName(path);
    Recompute();
}

void COutputOptionsPane::SetFormat(int target) {
    // The code depends on the settings as well as on the target, so the same target can give a new
    // code after its mode has changed.
    const int code = settings->GetFormatCode(target);
    if (code != formatCode) {
        formatCode = code;
        Recompute();
    }
}

void COutputOptionsPane::ChangeOutput() {
    const int target = CExportSettings::GetTargetIndex(formatCode);
    // Going from code to target and back picks up a mode that was changed in the settings since
    // the code was stored.
    formatCode = settings->GetFormatCode(target);
    const int listed = GetSaveFormatsTarget(formatCode, singleFormat);
    CSaveToDialog dialog(GetSafeHwnd(), listed);
    SetSaveDialogFile(GetSaveFormats(listed), outputPath, formatCode);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    // The name the user picked is used as it stands, also when it exists.
    outputPath = dialog.GetOutputPath();
    chosen = true;
    // The picked name becomes the new base, so a later format change keeps its folder and name and
    // replaces the extension.
    basePath = OxObj::FileSystem::GetDrivePath(outputPath) + OxObj::FileSystem::GetName(outputPath);
    const int chosen = dialog.GetSelectedFormatCode();
    if (chosen != formatCode) {
        const int chosenTarget = CExportSettings::GetTargetIndex(chosen);
        // Word and Excel targets cover several format codes. The picked one is stored as the mode,
        // so that GetFormatCode answers the same code for this target from now on.
        if (chosenTarget == ET_Doc) {
            settings->doc.Mode = chosen;
        } else if (chosenTarget == ET_Xls) {
            settings->xls.Mode = chosen;
        }
        // Must be set before the handler runs. The handler leads through SetTarget and
        // SelectTarget back to SetFormat, which then finds the code unchanged and leaves the
        // picked path alone.
        formatCode = chosen;
        LoadData();
        if (targetChanged) {
            targetChanged(chosenTarget);
        }
    }
}

bool COutputOptionsPane::OnInitDialog(HWND focus) {
    // "Change..." and "View folder..." are links; the names stretch with the pane.
    for (const auto& [link, id] : {std::pair{&changeLink, 1154}, std::pair{&folderLink, 1155}}) {
        // A control missing from the template is skipped rather than treated as an error.
        if (HWND window = GetDlgItem(id); window != nullptr && link->SubclassWindow(window)) {
            GetUnderlineFont().ApplyTo(window);
            controls.Add(window, DCS_MOVE_RIGHT_FIXED);
        }
    }
    for (int id : {1153, 1164}) {
        if (HWND label = GetDlgItem(id)) {
            controls.Add(label, DCS_STRETCH_RIGHT);
        }
    }
    toolTip.Create(GetSafeHwnd());
    for (int id : {1153, 1164}) {
        if (HWND label = GetDlgItem(id)) {
            // The tip starts empty; ShowPathInLabel fills in the full text at the next update.
            toolTip.AddTool(label, u"");
        }
    }
    return CTransDialogPane::OnInitDialog(focus);
}

void COutputOptionsPane::ShowPathInLabel(int id, const OxObj::CUnicodeString& text) {
    HWND label = GetDlgItem(id);
    if (label == nullptr) {
        return;
    }
    // The label shows a text shortened to its width, while the tooltip holds the whole one. Both
    // are compared with what is already there, so repeated updates do not redraw an unchanged
    // label.
    const std::u16string shown(FitPathToControl(text, label, true).View());
    if (GetDlgItemText(id) != shown) {
        SetDlgItemText(id, shown);
    }
    const std::u16string full(text.View());
    if (toolTip.GetText(label) != full) {
        toolTip.UpdateTipText(full, label);
    }
}

void COutputOptionsPane::DoUpdateUI() {
    ShowPathInLabel(1153, OxObj::FileSystem::GetNameExt(outputPath));
    ShowPathInLabel(1164, OxObj::FileSystem::GetDrivePath(outputPath));
    CTransDialogPane::DoUpdateUI();
}

bool COutputOptionsPane::OnCommand(WORD id, WORD notifyCode, HWND control) {
    if (id == 1154 && notifyCode == BN_CLICKED) {
        ChangeOutput();
        return true;
    }
    if (id == 1155 && notifyCode == BN_CLICKED) {
        const OxObj::CUnicodeString folder = OxObj::FileSystem::GetDrivePath(outputPath);
        // Without an output path there is no folder to open, but the click still counts as
        // handled.
        if (!folder.IsEmpty()) {
            ShellOpen(folder);
        }
        return true;
    }
    return CTransDialogPane::OnCommand(id, notifyCode, control);
}

CConvertOptionsPane::CConvertOptionsPane()
    : CTransDialogPane(u"IDD_CV_CONVERT"), outputPane(&settings), exportPane(&settings) {
    // A format picked in the save dialog comes back through this handler, which moves the combo
    // and the sections to the new target.
    outputPane.SetTargetChangedHandler([this](int target) { SetTarget(target); });
}

CConvertOptionsPane::~CConvertOptionsPane() {
    // The buttons go before the pane's window: they stop receiving its messages.
    for (CButtonExt* button : {&openButton, &convertButton}) {
        if (button->GetSafeHwnd() != nullptr) {
            button->UnsubclassWindow();
        }
    }
    // The icons were loaded by Icon and belong to this pane; the buttons merely display them.
    for (const auto& [id, icon] : icons) {
        DestroyIcon(icon);
    }
}

// Loads each icon at 48 by 48 on first use and keeps it until the destructor. The button does not
// own an image it is given, so the handle has to outlive its display. The resource is named by
// number: 137 becomes "#137".
HICON CConvertOptionsPane::Icon(int id) {
    auto found = icons.find(id);
    if (found == icons.end()) {
        found = icons.emplace(id,
                              LoadIconResource(u"#" + std::u16string(OxObj::CUnicodeString::Format(u"%d", id).View()),
                                               48, 48))
                        .first;
    }
    return found->second;
}

void CConvertOptionsPane::CreateSectionIcons() {
    constexpr int side = 16;
    // Each label moves right by the icon and a third of it; the icon takes its place.
    const std::pair<CIconStatic*, std::pair<int, int>> sections[] = {{&outputIcon, {1130, 1160}},
                                                                     {&optionsIcon, {1133, 1161}},
                                                                     {&languagesIcon, {1135, 1158}},
                                                                     {&tipsIcon, {1118, 1142}}};
    for (const auto& [icon, ids] : sections) {
        HWND label = GetDlgItem(ids.first);
        if (label == nullptr) {
            continue;
        }
        const OxObj::CRect place = GetChildRect(GetSafeHwnd(), label);
        ::MoveWindow(label, place.left + side + side / 3, place.top, place.Width(), place.Height(), TRUE);
        // Centres the icon on the label's old place. A label at left 10, top 40 and height 22
        // moves to left 10 + 16 + 5 = 31, and its icon goes to left 10, top 43.
        const int top = place.top + (place.Height() - side) / 2;
        icon->Create(GetSafeHwnd(), RECT{place.left, top, place.left + side, top + side}, ids.second);
    }
}

int CConvertOptionsPane::GetConvertIconId() const {
    // A disabled button has one icon whatever the target is. Otherwise the target decides, and for
    // Word and Excel the mode decides between two icons.
    if (convertButton.GetSafeHwnd() != nullptr && !convertButton.IsWindowEnabled()) {
        return 146;
    }
    switch (settings.target) {
    case ET_Doc:
        return settings.doc.Mode == 1 ? 137 : 138;
    case ET_Rtf:
        return 143;
    case ET_Xls:
        return settings.xls.Mode == 4 ? 139 : 140;
    case ET_Txt:
        return 144;
    case ET_Html:
        return 145;
    case ET_WordDocument:
        return 149;
    case ET_Pdf:
        return 141;
    case ET_PdfA:
        return 142;
    default:
        return 147;
    }
}

void CConvertOptionsPane::UpdateConvertIcon() {
    if (convertButton.GetSafeHwnd() != nullptr) {
        convertButton.SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(Icon(GetConvertIconId())));
        ::InvalidateRect(convertButton, nullptr, TRUE);
    }
}

void CConvertOptionsPane::SetFormatMask(int mask) {
    // The mask must come before the window, whose combo is filled once. It also needs a bit within
    // 0xFB, which leaves out 0x4 and 0x100: mask 0x4 alone is refused, while 0x5 passes through
    // its bit 0x1.
    if (IsWindow() || (mask & 0xFB) == 0) {
        OX_INTERNAL_ERROR();
        return;
    }
    formatMask = mask;
    outputPane.SetSingleFormat();
}

void CConvertOptionsPane::SetSettings(const CExportSettings& values) {
    // The values are copied into the existing object, so the pointers held by the output and
    // export panes stay valid.
    settings = values;
    if (!IsWindow()) {
        return;
    }
    LoadData();
    CNamedCombo combo(*this, 1129);
    // A target the combo does not list leaves its selection as it was, so an empty selection falls
    // back to the first entry.
    if (combo.GetCurSel() < 0 && combo.GetCount() > 0) {
        combo.SetCurSel(0);
    }
    if (combo.GetCurSel() >= 0) {
        // The combo has the last word here. If the values ask for a target it does not list while
        // ET_Rtf is selected, the target becomes ET_Rtf.
        settings.target = static_cast<int>(combo.GetItemData(combo.GetCurSel()));
    }
    SelectTarget(settings.target);
}

void CConvertOptionsPane::SelectComboTarget(int target) {
    CNamedCombo combo(*this, 1129);
    const int index = TargetIndex(combo, target);
    // An unlisted target leaves the current selection untouched.
    if (index >= 0) {
        combo.SetCurSel(index);
    }
}

void CConvertOptionsPane::SetTarget(int target) {
    // Unlike SetSettings, this keeps a target the combo does not list. Without a window the value
    // is just stored, and OnInitDialog applies it.
    settings.target = target;
    if (IsWindow()) {
        SelectComboTarget(target);
        SelectTarget(target);
    }
}

bool CConvertOptionsPane::OnInitDialog(HWND focus) {
    {
        // The inner block detaches this wrapper before later calls make their own for the same
        // combo.
        CNamedCombo combo(*this, 1129);
        for (const CTargetItem& item : targetItems) {
            if ((formatMask & item.Bit) != 0) {
                const int index = combo.AddString(std::u16string(item.Text->GetText().View()));
                combo.SetItemData(index, item.Target);
            }
        }
    }
    // The Open and Convert buttons show their icons beside centred texts.
    for (const auto& [button, id] : {std::pair{&openButton, 1165}, std::pair{&convertButton, 1166}}) {
        if (HWND window = GetDlgItem(id); window != nullptr && button->SubclassWindow(window)) {
            ::SetWindowStyle(window, ::GetWindowStyle(window) | BS_ICON | BS_CENTER | BS_VCENTER);
        }
    }
    if (openButton.GetSafeHwnd() != nullptr) {
        openButton.SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(Icon(136)));
    }
    for (int label : {1130, 1135, 1133, 1118}) {
        if (HWND window = GetDlgItem(label)) {
            GetBoldFont().ApplyTo(window);
        }
    }
    CreateSectionIcons();
    // Each section's pane takes its placeholder's place and pushes the sections below down.
    outputPane.CreatePane(GetSafeHwnd());
    // Hidden until it has reached its place; ShowSectionPane then makes the switch to visible and
    // records it in the section's flag.
    outputPane.ShowWindow(SW_HIDE);
    PlacePaneAtControl(*this, &outputPane, 1131);
    ShowSectionPane(outputPane, outputShown, true);
    exportPane.CreatePane(GetSafeHwnd());
    exportPane.ShowWindow(SW_HIDE);
    // The sub-panes must exist before SelectTarget asks the export pane to show one of them.
    exportPane.CreateSubPanes(formatMask);
    PlacePaneAtControl(*this, &exportPane, 1134);
    ShowSectionPane(exportPane, optionsShown, true);
    languagePane.CreatePane(GetSafeHwnd());
    languagePane.ShowWindow(SW_HIDE);
    PlacePaneAtControl(*this, &languagePane, 1136);
    ShowSectionPane(languagePane, languagesShown, true);
    // The tips section shows once the news banner has started.
    tipsPane.CreatePane(GetSafeHwnd());
    PlacePaneAtControl(*this, &tipsPane, 1117);
    ShowTipsSection(false);
    // Measured once all sections are open. LayoutTipsSection does nothing while this value is
    // zero, so the tips are not moved before there is a height to keep free for the sections
    // above.
    reservedTipsHeight = static_cast<int>(GetChildRect(GetSafeHwnd(), tipsPane.GetSafeHwnd()).bottom) - 5;
    toolTip.Create(GetSafeHwnd());
    toolTip.AddTool(GetDlgItem(1165), ButtonTip(GetSafeHwnd(), MSG_CV_OPEN_TIP, openCommand));
    toolTip.AddTool(GetDlgItem(1166), ButtonTip(GetSafeHwnd(), MSG_CV_SAVE_TIP, convertCommand));
    const bool result = CTransDialogPane::OnInitDialog(focus);
    // Applied last, because SelectTarget works on all the panes, icons and buttons created above.
    SelectComboTarget(settings.target);
    SelectTarget(settings.target);
    return result;
}

void CConvertOptionsPane::ShowTipsSection(bool show) {
    for (HWND window : {GetDlgItem(1118), GetDlgItem(1116), GetDlgItem(1142), tipsPane.GetSafeHwnd()}) {
        ::ShowWindow(window, show ? SW_SHOWNA : SW_HIDE);
    }
}

void CConvertOptionsPane::LayoutTipsSection() {
    if (reservedTipsHeight == 0 || !tipsPane.IsWindow()) {
        return;
    }
    const RECT client = GetClientRect();
    // The tips end at the client's bottom, but no higher than the reserved height. With 600
    // reserved and the pane ending at 560, a client 700 high shifts it by 140 and one 500 high by
    // 40, so a small window cuts the tips off instead of pushing them over the sections.
    const int bottom = std::max(static_cast<int>(client.bottom - client.top), reservedTipsHeight);
    // The shift is measured from the present position, so a second call without a size change
    // gives zero and moves nothing.
    const int shift = bottom - static_cast<int>(GetChildRect(GetSafeHwnd(), tipsPane.GetSafeHwnd()).bottom);
    if (shift == 0) {
        return;
    }
    // The label, its line, its icon (when there is one) and the pane move as one.
    for (HWND window : {GetDlgItem(1118), GetDlgItem(1116), GetDlgItem(1142), tipsPane.GetSafeHwnd()}) {
        if (window == nullptr) {
            continue;
        }
        const OxObj::CRect place = GetChildRect(GetSafeHwnd(), window);
        ::SetWindowPos(window, nullptr, place.left, place.top + shift, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CConvertOptionsPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The base handles the new size first; the tips are then placed from the result.
    const LRESULT result = CTransDialogPane::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE) {
        LayoutTipsSection();
    }
    return result;
}

void CConvertOptionsPane::StartBanner() {
    if (bannerStarted) {
        return;
    }
    // Set before UpdateTipsSection, which reads it to decide whether the tips may show.
    bannerStarted = true;
    if (!IsWindow()) {
        return;
    }
    tipsPane.StartBanner();
    UpdateTipsSection();
}

void CConvertOptionsPane::UpdateTipsSection() {
    // All three conditions must hold, so each change to one of them made here ends in this method.
    ShowTipsSection(controlsEnabled && bannerStarted && GetShellSettings().ShowTips);
}

void CConvertOptionsPane::EnableControls(bool enabled) {
    // Remembered even without a window, since SelectTarget and UpdateTipsSection read it later.
    controlsEnabled = enabled;
    if (!IsWindow()) {
        return;
    }
    if (convertButton.GetSafeHwnd() != nullptr && convertButton.IsWindowEnabled() != enabled) {
        convertButton.EnableWindow(enabled);
        // Follows EnableWindow because the icon is chosen from the button's enabled state.
        UpdateConvertIcon();
    }
    // The active document target writes no file, so its output section stays off.
    const bool outputEnabled = enabled && settings.target != ET_WordDocument;
    for (int id : {1129, 1135, 1158, 1133, 1161, 1118, 1142, 1116}) {
        ::EnableWindow(GetDlgItem(id), enabled);
    }
    for (int id : {1130, 1160}) {
        ::EnableWindow(GetDlgItem(id), outputEnabled);
    }
    for (CIconStatic* icon : {&outputIcon, &languagesIcon, &optionsIcon, &tipsIcon}) {
        icon->UpdateEnabledIcon();
    }
    exportPane.EnableWindow(enabled);
    languagePane.EnableWindow(enabled);
    tipsPane.EnableWindow(enabled);
    outputPane.EnableWindow(outputEnabled);
    UpdateTipsSection();
}

void CConvertOptionsPane::ShowSectionPane(Tesk::CWindow& pane, bool& shown, bool show) {
    // Acts on a change only. LocateDialogPane moves the sections below each time it runs, so a
    // repeated call with the same state would move them again.
    if (shown != show) {
        LocateDialogPane(GetSafeHwnd(), &pane, show);
        shown = show;
        // The sections below moved; the tips go back to the bottom.
        LayoutTipsSection();
    }
}

// Brings the whole pane in line with a target. The caller must have stored it in the settings
// first, because the convert icon is chosen from settings.target and not from the argument.
void CConvertOptionsPane::SelectTarget(int target) {
    exportPane.ShowTarget(target);
    outputPane.SetFormat(target);
    const bool withOutput = target != ET_WordDocument;
    // Plain text has no options, so its section closes together with its label, line and icon.
    const bool withOptions = target != ET_Txt;
    ShowSectionPane(outputPane, outputShown, withOutput);
    for (int id : {1130, 1160}) {
        ::ShowWindow(GetDlgItem(id), withOutput ? SW_SHOWNA : SW_HIDE);
    }
    ShowSectionPane(exportPane, optionsShown, withOptions);
    for (int id : {1133, 1087, 1161}) {
        ::ShowWindow(GetDlgItem(id), withOptions ? SW_SHOWNA : SW_HIDE);
        ::EnableWindow(GetDlgItem(id), withOptions && controlsEnabled);
    }
    optionsIcon.UpdateEnabledIcon();
    UpdateConvertIcon();
    // Posted on each call, also when the target is the same as before, and handled after the
    // current message is done.
    PostPaneCommand(GetSafeHwnd(), targetChangedCommand);
}

void CConvertOptionsPane::DoDataExchange(Tesk::CDataExchange& exchange) {
    CNamedCombo combo(*this, 1129);
    if (exchange.Status == Tesk::UDS_Load) {
        SelectComboTarget(settings.target);
    } else if (exchange.Status == Tesk::UDS_Save && combo.GetCurSel() >= 0 &&
               TargetIndex(combo, settings.target) >= 0) {
        // A target the combo does not list (one kept from a task window) stays
        // as it is: the output name was made for it.
        settings.target = static_cast<int>(combo.GetItemData(combo.GetCurSel()));
    }
    // The target is settled before the two panes exchange their own data with the same settings.
    ExchangePaneData(exchange, &exportPane);
    ExchangePaneData(exchange, &outputPane);
}

bool CConvertOptionsPane::OnCommand(WORD id, WORD notifyCode, HWND control) {
    // This notification comes when the user accepts an entry, so moving through the open list and
    // cancelling leaves the target alone.
    if (id == 1129 && notifyCode == CBN_SELENDOK) {
        CNamedCombo combo(*this, 1129);
        if (combo.GetCurSel() >= 0) {
            settings.target = static_cast<int>(combo.GetItemData(combo.GetCurSel()));
            SelectTarget(settings.target);
        }
        return true;
    }
    if ((id == 1165 || id == 1166) && notifyCode == BN_CLICKED) {
        ::SendMessageW(GetPaneCommandWindow(GetSafeHwnd()), WM_COMMAND, id == 1165 ? openCommand : convertCommand, 0);
        return true;
    }
    return CTransDialogPane::OnCommand(id, notifyCode, control);
}
