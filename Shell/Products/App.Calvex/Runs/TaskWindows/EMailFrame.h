// The E-mail window: one printable file, or one office document, becomes a
// PDF that the user's mail program receives as the attachment of a new
// message. The PDF is made in a private temporary folder (with the Bates
// numbers when they are on) and removed once the mail was handed over.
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
    // user was told).
    bool SendMail(const OxObj::CUnicodeString& pdf);
};
