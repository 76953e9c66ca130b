// The printer's text files: the input is the file, read and laid out in
// lines and pages as the printer draws them.
//
// Faults: a crash or sanitizer report; a line that is no valid UTF-8 of
// Unicode scalar values (the drawing refuses such a string and the rest of
// the text would be lost); a line wider than the page; more pages than a
// job takes.
#include <sstream>
#include <string>

#include "FuzzCheck.h"
#include "TextLayout.h"
#include "TextReader.h"

using namespace Printer::Detail;

namespace {

constexpr size_t columns = 80;
constexpr size_t rows = 60;

// The number of characters of a line, or -1 when it is no valid UTF-8.
long CharactersOf(const std::string& line) {
    long count = 0;
    for (size_t i = 0; i < line.size(); count++) {
        const auto lead = static_cast<unsigned char>(line[i]);
        const int continuations = lead < 0x80                    ? 0
                                  : lead >= 0xC2 && lead <= 0xDF ? 1
                                  : lead >= 0xE0 && lead <= 0xEF ? 2
                                  : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                                 : -1;
        if (continuations < 0 || i + continuations >= line.size()) {
            return -1;
        }
        char32_t value = continuations == 0 ? lead : lead & (0x3F >> continuations);
        for (int k = 1; k <= continuations; k++) {
            const auto next = static_cast<unsigned char>(line[i + k]);
            if ((next & 0xC0) != 0x80) {
                return -1;
            }
            value = value << 6 | (next & 0x3F);
        }
        const char32_t smallest = continuations == 1 ? 0x80 : continuations == 2 ? 0x800 : 0x10000;
        if ((continuations > 0 && value < smallest) || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return -1;
        }
        i += continuations + 1;
    }
    return count;
}

class CCheckingSink : public ITextPageSink {
public:
    bool Line(size_t row, const std::string& text) override {
        FUZZ_CHECK(row < rows, "a line below the page");
        const long characters = CharactersOf(text);
        FUZZ_CHECK(characters >= 0, "a line that is no valid UTF-8");
        FUZZ_CHECK(static_cast<size_t>(characters) <= columns, "a line wider than the page");
        return true;
    }
    bool EndPage() override {
        pages++;
        FUZZ_CHECK(pages <= maximumPagesPerJob, "more pages than a job takes");
        return true;
    }
    size_t pages = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    CTextReader reader(in);
    CCheckingSink sink;
    CTextLayout layout(columns, rows, sink);
    char32_t character = 0;
    bool going = true;
    while (going && reader.Next(character)) {
        going = layout.Put(character);
    }
    if (going) {
        layout.Finish();
    }
    return 0;
}
