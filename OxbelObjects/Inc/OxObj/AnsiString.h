// CString: 8-bit text in a code page, with the shared copy-on-write body of
// CUnicodeString (reference count, length in bytes, allocated bytes, the
// characters and a zero byte). Used where text leaves the program in a code
// page: the console in ANSI mode, the message log, 8-bit system calls.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

namespace OxObj {

struct CStringBody {
    volatile LONG refCount;
    int length;
    int allocated;
    char text[1];
};

// Bytes of a body beyond its text: the three header fields and the zero byte.
constexpr int StringBodyOverhead = 13;

class CString {
public:
    CString();
    CString(const char* text);
    CString(const char* text, int count);
    // Wide text converted to a code page (0 ANSI, 1 OEM, or the code page's
    // number); empty for empty text or a failed conversion.
    CString(const WCHAR* text, UINT codePage);
    CString(const CString& other);
    CString(CString&& other) noexcept;
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* text);

    int GetLength() const { return body->length; }
    int Length() const { return body->length; }
    bool IsEmpty() const { return body->length == 0; }
    const char* Ptr() const { return body->text; }
    operator const char*() const { return body->text; }
    char operator[](int index) const { return body->text[index]; }
    char GetAt(int index) const { return body->text[index]; }

    // Byte order: negative, 0 or positive.
    int Compare(const char* text) const;
    // ASCII letters compared without regard to case.
    int CompareNoCase(const char* text) const;
    int Find(char c, int start = 0) const;

    // Writable room for n bytes with a zero byte at n: the body is reallocated
    // when its block cannot hold n + 13 bytes, or copied when shared. Small
    // bodies (n + 13 <= 512) are sized exactly, larger ones grow by a fifth.
    char* GetBuffer(int n);
    // The length becomes n and a zero byte is written there.
    void SetLength(int n);
    // The length of the zero-terminated text in the buffer.
    void SetLength();

    CString& operator+=(const CString& text);
    CString& operator+=(const char* text);
    CString& operator+=(char c);
    void Empty();

    // The text converted to wide text from a code page.
    CUnicodeString CreateUnicodeString(UINT codePage = 0) const;

    // The digits of value taken as an unsigned 32-bit number in the radix.
    static CString Str(int value, int radix = 10);

    // The body holding both texts; the shared empty body when both are empty.
    static CStringBody* concatStr(const char* text1, int length1, const char* text2, int length2);

    const CStringBody* Body() const { return body; }

private:
    explicit CString(CStringBody* adopted) : body(adopted) {}
    static CStringBody* EmptyBody();
    static CStringBody* NewBody(int length);
    static void ReleaseBody(CStringBody* body);
    void SetBody(CStringBody* newBody);
    void Assign(const char* text, int length);

    friend CString operator+(const CString& a, const CString& b);

    CStringBody* body;
};

CString operator+(const CString& a, const CString& b);
bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator!=(const CString& a, const CString& b);

} // namespace OxObj
