#include "Core/Types/FeatureRanges.h"

#include <cstdint>

#include "OxObj/Exception.h"

namespace {

// A fraction as written in the tables, unreduced (14/14, 0/392).
struct CFraction {
    int Numerator;
    int Denominator;
};

// One record as written: the feature index, then its low and high.
struct CFeatureRangeRecord {
    int Index;
    CFraction Low;
    CFraction High;
};

// Tables 1 to 5 cover consecutive bands of the width-to-height ratio (0.155 to
// 100), tables 6 to 8 another three (0.127 to 100); 9 and 10 are the main
// step's further tests and 11 the letter builder's final test.
// Feature 23 (the width in half 75-dpi pixels) is feature 0 times feature 24 (the
// height): in tables 2 to 10 its range is the product of theirs, so that the width
// never rules out an object that the aspect and height bands admit. Tables 9 and
// 10 take their height range (feature 24) from the small and rescued objects they
// serve, and table 10 its fill, run and hole ranges from the small marks it finds.
// Table 1.
const CFeatureRangeRecord table1[FeatureCount] = {
        {0, {155, 1000}, {13, 10}},     {1, {1050, 2100}, {24750, 2700}}, {2, {24, 441}, {330, 324}},
        {3, {54, 456}, {14, 14}},       {4, {2, 29}, {2100, 1050}},       {5, {8, 13}, {43, 8}},
        {6, {7, 11}, {94, 19}},         {7, {8, 13}, {107, 25}},          {8, {24, 441}, {323, 324}},
        {9, {0, 392}, {182, 364}},      {10, {5, 11}, {81, 16}},          {11, {1, 14}, {95, 15}},
        {12, {78, 1273}, {14, 14}},     {13, {1, 14}, {22, 17}},          {14, {14, 14}, {2093, 135}},
        {15, {15, 14}, {10000, 1}},     {16, {0, 9}, {504, 23}},          {17, {0, 9}, {378, 23}},
        {18, {0, 15}, {378, 43}},       {19, {0, 15}, {273, 43}},         {20, {0, 15}, {21, 43}},
        {21, {0, 56}, {4, 35}},         {22, {576, 29}, {12480, 40}},     {23, {150, 150}, {4800, 150}},
        {24, {1500, 150}, {3900, 150}},
};

// Table 2: the records that differ from table 1.
const CFeatureRangeRecord table2[] = {
        {0, {26, 20}, {215, 100}},
        {17, {-2, 21}, {378, 23}},
        {19, {-2, 11}, {273, 43}},
        {23, {130, 10}, {559, 10}},
};

// Table 3: the records that differ from table 1.
const CFeatureRangeRecord table3[] = {
        {0, {43, 20}, {31, 10}},
        {23, {215, 10}, {806, 10}},
};

// Table 4: the records that differ from table 1.
const CFeatureRangeRecord table4[] = {
        {0, {62, 20}, {41, 10}},
        {23, {310, 10}, {1066, 10}},
};

// Table 5: the records that differ from table 1.
const CFeatureRangeRecord table5[] = {
        {0, {82, 20}, {100, 1}},
        {23, {410, 10}, {2600, 1}},
};

// Table 6: the records that differ from table 1.
const CFeatureRangeRecord table6[] = {
        {0, {7, 55}, {127, 100}},
        {22, {576, 29}, {1458944, 2295}},
        {23, {182, 55}, {381, 1}},
        {24, {26, 1}, {300, 1}},
};

// Table 7: the records that differ from table 1.
const CFeatureRangeRecord table7[] = {
        {0, {127, 100}, {375, 100}},
        {23, {3302, 100}, {66375, 100}},
        {24, {26, 1}, {26550, 150}},
};

// Table 8: the records that differ from table 1.
const CFeatureRangeRecord table8[] = {
        {0, {375, 100}, {100, 1}},
        {23, {975, 10}, {20000, 1}},
        {24, {26, 1}, {200, 1}},
};

// Table 9: the records that differ from table 1.
const CFeatureRangeRecord table9[] = {
        {0, {1, 16}, {73, 1}},    {17, {-4, 13}, {378, 23}}, {19, {-4, 8}, {273, 43}},
        {23, {3, 64}, {5329, 1}}, {24, {3, 4}, {73, 1}},
};

// Table 10: the records that differ from table 1.
const CFeatureRangeRecord table10[] = {
        {0, {1, 5}, {21, 10}}, {3, {1, 4}, {1, 1}},  {6, {2, 5}, {13, 5}},    {10, {5, 9}, {11, 6}},
        {16, {0, 1}, {2, 1}},  {17, {0, 1}, {8, 5}}, {18, {0, 1}, {5, 4}},    {19, {0, 1}, {1, 1}},
        {20, {0, 1}, {1, 4}},  {21, {0, 1}, {1, 4}}, {22, {16, 1}, {272, 3}}, {23, {3, 20}, {189, 10}},
        {24, {3, 4}, {9, 1}},
};

// Table 11: the records that differ from table 1.
const CFeatureRangeRecord table11[] = {
        {0, {1, 12}, {35, 2}},
        {1, {425, 1000}, {429, 10}},
        {2, {25, 576}, {70, 4}},
        {3, {16, 210}, {1, 1}},
        {4, {4, 300}, {460, 345}},
        {5, {2, 35}, {16, 1}},
        {6, {1, 1}, {157, 12}},
        {7, {2, 35}, {197, 49}},
        {8, {115, 4489}, {1, 1}},
        {9, {0, 1}, {4, 1}},
        {10, {3, 5}, {283, 54}},
        {11, {2, 24}, {35, 2}},
        {12, {388, 5929}, {1, 1}},
        {13, {1, 20}, {35, 2}},
        {14, {1108, 1000}, {4623, 115}},
        {15, {37, 35}, {402, 49}},
        {16, {0, 1}, {1840, 49}},
        {17, {-20, 29}, {1702, 49}},
        {18, {0, 1}, {1072, 76}},
        {19, {-3, 2}, {12, 1}},
        {20, {0, 1}, {22, 37}},
        {21, {0, 1}, {1, 4}},
        {22, {16161, 1000}, {323008, 430}},
        {23, {3, 2}, {250, 1}},
        {24, {3, 2}, {271, 1}},
};

struct CTableRecords {
    const CFeatureRangeRecord* Records;
    int Count;
};

// Every table but the first names only the records in which it differs from
// table 1; the rest it shares with it.
const CTableRecords tableRecords[FeatureRangeTableCount] = {
        {table1, FeatureCount},
        {table2, static_cast<int>(sizeof table2 / sizeof table2[0])},
        {table3, static_cast<int>(sizeof table3 / sizeof table3[0])},
        {table4, static_cast<int>(sizeof table4 / sizeof table4[0])},
        {table5, static_cast<int>(sizeof table5 / sizeof table5[0])},
        {table6, static_cast<int>(sizeof table6 / sizeof table6[0])},
        {table7, static_cast<int>(sizeof table7 / sizeof table7[0])},
        {table8, static_cast<int>(sizeof table8 / sizeof table8[0])},
        {table9, static_cast<int>(sizeof table9 / sizeof table9[0])},
        {table10, static_cast<int>(sizeof table10 / sizeof table10[0])},
        {table11, static_cast<int>(sizeof table11 / sizeof table11[0])},
};

OxObj::rational Unreduced(const CFraction& fraction) {
    OxObj::rational value;
    value.numerator = fraction.Numerator;
    value.denominator = fraction.Denominator;
    return value;
}

void ApplyRecords(CFeatureRanges& ranges, const CTableRecords& table) {
    for (int i = 0; i < table.Count; i++) {
        ranges.Ranges[table.Records[i].Index].Low = Unreduced(table.Records[i].Low);
        ranges.Ranges[table.Records[i].Index].High = Unreduced(table.Records[i].High);
    }
}

// Every array starts with the widest ranges, receives table 1 and then the
// records of its own table.
CFeatureRanges BuildRanges(const CTableRecords& table) {
    CFeatureRanges ranges;
    for (CFeatureRange& range : ranges.Ranges) {
        range.Low = OxObj::rational(-2147483647);
        range.High = OxObj::rational(2147483647);
    }
    ApplyRecords(ranges, tableRecords[0]);
    ApplyRecords(ranges, table);
    return ranges;
}

struct CAllFeatureRanges {
    CFeatureRanges Tables[FeatureRangeTableCount];
    CAllFeatureRanges() {
        for (int i = 0; i < FeatureRangeTableCount; i++) {
            Tables[i] = BuildRanges(tableRecords[i]);
        }
    }
};

const CAllFeatureRanges& AllFeatureRanges() {
    static const CAllFeatureRanges all;
    return all;
}

// Built at load.
const bool featureRangesBuilt = (AllFeatureRanges(), true);

} // namespace

const CFeatureRanges& GetFeatureRanges(int table) {
    if (table < 1 || table > FeatureRangeTableCount) {
        OX_INTERNAL_ERROR();
        table = 1;
    }
    return AllFeatureRanges().Tables[table - 1];
}

bool IsInFeatureRanges(const OxObj::rational* features, const CFeatureRanges& ranges) {
    for (int i = 0; i < FeatureCount; i++) {
        const std::int64_t a = features[i].numerator;
        const std::int64_t b = features[i].denominator;
        const CFeatureRange& range = ranges.Ranges[i];
        if (a * range.Low.denominator < static_cast<std::int64_t>(range.Low.numerator) * b) {
            return false;
        }
        if (static_cast<std::int64_t>(range.High.numerator) * b <
            static_cast<std::int64_t>(range.High.denominator) * a) {
            return false;
        }
    }
    return true;
}
