// The zoom box of the page toolbar: its list comes from the handler
// (CTLN_GETSCALES) when it gets the focus, and a confirmed text or list
// choice is applied through the handler (CTLN_SETSCALE): a list item's
// scale, or a percentage typed with or without "%", kept within 1..800.
#pragma once

#include "Base/Controls/Combos/CustomComboBoxExt.h"
#include "OxObj/Array.h"
#include "OxbelUI/Scale.h"

class CScaleCombo : public CCustomComboBoxExt {
public:
    CScaleCombo();

    // A zoom box on a toolbar (identifier 40020), bound to the owner, that
    // deletes itself with its window; null when it cannot be made.
    static CScaleCombo* CreateBound(HWND parent, Tesk::CCmdTarget* owner, const Tesk::CFont* font);

    // "%d%%" for a percentage, the texts of the fits; another kind is an
    // internal error.
    static OxObj::CUnicodeString ScaleText(const OxbelUI::IScale& scale);
    // Refills the list from the handler, keeping the text shown.
    void FillList();

    void OnCommit() override;
    // The widest text the box shows, to size it.
    OxObj::CUnicodeString GetCurrentText() const override { return u"11999%"; }

protected:
    void OnReflectedCommand(WORD code) override;

private:
    OxObj::CArray<OxObj::CPtr<OxbelUI::IScale>> scales;
};
