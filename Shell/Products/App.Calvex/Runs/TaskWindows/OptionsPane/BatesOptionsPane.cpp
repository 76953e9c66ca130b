/*
 * Binds the Bates switch and the current profile in the shell settings to a checkbox and a combo
 * box. The combo box holds names while the settings hold an index, so loading turns the index into
 * a name and saving searches the list for the name again. Creating and managing profiles goes
 * through a shared table of function pointers, where a null entry is skipped. After either action
 * the combo box is refilled from the settings, because the list may have changed underneath it.
 */
#include "Runs/TaskWindows/OptionsPane/BatesOptionsPane.h"

#include <string>

#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Tesk/Controls.h"

using OxObj::CUnicodeString;

namespace {

// A function-local static is built on the first call, so the table can be filled or read during
// start-up without depending on the initialization order of other files.
CBatesProfileDialogs& InstalledDialogs() {
    static CBatesProfileDialogs dialogs;
    return dialogs;
}

bool HasProfileNamed(const CBatesTemplates& profiles, const CUnicodeString& name) {
    for (const OxObj::CPtr<CBatesTemplate>& profile : profiles) {
        if (profile->GetName() == name) {
            return true;
        }
    }
    return false;
}

} // namespace

void SetBatesProfileDialogs(const CBatesProfileDialogs& dialogs) { InstalledDialogs() = dialogs; }

const CBatesProfileDialogs& GetBatesProfileDialogs() { return InstalledDialogs(); }

CUnicodeString MakeNewBatesProfileName(const CBatesTemplates& profiles) {
    const CUnicodeString base = MSG_CV_BATES_TEMPLATE_NAME.UnicodeStr();
    CUnicodeString name = base;
    // The first candidate is the bare base name. If "Base" and "Base (1)" are taken, the loop
    // tries both and stops at "Base (2)". It ends because a finite list can't hold all the
    // numbers.
    for (int number = 1; HasProfileNamed(profiles, name); number++) {
        name = base + u" (" + CUnicodeString::FromUtf8(std::to_string(number)) + u")";
    }
    return name;
}

bool CBatesOptionsPane::OnInitDialog(HWND focus) {
    GetUnderlineFont().ApplyTo(GetDlgItem(NewProfileLinkId));
    GetBoldFont().ApplyTo(GetDlgItem(CurrentLabelId));
    // Loading selects the current profile by searching the combo box, so the names have to be in
    // it before a load can find one.
    FillProfiles(CUnicodeString());
    return CLocateDialogPane::OnInitDialog(focus);
}

CUnicodeString CBatesOptionsPane::SelectedName() const {
    Tesk::CComboBox list(GetDlgItem(ProfileListId));
    const int selected = list.GetCurSel();
    // GetCurSel gives -1 when nothing is selected, which becomes an empty name here.
    return selected >= 0 ? CUnicodeString(list.GetLBText(selected).c_str()) : CUnicodeString();
}

void CBatesOptionsPane::FillProfiles(const CUnicodeString& keep) {
    // The selection must be read before ResetContent below, which clears it together with the
    // items.
    const CUnicodeString name = keep.IsEmpty() ? SelectedName() : keep;
    Tesk::CComboBox list(GetDlgItem(ProfileListId));
    list.ResetContent();
    for (const OxObj::CPtr<CBatesTemplate>& profile : GetShellSettings().BatesTemplates) {
        list.AddString(profile->GetName().Ptr());
    }
    // The search from -1 covers the whole list. A name that has gone gives a negative result and
    // the first entry is taken; on an empty list SetCurSel(0) fails and nothing is selected.
    const int found = list.FindStringExact(-1, name.Ptr());
    list.SetCurSel(found >= 0 ? found : 0);
}

void CBatesOptionsPane::DoDataExchange(Tesk::CDataExchange& exchange) {
    CShellSettings& settings = GetShellSettings();
    const CBatesTemplates& profiles = settings.BatesTemplates;
    Tesk::CComboBox list(GetDlgItem(ProfileListId));
    if (exchange.Status == Tesk::UDS_Load) {
        CheckDlgButton(EnableId, settings.EnableBatesStamping ? 1 : 0);
        const int current = settings.CurrentBatesTemplate;
        // The stored index is checked against the list as it is now. With 3 profiles, 0 to 2
        // select an entry, while -1 or 3 leaves the selection as it was.
        if (current >= 0 && current < profiles.Size()) {
            list.SetCurSel(list.FindStringExact(-1, profiles[current]->GetName().Ptr()));
        }
    } else if (exchange.Status == Tesk::UDS_Save) {
        settings.EnableBatesStamping = IsDlgButtonChecked(EnableId) != 0;
        const CUnicodeString selected = SelectedName();
        // Turns the chosen name back into an index. When no profile has that name, as with an
        // empty selection, the stored index stays unchanged.
        for (int i = 0; i < profiles.Size(); i++) {
            if (profiles[i]->GetName() == selected) {
                settings.CurrentBatesTemplate = i;
                break;
            }
        }
    }
}

void CBatesOptionsPane::DoUpdateUI() {
    CLocateDialogPane::DoUpdateUI();
    // Read from the checkbox, not from the settings, so the controls follow a click before it has
    // been saved.
    const bool ticked = IsDlgButtonChecked(EnableId) != 0;
    // Two separate states: unticked hides the controls, while ticked under a disabled parent
    // leaves them visible but greyed.
    const bool enabled = IsEnabledWithParents() && ticked;
    for (int id : {ProfileLabelId, CurrentLabelId, ProfileListId, NewProfileLinkId, ManageId, PreviewId}) {
        ::ShowWindow(GetDlgItem(id), ticked ? SW_SHOW : SW_HIDE);
        ::EnableWindow(GetDlgItem(id), enabled ? TRUE : FALSE);
    }
}

bool CBatesOptionsPane::OnCommand(WORD id, WORD notifyCode, HWND control) {
    switch (id) {
    case EnableId:
        OnEnableClicked();
        return true;
    case NewProfileLinkId:
        NewProfile();
        return true;
    case ManageId:
        ManageProfiles();
        return true;
    default:
        return CLocateDialogPane::OnCommand(id, notifyCode, control);
    }
}

void CBatesOptionsPane::OnEnableClicked() {
    // Goes on just for a tick made while there is no profile to stamp with; unticking, or ticking
    // with a profile present, needs nothing more.
    if (IsDlgButtonChecked(EnableId) == 0 || !GetShellSettings().BatesTemplates.IsEmpty()) {
        return;
    }
    NewProfile();
    // The list is still empty if the dialog was cancelled or none is installed, so the tick is
    // taken back.
    if (GetShellSettings().BatesTemplates.IsEmpty()) {
        CheckDlgButton(EnableId, 0);
    }
}

void CBatesOptionsPane::NewProfile() {
    const CBatesProfileDialogs& dialogs = GetBatesProfileDialogs();
    if (dialogs.EditProfile == nullptr) {
        return;
    }
    CBatesTemplates& profiles = GetShellSettings().BatesTemplates;
    OxObj::CPtr<CBatesTemplate> profile(new CBatesTemplate(MakeNewBatesProfileName(profiles)));
    profile->CreateIdentificator();
    if (!dialogs.EditProfile(m_hWnd, *profile, true)) {
        return;
    }
    // The Find check keeps a profile that is already in the list from being inserted a second
    // time.
    if (profiles.Find(profile) < 0) {
        profiles.InsertAt(0, profile);
    }
    // The name is read back from the list because the user may have changed the proposed one in
    // the dialog.
    FillProfiles(profiles[0]->GetName());
}

void CBatesOptionsPane::ManageProfiles() {
    const CBatesProfileDialogs& dialogs = GetBatesProfileDialogs();
    if (dialogs.ManageProfiles != nullptr) {
        dialogs.ManageProfiles(m_hWnd);
    }
    // An empty name asks for the present selection to be kept; if the manager removed or renamed
    // that profile, the first one is selected.
    FillProfiles(CUnicodeString());
    if (GetShellSettings().BatesTemplates.IsEmpty()) {
        CheckDlgButton(EnableId, 0);
    }
}
