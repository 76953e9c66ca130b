/*
 * Turns UTF-16 document text into byte strings, escapes text for XML and encodes bytes as Base64.
 * Each function is a single pass over its input that returns a new string and keeps no state, so
 * the order of calls is free. UTF-16 text given to Xml goes through Utf8 first and is then escaped
 * byte by byte.
 */
#include "TextEncoding.h"

#include <cstdint>

namespace Engine::Export {

namespace {

// Packs a code point into one to four bytes, the lead byte first and then six bits a byte: U+20AC
// gives E2 82 AC. The caller has to resolve surrogates, since one passed in would be encoded as it
// is.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

} // namespace

std::string CTextEncoding::Utf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        char32_t code = text[i];
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra step of i skips the low half just used.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i++;
        } else if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;
        }
        AppendUtf8(out, code);
    }
    return out;
}

std::string CTextEncoding::Latin1(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (char16_t code : text) {
        out.push_back(code < 0x100 ? static_cast<char>(code) : '?');
    }
    return out;
}

std::string CTextEncoding::Xml(const std::u16string& text) { return Xml(Utf8(text)); }

std::string CTextEncoding::Xml(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char c : utf8) {
        // Where char is signed, the bytes of multi-byte characters are negative and would pass for
        // control characters in the test below.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            // Control characters other than tab, line feed and return are not XML.
            if (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                break;
            }
            out.push_back(c);
        }
    }
    return out;
}

// Three bytes become four digits of six bits each. A short last group is filled up with '=', so
// the single byte 4D gives "TQ==", and empty input gives an empty string.
std::string CTextEncoding::Base64(const std::string& bytes) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1) {
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (left > 2) {
            group |= static_cast<unsigned char>(bytes[i + 2]);
        }
        out.push_back(digits[(group >> 18) & 0x3F]);
        out.push_back(digits[(group >> 12) & 0x3F]);
        out.push_back(left > 1 ? digits[(group >> 6) & 0x3F] : '=');
        out.push_back(left > 2 ? digits[group & 0x3F] : '=');
    }
    return out;
}

} // namespace Engine::Export
