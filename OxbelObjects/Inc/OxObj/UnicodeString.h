// CUnicodeString: the system's UTF-16 string. Its text lives in a separately
// allocated, reference-counted body shared by copies until one of them is
// modified (copy-on-write); every empty string shares one static empty body.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "Win/Types.h"

namespace OxObj {

class CString;
class CPoint;
class CRect;
class CSize;

// The shared body: reference count, length in code units, size in bytes of the
// whole block as the string-body allocator granted it, then the text and its
// terminator.
struct CUnicodeStringBody {
    volatile LONG refCount;
    int length;
    int allocated;
    WCHAR text[1];
};

// Bytes of a body beyond its text: the three header fields and the terminator.
constexpr int UnicodeStringBodyOverhead = 14;

class CUnicodeString {
public:
    // The shared empty body.
    CUnicodeString();
    // A body of exactly the text's length; null or empty text gives the empty body.
    CUnicodeString(const WCHAR* text);
    // count code units from text, cut at the first 0 unit among them.
    CUnicodeString(const WCHAR* text, int count);
    CUnicodeString(std::u16string_view text);
    // 8-bit text (up to its 0 byte; null is empty) converted from a code page;
    // a failed or empty conversion gives the empty string.
    CUnicodeString(const char* text, UINT codePage);
    // count copies of one code unit.
    CUnicodeString(WCHAR c, int count);
    CUnicodeString(const CUnicodeString& other);
    CUnicodeString(CUnicodeString&& other) noexcept;
    ~CUnicodeString();

    // Shares the other's body.
    CUnicodeString& operator=(const CUnicodeString& other);
    CUnicodeString& operator=(CUnicodeString&& other) noexcept;
    // Copies into the body when it is unshared and large enough, else takes a
    // new body of exactly the length (the empty body for length below 1).
    CUnicodeString& operator=(const WCHAR* text);
    void Assign(const WCHAR* text, int length);

    // UTF-8 at the operating-system boundary (invalid sequences become U+FFFD).
    static CUnicodeString FromUtf8(std::string_view text);
    std::string ToUtf8() const;

    // Reading.
    int Length() const { return body->length; }
    int GetLength() const { return body->length; }
    bool IsEmpty() const { return body->length == 0; }
    const WCHAR* Ptr() const { return body->text; }
    operator const WCHAR*() const { return body->text; }
    std::u16string_view View() const { return std::u16string_view(body->text, body->length); }
    WCHAR GetAt(int index) const { return body->text[index]; }
    WCHAR operator[](int index) const { return body->text[index]; }
    // First and last code unit; 0 for the empty string.
    WCHAR First() const { return body->text[0]; }
    WCHAR Last() const { return body->length > 0 ? body->text[body->length - 1] : WCHAR(0); }

    // Code-unit order: negative, 0 or positive.
    int Compare(const WCHAR* text) const;
    // Without regard to case (code units lower-cased): negative, 0 or positive.
    int CompareNoCase(const WCHAR* text) const;
    static int CmpNoCase(const WCHAR* a, const WCHAR* b);
    // How many code units from start equal the beginning of other, stopping at
    // the end of this string.
    int CommonPref(const WCHAR* other, int start = 0) const;

    // Index of the first occurrence at or after start; -1 when absent.
    int Find(WCHAR c, int start = 0) const;
    int Find(const WCHAR* text, int start = 0) const;
    // Index of the last occurrence; -1 when absent.
    int ReverseFind(WCHAR c) const;
    // Index of the first code unit that is one of the units of set; -1 when none.
    int CharPos(const WCHAR* set, int start = 0) const;
    // The leading part that holds none of the units of set.
    CUnicodeString SpanExcluding(const WCHAR* set) const;

    // Pieces; bounds are the caller's to respect.
    CUnicodeString Mid(int index, int count) const;
    CUnicodeString Mid(int index) const;
    CUnicodeString Left(int count) const;
    CUnicodeString Right(int count) const;

    // A hash of the text.
    unsigned HashKey() const;

    // Modification: each makes the body unshared first.

    // Room for n code units; returns the text for writing with a 0 unit at
    // position n (the length is unchanged). Small bodies (n x 2 + 14 <= 512
    // bytes) are sized exactly, larger ones grow by at least a fifth.
    WCHAR* GetBuffer(int n);
    // The current text for writing.
    WCHAR* GetBuffer();
    // Sets the length to n (n < 0: up to the first 0 unit) after writing
    // through GetBuffer.
    void ReleaseBuffer(int n = -1);
    // Makes room for n units and sets the length to n.
    void SetBufferLength(int n);

    void Append(const WCHAR* text);
    void Append(const WCHAR* text, int count);
    CUnicodeString& operator+=(const CUnicodeString& text);
    CUnicodeString& operator+=(const WCHAR* text);
    CUnicodeString& operator+=(WCHAR c);

    // Removes count units at index (count below 1: nothing); the one-argument
    // form cuts the string at index.
    void StrDel(int index, int count);
    void StrDel(int index);
    // Inserts one unit before index.
    void CharIns(int index, WCHAR c);
    // Replaces every occurrence; returns the number of replacements.
    int ReplaceAll(WCHAR from, WCHAR to);
    int ReplaceAll(const WCHAR* from, const WCHAR* to);

    // An unshared body keeps its block with length 0; a shared one is released.
    void Empty();
    void MakeLower();
    void MakeUpper();
    // Blanks are the library's blank characters (BlankCharacters()).
    void TrimLeft();
    void TrimRight();
    void Trim();

    // Numbers and booleans: leading blanks are skipped, the number must be
    // followed by blanks only; out is set only on success.
    bool Value(int& out, int radix = 10) const;
    bool Value(unsigned& out, int radix = 10) const;
    bool Value(long& out, int radix = 10) const;
    bool Value(unsigned long& out, int radix = 10) const;
    bool Value(long long& out, int radix = 10) const;
    bool Value(unsigned long long& out, int radix = 10) const;
    // "true", "on", "yes", "1" / "false", "off", "no", "0", any case, blanks around.
    bool Value(bool& out) const;
    // Sizes and points written as "[a, b]", rectangles as
    // "[left, top, right, bottom]" (a formatted scan of that pattern that
    // yields every number).
    static bool Value(const CUnicodeString& text, CSize& size);
    static bool Value(const CUnicodeString& text, CPoint& point);
    static bool Value(const CUnicodeString& text, CRect& rect);

    // printf conventions (see WideFormat): formatted into 256 units, doubled
    // while the text does not fit.
    static CUnicodeString Format(const WCHAR* format, ...);
    static CUnicodeString FormatV(const WCHAR* format, va_list args);

    // The text in a code page (0 ANSI, 1 OEM, or the code page's number).
    CString CreateString(UINT codePage = 0) const;

    // Loads string resource id of module into out; false (out emptied) when the
    // module has none. A null module is an internal error.
    static bool LoadModuleString(HMODULE module, UINT id, CUnicodeString& out);
    // A module's string lookup (its export OxGetStringResource); null when it
    // has none (the error as GetProcAddress sets it).
    using TStringResourceLookup = const char16_t* (*)(unsigned id);
    static TStringResourceLookup StringResourceLookup(HMODULE module);
    // LoadModuleString through a lookup found before, for a caller that keeps
    // the module loaded; a null lookup finds nothing.
    static bool LoadStringThrough(TStringResourceLookup lookup, UINT id, CUnicodeString& out);

    // Whether a code unit is one of the library's blank characters.
    static bool IsSpace(WCHAR c);

    // Parameter substitution: %0 .. %n of text replaced by params[n] (see the
    // source for the exact rules); parameters are inserted as they are.
    static CUnicodeString SubstParam(const WCHAR* text, const CUnicodeString* params, int count);
    static CUnicodeString SubstParam(const WCHAR* text, const CUnicodeString& p0);
    static CUnicodeString SubstParam(const WCHAR* text, const CUnicodeString& p0, const CUnicodeString& p1);
    static CUnicodeString SubstParam(const WCHAR* text, const CUnicodeString& p0, const CUnicodeString& p1,
                                     const CUnicodeString& p2);
    // Any array with Size() and Ptr() (CArray<CUnicodeString>).
    template <class TArray>
    static CUnicodeString SubstParam(const WCHAR* text, const TArray& params) {
        return SubstParam(text, params.Ptr(), params.Size());
    }

    // Body inspection for tests and diagnostics.
    const CUnicodeStringBody* Body() const { return body; }
    // Capacity of the body in code units.
    int Capacity() const;

    // Internal: concatenation of two texts into a new body.
    static CUnicodeString Concat(const WCHAR* a, int lengthA, const WCHAR* b, int lengthB);

private:
    explicit CUnicodeString(CUnicodeStringBody* adopted) : body(adopted) {}
    static CUnicodeStringBody* EmptyBody();
    static CUnicodeStringBody* NewBody(int length);
    static void ReleaseBody(CUnicodeStringBody* body);
    void SetBody(CUnicodeStringBody* newBody);
    bool CanWriteInPlace(int length) const;
    void MakeUnique();

    CUnicodeStringBody* body;
};

CUnicodeString operator+(const CUnicodeString& a, const CUnicodeString& b);
CUnicodeString operator+(const CUnicodeString& a, const WCHAR* b);
CUnicodeString operator+(const WCHAR* a, const CUnicodeString& b);
CUnicodeString operator+(const CUnicodeString& a, WCHAR c);

bool operator==(const CUnicodeString& a, const CUnicodeString& b);
bool operator==(const CUnicodeString& a, const WCHAR* b);
bool operator==(const WCHAR* a, const CUnicodeString& b);
bool operator!=(const CUnicodeString& a, const CUnicodeString& b);
bool operator!=(const CUnicodeString& a, const WCHAR* b);
bool operator!=(const WCHAR* a, const CUnicodeString& b);
bool operator<(const CUnicodeString& a, const CUnicodeString& b);

// Numbers as text (digits above 9 are lowercase letters). A negative signed
// value gets a minus sign in radix 10 and is written as its unsigned bit
// pattern in other radices.
CUnicodeString UnicodeStr(int value, int radix = 10);
CUnicodeString UnicodeStr(unsigned value, int radix = 10);
CUnicodeString UnicodeStr(long value, int radix = 10);
CUnicodeString UnicodeStr(unsigned long value, int radix = 10);
CUnicodeString UnicodeStr(long long value, int radix = 10);
CUnicodeString UnicodeStr(unsigned long long value, int radix = 10);
CUnicodeString UnicodeStr(unsigned short value, int radix = 10);
// "true" or "false".
CUnicodeString UnicodeStr(bool flag);
// "[cx, cy]", "[x, y]" and "[left, top, right, bottom]".
CUnicodeString UnicodeStr(const CSize& size);
CUnicodeString UnicodeStr(const CPoint& point);
CUnicodeString UnicodeStr(const CRect& rect);

// White space of 8-bit text: space, tab, carriage return, line feed, form
// feed and vertical tab.
bool IsSpace(char c);

} // namespace OxObj
