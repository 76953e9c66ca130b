/*
 * Runs two steps that change a list of separators on a few objects built by hand. The classifier
 * tests put one vertical rule among text or horizontal rules, then read back its class bits, its
 * pieces and their statistics. The underline test lays a thin rule under a word and looks whether
 * it is still in the list. Since the steps alter the list they get, each case builds its own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/TransparentSeparatorClassifier.h"
#include "Legacy/La7/UnderlineRemover.h"
#include "Tests/ComponentStatisticsOf.h"

namespace {

COldImageObject* Old(const CRectangularArea& rect, std::uint32_t classBits,
                     const CComponentStatistics& statistics = ComponentStatisticsOf(100, 50, 2, 0, 2)) {
    auto* object = new COldImageObject(rect);
    object->ClassBitsForUpdate() = classBits;
    object->SetStatistics(statistics);
    return object;
}

// Walks from the head, so the index must be below the number of objects: the result is
// dereferenced without a null test. The cast needs the pieces added by the classifier to be
// COldImageObject too.
const COldImageObject& At(const CImageObjectList& list, int index) {
    const CImageObject* object = list.First();
    for (int i = 0; i < index; i++) {
        object = CImageObjectList::Next(object);
    }
    return static_cast<const COldImageObject&>(*object);
}

// At 150 dpi: crossing margin 30, nearness 3, a text line across is longer than 62.
class TransparentSeparators : public testing::Test {
protected:
    // Classifies one vertical rule from x 100 to 102, rows 0 to 300, against the text.
    bool IsTransparent(const std::vector<CRectangularArea>& text, std::uint32_t textClass) {
        CImageObjectList objects;
        for (const CRectangularArea& rect : text) {
            objects.AddLast(Old(rect, textClass));
        }
        CImageObjectList separators;
        separators.AddLast(Old(CRectangularArea(100, 0, 102, 300), ClassBit3));
        LA7::CTransparentSeparatorClassifier(objects, OxObj::CRect(0, 0, 400, 400)).Classify(separators);
        return At(separators, 0).ClassBits().HasAll(ClassBit27);
    }

    LA7::CGlobalContextScope context{150};
};

} // namespace

TEST_F(TransparentSeparators, TextRunningThroughTheRuleMakesItTransparent) {
    struct Case {
        const char* name;
        std::vector<CRectangularArea> text;
        std::uint32_t textClass;
        bool transparent;
    };
    // The rule takes x 100 to 102. The heading reaches 60 and 58 pixels past its sides, over the
    // margin of 30. Text ending at 95 or starting at 107 is 5 away, over the nearness of 3. The
    // words ending at 99 and starting at 103 are near; together they span 80 in the long line,
    // over 62, and 40 in the short one.
    const Case cases[] = {
            {"centred heading across the rule", {{40, 100, 160, 115}}, ClassBit10, true},
            {"text beside the rule, farther than the nearness",
             {{50, 100, 95, 115}, {107, 100, 160, 115}},
             ClassBit10,
             false},
            {"text outside the rule's rows", {{40, 0, 160, 15}}, ClassBit10, false},
            {"three words on the rule", {{95, 50, 105, 60}, {95, 70, 105, 80}, {95, 90, 105, 100}}, ClassBit9, false},
            {"four words on the rule",
             {{95, 50, 105, 60}, {95, 70, 105, 80}, {95, 90, 105, 100}, {95, 110, 105, 120}},
             ClassBit9,
             true},
            {"two words of one long line on both sides", {{60, 100, 99, 110}, {103, 100, 140, 110}}, ClassBit9, true},
            {"two words of a short line", {{80, 100, 99, 110}, {103, 100, 120, 110}}, ClassBit9, false},
            {"objects that are not text", {{40, 100, 160, 115}}, ClassBit20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsTransparent(c.text, c.textClass), c.transparent);
    }
}

TEST_F(TransparentSeparators, CrossingHorizontalRuleCutsTheVerticalOne) {
    CImageObjectList separators;
    // The cut at row 150 of 300 halves the counts: 600 gives 300, 300 gives 150, and the odd 11
    // gives 5 in both pieces, the remainder being dropped.
    separators.AddLast(Old(CRectangularArea(100, 0, 102, 300), ClassBit3, ComponentStatisticsOf(600, 300, 2, 11, 2)));
    separators.AddLast(Old(CRectangularArea(20, 150, 200, 154), ClassBit2));
    separators.AddLast(Old(CRectangularArea(90, 280, 110, 284), ClassBit2)); // too short to cross
    CImageObjectList noText;
    LA7::CTransparentSeparatorClassifier(noText, OxObj::CRect(0, 0, 400, 400)).Classify(separators);
    ASSERT_EQ(separators.NumberOfChildren(), 4);
    // The cut lies at 150, the top of the crossing rule. The lower piece starts on that same row
    // and follows the upper one in the list.
    EXPECT_EQ(At(separators, 0).Rect(), CRectangularArea(100, 0, 102, 150));
    EXPECT_EQ(At(separators, 1).Rect(), CRectangularArea(100, 150, 102, 300));
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(At(separators, i).Statistics().blackPixels, 300);
        EXPECT_EQ(At(separators, i).Statistics().horizontalRuns, 150);
        EXPECT_EQ(At(separators, i).Statistics().fourthCount, 5);
        EXPECT_FALSE(At(separators, i).ClassBits().HasAll(ClassBit27));
    }
}

TEST(UnderlineRemover, UnderlinesOfWordsGoButTableCornersStay) {
    struct Case {
        const char* name;
        CRectangularArea underline;
        bool withVerticalRule;
        bool removed;
    };
    // The word spans x 100 to 200, so the widths 90 and 120 are removed and 130 is kept. The
    // vertical rule at 195 to 197 meets the end of the 90 wide underline, which then stays.
    const Case cases[] = {
            {"90% of the word", {105, 101, 195, 103}, false, true},
            {"20% wider than the word", {90, 101, 210, 103}, false, true},
            {"30% wider than the word", {85, 101, 215, 103}, false, false},
            {"vertical rule at its end", {105, 101, 195, 103}, true, false},
            {"no word over it", {105, 201, 195, 203}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObjectList objects;
        objects.AddLast(Old(CRectangularArea(100, 80, 200, 100), ClassBit9));
        CImageObjectList separators;
        separators.AddLast(Old(c.underline, ClassBit2));
        if (c.withVerticalRule) {
            separators.AddLast(Old(CRectangularArea(195, 60, 197, 140), ClassBit3));
        }
        LA7::CUnderlineRemover(objects).Run(separators, 0x7fffffff);
        // The underline is added first, so if it stays it is the head. Once it is gone the head is
        // null or the vertical rule, whose rectangle differs.
        const bool underlineLeft = separators.First() != nullptr && separators.First()->Rect() == c.underline;
        EXPECT_EQ(!underlineLeft, c.removed);
    }
}
