/*
 * Sends one message per call through a Simple MAPI module that lies beside the program. SendFiles
 * turns a request into UTF-8 buffers and the C structures that point into them, then hands the
 * message to SendMail. SendMail loads the module, logs on, sends and unloads again, so the library
 * handle, the entry points and the session are live only while it runs. UnloadMapi undoes all of
 * that and may be called in any state. The kept-message text is the one result that outlasts the
 * unloading.
 */
#include "Base/Support/MAPISupport.h"

#include <sys/stat.h>

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "Base/Application/StartupMessages.h"
#include "Base/Application/RegisteredNames.h"
#include "Win/ModuleFiles.h"

namespace {

// The extension is cut at the last dot, because Win::ModuleFileName is given the bare name; a name
// without a dot goes in whole.
std::string MapiModulePath() {
    std::string name = OxObj::CUnicodeString(MapiLibraryName).ToUtf8();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name = name.substr(0, dot);
    }
    return Win::GetProgramFolder() + "/" + Win::ModuleFileName(name);
}

// Characters that an address in a mail header cannot hold as they stand.
const WCHAR* const addressSpecials = u"()<>[]:;,\\\"";

// The first test covers a missing "@" (-1), a leading one (0), a trailing one and a second one.
// For "a@b", at is 1, the last index is 2 and no other "@" follows, so the text passes on to the
// character check. A form such as "Ann <a@b>" fails there on its blank and its brackets.
bool IsAddress(const OxObj::CUnicodeString& text) {
    const int at = text.Find(u'@');
    if (at <= 0 || at == text.Length() - 1 || text.Find(u'@', at + 1) >= 0) {
        return false;
    }
    for (int i = 0; i < text.Length(); i++) {
        const WCHAR c = text[i];
        if (c <= u' ' || c == 0x7F || OxObj::CUnicodeString(addressSpecials).Find(c) >= 0) {
            return false;
        }
    }
    return true;
}

} // namespace

bool CMAPISupport::SplitAddresses(const OxObj::CUnicodeString& list, OxObj::CArray<OxObj::CUnicodeString>& addresses,
                                  OxObj::CUnicodeString& wrong) {
    addresses.Empty();
    int start = 0;
    // The bound includes the length itself, so the piece after a trailing separator is visited
    // too. For "a@b," the second round starts at 4, finds an empty entry and skips it; start then
    // becomes 5 and the loop ends. An empty list gives true with no addresses.
    while (start <= list.Length()) {
        int end = list.CharPos(u",;", start);
        if (end < 0) {
            end = list.Length();
        }
        OxObj::CUnicodeString entry = list.Mid(start, end - start);
        entry.Trim();
        if (!entry.IsEmpty()) {
            if (!IsAddress(entry)) {
                wrong = entry;
                // A refused list leaves no addresses behind, not even the good ones before the
                // wrong entry.
                addresses.Empty();
                return false;
            }
            addresses.Add(entry);
        }
        start = end + 1;
    }
    return true;
}

bool CMAPISupport::IsMapiAvailable() {
    struct stat info {};
    return stat(MapiModulePath().c_str(), &info) == 0;
}

void CMAPISupport::LoadMapi() {
    if (!IsMapiAvailable()) {
        OxObj::GenerateCheck(ERR_FAILED_MAPI_SEND);
    }
    // A module that is already loaded keeps its entry points and its session.
    if (library != nullptr) {
        return;
    }
    library = Win::LoadLibraryPath(MapiModulePath());
    if (library == nullptr) {
        OxObj::GenerateCheck(ERR_FAILED_MAPI_LOAD);
    }
    logon = reinterpret_cast<LPMAPILOGON>(Win::GetProcAddress(library, "MAPILogon"));
    logoff = reinterpret_cast<LPMAPILOGOFF>(Win::GetProcAddress(library, "MAPILogoff"));
    sendMail = reinterpret_cast<LPMAPISENDMAIL>(Win::GetProcAddress(library, "MAPISendMail"));
    // Not every mail module keeps the messages it could not send.
    keptMessageOf = reinterpret_cast<LPMAPIKEPTMESSAGE>(Win::GetProcAddress(library, "MAPIKeptMessage"));
    if (logon == nullptr || logoff == nullptr || sendMail == nullptr) {
        // Unloading comes before the error: with library still set, the next call would return
        // early and leave a null entry point to be called.
        UnloadMapi();
        OxObj::GenerateCheck(ERR_INVALID_MAPI_DLL);
    }
}

// A second call returns at once, so the destructor has nothing left to do after SendMail has
// unloaded the module.
void CMAPISupport::UnloadMapi() {
    if (library == nullptr) {
        return;
    }
    // Logging off has to come before FreeLibrary, since logoff points into the module's code. The
    // pointers are cleared for the same reason.
    if (session != 0 && logoff != nullptr) {
        logoff(session, reinterpret_cast<std::uintptr_t>(parent), 0, 0);
    }
    session = 0;
    logon = nullptr;
    logoff = nullptr;
    sendMail = nullptr;
    keptMessageOf = nullptr;
    Win::FreeLibrary(library);
    library = nullptr;
}

int CMAPISupport::SendMail(MapiMessage& message, HWND parent_) {
    // The window is kept in a field because UnloadMapi needs it for the logoff call.
    parent = parent_;
    LoadMapi();
    unsigned long answer = MAPI_E_FAILURE;
    try {
        if (session == 0) {
            answer = logon(reinterpret_cast<std::uintptr_t>(parent), nullptr, nullptr, MAPI_LOGON_UI, 0, &session);
            if (answer != SUCCESS_SUCCESS) {
                // A failed logon must leave no session value: the send below and the logoff in
                // UnloadMapi both go by session being nonzero.
                session = 0;
            }
        }
        if (session != 0) {
            answer = sendMail(session, reinterpret_cast<std::uintptr_t>(parent), &message, MAPI_DIALOG, 0);
        }
        // The module has to be asked before UnloadMapi clears this entry point. After a success,
        // or without the entry point, the text becomes empty, so the path from an earlier failure
        // does not linger.
        const char* kept = keptMessageOf != nullptr && answer != SUCCESS_SUCCESS ? keptMessageOf() : nullptr;
        keptMessage = OxObj::CUnicodeString::FromUtf8(kept != nullptr ? kept : "");
    } catch (OxObj::CException*) {
        UnloadMapi();
        throw;
    }
    // The module is released before an error is raised below, so neither way out leaves it loaded.
    UnloadMapi();
    if (raiseErrors && answer != SUCCESS_SUCCESS) {
        OxObj::GenerateCheck(answer == MAPI_USER_ABORT ? ERR_EMAIL_USER_CANCELED : ERR_FAILED_MAPI_SEND);
    }
    switch (answer) {
    case SUCCESS_SUCCESS:
        return SR_Sent;
    case MAPI_USER_ABORT:
        return SR_Cancelled;
    case MAPI_E_UNKNOWN_RECIPIENT:
        return SR_NoRecipient;
    default:
        return SR_Failed;
    }
}

int CMAPISupport::SendFiles(const CMailRequest& request) {
    if (request.DisplayNames.Size() != request.Paths.Size()) {
        OX_INTERNAL_ERROR();
        return SR_Failed;
    }
    // The texts live until the call returns.
    std::string subject = request.Subject.ToUtf8();
    std::string note = request.NoteText.ToUtf8();
    std::string originatorAddress = request.OriginatorAddress.ToUtf8();
    OxObj::CArray<OxObj::CUnicodeString> addresses;
    OxObj::CUnicodeString wrong;
    if (!SplitAddresses(request.RecipientAddress, addresses, wrong)) {
        // Callers check what the user typed; a list that is no address list goes nowhere.
        if (raiseErrors) {
            OxObj::GenerateCheck(ERR_FAILED_MAPI_SEND);
        }
        return SR_Failed;
    }
    std::vector<std::string> recipientAddresses;
    for (int i = 0; i < addresses.Size(); i++) {
        recipientAddresses.push_back(addresses[i].ToUtf8());
    }
    // The name belongs to a recipient only when there is one.
    std::string recipientName = addresses.Size() == 1 ? request.RecipientName.ToUtf8() : std::string();
    // Both lists are filled completely before any pointer into them is taken; a later push_back
    // could move the strings and leave the structures pointing at old memory.
    std::vector<std::string> paths;
    std::vector<std::string> names;
    for (int i = 0; i < request.Paths.Size(); i++) {
        paths.push_back(request.Paths[i].ToUtf8());
        names.push_back(OxObj::FileSystem::GetNameExt(request.DisplayNames[i]).ToUtf8());
    }
    std::vector<MapiFileDesc> files(paths.size());
    for (size_t i = 0; i < paths.size(); i++) {
        // A position of -1 tells MAPI that the attachment has no particular place in the note
        // text.
        files[i] = MapiFileDesc{0, 0, static_cast<unsigned long>(-1), paths[i].data(), names[i].data(), nullptr};
    }
    MapiRecipDesc originator{0, MAPI_ORIG, nullptr, originatorAddress.data(), 0, nullptr};
    std::vector<MapiRecipDesc> recipients;
    for (std::string& address : recipientAddresses) {
        // All recipients share the one name buffer, which is empty unless there is exactly one
        // address.
        recipients.push_back(MapiRecipDesc{0, MAPI_TO, recipientName.data(), address.data(), 0, nullptr});
    }
    MapiMessage message{};
    // Empty parts are passed as null pointers rather than as empty texts or arrays.
    message.lpszSubject = subject.empty() ? nullptr : subject.data();
    message.lpszNoteText = note.empty() ? nullptr : note.data();
    message.lpOriginator = originatorAddress.empty() ? nullptr : &originator;
    message.nRecipCount = static_cast<unsigned long>(recipients.size());
    message.lpRecips = recipients.empty() ? nullptr : recipients.data();
    message.nFileCount = static_cast<unsigned long>(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();
    return SendMail(message, request.Parent);
}
