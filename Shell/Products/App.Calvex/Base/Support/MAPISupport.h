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

// What a caller sends: attachments with their display names (one per path).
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
    enum TSendResult { SR_Sent = 0, SR_Cancelled = 1, SR_Failed = 2 };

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

private:
    HMODULE library = nullptr;
    LPMAPILOGON logon = nullptr;
    LPMAPILOGOFF logoff = nullptr;
    LPMAPISENDMAIL sendMail = nullptr;
    LHANDLE session = 0;
    HWND parent = nullptr;
    bool raiseErrors;
};
