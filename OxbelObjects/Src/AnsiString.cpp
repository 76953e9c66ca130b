// CString: 8-bit text with the shared copy-on-write body.

#include "OxObj/AnsiString.h"

#include <cstring>

#include "OxObj/Exception.h"
#include "OxObj/Memory.h"
#include "StringBody.h"
#include "Win/Threads.h"
#include "Win/CodePages.h"

namespace OxObj {

namespace {

// The empty body is recognised by its address. SetLength and Empty never write to it, since a
// write would show in every string that shares it.
CStringBody emptyAnsiBody = {2, 0, 1, {0}};

// Conversion flags of wide text to a code page.
constexpr DWORD compositeAndSeparate = WC_COMPOSITECHECK | WC_SEPCHARS;                      // 0x220
constexpr DWORD compositeSeparateDefault = WC_COMPOSITECHECK | WC_SEPCHARS | WC_DEFAULTCHAR; // 0x260
constexpr UINT japaneseCodePage = 932;

using Bodies = CStringBodies<CStringBody, StringBodyOverhead>;

// Maps only A to Z ('A' 65 becomes 97); every other value, bytes above 127 included, comes back
// unchanged.
int ToLowerAscii(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

} // namespace

CStringBody* CString::EmptyBody() { return Bodies::Share(emptyAnsiBody); }

CStringBody* CString::NewBody(int capacity) { return Bodies::New(capacity); }

void CString::ReleaseBody(CStringBody* body) { Bodies::Release(body, &emptyAnsiBody); }

void CString::SetBody(CStringBody* newBody) { Bodies::Replace(body, newBody, &emptyAnsiBody); }

CString::CString() : body(EmptyBody()) {}

CString::CString(const char* text) : body(EmptyBody()) {
    Assign(text, text != nullptr ? static_cast<int>(std::strlen(text)) : 0);
}

// The text ends at count or at its first 0 byte, whichever comes first: "ab\0cd" with count 5
// gives "ab". Null text or a count below 1 gives the empty string.
CString::CString(const char* text, int count) : body(EmptyBody()) {
    int length = 0;
    while (text != nullptr && length < count && text[length] != 0) {
        length++;
    }
    Assign(text, length);
}

// Converts in two passes, the first to measure and the second to write into a body of that size.
// Null or empty text and a failed conversion leave the empty body set by the initialiser.
CString::CString(const WCHAR* text, UINT codePage) : body(EmptyBody()) {
    int length = 0;
    while (text != nullptr && text[length] != 0) {
        length++;
    }
    if (length == 0) {
        return;
    }
    // UTF-8 gets no flags because WideCharToMultiByte rejects the composite flags for that code
    // page.
    DWORD flags = codePage == CP_UTF8 ? 0 : compositeSeparateDefault;
    if (codePage == japaneseCodePage) {
        flags = compositeAndSeparate;
    }
    int size = WideCharToMultiByte(codePage, flags, text, length, nullptr, 0, nullptr, nullptr);
    // The retry changes flags itself, so the second pass below converts with the same flags that
    // gave the measured size.
    if (size == 0 && codePage == japaneseCodePage) {
        flags = compositeSeparateDefault;
        size = WideCharToMultiByte(codePage, flags, text, length, nullptr, 0, nullptr, nullptr);
    }
    if (size <= 0) {
        return;
    }
    CStringBody* converted = NewBody(size);
    int written = WideCharToMultiByte(codePage, flags, text, length, converted->text, size, nullptr, nullptr);
    if (written <= 0) {
        // The new body does not belong to this string yet, so each early exit from here on must
        // release it.
        ReleaseBody(converted);
        return;
    }
    // The length was passed without the terminator, so the conversion writes none and it is added
    // here.
    converted->text[written] = 0;
    // Counting again ends the string at the first 0 byte of the result, so Length agrees with what
    // the C string functions see.
    converted->length = static_cast<int>(std::strlen(converted->text));
    if (converted->length == 0) {
        ReleaseBody(converted);
        return;
    }
    SetBody(converted);
}

CString::CString(const CString& other) : body(other.body) { InterlockedIncrement(&body->refCount); }

// The source takes the empty body, so it stays usable and its destructor still has a body to
// release.
CString::CString(CString&& other) noexcept : body(other.body) { other.body = EmptyBody(); }

CString::~CString() { ReleaseBody(body); }

// The count is raised before the old body is given up. In a self-assignment with count 1 it goes
// to 2 and back to 1; the other order could free the body still in use.
CString& CString::operator=(const CString& other) {
    InterlockedIncrement(&other.body->refCount);
    SetBody(other.body);
    return *this;
}

// Swaps the two bodies, so the former text lives on in other until that string changes or is
// destroyed. Moving a string to itself changes nothing.
CString& CString::operator=(CString&& other) noexcept {
    CStringBody* mine = body;
    body = other.body;
    other.body = mine;
    return *this;
}

CString& CString::operator=(const char* text) {
    Assign(text, text != nullptr ? static_cast<int>(std::strlen(text)) : 0);
    return *this;
}

void CString::Assign(const char* text, int length) { Bodies::Assign(body, text, length, emptyAnsiBody); }

int CString::Compare(const char* text) const {
    int result = std::strcmp(body->text, text != nullptr ? text : "");
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// Bytes are compared as unsigned, so those above 127 sort after ASCII. A text that ends first is
// the smaller: "ab" against "ABC" meets 0 against 'c' and gives -1. Null counts as empty.
int CString::CompareNoCase(const char* text) const {
    const char* a = body->text;
    const char* b = text != nullptr ? text : "";
    for (;; a++, b++) {
        int x = ToLowerAscii(static_cast<unsigned char>(*a));
        int y = ToLowerAscii(static_cast<unsigned char>(*b));
        if (x != y) {
            return x < y ? -1 : 1;
        }
        if (x == 0) {
            return 0;
        }
    }
}

// A negative start counts as 0; a start at or past the end finds nothing.
int CString::Find(char c, int start) const {
    for (int i = start < 0 ? 0 : start; i < body->length; i++) {
        if (body->text[i] == c) {
            return i;
        }
    }
    return -1;
}

// After writing through the returned pointer the caller sets the new length with SetLength, as the
// += operators do.
char* CString::GetBuffer(int n) {
    if (n < 0) {
        OX_INTERNAL_ERROR();
        n = 0;
    }
    return Bodies::Writable(body, n, &emptyAnsiBody);
}

// Accepts 0 up to the capacity of an unshared body. A shared body is refused because the new
// length would show in the other strings too; the static empty body accepts only 0 and is not
// written.
void CString::SetLength(int n) {
    if (body == &emptyAnsiBody) {
        if (n != 0) {
            OX_INTERNAL_ERROR();
        }
        return;
    }
    if (n < 0 || n > body->allocated - StringBodyOverhead || body->refCount > 1) {
        OX_INTERNAL_ERROR();
        return;
    }
    body->length = n;
    body->text[n] = 0;
}

// The scan for the 0 byte stops at the capacity, so it stays inside the block even if the writer
// left no terminator.
void CString::SetLength() {
    if (body == &emptyAnsiBody) {
        return;
    }
    int capacity = body->allocated - StringBodyOverhead;
    int n = 0;
    while (n < capacity && body->text[n] != 0) {
        n++;
    }
    SetLength(n);
}

// For s += s with "ab", the copy keeps the old body alive while GetBuffer(4) provides a separate
// one; two bytes then go to offset 2 and the length becomes 4.
CString& CString::operator+=(const CString& text) {
    if (text.IsEmpty()) {
        return *this;
    }
    CString copy(text); // the text may be this string
    int length = body->length;
    char* buffer = GetBuffer(length + copy.Length());
    std::memcpy(buffer + length, copy.Ptr(), copy.Length());
    SetLength(length + copy.Length());
    return *this;
}

// The temporary copies the text first, so a pointer into this string's own buffer remains usable.
// Null adds nothing.
CString& CString::operator+=(const char* text) { return *this += CString(text); }

// A 0 is ignored because it would end the text early for the functions that look for the
// terminator.
CString& CString::operator+=(char c) {
    if (c == 0) {
        return *this;
    }
    int length = body->length;
    char* buffer = GetBuffer(length + 1);
    buffer[length] = c;
    SetLength(length + 1);
    return *this;
}

void CString::Empty() {
    if (body->refCount == 1 && body != &emptyAnsiBody) {
        body->length = 0;
        body->text[0] = 0;
    } else {
        SetBody(EmptyBody());
    }
}

CUnicodeString CString::CreateUnicodeString(UINT codePage) const { return CUnicodeString(body->text, codePage); }

// Division yields the lowest digit first, so the digits are collected backwards and then reversed:
// 26 in radix 16 gives 'a', then '1', and so "1a". The loop runs at least once, so 0 gives "0".
// Radix 2 needs the most room, 32 digits.
CString CString::Str(int value, int radix) {
    if (radix < 2 || radix > 36) {
        OX_INTERNAL_ERROR();
        return CString();
    }
    const char* alphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
    char reversed[40];
    int count = 0;
    unsigned magnitude = static_cast<unsigned>(value);
    do {
        reversed[count++] = alphabet[magnitude % static_cast<unsigned>(radix)];
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude != 0);
    char digits[40];
    for (int i = 0; i < count; i++) {
        digits[i] = reversed[count - 1 - i];
    }
    return CString(digits, count);
}

// Returns a body that operator+ hands straight to a new CString. A part of length 0 is not copied,
// so its pointer is not read.
CStringBody* CString::concatStr(const char* text1, int length1, const char* text2, int length2) {
    if (length1 + length2 <= 0) {
        return EmptyBody();
    }
    CStringBody* joined = NewBody(length1 + length2);
    if (length1 > 0) {
        std::memcpy(joined->text, text1, length1);
    }
    if (length2 > 0) {
        std::memcpy(joined->text + length1, text2, length2);
    }
    joined->length = length1 + length2;
    joined->text[joined->length] = 0;
    return joined;
}

CString operator+(const CString& a, const CString& b) {
    return CString(CString::concatStr(a.Ptr(), a.Length(), b.Ptr(), b.Length()));
}

bool operator==(const CString& a, const CString& b) { return a.Length() == b.Length() && a.Compare(b.Ptr()) == 0; }

bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }

bool operator!=(const CString& a, const CString& b) { return !(a == b); }

} // namespace OxObj
