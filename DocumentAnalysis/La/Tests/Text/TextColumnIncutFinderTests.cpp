#include <gtest/gtest.h>

#include <vector>

#include "Src/Paragraphs/TextColumnIncutFinder.h"

namespace {

CTextColumnIncut Incut(int top, int bottom, int side, int margin = 0) {
    const CRectangularArea rect =
            side == IS_Left ? CRectangularArea(0, top, 300, bottom) : CRectangularArea(700, top, 1000, bottom);
    return CTextColumnIncut(rect, margin, side, ISRC_LineGaps);
}

std::vector<int> Tops(const CTextColumnIncutArray& incuts) {
    std::vector<int> tops;
    for (const CTextColumnIncut& incut : incuts) {
        tops.push_back(incut.rect.top);
    }
    return tops;
}

} // namespace

TEST(TextColumnIncutFinder, IncutsOfOneSideThatOverlapMerge) {
    CTextColumnIncutArray incuts;
    incuts.Add(Incut(100, 300, IS_Right, 20));
    incuts.Add(Incut(250, 400, IS_Right, 50));
    incuts.Add(Incut(600, 700, IS_Right));
    CTextColumnIncutFinder::MergeIncuts(incuts);
    ASSERT_EQ(incuts.Size(), 2);
    EXPECT_EQ(incuts[0].rect, CRectangularArea(700, 100, 1000, 400));
    EXPECT_EQ(incuts[0].margin, 50);
    EXPECT_EQ(incuts[1].rect.top, 600);
}

TEST(TextColumnIncutFinder, FilterDropsCrossingRangesAndKeepsEnclosingOnes) {
    struct Case {
        const char* name;
        std::vector<CTextColumnIncut> incuts;
        std::vector<int> tops;
    };
    const Case cases[] = {
            {"opposite sides crossing", {Incut(100, 300, IS_Left), Incut(200, 400, IS_Right)}, {}},
            {"one inside the other's range", {Incut(100, 400, IS_Left), Incut(200, 300, IS_Right)}, {100}},
            {"apart", {Incut(100, 200, IS_Left), Incut(300, 400, IS_Right)}, {100, 300}},
            {"a crossing pair and a later one",
             {Incut(100, 300, IS_Left), Incut(200, 400, IS_Right), Incut(350, 500, IS_Left), Incut(700, 800, IS_Left)},
             {700}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextColumnIncutArray incuts;
        for (const CTextColumnIncut& incut : c.incuts) {
            incuts.Add(incut);
        }
        CTextColumnIncutFinder::FilterIncuts(incuts);
        EXPECT_EQ(Tops(incuts), c.tops);
    }
}
