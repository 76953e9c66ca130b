/*
 * Checks base-2 logarithms and powers in fixed point, where 1024 stands for 1.0. The table covers
 * arguments 0 to 1024, Log2 extends it to larger ones, and Exp2 leads back from the logarithm to
 * the value.
 */
#include <gtest/gtest.h>

#include "UnSup/FixedNumber.h"
#include "TestSupport/InternalErrorCatcher.h"

TEST(FixedNumber, LogTableHoldsRoundedLogarithms) {
    const int cases[][2] = {{0, -10240},  {1, -10240},  {2, -9216},  {3, -8617},  {4, -8192}, {5, -7862},
                            {512, -1024}, {513, -1021}, {700, -562}, {1000, -35}, {1023, -1}, {1024, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CFixedNumber::LogTableEntry(c[0]), c[1]) << c[0];
    }
    for (int i = 2; i <= 1024; i++) {
        ASSERT_LT(CFixedNumber::LogTableEntry(i - 1), CFixedNumber::LogTableEntry(i)) << i;
    }
}

TEST(FixedNumber, Log2HalvesLargeArguments) {
    // 3000 is halved twice to 750, whose entry is -460; the two halvings add 2048, which gives
    // 1588.
    const int cases[][2] = {{1024, 0}, {512, -1024}, {2048, 1024}, {0, -10240}, {3000, 1588}};
    for (const auto& c : cases) {
        EXPECT_EQ(CFixedNumber::Log2(c[0]), c[1]) << c[0];
    }
    EXPECT_EQ(InternalErrorSourceOf([] { CFixedNumber::Log2(-1); }), "FixedNumber");
}

TEST(FixedNumber, Exp2InterpolatesBetweenTableEntries) {
    const int cases[][2] = {{-1024, 512}, {-512, 724}, {0, 1024}, {1024, 2048}, {-10241, 0}, {-10240, 1}, {-20000, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CFixedNumber::Exp2(c[0]), c[1]) << c[0];
    }
}

TEST(FixedNumber, Exp2UndoesLog2OnEveryQuality) {
    // The loop starts at 1 because 0 and 1 share the entry -10240, which Exp2 turns into 1.
    for (int q = 1; q <= 1024; q++) {
        ASSERT_EQ(CFixedNumber::Exp2(CFixedNumber::Log2(q)), q) << q;
    }
}
