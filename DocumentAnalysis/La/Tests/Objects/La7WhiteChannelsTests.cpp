/*
 * Checks which white channels are found in synthetic text blocks, and whether such a block then
 * reads as one column or more. Each test fills a block with objects, derives its rectangle and
 * measures from them, and runs the channel finder, the single column detector or both. A found
 * channel reaches the detector by way of the block's separators.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/SingDet.h"
#include "Legacy/La7/WhiteChannelFinder.h"
#include "Tests/ComponentStatisticsOf.h"
#include "Tests/ObjectRectsOf.h"

namespace {

// Text lines of the legacy objects (line, word, chain bits).
constexpr std::uint32_t TextLineBits = 0x2000 | 0x1000 | 0x80;

// Twenty lines 400 x 20, 30 pixels apart, in a column at the left edge.
void AddColumn(LA7::CRXYCBlock& block, int left) {
    // The last line ends at 30 * 19 + 20 = 590, the block height the tests use.
    for (int row = 0; row < 20; row++) {
        auto* line = new COldImageObject(CRectangularArea(left, 30 * row, left + 400, 30 * row + 20));
        line->ClassBitsForUpdate() = TextLineBits;
        line->SetStatistics(ComponentStatisticsOf(4000, 400, 800, 0, 20));
        block.objects.AddLast(line);
    }
    // A second column is appended after the first, so this sort interleaves the two row by row,
    // left line before right line.
    LA7::SortObjectsByTopLeft(block.objects);
}

void SetMeasures(LA7::CRXYCBlock& block) {
    block.SetRect(BoundingRectOfClass(block.objects, AllClassBits));
    block.rightLimit = block.right;
    block.charHeight = 20;
    block.lineGap = 10;
    block.wordGap = 15;
}

class La7WhiteChannels : public testing::Test {
protected:
    LA7::CGlobalContextScope context{150};
};

} // namespace

TEST_F(La7WhiteChannels, TwoColumnsGiveOneChannelBetweenThemAndReadAsTwo) {
    LA7::CRXYCBlock block(CRectangularArea(0, 0, 860, 590));
    AddColumn(block, 0);
    AddColumn(block, 460); // a gutter of 3 character heights
    SetMeasures(block);
    CImageObjectList channels;
    LA7::CWhiteChannelFinder(block, LA7::WhiteChannelsOfRoot).FindWhiteChannels(channels);
    // The channel starts one pixel past the left column's edge at 400 and ends where the right
    // column begins.
    ASSERT_EQ(RectsOf(channels), (std::vector<CRectangularArea>{{401, 0, 460, 590}}));
    EXPECT_EQ(static_cast<std::uint32_t>(static_cast<const COldImageObject*>(channels.First())->ClassBits()),
              LA7::WhiteChannelClass);

    // With the channel as its separator the block does not read as one column.
    block.separators.AddListLast(channels);
    EXPECT_FALSE(LA7::CSingleColumnDetector(&block).Detect());
}

TEST_F(La7WhiteChannels, AFullHeightRuleBetweenColumnsMakesTwoColumns) {
    LA7::CRXYCBlock block(CRectangularArea(0, 0, 860, 590));
    AddColumn(block, 0);
    AddColumn(block, 460);
    SetMeasures(block);
    // The rule stands in the middle of the gutter from 400 to 460. No channel search runs in this
    // test, so it is the block's sole separator.
    auto* rule = new COldImageObject(CRectangularArea(428, 0, 432, 590));
    rule->ClassBitsForUpdate() = 0x8;
    block.separators.AddLast(rule);
    EXPECT_FALSE(LA7::CSingleColumnDetector(&block).Detect());
}

TEST_F(La7WhiteChannels, ASingleColumnHasNoChannelAndReadsAsOne) {
    LA7::CRXYCBlock block(CRectangularArea(0, 0, 400, 590));
    AddColumn(block, 0);
    SetMeasures(block);
    CImageObjectList channels;
    LA7::CWhiteChannelFinder(block, LA7::WhiteChannelsOfLeaf).FindWhiteChannels(channels);
    EXPECT_TRUE(channels.IsEmpty());
    EXPECT_TRUE(LA7::CSingleColumnDetector(&block).Detect());
    // A short dashed separator inside the text is dropped before the comparison.
    auto* dashes = new COldImageObject(CRectangularArea(190, 100, 193, 130));
    dashes->ClassBitsForUpdate() = 0x20;
    block.separators.AddLast(dashes);
    EXPECT_TRUE(LA7::CSingleColumnDetector(&block).Detect());
}

TEST_F(La7WhiteChannels, ABlockWithoutTextHasNoChannels) {
    LA7::CRXYCBlock block(CRectangularArea(0, 0, 860, 590));
    for (const int left : {0, 600}) {
        auto* picture = new COldImageObject(CRectangularArea(left, 0, left + 200, 590));
        picture->ClassBitsForUpdate() = 0x1;
        block.objects.AddLast(picture);
    }
    // The bounds shrink to 0..800 here. The pictures stand 400 pixels apart, far more than the
    // gutter above, yet without text the gap yields no channel.
    SetMeasures(block);
    CImageObjectList channels;
    LA7::CWhiteChannelFinder(block, LA7::WhiteChannelsOfRoot).FindWhiteChannels(channels);
    EXPECT_TRUE(channels.IsEmpty());
}
