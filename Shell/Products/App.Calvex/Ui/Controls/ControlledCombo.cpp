/*
 * Fills a combo box from its handler's answers and reports the user's choice back. Focus and
 * drop-down notifications run Refresh, which copies the answer into values and stores each item's
 * index in values as its item data, so an item finds its value whatever its position. Closing the
 * list deletes the separator items but leaves values whole, so those indexes stay right. OnCommit
 * goes back through the same index, and ShowText deals with a text that may match no item.
 */
#include "ControlledCombo.h"

#include "ControlNotifications.h"
#include "OxObj/Exception.h"

const WCHAR* const CControlledCombo::SeparatorValue = u"{0DFF7B99-FF45-4485-98D5-9467602989FB}";

CControlledCombo::CControlledCombo(const OxObj::CUnicodeString& text, DWORD flags) : CCustomComboBoxExt(text, flags) {}

void CControlledCombo::Refresh(bool withSeparators) {
    Tesk::CCmdTarget* handler = QueryHandler();
    if (handler == nullptr) {
        return;
    }
    NMCTLGETLIST list;
    list.hdr = NMHDR{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), CTLN_GETLIST};
    if (!SendControlNotify(handler, list.hdr)) {
        return;
    }
    if (list.Labels.Size() != list.Values.Size()) {
        OX_INTERNAL_ERROR_AT("ControlledCombo", 115);
        return;
    }
    // The selected value is remembered before values is emptied below; the item's position would
    // not do, since the new list may skip or reorder items.
    const int selected = GetCurSel();
    OxObj::CUnicodeString current;
    if (selected >= 0) {
        const auto index = static_cast<int>(GetItemData(selected));
        if (index >= 0 && index < values.Size()) {
            current = values[index];
        }
    }
    bool changed = list.Values.Size() != values.Size();
    for (int i = 0; !changed && i < values.Size(); ++i) {
        changed = list.Values[i] != values[i];
    }
    // A dropped list without its separators, or a focused one that still
    // holds them, is built again too.
    const bool holdsEveryValue = GetCount() == values.Size();
    // With five values, one of them a separator, a focused box holds four items: on drop-down
    // holdsEveryValue is false and withSeparators true, so the list is rebuilt though no value
    // changed.
    if (!changed && holdsEveryValue == withSeparators) {
        return;
    }
    ResetContent();
    values.Empty();
    for (int i = 0; i < list.Values.Size(); ++i) {
        values.Add(list.Values[i]);
        if (list.Values[i] == SeparatorValue && !withSeparators) {
            continue;
        }
        const int item = AddString(std::u16string(list.Labels[i].View()));
        SetItemData(item, i);
        if (!current.IsEmpty() && current == list.Values[i]) {
            SetCurSel(item);
        }
    }
    // The free text may have become an item of the new list, so ShowText decides again between
    // selecting it and displaying it.
    if (GetCurSel() < 0 && !freeText.IsEmpty()) {
        ShowText(freeText);
    }
    SetDroppedWidth(CalcComboDroppedWidth(this));
}

void CControlledCombo::RemoveSeparators() {
    // Runs from the end, because deleting an item moves the later ones up a place and a forward
    // loop would skip one.
    for (int item = GetCount() - 1; item >= 0; --item) {
        const auto index = static_cast<int>(GetItemData(item));
        if (index >= 0 && index < values.Size() && values[index] == SeparatorValue) {
            DeleteString(item);
        }
    }
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CControlledCombo::OnReflectedCommand(WORD code) {
    switch (code) {
    case CBN_SETFOCUS:
        Refresh(false);
        break;
    case CBN_DROPDOWN:
        Refresh(true);
        break;
    case CBN_CLOSEUP:
        RemoveSeparators();
        break;
    default:
        break;
    }
    CCustomComboBoxExt::OnReflectedCommand(code);
}

void CControlledCombo::OnCommit() {
    const int selected = GetCurSel();
    Tesk::CCmdTarget* handler = QueryHandler();
    if (selected < 0 || handler == nullptr) {
        return;
    }
    const auto index = static_cast<int>(GetItemData(selected));
    NMCTLSELECT choice;
    choice.hdr = NMHDR{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), CTLN_SELECT};
    choice.Label = OxObj::CUnicodeString(GetLBText(selected).c_str());
    if (index >= 0 && index < values.Size()) {
        choice.Value = values[index];
    }
    SendControlNotify(handler, choice.hdr);
}

void CControlledCombo::ShowText(const OxObj::CUnicodeString& text) {
    const int item = text.IsEmpty() ? -1 : FindStringExact(-1, std::u16string(text.View()));
    if (item >= 0) {
        if (GetCurSel() != item) {
            SetCurSel(item);
        }
        // Refresh passes freeText itself as the text, so the text must not be read after this.
        freeText.Empty();
        SendMessage(CB_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(u""));
        return;
    }
    // The cue banner shows only while nothing is selected, so the selection goes first.
    if (GetCurSel() >= 0) {
        SetCurSel(-1);
    }
    freeText = text;
    SendMessage(CB_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(text.Ptr()));
}

LRESULT CControlledCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT && (GetFlags() & CCB_FREE_TEXT) != 0) {
        ShowText(lParam != 0 ? OxObj::CUnicodeString(reinterpret_cast<const WCHAR*>(lParam)) : OxObj::CUnicodeString());
        return TRUE;
    }
    return CCustomComboBoxExt::WindowProc(message, wParam, lParam);
}
