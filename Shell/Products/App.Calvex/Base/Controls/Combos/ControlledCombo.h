// A combo box whose items come from its handler (CTLN_GETLIST) each time it
// gets the focus or drops down: labels with their values beside them, and
// separator lines that only show in the dropped list. A committed choice
// goes to the handler with its label and value (CTLN_SELECT).
#pragma once

#include "Base/Controls/Combos/CustomComboBoxExt.h"
#include "OxObj/Array.h"

// The value that marks a separator line.
inline constexpr const char16_t* ControlledComboSeparator = u"{0DFF7B99-FF45-4485-98D5-9467602989FB}";

class CControlledCombo : public CCustomComboBoxExt {
public:
    CControlledCombo(const OxObj::CUnicodeString& text, DWORD flags);

    // Asks the handler for the list and rebuilds it when it changed or when
    // its separators do not match the wish, keeping the selected value.
    void Refresh(bool showSeparators);
    const OxObj::CArray<OxObj::CUnicodeString>& GetValues() const { return values; }
    // The value of the selected item, or empty.
    OxObj::CUnicodeString GetSelectedValue() const;

    void OnCommit() override;
    void DrawItemContent(int index, HDC dc, const RECT& rect, UINT state) override;

protected:
    void OnReflectedCommand(WORD code) override;

private:
    bool IsSeparatorItem(int index) const;

    OxObj::CArray<OxObj::CUnicodeString> values;
};
