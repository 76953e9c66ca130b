// The message box with a "don't show again" mark: the mark is remembered per
// message text in the user's section "Shell\OxbelMessageBox", and a message
// whose mark is set is not shown again (its default button answers).
#pragma once

#include "OxObj/Setup.h"
#include "OxObj/UnicodeString.h"
#include "Tesk/MessageBox.h"

// The style bit that asks for the mark (the sign bit of the style word).
constexpr UINT MB_DONT_SHOW_AGAIN = 0x80000000u;

class COxbelMessageBox : public Tesk::CMessageBox {
public:
    // The box with the style (MB_DONT_SHOW_AGAIN shows the mark) and the
    // setting named by the text.
    COxbelMessageBox(HWND parent, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& caption, UINT style);

    // The stored mark (false when it does not read as a boolean).
    bool IsSuppressed() const;
    bool HasMark() const { return withMark; }
    // Stores the mark's state when the box goes (with the mark only).
    void OnDestroyed(bool checked) override;

private:
    bool withMark;
    OxObj::CSetup<bool> suppressed;
};

// Shows the message unless its mark is stored (then the default button's id
// is the answer) and returns the button that closed it.
int ShowMessageBoxWithMark(HWND parent, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& caption,
                           UINT style, const OxObj::CUnicodeString& helpTopic = OxObj::CUnicodeString());
// Clears every remembered mark; nothing when no mark was ever stored.
void ResetMessageBoxMarks();
