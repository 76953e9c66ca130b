// Registry hives: the key tree, its text form and the atomic file update.
#include "RegistryHive.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "TextConversion.h"
#include "Win/Errors.h"
#include "Win/TerminationCleanup.h"

namespace Win::Internal {

namespace {

// Turns a tree of keys and typed values into line-based text and back, and keeps that text in a
// file shared between processes. A writer takes the mutex, then the file lock, calls Load, changes
// the tree it returns, calls Save and unlocks. Load reparses only when the file's identity differs
// from the cached one; Save formats the tree, writes a temporary and renames it over the hive.
// Writer and parser mirror each other: data that a readable form cannot reproduce byte for byte is
// written as plain hex, so a stored value keeps its type and bytes.
const char hiveSignature[] = "CALVEX-REGISTRY 1";

// What the name of a hive's temporary adds to the hive's name (then the
// writer's process id and a random number).
const char temporaryInfix[] = ".tmp-";

// ---- key tree ----

bool SameName(const std::u16string& a, const std::u16string& b) { return EqualNoCase(a, b); }

// ---- writing the text form ----

const char hexDigits[] = "0123456789abcdef";

// Writes one quoted text that ParseQuoted can read back unit for unit. Line breaks must be escaped
// because Parse cuts the file at each '\n' before it looks at quotes.
void AppendQuoted(std::string& out, const char16_t* units, size_t count) {
    out += '"';
    for (size_t i = 0; i < count; i++) {
        char16_t c = units[i];
        switch (c) {
        case u'\\':
            out += "\\\\";
            continue;
        case u'"':
            out += "\\\"";
            continue;
        case u'\n':
            out += "\\n";
            continue;
        case u'\r':
            out += "\\r";
            continue;
        case u'\t':
            out += "\\t";
            continue;
        case 0:
            out += "\\0";
            continue;
        default:
            break;
        }
        bool pairedSurrogate =
                c >= 0xD800 && c < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000;
        if (pairedSurrogate) {
            out += ToUtf8(std::u16string(units + i, 2));
            i++;
        } else if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c < 0xE000)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += ToUtf8(std::u16string(1, c));
        }
    }
    out += '"';
}

void AppendQuoted(std::string& out, const std::u16string& text) { AppendQuoted(out, text.data(), text.size()); }

void AppendHexBytes(std::string& out, const std::vector<BYTE>& data) {
    for (size_t i = 0; i < data.size(); i++) {
        if (i > 0) {
            out += ',';
        }
        out += hexDigits[data[i] >> 4];
        out += hexDigits[data[i] & 0xF];
    }
}

// An odd last byte would be dropped here, so callers check for an even size first. Copying with
// memcpy avoids reading bytes through a pointer of another type.
std::u16string UnitsOf(const std::vector<BYTE>& data) {
    std::u16string units(data.size() / 2, u'\0');
    std::memcpy(units.data(), data.data(), units.size() * 2);
    return units;
}

std::vector<BYTE> BytesOf(const std::u16string& units) {
    std::vector<BYTE> data(units.size() * 2);
    std::memcpy(data.data(), units.data(), data.size());
    return data;
}

// Text data is kept in the typed form only when it has exactly that form's
// bytes: an even size and a terminating 0 unit.
bool IsTerminatedText(const std::vector<BYTE>& data) {
    return data.size() >= 2 && data.size() % 2 == 0 && data[data.size() - 1] == 0 && data[data.size() - 2] == 0;
}

// Stops at the first empty item or at an item without its 0 unit, so "a\0b\0\0" gives a and b, and
// whatever follows the empty item is not returned. AppendValue detects such a loss by joining the
// items again.
std::vector<std::u16string> SplitMultiString(const std::u16string& units) {
    std::vector<std::u16string> items;
    size_t start = 0;
    while (start < units.size()) {
        size_t end = units.find(u'\0', start);
        if (end == std::u16string::npos || end == start) {
            break;
        }
        items.push_back(units.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// Each item gets its own 0 unit and the list one more. An empty list therefore becomes a single 0
// unit, two bytes of data, and not empty data.
std::u16string JoinMultiString(const std::vector<std::u16string>& items) {
    std::u16string units;
    for (const std::u16string& item : items) {
        units += item;
        units += u'\0';
    }
    units += u'\0';
    return units;
}

template <class T>
void AppendFixedHex(std::string& out, T value) {
    // Starts at the highest four bits, so the number has a fixed width with leading zeros. A
    // 32-bit 42 begins with shift 28 and gives 0000002a, the eight digits ParseFixedHex insists
    // on.
    for (int shift = static_cast<int>(sizeof(T)) * 8 - 4; shift >= 0; shift -= 4) {
        out += hexDigits[(value >> shift) & 0xF];
    }
}

// Picks the most readable form that gives back the same bytes. The type alone does not decide: a
// type 4 value of three bytes fails the size test and falls through to hex(4), which accepts data
// of any length.
void AppendValue(std::string& out, const CRegistryValue& value) {
    if (value.name.empty()) {
        out += '@';
    } else {
        AppendQuoted(out, value.name);
    }
    out += '=';
    const std::vector<BYTE>& data = value.data;
    if ((value.type == 1 || value.type == 2) && IsTerminatedText(data)) {
        out += value.type == 1 ? "sz:" : "expand:";
        std::u16string units = UnitsOf(data);
        // Leaves out the terminating 0 unit, which ParseValueLine adds again. Any 0 units before
        // it stay in the text as \0.
        AppendQuoted(out, units.data(), units.size() - 1);
    } else if (value.type == 7 && data.size() % 2 == 0 && !data.empty() &&
               JoinMultiString(SplitMultiString(UnitsOf(data))) == UnitsOf(data)) {
        out += "multi:";
        // The test above has shown that splitting and joining reproduces the data exactly. Data
        // such as "a\0\0b\0\0" would come back as "a\0\0", so it is written as hex(7) instead. A
        // lone 0 unit passes and gives "multi:" with no items.
        std::vector<std::u16string> items = SplitMultiString(UnitsOf(data));
        for (size_t i = 0; i < items.size(); i++) {
            if (i > 0) {
                out += ',';
            }
            AppendQuoted(out, items[i]);
        }
    } else if (value.type == 4 && data.size() == 4) {
        std::uint32_t number;
        std::memcpy(&number, data.data(), 4);
        out += "dword:";
        AppendFixedHex(out, number);
    } else if (value.type == 11 && data.size() == 8) {
        std::uint64_t number;
        std::memcpy(&number, data.data(), 8);
        out += "qword:";
        AppendFixedHex(out, number);
    } else if (value.type == 3) {
        out += "hex:";
        AppendHexBytes(out, data);
    } else {
        out += "hex(" + std::to_string(value.type) + "):";
        AppendHexBytes(out, data);
    }
    out += '\n';
}

// Writes a key before its sub-keys and passes the full path down, because a header names its key
// from the root and not relative to the header before it. A key without values still gets its
// header, otherwise it would vanish on the next load.
void AppendKey(std::string& out, const CRegistryKeyNode& key, const std::string& path) {
    out += '\n';
    out += '[' + path + "]\n";
    for (const CRegistryValue& value : key.values) {
        AppendValue(out, value);
    }
    for (const auto& sub : key.subKeys) {
        AppendKey(out, *sub, path.empty() ? ToUtf8(sub->name) : path + '\\' + ToUtf8(sub->name));
    }
}

// ---- reading the text form ----

class CHiveParser {
public:
    // Keeps references only, so the text and the root must outlive the parser. Keys and values go
    // straight into the root while lines are read, and a failed parse leaves there what came
    // before the bad line.
    CHiveParser(const std::string& text, CRegistryKeyNode& root) : text(text), root(root) {}

    bool Parse(std::string& error);

private:
    const std::string& text;
    CRegistryKeyNode& root;
    int lineNumber = 0;
    // Set by Fail in the nested parse methods. Parse puts the line number in front of it, so those
    // methods need not know where they are in the file.
    std::string reason;

    bool ParseLine(const std::string& line, CRegistryKeyNode*& current);
    bool ParseKeyHeader(const std::string& line, CRegistryKeyNode*& current);
    bool ParseValueLine(const std::string& line, CRegistryKeyNode& key);
    bool ParseQuoted(const std::string& line, size_t& pos, std::u16string& out);
    bool ParseHex(const std::string& line, size_t pos, std::vector<BYTE>& data);
    bool ParseFixedHex(const std::string& line, size_t pos, int digits, std::uint64_t& value);
    bool Fail(const std::string& why) {
        reason = why;
        return false;
    }
};

// Reads line by line and carries the current key from one header to the lines below it. The
// signature must be the first line that is neither blank nor a comment, which lets FormatHive put
// a comment above it.
bool CHiveParser::Parse(std::string& error) {
    bool signatureSeen = false;
    CRegistryKeyNode* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        start = end + 1;
        lineNumber++;
        // Accepts files with "\r\n" line ends. A carriage return inside a text is not affected,
        // since the writer escapes it as \r.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (!signatureSeen) {
            if (line != hiveSignature) {
                error = "line " + std::to_string(lineNumber) + ": the file is not a registry hive";
                return false;
            }
            signatureSeen = true;
            continue;
        }
        if (!ParseLine(line, current)) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return false;
        }
    }
    // A text of zero length passes as an empty hive, but one with only blank lines or comments is
    // refused.
    if (!signatureSeen && !text.empty()) {
        error = "the file is not a registry hive";
        return false;
    }
    return true;
}

// The line must not be empty, which Parse ensures by skipping empty lines. The current key is null
// until the first header has been read.
bool CHiveParser::ParseLine(const std::string& line, CRegistryKeyNode*& current) {
    if (line[0] == '[') {
        return ParseKeyHeader(line, current);
    }
    if (!current) {
        return Fail("a value outside of any key");
    }
    return ParseValueLine(line, *current);
}

bool CHiveParser::ParseKeyHeader(const std::string& line, CRegistryKeyNode*& current) {
    // This also refuses a lone "[", so the line has at least two characters below and size() - 2
    // cannot wrap around.
    if (line.back() != ']') {
        return Fail("a key header without its closing ']'");
    }
    std::u16string path;
    if (!FromUtf8(line.substr(1, line.size() - 2), path)) {
        return Fail("a key name that is not UTF-8");
    }
    // With "[]" the path is empty, the loop does not run and the root itself becomes the current
    // key.
    CRegistryKeyNode* key = &root;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string::npos) {
            end = path.size();
        }
        std::u16string name = path.substr(start, end - start);
        if (name.empty()) {
            return Fail("an empty key name");
        }
        for (char16_t c : name) {
            if (c < 0x20) {
                return Fail("a control character in a key name");
            }
        }
        bool created;
        // Creates missing parents on the way, so headers may come in any order. A header that
        // names an existing key returns to that key, and its values are added to those already
        // there.
        key = key->AddSubKey(name, created);
        start = end + 1;
        // Catches a path ending in '\\'. For "A\\" the separator is at 1 and the size is 2;
        // without this test the loop would simply end and accept the header as "A".
        if (end + 1 == path.size()) {
            return Fail("an empty key name");
        }
    }
    current = key;
    return true;
}

bool CHiveParser::ParseValueLine(const std::string& line, CRegistryKeyNode& key) {
    size_t pos = 0;
    std::u16string name;
    if (line[0] == '@') {
        pos = 1;
    } else if (line[0] == '"') {
        if (!ParseQuoted(line, pos, name)) {
            return false;
        }
        // The default value is stored under the empty name, so a quoted empty name would be a
        // second spelling of it.
        if (name.empty()) {
            return Fail("an empty value name (the default value is written @)");
        }
    } else {
        return Fail("neither a key header nor a value");
    }
    if (pos >= line.size() || line[pos] != '=') {
        return Fail("'=' expected after the value name");
    }
    pos++;
    // AddValue relies on the name being new. The lookup ignores case, so "Size" and "SIZE" in one
    // key count as the same value.
    if (key.FindValue(name)) {
        return Fail("a value stored twice in one key");
    }
    // The first colon after '=' ends the type, so colons inside the value itself do no harm.
    size_t colon = line.find(':', pos);
    if (colon == std::string::npos) {
        return Fail("a value without its type");
    }
    std::string kind = line.substr(pos, colon - pos);
    pos = colon + 1;
    CRegistryValue value;
    value.name = name;
    if (kind == "sz" || kind == "expand") {
        std::u16string units;
        if (!ParseQuoted(line, pos, units)) {
            return false;
        }
        if (pos != line.size()) {
            return Fail("text after the value");
        }
        units += u'\0';
        value.type = kind == "sz" ? 1 : 2;
        value.data = BytesOf(units);
    } else if (kind == "multi") {
        std::vector<std::u16string> items;
        while (pos < line.size()) {
            std::u16string item;
            if (!ParseQuoted(line, pos, item)) {
                return false;
            }
            // A 0 unit or an empty item would look like the end of an item or of the list once
            // joined, and the list would read back differently.
            if (item.empty() || item.find(u'\0') != std::u16string::npos) {
                return Fail("an empty item or a 0 unit in a text list");
            }
            items.push_back(item);
            if (pos < line.size()) {
                if (line[pos] != ',') {
                    return Fail("',' expected between list items");
                }
                pos++;
                if (pos == line.size()) {
                    return Fail("a list ending in ','");
                }
            }
        }
        value.type = 7;
        value.data = BytesOf(JoinMultiString(items));
    } else if (kind == "dword" || kind == "qword") {
        std::uint64_t number;
        int digits = kind == "dword" ? 8 : 16;
        if (!ParseFixedHex(line, pos, digits, number)) {
            return false;
        }
        value.type = kind == "dword" ? 4 : 11;
        // Two digits make one byte: 8 digits give 4 bytes, 16 give 8. The number is copied in the
        // machine's byte order, just as AppendValue reads it.
        value.data.resize(digits / 2);
        if (digits == 8) {
            std::uint32_t small = static_cast<std::uint32_t>(number);
            std::memcpy(value.data.data(), &small, 4);
        } else {
            std::memcpy(value.data.data(), &number, 8);
        }
    } else if (kind == "hex") {
        value.type = 3;
        if (!ParseHex(line, pos, value.data)) {
            return false;
        }
    } else if (kind.size() > 5 && kind.compare(0, 4, "hex(") == 0 && kind.back() == ')') {
        // Takes what stands between "hex(" and ")": for "hex(5)" the size is 6, so one character
        // from position 4.
        std::string number = kind.substr(4, kind.size() - 5);
        // At most ten digits, so stoull cannot overflow or throw. Ten digits can still exceed 32
        // bits: 4294967295 is accepted, while 4294967296 is refused by the range test below.
        if (number.empty() || number.size() > 10 || number.find_first_not_of("0123456789") != std::string::npos) {
            return Fail("a bad value type number");
        }
        unsigned long long type = std::stoull(number);
        if (type > 0xFFFFFFFFull) {
            return Fail("a bad value type number");
        }
        value.type = static_cast<DWORD>(type);
        if (!ParseHex(line, pos, value.data)) {
            return false;
        }
    } else {
        return Fail("an unknown value type '" + kind + "'");
    }
    key.AddValue(std::move(value));
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Expects pos at the opening quote and, on success, moves it just behind the closing one, where
// the caller goes on. On failure pos is unchanged, but out may hold part of the text.
bool CHiveParser::ParseQuoted(const std::string& line, size_t& pos, std::u16string& out) {
    if (pos >= line.size() || line[pos] != '"') {
        return Fail("'\"' expected");
    }
    size_t i = pos + 1;
    std::string plain;
    out.clear();
    // Plain bytes are collected and converted in one go, because a character may take several
    // UTF-8 bytes and cannot be converted byte by byte.
    auto flush = [&]() {
        std::u16string units;
        if (!FromUtf8(plain, units)) {
            return false;
        }
        out += units;
        plain.clear();
        return true;
    };
    while (i < line.size() && line[i] != '"') {
        if (line[i] != '\\') {
            plain += line[i++];
            continue;
        }
        // The text before the escape must be appended first, or the escaped unit would end up
        // ahead of it.
        if (!flush()) {
            return Fail("a text that is not UTF-8");
        }
        if (i + 1 >= line.size()) {
            return Fail("a text ending in '\\'");
        }
        char escape = line[i + 1];
        i += 2;
        switch (escape) {
        case '\\':
            out += u'\\';
            break;
        case '"':
            out += u'"';
            break;
        case 'n':
            out += u'\n';
            break;
        case 'r':
            out += u'\r';
            break;
        case 't':
            out += u'\t';
            break;
        case '0':
            out += u'\0';
            break;
        case 'u': {
            unsigned unit = 0;
            for (int k = 0; k < 4; k++) {
                int digit = i + k < line.size() ? HexValue(line[i + k]) : -1;
                if (digit < 0) {
                    return Fail("'\\u' without four hexadecimal digits");
                }
                unit = unit * 16 + static_cast<unsigned>(digit);
            }
            // The unit is stored as it is, without a check for surrogates. That is how a lone half
            // written by AppendQuoted survives the round trip.
            out += static_cast<char16_t>(unit);
            i += 4;
            break;
        }
        default:
            return Fail(std::string("an unknown escape '\\") + escape + "'");
        }
    }
    if (i >= line.size()) {
        return Fail("a text without its closing '\"'");
    }
    if (!flush()) {
        return Fail("a text that is not UTF-8");
    }
    pos = i + 1;
    return true;
}

// Reads pairs of digits separated by single commas up to the end of the line. Nothing after the
// colon is valid and means empty data; a trailing comma is refused, because it promises a byte
// that does not follow.
bool CHiveParser::ParseHex(const std::string& line, size_t pos, std::vector<BYTE>& data) {
    data.clear();
    while (pos < line.size()) {
        int high = HexValue(line[pos]);
        int low = pos + 1 < line.size() ? HexValue(line[pos + 1]) : -1;
        if (high < 0 || low < 0) {
            return Fail("a byte that is not two hexadecimal digits");
        }
        data.push_back(static_cast<BYTE>(high * 16 + low));
        pos += 2;
        if (pos < line.size()) {
            if (line[pos] != ',' || pos + 1 == line.size()) {
                return Fail("',' expected between bytes");
            }
            pos++;
        }
    }
    return true;
}

bool CHiveParser::ParseFixedHex(const std::string& line, size_t pos, int digits, std::uint64_t& value) {
    // The number must fill the rest of the line exactly. The subtraction cannot wrap, since pos is
    // at most one past the colon found in this line.
    if (line.size() - pos != static_cast<size_t>(digits)) {
        return Fail("a number that is not " + std::to_string(digits) + " hexadecimal digits");
    }
    value = 0;
    for (int k = 0; k < digits; k++) {
        int digit = HexValue(line[pos + k]);
        if (digit < 0) {
            return Fail("a number that is not " + std::to_string(digits) + " hexadecimal digits");
        }
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return true;
}

// ---- files ----

bool SameIdentity(const struct stat& a, const struct stat& b) {
    // A file replaced by rename normally shows another inode, and one edited in place another size
    // or time. The change time also catches an edit after which the modification time was set
    // back.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Gives "/a" for "/a/hive", "/" for "/hive" and "." for "hive". Applied to "/" or "." it returns
// the same text, which ends the recursion in MakeFolders.
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the folder and its missing parents.
DWORD MakeFolders(const std::string& folder) {
    struct stat info;
    if (stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
    }
    std::string parent = FolderOf(folder);
    if (parent != folder) {
        DWORD error = MakeFolders(parent);
        if (error != ERROR_SUCCESS) {
            return error;
        }
    }
    // Another process may create the folder between the stat above and this call, so EEXIST is not
    // an error.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return Win32ErrorFromErrno(errno);
    }
    return ERROR_SUCCESS;
}

// write may take only part of the text, so the loop goes on from what is done. A result of 0 is
// reported as a fault, as retrying it could loop forever.
DWORD WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Win32ErrorFromErrno(errno);
        }
        if (written == 0) {
            return ERROR_WRITE_FAULT;
        }
        done += static_cast<size_t>(written);
    }
    return ERROR_SUCCESS;
}

DWORD ReadWholeFile(int fd, std::string& text) {
    text.clear();
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Win32ErrorFromErrno(errno);
        }
        if (got == 0) {
            return ERROR_SUCCESS;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
}

} // namespace

// ---- CRegistryKeyNode ----

CRegistryKeyNode* CRegistryKeyNode::FindSubKey(const std::u16string& keyName) const {
    // A binary search that depends on the sub-keys being ordered by CompareNoCase. It yields the
    // first key not below the wanted name, which still has to be compared for equality.
    auto place = std::lower_bound(subKeys.begin(), subKeys.end(), keyName,
                                  [](const std::unique_ptr<CRegistryKeyNode>& key, const std::u16string& wanted) {
                                      return CompareNoCase(key->name, wanted) < 0;
                                  });
    if (place != subKeys.end() && SameName((*place)->name, keyName)) {
        return place->get();
    }
    return nullptr;
}

CRegistryKeyNode* CRegistryKeyNode::AddSubKey(const std::u16string& keyName, bool& created) {
    auto place = std::lower_bound(subKeys.begin(), subKeys.end(), keyName,
                                  [](const std::unique_ptr<CRegistryKeyNode>& key, const std::u16string& wanted) {
                                      return CompareNoCase(key->name, wanted) < 0;
                                  });
    if (place != subKeys.end() && SameName((*place)->name, keyName)) {
        created = false;
        return place->get();
    }
    // Inserting at the place found keeps the order the search needs. The nodes are held by
    // pointer, so pointers to other keys stay valid when the vector moves its elements.
    auto key = std::make_unique<CRegistryKeyNode>();
    key->name = keyName;
    created = true;
    return subKeys.insert(place, std::move(key))->get();
}

bool CRegistryKeyNode::RemoveSubKey(const std::u16string& keyName) {
    for (auto it = subKeys.begin(); it != subKeys.end(); ++it) {
        if (SameName((*it)->name, keyName)) {
            // Destroys the key with everything below it; pointers into that subtree must not be
            // used afterwards.
            subKeys.erase(it);
            return true;
        }
    }
    return false;
}

namespace {

// Values are indexed under this form, so every access to the index has to fold the name in the
// same way.
std::u16string FoldedName(const std::u16string& name) {
    std::u16string folded(name);
    for (char16_t& c : folded) {
        c = FoldCase(c);
    }
    return folded;
}

} // namespace

CRegistryValue* CRegistryKeyNode::FindValue(const std::u16string& valueName) {
    const auto place = valuePlaces.find(FoldedName(valueName));
    // Points into the vector, so it holds only until a value is added or removed.
    return place == valuePlaces.end() ? nullptr : &values[place->second];
}

// An existing value keeps its place and the spelling of its name; only type and data change. A new
// one goes to the end.
void CRegistryKeyNode::SetValue(const std::u16string& valueName, DWORD type, const BYTE* data, DWORD size) {
    CRegistryValue* value = FindValue(valueName);
    if (!value) {
        AddValue({valueName, type, {}});
        value = &values.back();
    }
    value->type = type;
    value->data.assign(data, data + size);
}

void CRegistryKeyNode::AddValue(CRegistryValue value) {
    // The size before the append is the index the new value will get, so this must come before
    // push_back.
    valuePlaces.emplace(FoldedName(value.name), values.size());
    values.push_back(std::move(value));
}

bool CRegistryKeyNode::RemoveValue(const std::u16string& valueName) {
    const auto place = valuePlaces.find(FoldedName(valueName));
    if (place == valuePlaces.end()) {
        return false;
    }
    const size_t removed = place->second;
    valuePlaces.erase(place);
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(removed));
    // Removing an element moves all later ones down by one. With places 0, 1 and 2, removing 1
    // turns 2 into 1; without this step the index would point at the wrong value or past the end.
    for (auto& [folded, at] : valuePlaces) {
        if (at > removed) {
            at--;
        }
    }
    return true;
}

void CRegistryKeyNode::ClearValues() {
    values.clear();
    valuePlaces.clear();
}

// ---- text form ----

std::string FormatHive(const CRegistryKeyNode& root) {
    std::string out = "; Registry hive of Zentu PDF Calvex. Every change replaces this file as a whole.\n";
    out += hiveSignature;
    out += '\n';
    // The parser refuses values that precede any header, so the root's own values need "[]". Its
    // sub-keys start their paths without a prefix.
    if (!root.values.empty()) {
        out += "\n[]\n";
        for (const CRegistryValue& value : root.values) {
            AppendValue(out, value);
        }
    }
    for (const auto& sub : root.subKeys) {
        AppendKey(out, *sub, ToUtf8(sub->name));
    }
    return out;
}

// The root should be an empty node, since the text is added to what it already holds. After a
// failure it may be partly filled, which is why Load parses into a separate tree.
bool ParseHive(const std::string& text, CRegistryKeyNode& root, std::string& error) {
    CHiveParser parser(text, root);
    return parser.Parse(error);
}

// ---- CHiveFile ----

CHiveFile::~CHiveFile() {
    // Only the process that opened the lock file closes it here. A forked child holds a copy of
    // the descriptor and leaves it alone.
    if (lockFd >= 0 && lockOwner == getpid()) {
        close(lockFd);
    }
}

// Null is the sign of failure. When the cached tree is returned or there is no file, error is not
// written, so callers must not judge by it alone.
CRegistryKeyNode* CHiveFile::Load(DWORD& error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) {
            error = Win32ErrorFromErrno(errno);
            return nullptr;
        }
        // No file yet: an empty hive.
        if (!cached || cachedIdentity.st_ino != 0) {
            root = std::make_unique<CRegistryKeyNode>();
            // An inode of 0 marks a cached tree that has no file behind it; Save tests for it
            // before it skips a write.
            cachedIdentity = {};
            fileForm.clear();
            cached = true;
        }
        return root.get();
    }
    struct stat identity;
    if (fstat(fd, &identity) != 0) {
        error = Win32ErrorFromErrno(errno);
        close(fd);
        return nullptr;
    }
    // The identity is taken before the content is read. A change made during the read then shows
    // as a difference at the next Load and is not missed.
    if (cached && SameIdentity(identity, cachedIdentity)) {
        close(fd);
        return root.get();
    }
    std::string text;
    error = ReadWholeFile(fd, text);
    close(fd);
    if (error != ERROR_SUCCESS) {
        return nullptr;
    }
    auto tree = std::make_unique<CRegistryKeyNode>();
    std::string reason;
    if (!ParseHive(text, *tree, reason)) {
        // A damaged hive is reported and left as it is, never overwritten.
        std::fprintf(stderr, "registry: %s: %s\n", path.c_str(), reason.c_str());
        cached = false;
        error = ERROR_BADDB;
        return nullptr;
    }
    // Frees the previous tree, so key and value pointers from an earlier Load are invalid from
    // here on.
    root = std::move(tree);
    cachedIdentity = identity;
    fileForm = std::move(text);
    cached = true;
    return root.get();
}

DWORD CHiveFile::LockForWrite() {
    // A child process must not share its parent's lock description.
    if (lockFd >= 0 && lockOwner != getpid()) {
        // Closing is the right step, not unlocking: after a fork both descriptors share one lock,
        // and LOCK_UN here would release the parent's.
        close(lockFd);
        lockFd = -1;
    }
    if (lockFd < 0) {
        DWORD error = MakeFolders(FolderOf(path));
        if (error != ERROR_SUCCESS) {
            return error;
        }
        // The lock has a file of its own because Save replaces the hive by rename. A lock on the
        // hive would stay with the old file, and the next writer would lock a different one.
        lockFd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, fileMode);
        if (lockFd < 0) {
            return Win32ErrorFromErrno(errno);
        }
        lockOwner = getpid();
    }
    while (flock(lockFd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            return Win32ErrorFromErrno(errno);
        }
    }
    return ERROR_SUCCESS;
}

void CHiveFile::Unlock() {
    if (lockFd >= 0) {
        flock(lockFd, LOCK_UN);
    }
}

// Every writer holds the write lock while its temporary exists, so under
// the lock any temporary of the hive is one a killed writer left.
void CHiveFile::RemoveStaleTemporaries() const {
    const std::filesystem::path file(path);
    // For a hive named "user" the prefix is "user.tmp-", so neither the hive nor "user.lock"
    // matches.
    const std::string prefix = file.filename().string() + temporaryInfix;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

DWORD CHiveFile::Save() {
    if (!root) {
        return ERROR_BADDB;
    }
    std::string text = FormatHive(*root);
    // Load, under the same write lock, has just checked that the file is the
    // one read or written last.
    if (cached && cachedIdentity.st_ino != 0 && text == fileForm) {
        return ERROR_SUCCESS;
    }
    RemoveStaleTemporaries();
    std::random_device random;
    // The temporary lies in the hive's own folder, because rename replaces a file atomically only
    // within one file system.
    std::string temporary = path + temporaryInfix + std::to_string(getpid()) + "-" + std::to_string(random());
    // A stop by signal while the file is written removes it; a kill that
    // runs nothing leaves it to the next writer (RemoveStaleTemporaries).
    CTerminationCleanup removeOnStop(CTerminationCleanup::TK_File, temporary);
    mode_t mode = fileMode;
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0) {
        // The new file takes over the permission bits of the one it replaces; fileMode applies
        // only when there is none yet.
        mode = existing.st_mode & 07777;
    }
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        return Win32ErrorFromErrno(errno);
    }
    DWORD error = WriteAll(fd, text);
    // The content must reach the disk before the rename, or a power failure could leave the hive's
    // name on an incomplete file.
    if (error == ERROR_SUCCESS && fsync(fd) != 0) {
        error = Win32ErrorFromErrno(errno);
    }
    if (close(fd) != 0 && error == ERROR_SUCCESS) {
        error = Win32ErrorFromErrno(errno);
    }
    if (error == ERROR_SUCCESS && rename(temporary.c_str(), path.c_str()) != 0) {
        error = Win32ErrorFromErrno(errno);
    }
    if (error != ERROR_SUCCESS) {
        unlink(temporary.c_str());
        // The tree in memory now holds changes the file does not. Dropping the cache makes the
        // next Load go back to the file.
        cached = false;
        return error;
    }
    int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        // Makes the rename itself durable. Its result is ignored, since the new file is already in
        // place under the hive's name.
        fsync(folder);
        close(folder);
    }
    struct stat identity;
    // Records the identity of the file just written, so that the next Load does not take this
    // process's own write for a foreign change and parse it again.
    if (stat(path.c_str(), &identity) == 0) {
        cachedIdentity = identity;
        fileForm = std::move(text);
        cached = true;
    } else {
        cached = false;
    }
    return ERROR_SUCCESS;
}

} // namespace Win::Internal
