// The message handler of a running stage: warnings become error lines of the
// progress dialog's log (or go to the previous handler without a dialog);
// messages go to the previous handler unchanged.
#pragma once

#include "OxObj/MessageHandlers.h"

class IProcessContext;

class CEngineProcessMessageHandler : public OxObj::CMessageHandler {
public:
    // Internal error when no handler is current.
    explicit CEngineProcessMessageHandler(IProcessContext* context);

    int DoMessage(HWND owner, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& caption,
                  UINT flags) override;
    int DoMessageWithIcon(HWND owner, const OxObj::CUnicodeString& text, const OxObj::CUnicodeString& caption,
                          UINT flags, UINT iconId) override;
    void DoWarning(OxObj::CException* exception) override;

    // The log image of an error line.
    static constexpr int ErrorImage = 14;

private:
    OxObj::CMessageHandler* previous;
    IProcessContext* context;
};
