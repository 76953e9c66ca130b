/*
 * Gives an export stage its title and icon from the kind fixed at construction, and turns the
 * exporter's messages into log lines.
 */
#include "TaskProcessor/Engine/ExportCallback.h"

#include "OxObj/Exception.h"
#include "Base/Application/StartupMessages.h"

CExportCallback::CExportCallback(IProcessContext* context_, int kind_) : CCallbackBase(context_), kind(kind_) {
    if (kind < EK_SaveDocument || kind > EK_SaveImages) {
        OX_INTERNAL_ERROR();
    }
}

OxObj::CUnicodeString CExportCallback::GetStageTitle() const {
    switch (kind) {
    case EK_SaveDocument:
        return MSG_CV_SAVE_PAGES_MESSAGE_TITLE.UnicodeStr();
    case EK_SendTo:
        return MSG_CV_SEND_TO_MESSAGE_TITLE.UnicodeStr();
    case EK_SaveImages:
        return MSG_CV_SAVE_IMAGES_MESSAGE_TITLE.UnicodeStr();
    default:
        OX_INTERNAL_ERROR();
        return OxObj::CUnicodeString();
    }
}

int CExportCallback::GetStageIcon() const {
    // Indexed by TExportKind, so the order must follow the enum: EK_SendTo is 1 and gets icon 8. A
    // kind outside the range gets ErrorImage instead of reading past the array.
    static constexpr int icons[] = {7, 8, 10};
    return kind >= EK_SaveDocument && kind <= EK_SaveImages ? icons[kind] : ErrorImage;
}

bool CExportCallback::PumpAndContinue() {
    CommonPump();
    return CommonContinue();
}

void CExportCallback::OnMessage(const OxObj::CUnicodeString& text, bool isError) {
    if (isError) {
        // Export errors never set the stop flag, and -1 binds the line to no page.
        ErrorLine(text, false, -1);
    } else {
        WarningLine(text, -1);
    }
}
