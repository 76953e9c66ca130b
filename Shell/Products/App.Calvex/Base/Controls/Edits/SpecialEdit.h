// An edit that accepts only characters of a given set: a keystroke or a
// paste that brings in any other character is undone (text and selection
// come back) and a balloon explains why.
#pragma once

#include "Base/Controls/Edits/BallonEdit.h"
#include "OxObj/UnicodeSet.h"

class CSpecialEdit : public CBallonEdit {
public:
    CSpecialEdit() = default;

    // The set becomes exactly the characters; the texts and the icon kind
    // are those of the balloon shown on a refused input. An edit whose set
    // was never given accepts everything.
    void SetAllowedCharacters(const OxObj::CUnicodeString& characters, const OxObj::CUnicodeString& balloonText,
                              const OxObj::CUnicodeString& balloonTitle, int iconKind = TTI_ERROR);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT CheckedInput(UINT message, WPARAM wParam, LPARAM lParam);

    OxObj::CUnicodeSet allowed;
    OxObj::CUnicodeString balloonText;
    OxObj::CUnicodeString balloonTitle;
    int balloonIcon = TTI_ERROR;
};
