// Text conversions of the writers: UTF-16 to UTF-8 and to Latin-1, and the
// escapes of XML.
#pragma once

#include <string>

namespace Engine::Export {

class CTextEncoding {
public:
    // UTF-8 of UTF-16 text; an unpaired surrogate becomes U+FFFD.
    static std::string Utf8(const std::u16string& text);
    // Latin-1 of UTF-16 text; characters beyond it become '?'.
    static std::string Latin1(const std::u16string& text);
    // UTF-8 text escaped for XML content and attribute values; characters
    // XML 1.0 does not allow are left out.
    static std::string Xml(const std::u16string& text);
    static std::string Xml(const std::string& utf8);
    // Base64 of bytes (no line breaks).
    static std::string Base64(const std::string& bytes);
};

} // namespace Engine::Export
