/*
 * Checks how a line object gathers words, merges with another line, is cloned and rejects wrong
 * arguments. A line refers to its words without owning them, which is why the tests can keep words
 * on the stack and delete just the lines.
 */
#include <gtest/gtest.h>

#include "TestSupport/InternalErrorCatcher.h"
#include "Core/Objects/LineImageObject.h"

TEST(LineImageObject, MergeKeepsReceiverWordsFirstAndResetsCache) {
    CAnchorImageObject w1(CRectangularArea(0, 0, 10, 10));
    CAnchorImageObject w2(CRectangularArea(20, 0, 30, 12));
    // Set before the line is created, since Create reads the word's flags: 0x2 passes to the line,
    // 0x8 does not.
    w1.SetFlags(0x2 | 0x8);
    CLineImageObject* first = CLineImageObject::Create(&w1);
    CLineImageObject* second = CLineImageObject::Create(&w2);
    EXPECT_EQ(first->Flags(), 0x2u);
    first->SetCachedValues(5, 6, 7, 8);
    // The second line is deleted by this call, so the test frees the first one alone.
    first->AbsorbAndDelete(second);
    ASSERT_EQ(first->Words.Size(), 2);
    EXPECT_EQ(first->Words[0], &w1);
    EXPECT_EQ(first->Words[1], &w2);
    EXPECT_EQ(first->Rect(), CRectangularArea(0, 0, 30, 12));
    EXPECT_EQ(first->FirstCachedValue(), -1);
    EXPECT_EQ(first->SecondCachedCompanion(), 0);
    delete first;
}

TEST(LineImageObject, CloneSharesWordsAndKeepsCachedValuesOnly) {
    CAnchorImageObject word(CRectangularArea(0, 0, 10, 10));
    CLineImageObject* line = CLineImageObject::Create(&word);
    line->SetCachedValues(5, 6, 7, 8);
    CImageObject* copy = line->Clone(false);
    CLineImageObject* lineCopy = static_cast<CLineImageObject*>(copy);
    EXPECT_EQ(lineCopy->Words[0], &word);
    EXPECT_EQ(lineCopy->FirstCachedValue(), 5);
    // Of the values 5, 6, 7 and 8 the copy keeps 5 and 7; both companions start again at 0.
    EXPECT_EQ(lineCopy->FirstCachedCompanion(), 0);
    EXPECT_EQ(lineCopy->SecondCachedValue(), 7);
    EXPECT_EQ(lineCopy->SecondCachedCompanion(), 0);
    delete copy;
    delete line;
}

TEST(LineImageObject, MisuseRaisesInternalErrors) {
    CLineImageObject* line = CLineImageObject::Create();
    EXPECT_EQ(InternalErrorSourceOf([&] { line->Clone(true); }), "LineImageObject");
    EXPECT_EQ(InternalErrorSourceOf([&] { CLineImageObject::Create(nullptr); }), "LineImageObject");
    // This object is on the stack, so the type check has to raise its error before anything is
    // deleted.
    CAnchorImageObject notALine;
    EXPECT_EQ(InternalErrorSourceOf([&] { line->AbsorbAndDelete(&notALine); }), "LineImageObject");
    delete line;
}
