// Messages and errors known by name. A message keeps no text of its own: its
// text is asked for at every use (from the resource modules, through the text
// provider), so a change of the interface language changes every text at once.
// A message nobody carries shows its name followed by its parameters.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

namespace OxObj {

class CMessage {
public:
    // name points to static text and is not copied; fallbackText (may be
    // null) is the built-in text used when the library is not initialised or
    // no resource module carries the name. The object joins the process-wide
    // list of message objects until it is destroyed.
    CMessage(const WCHAR* name, int parameterCount, const WCHAR* fallbackText = nullptr);
    ~CMessage();
    CMessage(const CMessage&) = delete;
    CMessage& operator=(const CMessage&) = delete;

    const WCHAR* GetName() const { return name; }
    int GetParameterCount() const { return parameterCount; }
    const WCHAR* GetFallbackText() const { return fallbackText; }

    // Whether a resource module carries the name.
    bool HasText() const;
    // The carried text, else the fallback text, else the name.
    CUnicodeString UnicodeStr() const;
    // The same in the interface language of that number (0-127), whether it
    // is the current language or not.
    CUnicodeString UnicodeStr(int language) const;
    // The text with the parameters substituted; without a carried text or a
    // fallback, the name followed by each parameter, each after one space.
    CUnicodeString SubstParam(const CUnicodeString& p0) const;
    CUnicodeString SubstParam(const CUnicodeString& p0, const CUnicodeString& p1) const;
    CUnicodeString SubstParam(const CUnicodeString& p0, const CUnicodeString& p1, const CUnicodeString& p2) const;
    CUnicodeString SubstParam(const CUnicodeString* parameters, int count) const;
    // The same with up to three parameters, trailing empty ones left out.
    CUnicodeString GetText(const CUnicodeString& p0 = {}, const CUnicodeString& p1 = {},
                           const CUnicodeString& p2 = {}) const;

    // The process-wide list, newest first (walk it under LockMessages).
    static const CMessage* First();
    const CMessage* Next() const { return next; }

private:
    const WCHAR* name;
    CMessage* next;
    CMessage* previous;
    int parameterCount;
    const WCHAR* fallbackText;
};

// A message used as a user-visible error (GenerateCheck, CCheckException).
class CError {
public:
    CError(const WCHAR* name, int parameterCount, const WCHAR* fallbackText = nullptr)
        : message(name, parameterCount, fallbackText) {}
    CError(const CError&) = delete;
    CError& operator=(const CError&) = delete;

    const CMessage& GetMessageW() const { return message; }
    const WCHAR* GetName() const { return message.GetName(); }
    CUnicodeString GetText(const CUnicodeString& p0 = {}, const CUnicodeString& p1 = {},
                           const CUnicodeString& p2 = {}) const {
        return message.GetText(p0, p1, p2);
    }

private:
    CMessage message;
};

// The messages lock guards the process-wide list of message objects.
void LockMessages();
void UnlockMessages();

// The names of the process's message objects that no resource module
// carries, sorted by code units, once each (appended to names).
void GetMissingMessages(CArray<CUnicodeString>& names);
// The names the resource modules carry that no message object uses, sorted,
// once each (appended to names).
void GetUnusedMessages(CArray<CUnicodeString>& names);
// Writes the missing-messages file: the missing names, then, when there are
// unused ones, the line "********** Unused messages ********" and those names;
// UTF-16 LE with a byte-order mark, lines joined by CR LF. The file is
// replaced. Throws CFileException when it cannot be written.
void SaveUndefinedMessages(const CUnicodeString& path);
// The path of the missing-messages file: the executable's path with its
// extension replaced by ".txt".
CUnicodeString UndefinedMessagesFilePath();

// Finds the text a resource module carries for a message; false when none
// does. Normally the resource base answers; a provider installed here answers
// in its place (tests fix texts this way).
using TMessageTextProvider = bool (*)(const CMessage& message, CUnicodeString& text);
// Installs a provider (null: the resource base answers again); returns the previous one.
TMessageTextProvider SetMessageTextProvider(TMessageTextProvider provider);
// The carried text of a message through the provider.
bool FindMessageText(const CMessage& message, CUnicodeString& text);

// Message objects of the library itself.
extern const CError ERR_CANT_LOAD_DLL;
extern const CError ERR_RATIONAL_OVERFLOW;
extern const CError ERR_DIVIDE_ZERO;
extern const CError ERR_CREATE_TEMP_FILE;
extern const CError ERR_CANT_WRITE_TO_SETUP;
extern const CError ERR_CANT_WRITE_TO_REGISTRY;
extern const CError ERR_NO_TLS;
extern const CError ERR_BAD_TEXT_FILE;
extern const CError ERR_BAD_ARCHIVE;
extern const CError ERR_BAD_ARCHIVE_VERSION;
extern const CError ERR_CANT_LOAD_RESOURCE;
extern const CError ERR_NO_GDI_RESOURCE;
extern const CError ERR_BAD_INI_FILE;
extern const CMessage CURRENT_LANGUAGE_NAME;
extern const CMessage MSG_MEMORY_FILE;
extern const CMessage MSG_ASSERT;
extern const CMessage MSG_ASSERTLASTERROR;
extern const CMessage MSG_PRESUME;
extern const CMessage MSG_PRESUMELASTERROR;
extern const CMessage MSG_INTERNAL_ERROR;
extern const CMessage MSG_INTERNAL_ERROR_WITH_CODE;
extern const CMessage ERR_UNKNOWN_LAST_ERROR_TEXT;
extern const CMessage ERR_UNKNOWN_COM_ERROR;
extern const CMessage ERR_UNCAUGHT_INTERNAL_ERROR;
extern const CMessage ERR_FILE_GENERIC;
extern const CMessage ERR_FILE_NOT_FOUND;
extern const CMessage ERR_FILE_BAD_PATH;
extern const CMessage ERR_FILE_TOO_MANY_OPEN_FILES;
extern const CMessage ERR_FILE_ACCESS_DENIED;
extern const CMessage ERR_FILE_INVALID_FILE;
extern const CMessage ERR_FILE_REMOVE_CURRENT_DIR;
extern const CMessage ERR_FILE_DIRECTORY_FULL;
extern const CMessage ERR_FILE_BAD_SEEK;
extern const CMessage ERR_FILE_HARD_IO;
extern const CMessage ERR_FILE_SHARING_VIOLATION;
extern const CMessage ERR_FILE_LOCK_VIOLATION;
extern const CMessage ERR_FILE_DISK_FULL;
extern const CMessage ERR_FILE_END_OF_FILE;
extern const CMessage ERR_FILE_ALREADY_EXISTS;

} // namespace OxObj
