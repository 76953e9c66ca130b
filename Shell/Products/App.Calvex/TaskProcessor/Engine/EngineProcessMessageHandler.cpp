/*
 * Stands in for the message handler that was current when the stage began, and keeps a pointer to
 * it for whatever it does not handle itself. Message boxes pass straight through to it. Warnings
 * are split by whether the context has a dialog window, and either way they mark the context as
 * having logged an error.
 */
#include "TaskProcessor/Engine/EngineProcessMessageHandler.h"

#include "OxObj/Exception.h"
#include "TaskProcessor/Source/ProcessContext.h"
#include "TaskProcessor/Source/ProcessDialog.h"

CEngineProcessMessageHandler::CEngineProcessMessageHandler(IProcessContext* context_)
    : previous(OxObj::GetCurrentMessageHandler()), context(context_) {
    if (!previous || !context) {
        OX_INTERNAL_ERROR();
    }
}

int CEngineProcessMessageHandler::DoMessage(HWND owner, const OxObj::CUnicodeString& text,
                                            const OxObj::CUnicodeString& caption, UINT flags) {
    return previous->DoMessage(owner, text, caption, flags);
}

int CEngineProcessMessageHandler::DoMessageWithIcon(HWND owner, const OxObj::CUnicodeString& text,
                                                    const OxObj::CUnicodeString& caption, UINT flags, UINT iconId) {
    return previous->DoMessageWithIcon(owner, text, caption, flags, iconId);
}

void CEngineProcessMessageHandler::DoWarning(OxObj::CException* exception) {
    if (context->HasDialogWindow()) {
        std::u16string text(exception->GetErrorText().Ptr());
        // Keeps the warning on a single log line: "a\r\nb" becomes "a", two spaces and "b".
        for (char16_t& c : text) {
            if (c == u'\r' || c == u'\n') {
                c = u' ';
            }
        }
        // Text left with nothing but spaces adds no line, yet the attribute below is still set.
        if (text.find_first_not_of(u' ') != std::u16string::npos) {
            IProcessDialog* dialog = context->GetDialog();
            dialog->AddLogLine(dialog->GetCurrentGroup(), OxObj::CUnicodeString(text.c_str()), ErrorImage);
        }
    } else {
        previous->DoWarning(exception);
    }
    context->GetAttributes()->ModifyAttributes(0, PA_ErrorLogged);
}
