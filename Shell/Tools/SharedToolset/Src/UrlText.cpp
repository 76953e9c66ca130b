// Escaping texts for web addresses and joining query parts.
#include "SharedToolset/UrlText.h"

#include "OxObj/Exception.h"
#include "Shell/ShellExecute.h"
#include "Tesk/WinUser.h"
#include "Win/Errors.h"

using OxObj::CUnicodeString;

namespace {

// Only ASCII letters and digits pass. Even "-", "_", "." and "~" are escaped, so "a-b" becomes
// "a%2Db".
bool IsPlainUrlCharacter(WCHAR c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

CUnicodeString TrimAmpersands(const CUnicodeString& text, bool trailing) {
    CUnicodeString result = text;
    if (trailing) {
        while (!result.IsEmpty() && result.Last() == u'&') {
            result.StrDel(result.Length() - 1, 1);
        }
    } else {
        while (!result.IsEmpty() && result.First() == u'&') {
            result.StrDel(0, 1);
        }
    }
    return result;
}

} // namespace

void AppendChar(CUnicodeString& text, WCHAR c) { text += c; }

// Turns each remaining character into its UTF-8 bytes, written as percent signs with two hex
// digits: a space gives "%20", U+00E9 gives "%C3%A9".
CUnicodeString EscapeUrlText(const CUnicodeString& text) {
    CUnicodeString result;
    for (int i = 0; i < text.Length(); i++) {
        WCHAR c = text[i];
        if (IsPlainUrlCharacter(c)) {
            AppendChar(result, c);
            continue;
        }
        // A surrogate pair is one character: both units go to UTF-8 together.
        int units = (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.Length()) ? 2 : 1;
        std::string bytes = text.Mid(i, units).ToUtf8();
        // Skips the second unit of a pair, which has already been converted; the loop's own
        // increment covers the first.
        i += units - 1;
        // Unsigned bytes keep values from 0x80 up from being sign-extended, which would print more
        // than two digits.
        for (unsigned char byte : bytes) {
            result += CUnicodeString::Format(u"%c%02X", u'%', static_cast<unsigned>(byte));
        }
    }
    return result;
}

// Puts exactly one ampersand at the seam: "a=1&&" and "&b=2" give "a=1&b=2". If either side is
// empty after trimming, no ampersand is added.
CUnicodeString JoinQuery(const CUnicodeString& first, const CUnicodeString& second) {
    CUnicodeString left = TrimAmpersands(first, true);
    CUnicodeString right = TrimAmpersands(second, false);
    if (left.IsEmpty() || right.IsEmpty()) {
        return left + right;
    }
    return left + u"&" + right;
}

// "page" and "a=1" give "page?a=1"; adding "b=2" to that gives "page?a=1&b=2". An empty address
// returns the query as it is, without a question mark.
CUnicodeString AddQuery(const CUnicodeString& address, const CUnicodeString& query) {
    if (address.IsEmpty()) {
        return query;
    }
    if (query.IsEmpty()) {
        return address;
    }
    int mark = address.ReverseFind(u'?');
    if (mark < 0) {
        return address + u"?" + JoinQuery(CUnicodeString(), query);
    }
    // A question mark at the very end already opens the query, so an ampersand must not follow it.
    if (mark == address.Length() - 1) {
        return address + JoinQuery(CUnicodeString(), query);
    }
    return JoinQuery(address, query);
}

// Nothing is escaped here; a name or value containing "&" or "=" has to go through EscapeUrlText
// beforehand.
CUnicodeString MakeParameter(const CUnicodeString& name, const CUnicodeString& value) { return name + u"=" + value; }

CUnicodeString AddParameter(const CUnicodeString& address, const CUnicodeString& name, const CUnicodeString& value) {
    return AddQuery(address, MakeParameter(name, value));
}

bool ShellOpen(const CUnicodeString& fileOrAddress) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // The shell shows no error box of its own, so failures are reported below. NOASYNC makes the
    // call finish its work before returning, for threads that may end soon after.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpFile = fileOrAddress.Ptr();
    info.lpDirectory = u".";
    info.nShow = SW_SHOW;
    if (ShellExecuteExW(&info)) {
        return true;
    }
    // Read at once, before another system call can overwrite it.
    DWORD code = GetLastError();
    if (code == ERROR_NOT_ENOUGH_MEMORY) {
        OxObj::ThrowMemoryException();
    }
    OxObj::GenerateCheckLastError(code);
    return false;
}
