// Messages known by name and the message objects of the library.
#include "OxObj/Messages.h"

#include <atomic>
#include <mutex>
#include <string>

#include "OxObj/Exception.h"
#include "OxObj/Memory.h"
#include "OxObj/Module.h"
#include "OxObj/QuickSort.h"
#include "OxObj/ResourceInfo.h"
#include "ProcessWide.h"
#include "Win/Errors.h"
#include "Win/Files.h"
#include "Win/ModuleFiles.h"

namespace OxObj {

namespace {

constinit std::atomic<TMessageTextProvider> messageTextProvider{nullptr};
constinit CMessage* firstMessage = nullptr;

struct CMessagesLockTag;
std::recursive_mutex& MessagesLock() { return ProcessWideObject<std::recursive_mutex, CMessagesLockTag>(); }

// The name followed by each parameter, each after one space.
CUnicodeString NameWithParameters(const WCHAR* name, const CUnicodeString* parameters, int count) {
    CUnicodeString text(name);
    for (int i = 0; i < count; i++) {
        text += u' ';
        text += parameters[i];
    }
    return text;
}

// The text a message shows before parameters: the carried text; for a
// message with a built-in fallback only once the library is initialised.
bool CarriedText(const CMessage& message, CUnicodeString& text) {
    if (message.GetFallbackText() && !IsLibraryInitialized()) {
        return false;
    }
    return FindMessageText(message, text);
}

// The carried text in an interface language; a text provider answers for
// every language.
bool CarriedTextInLanguage(const CMessage& message, int language, CUnicodeString& text) {
    if (message.GetFallbackText() && !IsLibraryInitialized()) {
        return false;
    }
    if (TMessageTextProvider provider = messageTextProvider.load()) {
        return provider(message, text);
    }
    CMemoryManagerSwitcher defaultManager(nullptr);
    return GetResourceBase().FindMessageInLanguage(message.GetName(), language, text);
}

// What a message shows when no module carries it: its fallback text, else its name.
CUnicodeString StandInText(const CMessage& message) {
    return CUnicodeString(message.GetFallbackText() ? message.GetFallbackText() : message.GetName());
}

void SortUnique(CArray<CUnicodeString>& names) {
    QuickSort(names.Ptr(), names.Size());
    for (int i = names.Size() - 1; i > 0; i--) {
        if (names[i].Compare(names[i - 1].Ptr()) == 0) {
            names.DeleteAt(i);
        }
    }
}

} // namespace

void LockMessages() { MessagesLock().lock(); }

void UnlockMessages() { MessagesLock().unlock(); }

CMessage::CMessage(const WCHAR* name, int parameterCount, const WCHAR* fallbackText)
    : name(name), next(nullptr), previous(nullptr), parameterCount(parameterCount), fallbackText(fallbackText) {
    std::lock_guard<std::recursive_mutex> lock(MessagesLock());
    next = firstMessage;
    if (next) {
        next->previous = this;
    }
    firstMessage = this;
}

CMessage::~CMessage() {
    std::lock_guard<std::recursive_mutex> lock(MessagesLock());
    if (previous) {
        previous->next = next;
    } else if (firstMessage == this) {
        firstMessage = next;
    }
    if (next) {
        next->previous = previous;
    }
}

const CMessage* CMessage::First() { return firstMessage; }

TMessageTextProvider SetMessageTextProvider(TMessageTextProvider provider) {
    return messageTextProvider.exchange(provider);
}

bool FindMessageText(const CMessage& message, CUnicodeString& text) {
    if (TMessageTextProvider provider = messageTextProvider.load()) {
        return provider(message, text);
    }
    CMemoryManagerSwitcher defaultManager(nullptr);
    return GetResourceBase().FindMessage(message.GetName(), text);
}

bool CMessage::HasText() const {
    CUnicodeString text;
    return FindMessageText(*this, text);
}

CUnicodeString CMessage::UnicodeStr() const {
    CUnicodeString text;
    return CarriedText(*this, text) ? text : StandInText(*this);
}

CUnicodeString CMessage::UnicodeStr(int language) const {
    CUnicodeString text;
    return CarriedTextInLanguage(*this, language, text) ? text : StandInText(*this);
}

CUnicodeString CMessage::SubstParam(const CUnicodeString* parameters, int count) const {
    CUnicodeString text;
    if (CarriedText(*this, text)) {
        return CUnicodeString::SubstParam(text, parameters, count);
    }
    if (fallbackText) {
        return CUnicodeString::SubstParam(fallbackText, parameters, count);
    }
    return NameWithParameters(name, parameters, count);
}

void GetMissingMessages(CArray<CUnicodeString>& names) {
    CMemoryManagerSwitcher defaultManager(nullptr);
    CArray<CUnicodeString> missing;
    {
        std::lock_guard<std::recursive_mutex> lock(MessagesLock());
        for (const CMessage* message = firstMessage; message; message = message->Next()) {
            if (!message->HasText()) {
                missing.Add(CUnicodeString(message->GetName()));
            }
        }
        SortUnique(missing);
    }
    for (const CUnicodeString& name : missing) {
        names.Add(name);
    }
}

void GetUnusedMessages(CArray<CUnicodeString>& names) {
    CMemoryManagerSwitcher defaultManager(nullptr);
    CArray<CUnicodeString> carried;
    GetResourceBase().GetAllMessageNames(carried);
    SortUnique(carried);
    CArray<CUnicodeString> used;
    {
        std::lock_guard<std::recursive_mutex> lock(MessagesLock());
        for (const CMessage* message = firstMessage; message; message = message->Next()) {
            used.Add(CUnicodeString(message->GetName()));
        }
    }
    SortUnique(used);
    // A merge of the two sorted lists.
    int u = 0;
    for (const CUnicodeString& name : carried) {
        while (u < used.Size() && used[u].Compare(name.Ptr()) < 0) {
            u++;
        }
        if (u < used.Size() && used[u].Compare(name.Ptr()) == 0) {
            continue;
        }
        names.Add(name);
    }
}

CUnicodeString UndefinedMessagesFilePath() {
    std::string path = Win::GetModulePath(Win::GetExecutableModule());
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
        path.resize(dot);
    }
    return CUnicodeString::FromUtf8(path + ".txt");
}

void SaveUndefinedMessages(const CUnicodeString& path) {
    CArray<CUnicodeString> missing;
    CArray<CUnicodeString> unused;
    GetMissingMessages(missing);
    GetUnusedMessages(unused);
    CArray<CUnicodeString> lines(std::move(missing));
    if (!unused.IsEmpty()) {
        lines.Add(CUnicodeString(u"********** Unused messages ********"));
        for (const CUnicodeString& name : unused) {
            lines.Add(name);
        }
    }
    std::u16string text(1, u'\xFEFF');
    for (int i = 0; i < lines.Size(); i++) {
        if (i > 0) {
            text += u"\r\n";
        }
        text += lines[i].View();
    }
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    HANDLE file = CreateFileW(path.Ptr(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ThrowFileException(GetLastError(), path);
    }
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok || written != bytes.size()) {
        ThrowFileException(ok ? ERROR_DISK_FULL : error, path);
    }
}

CUnicodeString CMessage::SubstParam(const CUnicodeString& p0) const { return SubstParam(&p0, 1); }

CUnicodeString CMessage::SubstParam(const CUnicodeString& p0, const CUnicodeString& p1) const {
    const CUnicodeString parameters[] = {p0, p1};
    return SubstParam(parameters, 2);
}

CUnicodeString CMessage::SubstParam(const CUnicodeString& p0, const CUnicodeString& p1,
                                    const CUnicodeString& p2) const {
    const CUnicodeString parameters[] = {p0, p1, p2};
    return SubstParam(parameters, 3);
}

CUnicodeString CMessage::GetText(const CUnicodeString& p0, const CUnicodeString& p1, const CUnicodeString& p2) const {
    const CUnicodeString parameters[] = {p0, p1, p2};
    int count = 3;
    while (count > 0 && parameters[count - 1].IsEmpty()) {
        count--;
    }
    return SubstParam(parameters, count);
}

const CError ERR_CANT_LOAD_DLL(u"ERR_CANT_LOAD_DLL", 1);
const CError ERR_RATIONAL_OVERFLOW(u"ERR_RATIONAL_OVERFLOW", 0);
const CError ERR_DIVIDE_ZERO(u"ERR_DIVIDE_ZERO", 0);
const CError ERR_CREATE_TEMP_FILE(u"ERR_CREATE_TEMP_FILE", 0);
const CError ERR_CANT_WRITE_TO_SETUP(u"ERR_CANT_WRITE_TO_SETUP", 0);
const CError ERR_CANT_WRITE_TO_REGISTRY(u"ERR_CANT_WRITE_TO_REGISTRY", 0);
const CError ERR_NO_TLS(u"ERR_NO_TLS", 0);
const CError ERR_BAD_TEXT_FILE(u"ERR_BAD_TEXT_FILE", 0);
const CError ERR_BAD_ARCHIVE(u"ERR_BAD_ARCHIVE", 1);
const CError ERR_BAD_ARCHIVE_VERSION(u"ERR_BAD_ARCHIVE_VERSION", 1);
const CError ERR_CANT_LOAD_RESOURCE(u"ERR_CANT_LOAD_RESOURCE", 0);
const CError ERR_NO_GDI_RESOURCE(u"ERR_NO_GDI_RESOURCE", 0);
const CError ERR_BAD_INI_FILE(u"ERR_BAD_INI_FILE", 2);
const CMessage CURRENT_LANGUAGE_NAME(u"CURRENT_LANGUAGE_NAME", 0);
const CMessage MSG_MEMORY_FILE(u"MSG_MEMORY_FILE", 0);

const CMessage MSG_INTERNAL_ERROR(u"MSG_INTERNAL_ERROR", 2, u"Internal Program Error:\n%0, %1.");
const CMessage MSG_INTERNAL_ERROR_WITH_CODE(u"MSG_INTERNAL_ERROR_WITH_CODE", 3,
                                            u"Internal Program Error:\n%0, %1.\nError code: %2");
const CMessage MSG_ASSERT(u"MSG_ASSERT", 4, u"Internal Program Error:\nAssertion failed: (%0)\n%2, %3.\n(%1).");
const CMessage MSG_PRESUME(u"MSG_PRESUME", 4, u"Internal Program Error:\nPresumption failed: (%0)\n%2, %3.\n(%1).");
const CMessage
        MSG_ASSERTLASTERROR(u"MSG_ASSERTLASTERROR", 5,
                            u"Internal Program Error:\nAssertion failed: (%0)\n%2, %3.\n(%1).\nError code: %4 - %5");
const CMessage
        MSG_PRESUMELASTERROR(u"MSG_PRESUMELASTERROR", 5,
                             u"Internal Program Error:\nPresumption failed: (%0)\n%2, %3.\n(%1).\nError code: %4 - %5");
const CMessage ERR_UNKNOWN_LAST_ERROR_TEXT(u"ERR_UNKNOWN_LAST_ERROR_TEXT", 1);
const CMessage ERR_UNKNOWN_COM_ERROR(u"ERR_UNKNOWN_COM_ERROR", 0);
const CMessage ERR_UNCAUGHT_INTERNAL_ERROR(u"ERR_UNCAUGHT_INTERNAL_ERROR", 0);
const CMessage ERR_FILE_GENERIC(u"ERR_FILE_GENERIC", 0);
const CMessage ERR_FILE_NOT_FOUND(u"ERR_FILE_NOT_FOUND", 0);
const CMessage ERR_FILE_BAD_PATH(u"ERR_FILE_BAD_PATH", 0);
const CMessage ERR_FILE_TOO_MANY_OPEN_FILES(u"ERR_FILE_TOO_MANY_OPEN_FILES", 0);
const CMessage ERR_FILE_ACCESS_DENIED(u"ERR_FILE_ACCESS_DENIED", 0);
const CMessage ERR_FILE_INVALID_FILE(u"ERR_FILE_INVALID_FILE", 0);
const CMessage ERR_FILE_REMOVE_CURRENT_DIR(u"ERR_FILE_REMOVE_CURRENT_DIR", 0);
const CMessage ERR_FILE_DIRECTORY_FULL(u"ERR_FILE_DIRECTORY_FULL", 0);
const CMessage ERR_FILE_BAD_SEEK(u"ERR_FILE_BAD_SEEK", 0);
const CMessage ERR_FILE_HARD_IO(u"ERR_FILE_HARD_IO", 0);
const CMessage ERR_FILE_SHARING_VIOLATION(u"ERR_FILE_SHARING_VIOLATION", 0);
const CMessage ERR_FILE_LOCK_VIOLATION(u"ERR_FILE_LOCK_VIOLATION", 0);
const CMessage ERR_FILE_DISK_FULL(u"ERR_FILE_DISK_FULL", 0);
const CMessage ERR_FILE_END_OF_FILE(u"ERR_FILE_END_OF_FILE", 0);
const CMessage ERR_FILE_ALREADY_EXISTS(u"ERR_FILE_ALREADY_EXISTS", 0);

} // namespace OxObj
