#include "TextReader.h"

namespace Printer::Detail {

namespace {

// The start of the file the encoding is found from: enough lines of any text
// to tell its kind, little enough to read at once.
constexpr size_t sniffedBytes = 4096;
// A UTF-16 start of Latin text has a zero in nearly every pair; some room is
// left for characters of other scripts.
constexpr double utf16ZeroShare = 0.4;
// The other half of the pairs of such a start holds next to no zeros.
constexpr double utf16OtherZeroShare = 0.05;
// A UTF-16 start of another script (Cyrillic, Greek, Chinese) has zeros only
// in its spaces, figures and line ends, all in one half of the pairs; a text
// in an 8-bit encoding holds no zero bytes at all.
constexpr double utf16ScriptZeroShare = 0.01;
// Zeros of the other half of such a start, for each zero of the first.
constexpr double utf16ScriptOtherZeros = 0.05;

constexpr char32_t replacement = 0xFFFD;
constexpr int end = -1;

// The number of continuation bytes a lead byte announces; -1 for none.
int ContinuationCount(int lead) {
    if (lead < 0x80) {
        return 0;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 1;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 3;
    }
    return -1; // a continuation byte, an overlong lead (C0, C1) or a lead above U+10FFFF
}

// The smallest value a sequence of the length may hold (shorter forms are overlong).
char32_t SmallestValue(int continuations) { return continuations == 1 ? 0x80 : continuations == 2 ? 0x800 : 0x10000; }

bool IsContinuation(int byte) { return byte >= 0 && (byte & 0xC0) == 0x80; }

bool IsScalarValue(char32_t value) { return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF); }

// Whether the bytes hold a UTF-8 sequence of two or more bytes.
bool HasUtf8Sequence(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); i++) {
        const int continuations = ContinuationCount(static_cast<unsigned char>(bytes[i]));
        if (continuations <= 0 || i + continuations >= bytes.size()) {
            continue;
        }
        bool whole = true;
        for (int k = 1; k <= continuations; k++) {
            whole = whole && IsContinuation(static_cast<unsigned char>(bytes[i + k]));
        }
        if (whole) {
            return true;
        }
    }
    return false;
}

bool HasHighBytes(const std::string& bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

} // namespace

CTextReader::CTextReader(std::istream& stream) : in(*stream.rdbuf()) {
    start.resize(sniffedBytes);
    start.resize(static_cast<size_t>(in.sgetn(start.data(), static_cast<std::streamsize>(sniffedBytes))));
    FindEncoding();
}

void CTextReader::FindEncoding() {
    const auto byte = [this](size_t i) { return static_cast<unsigned char>(start[i]); };
    if (start.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        startAt = 3;
        return;
    }
    if (start.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        encoding = byte(0) == 0xFF ? TE_Utf16Little : TE_Utf16Big;
        startAt = 2;
        return;
    }
    const size_t pairs = start.size() / 2;
    size_t evenZeros = 0;
    size_t oddZeros = 0;
    for (size_t i = 0; i + 1 < start.size(); i += 2) {
        evenZeros += byte(i) == 0 ? 1 : 0;
        oddZeros += byte(i + 1) == 0 ? 1 : 0;
    }
    const auto share = [pairs](size_t count) { return static_cast<double>(count) / static_cast<double>(pairs); };
    // Whether the zeros of a start lie in one half of its pairs as UTF-16 puts them.
    const auto zerosInOneHalf = [&](size_t zeros, size_t otherZeros) {
        if (share(zeros) >= utf16ZeroShare) {
            return share(otherZeros) <= utf16OtherZeroShare;
        }
        return zeros >= 2 && share(zeros) >= utf16ScriptZeroShare &&
               static_cast<double>(otherZeros) <= utf16ScriptOtherZeros * static_cast<double>(zeros);
    };
    if (pairs > 0 && zerosInOneHalf(oddZeros, evenZeros)) {
        encoding = TE_Utf16Little;
    } else if (pairs > 0 && zerosInOneHalf(evenZeros, oddZeros)) {
        encoding = TE_Utf16Big;
    } else if (HasHighBytes(start) && !HasUtf8Sequence(start)) {
        encoding = TE_Latin1;
    }
}

int CTextReader::Byte() {
    if (pushedBack != end) {
        const int byte = pushedBack;
        pushedBack = end;
        return byte;
    }
    if (startAt < start.size()) {
        return static_cast<unsigned char>(start[startAt++]);
    }
    const auto byte = in.sbumpc();
    return byte == std::char_traits<char>::eof() ? end : static_cast<unsigned char>(byte);
}

bool CTextReader::Next(char32_t& character) {
    switch (encoding) {
    case TE_Latin1: {
        const int byte = Byte();
        character = static_cast<char32_t>(byte);
        return byte != end;
    }
    case TE_Utf8:
        return NextUtf8(character);
    default:
        return NextUtf16(character);
    }
}

bool CTextReader::NextUtf8(char32_t& character) {
    const int lead = Byte();
    if (lead == end) {
        return false;
    }
    const int continuations = ContinuationCount(lead);
    if (continuations <= 0) {
        character = continuations == 0 ? static_cast<char32_t>(lead) : replacement;
        return true;
    }
    char32_t value = static_cast<char32_t>(lead) & (0x3F >> continuations);
    for (int k = 0; k < continuations; k++) {
        const int next = Byte();
        if (!IsContinuation(next)) {
            PutBack(next); // the byte may start the next character
            character = replacement;
            return true;
        }
        value = value << 6 | static_cast<char32_t>(next & 0x3F);
    }
    character = value >= SmallestValue(continuations) && IsScalarValue(value) ? value : replacement;
    return true;
}

int CTextReader::Unit() {
    if (pushedBackUnit != end) {
        const int unit = pushedBackUnit;
        pushedBackUnit = end;
        return unit;
    }
    const int first = Byte();
    const int second = first == end ? end : Byte();
    if (second == end) {
        return end; // an odd byte at the end is no character
    }
    return encoding == TE_Utf16Little ? (first | second << 8) : (first << 8 | second);
}

bool CTextReader::NextUtf16(char32_t& character) {
    const int unit = Unit();
    if (unit == end) {
        return false;
    }
    if (unit >= 0xD800 && unit < 0xDC00) {
        const int low = Unit();
        if (low >= 0xDC00 && low < 0xE000) {
            character = 0x10000 + (static_cast<char32_t>(unit - 0xD800) << 10) + static_cast<char32_t>(low - 0xDC00);
            return true;
        }
        pushedBackUnit = low;
        character = replacement;
        return true;
    }
    character = unit >= 0xDC00 && unit < 0xE000 ? replacement : static_cast<char32_t>(unit);
    return true;
}

} // namespace Printer::Detail
