// Fractions, rectangles and command lines.
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "OxObj/CommandLine.h"
#include "OxObj/Geometry.h"
#include "OxObj/Messages.h"
#include "OxObj/Rational.h"

using namespace OxObj;
using namespace CoreTest;

namespace {

// These tests pin down the contracts of the library's small value types: rational numbers,
// rectangles, command-line splitting and switch matching. Tests with many inputs walk a local
// table of cases, and some failure messages name the input that failed. Rectangle checks run in
// sequence on one reused result, so each call must overwrite what the previous one left. The split
// test goes through a helper that turns the library's array into standard strings for comparison.
class ValueTypeTest : public CCoreTest {};

// Halves go towards positive infinity, not away from zero: 3/2 gives 2, but -3/2 gives -1 and -5/2
// gives -2. A negative denominator counts like a negative numerator, so 4/-6 is -2/3: rounded -1,
// ceiling 0, floor -1.
TEST_F(ValueTypeTest, Rational_RoundsHalvesUp) {
    struct Case {
        int numerator;
        int denominator;
        int rounded;
        int ceiling;
        int floor;
    };
    const Case cases[] = {
            {3, 2, 2, 2, 1},     {-3, 2, -1, -1, -2}, {-1, 2, 0, 0, -1}, {5, 3, 2, 2, 1},     {1, 2, 1, 1, 0},
            {-5, 2, -2, -2, -3}, {7, 1, 7, 7, 7},     {0, 5, 0, 0, 0},   {-7, 3, -2, -2, -3}, {4, -6, -1, 0, -1},
    };
    for (const Case& c : cases) {
        rational value(c.numerator, c.denominator);
        EXPECT_EQ(static_cast<int>(value), c.rounded) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(value.Ceiling(), c.ceiling) << c.numerator << "/" << c.denominator;
        EXPECT_EQ(value.Floor(), c.floor) << c.numerator << "/" << c.denominator;
    }
}

// The constructor takes 64-bit parts, divides out the common factor and moves the sign to the
// numerator. Limits apply to the reduced value: 2^40 / 2^39 is accepted because it becomes 2/1.
// Zero has the single form 0/1.
TEST_F(ValueTypeTest, Rational_ConstructionReduces) {
    struct Case {
        std::int64_t numerator;
        std::int64_t denominator;
        int reducedNumerator;
        int reducedDenominator;
    };
    const Case cases[] = {
            {6, -4, -3, 2},
            {0, -5, 0, 1},
            {-8, -12, 2, 3},
            {std::int64_t(1) << 40, std::int64_t(1) << 39, 2, 1},
            {INT32_MIN, 1, INT32_MIN, 1},
            // A large odd common factor with powers of two on one side, and
            // neighbours that share nothing.
            {std::int64_t(999983) * 196608, std::int64_t(999983) * 10, 98304, 5},
            {-std::int64_t(999983) * 7 * 1024, std::int64_t(999983) * 7 * 3, -1024, 3},
            {2147483647, 2147483646, 2147483647, 2147483646},
    };
    for (const Case& c : cases) {
        rational value(c.numerator, c.denominator);
        EXPECT_EQ(value.numerator, c.reducedNumerator);
        EXPECT_EQ(value.denominator, c.reducedDenominator);
    }
    // Assigning the fields directly bypasses the constructor's reduction, so 10/-4 stays as
    // written until Reduce turns it into -5/2.
    rational unreduced;
    unreduced.numerator = 10;
    unreduced.denominator = -4;
    unreduced.Reduce();
    EXPECT_EQ(unreduced.numerator, -5);
    EXPECT_EQ(unreduced.denominator, 2);
    constexpr rational threeQuarters(3, 4);
    // Evaluated by the compiler, so construction and rounding must both stay usable in constant
    // expressions; 3/4 rounds to 1.
    static_assert(threeQuarters.numerator == 3 && static_cast<int>(threeQuarters) == 1);
}

TEST_F(ValueTypeTest, Rational_ZeroDenominatorAndOverflowAreCheckErrors) {
    struct Case {
        std::int64_t numerator;
        std::int64_t denominator;
        const CError* error;
    };
    // 2^40 and 3 share no factor, so reduction cannot bring the numerator into 32 bits; the last
    // row does the same for the denominator.
    const Case cases[] = {{1, 0, &ERR_DIVIDE_ZERO},
                          {std::int64_t(1) << 40, 3, &ERR_RATIONAL_OVERFLOW},
                          {1, std::int64_t(1) << 33, &ERR_RATIONAL_OVERFLOW}};
    for (const Case& c : cases) {
        try {
            rational value(c.numerator, c.denominator);
            // Reached only when the constructor failed to throw.
            ADD_FAILURE() << value.numerator;
        } catch (CException* exception) {
            CCheckException* check = dynamic_cast<CCheckException*>(exception);
            ASSERT_NE(check, nullptr);
            // Compares addresses: the exception must refer to the very error object named in the
            // table, not to an equal copy.
            EXPECT_EQ(&check->GetError(), c.error);
            // The exception is thrown as a pointer, so the handler that catches it has to release
            // it.
            exception->Delete();
        }
    }
}

TEST_F(ValueTypeTest, Rational_ComparesExactly) {
    EXPECT_TRUE(rational(1, 3) < rational(2, 5));
    EXPECT_TRUE(rational(2, 4) == rational(1, 2));
    EXPECT_TRUE(rational(-1, 2) < rational(0));
    // Cross-multiplying gives 6000000000 against 5999999997, both beyond 32 bits, so the
    // comparison needs wider arithmetic.
    EXPECT_TRUE(rational(2000000000, 3) > rational(1999999999, 3));
    // Against integers the comparison is exact, not through rounding.
    EXPECT_TRUE(rational(3, 2) < 2);
    // Converting 3/2 to int gives 2, so a comparison through rounding would wrongly report
    // equality here.
    EXPECT_FALSE(rational(3, 2) == 2);
    EXPECT_TRUE(1 < rational(3, 2));
}

TEST_F(ValueTypeTest, Rect_Operations) {
    CRect a(0, 0, 10, 10);
    CRect touching(10, 0, 20, 10);
    // Starts with non-zero values so the next check proves that an empty intersection clears the
    // result. The two rectangles share only the edge x = 10, which counts as no overlap.
    CRect result(1, 2, 3, 4);
    EXPECT_FALSE(result.Intersect(a, touching));
    EXPECT_EQ(result, CRect(0, 0, 0, 0));
    EXPECT_TRUE(result.Intersect(a, CRect(5, -5, 15, 5)));
    EXPECT_EQ(result, CRect(5, 0, 10, 5));
    // The first rectangle has zero width and is ignored; counting its corners would give (1, 1, 5,
    // 9) instead.
    EXPECT_TRUE(result.Union(CRect(5, 5, 5, 9), CRect(1, 1, 2, 2)));
    EXPECT_EQ(result, CRect(1, 1, 2, 2));
    EXPECT_TRUE(result.Union(a, touching));
    EXPECT_EQ(result, CRect(0, 0, 20, 10));
    EXPECT_FALSE(result.Union(CRect(), CRect(3, 3, 3, 3)));
    EXPECT_TRUE(result.IsEmpty());

    EXPECT_TRUE(a.PtInRect(CPoint(0, 0)));
    EXPECT_TRUE(a.PtInRect(CPoint(9, 9)));
    // Right and bottom edges are exclusive: x = 9 is inside a rectangle ending at 10, x = 10 is
    // not.
    EXPECT_FALSE(a.PtInRect(CPoint(10, 5)));
    EXPECT_FALSE(a.PtInRect(CPoint(5, 10)));

    CRect moved = a;
    moved.Offset(3, -2);
    EXPECT_EQ(moved, CRect(3, -2, 13, 8));
    // Inflate moves every side outwards, so the width grows by twice the first argument: 10 + 2 *
    // 1 = 12.
    moved.Inflate(1, 2);
    EXPECT_EQ(moved, CRect(2, -4, 14, 10));
    EXPECT_EQ(moved.Width(), 12);
    EXPECT_EQ(moved.Height(), 14);
    EXPECT_EQ(moved.Size(), CSize(12, 14));
    EXPECT_TRUE(CRect(5, 5, 5, 9).IsEmpty());
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
}

std::vector<std::u16string> Split(const WCHAR* line) {
    CArray<CUnicodeString> args;
    // Seeds the array so that every case also proves that parsing replaces earlier contents, even
    // for an empty or null line.
    args.Add(CUnicodeString(u"left over"));
    ParseCommandLine(line, args);
    std::vector<std::u16string> result;
    for (const CUnicodeString& arg : args) {
        result.emplace_back(arg.View());
    }
    return result;
}

// Backslashes are special only before a quote. There each pair yields one backslash and an odd one
// left over makes the quote literal: three and a quote give \", two and a quote give one backslash
// and end the quoted part. Elsewhere they stay, as in \\server\share. A doubled quote inside
// quotes yields one quote, and an empty quoted pair is still an argument.
TEST_F(ValueTypeTest, ParseCommandLine_SplitsAsProgramsReceiveIt) {
    struct Case {
        const WCHAR* line;
        std::vector<std::u16string> args;
    };
    const Case cases[] = {
            {u"prog a b", {u"prog", u"a", u"b"}},
            {u"\"C:\\Program Files\\Calvex.exe\" -scan \"a b\"", {u"C:\\Program Files\\Calvex.exe", u"-scan", u"a b"}},
            {u"C:\\dir\\prog.exe \\\\server\\share", {u"C:\\dir\\prog.exe", u"\\\\server\\share"}},
            {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},
            {u"p \"a\\\\\"", {u"p", u"a\\"}},
            {u"p \"\" x", {u"p", u"", u"x"}},
            {u"p \"a\"\"b\"", {u"p", u"a\"b"}},
            {u"p a\"b c\"d\t e", {u"p", u"ab cd", u"e"}},
            {u"  p   ", {u"p"}},
            {u"", {}},
            {u" \t ", {}},
            {nullptr, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Split(c.line), c.args) << (c.line ? CUnicodeString(c.line).ToUtf8() : "(null)");
    }
}

// Either prefix works and case is ignored. A length of -1 compares the whole name; 4 compares just
// four characters, so -scanner matches scan but -sc is too short. A null name accepts any switch
// that has text after its prefix.
TEST_F(ValueTypeTest, IsSwitch_PrefixAndName) {
    struct Case {
        const WCHAR* arg;
        const WCHAR* name;
        int length;
        bool expected;
    };
    const Case cases[] = {
            {u"-scan", u"scan", -1, true},
            {u"/SCAN", u"scan", -1, true},
            {u"scan", u"scan", -1, false},
            {u"-scanner", u"scan", -1, false},
            {u"-scanner", u"scan", 4, true},
            {u"-sc", u"scan", 4, false},
            {u"-x", nullptr, -1, true},
            {u"/", nullptr, -1, false},
            {u"x", nullptr, -1, false},
            {u"", nullptr, -1, false},
            {u"-Automation", u"automation", -1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSwitch(CUnicodeString(c.arg), c.name, c.length), c.expected) << CUnicodeString(c.arg).ToUtf8();
    }
}

} // namespace
