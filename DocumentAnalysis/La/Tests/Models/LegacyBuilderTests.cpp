/*
 * Runs single steps of the legacy builder on hand-made input: a test fills a block, list or
 * paragraph with bare rectangles and class bits, calls one step and compares what is left. The
 * steps change their lists in place, so a test reads back the block it passed in. Rectangles are
 * compared in list order, so the order of the objects is checked as well.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/ImagePar.h"
#include "Legacy/La7/LA7TableImageObject.h"
#include "Models/Legacy/BuilderPostBuild.h"
#include "Models/Legacy/BuilderTables.h"
#include "Models/Legacy/LegacyStages.h"
#include "Page/Interpretation/TableModelStructure.h"

namespace {

constexpr std::uint32_t WordClass = 0x1000;
constexpr std::uint32_t LineClass = 0x400;

COldImageObject* Old(const CRectangularArea& rect, std::uint32_t classBits) {
    auto* object = new COldImageObject(rect);
    object->ClassBitsForUpdate() = classBits;
    return object;
}

// A text block of lines 30 high, 45 apart, at the given x ranges.
LA7::CImageParagraph* Paragraph(const std::vector<std::pair<int, int>>& lines, int top) {
    auto* paragraph = new LA7::CImageParagraph;
    CRectangularArea rect;
    for (std::size_t i = 0; i < lines.size(); i++) {
        const int y = top + 45 * static_cast<int>(i);
        const CRectangularArea line(lines[i].first, y, lines[i].second, y + 30);
        paragraph->Parts().AddLast(Old(line, LineClass));
        // The union starts from a default rectangle, which has to be neutral: four lines from top
        // 100 give a bottom of 100 + 3 * 45 + 30 = 265.
        rect.Union(rect, line);
    }
    paragraph->SetRect(rect);
    // Height 30 and gap 15 add up to the pitch of 45 used above, so the three must change
    // together.
    paragraph->SetLineMeasures(30, 15, static_cast<int>(lines.size()));
    return paragraph;
}

std::vector<CRectangularArea> RectsOf(const CImageObjectList& list) {
    std::vector<CRectangularArea> rects;
    for (const CImageObject* o = list.First(); o != nullptr; o = o->Next()) {
        rects.push_back(o->Rect());
    }
    return rects;
}

class LegacyBuilder : public testing::Test {
protected:
    // The body runs after the members are built, so the flag is set with the context scope already
    // in place; Reset in the destructor body likewise runs before that scope is destroyed.
    LegacyBuilder() { LA7::CGlobalContext::Current().singDetFlag = false; }
    ~LegacyBuilder() override { LA7::CGlobalContext::Reset(); }

    LA7::CGlobalContextScope context{300};
    LA7::CRXYCBlock root{CRectangularArea(0, 0, 2400, 3000)};
    CImageObjectList loose;
};

} // namespace

TEST(LegacyBuilderSwitches, ModeFlagsAndPageEdges) {
    const CRectangularArea page(0, 0, 1000, 1000);
    const CRectangularArea objects(10, 10, 990, 990);
    const LA7::CBuilderSwitches plain = LA7::MakeBuilderSwitches(0, page, objects);
    EXPECT_TRUE(plain.moveUnsupported && plain.tables && plain.firstTableOption);
    EXPECT_FALSE(plain.secondTableOption);
    EXPECT_TRUE(plain.leftEdge && plain.topEdge && plain.rightEdge && plain.bottomEdge);
    // All four bits go in with one call, so the checks show their joint effect and not which bit
    // drives which switch. secondTableOption is the one they turn on; the other three go off.
    const LA7::CBuilderSwitches flagged = LA7::MakeBuilderSwitches(0x20 | 0x4 | 0x10 | 0x200, page, objects);
    EXPECT_FALSE(flagged.moveUnsupported || flagged.tables || flagged.firstTableOption);
    EXPECT_TRUE(flagged.secondTableOption);
    // A region inside the page reaches no edge of its objects.
    const LA7::CBuilderSwitches inner = LA7::MakeBuilderSwitches(0, CRectangularArea(20, 20, 980, 980), objects);
    EXPECT_FALSE(inner.leftEdge || inner.topEdge || inner.rightEdge || inner.bottomEdge);
}

TEST_F(LegacyBuilder, NarrowColumnGapOfSideBySideLines) {
    for (const int gap : {40, 70}) {
        LA7::CRXYCBlock block(CRectangularArea(0, 0, 1000, 1000));
        for (int row = 0; row < 3; row++) {
            block.objects.AddLast(Old(CRectangularArea(0, 45 * row, 200, 45 * row + 30), LineClass));
            block.objects.AddLast(Old(CRectangularArea(200 + gap, 45 * row, 400 + gap, 45 * row + 30), LineClass));
        }
        // Gaps of at least twice the mean line height do not count.
        EXPECT_EQ(LA7::NarrowColumnGap(block), gap == 40 ? 48 : 0) << gap;
    }
}

TEST_F(LegacyBuilder, DottedRuleJoinsTheParagraphWhoseLinesItsDotsSitOn) {
    for (const int dots : {4, 5}) {
        LA7::CRXYCBlock block(CRectangularArea(0, 0, 2400, 3000));
        LA7::CImageParagraph* paragraph = Paragraph({{100, 900}, {100, 900}, {100, 900}, {100, 900}}, 100);
        block.objects.AddLast(paragraph);
        CImageObjectList rules;
        // The rule ends with its last dot: for four dots 75 + 45 * 4 = 255, the same as 120 + 45 *
        // 3. A fifth dot lies at 290 to 300, below the paragraph's bottom of 265.
        COldImageObject* rule = Old(CRectangularArea(300, 110, 310, 75 + 45 * dots), 0x8 | 0x40);
        for (int i = 0; i < dots; i++) {
            rule->Parts().AddLast(Old(CRectangularArea(300, 110 + 45 * i, 310, 120 + 45 * i), 0x40));
        }
        rules.AddLast(rule);
        LA7::MergeDottedRulesIntoParagraphs(block, rules);
        // A rule with more dots than the paragraph has lines stays apart; the dots of
        // one that joins are merged into the words they sit in.
        EXPECT_EQ(rules.NumberOfChildren(), dots == 4 ? 0 : 1) << dots;
        EXPECT_EQ(paragraph->Parts().NumberOfChildren(), 4) << dots;
        EXPECT_EQ(paragraph->Rect(), CRectangularArea(100, 100, 900, 265));
    }
}

TEST_F(LegacyBuilder, TableCandidatesCoverTheirWidthEvenly) {
    std::unique_ptr<LA7::CImageParagraph> overlapping(Paragraph({{0, 100}, {0, 100}}, 0));
    // The word is the last part but spans 5 to 35, which overlaps the first line (0 to 30) and not
    // the second (45 to 75). MakeRows has to place it by height, not by order, and widen the first
    // row.
    overlapping->Parts().AddLast(Old(CRectangularArea(120, 5, 200, 35), WordClass));
    EXPECT_EQ(LA7::MakeRows(*overlapping),
              (std::vector<CRectangularArea>{CRectangularArea(0, 0, 200, 35), CRectangularArea(0, 45, 100, 75)}));

    struct CCase {
        const char* what;
        std::vector<std::pair<int, int>> lines;
        bool candidate;
    };
    // The first two cases differ by one full row, so four such rows are too few and five are
    // enough. The third also has five, but they fill only 900 + 4 * 300 = 2100 of 4500 pixels of
    // width.
    const CCase cases[] = {
            {"five full rows", {{0, 900}, {0, 900}, {0, 900}, {0, 900}, {0, 900}}, true},
            {"four rows", {{0, 900}, {0, 900}, {0, 900}, {0, 900}}, false},
            {"one long row, four short ones", {{0, 900}, {0, 300}, {0, 300}, {0, 300}, {0, 300}}, false},
    };
    CImageObjectList separators;
    for (const CCase& c : cases) {
        std::unique_ptr<LA7::CImageParagraph> p(Paragraph(c.lines, 0));
        const std::vector<CRectangularArea> rows = LA7::MakeRows(*p);
        EXPECT_EQ(LA7::HasEvenCoverage(*p, rows), c.candidate) << c.what;
    }
    // A vertical rule with text on both sides keeps a paragraph from being a candidate.
    std::unique_ptr<LA7::CImageParagraph> p(Paragraph({{0, 900}, {0, 900}, {0, 900}, {0, 900}, {0, 900}}, 0));
    const std::vector<CRectangularArea> rows = LA7::MakeRows(*p);
    EXPECT_FALSE(LA7::IsSplitByRule(separators, *p, rows));
    // The rule stands in the middle of 0 to 900. It ends at 200 while the last row reaches 210, so
    // it need not span the full height to split the rows.
    separators.AddLast(Old(CRectangularArea(448, 0, 452, 200), 0x8));
    EXPECT_TRUE(LA7::IsSplitByRule(separators, *p, rows));
}

namespace {

// A found table known only by its rectangle and flag word.
class CFoundTableDouble : public CTableModelStructure {
public:
    CFoundTableDouble(const CRectangularArea& rect, std::uint32_t flags) : rect(rect), flags(flags) {}
    CRectangularArea GetRect() const override { return rect; }
    int GetSizeCount() const override { return 1; }
    std::uint32_t GetFlags() const override { return flags; }
    // A step given this double finds no borders, cells or split points and has to manage with the
    // rectangle and the flag word.
    CSplitPoint* GetBorder(TTableBorderSide) const override { return nullptr; }
    const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& GetHorizontalSplitPoints() const override { return none; }
    const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& GetVerticalSplitPoints() const override { return none; }
    void GetCells(OxObj::CArray<CTableModelCell>&) const override {}
    OxObj::CPtr<CTableModelStructure> AnalyzeAgain(CExtractedImageObjects&) const override { return nullptr; }

private:
    CRectangularArea rect;
    std::uint32_t flags;
    // Both split-point getters return a reference to this array, so it has to live as long as the
    // object.
    OxObj::CArray<OxObj::CPtr<CSplitPoint>> none;
};

} // namespace

TEST_F(LegacyBuilder, TableObjectTakesTheObjectsInsideAndReplacesTheParagraphsItMeets) {
    // The found table at twice the legacy scale: (200,200,1000,800) is (100,100,500,400)
    // here. A word inside, a word over its lower edge within a letter height of it, and
    // a paragraph with one line on the table and one below it.
    for (const std::uint32_t flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        LA7::CRXYCBlock block(CRectangularArea(0, 0, 2400, 3000));
        block.charHeight = 30;
        block.objects.AddLast(Old(CRectangularArea(150, 150, 250, 180), WordClass));
        block.objects.AddLast(Old(CRectangularArea(300, 390, 400, 420), WordClass));
        // The lines start at 300, 345, 390 and 435. The third, 390 to 420, crosses the table's
        // lower edge at 400 and still counts as on the table, so only the fourth returns to the
        // block.
        LA7::CImageParagraph* paragraph = Paragraph({{120, 480}, {120, 480}, {120, 480}, {120, 480}}, 300);
        block.objects.AddLast(paragraph);
        OxObj::CPtr<CFoundTableDouble> found(new CFoundTableDouble(CRectangularArea(200, 200, 1000, 800), flags));
        // The last two arguments scale the found rectangle by 1/2: 200 becomes 100 and 800 becomes
        // 400.
        LA7::MakeTableObject(block, *found, 1, 2);

        // With flag value 1 the bottom moves from 400 to 420 and the word there becomes a part.
        // Without it the same word stays in the block, although it overlaps the table.
        const bool grows = flags == 1;
        const CRectangularArea table(100, 100, 500, grows ? 420 : 400);
        std::vector<CRectangularArea> expected{table};
        if (!grows) {
            expected.push_back(CRectangularArea(300, 390, 400, 420));
        }
        // The paragraph is gone: its lines on the table with it, those off it back in the root.
        expected.push_back(CRectangularArea(120, 435, 480, 465));
        EXPECT_EQ(RectsOf(block.objects), expected);
        auto* object = dynamic_cast<LA7::CTableImageObject*>(block.objects.First());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetTable(), found.Get());
        EXPECT_TRUE(object->ClassBits().HasAll(LA7::TableBit));
        // Only words that stood in the block by themselves become parts; the paragraph's lines on
        // the table appear neither here nor in the block.
        std::vector<CRectangularArea> parts{CRectangularArea(150, 150, 250, 180)};
        if (grows) {
            parts.push_back(CRectangularArea(300, 390, 400, 420));
        }
        EXPECT_EQ(RectsOf(object->Parts()), parts);
    }
}

TEST_F(LegacyBuilder, TableStickerDeletesFragmentsOnTheTable) {
    CImageObjectList objects;
    auto* table = new LA7::CTableImageObject(CRectangularArea(100, 100, 500, 500));
    objects.AddLast(table);
    objects.AddLast(Old(CRectangularArea(200, 200, 250, 250), WordClass));
    // The fragment straddles the table's right edge at 500, so it is judged part by part: 460 to
    // 490 lies on the table, 550 to 690 off it.
    COldImageObject* fragment = Old(CRectangularArea(450, 300, 700, 400), WordClass);
    fragment->Parts().AddLast(Old(CRectangularArea(460, 310, 490, 340), WordClass));
    COldImageObject* outside = Old(CRectangularArea(550, 310, 690, 390), WordClass);
    fragment->Parts().AddLast(outside);
    objects.AddLast(fragment);
    LA7::CTableSticker(objects).Build();
    // The word inside is gone; of the fragment only its part outside the table is left.
    EXPECT_EQ(RectsOf(objects), (std::vector<CRectangularArea>{CRectangularArea(100, 100, 500, 500),
                                                               CRectangularArea(550, 310, 690, 390)}));
}

TEST_F(LegacyBuilder, FlatPicturesInTheMarginsLeaveOnlyAtPageEdges) {
    for (const bool atEdge : {true, false}) {
        LA7::CRXYCBlock block(CRectangularArea(0, 0, 2400, 3000));
        block.objects.AddLast(Old(CRectangularArea(500, 500, 1500, 1500), WordClass));
        // The picture is 300 wide, 50 high and ends 100 left of the text. It is the same in both
        // runs, so only the edge switches decide whether it leaves.
        block.objects.AddLast(Old(CRectangularArea(100, 800, 400, 850), 0x1));
        LA7::CBuilderSwitches switches;
        switches.leftEdge = switches.topEdge = switches.rightEdge = switches.bottomEdge = atEdge;
        CImageObjectList margin;
        LA7::RemoveMarginPictures(block, margin, switches);
        EXPECT_EQ(margin.NumberOfChildren(), atEdge ? 1 : 0) << atEdge;
    }
}

TEST_F(LegacyBuilder, DottedRulesCentredInTextAreDeleted) {
    // The text's width acts as half-open: a rule centred at (98 + 102) / 2 = 100 is inside 100 to
    // 500 and goes, while one centred at 500 is outside and stays.
    root.objects.AddLast(Old(CRectangularArea(100, 100, 500, 200), 0x40000));
    root.separators.AddLast(Old(CRectangularArea(98, 120, 102, 180), 0x20));  // centred on the left edge
    root.separators.AddLast(Old(CRectangularArea(498, 120, 502, 180), 0x20)); // centred on the right edge
    LA7::RemoveRulesInText(root);
    EXPECT_EQ(RectsOf(root.separators), (std::vector<CRectangularArea>{CRectangularArea(498, 120, 502, 180)}));
}
