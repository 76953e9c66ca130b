#include <gtest/gtest.h>

#include "Core/ObjectsMap/PunctuationLinePositioner.h"
#include "Core/Objects/XTextImageObject.h"
#include "Tests/LineObjectsOf.h"

namespace {

// A line of height H = 40 from row 100 to row 140.
const int lineTop = 100;
const int lineBottom = 140;

CPunctuationPosition Position(const CWordImageObject& mark, bool square = false) {
    return PositionPunctuationMark(lineTop, lineBottom, mark, true, square);
}

} // namespace

TEST(PunctuationLinePositioner, MarksByShapeAndPlace) {
    struct Case {
        const char* name;
        CRectangularArea rect;
        int blackPixels;
        int horizontalRuns;
        int verticalRuns;
        int kind;
        int zone;
        int minimalQuality;
    };
    const Case cases[] = {
            // Top more than H/4 below the line's bottom.
            {"far below", {300, 151, 308, 159}, 64, 8, 8, PK_Other, PZ_Outside, 0},
            // Top at bottom - H/4, height H/2: a comma at the baseline.
            {"comma", {300, 130, 308, 150}, 160, 20, 8, PK_Comma, PZ_Lower, 1024},
            // Height H/8, length H, centred: a dash.
            {"dash", {300, 118, 340, 123}, 200, 5, 40, PK_Dash, PZ_Middle, 1024},
            // Two strokes per row high in the line: a quote.
            {"quote", {300, 90, 310, 102}, 96, 24, 8, PK_Quote, PZ_Upper, 1024},
            // A small square on the baseline: a period.
            {"period", {300, 132, 308, 140}, 64, 8, 8, PK_Period, PZ_Lower, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObjectList owner;
        CSimpleImageObject* mark =
                AddShapedObject(owner, c.rect, Punctuation, c.blackPixels, c.horizontalRuns, c.verticalRuns);
        const CPunctuationPosition position = Position(*mark);
        EXPECT_EQ(position.kind, c.kind);
        EXPECT_EQ(position.zone, c.zone);
        EXPECT_GE(position.quality, c.minimalQuality);
        if (c.zone == PZ_Outside) {
            EXPECT_EQ(position.quality, 0);
        }
    }
}

TEST(PunctuationLinePositioner, CommaShapeHighInTheLineIsAnApostrophe) {
    CImageObjectList owner;
    // The comma shape of the table above, with its top at the line's top - H/4.
    CSimpleImageObject* mark = AddShapedObject(owner, {300, 90, 308, 110}, Punctuation, 160, 20, 8);
    const CPunctuationPosition position = Position(*mark);
    EXPECT_EQ(position.kind, PK_Apostrophe);
    EXPECT_EQ(position.zone, PZ_Upper);
}

TEST(PunctuationLinePositioner, SuppliedWordsAreJudgedByTheirCharacter) {
    CXTextObject period;
    period.SetRect(CRectangularArea(300, 132, 308, 140), true);
    period.SetDirection(XTD_Normal, true);
    period.SetText(u".");
    CImageObjectList owner;
    CXTextImageObject* word = CXTextImageObject::Create(period);
    owner.AddLast(word);
    const CPunctuationPosition position = Position(*word);
    EXPECT_EQ(position.kind, PK_Period);
    EXPECT_EQ(position.zone, PZ_Lower);
    EXPECT_EQ(position.quality, 1024);

    // Two characters stand for no mark: only the other-mark quality is left.
    period.SetText(u"..");
    CXTextImageObject* twoDots = CXTextImageObject::Create(period);
    owner.AddLast(twoDots);
    EXPECT_EQ(Position(*twoDots).kind, PK_Other);
}

TEST(PunctuationLinePositioner, SquareCharactersKeepMarksInsideTheLine) {
    CImageObjectList owner;
    // The comma reaches H/4 below the bottom: beyond H/8 for CJK text.
    CSimpleImageObject* mark = AddShapedObject(owner, {300, 130, 308, 150}, Punctuation, 160, 20, 8);
    EXPECT_EQ(Position(*mark, true).zone, PZ_Outside);
    EXPECT_EQ(Position(*mark, false).zone, PZ_Lower);
}
