/*
 * Tests how the skew of a text block is estimated, removed and later undone. FillSkewedRows builds
 * a block whose rows rise steadily to the right; the pass estimates the slope in thousandths,
 * turns the objects level and records the rotation in the block. Turning the objects by the
 * negated rotation must bring them back to within two pixels. Other cases cover blocks that must
 * stay as they are and RotateObject by itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/BlockSkew.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Tests/ObjectRectsOf.h"

namespace {

constexpr std::uint32_t WordBit = 0x1000;

// Six rows of eight words 70 x 30, 100 pixels apart; every word one pixel higher than
// its left neighbour (a rise of 10 thousandths).
void FillSkewedRows(LA7::CRXYCBlock& block, std::uint32_t classBits = WordBit) {
    for (int row = 0; row < 6; row++) {
        for (int k = 0; k < 8; k++) {
            // The top falls by one per word, so row 0 runs from 300 down to 293. Rows are 60 apart
            // and words 30 high, so neighbouring rows stay separate.
            const int top = 300 + 60 * row - k;
            auto* word = new COldImageObject(CRectangularArea(100 * k, top, 100 * k + 70, top + 30));
            word->ClassBitsForUpdate() = classBits;
            block.objects.AddLast(word);
        }
    }
    // Words were appended from left to right while their tops get smaller, so the list has to be
    // sorted to be in top-left order.
    LA7::SortObjectsByTopLeft(block.objects);
    // Replaces the rectangle given to the block's constructor with the bounds of the words.
    block.SetRect(BoundingRectOfClass(block.objects, AllClassBits));
    block.charHeight = 30;
    // The words are 30 pixels apart, less than this gap.
    block.wordGap = 40;
}

// The largest difference of the tops of the words of one row.
int LargestRowSpread(const LA7::CRXYCBlock& block) {
    std::vector<CRectangularArea> rects = RectsOf(block.objects);
    std::sort(rects.begin(), rects.end(), [](const auto& a, const auto& b) { return a.left < b.left; });
    int spread = 0;
    for (int row = 0; row < 6; row++) {
        int low = 32767, high = -32768;
        for (const CRectangularArea& rect : rects) {
            // Assigns a word to the row whose nominal top is less than 20 away. With rows 60 apart
            // no word can match two rows, and a top of 293 still belongs to row 0.
            if (std::abs(rect.top - (300 + 60 * row)) < 20) {
                low = std::min<int>(low, rect.top);
                high = std::max<int>(high, rect.top);
            }
        }
        spread = std::max(spread, high - low);
    }
    return spread;
}

class La7BlockSkew : public testing::Test {
protected:
    // Members are constructed in the order of declaration, so the 300 dpi context exists before
    // the pass and is destroyed after it.
    LA7::CGlobalContextScope context{300};
    LA7::CBlockSkewPass pass;
};

} // namespace

TEST_F(La7BlockSkew, ASkewedBlockIsTurnedLevelAndItsObjectsTurnBack) {
    LA7::CRXYCBlock block(CRectangularArea(0, 0, 800, 700));
    FillSkewedRows(block);
    std::vector<std::pair<const CImageObject*, CRectangularArea>> skewed;
    for (const CImageObject* o = block.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        // The old rectangle is kept with its object, so the comparison at the end does not depend
        // on the order of the list.
        skewed.emplace_back(o, o->Rect());
    }
    EXPECT_EQ(LargestRowSpread(block), 7);
    // Every pair measures -10 thousandths with a tolerance of 3: the slope histogram
    // holds the pairs over [-13, -8], and its end nearest 0 is taken.
    const int slope = pass.EstimateSlope(block);
    EXPECT_EQ(slope, -8);
    ASSERT_TRUE(pass.Run(block));
    EXPECT_TRUE(block.rotation == OxObj::rational(-8, 1000));
    // Turning by 8 of 10 thousandths leaves 2, about 1.4 pixels over the 700 between the first and
    // last word; rounding accounts for the rest of the allowance.
    EXPECT_LE(LargestRowSpread(block), 3);

    // The finished objects are turned back by the negated rotation.
    for (CImageObject* o = block.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        LA7::RotateObject(static_cast<COldImageObject&>(*o), -block.rotation.numerator, block.rotation.denominator);
    }
    for (const auto& [object, rect] : skewed) {
        SCOPED_TRACE(testing::Message() << rect.left << "," << rect.top);
        EXPECT_LE(std::abs(object->left - rect.left), 2);
        EXPECT_LE(std::abs(object->top - rect.top), 2);
        EXPECT_LE(std::abs(object->right - rect.right), 2);
        EXPECT_LE(std::abs(object->bottom - rect.bottom), 2);
    }
}

TEST_F(La7BlockSkew, SuppliedTextAndSmallBlocksAreNeverRotated) {
    LA7::CRXYCBlock supplied(CRectangularArea(0, 0, 800, 700));
    // The extra class bit is what sets this block apart from the one turned above; the geometry is
    // the same.
    FillSkewedRows(supplied, WordBit | 0x40000000);
    EXPECT_EQ(pass.EstimateSlope(supplied), 0);
    EXPECT_FALSE(pass.Run(supplied));
    EXPECT_EQ(supplied.rotation, OxObj::rational(0));

    LA7::CRXYCBlock narrow(CRectangularArea(0, 0, 100, 700));
    FillSkewedRows(narrow);
    // Has to come after FillSkewedRows, which set the rectangle to the bounds of the words. 100 is
    // below 4 * 30 = 120.
    narrow.SetRect(CRectangularArea(0, 0, 100, 700)); // narrower than 4 character heights
    EXPECT_EQ(pass.EstimateSlope(narrow), 0);
}

TEST_F(La7BlockSkew, RotatingAndTurningBackReturnsAWordWithinAPixelOrTwo) {
    struct Case {
        int a;
        CRectangularArea rect;
    };
    const Case cases[] = {{20, {1000, 2000, 1070, 2030}}, {-15, {30, 40, 100, 70}}, {3, {5000, 100, 5060, 120}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        COldImageObject object(c.rect);
        LA7::RotateObject(object, c.a, 1000);
        // Without this check a rotation that did nothing would pass the round trip below.
        EXPECT_NE(object.Rect(), c.rect);
        LA7::RotateObject(object, -c.a, 1000);
        EXPECT_LE(std::abs(object.left - c.rect.left), 2);
        EXPECT_LE(std::abs(object.top - c.rect.top), 2);
        EXPECT_LE(std::abs(object.right - c.rect.right), 2);
        EXPECT_LE(std::abs(object.bottom - c.rect.bottom), 2);
    }
    // A rotation by zero must be exact, with no allowance for rounding.
    COldImageObject unmoved(CRectangularArea(10, 10, 20, 20));
    LA7::RotateObject(unmoved, 0, 1000);
    EXPECT_EQ(unmoved.Rect(), CRectangularArea(10, 10, 20, 20));
}
