/*
 * Logs the messages of the page-image stage without tying them to a page, and turns pages in their
 * source file through a function registered beforehand with SetSourcePageRotation.
 */
#include "TaskProcessor/Engine/ProcessPageImageCallback.h"

#include "Engine/Batch.h"
#include "OxObj/Exception.h"
#include "Base/Application/StartupMessages.h"

namespace {

// Shared by all callbacks of the process; while it is null, RotateSourcePage answers false.
CProcessPageImageCallback::TRotateSourcePage sourcePageRotation = nullptr;

} // namespace

void CProcessPageImageCallback::SetSourcePageRotation(TRotateSourcePage rotate) { sourcePageRotation = rotate; }

OxObj::CUnicodeString CProcessPageImageCallback::GetStageTitle() const {
    return MSG_CV_PROCESS_IMAGE_MESSAGE_TITLE.UnicodeStr();
}

void CProcessPageImageCallback::OnPageMessage(IBatchPage*, const OxObj::CUnicodeString& text, int severity, int kind) {
    if (!IsLoggedPageMessage(severity, kind)) {
        return;
    }
    if (severity >= 2) {
        ErrorLine(text, severity == 3, -1);
    } else {
        WarningLine(text, -1);
    }
}

bool CProcessPageImageCallback::RotateSourcePage(IBatchPage* page, const OxObj::CUnicodeString& sourcePath,
                                                 const OxObj::CString& password, bool counterClockwise) {
    if (!page) {
        OX_INTERNAL_ERROR();
        return false;
    }
    // The flag is inverted because the registered function takes "clockwise" while this method is
    // given "counterClockwise".
    if (!sourcePageRotation ||
        !sourcePageRotation(sourcePath, password, page->GetSource()->GetIndex(), !counterClockwise)) {
        return false;
    }
    // Reloading comes only after a successful turn, so a failed one leaves the page as it was.
    page->ReloadFromSource();
    return true;
}
