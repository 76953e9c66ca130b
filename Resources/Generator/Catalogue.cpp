// Reading and checking the message catalogue.
#include "Catalogue.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

namespace ResGen {

namespace {

// Plain ASCII ranges do not depend on the locale, and Units relies on names holding nothing else.
bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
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

// Expects a code point up to 0x10FFFF that is no surrogate; DecodeUtf8 and ParseQuoted rule out
// the rest. U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and whose low ten bits
// 0x200 give DE00.
void AppendCodePoint(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// Decodes one UTF-8 character at text[i]; false for a malformed one.
bool DecodeUtf8(const std::string& text, size_t& i, char32_t& c) {
    // The caller must ensure that i is inside the text. On failure i stays where it was, though c
    // may have changed.
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    // The negative case is tested first, so the sum with the unsigned index is formed only for a
    // valid count. The second test catches a character cut off by the end of the text.
    if (extra < 0 || i + extra >= text.size()) {
        return false;
    }
    // The smallest code point that needs each length. C0 80 decodes to 0, below the 0x80 of a
    // two-byte form, and is rejected as overlong.
    static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    // The shift leaves the payload bits of the lead byte: five, four or three for one, two or
    // three further bytes. For E2 82 AC the value goes from 2 through 0x82 to 0x20AC.
    c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; k++) {
        unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
        return false;
    }
    i += extra + 1;
    return true;
}

} // namespace

bool ParseQuoted(const std::string& line, size_t& pos, std::u16string& text, std::string& reason) {
    // Also catches npos, which ReadCatalogue passes when nothing but blanks follows the name.
    if (pos >= line.size() || line[pos] != '"') {
        reason = "the text in double quotes is missing";
        return false;
    }
    // Works on a copy of the position, so pos moves only on success; text may hold a partial
    // result after a failure.
    size_t i = pos + 1;
    text.clear();
    char16_t pendingHigh = 0;
    while (i < line.size() && line[i] != '"') {
        char32_t c;
        if (line[i] == '\\') {
            if (i + 1 >= line.size()) {
                reason = "the text ends in a lone backslash";
                return false;
            }
            char escape = line[i + 1];
            i += 2;
            switch (escape) {
            case 'n':
                c = '\n';
                break;
            case 'r':
                c = '\r';
                break;
            case 't':
                c = '\t';
                break;
            case '"':
                c = '"';
                break;
            case '\\':
                c = '\\';
                break;
            case 'u': {
                unsigned unit = 0;
                for (int k = 0; k < 4; k++) {
                    // A line that ends within the four digits counts as a bad digit, so nothing is
                    // read past its end.
                    int digit = i + k < line.size() ? HexValue(line[i + k]) : -1;
                    if (digit < 0) {
                        reason = "bad escape: \\u needs four hexadecimal digits";
                        return false;
                    }
                    unit = unit * 16 + static_cast<unsigned>(digit);
                }
                i += 4;
                if (unit >= 0xD800 && unit < 0xDC00) {
                    if (pendingHigh) {
                        reason = "bad escape: a high surrogate without its low surrogate";
                        return false;
                    }
                    pendingHigh = static_cast<char16_t>(unit);
                    // Goes to the next turn of the outer loop and so passes by the check below the
                    // switch, which would reject the half just stored.
                    continue;
                }
                if (unit >= 0xDC00 && unit < 0xE000) {
                    if (!pendingHigh) {
                        reason = "bad escape: a low surrogate without its high surrogate";
                        return false;
                    }
                    text += pendingHigh;
                    text += static_cast<char16_t>(unit);
                    pendingHigh = 0;
                    continue;
                }
                c = unit;
                break;
            }
            default:
                reason = std::string("bad escape '\\") + escape + "' (known: \\n \\r \\t \\\" \\\\ \\uXXXX)";
                return false;
            }
        } else if (!DecodeUtf8(line, i, c)) {
            reason = "the text is not UTF-8";
            return false;
        }
        // Whatever reaches this point is a complete character other than a low surrogate escape,
        // so a waiting high half can no longer be completed.
        if (pendingHigh) {
            reason = "bad escape: a high surrogate without its low surrogate";
            return false;
        }
        AppendCodePoint(text, c);
    }
    // The loop may also end, at the quote or the end of the line, with a half still waiting.
    if (pendingHigh) {
        reason = "bad escape: a high surrogate without its low surrogate";
        return false;
    }
    if (i >= line.size()) {
        reason = "the text has no closing double quote";
        return false;
    }
    pos = i + 1;
    return true;
}

namespace {

// Parses the quoted text that starts at line[pos], the last item of its line.
bool ParseText(const std::string& line, size_t pos, std::u16string& text, std::string& reason) {
    if (!ParseQuoted(line, pos, text, reason)) {
        return false;
    }
    if (line.find_first_not_of(" \t", pos) != std::string::npos) {
        reason = "unexpected characters after the closing double quote";
        return false;
    }
    // ParseQuoted accepts an empty text, so the catalogue's stricter rule is applied here.
    if (text.empty()) {
        reason = "the text is empty (a module treats an empty text as a missing message)";
        return false;
    }
    return true;
}

std::u16string Units(const std::string& name) {
    // Each character becomes one unit of the same value, which holds only for ASCII.
    return std::u16string(name.begin(), name.end()); // names are ASCII
}

} // namespace

bool ReadCatalogue(const std::string& path, std::vector<TMessage>& messages, std::string& error) {
    // Binary mode leaves line ends untouched; the carriage return of a CRLF file is removed below,
    // so both kinds of file read alike.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    // Reached only once the file is open, so a failed open leaves the caller's list alone. A later
    // fault leaves the messages read before it, in file order.
    messages.clear();
    std::map<std::string, int> firstLine;
    std::string line;
    int number = 0;
    int headingLine = 0;
    while (std::getline(in, line)) {
        number++;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        // Returns false in every case, so a caller can set the error and leave in one statement.
        auto fail = [&](const std::string& reason) {
            error = path + ":" + std::to_string(number) + ": " + reason;
            return false;
        };
        if (line[start] == '[') {
            size_t last = line.find_last_not_of(" \t");
            // Compares the line without its outer blanks, so the heading must match in full,
            // including case and inner spaces.
            if (line.compare(start, last + 1 - start, afterCatalogueHeading) != 0) {
                return fail(std::string("unknown heading (known: ") + afterCatalogueHeading + ")");
            }
            if (headingLine != 0) {
                return fail("a second heading (the first is on line " + std::to_string(headingLine) + ")");
            }
            // Serves twice: as the line quoted for a second heading, and, being non-zero, as the
            // mark for all messages that follow.
            headingLine = number;
            continue;
        }
        size_t end = start;
        while (end < line.size() && IsNameCharacter(line[end])) {
            end++;
        }
        if (end == start) {
            return fail("a message name (letters, digits and '_') is expected");
        }
        if (end >= line.size() || (line[end] != ' ' && line[end] != '\t')) {
            return fail("the name must be followed by a blank and the text in double quotes");
        }
        TMessage message;
        message.name = line.substr(start, end - start);
        message.line = number;
        message.afterCatalogue = headingLine != 0;
        std::string reason;
        if (!ParseText(line, line.find_first_not_of(" \t", end), message.text, reason)) {
            return fail(reason);
        }
        // An existing entry is left unchanged by emplace, so for a duplicate place still holds the
        // line of the first statement.
        auto [place, added] = firstLine.emplace(message.name, number);
        if (!added) {
            return fail("duplicate message name '" + message.name + "' (first stated on line " +
                        std::to_string(place->second) + ")");
        }
        messages.push_back(std::move(message));
    }
    return true;
}

void SortMessages(std::vector<TMessage>& messages) {
    // Digits come first, then capitals, "_" and small letters, so "AB" precedes "A_" and "A_"
    // precedes "Aa". ReadCatalogue refuses duplicates, so the unstable sort has no equal names to
    // reorder.
    std::sort(messages.begin(), messages.end(),
              [](const TMessage& a, const TMessage& b) { return Units(a.name) < Units(b.name); });
}

std::vector<int> NumberMessages(const std::vector<TMessage>& messages, int firstId) {
    std::vector<int> ids(messages.size());
    int next = firstId;
    // One pass for each group over the same sorted list, with next running on between them. With
    // firstId 100 and A, B, C, of which only B is marked, the result is 100, 102, 101; each id
    // stands at the index of its message.
    for (bool afterCatalogue : {false, true}) {
        for (size_t i = 0; i < messages.size(); i++) {
            if (messages[i].afterCatalogue == afterCatalogue) {
                ids[i] = next++;
            }
        }
    }
    return ids;
}

bool ApplyTranslation(std::vector<TMessage>& messages, const std::vector<TMessage>& translated, const std::string& path,
                      std::string& error) {
    // Both maps point into the two vectors, which must not grow or shrink while they are in use.
    // All checks come before the first assignment, so a failure leaves every text unchanged.
    std::map<std::string, const TMessage*> byName;
    for (const TMessage& message : translated) {
        byName[message.name] = &message;
    }
    std::map<std::string, TMessage*> known;
    for (TMessage& message : messages) {
        known[message.name] = &message;
    }
    for (const TMessage& message : translated) {
        if (!known.count(message.name)) {
            error = path + ":" + std::to_string(message.line) + ": '" + message.name +
                    "' is not a message of the catalogue";
            return false;
        }
    }
    std::string missing;
    int missingCount = 0;
    for (const TMessage& message : messages) {
        if (!byName.count(message.name)) {
            // Counts every missing name but lists only the first five: with seven missing, the
            // error says 7, names five and ends in ", ...".
            if (missingCount++ < 5) {
                missing += (missing.empty() ? "" : ", ") + message.name;
            }
        }
    }
    if (missingCount > 0) {
        error = path + ": no text for " + std::to_string(missingCount) + " message(s): " + missing +
                (missingCount > 5 ? ", ..." : "");
        return false;
    }
    for (TMessage& message : messages) {
        // The checks above ensure that the name is found, so the lookup adds no null entry. Only
        // the text is taken: a heading in the translation has no influence on the ids.
        message.text = byName[message.name]->text;
    }
    return true;
}

std::string CxxLiteralBody(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        char32_t c = text[i];
        // Joins a pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        // The next unit is taken as the low half without a test, which holds for texts from
        // ParseQuoted, as it lets no lone surrogate through.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        // The longest escape, \U with eight digits, takes ten characters and the terminator.
        char escape[16];
        switch (c) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        // Escaped so that two question marks in a text cannot begin a trigraph.
        case '?':
            out += "\\?";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        // Only printable ASCII is copied, so the generated source does not depend on the encoding
        // the compiler assumes.
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0x10000) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else {
            std::snprintf(escape, sizeof escape, "\\U%08X", static_cast<unsigned>(c));
            out += escape;
        }
    }
    return out;
}

} // namespace ResGen
