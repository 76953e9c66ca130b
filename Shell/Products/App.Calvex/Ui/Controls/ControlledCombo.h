// A combo box whose items come from its handler: each time it gets the focus
// and each time its list drops down it asks for the labels and values
// (CTLN_GETLIST) and rebuilds the list when they changed; separators show
// only while the list is dropped. A confirmed choice goes to the handler
// with its label and value (CTLN_SELECT). In free-text mode the box shows a
// text that is none of its items, as its handler sets it.
#pragma once

#include "CustomComboBoxExt.h"
#include "OxObj/Array.h"

class CControlledCombo : public CCustomComboBoxExt {
public:
    // The value of a separator line.
    static const WCHAR* const SeparatorValue;

    CControlledCombo(const OxObj::CUnicodeString& text, DWORD flags);

    // Asks the handler for the list; rebuilds it when it changed, with or
    // without the separators. Nothing without a handler or an answer.
    void Refresh(bool withSeparators);
    // The values of the list last received, separators included.
    const OxObj::CArray<OxObj::CUnicodeString>& GetValues() const { return values; }
    // The free text shown while no item is selected.
    const OxObj::CUnicodeString& GetFreeText() const { return freeText; }

    void OnCommit() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnReflectedCommand(WORD code) override;

private:
    // A text that is an item selects it; any other becomes the free text.
    void ShowText(const OxObj::CUnicodeString& text);
    void RemoveSeparators();

    OxObj::CArray<OxObj::CUnicodeString> values;
    OxObj::CUnicodeString freeText;
};
