/*
 * Fills a combo box with labels from its handler and keeps their values in an array beside it.
 * Each item's data is the index of its value, so lookups still work while separators are left out
 * of the list. Refresh runs on focus and on drop-down, closing the list deletes the separators
 * again, and OnCommit sends the chosen label and value back to the handler.
 */
#include "Base/Controls/Combos/ControlledCombo.h"

#include "Base/Controls/Bound/ControlNotifications.h"

#include "OxObj/Exception.h"

namespace {

bool IsSeparator(const OxObj::CUnicodeString& value) {
    return value == OxObj::CUnicodeString(ControlledComboSeparator);
}

} // namespace

CControlledCombo::CControlledCombo(const OxObj::CUnicodeString& text, DWORD flags) : CCustomComboBoxExt(text, flags) {}

OxObj::CUnicodeString CControlledCombo::GetSelectedValue() const {
    const int selected = GetCurSel();
    if (selected < 0) {
        return OxObj::CUnicodeString();
    }
    // For the values A, separator, B the closed list holds two items with data 0 and 2, so item 1
    // yields values[2], which is B. The range test also catches CB_ERR, which is -1.
    const auto index = static_cast<int>(GetItemData(selected));
    return index >= 0 && index < values.GetSize() ? values[index] : OxObj::CUnicodeString();
}

bool CControlledCombo::IsSeparatorItem(int index) const {
    const auto value = static_cast<int>(GetItemData(index));
    return value >= 0 && value < values.GetSize() && IsSeparator(values[value]);
}

void CControlledCombo::Refresh(bool showSeparators) {
    Tesk::CCmdTarget* handler = QueryHandler();
    if (handler == nullptr) {
        return;
    }
    NMCTLGETLIST list{};
    list.hdr = NMHDR{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), CTLN_GETLIST};
    if (!SendControlNotify(handler, list.hdr)) {
        return;
    }
    if (list.Labels.GetSize() != list.Values.GetSize()) {
        OX_INTERNAL_ERROR_AT("ControlledCombo", 115);
        return;
    }
    // Read now, because the rebuild below empties both the list and values.
    const OxObj::CUnicodeString current = GetSelectedValue();
    bool differ = list.Values.GetSize() != values.GetSize();
    int separators = 0;
    for (int i = 0; i < list.Values.GetSize(); ++i) {
        // Unequal sizes have already set differ, so values is not read past its end.
        differ = differ || list.Values[i] != values[i];
        separators += IsSeparator(list.Values[i]) ? 1 : 0;
    }
    // The list shows every value while dropped, all but the separators otherwise.
    const int expected = list.Values.GetSize() - (showSeparators ? 0 : separators);
    // Five values with two separators are expected as 3 items when closed and 5 when dropped.
    if (!differ && GetCount() == expected) {
        return;
    }
    ResetContent();
    values.Empty();
    for (int i = 0; i < list.Values.GetSize(); ++i) {
        // Added before a separator is skipped, so that i stays the right index into values.
        values.Add(list.Values[i]);
        if (IsSeparator(list.Values[i]) && !showSeparators) {
            continue;
        }
        const int added = AddString(list.Labels[i].Ptr());
        SetItemData(added, i);
        if (!current.IsEmpty() && current == list.Values[i]) {
            SetCurSel(added);
        }
    }
    SetDroppedWidth(CalcComboDroppedWidth(this));
}

void CControlledCombo::OnReflectedCommand(WORD code) {
    switch (code) {
    case CBN_SETFOCUS:
        // Comes before the base class call, whose update from the handler then works on the new
        // items.
        Refresh(false);
        break;
    case CBN_DROPDOWN:
        Refresh(true);
        break;
    case CBN_CLOSEUP:
        // Goes backwards, as a deletion moves the later items up by one. values stays whole, so
        // the data of the remaining items still points to the right entries.
        for (int i = GetCount() - 1; i >= 0; --i) {
            if (IsSeparatorItem(i)) {
                DeleteString(i);
            }
        }
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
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
    NMCTLSELECT choice{};
    choice.hdr = NMHDR{m_hWnd, static_cast<UINT_PTR>(GetDlgCtrlID()), CTLN_SELECT};
    choice.Label = OxObj::CUnicodeString(GetLBText(selected).c_str());
    choice.Value = GetSelectedValue();
    SendControlNotify(handler, choice.hdr);
}

void CControlledCombo::DrawItemContent(int index, HDC dc, const RECT& rect, UINT state) {
    Tesk::CPainter* painter = Tesk::PainterOf(dc);
    if (index < 0 || painter == nullptr || !IsSeparatorItem(index)) {
        CCustomComboBoxExt::DrawItemContent(index, dc, rect, state);
        return;
    }
    painter->FillRect(rect, GetSysColor(COLOR_WINDOW));
    const LONG height = rect.bottom - rect.top;
    // An item from 40 to 60 gives a middle of 50 and a line rectangle from 48 to 50.
    const LONG middle = rect.bottom - height / 2;
    painter->DrawEtchedBottomLine(
            RECT{rect.left + 5, middle - (height > 3 ? 1 : 0) - 1, rect.right - 5, middle + (height < 4 ? 1 : 0)});
}
