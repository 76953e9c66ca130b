/*
 * Shows a modal question and can remember, in a boolean user setting, that the user wants it no
 * more.
 */
#include "QuestionWithDontShowAgain.h"

#include "OxObj/Setup.h"
#include "StartupTables.h"
#include "Tesk/App.h"
#include "Tesk/MessageBox.h"

int ShowQuestionWithDontShowAgain(HWND parent, const OxObj::CUnicodeString& text,
                                  const OxObj::CUnicodeString& settingName, UINT style,
                                  const OxObj::CUnicodeString& helpTopic) {
    const bool withMark = (style & DontShowAgainStyle) != 0;
    OxObj::CSetup<bool> suppressed(u"Shell\\OxbelMessageBox", settingName.IsEmpty() ? u"-" : settingName, false,
                                   OxObj::ST_User);
    // DontShowAgainStyle is this module's own bit, so it is taken out before the box sees the
    // style.
    Tesk::CMessageBox box(parent, text.Ptr(), Tesk::TeskGetAppTitle(), style & ~DontShowAgainStyle);
    if (withMark && !settingName.IsEmpty() && suppressed.Get()) {
        return box.GetDefaultButtonId();
    }
    if (withMark) {
        box.SetCheckMark(MSG_SH_DONT_SHOW_AGAIN.UnicodeStr().Ptr(), false);
    }
    box.SetHelpTopic(helpTopic.Ptr());
    const int answer = box.DoModal();
    if (withMark && !settingName.IsEmpty() && box.IsChecked()) {
        suppressed.Set(true);
    }
    return answer;
}
