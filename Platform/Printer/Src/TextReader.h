// The characters of a text file, read as a printer reads them.
//
// The encoding: a byte-order mark (UTF-8, UTF-16 little or big endian)
// decides. Without one, a start in which nearly every second byte is zero is
// UTF-16 (the zero high bytes of Latin letters), and a start whose bytes
// above 0x7F never form a UTF-8 sequence is an old Latin-1 file; all else is
// UTF-8. A sequence that is no character (a stray or missing continuation
// byte, an overlong form, an encoded surrogate, a value above U+10FFFF, an
// unpaired UTF-16 surrogate) gives U+FFFD and the reading goes on, so no
// character can stop the text.
//
// The file is read as a stream: only the start looked at for the encoding is
// held in memory.
#pragma once

#include <istream>
#include <string>

namespace Printer::Detail {

enum TTextEncoding { TE_Utf8, TE_Latin1, TE_Utf16Little, TE_Utf16Big };

class CTextReader {
public:
    // Reads the start of the stream to find its encoding.
    explicit CTextReader(std::istream& in);

    TTextEncoding Encoding() const { return encoding; }
    // The next character (a Unicode scalar value); false at the end.
    bool Next(char32_t& character);

private:
    int Byte();
    void PutBack(int byte) { pushedBack = byte; }
    bool NextUtf8(char32_t& character);
    bool NextUtf16(char32_t& character);
    int Unit();
    void FindEncoding();

    std::streambuf& in;
    std::string start;
    size_t startAt = 0;
    int pushedBack = -1;
    int pushedBackUnit = -1;
    TTextEncoding encoding = TE_Utf8;
};

} // namespace Printer::Detail
