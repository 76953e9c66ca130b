/*
 * Turns page messages of severity 1 to 3 into message boxes, so they reach the user when there is
 * no progress log.
 */
#include "TaskProcessor/Engine/BatchProcessCallbackStub.h"

#include "OxObj/Exception.h"
#include "Tesk/WinUser.h"

void CBatchProcessCallbackStub::OnPageMessage(IBatchPage*, const OxObj::CUnicodeString& text, int severity, int) {
    if (severity == 1) {
        OxObj::MessageBoxW(text, MB_ICONWARNING);
    } else if (severity == 2 || severity == 3) {
        OxObj::MessageBoxW(text, MB_ICONERROR);
    }
}
