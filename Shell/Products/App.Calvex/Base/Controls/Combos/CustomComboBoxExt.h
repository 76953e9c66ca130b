// An owner-drawn combo box whose items are measured by flags: the upper part
// of an item is the height of "x" or "Ll" glyphs or the font's ascent, the
// lower part that of the "y" descender or the font's descent, with an
// optional margin; the text is centred on its visible glyphs. In free-text
// mode a drop-down list shows and answers a text that is none of its items.
#pragma once

#include "Base/Controls/Combos/ComboBoxExt.h"
#include "Tesk/OwnerDraw.h"

// Item-height flags.
constexpr DWORD CCB_UPPER_LL = 0x1;
constexpr DWORD CCB_UPPER_ASCENT = 0x2;
constexpr DWORD CCB_LOWER = 0x4;
constexpr DWORD CCB_LOWER_DESCENT = 0x8;
constexpr DWORD CCB_MARGIN = 0x10;
constexpr DWORD CCB_HALF_LOWER = 0x20;
constexpr DWORD CCB_LIST_ITEMS_TOO = 0x40;
constexpr DWORD CCB_FREE_TEXT = 0x100;

class CCustomComboBoxExt : public Tesk::COwnerDrawControl<CComboBoxExt> {
public:
    // Flag 2 without flag 1 and flag 8 without flag 4 are internal errors.
    CCustomComboBoxExt(const OxObj::CUnicodeString& text, DWORD flags);
    DWORD GetFlags() const { return flags; }
    const OxObj::CUnicodeString& GetFreeText() const { return freeText; }

    // The item height for a flags word in the window's font; 0 when its "x"
    // has no glyph area.
    static int CalcItemHeight(HWND window, DWORD flags);
    // What moves a text cell's top so that the visible glyphs are centred.
    static int CalcTextOffset(HWND window, DWORD flags);
    // The flags that measure an item: those given, except for the list items
    // of a variable-height box (ascent, descent and margin) without
    // CCB_LIST_ITEMS_TOO.
    DWORD GetItemFlags(int index) const;

    // Draws an item: fills it, then its text centred on its glyphs; the
    // selection field (index -1) shows the window text.
    virtual void DrawItemContent(int index, HDC dc, const RECT& rect, UINT state);
    // The part of the item its text takes; the whole item here.
    virtual RECT GetItemTextRect(int index, HDC dc, const RECT& itemRect, UINT state);

    bool DrawItem(DRAWITEMSTRUCT* item) override;
    bool MeasureItem(MEASUREITEMSTRUCT* item) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The colours of the item being drawn: its background and its text.
    COLORREF FillColour = 0;
    COLORREF TextColour = 0;

private:
    bool IsDropDownList() const;
    bool InFreeTextMode() const;
    // The drop-down list's text: the selected item's, else the free text
    // (empty outside free-text mode).
    std::u16string ListText() const;

    DWORD flags;
    OxObj::CUnicodeString freeText;
};
