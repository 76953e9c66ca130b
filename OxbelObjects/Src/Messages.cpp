// Messages known by name and the message objects of the library.
#include "OxObj/Messages.h"

#include <atomic>

namespace OxObj {

namespace {

constinit std::atomic<TMessageTextProvider> messageTextProvider{nullptr};

// The name followed by each parameter, each after one space.
CUnicodeString NameWithParameters(const WCHAR* name, const CUnicodeString* parameters, int count)
{
    CUnicodeString text(name);
    for (int i = 0; i < count; i++) {
        text += u' ';
        text += parameters[i];
    }
    return text;
}

} // namespace

TMessageTextProvider SetMessageTextProvider(TMessageTextProvider provider)
{
    return messageTextProvider.exchange(provider);
}

bool FindMessageText(const CMessage& message, CUnicodeString& text)
{
    TMessageTextProvider provider = messageTextProvider.load();
    return provider && provider(message, text);
}

bool CMessage::HasText() const
{
    CUnicodeString text;
    return FindMessageText(*this, text);
}

CUnicodeString CMessage::UnicodeStr() const
{
    CUnicodeString text;
    if (FindMessageText(*this, text))
        return text;
    if (fallbackText)
        return CUnicodeString(fallbackText);
    return CUnicodeString(name);
}

CUnicodeString CMessage::SubstParam(const CUnicodeString* parameters, int count) const
{
    CUnicodeString text;
    if (FindMessageText(*this, text))
        return CUnicodeString::SubstParam(text, parameters, count);
    if (fallbackText)
        return CUnicodeString::SubstParam(fallbackText, parameters, count);
    return NameWithParameters(name, parameters, count);
}

CUnicodeString CMessage::SubstParam(const CUnicodeString& p0) const
{
    return SubstParam(&p0, 1);
}

CUnicodeString CMessage::SubstParam(const CUnicodeString& p0, const CUnicodeString& p1) const
{
    const CUnicodeString parameters[] = {p0, p1};
    return SubstParam(parameters, 2);
}

CUnicodeString CMessage::SubstParam(const CUnicodeString& p0, const CUnicodeString& p1, const CUnicodeString& p2) const
{
    const CUnicodeString parameters[] = {p0, p1, p2};
    return SubstParam(parameters, 3);
}

CUnicodeString CMessage::GetText(const CUnicodeString& p0, const CUnicodeString& p1, const CUnicodeString& p2) const
{
    const CUnicodeString parameters[] = {p0, p1, p2};
    int count = 3;
    while (count > 0 && parameters[count - 1].IsEmpty())
        count--;
    return SubstParam(parameters, count);
}

constinit const CError ERR_CANT_LOAD_DLL(u"ERR_CANT_LOAD_DLL", 1);
constinit const CError ERR_RATIONAL_OVERFLOW(u"ERR_RATIONAL_OVERFLOW", 0);
constinit const CError ERR_DIVIDE_ZERO(u"ERR_DIVIDE_ZERO", 0);

constinit const CMessage MSG_INTERNAL_ERROR(u"MSG_INTERNAL_ERROR", 2, u"Internal Program Error:\n%0, %1.");
constinit const CMessage MSG_INTERNAL_ERROR_WITH_CODE(u"MSG_INTERNAL_ERROR_WITH_CODE", 3,
    u"Internal Program Error:\n%0, %1.\nError code: %2");
constinit const CMessage MSG_ASSERT(u"MSG_ASSERT", 4, u"Internal Program Error:\nAssertion failed: (%0)\n%2, %3.\n(%1).");
constinit const CMessage MSG_PRESUME(u"MSG_PRESUME", 4,
    u"Internal Program Error:\nPresumption failed: (%0)\n%2, %3.\n(%1).");
constinit const CMessage MSG_ASSERTLASTERROR(u"MSG_ASSERTLASTERROR", 5,
    u"Internal Program Error:\nAssertion failed: (%0)\n%2, %3.\n(%1).\nError code: %4 - %5");
constinit const CMessage MSG_PRESUMELASTERROR(u"MSG_PRESUMELASTERROR", 5,
    u"Internal Program Error:\nPresumption failed: (%0)\n%2, %3.\n(%1).\nError code: %4 - %5");
constinit const CMessage ERR_UNKNOWN_LAST_ERROR_TEXT(u"ERR_UNKNOWN_LAST_ERROR_TEXT", 1);
constinit const CMessage ERR_UNKNOWN_COM_ERROR(u"ERR_UNKNOWN_COM_ERROR", 0);
constinit const CMessage ERR_UNCAUGHT_INTERNAL_ERROR(u"ERR_UNCAUGHT_INTERNAL_ERROR", 0);
constinit const CMessage ERR_FILE_GENERIC(u"ERR_FILE_GENERIC", 0);
constinit const CMessage ERR_FILE_NOT_FOUND(u"ERR_FILE_NOT_FOUND", 0);
constinit const CMessage ERR_FILE_BAD_PATH(u"ERR_FILE_BAD_PATH", 0);
constinit const CMessage ERR_FILE_TOO_MANY_OPEN_FILES(u"ERR_FILE_TOO_MANY_OPEN_FILES", 0);
constinit const CMessage ERR_FILE_ACCESS_DENIED(u"ERR_FILE_ACCESS_DENIED", 0);
constinit const CMessage ERR_FILE_INVALID_FILE(u"ERR_FILE_INVALID_FILE", 0);
constinit const CMessage ERR_FILE_REMOVE_CURRENT_DIR(u"ERR_FILE_REMOVE_CURRENT_DIR", 0);
constinit const CMessage ERR_FILE_DIRECTORY_FULL(u"ERR_FILE_DIRECTORY_FULL", 0);
constinit const CMessage ERR_FILE_BAD_SEEK(u"ERR_FILE_BAD_SEEK", 0);
constinit const CMessage ERR_FILE_HARD_IO(u"ERR_FILE_HARD_IO", 0);
constinit const CMessage ERR_FILE_SHARING_VIOLATION(u"ERR_FILE_SHARING_VIOLATION", 0);
constinit const CMessage ERR_FILE_LOCK_VIOLATION(u"ERR_FILE_LOCK_VIOLATION", 0);
constinit const CMessage ERR_FILE_DISK_FULL(u"ERR_FILE_DISK_FULL", 0);
constinit const CMessage ERR_FILE_END_OF_FILE(u"ERR_FILE_END_OF_FILE", 0);
constinit const CMessage ERR_FILE_ALREADY_EXISTS(u"ERR_FILE_ALREADY_EXISTS", 0);

} // namespace OxObj
