/*
 * Computes item heights from glyph and font measures, draws the items and lets a drop-down list
 * show text that is not among its items. MeasureItem and DrawItemContent both take the height from
 * CalcItemHeight with the flags GetItemFlags picks, so measured and drawn rows agree. DrawItem
 * sets the two colours that DrawItemContent then reads. In free-text mode WindowProc keeps foreign
 * text in freeText, and WM_GETTEXT answers from ListText, so the selection field can draw whatever
 * GetWindowText returns.
 */
#include "Base/Controls/Combos/CustomComboBoxExt.h"

#include "OxObj/Exception.h"

#include <algorithm>

CCustomComboBoxExt::CCustomComboBoxExt(const OxObj::CUnicodeString& text, DWORD flags)
    : Tesk::COwnerDrawControl<CComboBoxExt>(text), flags(flags) {
    // CalcItemHeight looks at the ascent and descent flags only beside their base flag, while
    // CalcTextOffset tests the ascent flag alone; a lone ascent flag would make height and offset
    // disagree.
    if ((flags & CCB_UPPER_ASCENT) != 0 && (flags & CCB_UPPER_LL) == 0) {
        OX_INTERNAL_ERROR_AT("CustomComboBoxExt", 35);
    }
    if ((flags & CCB_LOWER_DESCENT) != 0 && (flags & CCB_LOWER) == 0) {
        OX_INTERNAL_ERROR_AT("CustomComboBoxExt", 36);
    }
}

namespace {

// The index that stands for the selection field.
constexpr int SelectionField = -1;

} // namespace

int CCustomComboBoxExt::CalcItemHeight(HWND window, DWORD flags) {
    const int x = Tesk::GetGlyphHeight(window, u"x");
    if (x == 0) {
        return 0;
    }
    const Tesk::CFontMetrics metrics = Tesk::GetWindowFontMetrics(window);
    int upper = x;
    if ((flags & CCB_UPPER_LL) != 0) {
        upper = (flags & CCB_UPPER_ASCENT) != 0 ? metrics.Ascent : Tesk::GetGlyphHeight(window, u"Ll");
    }
    int lower = 0;
    if ((flags & CCB_LOWER) != 0) {
        // The y reaches below the baseline and the x does not, so the difference stands for the
        // descender. With x 6, Ll 9 and y 8, the flags CCB_UPPER_LL, CCB_LOWER and CCB_MARGIN give
        // 9 + 2 + 2 = 13.
        lower = (flags & CCB_LOWER_DESCENT) != 0 ? metrics.Descent : Tesk::GetGlyphHeight(window, u"y") - x;
    }
    if ((flags & CCB_HALF_LOWER) != 0) {
        lower /= 2;
    }
    return upper + lower + ((flags & CCB_MARGIN) != 0 ? 2 : 0);
}

int CCustomComboBoxExt::CalcTextOffset(HWND window, DWORD flags) {
    const int margin = (flags & CCB_MARGIN) != 0 ? 1 : 0;
    if ((flags & CCB_UPPER_ASCENT) != 0) {
        return margin;
    }
    const int glyphs = Tesk::GetGlyphHeight(window, (flags & CCB_UPPER_LL) != 0 ? u"Ll" : u"x");
    // Shifts the font cell so that its baseline lies one glyph height below the margin: with Ll 9,
    // margin 1 and ascent 11 the offset is -1.
    return glyphs + margin - Tesk::GetWindowFontMetrics(window).Ascent;
}

DWORD CCustomComboBoxExt::GetItemFlags(int index) const {
    const DWORD style = ::GetWindowStyle(m_hWnd);
    const bool variable = (style & CBS_OWNERDRAWVARIABLE) != 0 && (style & CBS_OWNERDRAWFIXED) == 0;
    // With variable item heights, list rows use the full font height unless CCB_LIST_ITEMS_TOO is
    // set; the flags then shape the selection field only.
    if (variable && index != SelectionField && (flags & CCB_LIST_ITEMS_TOO) == 0) {
        return CCB_UPPER_LL | CCB_UPPER_ASCENT | CCB_LOWER | CCB_LOWER_DESCENT | CCB_MARGIN;
    }
    return flags;
}

bool CCustomComboBoxExt::MeasureItem(MEASUREITEMSTRUCT* item) {
    item->itemHeight = static_cast<UINT>(CalcItemHeight(m_hWnd, GetItemFlags(static_cast<int>(item->itemID))));
    return true;
}

bool CCustomComboBoxExt::DrawItem(DRAWITEMSTRUCT* item) {
    if (Tesk::PainterOf(item->hDC) == nullptr) {
        return false;
    }
    // An item number of -1 also means the selection field, which has no item to name when nothing
    // is selected.
    const bool field = (item->itemState & ODS_COMBOBOXEDIT) != 0 || item->itemID == static_cast<UINT>(-1);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    TextColour = GetSysColor(!IsWindowEnabled() ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    FillColour = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    DrawItemContent(field ? SelectionField : static_cast<int>(item->itemID), item->hDC, item->rcItem, item->itemState);
    return true;
}

RECT CCustomComboBoxExt::GetItemTextRect(int /*index*/, HDC /*dc*/, const RECT& itemRect, UINT /*state*/) {
    return itemRect;
}

void CCustomComboBoxExt::DrawItemContent(int index, HDC dc, const RECT& rect, UINT state) {
    Tesk::CPainter* painter = Tesk::PainterOf(dc);
    if (painter == nullptr) {
        return;
    }
    painter->FillRect(rect, FillColour);
    RECT textRect = GetItemTextRect(index, dc, rect, state);
    textRect.left += 1;
    textRect.right -= 1;
    const DWORD itemFlags = GetItemFlags(index);
    const int height = CalcItemHeight(m_hWnd, itemFlags);
    if (height == 0) {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return;
    }
    const std::u16string text = index == SelectionField ? GetWindowText() : GetLBText(index);
    // A height of 13 in a 20-pixel row leaves 7 / 2 = 3 above it; an offset of -1 then starts the
    // font cell at 2.
    const LONG cellTop =
            textRect.top + (textRect.bottom - textRect.top - height) / 2 + CalcTextOffset(m_hWnd, itemFlags);
    const RECT cell{textRect.left, cellTop, textRect.right, cellTop + Tesk::GetWindowFontMetrics(m_hWnd).Height};
    painter->DrawText(text, cell, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX, TextColour);
    if (index != SelectionField && (state & ODS_FOCUS) != 0 && GetDroppedState()) {
        painter->DrawFocusRect(rect);
    }
}

bool CCustomComboBoxExt::IsDropDownList() const {
    return (::GetWindowStyle(m_hWnd) & CBS_TYPEMASK) == CBS_DROPDOWNLIST;
}

bool CCustomComboBoxExt::InFreeTextMode() const { return (flags & CCB_FREE_TEXT) != 0 && IsDropDownList(); }

std::u16string CCustomComboBoxExt::ListText() const {
    // A selected item wins; selecting one does not clear freeText but only hides it.
    const int selected = GetCurSel();
    if (selected >= 0) {
        return GetLBText(selected);
    }
    return InFreeTextMode() ? std::u16string(freeText.Ptr()) : std::u16string();
}

LRESULT CCustomComboBoxExt::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT: {
        if (!InFreeTextMode()) {
            break;
        }
        const std::u16string text = lParam != 0 ? reinterpret_cast<const WCHAR*>(lParam) : u"";
        // With items Red and Blue, the text Blue selects its item, while Mixed clears the
        // selection and is kept in freeText. The search ignores case.
        const int found = FindStringExact(-1, text);
        if (found >= 0) {
            if (GetCurSel() != found) {
                SetCurSel(found);
            }
            return TRUE;
        }
        const bool removed = GetCurSel() >= 0;
        if (removed) {
            SetCurSel(-1);
        }
        const bool changed = text != std::u16string(freeText.Ptr());
        freeText = OxObj::CUnicodeString(text.c_str());
        if (changed || removed) {
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        if (!IsDropDownList()) {
            break;
        }
        auto* buffer = reinterpret_cast<WCHAR*>(lParam);
        // The size counts the terminator: Mixed into 5 characters gives Mixe and returns 4. A size
        // of 0 has to leave here, or the subtraction below would wrap.
        if (wParam == 0 || buffer == nullptr) {
            return 0;
        }
        const std::u16string text = ListText();
        const size_t count = std::min<size_t>(text.size(), static_cast<size_t>(wParam) - 1);
        std::copy_n(text.data(), count, buffer);
        buffer[count] = 0;
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
        if (!IsDropDownList() || (GetCurSel() < 0 && !InFreeTextMode())) {
            break;
        }
        return static_cast<LRESULT>(ListText().size());
    default:
        break;
    }
    return Tesk::COwnerDrawControl<CComboBoxExt>::WindowProc(message, wParam, lParam);
}
