/*
 * Implements the shared life of a task window, from the setup of its header to the result it ends
 * with. Initialisation keeps the template's caption and OK text, installs the Bates profile
 * dialogs and the help key, fills the header and registers its controls for layout. Commands go
 * first to the help menu and then to the base dialog. The sizing methods fit the window to its
 * option pane and place it on the screen, and ending a task records a result and hides the window
 * without destroying it.
 */
#include "Runs/TaskWindows/UI2Frame.h"

#include <algorithm>

#include "Options/Stamps/BatesDialogs.h"
#include "Runs/TaskWindows/OptionsPane/BatesOptionsPane.h"
#include "Runs/Application/HelpSupport.h"
#include "Base/Toolbars/ProgramCommandIcons.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Module.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Tesk/Menu.h"

using OxObj::CUnicodeString;

namespace {

// The header band loses every frame and edge style: it is a plain white band.
constexpr DWORD bandFrameStyles = WS_CAPTION | WS_THICKFRAME | SS_SUNKEN;
// The icon resource of the header's help icon.
constexpr int helpIconResource = 123;
// The sizes of the header icons: a control this large or larger shows the
// large icon, one smaller than the small limit the small icon.
constexpr int largeHeaderIcon = 48;
constexpr int mediumHeaderIcon = 36;
constexpr int smallHeaderIcon = 24;
constexpr int smallHeaderLimit = 30;

// The name of the Show Help command's key in the accelerator table "IDR_CV_HELP".
std::u16string HelpAcceleratorName() {
    Tesk::CAcceleratorTable table;
    // F1 stands in both when the table does not load and when it holds no key for the command.
    const std::u16string name =
            table.Load(u"IDR_CV_HELP") ? GetCommandKeyName(&table, CUI2Frame::ShowHelpCommand) : std::u16string();
    return name.empty() ? u"F1" : name;
}

// The Bates profile dialogs of the task windows' panes are the stamp dialogs.
// A new profile confirmed there is listed by the dialog itself; the pane
// lists the profile it gave, so the dialog's entry leaves the list again and
// its values go into the pane's profile.
bool EditTaskBatesProfile(HWND owner, CBatesTemplate& profile, bool newProfile) {
    CBatesTemplates& profiles = GetShellSettings().BatesTemplates;
    // An existing profile is edited under its name in the settings; this path copies nothing into
    // the profile argument.
    if (!newProfile) {
        return EditBatesTemplate(owner, profile.GetName());
    }
    // Copied before the dialog runs, so an entry that the copy lacks must be the one the dialog
    // added. With A and B before and A, B and C after, the loop stops at C.
    const CBatesTemplates before = profiles;
    if (!EditBatesTemplate(owner, profile.GetName())) {
        return false;
    }
    for (int i = 0; i < profiles.Size(); ++i) {
        if (before.Find(profiles[i]) < 0) {
            // The values are copied before DeleteAt takes the entry out of the list. Returning at
            // once also keeps the loop from going on with shifted indexes.
            profile.CopyFrom(*profiles[i]);
            profiles.DeleteAt(i);
            return true;
        }
    }
    // The dialog was confirmed but added no entry, so the caller gets the same answer as for a
    // cancelled one.
    return false;
}

void ManageTaskBatesProfiles(HWND owner) { RunBatesTemplateManager(owner, CUnicodeString()); }

} // namespace

// The first entry with the command wins when several keys are assigned to it.
std::u16string GetCommandKeyName(const Tesk::CAcceleratorTable* table, int command) {
    if (table != nullptr) {
        for (const Tesk::ACCEL& entry : table->GetEntries()) {
            if (entry.cmd == command) {
                return Tesk::GetAcceleratorKeyName(entry);
            }
        }
    }
    return {};
}

CUI2Frame::CUI2Frame(const std::u16string& templateName, int headerIconId)
    : CDynamicLayoutDialog(templateName), headerIconId(headerIconId) {}

bool CUI2Frame::HasSourceObject() const { return creationRequest != nullptr && creationRequest->HasSourceObject(); }

IDispatch* CUI2Frame::GetSourceObject() const {
    return creationRequest != nullptr ? creationRequest->GetSourceObject() : nullptr;
}

std::u16string CUI2Frame::LoadTipText(int id) const {
    if (id == OpenIconId) {
        return MSG_CV_TOOLTIP_OPEN.UnicodeStr().Ptr();
    }
    if (id == HelpIconId) {
        return std::u16string(MSG_CV_TOOLTIP_HELP.UnicodeStr().Ptr()) + u" (" + HelpAcceleratorName() + u")";
    }
    return {};
}

bool CUI2Frame::OnInitDialog(HWND focus) {
    CBatesProfileDialogs batesDialogs;
    batesDialogs.EditProfile = EditTaskBatesProfile;
    batesDialogs.ManageProfiles = ManageTaskBatesProfiles;
    SetBatesProfileDialogs(batesDialogs);
    // Read before anything changes the window's texts, since ShowSourceInCaption builds on this
    // caption.
    caption = CUnicodeString(GetWindowText().c_str());
    okText = CUnicodeString(GetDlgItemText(IDOK).c_str());
    Tesk::CAcceleratorTable help;
    if (help.Load(u"IDR_CV_HELP")) {
        SetAccelerators(help);
    }
    CreateToolTips();
    SetUpHeader();
    // SetUpHeader has already run, so the icon controls are registered at their final size.
    Controls.Add(GetDlgItem(HeaderBandId), DCS_STRETCH_RIGHT);
    Controls.Add(GetDlgItem(HelpIconId), DCS_MOVE_RIGHT_FIXED);
    for (int id : {OpenIconId, TitleId, SubtitleId}) {
        Controls.Add(GetDlgItem(id), DCS_FIXED);
    }
    return CDynamicLayoutDialog::OnInitDialog(focus);
}

void CUI2Frame::CreateToolTips() {
    toolTips.Create(m_hWnd);
    for (int id : {HelpIconId, OpenIconId}) {
        toolTips.AddTool(GetDlgItem(id), LoadTipText(id));
    }
    toolTips.Activate(true);
}

void CUI2Frame::SetUpHeader() {
    boldFont.CreateFromWindow(m_hWnd);
    // The title keeps the dialog's own font and only its weight changes. The font is a member
    // because a control does not own the font it is given.
    boldFont.SetWeight(700);
    boldFont.ApplyTo(GetDlgItem(TitleId));
    HWND band = GetDlgItem(HeaderBandId);
    ::SetWindowStyle(band, ::GetWindowStyle(band) & ~bandFrameStyles);
    NameCommandIcons();
    SetHeaderIcon(HelpIconId, helpIcon, helpIconResource);
    SetHeaderIcon(OpenIconId, openIcon, headerIconId);
    // A document handed over by an office program cannot be exchanged: its
    // open icon takes no clicks.
    if (HasSourceObject()) {
        ::EnableWindow(GetDlgItem(OpenIconId), FALSE);
    }
}

void CUI2Frame::SetHeaderIcon(int control, CIconHolder& icon, int resource) {
    HWND window = GetDlgItem(control);
    // A holder is filled only once: replacing its icon would destroy the one the control still
    // shows.
    if (window == nullptr || icon) {
        OX_INTERNAL_ERROR();
        return;
    }
    RECT client{};
    ::GetClientRect(window, &client);
    // The icons are square, so the shorter side of the control decides.
    const int side = std::min(client.right - client.left, client.bottom - client.top);
    // A side of 50 gives 48, sides from 30 to 47 give 36, and 29 gives 24.
    const int size = side >= largeHeaderIcon   ? largeHeaderIcon
                     : side < smallHeaderLimit ? smallHeaderIcon
                                               : mediumHeaderIcon;
    // A control with a side of 32 takes the 36 pixel icon and grows to 36 by 36; one of 40 takes
    // the same icon and keeps its size.
    if (side < size && size != largeHeaderIcon) {
        ::SetWindowPos(window, nullptr, 0, 0, size, size, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Windows accepts a numeric resource identifier written as text after a number sign, so 123
    // becomes "#123".
    std::u16string name = u"#";
    for (char digit : std::to_string(resource)) {
        name += static_cast<char16_t>(digit);
    }
    // The holder keeps ownership and the control only borrows the handle, so the icon must outlive
    // its display there.
    icon.reset(LoadIconResource(name, size, size));
    ::SendMessageW(window, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon.get()));
}

RECT CUI2Frame::DoRecalcLayout() {
    // The base moves the controls first; the help icon and the band are then repainted with their
    // background erased, so that no traces of the old layout stay.
    const RECT rect = CDynamicLayoutDialog::DoRecalcLayout();
    ::InvalidateRect(GetDlgItem(HelpIconId), nullptr, TRUE);
    ::InvalidateRect(GetDlgItem(HeaderBandId), nullptr, TRUE);
    return rect;
}

bool CUI2Frame::OnCommand(WORD id, WORD notifyCode, HWND control) {
    // The icon and the accelerator's command open the same menu.
    if (id == HelpIconId || id == ShowHelpCommand) {
        OnHelp();
        return true;
    }
    if (HandleHelpCommand(id)) {
        return true;
    }
    return CDynamicLayoutDialog::OnCommand(id, notifyCode, control);
}

void CUI2Frame::OnHelp() {
    // GetWindowRect gives screen coordinates, so the menu opens at the icon's lower right corner.
    RECT icon{};
    ::GetWindowRect(GetDlgItem(HelpIconId), &icon);
    ShowHelpMenu(POINT{icon.right, icon.bottom}, m_hWnd, false, true);
}

void CUI2Frame::EndTask(int result) {
    taskResult = result;
    ShowWindow(SW_HIDE);
    // Only the main window ends the message loop, with exit code 0 for IDOK and 1 for any other
    // result.
    if (OxObj::GetMainWindow() == m_hWnd) {
        PostQuitMessage(result == IDOK ? 0 : 1);
    }
}

void CUI2Frame::ShowSourceInCaption(const CUnicodeString& source) {
    // Starts from the kept caption, not the current one, so a second source replaces the first
    // name instead of adding to it.
    SetWindowText((OxObj::FileSystem::GetNameExt(source) + u" - " + caption).Ptr());
}

void CUI2Frame::ShowPrintFailure(const CUnicodeString& source, const CUnicodeString& errorText) {
    ShowWindow(SW_SHOW);
    CUnicodeString text = MSG_CV_PRINTER_FAILED.SubstParam(source);
    if (!errorText.IsEmpty()) {
        text += u"\n";
        text += errorText;
    }
    OxObj::MessageBoxW(text, 0);
}

void CUI2Frame::StoreWindowRect(OxObj::CRect& setting) const {
    const RECT rect = GetWindowRect();
    setting = OxObj::CRect(rect.left, rect.top, rect.right, rect.bottom);
}

int CUI2Frame::GrowForPane(CPrintPane& pane, const OxObj::CRect& placeholder) {
    const int content = pane.GetContentHeight();
    // Content of 180 over a placeholder of 150 adds 30. Shorter content adds 0: the pane shrinks,
    // but the button and the window stay as they are.
    const int extra = std::max(0, content - placeholder.Height());
    ::SetWindowPos(pane, nullptr, 0, 0, placeholder.Width(), content, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    const OxObj::CRect ok = GetChildRect(m_hWnd, GetDlgItem(IDOK));
    ::SetWindowPos(GetDlgItem(IDOK), nullptr, ok.left, ok.top + extra, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT window = GetWindowRect();
    // The same size serves as minimum and maximum, which fixes the window's size. The limits are
    // set before the resize so that the former maximum cannot hold it back.
    const SIZE size{window.right - window.left, window.bottom - window.top + extra};
    ::SetWindowTrackSize(m_hWnd, &size, &size);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return extra;
}

// The extra height comes on top of the window's present height, which already includes any growth
// by GrowForPane. The stored rectangle's own size is not restored.
void CUI2Frame::PlaceWindow(const OxObj::CRect& stored, int extraHeight) {
    const RECT rect = GetWindowRect();
    const int width = static_cast<int>(rect.right - rect.left);
    const int height = static_cast<int>(rect.bottom - rect.top) + extraHeight;
    if (stored.IsEmpty()) {
        // Centres on the primary screen: a window 500 wide on a screen of 1920 gets its left edge
        // at 710.
        const int left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        const int top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
        ::SetWindowPos(m_hWnd, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        ::SetWindowPos(m_hWnd, nullptr, stored.left, stored.top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
