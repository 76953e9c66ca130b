// The Bates dialogs: the start-number dialog, the position picker (eight
// places of a 3 x 3 picture), the Bates profile properties dialog and the
// Bates profile manager, with the entry functions the program's windows call.
#pragma once

#include "Base/Controls/Edits/SpecialEdit.h"
#include "Options/Stamps/StampDialogs.h"
#include "Options/Stamps/StampStyleDialog.h"
#include "Tesk/ImageList.h"

#include <cstdint>
#include <memory>

class CBatesNumberDialog : public Tesk::CDialog {
public:
    // The number -1 stands for the template's stored next number.
    CBatesNumberDialog(CBatesTemplate& batesTemplate, int64_t number);

    bool Execute(HWND parent);
    // The number padded to the digit count, shortened to its first three and
    // last five characters around "..." when longer than nine.
    OxObj::CUnicodeString GetShortNumberText() const;

    int64_t GetNumber() const { return number; }
    int GetDigitCount() const { return digitCount; }
    bool GetIncrementOnEachPage() const { return incrementOnEachPage; }
    // Set whenever OK was pressed, even when nothing changed.
    bool IsConfirmed() const { return confirmed; }

    bool OnInitDialog(HWND focus) override;
    void OnOK() override;
    void DoUpdateUI() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;

private:
    void OnNumberChanged();
    void OnDigitsChanged();
    void SetDigitText(int digits);

    bool incrementOnEachPage;
    int64_t number;
    int digitCount;
    bool updating = false;
    bool confirmed = false;
    CSpecialEdit numberEdit;
    CSpecialEdit digitEdit;
};

// The profile's stamp of a first page numbered from the number, as previews
// show it: the stamp alone, its box at the block's origin.
void MakeBatesPreviewBlock(CStampBlock& block, CBatesTemplate& profile, int64_t number);

// A padded decimal number ("" for a negative one).
OxObj::CUnicodeString PaddedNumber(int64_t number, int digits);

// Positions of the picker: 0-7 as the Bates places, 9 the centre (no place).
constexpr int BatesPositionCentre = 9;
// The place of a click at x, y in a picture of width x height (the control's
// own coordinates); the centre cell answers BatesPositionCentre.
int BatesPositionAt(int x, int y, int width, int height);
// The place an arrow key moves to from the position (wrapping, skipping the centre).
int MoveBatesPosition(int position, WORD key);

class CBatesPositionStatic : public Tesk::CButton {
public:
    explicit CBatesPositionStatic(int position);
    ~CBatesPositionStatic() override;

    // Takes over the dialog's control, sized to the pictures.
    bool Attach(int id, HWND parent);
    int GetPosition() const { return position; }
    void SetPosition(int value);
    // The picture size.
    SIZE GetPictureSize() const { return pictureSize; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int position;
    HIMAGELIST images = nullptr;
    SIZE pictureSize{0, 0};
};

class CBatesPropertiesDialog : public CStampStyleDialog {
public:
    // The number -1 stands for the template's stored next number; an existing
    // template keeps its name.
    CBatesPropertiesDialog(CBatesTemplates& list, CBatesTemplate& batesTemplate, bool isNew, int64_t number);
    ~CBatesPropertiesDialog() override;

    // Runs the dialog modally; true when it ended with Save.
    bool Execute(HWND parent);
    CBatesNumberDialog& GetNumberDialog() { return numberDialog; }
    CBatesPositionStatic& GetPositionPicker() { return picker; }
    // The label of the number field's insert button.
    OxObj::CUnicodeString GetNumberButtonLabel() const;
    // Inserts the field "<name/>" in place of the text box's selection, with
    // blanks that keep it apart from the letters around it.
    void InsertField(const OxObj::CUnicodeString& field);

    bool OnInitDialog(HWND focus) override;
    void OnOK() override;
    void DoUpdateUI() override;

protected:
    void OnTextChanged() override;
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;

private:
    void UpdateNumberButton();

    CBatesTemplates& list;
    CBatesTemplate& edited;
    CBatesNumberDialog numberDialog;
    CBatesPositionStatic picker;
    OxObj::CUnicodeString name;
    bool nameLocked;
    std::unique_ptr<CCalvexToolbar> insertBar;
};

class CManageBatesDialog : public CTemplateManagerDialog {
public:
    explicit CManageBatesDialog(CBatesTemplates& list);
    // The name a new profile gets.
    static OxObj::CUnicodeString ProposeName(const CBatesTemplates& list);

protected:
    int GetTemplateCount() const override { return list.Size(); }
    OxObj::CUnicodeString GetTemplateName(int index) const override { return list[index]->GetName(); }
    void ShowTemplate(int index) override;
    void OnNew() override;
    void OnCopy(int index) override;
    void OnEdit(int index) override;
    void DeleteTemplate(int index) override { list.DeleteAt(index); }

private:
    CBatesTemplates& list;
};

// Entry points for the program's windows. Each runs its dialog modally over
// the parent on the shell settings' Bates list (or the list given) and
// stores the list ("Bates" and the profile names) when the dialog closes.
//
// The Bates profile manager: returns the profile selected when it closed
// (empty when the list is empty); the selection starts at the named one.
OxObj::CUnicodeString RunBatesTemplateManager(HWND parent, const OxObj::CUnicodeString& selected,
                                              CBatesTemplates& list);
OxObj::CUnicodeString RunBatesTemplateManager(HWND parent, const OxObj::CUnicodeString& selected);
// The properties of the named profile (a new one when the name is empty or
// not listed); true when saved.
bool EditBatesTemplate(HWND parent, const OxObj::CUnicodeString& name, CBatesTemplates& list);
bool EditBatesTemplate(HWND parent, const OxObj::CUnicodeString& name);
// The start number of the named profile: on OK the profile takes the digit
// count and the increment switch, and its counter the number; true then.
// False when cancelled or no profile has the name.
bool RunBatesNumberDialog(HWND parent, const OxObj::CUnicodeString& name, CBatesTemplates& list);
bool RunBatesNumberDialog(HWND parent, const OxObj::CUnicodeString& name);
