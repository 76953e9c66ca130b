// Simple MAPI as the module "MAPI32" offers it: MAPILogon, MAPISendMail and
// MAPILogoff, found by name in the loaded module. Texts are UTF-8 (the
// records keep the platform's char fields, but nothing is converted to a
// narrower character set, so every name survives).
//
// MAPISendMail writes the message as an RFC 5322 file (UTF-8 headers as
// encoded words, the note as UTF-8 text, each attachment in base64 with its
// display name) and hands it on: to the program named by the environment
// variable CALVEX_SENDMAIL ("sendmail -t -i" reads it from its input) when
// that is set, otherwise to the desktop's composer through xdg-email (the
// subject, note, recipients and attachments as its arguments), then to the
// mail server's sendmail. A sendmail road needs a recipient: a message
// without one is not handed to it (MAPI_E_UNKNOWN_RECIPIENT). A message that
// no road took is kept as an .eml file in the documents folder; the module's
// extra entry point MAPIKeptMessage names it. Programs are started with an
// argument vector, never through a command interpreter.
#pragma once

#include <cstdint>

using LHANDLE = std::uintptr_t;
using FLAGS = unsigned long;

constexpr unsigned long SUCCESS_SUCCESS = 0;
constexpr unsigned long MAPI_USER_ABORT = 1;
constexpr unsigned long MAPI_E_FAILURE = 2;
constexpr unsigned long MAPI_E_LOGIN_FAILURE = 3;
constexpr unsigned long MAPI_E_ATTACHMENT_NOT_FOUND = 11;
constexpr unsigned long MAPI_E_UNKNOWN_RECIPIENT = 14;
constexpr unsigned long MAPI_E_INVALID_MESSAGE = 17;
constexpr unsigned long MAPI_E_INVALID_RECIPS = 25;

constexpr FLAGS MAPI_LOGON_UI = 0x1;
constexpr FLAGS MAPI_DIALOG = 0x8;

constexpr unsigned long MAPI_ORIG = 0;
constexpr unsigned long MAPI_TO = 1;

struct MapiRecipDesc {
    unsigned long ulReserved;
    unsigned long ulRecipClass;
    char* lpszName;
    char* lpszAddress;
    unsigned long ulEIDSize;
    void* lpEntryID;
};

struct MapiFileDesc {
    unsigned long ulReserved;
    unsigned long flFlags;
    unsigned long nPosition;
    char* lpszPathName;
    char* lpszFileName;
    void* lpFileType;
};

struct MapiMessage {
    unsigned long ulReserved;
    char* lpszSubject;
    char* lpszNoteText;
    char* lpszMessageType;
    char* lpszDateReceived;
    char* lpszConversationID;
    FLAGS flFlags;
    MapiRecipDesc* lpOriginator;
    unsigned long nRecipCount;
    MapiRecipDesc* lpRecips;
    unsigned long nFileCount;
    MapiFileDesc* lpFiles;
};

using LPMAPILOGON = unsigned long (*)(std::uintptr_t uiParam, char* profileName, char* password, FLAGS flags,
                                      unsigned long reserved, LHANDLE* session);
using LPMAPILOGOFF = unsigned long (*)(LHANDLE session, std::uintptr_t uiParam, FLAGS flags, unsigned long reserved);
using LPMAPISENDMAIL = unsigned long (*)(LHANDLE session, std::uintptr_t uiParam, MapiMessage* message, FLAGS flags,
                                         unsigned long reserved);
// The path of the .eml file that the last failed MAPISendMail of the calling
// thread kept, empty when it kept none; valid until the next sending.
using LPMAPIKEPTMESSAGE = const char* (*)();
