/*
 * Names the synthesis stage and sorts its messages by severity into warning and error lines, none
 * bound to a page; only severity 3 sets the stop flag.
 */
#include "TaskProcessor/Engine/SynthesizeCallback.h"

#include "OxObj/Exception.h"
#include "Base/Application/StartupMessages.h"

OxObj::CUnicodeString CSynthesizeCallback::GetStageTitle() const { return MSG_CV_SYNTHESE_MESSAGE_TITLE.UnicodeStr(); }

void CSynthesizeCallback::OnMessage(const OxObj::CUnicodeString& text, int severity) {
    if (severity < 0 || severity > 3) {
        OX_INTERNAL_ERROR();
        return;
    }
    if (severity >= 2) {
        ErrorLine(text, severity == 3, -1);
    } else {
        WarningLine(text, -1);
    }
}
