/*
 * Runs the dialogs that edit a stamp, save its look as a template and manage the template list.
 * The properties dialog works on a block of its own and, on OK, either leaves the result for
 * ApplyToBlock (page stamp) or puts a new template at the front of the shared list. The save and
 * manager dialogs change the same list by reference, so an edit counts as soon as its dialog
 * closes with OK. RunStampTemplateManager stores the list when the manager ends. Templates are
 * looked up by name: saving under a name already in the list replaces that entry, and new entries
 * must keep the list within MaxStampTemplates.
 */
#include "Options/Stamps/StampDialogs.h"

#include "OxObj/Exception.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Tesk/Controls.h"
#include "Tesk/MessageBox.h"

#include <algorithm>
#include <cwctype>
#include <vector>

using OxObj::CUnicodeString;
using namespace StampControls;

namespace {

constexpr int SaveTemplateButton = 1002;
constexpr int WarningText = 1141;
constexpr int WarningIcon = 1149;
constexpr int MaxNameLength = 100;

// Manager controls.
constexpr int ManagerList = 1099;
constexpr int NewButton = 1001;
constexpr int CopyButton = 1169;
constexpr int EditButton = 1101;
constexpr int DeleteButton = 1100;

// The save dialog's name box and the limit dialog's text.
constexpr int SaveName = 1099;
constexpr int LimitText = 1144;

// The index of the first template with this name, or -1. The index holds only until the list next
// changes, as each insertion at the front shifts the entries.
int FindStamp(const CStampTemplates& list, const CUnicodeString& name) {
    for (int i = 0; i < list.Size(); i++) {
        if (list[i]->GetName() == name) {
            return i;
        }
    }
    return -1;
}

// Compares one UTF-16 unit at a time. The sizes are compared first because std::equal takes no end
// for b and would read past a shorter one.
bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

// Base "Draft" and n 2 give "Draft (2)".
CUnicodeString Numbered(const CUnicodeString& base, int n) {
    return base + u" (" + CUnicodeString::FromUtf8(std::to_string(n)) + u")";
}

// The limit is filled in from the constant, so the message cannot differ from the number the code
// enforces.
CUnicodeString LimitText20(const WCHAR* text) {
    return CUnicodeString::SubstParam(text, CUnicodeString::FromUtf8(std::to_string(MaxStampTemplates)));
}

// Moves the controls at or below the frame's bottom up by its height and
// makes the window that much shorter.
void RemoveFrameRow(Tesk::CDialog& dialog, HWND frame, const std::vector<HWND>& controls) {
    // The row is measured before its window is destroyed; the shift of the controls and the new
    // window height both come from it.
    const OxObj::CRect row = GetChildRect(dialog, frame);
    const int height = row.bottom - row.top;
    ::DestroyWindow(frame);
    // Null entries are allowed, so a caller can pass GetDlgItem results unchecked.
    for (HWND child : controls) {
        if (child == nullptr) {
            continue;
        }
        const OxObj::CRect place = GetChildRect(dialog, child);
        // One pixel of overlap still counts as below: with a row bottom of 40, a control whose top
        // is 39 moves up and one at 38 stays.
        if (place.top >= row.bottom - 1) {
            ::MoveWindow(child, place.left, place.top - height, place.right - place.left, place.bottom - place.top,
                         TRUE);
        }
    }
    const RECT window = dialog.GetWindowRect();
    ::MoveWindow(dialog, window.left, window.top, window.right - window.left, window.bottom - window.top - height,
                 TRUE);
}

} // namespace

// ---------------------------------------------------------------- properties

CStampPropertiesDialog::CStampPropertiesDialog(CStampTemplates& list_, const CStampBlock& pageBlock,
                                               bool stampsUnavailable)
    : CStampStyleDialog(u"IDD_CV_STAMP"), list(list_), pageStampMode(true), locked(stampsUnavailable) {
    // ApplyToBlock works with Rects[0] and insists on exactly one rectangle, so a block without it
    // is refused here already.
    if (pageBlock.Rects.Size() != 1) {
        OX_INTERNAL_ERROR();
    }
    // The dialog edits a block of its own: the page's block changes only in ApplyToBlock.
    block = pageBlock;
    // The measuring function came along with the copy; the dialog's block does not keep it.
    block.Measure = nullptr;
}

// Template mode. Without a template to edit, the block starts from a default template with a
// sample text and a name not yet in the list. The edited template is only read here and its
// pointer is not kept; OnOK builds a new object. A name that may not be edited sets locked, which
// also tells OnOK that the entry of that name is the one being edited.
CStampPropertiesDialog::CStampPropertiesDialog(CStampTemplates& list_, const CStampTemplate* edited, bool nameEditable)
    : CStampStyleDialog(u"IDD_CV_STAMP"), list(list_), pageStampMode(false), locked(!nameEditable) {
    if (edited != nullptr) {
        edited->ApplyStyleTo(block);
        name = edited->GetName();
    } else {
        CStampTemplate fresh;
        fresh.ApplyTo(block);
        block.Text = CUnicodeString::SubstParam(u" %0 \r\n <d/>  <t24/> ", MSG_CV_STAMP_SAMPLE.UnicodeStr());
        name = ProposeName(list);
    }
    MeasureStampBlock(block);
}

// Counts up until a name is free: with "Draft" and "Draft (1)" in the list it returns "Draft (2)".
// The list is finite, so the loop ends.
CUnicodeString CStampPropertiesDialog::ProposeName(const CStampTemplates& list) {
    const CUnicodeString base = MSG_CV_STAMP_TEMPLATE_NAME.UnicodeStr();
    CUnicodeString proposed = base;
    for (int n = 1; FindStamp(list, proposed) >= 0; n++) {
        proposed = Numbered(base, n);
    }
    return proposed;
}

bool CStampPropertiesDialog::Execute(HWND parent) {
    SetGripperVisible(false);
    return DoModal(parent) == IDOK;
}

// Builds one of three layouts from the same resource: a page stamp, a page stamp locked with a
// warning, or a template with a name row. Controls that a layout does not use are destroyed, so
// the rest of the class must expect GetDlgItem to return null for them.
bool CStampPropertiesDialog::OnInitDialog(HWND focus) {
    InitStyleControls();
    textReady = true;
    // The box is filled from block.Text before OnTextChanged replaces that text with its expanded
    // form. In the other order the user would see expanded dates instead of the fields, and a
    // template saved from the box would lose them.
    SetDlgItemText(Text, std::u16string(block.Text.Ptr()));
    OnTextChanged();

    Tesk::CEdit nameEdit(GetDlgItem(Name));
    nameEdit.SetLimitText(MaxNameLength);
    SetDlgItemText(Name, std::u16string(name.Ptr()));
    nameEdit.SetReadOnly(locked && !pageStampMode);
    // From here on the name box holds the name; OnOK reads it from there.
    name = CUnicodeString();

    if (pageStampMode) {
        SetWindowText(std::u16string(MSG_CV_STAMP_CAPTION_STAMP.UnicodeStr().Ptr()));
        ::DestroyWindow(GetDlgItem(NameLabel));
        ::DestroyWindow(GetDlgItem(Name));
        if (locked) {
            ::DestroyWindow(GetDlgItem(SaveTemplateButton));
            // The warning takes the name row's place.
            const OxObj::CRect frame = GetChildRect(m_hWnd, GetDlgItem(Frame));
            // The text sits inside the frame, 4 pixels in from the sides and 3 from the top and
            // bottom.
            warningText.CreateControlWindow(
                    Tesk::StaticClass, MSG_CV_STAMP_DISABLE.UnicodeStr().Ptr(), WS_CHILD | WS_VISIBLE | SS_CENTER, 0,
                    RECT{frame.left + 4, frame.top + 3, frame.right - 4, frame.bottom - 3}, m_hWnd, WarningText);
            // Makes DoUpdateUI disable the style controls and OnCommand swallow the Bold, Italic
            // and Underline commands.
            warning = true;
        } else {
            // Without a warning the emptied name row is closed up. Everything that may lie under
            // it has to be listed, as RemoveFrameRow moves nothing else; a control left out would
            // stay behind while the window gets shorter.
            std::vector<HWND> below;
            for (int id : {1098, Text, TipLink, 1097, FontName, 1096, FontSize, Colour, Border, Preview,
                           SaveTemplateButton, IDOK, IDCANCEL}) {
                below.push_back(GetDlgItem(id));
            }
            if (fontBar && fontBar->IsWindow()) {
                below.push_back(fontBar->GetSafeHwnd());
            }
            RemoveFrameRow(*this, GetDlgItem(Frame), below);
        }
    } else {
        if (!locked) {
            SetWindowText(std::u16string(MSG_CV_STAMP_CAPTION_NEW.UnicodeStr().Ptr()));
        }
        ::DestroyWindow(GetDlgItem(SaveTemplateButton));
        ::DestroyWindow(GetDlgItem(Frame));
    }

    // How the controls follow a change of the window's size. The lists cover all layouts; an id
    // whose control was destroyed above gives null and is passed over.
    const int stretch[] = {Frame, Name, WarningText, Text, FontName};
    const int fixed[] = {NameLabel, WarningIcon, 1098, 1097, Border};
    const int right[] = {1096, FontSize, Colour, TipLink};
    for (int id : stretch) {
        if (HWND control = GetDlgItem(id)) {
            Controls.Add(control, DCS_STRETCH_RIGHT);
        }
    }
    for (int id : fixed) {
        if (HWND control = GetDlgItem(id)) {
            Controls.Add(control, DCS_FIXED);
        }
    }
    for (int id : right) {
        if (HWND control = GetDlgItem(id)) {
            Controls.Add(control, DCS_MOVE_RIGHT_FIXED);
        }
    }
    if (fontBar && fontBar->IsWindow()) {
        Controls.Add(fontBar->GetSafeHwnd(), DCS_MOVE_RIGHT_FIXED);
    }
    Controls.Add(GetDlgItem(IDOK), DCS_MOVE_CORNER);
    Controls.Add(GetDlgItem(IDCANCEL), DCS_MOVE_CORNER);
    if (HWND save = GetDlgItem(SaveTemplateButton)) {
        Controls.Add(save, DCS_MOVE_DOWN_FIXED);
    }
    Controls.Add(GetDlgItem(Preview), DCS_STRETCH_BOTH);
    const bool result = CStampStyleDialog::OnInitDialog(focus);
    DoUpdateUI();
    return result;
}

// Reads the box while the window exists and the text kept at WM_DESTROY afterwards, so that
// ApplyToBlock still works once Execute has returned.
CUnicodeString CStampPropertiesDialog::TypedText() const {
    return IsWindow() ? CUnicodeString(GetTypedText()) : keptText;
}

// The block gets the text with its date fields expanded, for the preview; the box keeps the text
// as typed, which is what CopyToTemplate stores.
void CStampPropertiesDialog::OnTextChanged() {
    block.Text = ExpandDateFields(CUnicodeString(GetTypedText()), false);
    RefreshPreview();
}

void CStampPropertiesDialog::DoUpdateUI() {
    const CUnicodeString typed(GetTypedText());
    HWND nameEdit = GetDlgItem(Name);
    // A page stamp has no name box, so the name counts only where the box exists. It is tested in
    // normalized form, the form OnOK stores.
    const bool usable = !typed.IsEmpty() && IsStampTextSupported(typed) &&
                        (nameEdit == nullptr || !NormalizeTemplateName(CUnicodeString(GetDlgItemText(Name))).IsEmpty());
    ::EnableWindow(GetDlgItem(IDOK), usable && !(pageStampMode && locked));
    if (HWND save = GetDlgItem(SaveTemplateButton)) {
        ::EnableWindow(save, usable);
    }
    if (warning) {
        const int disabled[] = {1098, 1097, Border, 1096, FontSize, Colour, TipLink, Text, FontName, Preview};
        for (int id : disabled) {
            if (HWND control = GetDlgItem(id)) {
                ::EnableWindow(control, FALSE);
            }
        }
        if (fontBar && fontBar->IsWindow()) {
            fontBar->EnableWindow(false);
        }
    }
    CStampStyleDialog::DoUpdateUI();
}

bool CStampPropertiesDialog::OnCommand(WORD id, WORD notifyCode, HWND control) {
    if (id == SaveTemplateButton && notifyCode == BN_CLICKED) {
        // The current look goes into a new template that the save dialog names and adds to the
        // list. This dialog stays open whatever the outcome.
        OxObj::CPtr<CStampTemplate> saved(new CStampTemplate());
        CopyToTemplate(*saved);
        CNewStampDialog(list, saved).Execute(m_hWnd);
        return true;
    }
    // With the warning shown the block must not change, so these commands are dropped before the
    // base class can act on them.
    if ((id == Bold || id == Italic || id == Underline) && warning) {
        return true;
    }
    return CStampStyleDialog::OnCommand(id, notifyCode, control);
}

// A page stamp only closes the dialog; its result is fetched through ApplyToBlock. A template is
// built anew from the controls and takes the place of any entry with the same name, moving to the
// front of the list.
void CStampPropertiesDialog::OnOK() {
    if (pageStampMode) {
        EndDialog(IDOK);
        return;
    }
    OxObj::CPtr<CStampTemplate> made(new CStampTemplate());
    CopyToTemplate(*made);
    made->SetName(NormalizeTemplateName(CUnicodeString(GetDlgItemText(Name))));
    const int existing = FindStamp(list, made->GetName());
    if (existing >= 0) {
        // When editing with a fixed name, the entry found is the edited one itself, so replacing
        // it needs no question. Cancelling the question leaves this dialog open and the list
        // unchanged.
        if (!locked && Tesk::TeskMessageBox(m_hWnd, MSG_CV_STAMP_OVERWRITE.UnicodeStr().Ptr(), u"",
                                            MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
            return;
        }
        list.DeleteAt(existing);
    }
    // Tested after the deletion, so that replacing an entry of a full list still passes. For
    // additions the manager checks the limit before it opens this dialog.
    if (list.Size() >= MaxStampTemplates) {
        OX_INTERNAL_ERROR();
    }
    // The front position matters: the manager reads list[0] afterwards to select the template just
    // saved.
    list.InsertAt(0, OxObj::CPtr<IStampTemplate>(made.Get()));
    EndDialog(IDOK);
}

LRESULT CStampPropertiesDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The dialog receives WM_DESTROY before its child windows are destroyed, so this is the last
    // moment to read the box.
    if (message == WM_DESTROY) {
        keptText = CUnicodeString(GetTypedText());
    }
    return CStampStyleDialog::WindowProc(message, wParam, lParam);
}

// Takes the typed text with its fields, not the expanded one in the block, and leaves out the
// SA_Bates bit. The name is not set; OnOK and CNewStampDialog set it before the template enters
// the list.
void CStampPropertiesDialog::CopyToTemplate(CStampTemplate& target) const {
    target.SetText(TypedText());
    target.SetFontName(block.FontName);
    target.SetSize(block.Size);
    target.SetColor(block.Color);
    target.SetAttributes(block.Attributes & ~static_cast<DWORD>(SA_Bates));
}

void CStampPropertiesDialog::ApplyToBlock(CStampBlock& target) const {
    if (block.Rects.Size() != 1) {
        OX_INTERNAL_ERROR();
    }
    // Text, size and font are as they were, so the target keeps its text and only the look and
    // rectangle are updated. The rectangle starts at the dialog block's corner and takes the
    // larger of both sizes: with Left 10 and widths 80 and 100, Right becomes 110.
    if (target.Text == block.Text && target.Size == block.Size && target.FontName == block.FontName) {
        if (target.Rects.Size() != block.Rects.Size()) {
            OX_INTERNAL_ERROR();
        }
        CStampRect rect = block.Rects[0];
        rect.Right = rect.Left + std::max(rect.Width(), target.Rects[0].Width());
        rect.Bottom = rect.Top + std::max(rect.Height(), target.Rects[0].Height());
        target.Color = block.Color;
        target.Attributes = block.Attributes;
        target.Rects[0] = rect;
        return;
    }
    // Otherwise the old rectangle no longer fits the text. The dialog's own replaces it, and the
    // typed text is expanded again for the page.
    target.Rects.Empty();
    target.Rects.Add(block.Rects[0]);
    target.Text = ExpandDateFields(TypedText(), true);
    target.Color = block.Color;
    target.FontName = block.FontName;
    target.Size = block.Size;
    target.Attributes = block.Attributes;
}

// ---------------------------------------------------------------- save as template

CNewStampDialog::CNewStampDialog(CStampTemplates& list_, OxObj::CPtr<CStampTemplate> saved_)
    : CDialog(u"IDD_CV_STAMP_TEMPLATE"), list(list_), saved(std::move(saved_)) {
    // OnOK names and inserts this template without a further test.
    if (!saved) {
        OX_INTERNAL_ERROR();
    }
}

bool CNewStampDialog::Execute(HWND parent) { return DoModal(parent) == IDOK; }

bool CNewStampDialog::OnInitDialog(HWND focus) {
    Tesk::CComboBox names(GetDlgItem(SaveName));
    std::vector<std::u16string> entries;
    Tesk::CFont font;
    font.CreateFromWindow(names);
    int widest = 0;
    for (const OxObj::CPtr<IStampTemplate>& item : list) {
        const std::u16string entry(item->GetName().Ptr());
        names.AddString(entry);
        entries.push_back(entry);
        widest = std::max<int>(widest, font.MeasureText(entry).cx);
    }
    // The widest name, plus the scroll bar and 8 pixels of room, so that long names are not cut
    // off in the open list.
    names.SetDroppedWidth(widest + ::GetSystemMetrics(SM_CXVSCROLL) + 8);
    const CUnicodeString base = MSG_CV_STAMP_TEMPLATE_NAME.UnicodeStr();
    CUnicodeString proposed = base;
    // Ignores case, so the proposed name also avoids entries that differ from it in case only:
    // with "DRAFT" and "Draft (1)" listed, a base of "Draft" leads to "Draft (2)".
    const auto listed = [&](const CUnicodeString& name) {
        return std::any_of(entries.begin(), entries.end(),
                           [&](const std::u16string& entry) { return EqualNoCase(entry, name.Ptr()); });
    };
    for (int n = 1; listed(proposed); n++) {
        proposed = Numbered(base, n);
    }
    names.SetWindowText(std::u16string(proposed.Ptr()));
    return CDialog::OnInitDialog(focus);
}

bool CNewStampDialog::OnCommand(WORD id, WORD notifyCode, HWND control) {
    if (id == SaveName) {
        Tesk::CComboBox names(GetDlgItem(SaveName));
        // An empty list is closed again at once, as there is nothing to choose.
        if (notifyCode == CBN_DROPDOWN && names.GetCount() == 0) {
            names.ShowDropDown(false);
            return true;
        }
        if (notifyCode == CBN_EDITCHANGE) {
            const std::u16string text = names.GetWindowText();
            // Holds typed and pasted names to MaxNameLength by cutting off the rest.
            if (text.size() > static_cast<size_t>(MaxNameLength)) {
                names.SetWindowText(text.substr(0, MaxNameLength));
            }
            return true;
        }
    }
    return CDialog::OnCommand(id, notifyCode, control);
}

// OK needs a name that is still not empty after normalizing; OnOK repeats the test before it uses
// the name.
void CNewStampDialog::DoUpdateUI() {
    ::EnableWindow(GetDlgItem(IDOK), !NormalizeTemplateName(CUnicodeString(GetDlgItemText(SaveName))).IsEmpty());
    CDialog::DoUpdateUI();
}

void CNewStampDialog::OnOK() {
    const CUnicodeString name = NormalizeTemplateName(CUnicodeString(GetDlgItemText(SaveName)));
    if (name.IsEmpty()) {
        return;
    }
    // The template is not in the list yet, so naming it early has no effect if the user declines
    // below; the next OK names it again.
    saved->SetName(name);
    const int existing = FindStamp(list, name);
    if (existing >= 0) {
        if (Tesk::TeskMessageBox(m_hWnd, MSG_CV_STAMP_OVERWRITE.UnicodeStr().Ptr(), u"",
                                 MB_OKCANCEL | MB_ICONWARNING) != IDOK) {
            return;
        }
        list.DeleteAt(existing);
    }
    // An entry deleted just above has made room, so the limit stops only a name that is new to a
    // full list. In that case the dialog stays open.
    if (list.Size() < MaxStampTemplates) {
        list.InsertAt(0, OxObj::CPtr<IStampTemplate>(saved.Get()));
        EndDialog(IDOK);
        return;
    }
    // The list is full: the user may make room and try again.
    if (CStampLimitDialog().Execute(m_hWnd)) {
        CManageStampDialog(list).Execute(m_hWnd);
    }
}

// ---------------------------------------------------------------- limit

CStampLimitDialog::CStampLimitDialog() : CDialog(u"IDD_CV_STAMP_LIMIT") {}

bool CStampLimitDialog::Execute(HWND parent) { return DoModal(parent) == IDOK; }

bool CStampLimitDialog::OnInitDialog(HWND focus) {
    std::u16string button = GetDlgItemText(IDOK);
    // The caption is quoted in the text, where its access key mark would show: "&Manage" becomes
    // "Manage".
    button.erase(std::remove(button.begin(), button.end(), u'&'), button.end());
    const CUnicodeString text = CUnicodeString::SubstParam(GetDlgItemText(LimitText).c_str(),
                                                           CUnicodeString::FromUtf8(std::to_string(MaxStampTemplates)),
                                                           CUnicodeString(button));
    SetDlgItemText(LimitText, std::u16string(text.Ptr()));
    return CDialog::OnInitDialog(focus);
}

// ---------------------------------------------------------------- managers

CTemplateManagerDialog::CTemplateManagerDialog(const std::u16string& templateName) : CDialog(templateName) {
    // The preview needs a filled block even when the list is empty and ShowTemplate is never
    // called.
    CStampTemplate().ApplyTo(block);
    MeasureStampBlock(block);
}

CTemplateManagerDialog::~CTemplateManagerDialog() = default;

bool CTemplateManagerDialog::OnInitDialog(HWND focus) {
    // The preview is given the address of the block, and ShowTemplate writes each selected
    // template into that same block. It is attached first because Refill ends by repainting it.
    preview.Attach(GetDlgItem(Preview), &block);
    Refill(initialSelection);
    return CDialog::OnInitDialog(focus);
}

// List box rows are turned into template indexes by name, so the code does not depend on both
// having the same order.
int CTemplateManagerDialog::FindTemplate(const CUnicodeString& name) const {
    for (int i = 0; i < GetTemplateCount(); i++) {
        if (GetTemplateName(i) == name) {
            return i;
        }
    }
    return -1;
}

// Once the window is gone this returns the name UpdateSelection last saw, so a caller can still
// ask for it after the dialog has closed.
CUnicodeString CTemplateManagerDialog::GetSelectedName() const {
    if (!IsWindow()) {
        return lastSelected;
    }
    Tesk::CListBox names(GetDlgItem(ManagerList));
    const int index = names.GetCurSel();
    return index < 0 ? CUnicodeString() : CUnicodeString(names.GetText(index));
}

// A name that is not in the list box leaves the selection as it is.
void CTemplateManagerDialog::SelectName(const CUnicodeString& name) {
    Tesk::CListBox names(GetDlgItem(ManagerList));
    for (int i = 0; i < names.GetCount(); i++) {
        if (names.GetText(i) == name.View()) {
            names.SetCurSel(i);
            UpdateSelection();
            return;
        }
    }
}

void CTemplateManagerDialog::Refill(const CUnicodeString& selected) {
    Tesk::CListBox names(GetDlgItem(ManagerList));
    names.ResetContent();
    for (int i = 0; i < GetTemplateCount(); i++) {
        // An empty name stands for "nothing selected" in GetSelectedName, so a template without a
        // name could not be told from no selection.
        if (GetTemplateName(i).IsEmpty()) {
            OX_INTERNAL_ERROR();
        }
        names.AddString(std::u16string(GetTemplateName(i).Ptr()));
    }
    // The first row is the fallback when no name is given or the given one is not found.
    if (names.GetCount() > 0) {
        names.SetCurSel(0);
    }
    if (!selected.IsEmpty()) {
        SelectName(selected);
    }
    // Needed even if SelectName has just done it: with an empty list or an unknown name this is
    // the only call, and it sets the buttons and the preview.
    UpdateSelection();
}

void CTemplateManagerDialog::UpdateSelection() {
    Tesk::CListBox names(GetDlgItem(ManagerList));
    const bool any = names.GetCount() > 0;
    // The New button is not among these, so an empty list can still be filled.
    for (int id : {CopyButton, DeleteButton, EditButton, ManagerList, Preview}) {
        ::EnableWindow(GetDlgItem(id), any);
    }
    ::ShowWindow(GetDlgItem(Preview), any ? SW_SHOW : SW_HIDE);
    lastSelected = GetSelectedName();
    const int index = FindTemplate(lastSelected);
    if (index >= 0) {
        ShowTemplate(index);
    }
    preview.Repaint();
}

bool CTemplateManagerDialog::OnCommand(WORD id, WORD notifyCode, HWND control) {
    // Looked up before the command runs, as the handlers change the list. It is -1 when nothing is
    // selected, and the cases that need a template then do nothing.
    const int selected = FindTemplate(GetSelectedName());
    switch (id) {
    case ManagerList:
        if (notifyCode == LBN_SELCHANGE) {
            UpdateSelection();
            return true;
        }
        if (notifyCode == LBN_DBLCLK && selected >= 0) {
            OnEdit(selected);
            return true;
        }
        return true;
    case Preview:
        if (notifyCode == STN_CLICKED && selected >= 0) {
            OnEdit(selected);
        }
        return true;
    case NewButton:
        if (notifyCode == BN_CLICKED) {
            OnNew();
        }
        return true;
    case CopyButton:
        if (notifyCode == BN_CLICKED && selected >= 0) {
            OnCopy(selected);
        }
        return true;
    case EditButton:
        if (notifyCode == BN_CLICKED && selected >= 0) {
            OnEdit(selected);
        }
        return true;
    case DeleteButton:
        if (notifyCode == BN_CLICKED && selected >= 0) {
            // Deleted at once; the template's keys and counter stay in the settings.
            DeleteTemplate(selected);
            Refill();
        }
        return true;
    default:
        return CDialog::OnCommand(id, notifyCode, control);
    }
}

CManageStampDialog::CManageStampDialog(CStampTemplates& list_)
    : CTemplateManagerDialog(u"IDD_CV_STAMP_MANAGE"), list(list_) {}

void CManageStampDialog::ShowTemplate(int index) {
    list[index]->ApplyTo(block);
    MeasureStampBlock(block);
}

// Has to come before the properties dialog opens for a new template, because its OnOK treats a
// full list as an internal error. Editing skips this test since it replaces an entry.
bool CManageStampDialog::RefusedByLimit() {
    if (list.Size() < MaxStampTemplates) {
        return false;
    }
    Tesk::TeskMessageBox(m_hWnd, LimitText20(MSG_CV_STAMP_LIMIT.UnicodeStr().Ptr()).Ptr(), u"", MB_OK | MB_ICONWARNING);
    return true;
}

void CManageStampDialog::OnNew() {
    if (RefusedByLimit()) {
        return;
    }
    CStampPropertiesDialog dialog(list, nullptr, true);
    if (dialog.Execute(m_hWnd)) {
        Refill(list[0]->GetName());
    }
}

void CManageStampDialog::OnCopy(int index) {
    if (RefusedByLimit()) {
        return;
    }
    // A local object is enough: the dialog only reads its style and name while being constructed,
    // and OnOK inserts a template of its own.
    CStampTemplate copy;
    copy.CopyFrom(*list[index]);
    copy.SetName(list[index]->GetName() + u" " + MSG_CV_STAMP_TEMPLATE_COPY.UnicodeStr());
    CStampPropertiesDialog dialog(list, &copy, true);
    if (dialog.Execute(m_hWnd)) {
        Refill(list[0]->GetName());
    }
}

void CManageStampDialog::OnEdit(int index) {
    auto* edited = dynamic_cast<CStampTemplate*>(list[index].Get());
    if (edited == nullptr) {
        OX_INTERNAL_ERROR();
    }
    // OnOK deletes this entry from the list while the dialog is still running; the extra reference
    // keeps the template alive until the edit is over.
    const OxObj::CPtr<IStampTemplate> keep(list[index]);
    CStampPropertiesDialog dialog(list, edited, false);
    if (dialog.Execute(m_hWnd)) {
        Refill(list[0]->GetName());
    }
}

// The list is stored however the dialog was closed, since its changes went straight into the list
// and Cancel does not undo them.
void RunStampTemplateManager(HWND parent, CStampTemplates& list) {
    CManageStampDialog dialog(list);
    dialog.Execute(parent);
    StoreStampTemplates(list, StampsSection);
}

void RunStampTemplateManager(HWND parent) { RunStampTemplateManager(parent, GetShellSettings().StampTemplates); }
