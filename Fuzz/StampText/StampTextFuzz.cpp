// The text of a stamp or Bates profile, as a settings file edited by hand
// may hold it: its date and time fields, Bates number and page number fields
// expanded. The input is the text's UTF-16 code units, little-endian; its
// first two units give the number's digit count and the page.
//
// Faults: a crash or sanitizer report; an internal error; an expansion that
// grows faster than the text (every field is replaced by at most its longest
// value).
#include <vector>

#include "FuzzCheck.h"
#include "OxObj/Exception.h"
#include "Options/Stamps/StampTemplates.h"

using OxObj::CUnicodeString;

namespace {

// The longest text one field of at least four units ("<n/>") becomes: a Bates
// number of the most digits, a page number, a date in a long format.
const int longestFieldValue = 256;
const int shortestField = 4;

CUnicodeString TextOf(const std::uint8_t* data, std::size_t size) {
    std::vector<WCHAR> units;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        units.push_back(static_cast<WCHAR>(data[i] | (data[i + 1] << 8)));
    }
    return CUnicodeString(units.data(), static_cast<int>(units.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const int digitCount = data[0] % (GetMaxBatesDigits() + 2);
    const int page = data[2] | (data[3] << 8);
    const CUnicodeString text = TextOf(data + 4, size - 4);
    try {
        const long long bound = static_cast<long long>(text.GetLength()) * longestFieldValue / shortestField + 1;
        for (const bool stopAtMalformed : {false, true}) {
            const CUnicodeString dated = ExpandDateFields(text, stopAtMalformed);
            FUZZ_CHECK(dated.GetLength() <= bound, "the date fields grew faster than the text");
        }
        const CUnicodeString numbered = ExpandBatesNumberField(text, GetMaxBatesNumber(), digitCount);
        FUZZ_CHECK(numbered.GetLength() <= bound, "the number fields grew faster than the text");
        const CUnicodeString paged = ExpandPageNumberField(numbered, page);
        FUZZ_CHECK(paged.GetLength() <= bound * 2, "the page fields grew faster than the text");
    } catch (OxObj::CInternalError* error) {
        error->Delete();
        FUZZ_CHECK(false, "a stamp text raised an internal error");
    }
    return 0;
}
