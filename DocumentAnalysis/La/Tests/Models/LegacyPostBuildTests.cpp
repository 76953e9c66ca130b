// The last steps of the legacy builder on the root block, each with the settings it
// hands its builder, and the final removal of pictures from the document tree.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/DocumentObject.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/ImagePar.h"
#include "Legacy/La7/La7LineBuilder.h"
#include "Models/Legacy/BuilderPostBuild.h"
#include "Models/Legacy/LegacyStages.h"
#include "Tests/ComponentStatisticsOf.h"
#include "Tests/OldObjectOf.h"
#include "Tests/ObjectRectsOf.h"
#include "Tests/SessionWithPageFlags.h"

namespace {

constexpr std::uint32_t WordBits = 0x1000;
constexpr std::uint32_t FragmentBits = 0x800;
constexpr std::uint32_t LineBits = 0x2000 | 0x1000;

// A text line piece 200 x 40 with two runs a row.
COldImageObject* LinePiece(int left, int top = 0) {
    return OldObjectOf(CRectangularArea(left, top, left + 200, top + 40), LineBits,
                       ComponentStatisticsOf(3000, 80, 300, 0, 12));
}
// A word 200 x 40, and a fragment of text 190 x 40 to put a gap to its right.
COldImageObject* Word(int left) {
    return OldObjectOf(CRectangularArea(left, 0, left + 200, 40), WordBits,
                       ComponentStatisticsOf(3000, 300, 300, 0, 12));
}
COldImageObject* Fragment(int left) {
    return OldObjectOf(CRectangularArea(left, 2, left + 190, 42), FragmentBits,
                       ComponentStatisticsOf(2800, 280, 280, 0, 12));
}
// A built line 400 x 42.
COldImageObject* Line(int left) {
    return OldObjectOf(CRectangularArea(left, 0, left + 400, 42), LineBits,
                       ComponentStatisticsOf(5800, 580, 580, 0, 12));
}

// The legacy context at 144 dpi: the default line reach is 72, the post-build's 144.
class LegacyPostBuild : public testing::Test {
protected:
    LegacyPostBuild() { LA7::CGlobalContext::Current().singDetFlag = false; }
    ~LegacyPostBuild() override { LA7::CGlobalContext::Reset(); }

    LA7::CGlobalContextScope context{144};
    LA7::CRXYCBlock root{CRectangularArea(0, 0, 1200, 1600)};
    CImageObjectList loose;
};

} // namespace

TEST_F(LegacyPostBuild, DroppedPiecesComeBackAndJoinAcrossTheWiderReach) {
    // A word and a fragment 110 apart: beyond the line builder's default reach of half
    // an inch, within the inch the rebuilding allows.
    {
        CImageObjectList objects;
        objects.AddLast(Word(0));
        objects.AddLast(Fragment(310));
        CImageObjectList separators;
        CImageObjectList rules;
        const LA7::CLineBuilderParameters defaults;
        LA7::CLineBuilder(objects, separators, rules, defaults).Build();
        ASSERT_EQ(objects.NumberOfChildren(), 2) << "the default reach already joins them";
    }
    root.charHeight = 40;
    CImageObjectList dropped;
    dropped.AddLast(Fragment(310));
    dropped.AddLast(Word(0));
    // A word the line builder leaves unfinished goes to the loose objects.
    COldImageObject* unfinished = OldObjectOf(CRectangularArea(0, 600, 200, 640), WordBits | 0x8000,
                                              ComponentStatisticsOf(3000, 300, 300, 0, 12));
    dropped.AddLast(unfinished);
    LA7::RebuildDroppedLines(root, loose, dropped);
    EXPECT_TRUE(dropped.IsEmpty());
    EXPECT_EQ(RectsOf(root.objects), (std::vector<CRectangularArea>{CRectangularArea(0, 0, 500, 42)}));
    EXPECT_TRUE(loose.HasChild(unfinished));
}

TEST_F(LegacyPostBuild, HeadlinesOverColumnsOfTheirOwnStayTwoLines) {
    // Two headline words 200 x 40 on one row, within the rebuilding's reach of each other
    // (3 x 40 = 120), and what stands below them.
    const auto headlineWord = [](int left) {
        return OldObjectOf(CRectangularArea(left, 0, left + 200, 40), WordBits | FragmentBits,
                           ComponentStatisticsOf(3000, 300, 300, 0, 12));
    };
    const auto block = [](int left, int top, int right, int bottom) {
        return OldObjectOf(CRectangularArea(left, top, right, bottom), 0x40000,
                           ComponentStatisticsOf(20000, 2000, 2000, 0, 12));
    };
    // A column of a sheet turned askew: its lines 20 high at a pitch of 40, each `lean`
    // pixels right of the one above, so that its box leans past where its first line starts.
    const auto leaningColumn = [](int left, int top, int width, int lines, int lean) {
        COldImageObject* column = OldObjectOf(CRectangularArea(left, top, left + width, top + 20), 0x40000,
                                              ComponentStatisticsOf(20000, 2000, 2000, 0, 12));
        CRectangularArea box;
        for (int i = 0; i < lines; i++) {
            const CRectangularArea line(left + lean * i, top + 40 * i, left + lean * i + width, top + 40 * i + 20);
            column->Parts().AddLast(OldObjectOf(line, 0x200, ComponentStatisticsOf(2000, 200, 200, 0, 12)));
            box.Union(box, line);
        }
        column->SetRect(box);
        return column;
    };
    const auto picture = [](int left, int top, int right, int bottom) {
        return OldObjectOf(CRectangularArea(left, top, right, bottom), 0x1,
                           ComponentStatisticsOf(40000, 400, 400, 0, 12));
    };
    // A column whose text is still lines 20 high at a pitch of 40 (not yet a block).
    const auto columnLines = [](int left, int top, int width, int lines) {
        std::vector<COldImageObject*> column;
        for (int i = 0; i < lines; i++) {
            column.push_back(OldObjectOf(CRectangularArea(left, top + 40 * i, left + width, top + 40 * i + 20), 0x200,
                                         ComponentStatisticsOf(2000, 200, 200, 0, 12)));
        }
        return column;
    };
    const auto with = [](std::vector<COldImageObject*> objects, COldImageObject* more) {
        objects.push_back(more);
        return objects;
    };
    struct Case {
        const char* name;
        int rightLeft; // the right piece's left edge; the left piece spans 0-200
        std::vector<COldImageObject*> below;
        bool apart;
    };
    const std::vector<Case> cases{
            {"a column under each, the gutter under the white",
             300,
             {block(0, 80, 280, 600), block(300, 80, 580, 600)},
             true},
            {"a column under each, starting lower on one side",
             300,
             {block(0, 240, 280, 600), block(300, 80, 580, 600)},
             true},
            {"columns of a turned sheet, the left one's box leaning past the right headline's start",
             300,
             {leaningColumn(0, 80, 280, 13, 2), leaningColumn(300, 76, 280, 13, 2)},
             true},
            {"two columns under the right headline, the farther one starting higher",
             300,
             {block(0, 80, 280, 600), block(300, 90, 430, 600), block(440, 70, 600, 600)},
             true},
            {"the left column still in lines, a block under the right headline", 300,
             with(columnLines(0, 80, 280, 13), block(300, 80, 580, 600)), true},
            {"a single line under the left headline",
             300,
             {block(300, 80, 580, 600), columnLines(0, 80, 280, 1)[0]},
             false},
            {"nothing below", 300, {}, false},
            {"one text under both", 300, {block(0, 80, 580, 600)}, false},
            {"a picture under one side", 300, {picture(0, 80, 280, 600), block(300, 80, 580, 600)}, false},
            {"a gutter under a word gap no wider than the type is high",
             230,
             {block(0, 80, 210, 600), block(220, 80, 580, 600)},
             false},
            {"the columns' gutter wider than the white",
             300,
             {block(0, 80, 120, 600), block(260, 80, 580, 600)},
             false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LA7::CRXYCBlock page(CRectangularArea(0, 0, 1200, 1600));
        page.charHeight = 40;
        for (COldImageObject* below : c.below) {
            page.objects.AddLast(below);
        }
        CImageObjectList dropped;
        dropped.AddLast(headlineWord(0));
        dropped.AddLast(headlineWord(c.rightLeft));
        CImageObjectList looseObjects;
        LA7::RebuildDroppedLines(page, looseObjects, dropped);
        std::vector<CRectangularArea> row;
        for (const CRectangularArea& r : RectsOf(page.objects)) {
            if (r.bottom <= 40) {
                row.push_back(r);
            }
        }
        const std::vector<CRectangularArea> apart{CRectangularArea(0, 0, 200, 40),
                                                  CRectangularArea(c.rightLeft, 0, c.rightLeft + 200, 40)};
        const std::vector<CRectangularArea> joined{CRectangularArea(0, 0, c.rightLeft + 200, 40)};
        EXPECT_EQ(row, c.apart ? apart : joined);
        EXPECT_EQ(page.objects.NumberOfChildren(), static_cast<int>(row.size() + c.below.size()));
    }
}

TEST_F(LegacyPostBuild, PiecesOnOneRowJoinUnlessAVerticalRuleStandsBetween) {
    for (const bool rule : {false, true}) {
        SCOPED_TRACE(rule ? "a rule between" : "no rule");
        LA7::CRXYCBlock block(CRectangularArea(0, 0, 1200, 1600));
        block.objects.AddLast(Line(0));
        block.objects.AddLast(Line(440));
        if (rule) {
            block.separators.AddLast(
                    OldObjectOf(CRectangularArea(418, 0, 422, 200), 0x8, ComponentStatisticsOf(560, 200, 4, 0, 4)));
        }
        LA7::JoinLinePieces(block);
        const std::vector<CRectangularArea> joined{CRectangularArea(0, 0, 840, 42)};
        const std::vector<CRectangularArea> apart{CRectangularArea(0, 0, 400, 42), CRectangularArea(440, 0, 840, 42)};
        EXPECT_EQ(RectsOf(block.objects), rule ? apart : joined);
        // The rule list was a copy: the block's own rule is still there.
        EXPECT_EQ(block.separators.NumberOfChildren(), rule ? 1 : 0);
    }
}

TEST_F(LegacyPostBuild, MarksLeaveTheRootForTheLooseObjects) {
    COldImageObject* word = LinePiece(100, 100);
    root.objects.AddLast(word);
    // A speck far from any text: a mark.
    COldImageObject* speck = OldObjectOf(CRectangularArea(700, 600, 703, 603), 0, ComponentStatisticsOf(9, 3, 3, 0, 3));
    root.objects.AddLast(speck);
    LA7::SortObjectsByTopLeft(root.objects);
    LA7::SortOutMarks(root, loose);
    EXPECT_TRUE(root.objects.HasChild(word));
    EXPECT_TRUE(loose.HasChild(speck));
}

TEST_F(LegacyPostBuild, InLegacyOnlyModeABlotStaysUnlessItSitsOnAVerticalRule) {
    // The mark filter keeps noise in legacy-only mode; a blot that a piece of a
    // vertical rule ends in (its bottom at the blot's top, its top at the blot's
    // bottom, within two pixels) still goes.
    const CSessionWithPageFlags session(LA7::SessionFlagLegacyOnly);
    for (const bool onRule : {false, true}) {
        SCOPED_TRACE(onRule ? "on a rule" : "off any rule");
        LA7::CRXYCBlock block(CRectangularArea(0, 0, 1200, 1600));
        block.charHeight = 40;
        COldImageObject* blot =
                OldObjectOf(CRectangularArea(500, 300, 506, 303), 0x1, ComponentStatisticsOf(18, 3, 6, 0, 6));
        block.objects.AddLast(blot);
        if (onRule) {
            block.separators.AddLast(
                    OldObjectOf(CRectangularArea(502, 301, 504, 302), 0x8, ComponentStatisticsOf(2, 1, 2, 0, 2)));
        }
        CImageObjectList marks;
        LA7::SortOutMarks(block, marks);
        EXPECT_EQ(marks.HasChild(blot), onRule);
        EXPECT_EQ(block.objects.HasChild(blot), !onRule);
    }
}

TEST_F(LegacyPostBuild, AParagraphBesideALargeObjectSplitsWhereItsEdgesChange) {
    // Six lines at x 0, four at x 600; an object 2 inches square overlaps the block.
    std::vector<COldImageObject*> lines;
    for (int i = 0; i < 10; i++) {
        lines.push_back(OldObjectOf(CRectangularArea(i < 6 ? 0 : 600, i * 30, (i < 6 ? 0 : 600) + 300, i * 30 + 20),
                                    LineBits, ComponentStatisticsOf(1500, 300, 400, 1, 30)));
    }
    auto* block = new LA7::CImageParagraph(lines[0], lines[1]);
    for (std::size_t i = 2; i < lines.size(); i++) {
        block->AppendLineBelow(lines[i]);
    }
    root.objects.AddLast(block);
    root.objects.AddLast(OldObjectOf(CRectangularArea(300, 0, 588, 288), 0x2000, ComponentStatisticsOf(0, 0, 0, 0, 0)));
    LA7::SplitParagraphs(root);
    std::vector<int> lineCounts;
    for (const CImageObject* o = root.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        const auto* old = static_cast<const COldImageObject*>(o);
        if (old->ClassBits().HasAll(LA7::TextBlockBit)) {
            lineCounts.push_back(old->Parts().NumberOfChildren());
        }
    }
    EXPECT_EQ(lineCounts, (std::vector<int>{6, 4}));
}

TEST(LegacyPictureRemoval, PicturesGoAtEveryDepthAndTextStays) {
    using LA7::CDocumentObject;
    CDocumentObject root(LA7::DOK_Group);
    const auto add = [](CDocumentObject& parent, int kind, std::uint32_t classBits) {
        auto* child = new CDocumentObject(kind);
        child->SetClassBits(classBits);
        parent.AddLast(child);
        return child;
    };
    CDocumentObject* text = add(root, LA7::DOK_TextBlock, 0x40000);
    add(root, LA7::DOK_Picture, 0x1);
    CDocumentObject* group = add(root, LA7::DOK_Group, 0x40000);
    CDocumentObject* inner = add(*group, LA7::DOK_TextFragment, 0x1000);
    CDocumentObject* framed = add(*group, LA7::DOK_Picture, 0x1);
    add(*framed, LA7::DOK_TextFragment, 0x1000);
    add(*inner, LA7::DOK_Other, 0x1 | 0x1000);
    LA7::RemovePicturesBelow(root);
    ASSERT_EQ(root.NumberOfChildren(), 2);
    EXPECT_EQ(root.First(), text);
    EXPECT_EQ(root.Last(), group);
    ASSERT_EQ(group->NumberOfChildren(), 1);
    EXPECT_EQ(group->First(), inner);
    EXPECT_EQ(inner->NumberOfChildren(), 0);
}

TEST(LegacyReclassifyAsPictures, LargeShapesAndTallTextBecomePictures) {
    // At 300 dpi with seeds of 60 x 60: a non-text object is a picture beyond 240 both
    // ways or when taller than 120 and narrower than high; a word taller than 240 when
    // narrower than high, or when its shorter side passes twice the line-height floor
    // (100), which only counts once the root holds more than three text lines.
    LA7::CGlobalContextScope context(300);
    struct CCase {
        const char* what;
        CRectangularArea rect;
        std::uint32_t classBits;
        bool withLines;
        bool picture;
    };
    const CCase cases[] = {
            {"a large shape", {0, 1000, 300, 1300}, 0x0, false, true},
            {"a tall narrow shape", {0, 1000, 100, 1150}, 0x0, false, true},
            {"a flat shape", {0, 1000, 200, 1100}, 0x0, false, false},
            {"a tall word", {0, 1000, 200, 1300}, WordBits, false, true},
            {"a big square word among lines", {0, 1000, 300, 1250}, WordBits, true, true},
            {"a big square word alone", {0, 1000, 300, 1250}, WordBits, false, false},
            {"a tall line", {0, 1000, 200, 1300}, LineBits, false, false},
            {"a text block", {0, 1000, 300, 1300}, 0x40000, false, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.what);
        LA7::CRXYCBlock root(CRectangularArea(0, 0, 2400, 3000));
        if (c.withLines) {
            for (int i = 0; i < 4; i++) {
                root.objects.AddLast(OldObjectOf(CRectangularArea(0, 40 * i, 600, 40 * i + 30), LineBits,
                                                 ComponentStatisticsOf(0, 0, 0, 0, 0)));
            }
        }
        COldImageObject* o = OldObjectOf(c.rect, c.classBits | 0x40, ComponentStatisticsOf(0, 0, 0, 0, 0));
        root.objects.AddLast(o);
        LA7::ReclassifyAsPictures(root, 60, 60);
        const std::uint32_t bits = o->ClassBits();
        EXPECT_EQ(bits, c.picture ? 0x40u | 0x1u : c.classBits | 0x40u);
    }
}
