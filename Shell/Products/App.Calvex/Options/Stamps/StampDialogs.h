// The stamp properties dialog (a stamp on a page, or a stamp template of the
// settings), the dialog that saves a stamp as a named template, the warning
// of a full template list, and the template managers' common dialog with the
// stamp template manager.
#pragma once

#include "Options/Stamps/StampStyleDialog.h"
#include "Tesk/Dialog.h"

#include <string>

class CStampPropertiesDialog : public CStampStyleDialog {
public:
    // A stamp on a page: the dialog edits a copy of the page's block and may
    // save its look as a template of the list; with stamps unavailable for the
    // output format it shows a warning and locks the editing.
    CStampPropertiesDialog(CStampTemplates& list, const CStampBlock& pageBlock, bool stampsUnavailable);
    // A template of the list (null: a new one); OK puts it at the head of the list.
    CStampPropertiesDialog(CStampTemplates& list, const CStampTemplate* edited, bool nameEditable);

    // Runs the dialog modally; true when it ended with OK.
    bool Execute(HWND parent);
    // Gives the page's block the edited stamp (after OK).
    void ApplyToBlock(CStampBlock& target) const;
    // The template's text, font, size, colour and attributes from the dialog.
    void CopyToTemplate(CStampTemplate& target) const;
    // The name the dialog proposes for a new template.
    static OxObj::CUnicodeString ProposeName(const CStampTemplates& list);

    bool OnInitDialog(HWND focus) override;
    void OnOK() override;
    void DoUpdateUI() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnTextChanged() override;
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;

private:
    OxObj::CUnicodeString TypedText() const;

    CStampTemplates& list;
    OxObj::CUnicodeString name;
    bool pageStampMode;
    bool locked;
    bool warning = false;
    // The warning shown in place of the name row when stamps are unavailable.
    Tesk::CWindow warningText;
    // The final text once the window is gone.
    OxObj::CUnicodeString keptText;
};

// Saves a stamp as a named template of the list.
class CNewStampDialog : public Tesk::CDialog {
public:
    CNewStampDialog(CStampTemplates& list, OxObj::CPtr<CStampTemplate> saved);
    // True when the template was saved (it is then first in the list).
    bool Execute(HWND parent);

    bool OnInitDialog(HWND focus) override;
    void OnOK() override;
    void DoUpdateUI() override;

protected:
    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;

private:
    CStampTemplates& list;
    OxObj::CPtr<CStampTemplate> saved;
};

// The warning that the stamp list is full; true when the user chose to manage stamps.
class CStampLimitDialog : public Tesk::CDialog {
public:
    CStampLimitDialog();
    bool Execute(HWND parent);
    bool OnInitDialog(HWND focus) override;
};

// What both template managers share: the names in a list box, New, Copy,
// Edit and Delete, and a preview of the selected template.
class CTemplateManagerDialog : public Tesk::CDialog {
public:
    explicit CTemplateManagerDialog(const std::u16string& templateName);
    ~CTemplateManagerDialog() override;

    int Execute(HWND parent) { return DoModal(parent); }
    // The selected name ("" when the list is empty), also after the dialog closed.
    OxObj::CUnicodeString GetSelectedName() const;
    // Selects the name when listed.
    void SelectName(const OxObj::CUnicodeString& name);
    const CStampBlock& GetPreviewBlock() const { return block; }
    // The name selected when the dialog opens.
    void SetInitialSelection(const OxObj::CUnicodeString& name) { initialSelection = name; }

    bool OnInitDialog(HWND focus) override;

protected:
    virtual int GetTemplateCount() const = 0;
    virtual OxObj::CUnicodeString GetTemplateName(int index) const = 0;
    // The template of exactly that name shown in the preview block.
    virtual void ShowTemplate(int index) = 0;
    virtual void OnNew() = 0;
    virtual void OnCopy(int index) = 0;
    virtual void OnEdit(int index) = 0;
    virtual void DeleteTemplate(int index) = 0;

    bool OnCommand(WORD id, WORD notifyCode, HWND control) override;
    // Fills the list box from the list, selects the name (the first when it is
    // not listed) and updates the buttons and the preview.
    void Refill(const OxObj::CUnicodeString& selected = OxObj::CUnicodeString());
    int FindTemplate(const OxObj::CUnicodeString& name) const;
    void UpdateSelection();

    CStampBlock block;
    CStampPreview preview;
    OxObj::CUnicodeString initialSelection;
    // The selection as it was last shown (kept once the window is gone).
    OxObj::CUnicodeString lastSelected;
};

class CManageStampDialog : public CTemplateManagerDialog {
public:
    explicit CManageStampDialog(CStampTemplates& list);

protected:
    int GetTemplateCount() const override { return list.Size(); }
    OxObj::CUnicodeString GetTemplateName(int index) const override { return list[index]->GetName(); }
    void ShowTemplate(int index) override;
    void OnNew() override;
    void OnCopy(int index) override;
    void OnEdit(int index) override;
    void DeleteTemplate(int index) override { list.DeleteAt(index); }

private:
    bool RefusedByLimit();

    CStampTemplates& list;
};

// The stamp template manager over the list (or the shell settings' stamp
// list); the list is stored in the settings ("Stamps") when it closes.
void RunStampTemplateManager(HWND parent, CStampTemplates& list);
void RunStampTemplateManager(HWND parent);
