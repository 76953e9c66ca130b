// The "Bates Stamping" section of the print pane: the switch
// "EnableBatesStamping" of the shell settings and the current Bates profile,
// chosen by name from the shell settings' list. The profile dialogs (a new
// profile, a profile's properties, the profile manager) are reached through
// CBatesProfileDialogs, which the program's stamp dialogs fill in.
#pragma once

#include "Base/Controls/Layout/DialogPane.h"
#include "Options/Stamps/StampTemplates.h"

// The Bates profile dialogs the pane opens. A missing one does nothing (a
// new profile is then not made).
struct CBatesProfileDialogs {
    // Edits the profile modally; true when the user confirmed it. A new
    // profile confirmed is put first in the list by the caller.
    bool (*EditProfile)(HWND owner, CBatesTemplate& profile, bool newProfile) = nullptr;
    // The profile manager, modally; it changes the shell settings' list in place.
    void (*ManageProfiles)(HWND owner) = nullptr;
};
void SetBatesProfileDialogs(const CBatesProfileDialogs& dialogs);
const CBatesProfileDialogs& GetBatesProfileDialogs();

class CBatesOptionsPane : public CLocateDialogPane {
public:
    static constexpr int EnableId = 1103;
    static constexpr int ProfileLabelId = 1098;
    static constexpr int ProfileListId = 1099;
    static constexpr int NewProfileLinkId = 1001;
    static constexpr int ManageId = 1101;
    static constexpr int CurrentLabelId = 1100;
    static constexpr int PreviewId = 1003;

    CBatesOptionsPane() : CLocateDialogPane(u"IDD_CV_PRINT_BATES") {}

    bool CreatePane(HWND parent) override { return Create(parent); }
    // Fills the list with the profile names, selecting the given name (empty:
    // the current selection's), else the first.
    void FillProfiles(const OxObj::CUnicodeString& keep);
    // A new profile named "New profile" (made unique), through the dialog.
    void NewProfile();
    void ManageProfiles();

    bool OnInitDialog(HWND focus) override;
    void DoDataExchange(Tesk::CDataExchange& exchange) override;
    void DoUpdateUI() override;

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;

private:
    void OnEnableClicked();
    OxObj::CUnicodeString SelectedName() const;
};

// The name of a new profile: "New profile", or "New profile (n)" for the
// first n from 1 that no profile has.
OxObj::CUnicodeString MakeNewBatesProfileName(const CBatesTemplates& profiles);
