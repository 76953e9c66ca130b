/*
 * Pins the bit layout behind the class word of image objects and the operations that change it.
 * The masks are compared with literal bit values, so a changed constant shows up here before it
 * shifts a classification. The last test relies on the split into kinds and attributes:
 * reclassifying replaces the former and keeps the latter, and merging carries over the latter
 * alone.
 */
#include <gtest/gtest.h>

#include "Core/Objects/ImageObjectClassBits.h"

TEST(ImageObjectClassBits, KindsAndAttributesAreComplements) {
    EXPECT_EQ(ClassKindsMask | ClassAttributesMask, AllClassBits);
    EXPECT_EQ(ClassKindsMask & ClassAttributesMask, 0u);
    // The attributes are bits 30, 25, 23 and 6.
    EXPECT_EQ(ClassAttributesMask, 0x40000000u | 0x2000000u | 0x800000u | 0x40u);
    EXPECT_EQ(ClassPairsMask, ClassPairFirstMembersMask | ClassPairSecondMembersMask);
    EXPECT_EQ(ClassChainMask, 0x80u | 0x200u | 0x400u | 0x1000u | 0x2000u | 0x4000u | 0x40000u);
    EXPECT_EQ(ClassLevel3OrAlternativeMask, 0x400u | 0x2000u | 0x4000u);
    EXPECT_EQ(ClassLevel2Or18Mask, 0x200u | 0x1000u | 0x40000u);
    EXPECT_EQ(ClassLevel1Mask, 0x100u | 0x800u);
    EXPECT_EQ(ClassLevel3Or18Mask, 0x400u | 0x2000u | 0x40000u);
}

TEST(ImageObjectClassBits, NoMaskHoldsBit21) {
    // Bit 21 lies in the gap between ClassBit20 and ClassBit22, which the shift by two at the end
    // confirms.
    const std::uint32_t bit21 = 0x200000;
    const std::uint32_t masks[] = {ClassAttributesMask,
                                   ClassPair2And3Mask,
                                   ClassPair4And5Mask,
                                   ClassPairFirstMembersMask,
                                   ClassPairSecondMembersMask,
                                   ClassPair28And29Mask,
                                   ClassPairsMask,
                                   ClassLevel2Mask,
                                   ClassLevel3Mask,
                                   ClassLevel3OrAlternativeMask,
                                   ClassLevel2Or18Mask,
                                   ClassChainMask,
                                   ClassLevel1Mask,
                                   ClassLevel3Or18Mask};
    for (const std::uint32_t mask : masks) {
        EXPECT_EQ(mask & bit21, 0u) << std::hex << mask;
    }
    EXPECT_EQ(ClassBit20 << 2, ClassBit22);
}

TEST(ImageObjectClassBits, ReclassifyKeepsAttributesAndMergeTakesOnlyThem) {
    // Bits 0 and 7 are kinds and give way to bit 18; bit 30 is an attribute and stays.
    CImageObjectClassBits word = ClassBit0 | ClassBit7 | ClassBit30;
    word.Reclassify(ClassBit18);
    EXPECT_EQ(static_cast<std::uint32_t>(word), ClassBit18 | ClassBit30);
    EXPECT_TRUE(word.HasAny(ClassLevel2Or18Mask));
    EXPECT_FALSE(word.HasAll(ClassLevel2Or18Mask));
    // Assign adds to the word: bit 18 is still there, and with the level 2 bits it completes the
    // mask of bits 9, 12 and 18.
    word.Assign(ClassLevel2Mask);
    EXPECT_TRUE(word.HasAll(ClassLevel2Or18Mask));
    word.Remove(ClassBit9);
    EXPECT_FALSE(word.HasAll(ClassLevel2Mask));
    CImageObjectClassBits survivor = ClassBit7;
    // Bits 6 and 25 are attributes and come across; bit 10 is a kind and is left behind.
    survivor.TakeAttributesOf(ClassBit6 | ClassBit10 | ClassBit25);
    EXPECT_EQ(static_cast<std::uint32_t>(survivor), ClassBit7 | ClassBit6 | ClassBit25);
}
