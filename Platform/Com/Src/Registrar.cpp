/*
 * Turns a registration script into registry keys and values, or takes them out again. CTokenizer
 * cuts the text into tokens and fills in the replacements, CParser builds a tree of entries for
 * each root block, and RegisterEntries or UnregisterEntries walks that tree recursively. Syntax
 * errors are thrown as CScriptError and caught in CRegistrar::Run, while registry failures travel
 * back as HRESULT values. The whole script is parsed before the first registry call, so a script
 * with a syntax error changes nothing. Replacements have to be added before the script that uses
 * them is run.
 */
#include "Com/Registration.h"

#include <vector>

#include "Com/ErrorInfo.h"
#include "Win/ModuleFiles.h"
#include "Win/Registry.h"
#include "Win/CodePages.h"

namespace Com {

namespace {

enum class TTokenKind { Open, Close, Equals, Word, Quoted, End };

struct CToken {
    TTokenKind kind;
    std::u16string text;
    int line;
};

// ForceRemove deletes the key's tree before creating it anew, and deletes it again on
// unregistering. NoRemove keeps the key itself on unregistering but still works through its
// children. Delete removes the key on registering and is skipped on unregistering.
enum class TKeyFlag { None, ForceRemove, NoRemove, Delete };

// The bytes are exactly what RegSetValueExW receives, so a text includes its terminating zero and
// a number is stored lowest byte first.
struct CScriptValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// A node of the tree: either a named value, which has no children, or a key. For a key, the value
// member is its default value and counts only when hasValue is set.
struct CScriptEntry {
    bool isValue = false;
    TKeyFlag flag = TKeyFlag::None;
    std::u16string name;
    bool hasValue = false;
    CScriptValue value;
    std::vector<CScriptEntry> children;
};

// The key is a predefined root handle from RootKeyOf; it is not opened here, so nothing closes it.
struct CScriptRoot {
    HKEY key;
    std::vector<CScriptEntry> entries;
};

// A parse failure: the line and what was wrong.
struct CScriptError {
    int line;
    std::u16string message;
};

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Ignores case for the letters a to z only. Both texts must end together: "VAL" matches "val", but
// "value" does not.
bool SameWord(const std::u16string& a, const char16_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i) {
        char16_t x = a[i] >= u'a' && a[i] <= u'z' ? a[i] - 32 : a[i];
        char16_t y = b[i] >= u'a' && b[i] <= u'z' ? b[i] - 32 : b[i];
        if (x != y) {
            return false;
        }
    }
    return i == a.size() && b[i] == 0;
}

// Splits a script into tokens, replacing %NAME% inside words and quoted texts.
// A replacement's value is inserted as plain text: it never starts a token.
class CTokenizer {
public:
    // Keeps references to both arguments, so they must outlive the tokenizer.
    CTokenizer(const std::u16string& script, const std::map<std::u16string, std::u16string>& replacements)
        : script(script), replacements(replacements) {}

    std::vector<CToken> Run() {
        std::vector<CToken> tokens;
        while (true) {
            SkipSpace();
            if (position >= script.size()) {
                break;
            }
            char16_t c = script[position];
            // A brace with text right after it begins a word such as "{CLSID}".
            bool braceWord = c == u'{' && position + 1 < script.size() && !IsSpace(script[position + 1]) &&
                             script[position + 1] != u'}';
            if (c == u'{' && !braceWord) {
                tokens.push_back({TTokenKind::Open, u"{", line});
                ++position;
            } else if (c == u'}') {
                tokens.push_back({TTokenKind::Close, u"}", line});
                ++position;
            } else if (c == u'=') {
                tokens.push_back({TTokenKind::Equals, u"=", line});
                ++position;
            } else if (c == u'\'') {
                tokens.push_back(ReadQuoted());
            } else {
                tokens.push_back(ReadWord());
            }
        }
        // CParser reads tokens without a bounds check and relies on this last token to stop.
        tokens.push_back({TTokenKind::End, u"", line});
        return tokens;
    }

private:
    void SkipSpace() {
        while (position < script.size() && IsSpace(script[position])) {
            if (script[position] == u'\n') {
                ++line;
            }
            ++position;
        }
    }

    // Two quotes in a row stand for one, so 'it''s' gives it's. A text may run over several lines;
    // errors and the token carry the line on which it opened.
    CToken ReadQuoted() {
        int startLine = line;
        ++position;
        std::u16string raw;
        while (true) {
            if (position >= script.size()) {
                throw CScriptError{startLine, u"a quoted text is not closed"};
            }
            char16_t c = script[position++];
            if (c == u'\n') {
                ++line;
            }
            if (c == u'\'') {
                if (position < script.size() && script[position] == u'\'') {
                    raw.push_back(u'\'');
                    ++position;
                    continue;
                }
                break;
            }
            raw.push_back(c);
        }
        // Expansion waits until the closing quote is found, so a quote inside a replacement's
        // value cannot end the text.
        return {TTokenKind::Quoted, Expand(raw, startLine), startLine};
    }

    // Run calls this only on a character that can begin a word, so at least one is consumed and
    // the loop there moves on. From "Key}" it takes Key and leaves the brace to close the block;
    // "{12}" becomes one word with both braces.
    CToken ReadWord() {
        std::u16string raw;
        while (position < script.size()) {
            char16_t c = script[position];
            if (IsSpace(c) || c == u'=' || c == u'\'') {
                break;
            }
            // A closing brace ends a word unless the word is a braced identifier.
            if (c == u'}' && (raw.empty() || raw[0] != u'{')) {
                break;
            }
            raw.push_back(c);
            ++position;
            if (c == u'}') {
                break;
            }
        }
        return {TTokenKind::Word, Expand(raw, line), line};
    }

    // Passes over the raw text once and does not scan inserted values again, so a % within a value
    // stays as it is. Two % in a row give one: "50%%" becomes "50%". Names are matched exactly,
    // case included.
    std::u16string Expand(const std::u16string& raw, int at) const {
        std::u16string out;
        size_t i = 0;
        while (i < raw.size()) {
            if (raw[i] != u'%') {
                out.push_back(raw[i++]);
                continue;
            }
            size_t end = raw.find(u'%', i + 1);
            if (end == std::u16string::npos) {
                throw CScriptError{at, u"a replacement name is not closed with %"};
            }
            std::u16string name = raw.substr(i + 1, end - i - 1);
            if (name.empty()) {
                out.push_back(u'%');
            } else {
                auto found = replacements.find(name);
                if (found == replacements.end()) {
                    throw CScriptError{at, u"unknown replacement %" + name + u"%"};
                }
                out += found->second;
            }
            i = end + 1;
        }
        return out;
    }

    const std::u16string& script;
    const std::map<std::u16string, std::u16string>& replacements;
    size_t position = 0;
    int line = 1;
};

// Takes the short or the long name in any case. Null tells the parser that the name is not a root
// key.
HKEY RootKeyOf(const std::u16string& name) {
    struct CRootName {
        const char16_t* shortName;
        const char16_t* longName;
        HKEY key;
    };
    const CRootName roots[] = {
            {u"HKCR", u"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},     {u"HKCU", u"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
            {u"HKLM", u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},   {u"HKU", u"HKEY_USERS", HKEY_USERS},
            {u"HKCC", u"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    };
    for (const CRootName& root : roots) {
        if (SameWord(name, root.shortName) || SameWord(name, root.longName)) {
            return root.key;
        }
    }
    return nullptr;
}

// Gives UTF-16 with the low byte first and the terminating zero that registry strings carry: "A"
// becomes 41 00 00 00. The vector starts out zeroed, so the last two bytes need no write.
std::vector<BYTE> TextBytes(const std::u16string& text) {
    std::vector<BYTE> bytes((text.size() + 1) * sizeof(char16_t));
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
    }
    return bytes;
}

// The 99 lies above both bases in use, so other characters end as -1. The letter a is 10 in base
// 16 but -1 in base 10, since 10 is not below 10.
int DigitValue(char16_t c, int base) {
    int value = c >= u'0' && c <= u'9'   ? c - u'0'
                : c >= u'a' && c <= u'f' ? c - u'a' + 10
                : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                         : 99;
    return value < base ? value : -1;
}

// A recursive descent parser that looks one token ahead; ReadBlock and ReadEntry call each other
// for nested keys. The token list must finish with an End token.
class CParser {
public:
    explicit CParser(std::vector<CToken> tokens) : tokens(std::move(tokens)) {}

    std::vector<CScriptRoot> Run() {
        std::vector<CScriptRoot> roots;
        while (Peek().kind != TTokenKind::End) {
            const CToken& name = Next();
            HKEY key = name.kind == TTokenKind::Word ? RootKeyOf(name.text) : nullptr;
            if (key == nullptr) {
                throw CScriptError{name.line, u"unknown root key '" + name.text + u"'"};
            }
            Expect(TTokenKind::Open, u"'{' after the root key");
            // False, because a named value directly under a root key is refused.
            roots.push_back({key, ReadBlock(false)});
        }
        return roots;
    }

private:
    const CToken& Peek() const { return tokens[index]; }
    // Stays on the End token once it is reached, so repeated calls cannot run off the vector. The
    // returned reference remains valid because the tokens are not changed during parsing.
    const CToken& Next() {
        const CToken& token = tokens[index];
        if (token.kind != TTokenKind::End) {
            ++index;
        }
        return token;
    }
    void Expect(TTokenKind kind, const std::u16string& what) {
        const CToken& token = Next();
        if (token.kind != kind) {
            throw CScriptError{token.line, u"expected " + what};
        }
    }

    // Entries up to the closing brace (already past the opening one).
    std::vector<CScriptEntry> ReadBlock(bool valuesAllowed) {
        std::vector<CScriptEntry> entries;
        while (Peek().kind != TTokenKind::Close) {
            if (Peek().kind == TTokenKind::End) {
                throw CScriptError{Peek().line, u"a block is not closed with '}'"};
            }
            entries.push_back(ReadEntry(valuesAllowed));
        }
        Next();
        return entries;
    }

    // Reads either "val name = type data" or a key: an optional flag, a name, an optional default
    // value and an optional block. Keywords count only as unquoted words, so an unflagged key
    // called Delete or val must be written in quotes.
    CScriptEntry ReadEntry(bool valuesAllowed) {
        CScriptEntry entry;
        const CToken* token = &Next();
        if (token->kind == TTokenKind::Word && SameWord(token->text, u"val")) {
            if (!valuesAllowed) {
                throw CScriptError{token->line, u"a value needs a key around it"};
            }
            entry.isValue = true;
            entry.name = ReadName();
            Expect(TTokenKind::Equals, u"'=' after the value name");
            entry.hasValue = true;
            entry.value = ReadValue();
            return entry;
        }
        if (token->kind == TTokenKind::Word) {
            if (SameWord(token->text, u"ForceRemove")) {
                entry.flag = TKeyFlag::ForceRemove;
            } else if (SameWord(token->text, u"NoRemove")) {
                entry.flag = TKeyFlag::NoRemove;
            } else if (SameWord(token->text, u"Delete")) {
                entry.flag = TKeyFlag::Delete;
            }
        }
        // After a flag the next token is the name whatever it says: "NoRemove Delete" is a key
        // called Delete that is kept.
        if (entry.flag != TKeyFlag::None) {
            token = &Next();
        }
        if (token->kind != TTokenKind::Word && token->kind != TTokenKind::Quoted) {
            throw CScriptError{token->line, u"expected a key name"};
        }
        // The text is already expanded, so a replacement with an empty value is caught here too.
        // When a key is opened or created, an empty name would mean the parent key itself.
        if (token->text.empty()) {
            throw CScriptError{token->line, u"a key name is empty"};
        }
        entry.name = token->text;
        if (Peek().kind == TTokenKind::Equals) {
            Next();
            entry.hasValue = true;
            entry.value = ReadValue();
        }
        if (Peek().kind == TTokenKind::Open) {
            Next();
            entry.children = ReadBlock(true);
        }
        return entry;
    }

    // Unlike a key name, this may be empty: to the registry, '' is the key's default value.
    std::u16string ReadName() {
        const CToken& token = Next();
        if (token.kind != TTokenKind::Word && token.kind != TTokenKind::Quoted) {
            throw CScriptError{token.line, u"expected a value name"};
        }
        return token.text;
    }

    // Both tokens are taken before either is checked. That is harmless at the end of the script,
    // where Next repeats the End token and the kind test fails.
    CScriptValue ReadValue() {
        const CToken& type = Next();
        const CToken& text = Next();
        if (type.kind != TTokenKind::Word || (text.kind != TTokenKind::Word && text.kind != TTokenKind::Quoted)) {
            throw CScriptError{type.line, u"expected a value such as s 'text'"};
        }
        CScriptValue value;
        if (SameWord(type.text, u"s") || SameWord(type.text, u"e")) {
            value.type = SameWord(type.text, u"s") ? REG_SZ : REG_EXPAND_SZ;
            value.data = TextBytes(text.text);
        } else if (SameWord(type.text, u"d")) {
            value.type = REG_DWORD;
            DWORD number = ParseNumber(text);
            // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
            for (int i = 0; i < 4; ++i) {
                value.data.push_back(static_cast<BYTE>(number >> (8 * i)));
            }
        } else if (SameWord(type.text, u"b")) {
            value.type = REG_BINARY;
            // The even length guarantees that text[i + 1] exists in the loop below. "0aFF" gives
            // the bytes 0A FF, and an empty text gives a value without data.
            if (text.text.size() % 2 != 0) {
                throw CScriptError{text.line, u"binary data needs pairs of hexadecimal digits"};
            }
            for (size_t i = 0; i < text.text.size(); i += 2) {
                int high = DigitValue(text.text[i], 16);
                int low = DigitValue(text.text[i + 1], 16);
                if (high < 0 || low < 0) {
                    throw CScriptError{text.line, u"binary data needs hexadecimal digits"};
                }
                value.data.push_back(static_cast<BYTE>(high * 16 + low));
            }
        } else {
            throw CScriptError{type.line, u"unknown value type '" + type.text + u"'"};
        }
        return value;
    }

    // Decimal, or hexadecimal after 0x: "0x1F" gives 31. A bare "0x" is too short to count as a
    // prefix, so it is read as decimal and refused at the x.
    static DWORD ParseNumber(const CToken& token) {
        const std::u16string& text = token.text;
        int base = 10;
        size_t start = 0;
        if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
            base = 16;
            start = 2;
        }
        if (start >= text.size()) {
            throw CScriptError{token.line, u"expected a number"};
        }
        std::uint64_t number = 0;
        for (size_t i = start; i < text.size(); ++i) {
            int digit = DigitValue(text[i], base);
            if (digit < 0) {
                throw CScriptError{token.line, u"'" + text + u"' is not a number"};
            }
            number = number * base + digit;
            // Checked after each digit, so the number is at most 0xFFFFFFFF before the next
            // multiplication and the 64 bits cannot overflow. 4294967295 passes and 4294967296 is
            // refused.
            if (number > 0xFFFFFFFFu) {
                throw CScriptError{token.line, u"'" + text + u"' is too large"};
            }
        }
        return static_cast<DWORD>(number);
    }

    std::vector<CToken> tokens;
    size_t index = 0;
};

// Wraps a registry error code, for example 5 (access denied) as 0x80070005.
HRESULT FromRegistry(LONG code) { return code == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(static_cast<DWORD>(code)); }

// Works in script order and creates a key before its children, which need its open handle as their
// parent. The first failure ends the walk, and what was written before it stays.
HRESULT RegisterEntries(HKEY parent, const std::vector<CScriptEntry>& entries) {
    for (const CScriptEntry& entry : entries) {
        if (entry.isValue) {
            LONG code = RegSetValueExW(parent, entry.name.c_str(), 0, entry.value.type, entry.value.data.data(),
                                       static_cast<DWORD>(entry.value.data.size()));
            if (code != ERROR_SUCCESS) {
                return FromRegistry(code);
            }
            continue;
        }
        if (entry.flag == TKeyFlag::Delete || entry.flag == TKeyFlag::ForceRemove) {
            LONG code = RegDeleteTreeW(parent, entry.name.c_str());
            // A key that does not exist is no failure, because the aim is only that it is gone.
            if (code != ERROR_SUCCESS && code != static_cast<LONG>(ERROR_FILE_NOT_FOUND)) {
                return FromRegistry(code);
            }
            if (entry.flag == TKeyFlag::Delete) {
                continue;
            }
        }
        HKEY key = nullptr;
        // Opens the key if it already exists, so without ForceRemove the other values and subkeys
        // in it are kept.
        LONG code = RegCreateKeyExW(parent, entry.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                    nullptr, &key, nullptr);
        if (code != ERROR_SUCCESS) {
            return FromRegistry(code);
        }
        HRESULT hr = S_OK;
        if (entry.hasValue) {
            // A null value name addresses the key's default value.
            hr = FromRegistry(RegSetValueExW(key, nullptr, 0, entry.value.type, entry.value.data.data(),
                                             static_cast<DWORD>(entry.value.data.size())));
        }
        if (SUCCEEDED(hr)) {
            hr = RegisterEntries(key, entry.children);
        }
        // Closed before the result is looked at, so a failure among the children does not leave
        // the handle open.
        RegCloseKey(key);
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

// Any result except "no more items" counts as having subkeys, so an unexpected error makes the
// caller keep the key. The buffer holds the longest key name, 255 characters, and its zero.
bool HasSubKeys(HKEY key) {
    WCHAR name[256];
    DWORD length = 256;
    LONG code = RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
    return code != static_cast<LONG>(ERROR_NO_MORE_ITEMS);
}

// Removes what the entries created; keys and values that are already gone are
// not an error.
HRESULT UnregisterEntries(HKEY parent, const std::vector<CScriptEntry>& entries) {
    const LONG notFound = static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    for (const CScriptEntry& entry : entries) {
        if (entry.isValue) {
            LONG code = RegDeleteValueW(parent, entry.name.c_str());
            if (code != ERROR_SUCCESS && code != notFound) {
                return FromRegistry(code);
            }
            continue;
        }
        // Registering removed this key and created nothing in its place, so there is nothing to
        // take back.
        if (entry.flag == TKeyFlag::Delete) {
            continue;
        }
        if (entry.flag == TKeyFlag::ForceRemove) {
            // Takes the whole tree whatever it contains, so the children are not walked one by
            // one.
            LONG code = RegDeleteTreeW(parent, entry.name.c_str());
            if (code != ERROR_SUCCESS && code != notFound) {
                return FromRegistry(code);
            }
            continue;
        }
        HKEY key = nullptr;
        LONG code = RegOpenKeyExW(parent, entry.name.c_str(), 0, KEY_ALL_ACCESS, &key);
        // With the key gone, its children are gone too.
        if (code == notFound) {
            continue;
        }
        if (code != ERROR_SUCCESS) {
            return FromRegistry(code);
        }
        HRESULT hr = UnregisterEntries(key, entry.children);
        // Asked after the children were removed and while the handle is still open. A key that
        // held only the script's subkeys now has none and can go; one with other subkeys stays, as
        // RegDeleteKeyW does not delete a key that has subkeys.
        bool keep = entry.flag == TKeyFlag::NoRemove || HasSubKeys(key);
        RegCloseKey(key);
        if (FAILED(hr)) {
            return hr;
        }
        if (!keep) {
            code = RegDeleteKeyW(parent, entry.name.c_str());
            if (code != ERROR_SUCCESS && code != notFound) {
                return FromRegistry(code);
            }
        }
    }
    return S_OK;
}

} // namespace

// A later value for the same name replaces the earlier one.
void CRegistrar::AddReplacement(const std::u16string& name, const std::u16string& value) { replacements[name] = value; }

// Lets a script write %MODULE% for the path of the module found from the address. The path is
// converted from UTF-8, as scripts are UTF-16.
void CRegistrar::AddModuleReplacement(const void* address) {
    AddReplacement(u"MODULE", Win::Utf8ToUtf16(Win::GetModulePath(Win::GetModuleOfAddress(address))));
}

HRESULT CRegistrar::RegisterScript(const std::u16string& script) { return Run(script, true); }

HRESULT CRegistrar::UnregisterScript(const std::u16string& script) { return Run(script, false); }

HRESULT CRegistrar::Run(const std::u16string& script, bool registering) {
    std::vector<CScriptRoot> roots;
    try {
        // The tokens own their expanded text, so nothing refers to the script or the replacements
        // once this statement is done.
        roots = CParser(CTokenizer(script, replacements).Run()).Run();
    } catch (const CScriptError& error) {
        // The line and the reason travel as error text, because the returned code alone tells
        // neither.
        SetErrorText(u"Registrar script, line " + Win::Utf8ToUtf16(std::to_string(error.line)) + u": " + error.message,
                     u"Registrar");
        return DISP_E_EXCEPTION;
    }
    for (const CScriptRoot& root : roots) {
        HRESULT hr = registering ? RegisterEntries(root.key, root.entries) : UnregisterEntries(root.key, root.entries);
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

} // namespace Com
