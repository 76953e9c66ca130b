// Numbers in cell texts: their value and number format, with the decimal
// mark read from the texts of the whole table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Export/Model/NumberCell.h"

namespace EngineTesting {

using namespace Engine::Export;

// One reader, with its decimal mark settled once from a sample table, reads every row. A value is
// plain decimal text: grouping and currency signs are gone, but the page's trailing zeros stay, so
// "$1,200.00" gives "1200.00".
TEST(NumberReader, ValuesAndFormatsKeepWhatThePageShowed) {
    struct Case {
        std::u16string text;
        const char* value; // null: stays text
        // Null together with value.
        const char* format;
    };
    // A percentage is stored as its fraction, "12.5%" as 0.125, since the % in a number format
    // multiplies by 100 on display. "(250)" becomes -250, and the second section of "0;(0)" puts
    // the parentheses back. "1,23,4" stays text because its comma groups are not three digits
    // long.
    const std::vector<Case> cases = {
            {u"12", "12", "General"},
            {u"-3.5", "-3.5", "0.0"},
            {u"\u22123.5", "-3.5", "0.0"},
            {u"1,234.50", "1234.50", "#,##0.00"},
            {u"1 234 567", "1234567", "#,##0"},
            {u"12.5%", "0.125", "0.0%"},
            {u"7%", "0.07", "0%"},
            {u"$1,200.00", "1200.00", "\"$\"#,##0.00"},
            {u"12.00 \u20AC", "12.00", "0.00\\ \"\u20AC\""},
            {u"(250)", "-250", "0;(0)"},
            {u"+8", "8", "General"},
            {u"007", "7", "General"},
            {u"12.05.2024", nullptr, nullptr},
            {u"12/05", nullptr, nullptr},
            {u"10:30", nullptr, nullptr},
            {u"1,23,4", nullptr, nullptr},
            {u"A4", nullptr, nullptr},
            {u"12-14", nullptr, nullptr},
            {u"", nullptr, nullptr},
            {u"$", nullptr, nullptr},
    };
    // The comma comes before the dot here, so the dot is the decimal mark.
    const CNumberReader reader({u"1,234.50"});
    EXPECT_EQ(reader.DecimalMark(), u'.');
    for (const Case& each : cases) {
        // Narrowing each UTF-16 unit to a char garbles the minus and euro signs, but only in the
        // failure message.
        SCOPED_TRACE(std::string(each.text.begin(), each.text.end()));
        const auto number = reader.Read(each.text);
        if (each.value == nullptr) {
            EXPECT_FALSE(number.has_value());
            continue;
        }
        ASSERT_TRUE(number.has_value());
        EXPECT_EQ(number->Value, each.value);
        // Must follow the continue above: a std::string cannot be built from the null format of a
        // row that stays text.
        const std::string expected = each.format;
        EXPECT_EQ(number->Format, expected);
    }
}

TEST(NumberReader, TheTableTellsItsDecimalMark) {
    struct Case {
        const char* name;
        std::vector<std::u16string> texts;
        char16_t mark;
        std::u16string text;
        const char* value;
    };
    // In "12,5" one digit follows the comma, too few for a thousands group, so the comma is
    // decimal and the dot in "1.234,5" groups. "1,234" alone fits both readings and falls to the
    // dot.
    const std::vector<Case> cases = {
            {"comma with one decimal", {u"12,5", u"3"}, u',', u"1.234,5", "1234.5"},
            {"both marks, comma last", {u"1.234,56"}, u',', u"1.000", "1000"},
            {"a repeated comma separates thousands", {u"1,234,567"}, u'.', u"1,000", "1000"},
            {"a repeated dot separates thousands", {u"1.234.567"}, u',', u"2,5", "2.5"},
            {"no sign either way", {u"1,234", u"Item"}, u'.', u"1,234", "1234"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const CNumberReader reader(each.texts);
        EXPECT_EQ(reader.DecimalMark(), each.mark);
        const auto number = reader.Read(each.text);
        // Ends the whole test on failure, before the empty optional is dereferenced.
        ASSERT_TRUE(number.has_value());
        EXPECT_EQ(number->Value, each.value);
    }
}

} // namespace EngineTesting
