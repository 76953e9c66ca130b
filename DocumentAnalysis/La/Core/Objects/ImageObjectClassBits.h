#pragma once

// The class word of every image object: one bit per class that a classifier assigned
// to it, plus attribute bits that travel with the object when it is merged or
// reclassified. Code tests, sets and clears classes only through the constants and
// masks below. Bit 21 is not used.

#include <cstdint>

constexpr std::uint32_t ClassBit0 = 0x1;
constexpr std::uint32_t ClassBit1 = 0x2;
// Bits 2 and 3: the pair of classes given to objects that failed the base test.
constexpr std::uint32_t ClassBit2 = 0x4;
constexpr std::uint32_t ClassBit3 = 0x8;
constexpr std::uint32_t ClassBit4 = 0x10;
constexpr std::uint32_t ClassBit5 = 0x20;
// Attribute bit.
constexpr std::uint32_t ClassBit6 = 0x40;
// The base class; both chains require it.
constexpr std::uint32_t ClassBit7 = 0x80;
// First chain, levels 1, 2 and 3.
constexpr std::uint32_t ClassBit8 = 0x100;
constexpr std::uint32_t ClassBit9 = 0x200;
constexpr std::uint32_t ClassBit10 = 0x400;
// Second chain, levels 1, 2 and 3.
constexpr std::uint32_t ClassBit11 = 0x800;
constexpr std::uint32_t ClassBit12 = 0x1000;
constexpr std::uint32_t ClassBit13 = 0x2000;
// The alternative last level of both chains.
constexpr std::uint32_t ClassBit14 = 0x4000;
// A class of its own test.
constexpr std::uint32_t ClassBit15 = 0x8000;
constexpr std::uint32_t ClassBit16 = 0x10000;
constexpr std::uint32_t ClassBit17 = 0x20000;
constexpr std::uint32_t ClassBit18 = 0x40000;
constexpr std::uint32_t ClassBit19 = 0x80000;
constexpr std::uint32_t ClassBit20 = 0x100000;
constexpr std::uint32_t ClassBit22 = 0x400000;
// Attribute bit.
constexpr std::uint32_t ClassBit23 = 0x800000;
constexpr std::uint32_t ClassBit24 = 0x1000000;
// Attribute bit.
constexpr std::uint32_t ClassBit25 = 0x2000000;
constexpr std::uint32_t ClassBit26 = 0x4000000;
constexpr std::uint32_t ClassBit27 = 0x8000000;
constexpr std::uint32_t ClassBit28 = 0x10000000;
constexpr std::uint32_t ClassBit29 = 0x20000000;
// Attribute bit.
constexpr std::uint32_t ClassBit30 = 0x40000000;
constexpr std::uint32_t ClassBit31 = 0x80000000;

// Every class; the legacy list helpers take it to mean every object.
constexpr std::uint32_t AllClassBits = 0xFFFFFFFF;

// The attribute bits, kept when an object is reclassified or merged.
constexpr std::uint32_t ClassAttributesMask = ClassBit6 | ClassBit23 | ClassBit25 | ClassBit30;
// Everything that is a class, not an attribute.
constexpr std::uint32_t ClassKindsMask = ~ClassAttributesMask;
constexpr std::uint32_t ClassPair2And3Mask = ClassBit2 | ClassBit3;
constexpr std::uint32_t ClassPair4And5Mask = ClassBit4 | ClassBit5;
constexpr std::uint32_t ClassPairFirstMembersMask = ClassBit2 | ClassBit4 | ClassBit28;
constexpr std::uint32_t ClassPairSecondMembersMask = ClassBit3 | ClassBit5 | ClassBit29;
constexpr std::uint32_t ClassPair28And29Mask = ClassBit28 | ClassBit29;
constexpr std::uint32_t ClassPairsMask = ClassPair2And3Mask | ClassPair4And5Mask | ClassPair28And29Mask;
// Level 2 of both chains.
constexpr std::uint32_t ClassLevel2Mask = ClassBit9 | ClassBit12;
// Level 3 of both chains.
constexpr std::uint32_t ClassLevel3Mask = ClassBit10 | ClassBit13;
constexpr std::uint32_t ClassLevel3OrAlternativeMask = ClassLevel3Mask | ClassBit14;
constexpr std::uint32_t ClassLevel2Or18Mask = ClassLevel2Mask | ClassBit18;
constexpr std::uint32_t ClassChainMask =
        ClassBit7 | ClassBit9 | ClassBit10 | ClassBit12 | ClassBit13 | ClassBit14 | ClassBit18;
// Level 1 of both chains (the classifiers and one legacy step).
constexpr std::uint32_t ClassLevel1Mask = ClassBit8 | ClassBit11;
// Level 3 of both chains and bit 18 (one legacy step).
constexpr std::uint32_t ClassLevel3Or18Mask = ClassLevel3Mask | ClassBit18;

// The class word of an image object with the operations its users apply to it.
class CImageObjectClassBits {
public:
    constexpr CImageObjectClassBits() = default;
    constexpr CImageObjectClassBits(std::uint32_t word) : word(word) {}
    constexpr operator std::uint32_t() const { return word; }

    constexpr bool HasAny(std::uint32_t mask) const { return (word & mask) != 0; }
    constexpr bool HasAll(std::uint32_t mask) const { return (word & mask) == mask; }
    void Assign(std::uint32_t mask) { word |= mask; }
    void Remove(std::uint32_t mask) { word &= ~mask; }
    // Replaces the classes by new ones, keeping the attribute bits.
    void Reclassify(std::uint32_t classes) { word = (word & ClassAttributesMask) | classes; }
    // Merge of the grouping steps: the surviving object keeps its own word and takes
    // only the attribute bits of the absorbed one.
    void TakeAttributesOf(std::uint32_t absorbed) { word |= absorbed & ClassAttributesMask; }

private:
    std::uint32_t word = 0;
};
