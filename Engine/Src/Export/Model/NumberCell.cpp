/*
 * Turns the text of a table cell into a spreadsheet value and number format, in two passes over
 * the table. The constructor first lets the cell texts vote on whether '.' or ',' is the decimal
 * mark, and Read then relies on that one mark for each cell. Both passes go through PartsOf, which
 * strips sign, parentheses, currency and percent and leaves a core of digits and separators. Read
 * checks the grouping of that core and builds the value as a string, so no digits are lost to
 * floating point.
 */
#include "NumberCell.h"

#include <cstdio>
#include <string_view>

namespace Engine::Export {

namespace {

constexpr std::u16string_view currencySymbols = u"$\u20AC\u00A3\u00A5\u20B9";
// These may also separate thousands inside a number. Tab and newline are trimmed at the ends in
// Trimmed but are not listed here, so inside a number they make the text no number.
constexpr std::u16string_view spaces = u" \u00A0\u202F\u2009";
constexpr char16_t minusSign = 0x2212;

bool IsDigit(char16_t code) { return code >= u'0' && code <= u'9'; }
bool IsSpace(char16_t code) { return spaces.find(code) != std::u16string_view::npos; }
bool IsMark(char16_t code) { return code == u'.' || code == u','; }

std::u16string_view Trimmed(std::u16string_view text) {
    while (!text.empty() && (IsSpace(text.front()) || text.front() == u'\t' || text.front() == u'\n')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (IsSpace(text.back()) || text.back() == u'\t' || text.back() == u'\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// A cell text taken apart: its sign, currency, percent and the digits with
// their separators.
struct CNumberParts {
    bool Negative = false;
    // Set together with Negative; kept apart because it also adds a second section to the format.
    bool Parenthesised = false;
    bool Percent = false;
    std::u16string Currency;
    bool CurrencyFirst = false;
    bool CurrencySpaced = false;
    std::u16string Core; // digits and separators only
};

// Peels the text from the outside in: parentheses, sign, leading currency, percent, trailing
// currency. The order decides what is accepted: "(5%)" is read, while "(5)%" still starts with a
// bracket at the digit check and is refused.
std::optional<CNumberParts> PartsOf(std::u16string_view text) {
    CNumberParts parts;
    text = Trimmed(text);
    if (text.size() >= 2 && text.front() == u'(' && text.back() == u')') {
        parts.Negative = parts.Parenthesised = true;
        text = Trimmed(text.substr(1, text.size() - 2));
    }
    // Takes one sign if there is one and returns false when the number is already negative, so
    // "(-5)" and "-$-5" are no numbers. It runs before and after a leading currency symbol, which
    // lets both "-$5" and "$-5" through.
    auto takeSign = [&]() {
        if (!text.empty() && (text.front() == u'-' || text.front() == minusSign || text.front() == u'+')) {
            if (parts.Negative) {
                return false;
            }
            parts.Negative = text.front() != u'+';
            text = Trimmed(text.substr(1));
        }
        return true;
    };
    if (!takeSign()) {
        return std::nullopt;
    }
    if (!text.empty() && currencySymbols.find(text.front()) != std::u16string_view::npos) {
        parts.Currency = text.substr(0, 1);
        parts.CurrencyFirst = true;
        text.remove_prefix(1);
        // Must be looked at before the trim below removes the space.
        parts.CurrencySpaced = !text.empty() && IsSpace(text.front());
        text = Trimmed(text);
        if (!takeSign()) {
            return std::nullopt;
        }
    }
    if (!text.empty() && text.back() == u'%') {
        parts.Percent = true;
        text = Trimmed(text.substr(0, text.size() - 1));
    }
    // A trailing symbol is taken only when none led. In "$5€" the last sign therefore stays and
    // fails the digit check.
    if (parts.Currency.empty() && !text.empty() && currencySymbols.find(text.back()) != std::u16string_view::npos) {
        parts.Currency = text.substr(text.size() - 1);
        text.remove_suffix(1);
        parts.CurrencySpaced = !text.empty() && IsSpace(text.back());
        text = Trimmed(text);
    }
    // The core must begin and end with a digit, so ".5" and "5." are refused, as is a percent
    // combined with a currency. Read can then count on a digit on either side of the separators'
    // outer ends.
    if (text.empty() || !IsDigit(text.front()) || !IsDigit(text.back()) || (parts.Percent && !parts.Currency.empty())) {
        return std::nullopt;
    }
    for (char16_t code : text) {
        if (!IsDigit(code) && !IsMark(code) && !IsSpace(code) && code != u'\'') {
            return std::nullopt;
        }
    }
    parts.Core = std::u16string(text);
    return parts;
}

// +1: the text says '.' is its decimal mark, -1: ',' is, 0: it does not say.
int DecimalVote(const std::u16string& core) {
    const size_t lastDot = core.rfind(u'.');
    const size_t lastComma = core.rfind(u',');
    // With both marks present the later one is the decimal mark: "1.234,5" gives -1 and "1,234.5"
    // gives 1.
    if (lastDot != std::u16string::npos && lastComma != std::u16string::npos) {
        return lastDot > lastComma ? 1 : -1;
    }
    const size_t mark = lastDot != std::u16string::npos ? lastDot : lastComma;
    if (mark == std::u16string::npos) {
        return 0;
    }
    const int vote = core[mark] == u'.' ? 1 : -1;
    // In "1,234,567" the comma repeats, so the vote goes to '.', giving 1.
    if (core.find(core[mark]) != mark) {
        return -vote; // it repeats: it separates thousands
    }
    const size_t after = core.size() - mark - 1;
    // Counts the characters before the mark since the last space or apostrophe, as those already
    // close a group.
    const size_t before = mark - (core.find_last_of(u" \u00A0\u202F\u2009'", mark) == std::u16string::npos
                                          ? 0
                                          : core.find_last_of(u" \u00A0\u202F\u2009'", mark) + 1);
    // "12,5" votes for the comma because two or more groups would need three digits after it, and
    // "1234,567" does because a leading group has at most three. "1,234" fits both readings and
    // gives 0.
    return after != 3 || before > 3 ? vote : 0;
}

// Narrows each code unit to a char, which keeps its value because Read passes digits only.
std::string Ascii(const std::u16string& text) {
    std::string out;
    for (char16_t code : text) {
        out.push_back(static_cast<char>(code));
    }
    return out;
}

// The format's literal text of a currency symbol.
std::string CurrencyLiteral(const std::u16string& symbol) {
    std::string utf8;
    for (char16_t code : symbol) {
        if (code < 0x80) {
            utf8.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (code >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xE0 | (code >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return "\"" + utf8 + "\"";
}

// Moves the decimal point of a plain number two places left ("12.5" -> "0.125").
std::string Hundredth(const std::string& integer, const std::string& fraction) {
    std::string digits = integer + fraction;
    size_t point = integer.size();
    while (point < 2) {
        digits.insert(digits.begin(), '0');
        point++;
    }
    point -= 2;
    std::string whole = digits.substr(0, point);
    std::string rest = digits.substr(point);
    while (whole.size() > 1 && whole.front() == '0') {
        whole.erase(whole.begin());
    }
    while (!rest.empty() && rest.back() == '0') {
        rest.pop_back();
    }
    return (whole.empty() ? "0" : whole) + (rest.empty() ? "" : "." + rest);
}

} // namespace

// Adds up the votes of the texts that PartsOf accepts; other texts have no say. A tie, or no
// votes, leaves '.'.
CNumberReader::CNumberReader(const std::vector<std::u16string>& texts) {
    int votes = 0;
    for (const std::u16string& text : texts) {
        if (const std::optional<CNumberParts> parts = PartsOf(text)) {
            votes += DecimalVote(parts->Core);
        }
    }
    decimalMark = votes < 0 ? u',' : u'.';
}

std::optional<CNumberCell> CNumberReader::Read(const std::u16string& text) const {
    const std::optional<CNumberParts> parts = PartsOf(text);
    if (!parts) {
        return std::nullopt;
    }
    // Groups of digits between thousands separators, then the fraction.
    std::u16string integer;
    std::u16string fraction;
    bool inFraction = false;
    bool thousands = false;
    // Digits since the last thousands separator. It is not reset at the decimal mark, so it means
    // nothing once inFraction is set.
    size_t group = 0;
    bool firstGroup = true;
    for (char16_t code : parts->Core) {
        if (IsDigit(code)) {
            (inFraction ? fraction : integer).push_back(code);
            group++;
            continue;
        }
        if (inFraction) {
            return std::nullopt; // a separator inside the decimals: a date or a code
        }
        if (code == decimalMark) {
            // The group before the decimal mark must be complete: "1,23.4" is refused, while
            // "1234.5" passes because a number without separators may have a first group of any
            // length.
            if ((!firstGroup && group != 3) || group == 0) {
                return std::nullopt;
            }
            inFraction = true;
            continue;
        }
        // A thousands separator: the first group has one to three digits, the others three.
        if (group == 0 || group > 3 || (!firstGroup && group != 3)) {
            return std::nullopt;
        }
        // A space, an apostrophe and the mark that is not decimal all count alike here.
        thousands = true;
        firstGroup = false;
        group = 0;
    }
    // The last group needs three digits as well: with '.' as decimal mark "12,34" is refused.
    if ((thousands && !inFraction && group != 3) || (thousands && inFraction && integer.size() < 4) ||
        (inFraction && fraction.empty())) {
        return std::nullopt;
    }
    // One digit always stays, so "00" becomes "0".
    while (integer.size() > 1 && integer.front() == u'0') {
        integer.erase(integer.begin());
    }
    CNumberCell cell;
    const std::string whole = Ascii(integer);
    const std::string decimals = Ascii(fraction);
    cell.Value = parts->Percent ? Hundredth(whole, decimals) : whole + (decimals.empty() ? "" : "." + decimals);
    // A zero takes no minus sign: "-0.00" is stored as "0.00".
    if (parts->Negative && cell.Value.find_first_not_of("0.") != std::string::npos) {
        cell.Value.insert(cell.Value.begin(), '-');
    }
    if (!thousands && decimals.empty() && !parts->Percent && parts->Currency.empty() && !parts->Parenthesised) {
        cell.Format = "General";
        return cell;
    }
    // The format repeats what the text showed: "1,234.50" gives #,##0.00 and "12.5%" gives 0.0%.
    std::string format = thousands ? "#,##0" : "0";
    if (!decimals.empty()) {
        format += "." + std::string(decimals.size(), '0');
    }
    if (parts->Percent) {
        format += "%";
    }
    if (!parts->Currency.empty()) {
        const std::string literal = CurrencyLiteral(parts->Currency);
        // The backslash makes the space a literal character of the format.
        const std::string space = parts->CurrencySpaced ? "\\ " : "";
        format = parts->CurrencyFirst ? literal + space + format : format + space + literal;
    }
    if (parts->Parenthesised) {
        // The section after the semicolon applies to negative numbers and replaces their minus
        // sign with the parentheses. It must come last so that both sections carry the currency
        // and percent.
        format += ";(" + format + ")";
    }
    cell.Format = format;
    return cell;
}

} // namespace Engine::Export
