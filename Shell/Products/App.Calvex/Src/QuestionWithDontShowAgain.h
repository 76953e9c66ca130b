// A message box that the user may suppress from then on: its check mark is
// bound to a boolean setting in the user's section "Shell\OxbelMessageBox".
#pragma once

#include "OxObj/UnicodeString.h"
#include "Tesk/WinUser.h"

// The style bit that asks for the do-not-show-again mark.
constexpr UINT DontShowAgainStyle = 0x80000000u;

// Shows the text with the style (its MB_ flags); with DontShowAgainStyle the
// box carries the mark, bound to the setting of that name (none when the
// name is empty). A setting already true: the box is not shown and the
// default button's id is the answer. Returns the button id.
int ShowQuestionWithDontShowAgain(HWND parent, const OxObj::CUnicodeString& text,
                                  const OxObj::CUnicodeString& settingName, UINT style,
                                  const OxObj::CUnicodeString& helpTopic = OxObj::CUnicodeString());
