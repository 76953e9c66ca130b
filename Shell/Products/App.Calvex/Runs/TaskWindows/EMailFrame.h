// The E-mail window: one printable file, or one office document, becomes a
// PDF that the user's mail program receives as the attachment of a new
// message. The PDF is made in a private temporary folder (with the Bates
// numbers when they are on) and removed once the mail was handed over.
// The To box names the recipients (commas between several); it may stay
// empty while the desktop's mail program takes the message and asks for
// them itself, while the mail server needs them.
#pragma once

#include "Runs/TaskWindows/SourceFrame.h"

class CEMailFrame : public CSourceFrame {
public:
    CEMailFrame();

    void OnOK() override;

    void UpdateTexts() override;
    // The send step: true when the window may close.
    bool Send();
    // Hands the PDF over to the mail program; false when that failed (the
    // user was told, with the file that keeps the message when one was kept).
    bool SendMail(const OxObj::CUnicodeString& pdf);
    // The recipients typed in To; false (the user was told) when one is no address.
    bool CheckRecipients();

    // The To box.
    static constexpr int RecipientsId = 1230;
};
