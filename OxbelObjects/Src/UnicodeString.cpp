// CUnicodeString: bodies, copy-on-write, conversions, formatting and
// parameter substitution.

#include "OxObj/UnicodeString.h"

#include <cstring>

#include "OxObj/AnsiString.h"
#include "OxObj/Exception.h"
#include "OxObj/Geometry.h"
#include "OxObj/Memory.h"
#include "OxObj/UnicodeSet.h"
#include "OxObj/WideText.h"
#include "StringBody.h"
#include "Win/ModuleFiles.h"
#include "Win/Threads.h"
#include "Win/CodePages.h"

namespace OxObj {

namespace {

// Shared by every empty string; never freed and never written, since its
// allocated size is below what any in-place write needs.
CUnicodeStringBody emptyUnicodeBody = {2, 0, 2, {0}};

using Bodies = CStringBodies<CUnicodeStringBody, UnicodeStringBodyOverhead>;

// Size of the conversion buffer of the number-to-text functions.
constexpr int numberBufferSize = 40;

// Value(bool) compares these without regard to case after trimming, so " Yes " is true; a word in
// neither list is a failure, not false.
const WCHAR* const trueWords[] = {u"true", u"on", u"yes", u"1"};
const WCHAR* const falseWords[] = {u"false", u"off", u"no", u"0"};

// The ASCII blanks alone, a smaller set than CUnicodeString::IsSpace: a no-break space inside "[3,
// 4]" is not skipped.
bool IsNarrowSpace(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

// The pattern "[%d, %d, ...]" as a formatted scan reads it: '[' must come
// first; each number may be preceded by white space; ',' must follow a number
// and the blank of the pattern takes any white space. True when all count
// numbers were read (what follows the last one does not matter).
bool ScanBracketedNumbers(const WCHAR* text, int* numbers, int count) {
    // "[3, 4" passes, but "[3 , 4]" fails at the blank before the comma. On failure the first
    // numbers may already be written, so the callers scan into a local array and leave their
    // result alone.
    const WCHAR* p = text;
    if (*p != u'[') {
        return false;
    }
    p++;
    for (int i = 0; i < count; i++) {
        if (i > 0) {
            if (*p != u',') {
                return false;
            }
            p++;
        }
        while (IsNarrowSpace(*p)) {
            p++;
        }
        std::int32_t value = 0;
        CWideParse parse = WideToInt32(p, 10, value);
        if (parse.consumed == 0 || parse.rangeError) {
            return false;
        }
        numbers[i] = value;
        p += parse.consumed;
    }
    return true;
}

const WCHAR* SkipBlanks(const WCHAR* p) {
    while (*p != 0 && CUnicodeString::IsSpace(*p)) {
        p++;
    }
    return p;
}

bool OnlyBlanks(const WCHAR* p) { return *SkipBlanks(p) == 0; }

// Number parsing shared by the Value members.
template <class T, class TParse>
bool ParseNumber(const WCHAR* text, int radix, T& out, TParse parse) {
    // Blanks may surround the number and nothing else may: " 42 " gives 42, while "42x", text
    // without digits and a value out of range fail. out is written only on success, which the
    // Value members pass on to their callers.
    const WCHAR* p = SkipBlanks(text);
    T value{};
    CWideParse result = parse(p, radix, value);
    if (result.consumed == 0 || result.rangeError || !OnlyBlanks(p + result.consumed)) {
        return false;
    }
    out = value;
    return true;
}

CUnicodeString SignedText(std::int64_t value, int bitWidth, int radix) {
    if (radix < 2 || radix > 36) {
        OX_INTERNAL_ERROR();
        return CUnicodeString();
    }
    // 70 units: a 64-bit value in radix 2 has up to 64 digits, and a sign and a terminator still
    // fit.
    WCHAR buffer[numberBufferSize + 30];
    int length = WideFromInt64(value, bitWidth, radix, buffer);
    return CUnicodeString(buffer, length);
}

CUnicodeString UnsignedText(std::uint64_t value, int radix) {
    if (radix < 2 || radix > 36) {
        OX_INTERNAL_ERROR();
        return CUnicodeString();
    }
    WCHAR buffer[numberBufferSize + 30];
    int length = WideFromUInt64(value, radix, buffer);
    return CUnicodeString(buffer, length);
}

const char stringResourceExport[] = "OxGetStringResource";

// Copies resource id into buffer as the system's string loading does: at most
// maximum - 1 code units and a terminator; returns the units copied (0 when
// the module has no string lookup).
int CopyStringThrough(CUnicodeString::TStringResourceLookup lookup, UINT id, WCHAR* buffer, int maximum) {
    // maximum must be at least 1, because the terminator is written even when nothing is copied. A
    // result of maximum - 1 may mean that the text was cut, which LoadStringThrough takes as a
    // reason to retry.
    const char16_t* text = lookup != nullptr ? lookup(id) : nullptr;
    int length = 0;
    if (text != nullptr) {
        while (length < maximum - 1 && text[length] != 0) {
            buffer[length] = text[length];
            length++;
        }
    }
    buffer[length] = 0;
    return length;
}

} // namespace

// Bodies.

CUnicodeStringBody* CUnicodeString::EmptyBody() { return Bodies::Share(emptyUnicodeBody); }

// A body for at least capacity code units, count 1, length 0.
CUnicodeStringBody* CUnicodeString::NewBody(int capacity) { return Bodies::New(capacity); }

void CUnicodeString::ReleaseBody(CUnicodeStringBody* body) { Bodies::Release(body, &emptyUnicodeBody); }

// The caller's reference to newBody passes to this string, so a shared body must have its count
// raised before the call.
void CUnicodeString::SetBody(CUnicodeStringBody* newBody) { Bodies::Replace(body, newBody, &emptyUnicodeBody); }

bool CUnicodeString::CanWriteInPlace(int length) const { return Bodies::CanWriteInPlace(body, length); }

// Must come before a write to body->text, which other strings may share; pointers taken from the
// body earlier may then belong to the old one. The empty body's count starts at 2 and so stays
// above 1 while strings hold it, hence an empty string gets a private body here too.
void CUnicodeString::MakeUnique() {
    if (body->refCount > 1) {
        Bodies::CopyTo(body, body->length, &emptyUnicodeBody);
    }
}

// Units that fit in front of the terminator, which the overhead already includes. For the shared
// empty body, with 2 allocated bytes, the difference is negative and the capacity 0.
int CUnicodeString::Capacity() const {
    int units = (body->allocated - UnicodeStringBodyOverhead) / 2;
    return units > 0 ? units : 0;
}

// Construction and assignment.

CUnicodeString::CUnicodeString() : body(EmptyBody()) {}

CUnicodeString::CUnicodeString(const WCHAR* text) : body(nullptr) {
    int length = WideLength(text);
    if (length == 0) {
        body = EmptyBody();
        return;
    }
    body = NewBody(length);
    std::memcpy(body->text, text, sizeof(WCHAR) * length);
    body->text[length] = 0;
    body->length = length;
}

// At most count units are read, so text needs no terminator.
CUnicodeString::CUnicodeString(const WCHAR* text, int count) : body(nullptr) {
    if (text == nullptr || count <= 0) {
        body = EmptyBody();
        return;
    }
    // The body is sized for count units; the text ends at the first 0 among them.
    body = NewBody(count);
    int length = 0;
    while (length < count && text[length] != 0) {
        length++;
    }
    std::memcpy(body->text, text, sizeof(WCHAR) * length);
    body->text[length] = 0;
    body->length = length;
}

// A view with a 0 inside is cut there by the counting constructor.
CUnicodeString::CUnicodeString(std::u16string_view text) : CUnicodeString(text.data(), static_cast<int>(text.size())) {}

// The string starts out empty, so each early return below leaves it valid: text that cannot be
// converted gives an empty string, not an exception from here.
CUnicodeString::CUnicodeString(const char* text, UINT codePage) : body(EmptyBody()) {
    int bytes = text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
    if (bytes == 0) {
        return;
    }
    // UTF-8 takes no flags; other code pages must convert every byte.
    DWORD flags = codePage == CP_UTF8 ? 0 : MB_PRECOMPOSED | MB_ERR_INVALID_CHARS;
    // The first call only measures. bytes leaves out the terminator, so needed does too, and the 0
    // has to be added by hand after the second call.
    int needed = MultiByteToWideChar(codePage, flags, text, bytes, nullptr, 0);
    if (needed <= 0) {
        return;
    }
    CUnicodeStringBody* converted = NewBody(needed);
    int written = MultiByteToWideChar(codePage, flags, text, bytes, converted->text, needed);
    if (written <= 0) {
        // converted does not belong to this string until SetBody, so the failure paths must
        // release it themselves.
        ReleaseBody(converted);
        return;
    }
    converted->text[written] = 0;
    converted->length = WideLength(converted->text);
    if (converted->length == 0) {
        ReleaseBody(converted);
        return;
    }
    SetBody(converted);
}

CUnicodeString::CUnicodeString(WCHAR c, int count) : body(nullptr) {
    // A repeated 0 would be a length without text, so it gives the empty string.
    if (count <= 0 || c == 0) {
        body = EmptyBody();
        return;
    }
    body = NewBody(count);
    for (int i = 0; i < count; i++) {
        body->text[i] = c;
    }
    body->text[count] = 0;
    body->length = count;
}

// Both strings share one body and no text is copied; the first of them to be modified makes its
// own copy.
CUnicodeString::CUnicodeString(const CUnicodeString& other) : body(other.body) {
    InterlockedIncrement(&body->refCount);
}

// other must get a body of its own again, since its destructor releases one. The shared empty body
// costs no allocation.
CUnicodeString::CUnicodeString(CUnicodeString&& other) noexcept : body(other.body) { other.body = EmptyBody(); }

CUnicodeString::~CUnicodeString() { ReleaseBody(body); }

CUnicodeString& CUnicodeString::operator=(const CUnicodeString& other) {
    // The new body gains its reference before the old one is released.
    InterlockedIncrement(&other.body->refCount);
    // With a = a the count goes from 1 to 2 and back to 1, so the body survives.
    SetBody(other.body);
    return *this;
}

// The bodies are swapped and no count changes; the former text of this string lives on in other
// until that is assigned or destroyed.
CUnicodeString& CUnicodeString::operator=(CUnicodeString&& other) noexcept {
    CUnicodeStringBody* mine = body;
    body = other.body;
    other.body = mine;
    return *this;
}

CUnicodeString& CUnicodeString::operator=(const WCHAR* text) {
    Assign(text, WideLength(text));
    return *this;
}

// text may point into this string, as in s = s.Ptr() + 2: in place the units are moved with
// memmove, otherwise they are copied before the old body is released.
void CUnicodeString::Assign(const WCHAR* text, int length) { Bodies::Assign(body, text, length, emptyUnicodeBody); }

CUnicodeString CUnicodeString::FromUtf8(std::string_view text) {
    std::u16string wide = Win::Utf8ToUtf16(text);
    // The counting constructor ends the string at the first 0 of the converted text.
    return CUnicodeString(wide.data(), static_cast<int>(wide.size()));
}

std::string CUnicodeString::ToUtf8() const { return Win::Utf16ToUtf8(View()); }

// Reading.

int CUnicodeString::Compare(const WCHAR* text) const { return WideCompare(body->text, text != nullptr ? text : u""); }

int CUnicodeString::CompareNoCase(const WCHAR* text) const {
    return WideCompareNoCase(body->text, text != nullptr ? text : u"");
}

int CUnicodeString::CmpNoCase(const WCHAR* a, const WCHAR* b) {
    return WideCompareNoCase(a != nullptr ? a : u"", b != nullptr ? b : u"");
}

// Matches this text from start on against other from its beginning: "report.txt" with start 2 and
// other "port" gives 4. A start outside the text gives 0.
int CUnicodeString::CommonPref(const WCHAR* other, int start) const {
    if (other == nullptr || start < 0 || start >= body->length) {
        return 0;
    }
    int count = 0;
    while (start + count < body->length && other[count] != 0 && body->text[start + count] == other[count]) {
        count++;
    }
    return count;
}

int CUnicodeString::Find(WCHAR c, int start) const {
    for (int i = start < 0 ? 0 : start; i < body->length; i++) {
        if (body->text[i] == c) {
            return i;
        }
    }
    return -1;
}

int CUnicodeString::Find(const WCHAR* text, int start) const {
    int textLength = WideLength(text);
    if (start < 0) {
        start = 0;
    }
    // start may equal the length: empty text is found there, as at any valid start, while other
    // text is not.
    if (start > body->length) {
        return -1;
    }
    if (textLength == 0) {
        return start;
    }
    for (int i = start; i + textLength <= body->length; i++) {
        // Comparing the first unit here saves the memcmp call at most positions that cannot match.
        if (body->text[i] == text[0] && std::memcmp(body->text + i, text, sizeof(WCHAR) * textLength) == 0) {
            return i;
        }
    }
    return -1;
}

int CUnicodeString::ReverseFind(WCHAR c) const {
    for (int i = body->length - 1; i >= 0; i--) {
        if (body->text[i] == c) {
            return i;
        }
    }
    return -1;
}

int CUnicodeString::CharPos(const WCHAR* set, int start) const {
    if (set == nullptr) {
        return -1;
    }
    for (int i = start < 0 ? 0 : start; i < body->length; i++) {
        for (const WCHAR* s = set; *s != 0; s++) {
            if (body->text[i] == *s) {
                return i;
            }
        }
    }
    return -1;
}

// "key=value" with the set "=;" gives "key". Without a character of the set the whole string comes
// back, sharing the body.
CUnicodeString CUnicodeString::SpanExcluding(const WCHAR* set) const {
    int position = CharPos(set);
    return position < 0 ? *this : Left(position);
}

CUnicodeString CUnicodeString::Mid(int index, int count) const {
    // Out-of-range requests are clamped to the text.
    if (index < 0) {
        // A negative index moves to 0 without shortening count: Mid(-2, 3) of "abcdef" is "abc".
        index = 0;
    }
    if (index > body->length) {
        index = body->length;
    }
    // Must follow the clamping of index. Comparing with the remaining length avoids index + count,
    // which could overflow: Mid(4, 10) of "abcdef" leaves count 2 and gives "ef".
    if (count > body->length - index) {
        count = body->length - index;
    }
    if (count <= 0) {
        return CUnicodeString();
    }
    // The whole text needs no new body, so the result shares this one.
    if (index == 0 && count == body->length) {
        return *this;
    }
    CUnicodeStringBody* piece = NewBody(count);
    std::memcpy(piece->text, body->text + index, sizeof(WCHAR) * count);
    piece->text[count] = 0;
    piece->length = count;
    return CUnicodeString(piece);
}

// An index beyond the end makes the count negative, which the other Mid turns into an empty
// string.
CUnicodeString CUnicodeString::Mid(int index) const { return Mid(index, body->length - (index < 0 ? 0 : index)); }

CUnicodeString CUnicodeString::Left(int count) const { return Mid(0, count); }

// For "abcdef" and count 2 this is Mid(4, 2), "ef". A count above the length gives the whole text,
// a negative one an empty string.
CUnicodeString CUnicodeString::Right(int count) const {
    if (count > body->length) {
        count = body->length;
    }
    return Mid(body->length - count, count);
}

unsigned CUnicodeString::HashKey() const {
    // FNV-1a over the code units.
    unsigned hash = 2166136261u;
    for (int i = 0; i < body->length; i++) {
        // The unsigned product wraps modulo 2^32 by design. Each step takes a whole 16-bit unit,
        // so the key differs from a hash over the bytes, and letter case counts.
        hash = (hash ^ body->text[i]) * 16777619u;
    }
    return hash;
}

// Modification.

WCHAR* CUnicodeString::GetBuffer(int n) {
    if (n < 0) {
        OX_INTERNAL_ERROR();
        n = 0;
    }
    // The body is now private with room for n units, but its length is unchanged; the caller
    // writes and then calls ReleaseBuffer. Unit n is set to 0 at once: GetBuffer(2) on "abcdef"
    // already cuts the text after "ab" while the length still says 6.
    return Bodies::Writable(body, n, &emptyUnicodeBody);
}

WCHAR* CUnicodeString::GetBuffer() { return GetBuffer(body->length); }

void CUnicodeString::ReleaseBuffer(int n) {
    // The shared empty body has no buffer that could have been written, so there is no length to
    // take over.
    if (body == &emptyUnicodeBody) {
        return;
    }
    int capacity = Capacity();
    // A negative n means that the length is found from the terminator; the search stops at the
    // capacity in case the writer left none.
    if (n < 0) {
        n = 0;
        while (n < capacity && body->text[n] != 0) {
            n++;
        }
    }
    if (n > capacity) {
        OX_INTERNAL_ERROR();
        n = capacity;
    }
    MakeUnique();
    body->length = n;
    body->text[n] = 0;
}

// When the string grows, the units between the old length and n are not initialised, so the caller
// has to fill them.
void CUnicodeString::SetBufferLength(int n) {
    GetBuffer(n);
    if (body != &emptyUnicodeBody) {
        body->length = n;
        body->text[n] = 0;
    }
}

void CUnicodeString::Append(const WCHAR* text) { Append(text, WideLength(text)); }

void CUnicodeString::Append(const WCHAR* text, int count) {
    if (text == nullptr || count < 1) {
        return;
    }
    if (text >= body->text && text < body->text + body->length + 1) {
        // Appending a piece of this string: copy it before the body may move.
        CUnicodeString piece(text, count);
        Append(piece.Ptr(), piece.Length());
        return;
    }
    int length = body->length;
    // May move the text, so body->text must not be kept across it. Past the exact growth limit a
    // body gains at least a fifth: a full one of 1000 units gets 1200 when 1 is added, so repeated
    // appends do not each reallocate.
    WCHAR* buffer = GetBuffer(length + count);
    std::memcpy(buffer + length, text, sizeof(WCHAR) * count);
    body->length = length + count;
    body->text[length + count] = 0;
}

CUnicodeString& CUnicodeString::operator+=(const CUnicodeString& text) {
    if (&text == this) {
        // The second reference keeps the old text alive while this string moves to a larger body.
        CUnicodeString copy(text);
        Append(copy.Ptr(), copy.Length());
    } else {
        Append(text.Ptr(), text.Length());
    }
    return *this;
}

CUnicodeString& CUnicodeString::operator+=(const WCHAR* text) {
    Append(text);
    return *this;
}

CUnicodeString& CUnicodeString::operator+=(WCHAR c) {
    Append(&c, 1);
    return *this;
}

void CUnicodeString::StrDel(int index, int count) {
    if (count < 1 || index < 0 || index >= body->length) {
        return;
    }
    if (count > body->length - index) {
        count = body->length - index;
    }
    MakeUnique();
    int tail = body->length - index - count;
    // The tail moves together with its terminator: StrDel(1, 2) on "abcdef" has tail 3, moves
    // "def" and the 0, and leaves "adef" with length 4.
    std::memmove(body->text + index, body->text + index + count, sizeof(WCHAR) * (tail + 1));
    body->length -= count;
}

// Cuts the text at index. A negative index empties it, and one at or past the end changes nothing.
void CUnicodeString::StrDel(int index) {
    if (index < 0) {
        index = 0;
    }
    StrDel(index, body->length - index);
}

void CUnicodeString::CharIns(int index, WCHAR c) {
    int length = body->length;
    if (index < 0) {
        index = 0;
    }
    if (index > length) {
        index = length;
    }
    WCHAR* buffer = GetBuffer(length + 1);
    // The terminator need not move, since GetBuffer has set the new one: inserting at 1 in "abc"
    // moves the two units "bc".
    std::memmove(buffer + index + 1, buffer + index, sizeof(WCHAR) * (length - index));
    buffer[index] = c;
    body->length = length + 1;
    body->text[length + 1] = 0;
}

int CUnicodeString::ReplaceAll(WCHAR from, WCHAR to) {
    // Looking first keeps a shared body shared when there is nothing to replace.
    if (Find(from) < 0) {
        return 0;
    }
    MakeUnique();
    int count = 0;
    for (int i = 0; i < body->length; i++) {
        if (body->text[i] == from) {
            body->text[i] = to;
            count++;
        }
    }
    return count;
}

int CUnicodeString::ReplaceAll(const WCHAR* from, const WCHAR* to) {
    int fromLength = WideLength(from);
    if (fromLength == 0 || Find(from) < 0) {
        return 0;
    }
    int toLength = WideLength(to);
    CUnicodeString result;
    int count = 0;
    int position = 0;
    // The search goes on behind each match, so matches do not overlap and inserted text is not
    // searched: "aaa" with "aa" replaced by "b" becomes "ba". This string stays unchanged until
    // the final assignment, so from and to may point into it. An empty to deletes the matches.
    for (int found = Find(from); found >= 0; found = Find(from, position)) {
        result.Append(body->text + position, found - position);
        result.Append(to, toLength);
        position = found + fromLength;
        count++;
    }
    result.Append(body->text + position, body->length - position);
    *this = result;
    return count;
}

void CUnicodeString::Empty() {
    // A sole owner keeps its buffer for the next text; a shared body is only given up, since the
    // other strings still need its text.
    if (body->refCount == 1 && body->allocated >= UnicodeStringBodyOverhead) {
        body->length = 0;
        body->text[0] = 0;
    } else {
        SetBody(EmptyBody());
    }
}

void CUnicodeString::MakeLower() {
    // Without this test MakeUnique would allocate a private body for an empty string.
    if (body->length == 0) {
        return;
    }
    MakeUnique();
    for (int i = 0; i < body->length; i++) {
        body->text[i] = WideToLower(body->text[i]);
    }
}

void CUnicodeString::MakeUpper() {
    if (body->length == 0) {
        return;
    }
    MakeUnique();
    for (int i = 0; i < body->length; i++) {
        body->text[i] = WideToUpper(body->text[i]);
    }
}

void CUnicodeString::TrimLeft() {
    int count = 0;
    while (count < body->length && IsSpace(body->text[count])) {
        count++;
    }
    // The blanks are counted first so that the text moves once; with count 0 StrDel returns before
    // it copies a shared body.
    StrDel(0, count);
}

void CUnicodeString::TrimRight() {
    int length = body->length;
    while (length > 0 && IsSpace(body->text[length - 1])) {
        length--;
    }
    // The body is made private only when there is something to cut.
    if (length < body->length) {
        MakeUnique();
        body->length = length;
        body->text[length] = 0;
    }
}

void CUnicodeString::Trim() {
    // Cutting the right end first leaves TrimLeft fewer units to move.
    TrimRight();
    TrimLeft();
}

// Conversions.

bool CUnicodeString::Value(int& out, int radix) const {
    std::int32_t value = 0;
    if (!ParseNumber(body->text, radix, value, WideToInt32)) {
        return false;
    }
    out = value;
    return true;
}

bool CUnicodeString::Value(unsigned& out, int radix) const {
    std::uint32_t value = 0;
    if (!ParseNumber(body->text, radix, value, WideToUInt32)) {
        return false;
    }
    out = value;
    return true;
}

bool CUnicodeString::Value(long& out, int radix) const {
    std::int64_t value = 0;
    if (!ParseNumber(body->text, radix, value, WideToInt64)) {
        return false;
    }
    out = static_cast<long>(value);
    return true;
}

bool CUnicodeString::Value(unsigned long& out, int radix) const {
    std::uint64_t value = 0;
    if (!ParseNumber(body->text, radix, value, WideToUInt64)) {
        return false;
    }
    out = static_cast<unsigned long>(value);
    return true;
}

bool CUnicodeString::Value(long long& out, int radix) const {
    std::int64_t value = 0;
    if (!ParseNumber(body->text, radix, value, WideToInt64)) {
        return false;
    }
    out = value;
    return true;
}

bool CUnicodeString::Value(unsigned long long& out, int radix) const {
    std::uint64_t value = 0;
    if (!ParseNumber(body->text, radix, value, WideToUInt64)) {
        return false;
    }
    out = value;
    return true;
}

bool CUnicodeString::Value(bool& out) const {
    // Trimmed in a copy, so this string keeps its blanks.
    CUnicodeString word(*this);
    word.Trim();
    for (const WCHAR* text : trueWords) {
        if (word.CompareNoCase(text) == 0) {
            out = true;
            return true;
        }
    }
    for (const WCHAR* text : falseWords) {
        if (word.CompareNoCase(text) == 0) {
            out = false;
            return true;
        }
    }
    return false;
}

// Reads the form that UnicodeStr writes for a CSize, such as "[3, 4]". On failure size is left as
// it was.
bool CUnicodeString::Value(const CUnicodeString& text, CSize& size) {
    int numbers[2];
    if (!ScanBracketedNumbers(text.Ptr(), numbers, 2)) {
        return false;
    }
    size = CSize(numbers[0], numbers[1]);
    return true;
}

bool CUnicodeString::Value(const CUnicodeString& text, CPoint& point) {
    int numbers[2];
    if (!ScanBracketedNumbers(text.Ptr(), numbers, 2)) {
        return false;
    }
    point = CPoint(numbers[0], numbers[1]);
    return true;
}

// The four numbers are left, top, right and bottom, in the order in which UnicodeStr writes them.
bool CUnicodeString::Value(const CUnicodeString& text, CRect& rect) {
    int numbers[4];
    if (!ScanBracketedNumbers(text.Ptr(), numbers, 4)) {
        return false;
    }
    rect = CRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    return true;
}

CUnicodeString CUnicodeString::Format(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    CUnicodeString result = FormatV(format, args);
    va_end(args);
    return result;
}

CUnicodeString CUnicodeString::FormatV(const WCHAR* format, va_list args) {
    const int firstBufferSize = 256;
    CUnicodeString result;
    for (int size = firstBufferSize;; size *= 2) {
        // size counts the terminator and GetBuffer does not, hence size - 1. A text of 300 units
        // fails at 256 and fits at 512.
        WCHAR* buffer = result.GetBuffer(size - 1);
        va_list attempt;
        // An attempt uses up its argument list, so each one needs a fresh copy of args.
        va_copy(attempt, args);
        int length = WideFormatV(buffer, size, format, attempt);
        va_end(attempt);
        if (length >= 0) {
            result.ReleaseBuffer(length);
            return result;
        }
    }
}

CString CUnicodeString::CreateString(UINT codePage) const { return CString(body->text, codePage); }

// The lookup is the function that the module exports under stringResourceExport. Without it
// CopyStringThrough copies nothing and the load returns false.
CUnicodeString::TStringResourceLookup CUnicodeString::StringResourceLookup(HMODULE module) {
    return reinterpret_cast<TStringResourceLookup>(Win::GetProcAddress(module, stringResourceExport));
}

bool CUnicodeString::LoadModuleString(HMODULE module, UINT id, CUnicodeString& out) {
    if (module == nullptr) {
        OX_INTERNAL_ERROR();
        return false;
    }
    return LoadStringThrough(StringResourceLookup(module), id, out);
}

bool CUnicodeString::LoadStringThrough(TStringResourceLookup lookup, UINT id, CUnicodeString& out) {
    // The buffer is twice the maximum handed to the loader; the maximum doubles
    // while the loaded text fills it.
    int maximum = 127;
    CUnicodeString loaded;
    int length = 0;
    for (;;) {
        int bufferSize = maximum * 2;
        WCHAR* buffer = loaded.GetBuffer(bufferSize);
        length = CopyStringThrough(lookup, id, buffer, maximum);
        if (length >= bufferSize) {
            OX_INTERNAL_ERROR();
            return false;
        }
        // The first round copies at most 126 units. A text of exactly 126 cannot be told from a
        // cut one, so it is loaded again with maximum 254.
        if (length < maximum - 1) {
            break;
        }
        maximum *= 2;
    }
    // An empty string resource is treated like a missing one: out is emptied and the result is
    // false.
    if (length == 0) {
        out.Empty();
        return false;
    }
    loaded.ReleaseBuffer(length);
    out = loaded;
    return true;
}

bool CUnicodeString::IsSpace(WCHAR c) { return BlankCharacters().Has(c); }

// Parameter substitution.

CUnicodeString CUnicodeString::SubstParam(const WCHAR* text, const CUnicodeString* params, int count) {
    // Parameters are numbered from 0: "%0 of %1" with "3" and "10" gives "3 of 10". The text
    // between the markers is copied piece by piece, and p moves past each marker.
    CUnicodeString result;
    if (text == nullptr) {
        return result;
    }
    const CUnicodeSet& digits = DecimalDigits();
    const WCHAR* p = text;
    while (*p != 0) {
        const WCHAR* percent = p;
        while (*percent != 0 && *percent != u'%') {
            percent++;
        }
        result.Append(p, static_cast<int>(percent - p));
        if (*percent == 0) {
            break;
        }
        if (percent[1] == 0) {
            result += u'%'; // a final "%" stands as it is
            break;
        }
        const WCHAR* digitsEnd = percent + 1;
        // Takes all digits that follow, so "%10" is parameter 10 and not parameter 1 followed by a
        // 0.
        while (*digitsEnd != 0 && digits.Has(*digitsEnd)) {
            digitsEnd++;
        }
        std::int32_t index = 0;
        CWideParse parse;
        if (digitsEnd > percent + 1) {
            parse = WideToInt32(percent + 1, 10, index);
        }
        if (parse.consumed > 0 && !parse.rangeError) {
            // A number without a parameter vanishes from the text: "%5" with two parameters
            // inserts nothing.
            if (index < count) {
                result += params[index]; // inserted as it is, never substituted again
            }
        } else {
            // A "%" without a usable number stays in the text with its digits: "%x" remains "%x".
            // Since "%%" is no escape, both signs remain.
            result.Append(percent, static_cast<int>(digitsEnd - percent));
        }
        p = digitsEnd;
    }
    return result;
}

// A single string is passed as an array of one.
CUnicodeString CUnicodeString::SubstParam(const WCHAR* text, const CUnicodeString& p0) {
    return SubstParam(text, &p0, 1);
}

CUnicodeString CUnicodeString::SubstParam(const WCHAR* text, const CUnicodeString& p0, const CUnicodeString& p1) {
    // The array elements share the bodies of the arguments, so building it copies no text.
    const CUnicodeString params[] = {p0, p1};
    return SubstParam(text, params, 2);
}

CUnicodeString CUnicodeString::SubstParam(const WCHAR* text, const CUnicodeString& p0, const CUnicodeString& p1,
                                          const CUnicodeString& p2) {
    const CUnicodeString params[] = {p0, p1, p2};
    return SubstParam(text, params, 3);
}

// Concatenation and comparison.

CUnicodeString CUnicodeString::Concat(const WCHAR* a, int lengthA, const WCHAR* b, int lengthB) {
    int length = lengthA + lengthB;
    if (length <= 0) {
        return CUnicodeString();
    }
    CUnicodeStringBody* joined = NewBody(length);
    // A part of length 0 is skipped, so its pointer is not used and may be null.
    if (lengthA > 0) {
        std::memcpy(joined->text, a, sizeof(WCHAR) * lengthA);
    }
    if (lengthB > 0) {
        std::memcpy(joined->text + lengthA, b, sizeof(WCHAR) * lengthB);
    }
    joined->text[length] = 0;
    joined->length = length;
    return CUnicodeString(joined);
}

CUnicodeString operator+(const CUnicodeString& a, const CUnicodeString& b) {
    return CUnicodeString::Concat(a.Ptr(), a.Length(), b.Ptr(), b.Length());
}

CUnicodeString operator+(const CUnicodeString& a, const WCHAR* b) {
    return CUnicodeString::Concat(a.Ptr(), a.Length(), b, WideLength(b));
}

CUnicodeString operator+(const WCHAR* a, const CUnicodeString& b) {
    return CUnicodeString::Concat(a, WideLength(a), b.Ptr(), b.Length());
}

CUnicodeString operator+(const CUnicodeString& a, WCHAR c) {
    // A 0 character adds nothing, as it would otherwise end up inside the text.
    return CUnicodeString::Concat(a.Ptr(), a.Length(), &c, c != 0 ? 1 : 0);
}

bool operator==(const CUnicodeString& a, const CUnicodeString& b) {
    // Different lengths or a common body settle the question without reading the text.
    return a.Length() == b.Length() && (a.Body() == b.Body() || a.Compare(b.Ptr()) == 0);
}

// Compare takes null as empty text, so an empty string equals a null pointer.
bool operator==(const CUnicodeString& a, const WCHAR* b) { return a.Compare(b) == 0; }

bool operator==(const WCHAR* a, const CUnicodeString& b) { return b.Compare(a) == 0; }

bool operator!=(const CUnicodeString& a, const CUnicodeString& b) { return !(a == b); }

bool operator!=(const CUnicodeString& a, const WCHAR* b) { return !(a == b); }

bool operator!=(const WCHAR* a, const CUnicodeString& b) { return !(a == b); }

bool operator<(const CUnicodeString& a, const CUnicodeString& b) { return a.Compare(b.Ptr()) < 0; }

// Numbers as text.

CUnicodeString UnicodeStr(int value, int radix) { return SignedText(value, 32, radix); }

CUnicodeString UnicodeStr(unsigned value, int radix) { return UnsignedText(value, radix); }

CUnicodeString UnicodeStr(long value, int radix) {
    // The width of long depends on the platform, 32 or 64 bits, so it is computed here.
    return SignedText(value, static_cast<int>(sizeof(long) * 8), radix);
}

CUnicodeString UnicodeStr(unsigned long value, int radix) { return UnsignedText(value, radix); }

CUnicodeString UnicodeStr(long long value, int radix) { return SignedText(value, 64, radix); }

CUnicodeString UnicodeStr(unsigned long long value, int radix) { return UnsignedText(value, radix); }

CUnicodeString UnicodeStr(unsigned short value, int radix) { return UnsignedText(value, radix); }

CUnicodeString UnicodeStr(bool flag) { return CUnicodeString(flag ? u"true" : u"false"); }

// Value(text, size) reads this form back.
CUnicodeString UnicodeStr(const CSize& size) { return CUnicodeString::Format(u"[%d, %d]", size.cx, size.cy); }

CUnicodeString UnicodeStr(const CPoint& point) { return CUnicodeString::Format(u"[%d, %d]", point.x, point.y); }

CUnicodeString UnicodeStr(const CRect& rect) {
    return CUnicodeString::Format(u"[%d, %d, %d, %d]", rect.left, rect.top, rect.right, rect.bottom);
}

// Works for plain chars with the ASCII blanks only, unlike CUnicodeString::IsSpace, which also
// knows the Unicode ones.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

} // namespace OxObj
