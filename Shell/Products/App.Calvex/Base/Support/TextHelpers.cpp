// Text helpers of the main program.
#include "Base/Support/TextHelpers.h"

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"

using OxObj::CArray;
using OxObj::CUnicodeString;

namespace {

constexpr int escapeDigits = 4;
constexpr WCHAR firstPrintable = 32;

// Takes both letter cases, and gives -1 for any other character so that the caller can tell it
// from the digit 0.
int HexValue(WCHAR c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    return -1;
}

bool IsPathSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

} // namespace

// The first pass only looks for a character to replace, so a text without one is returned
// unchanged. With "%" as the escape character, "a%b" becomes "a%0025b". The escape character has
// to be replaced as well, or UnescapeText could not tell it from a real escape.
CUnicodeString EscapeText(const CUnicodeString& text, const CUnicodeString& specialCharacters, WCHAR escapeCharacter) {
    bool needed = false;
    for (int i = 0; i < text.Length() && !needed; i++) {
        WCHAR c = text[i];
        needed = c == escapeCharacter || c < firstPrintable || specialCharacters.Find(c) >= 0;
    }
    if (!needed) {
        return text;
    }
    CUnicodeString result;
    for (int i = 0; i < text.Length(); i++) {
        WCHAR c = text[i];
        if (c == escapeCharacter || c < firstPrintable || specialCharacters.Find(c) >= 0) {
            result += CUnicodeString::Format(u"%c%04X", escapeCharacter, static_cast<unsigned>(c));
        } else {
            result += c;
        }
    }
    return result;
}

CUnicodeString UnescapeText(const CUnicodeString& text, WCHAR escapeCharacter) {
    if (text.Find(escapeCharacter) < 0) {
        return text;
    }
    CUnicodeString result;
    for (int i = 0; i < text.Length(); i++) {
        WCHAR c = text[i];
        // Four characters must follow: "%0041" has length 5, and 0 + 4 < 5 holds, while "%004" is
        // too short and is copied as it stands.
        if (c == escapeCharacter && i + escapeDigits < text.Length()) {
            int code = 0;
            bool hex = true;
            for (int k = 1; k <= escapeDigits && hex; k++) {
                int digit = HexValue(text[i + k]);
                hex = digit >= 0;
                // A bad digit adds -1 here, but hex is then false and the code is never used.
                code = code * 16 + digit;
            }
            if (hex) {
                result += static_cast<WCHAR>(code);
                // Skips the digits; the loop's own step then passes the escape character.
                i += escapeDigits;
                continue;
            }
        }
        result += c;
    }
    return result;
}

CUnicodeString JoinStrings(const CArray<CUnicodeString>& list, const CUnicodeString& separator) {
    CUnicodeString result;
    for (int i = 0; i < list.Size(); i++) {
        if (i > 0) {
            result += separator;
        }
        result += list[i];
    }
    return result;
}

// The result counts separators, not pieces: "a,,b" cut at "," returns 2, with two pieces in the
// list, or three with keepEmpty. An empty text returns 0 and adds one empty piece only with
// keepEmpty. An empty separator is refused before the list is emptied, as the search could not
// move forward with it.
int SplitString(CArray<CUnicodeString>& list, const CUnicodeString& text, const CUnicodeString& separator,
                bool keepEmpty) {
    if (separator.IsEmpty()) {
        OX_INTERNAL_ERROR();
        return 0;
    }
    list.Empty();
    int found = 0;
    int start = 0;
    for (;;) {
        int at = text.Find(separator.Ptr(), start);
        CUnicodeString part = at < 0 ? text.Mid(start) : text.Mid(start, at - start);
        if (!part.IsEmpty() || keepEmpty) {
            list.Add(part);
        }
        if (at < 0) {
            return found;
        }
        found++;
        start = at + separator.Length();
    }
}

CUnicodeString TextOrEmpty(const WCHAR* text) { return text != nullptr ? CUnicodeString(text) : CUnicodeString(); }

CUnicodeString FitPathToWidth(const CUnicodeString& path, int width, const TTextWidth& measure, bool keepName) {
    if (measure(path) <= width) {
        return path;
    }
    CUnicodeString name = OxObj::FileSystem::GetNameExt(path);
    if (measure(name) > width) {
        return keepName ? name : CUnicodeString();
    }
    CUnicodeString root = OxObj::FileSystem::GetRoot(path);
    // A rooted path shows its own separator.
    if (root.Length() == 1 && !path.IsEmpty() && IsPathSeparator(path.First())) {
        root = path.Left(1);
    }
    CUnicodeString folders = OxObj::FileSystem::GetDrivePath(path);
    // The root is shown once, before the dots; the folder part keeps its leading separator.
    if (!root.IsEmpty() && folders.Left(root.Length()) == root) {
        // If the root ends in a separator, that separator stays with the folders. With root "C:\"
        // and folders "C:\one\two\", keep is 2 and "\one\two\" remains, so a shortened path reads
        // "C:\...\two\" plus the name.
        int keep = IsPathSeparator(root.Last()) ? root.Length() - 1 : root.Length();
        folders = folders.Mid(keep);
    }
    CUnicodeString lead = root + u"...";
    int room = width - measure(lead) - measure(name);
    if (room <= 0) {
        return name;
    }
    // Each round drops the leftmost folder up to the next separator: "\one\two\" becomes "\two\",
    // then "\". At least one character goes each time, so the loop ends.
    while (measure(folders) > room) {
        if (folders.Length() <= 1) {
            return keepName ? name : CUnicodeString();
        }
        int next = 1;
        while (next < folders.Length() && !IsPathSeparator(folders[next])) {
            next++;
        }
        folders = folders.Mid(next);
    }
    return lead + folders + name;
}

SIZE GetTextExtent(const CUnicodeString& text, HDC dc) {
    SIZE size{0, 0};
    if (!GetTextExtentPoint32W(dc, text.Ptr(), text.Length(), &size)) {
        return SIZE{0, 0};
    }
    return size;
}

CUnicodeString FitPathToWidth(const CUnicodeString& path, int width, HDC dc, bool keepName) {
    return FitPathToWidth(
            path, width, [dc](const CUnicodeString& text) { return GetTextExtent(text, dc).cx; }, keepName);
}

namespace {

// The window's context with the window's font selected; the previous font is
// put back and the context released at the end, also when measuring raises.
class CWindowFontContext {
public:
    // Without a context or a font, previous stays null and IsReady is false. A context obtained
    // without a font is still released by the destructor.
    explicit CWindowFontContext(HWND window) : window(window), dc(GetDC(window)) {
        HFONT font = GetWindowFont(window);
        if (dc == nullptr || font == nullptr) {
            OX_INTERNAL_ERROR();
            return;
        }
        previous = SelectObject(dc, font);
    }
    ~CWindowFontContext() {
        if (dc == nullptr) {
            return;
        }
        if (previous != nullptr) {
            // The old font goes back in before the release, so the window's font is not left
            // selected in the context.
            SelectObject(dc, previous);
        }
        ReleaseDC(window, dc);
    }
    // A copy would restore the font and release the same context a second time.
    CWindowFontContext(const CWindowFontContext&) = delete;
    CWindowFontContext& operator=(const CWindowFontContext&) = delete;
    HDC Get() const { return dc; }
    bool IsReady() const { return previous != nullptr; }

private:
    HWND window;
    HDC dc;
    HGDIOBJ previous = nullptr;
};

} // namespace

CUnicodeString FitPathToControl(const CUnicodeString& path, HWND window, bool keepName) {
    CWindowFontContext context(window);
    RECT rect{};
    // The width is that of the whole window, borders included, not of its client area.
    if (!context.IsReady() || !GetWindowRect(window, &rect)) {
        return CUnicodeString();
    }
    return FitPathToWidth(path, static_cast<int>(rect.right - rect.left), context.Get(), keepName);
}
