#pragma once

// Fixed-point numbers with 10 fraction bits (1024 stands for 1.0) and their base-2
// logarithm and exponential, through one table of 1024 x log2(i / 1024). The
// geometric means of qualities work on these logarithms.

class CFixedNumber {
public:
    static constexpr int FractionBits = 10;
    static constexpr int One = 1 << FractionBits;
    // The logarithm of zero and of 1/1024: the table's lowest entry.
    static constexpr int LogOfZero = -10240;

    // 1024 x log2(v / 1024) for v >= 0 (Log2(1024) = 0, Log2(512) = -1024,
    // Log2(0) = -10240). A negative argument is an internal error.
    static int Log2(int v);
    // 1024 x 2^(f / 1024), linearly interpolated between table entries (Exp2(-1024) = 512,
    // Exp2(0) = 1024); 0 below -10240. Meant for f <= 0 up to small positive values.
    static int Exp2(int f);
    // Entry i (0..1024) of the logarithm table.
    static int LogTableEntry(int i);
};
