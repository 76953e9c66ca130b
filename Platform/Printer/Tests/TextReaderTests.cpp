// How the printer reads and lays out a text file.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TextLayout.h"
#include "TextReader.h"

using namespace Printer::Detail;

namespace {

// Decodes the bytes with a fresh reader, one character at a time until Next returns false. The
// encoding is asked for before the first Next, so the reader must already know it without having
// handed out a character.
std::u32string Read(const std::string& bytes, TTextEncoding* encoding = nullptr) {
    std::istringstream in(bytes);
    CTextReader reader(in);
    if (encoding != nullptr) {
        *encoding = reader.Encoding();
    }
    std::u32string text;
    char32_t character = 0;
    while (reader.Next(character)) {
        text += character;
    }
    return text;
}

// Keeps what the layout draws: each line with its page and row.
class CRecordingSink : public ITextPageSink {
public:
    // Each record reads page:row:text, where the page is the number of pages ended so far.
    // Counting thus starts at 0, and "1:0:x" is the first row of the second page. Returning true
    // tells the layout to go on.
    bool Line(size_t row, const std::string& text) override {
        lines.push_back(std::to_string(pages) + ":" + std::to_string(row) + ":" + text);
        return true;
    }
    bool EndPage() override {
        pages++;
        return true;
    }
    std::vector<std::string> lines;
    size_t pages = 0;
};

} // namespace

TEST(TextReader, EveryEncodingAndEveryBadSequenceIsRead) {
    const std::u32string bad = U"\uFFFD";
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
        TTextEncoding encoding;
    };
    // Byte strings that hold zeros are given their length, since a std::string made from a bare
    // literal ends at its first zero. A bad sequence counts once however many bytes it has: ED A0
    // 80 gives one U+FFFD, while C0 FF are two stray bytes and give two. In E2 82 z the cut
    // sequence gives one and the z is kept.
    const Case cases[] = {
            {"UTF-8", "caf\xC3\xA9 \xF0\x9F\x98\x80", U"caf\u00E9 \U0001F600", TE_Utf8},
            {"UTF-8 with its mark", "\xEF\xBB\xBFok", U"ok", TE_Utf8},
            {"encoded surrogate", "a\xC3\xA9\xED\xA0\x80z", U"a\u00E9" + bad + U"z", TE_Utf8},
            {"value above U+10FFFF", "\xC3\xA9\xF4\x90\x80\x80z", U"\u00E9" + bad + U"z", TE_Utf8},
            {"overlong form", "\xC3\xA9\xE0\x80\xAFz", U"\u00E9" + bad + U"z", TE_Utf8},
            {"stray lead bytes", "\xC3\xA9\xC0\xFFz", U"\u00E9" + bad + bad + U"z", TE_Utf8},
            {"sequence cut short", "\xC3\xA9\xE2\x82z\xE2", U"\u00E9" + bad + U"z" + bad, TE_Utf8},
            {"old Latin-1 file", "caf\xE9 na\xEFve", U"caf\u00E9 na\u00EFve", TE_Latin1},
            {"UTF-16 little endian without a mark", std::string("H\0i\0\xE9\0", 6), U"Hi\u00E9", TE_Utf16Little},
            {"UTF-16 big endian without a mark", std::string("\0H\0i\0!", 6), U"Hi!", TE_Utf16Big},
            // Other scripts have zeros only in their spaces and line ends.
            {"Cyrillic UTF-16 without a mark",
             std::string("\x1F\x04\x40\x04\x38\x04\x32\x04\x35\x04\x42\x04\x20\x00\x3C\x04\x38\x04\x40\x04\x0A\x00",
                         22),
             U"\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440\n", TE_Utf16Little},
            {"Chinese UTF-16 big endian without a mark", std::string("\x4E\x2D\x65\x87\x00\x20\x5B\x57\x00\x0A", 10),
             U"\u4E2D\u6587 \u5B57\n", TE_Utf16Big},
            {"one stray zero in an old Latin-1 file", std::string("caf\xE9\0 na\xEFve", 11),
             U"caf\u00E9" + std::u32string(1, U'\0') + U" na\u00EFve", TE_Latin1},
            {"UTF-16 with its mark and a pair",
             std::string("\xFF\xFE"
                         "a\0\x3D\xD8\x00\xDE",
                         8),
             U"a\U0001F600", TE_Utf16Little},
            {"UTF-16 unpaired surrogates", std::string("\xFE\xFF\xD8\x00\0a\xDC\x00", 8), bad + U"a" + bad,
             TE_Utf16Big},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TTextEncoding encoding = TE_Utf8;
        EXPECT_EQ(Read(test.bytes, &encoding), test.expected);
        EXPECT_EQ(encoding, test.encoding);
    }
}

TEST(TextLayout, LinesWrapAndFormFeedsEndPages) {
    CRecordingSink sink;
    // Pages here have five columns and two rows, so "abcdefg" wraps to "abcde" and "fg" and fills
    // page 0. CR LF, a lone CR and a lone LF each end one line.
    CTextLayout layout(5, 2, sink);
    // The loop runs over a std::u32string because the bare literal would also yield its closing
    // zero.
    for (const char32_t c : std::u32string(U"abcdefg\r\nx\ty\rz\n\fq\f")) {
        ASSERT_TRUE(layout.Put(c));
    }
    ASSERT_TRUE(layout.Finish());
    // The tab fills the line: the next character starts a new one.
    const std::vector<std::string> expected = {"0:0:abcde", "0:1:fg", "1:0:x    ", "1:1:y", "2:0:z", "3:0:q"};
    EXPECT_EQ(sink.lines, expected);
    EXPECT_EQ(sink.pages, 5u); // the form feed at the end leaves an empty last page
}

TEST(TextLayout, AJobStopsAtItsPageLimit) {
    for (const char32_t filler : {U'\f', U'\n'}) {
        CRecordingSink sink;
        CTextLayout layout(80, 60, sink);
        bool going = true;
        size_t put = 0;
        // Sixty newlines fill a page and one form feed ends it, so 61 × (limit + 10) characters
        // pass the limit with either filler. The bound also ends the loop if Put never refuses.
        for (; going && put < 61 * (maximumPagesPerJob + 10); put++) {
            going = layout.Put(filler);
        }
        EXPECT_FALSE(going);
        // Finish has to fail too, so a caller that looks at the end result alone still learns that
        // the text was cut.
        EXPECT_FALSE(layout.Finish());
        EXPECT_TRUE(layout.TooManyPages());
        EXPECT_EQ(sink.pages, maximumPagesPerJob);
        // Empty rows are not sent to the sink, so neither filler draws a line.
        EXPECT_TRUE(sink.lines.empty());
    }
}
