// Numbers in the texts of table cells, as a spreadsheet stores them: the
// value in the sheet's form ("-1234.5") and a number format that shows it as
// the page did (thousands separated, the decimals it had, a percent sign, a
// currency symbol before or after, a negative number in parentheses).
//
// The decimal mark of a table is read from its cells: a cell with both '.'
// and ',' ends with its decimal mark; a mark followed by other than three
// digits, or after the first group of a number, is a decimal mark; a mark
// that repeats separates thousands. With no sign either way '.' is the
// decimal mark. Dates, times and texts with letters stay text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Engine::Export {

struct CNumberCell {
    std::string Value;  // the number as a sheet stores it
    std::string Format; // its number format code, "General" for a plain number
};

class CNumberReader {
public:
    // The reader of a table's cell texts, its decimal mark decided from them.
    explicit CNumberReader(const std::vector<std::u16string>& texts);

    // The number of a cell's text, or none when the text is no number.
    std::optional<CNumberCell> Read(const std::u16string& text) const;

    char16_t DecimalMark() const { return decimalMark; }

private:
    char16_t decimalMark = u'.';
};

} // namespace Engine::Export
