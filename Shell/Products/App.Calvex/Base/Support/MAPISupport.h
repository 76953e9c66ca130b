// Sending a new PDF through the user's mail program: the Simple MAPI module
// is loaded for one sending, logged on with the mail program's own logon,
// asked to show its compose dialog with the message, logged off and
// unloaded. Texts stay UTF-8 all the way, so no name is lost.
#pragma once

#include <string>
#include <vector>

#include "Mapi/Mapi.h"
#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "Tesk/WinUser.h"

// What a caller sends: attachments with their display names (one per path);
// the recipient address may list several addresses, split by commas or
// semicolons, each of which becomes a recipient of its own.
struct CMailRequest {
    HWND Parent = nullptr;
    OxObj::CUnicodeString Subject;
    OxObj::CArray<OxObj::CUnicodeString> Paths;
    OxObj::CArray<OxObj::CUnicodeString> DisplayNames;
    OxObj::CUnicodeString NoteText;
    OxObj::CUnicodeString RecipientAddress;
    OxObj::CUnicodeString RecipientName;
    OxObj::CUnicodeString OriginatorAddress;
};

class CMAPISupport {
public:
    // SR_NoRecipient: the only road left was the mail server, and it needs a recipient.
    enum TSendResult { SR_Sent = 0, SR_Cancelled = 1, SR_Failed = 2, SR_NoRecipient = 3 };

    // raiseErrors: failures to send become user errors (otherwise only the answer tells).
    explicit CMAPISupport(bool raiseErrors_) : raiseErrors(raiseErrors_) {}
    ~CMAPISupport() { UnloadMapi(); }
    CMAPISupport(const CMAPISupport&) = delete;
    CMAPISupport& operator=(const CMAPISupport&) = delete;

    // Whether the Simple MAPI module is installed beside the program.
    static bool IsMapiAvailable();
    // ERR_FAILED_MAPI_SEND when not available, ERR_FAILED_MAPI_LOAD when the
    // module does not load, ERR_INVALID_MAPI_DLL when an entry point is missing.
    void LoadMapi();
    void UnloadMapi();
    // Logs on, sends with the compose dialog, logs off and unloads.
    int SendMail(MapiMessage& message, HWND parent);
    // The request as a message; the display names must match the paths (internal error).
    int SendFiles(const CMailRequest& request);
    // The .eml file in which the last failed sending kept its message; empty when none was kept.
    const OxObj::CUnicodeString& GetKeptMessage() const { return keptMessage; }

    // The addresses of a list split by commas or semicolons, blanks around
    // them dropped; false (with the entry in wrong) when an entry is no
    // address: one "@" between a name and a domain, no blank, control
    // character or character that a mail header gives a meaning.
    static bool SplitAddresses(const OxObj::CUnicodeString& list, OxObj::CArray<OxObj::CUnicodeString>& addresses,
                               OxObj::CUnicodeString& wrong);

private:
    HMODULE library = nullptr;
    LPMAPILOGON logon = nullptr;
    LPMAPILOGOFF logoff = nullptr;
    LPMAPISENDMAIL sendMail = nullptr;
    LPMAPIKEPTMESSAGE keptMessageOf = nullptr;
    OxObj::CUnicodeString keptMessage;
    LHANDLE session = 0;
    HWND parent = nullptr;
    bool raiseErrors;
};
