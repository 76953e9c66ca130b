#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Models/Legacy/AfterAllMerger.h"
#include "Models/Legacy/ColumnBuilder.h"
#include "Models/Legacy/LA7StyleBlocksGenerator.h"
#include "Models/Legacy/LegacyResult.h"
#include "Models/Legacy/LegacyStages.h"
#include "Models/Legacy/NeighbourFinder.h"

namespace {

using LA7::CDocumentObject;

constexpr std::uint32_t WordClass = 0x1000;

COldImageObject* Old(const CRectangularArea& rect, std::uint32_t classBits) {
    auto* object = new COldImageObject(rect);
    object->ClassBitsForUpdate() = classBits;
    return object;
}

CDocumentObject* Fragment(const CRectangularArea& rect, std::uint32_t classBits = WordClass) {
    COldImageObject source(rect);
    source.ClassBitsForUpdate() = classBits;
    return new CDocumentObject(source);
}

// A text block of the legacy tree with its line measures.
CDocumentObject* TextBlock(const CRectangularArea& rect, int lineHeight, int pitch) {
    auto* block = new CDocumentObject(LA7::DOK_TextBlock);
    block->SetRect(rect);
    block->SetLineMeasures(lineHeight, pitch);
    return block;
}

// The directions at the object's ends of its links.
std::set<int> DirectionsOf(const CDocumentObject& object) {
    std::set<int> directions;
    for (LA7::CGraphLink* link = object.FirstLink(); link != nullptr; link = object.NextLink(link)) {
        directions.insert(object.GetDirection(link));
    }
    return directions;
}

int LeafCount(const CDocumentObject& node) {
    if (!node.First()) {
        return 1;
    }
    int count = 0;
    for (const CDocumentObject* child = node.First(); child != nullptr; child = child->Next()) {
        count += LeafCount(*child);
    }
    return count;
}

// Lines of words 30 high, 45 apart, of one column.
void AddColumn(CImageObjectList& objects, int left, int right, int top, int lines) {
    for (int i = 0; i < lines; i++) {
        objects.AddLast(Old(CRectangularArea(left, top + 45 * i, right, top + 45 * i + 30), WordClass));
    }
}

// The block group under the root's page and column groups, as the column builder leaves them.
CDocumentObject* InnermostGroup(CDocumentObject& root) {
    auto* page = new CDocumentObject(LA7::DOK_Group);
    auto* column = new CDocumentObject(LA7::DOK_Group);
    auto* group = new CDocumentObject(LA7::DOK_Group);
    root.AddChild(page);
    page->AddChild(column);
    column->AddChild(group);
    return group;
}

class LegacyBlocks : public testing::Test {
protected:
    LegacyBlocks() { LA7::CGlobalContext::Current().singDetFlag = false; }
    ~LegacyBlocks() override { LA7::CGlobalContext::Reset(); }

    LA7::CGlobalContextScope context{300};
    LA7::CNeighbourParameters parameters;
    LA7::CNeighbourFinder finder{parameters};
    CImageObjectList separators;
};

} // namespace

TEST_F(LegacyBlocks, NeighboursSkipHiddenObjectsAndRulesLinkAcrossTheirLength) {
    CImageObjectList objects;
    objects.AddLast(Old(CRectangularArea(0, 100, 100, 130), WordClass));
    objects.AddLast(Old(CRectangularArea(150, 100, 250, 130), WordClass));
    objects.AddLast(Old(CRectangularArea(300, 100, 400, 130), WordClass));
    objects.AddLast(Old(CRectangularArea(150, 300, 250, 330), WordClass));
    // A horizontal rule between the rows, far enough below the text to be no underline.
    separators.AddLast(Old(CRectangularArea(0, 200, 400, 204), 0x4));
    std::unique_ptr<CDocumentObject> root(finder.BuildDocumentTree(objects, separators));
    std::vector<CDocumentObject*> children;
    for (CDocumentObject* child = root->First(); child != nullptr; child = child->Next()) {
        children.push_back(child);
    }
    ASSERT_EQ(children.size(), 5u);
    CDocumentObject* first = children[0];
    CDocumentObject* third = children[2];
    EXPECT_TRUE(first->IsLinkedTo(children[1]));
    EXPECT_FALSE(first->IsLinkedTo(third));
    CDocumentObject* rule = children[3];
    ASSERT_EQ(rule->Kind(), LA7::DOK_Other);
    EXPECT_EQ(DirectionsOf(*rule), (std::set<int>{LA7::LD_Above, LA7::LD_Below}));
    // One point margins (4 pixels) where no neighbour is near, a quarter of the line
    // height above at most; the first word has no left neighbour: left / 2 clamped.
    EXPECT_EQ(first->left, 0);
    EXPECT_EQ(first->bottom, 134);
    EXPECT_EQ(children[1]->left, 150 - 16);
}

TEST_F(LegacyBlocks, UnderlineStaysOutOfTheTreeUnlessItTouchesAVerticalRule) {
    CImageObjectList objects;
    objects.AddLast(Old(CRectangularArea(100, 100, 400, 130), WordClass));
    separators.AddLast(Old(CRectangularArea(100, 132, 400, 134), 0x4));
    std::unique_ptr<CDocumentObject> underlined(finder.BuildDocumentTree(objects, separators));
    EXPECT_EQ(underlined->NumberOfChildren(), 1);
    separators.AddLast(Old(CRectangularArea(400, 50, 403, 600), 0x8));
    std::unique_ptr<CDocumentObject> framed(finder.BuildDocumentTree(objects, separators));
    EXPECT_EQ(framed->NumberOfChildren(), 3);
}

// A pull quote between two rules across the column (the measures of a magazine page's quote at the legacy
// scale): the rule under it is no underline, so it stays in the tree and parts the quote from the text under
// it. Without the rule over it, or with only a short one over its first word, the rule under it underlines it.
TEST_F(LegacyBlocks, ARuleUnderAQuoteThatARuleOverItSetsOffIsNoUnderline) {
    constexpr std::uint32_t horizontalRule = 0x100004;
    const struct {
        const char* name;
        int overLeft, overRight;
        bool underline;
    } cases[] = {
            {"a rule across the column over the quote", 928, 1174, false},
            {"no rule over the quote", 0, 0, true},
            {"a short rule over the quote's first word", 928, 1010, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CDocumentObject root(LA7::DOK_Group);
        root.AddChild(TextBlock(CRectangularArea(928, 657, 1173, 757), 30, 36));
        CImageObjectList rules;
        if (each.overRight > each.overLeft) {
            rules.AddLast(Old(CRectangularArea(each.overLeft, 641, each.overRight, 645), horizontalRule));
        }
        COldImageObject* under = Old(CRectangularArea(928, 769, 1175, 773), horizontalRule);
        rules.AddLast(under);
        EXPECT_EQ(finder.IsUnderline(root, *under, rules), each.underline);
    }
}

TEST_F(LegacyBlocks, ColumnsSplitAtTheGutterAndLinesChainIntoBlocks) {
    CImageObjectList objects;
    AddColumn(objects, 100, 1100, 100, 10);
    AddColumn(objects, 1300, 2300, 100, 10);
    std::unique_ptr<CDocumentObject> root(finder.BuildDocumentTree(objects, separators));
    root->SetRect(CRectangularArea(0, 0, 2400, 3000));
    const LA7::CColumnParameters columns{LA7::ScaleByResolution(2, 3), LA7::ScaleByResolution(1, 15)};
    LA7::CColumnBuilder builder(columns, *root);
    builder.BuildColumns();
    ASSERT_EQ(root->NumberOfChildren(), 2);
    for (CDocumentObject* part = root->First(); part != nullptr; part = part->Next()) {
        EXPECT_EQ(LeafCount(*part), 10);
        ASSERT_EQ(part->NumberOfChildren(), 1);
        const CDocumentObject* block = part->First();
        ASSERT_EQ(block->NumberOfChildren(), 1);
        EXPECT_EQ(block->First()->NumberOfChildren(), 10) << "one chain of the column's lines";
    }
    EXPECT_LT(root->First()->right, root->Last()->left);

    // With the SingDet flag the page is only wrapped, not split.
    LA7::CGlobalContext::Current().singDetFlag = true;
    builder.Flatten();
    finder.RecomputeLinks(*root);
    builder.SplitAtGutter();
    EXPECT_EQ(root->NumberOfChildren(), 1);
    EXPECT_EQ(root->First()->NumberOfChildren(), 20);
}

TEST_F(LegacyBlocks, LinesOfVeryDifferentHeightsDoNotChain) {
    CImageObjectList objects;
    objects.AddLast(Old(CRectangularArea(100, 100, 600, 130), WordClass));
    // A shorter line below, 2.5 times as high: sizes that do not continue one block.
    objects.AddLast(Old(CRectangularArea(100, 150, 350, 225), WordClass));
    std::unique_ptr<CDocumentObject> root(finder.BuildDocumentTree(objects, separators));
    const LA7::CColumnParameters columns{LA7::ScaleByResolution(2, 3), LA7::ScaleByResolution(1, 15)};
    LA7::CColumnBuilder builder(columns, *root);
    builder.ChainBlocks(*root);
    EXPECT_EQ(root->NumberOfChildren(), 2);
}

TEST_F(LegacyBlocks, ReadingOrderRunsDownTheLeftColumnFirst) {
    CDocumentObject tree(LA7::DOK_Group);
    // A title across the page, then two columns side by side.
    tree.AddChild(Fragment(CRectangularArea(1300, 400, 2300, 1400), 0x40000));
    tree.AddChild(Fragment(CRectangularArea(100, 100, 2300, 200), 0x40000));
    tree.AddChild(Fragment(CRectangularArea(100, 400, 1100, 1500), 0x40000));
    const CDocumentObject* right = tree.First();
    const CDocumentObject* title = right->Next();
    const CDocumentObject* left = title->Next();
    LA7::CReadingOrder order(separators);
    order.OrderTree(tree);
    std::vector<const CDocumentObject*> ordered;
    for (const CDocumentObject* child = tree.First(); child != nullptr; child = child->Next()) {
        ordered.push_back(child);
    }
    EXPECT_EQ(ordered, (std::vector<const CDocumentObject*>{title, left, right}));
}

TEST_F(LegacyBlocks, AfterAllMergerJoinsCloseLinesOfOneKindOnly) {
    CImageObjectList pictures;
    CDocumentObject root(LA7::DOK_Group);
    CDocumentObject* g = InnermostGroup(root);
    g->AddChild(Fragment(CRectangularArea(100, 100, 900, 130)));
    g->AddChild(Fragment(CRectangularArea(100, 140, 900, 170)));
    g->AddChild(Fragment(CRectangularArea(100, 180, 900, 210), WordClass | 0x800000));
    LA7::CAfterAllMerger merger(&root, pictures);
    merger.Run();
    ASSERT_EQ(g->NumberOfChildren(), 2);
    EXPECT_EQ(g->First()->Kind(), LA7::DOK_TextBlock);
    EXPECT_EQ(g->First()->NumberOfChildren(), 2);
    EXPECT_EQ(g->First()->LineHeight(), 30);
    EXPECT_EQ(g->Last()->Kind(), LA7::DOK_TextFragment) << "an inverted line stays apart";
}

// A title line 100 high with a byline 30 high close under it, both alone in their group: however close
// (the gap is under a twenty-fifth of their width) they stay two objects; two bylines as close join.
TEST_F(LegacyBlocks, AfterAllMergerKeepsATitleApartFromTheSmallTextUnderIt) {
    const struct {
        const char* name;
        int upperHeight;
        int expectedChildren;
    } cases[] = {{"a title over a byline", 100, 2}, {"a byline over a byline", 30, 1}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CImageObjectList pictures;
        CDocumentObject root(LA7::DOK_Group);
        CDocumentObject* g = InnermostGroup(root);
        g->AddChild(Fragment(CRectangularArea(100, 100, 1900, 100 + each.upperHeight)));
        g->AddChild(Fragment(CRectangularArea(100, 150 + each.upperHeight, 1000, 180 + each.upperHeight)));
        LA7::CAfterAllMerger merger(&root, pictures);
        merger.Run();
        EXPECT_EQ(g->NumberOfChildren(), each.expectedChildren);
    }
}

// A column's text 244 wide, lines 18 high at a pitch of 25 (its line white 7), under a line 19 high alone
// in its group (the measures of a magazine page's byline and of a box's title, at the legacy scale): a line
// narrower than the text across white of its own height and three line whites stays a block of its own;
// a line as wide as the text, two lines, or a line at the text's own line white join the text.
TEST_F(LegacyBlocks, AfterAllMergerKeepsALineApartOverTheTextItHeads) {
    const struct {
        const char* name;
        int right;
        int lines;
        int white;
        int expectedChildren;
    } cases[] = {
            {"a byline in a bold face", 268, 1, 42, 2},
            {"a box's title", 176, 1, 30, 2},
            {"a line as wide as the text", 322, 1, 30, 1},
            {"two lines over the text", 268, 2, 42, 1},
            {"a short line at the text's line white", 268, 1, 7, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CImageObjectList pictures;
        CDocumentObject root(LA7::DOK_Group);
        CDocumentObject* g = InnermostGroup(root);
        const int bottom = 200 + 25 * each.lines;
        CDocumentObject* head = Fragment(CRectangularArea(78, 200, each.right, bottom));
        head->SetLineMeasures(each.lines == 1 ? 19 : 18, each.lines == 1 ? 0 : 25);
        const int top = bottom + each.white;
        CDocumentObject* text = Fragment(CRectangularArea(78, top, 322, top + 2000));
        text->SetLineMeasures(18, 25);
        g->AddChild(head);
        g->AddChild(text);
        LA7::CAfterAllMerger merger(&root, pictures);
        merger.Run();
        EXPECT_EQ(g->NumberOfChildren(), each.expectedChildren);
    }
}

// A column's text block, lines 19 high at a pitch of 25 (its line white 6), and a line alone in its
// group as wide as the text (the measures of a magazine page's caption under a photograph over the column's
// first paragraph, at the legacy scale): a line a tenth smaller than the text across more than its line
// white stays a block of its own, over the text or under it; a line in the text's own type (a paragraph of
// one line) or one at the text's line white joins the text.
TEST_F(LegacyBlocks, AfterAllMergerKeepsALineInSmallerTypeApartFromTheText) {
    const struct {
        const char* name;
        int lineHeight;
        int white;
        bool under;
        int expectedChildren;
    } cases[] = {
            {"a caption over the text", 17, 31, false, 2},
            {"a caption under the text", 17, 31, true, 2},
            {"a line in the text's type", 19, 31, false, 1},
            {"a caption at the text's line white", 17, 6, false, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CImageObjectList pictures;
        CDocumentObject root(LA7::DOK_Group);
        CDocumentObject* g = InnermostGroup(root);
        const int textTop = each.under ? 100 : 100 + 23 + each.white;
        CDocumentObject* text = TextBlock(CRectangularArea(837, textTop, 1191, textTop + 77), 19, 25);
        const int lineTop = each.under ? textTop + 77 + each.white : 100;
        CDocumentObject* line = Fragment(CRectangularArea(835, lineTop, 1192, lineTop + 23));
        line->SetLineMeasures(each.lineHeight, 0);
        g->AddChild(each.under ? text : line);
        g->AddChild(each.under ? line : text);
        LA7::CAfterAllMerger merger(&root, pictures);
        merger.Run();
        EXPECT_EQ(g->NumberOfChildren(), each.expectedChildren);
    }
}

// A column's text block, lines 19 high at a pitch of 26, and under it a pull quote set into the column
// between two rules, lines 25 high at a pitch of 33 (the measures of a magazine page at the legacy scale).
// Across the white of about a line the two would merge; the rule between them across the column keeps
// them apart and stays in the tree. A rule under a part of the text only (a word's underline left over)
// goes, and the quote joins the text as before.
TEST_F(LegacyBlocks, AfterAllMergerKeepsTextApartAcrossARuleUnderIt) {
    constexpr std::uint32_t horizontalRule = 0x100004;
    const struct {
        const char* name;
        int ruleLeft, ruleRight;
        int expectedChildren;
    } cases[] = {
            {"a rule across the column", 104, 432, 3},
            {"no rule", 0, 0, 1},
            {"a rule under a word of the last line", 104, 200, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CImageObjectList pictures;
        CDocumentObject root(LA7::DOK_Group);
        CDocumentObject* g = InnermostGroup(root);
        g->AddChild(TextBlock(CRectangularArea(95, 273, 438, 773), 19, 26));
        if (each.ruleRight > each.ruleLeft) {
            g->AddChild(Fragment(CRectangularArea(each.ruleLeft, 789, each.ruleRight, 792), horizontalRule));
        }
        g->AddChild(TextBlock(CRectangularArea(143, 806, 408, 873), 25, 33));
        LA7::CAfterAllMerger merger(&root, pictures);
        merger.Run();
        EXPECT_EQ(g->NumberOfChildren(), each.expectedChildren);
        EXPECT_EQ(g->First()->bottom, each.expectedChildren == 1 ? 873 : 773);
    }
}

// A title over a box's or a column's text, a bold face a size larger than the text (the measures of magazine
// pages' box titles at the legacy scale): a line a fifth taller than the text's line height or more, or two lines
// at a pitch as much wider, stand apart however little white the block's padded box leaves under them. A short
// line only a little taller (a title without descenders) stands apart over white of half its height, not closer;
// a short line as tall as the text's joins it across the same white. Lines as
// tall that keep the text's pitch (the lines a drop cap opens), a line in about the text's type, and a title over
// a single line join the text, and so does a heading standing farther off than its own height (over a list of
// contents).
TEST_F(LegacyBlocks, AfterAllMergerKeepsATitleALittleLargerThanTheTextApartOverIt) {
    const struct {
        const char* name;
        int headHeight, headPitch, headLines;
        int textHeight, textPitch, textLines;
        int expectedChildren;
        int white = 5;
        int headRight = 1535;
    } cases[] = {
            {"a heading far over the text", 35, 0, 1, 26, 29, 20, 1, 40},
            {"a box's title without descenders", 28, 0, 1, 25, 29, 14, 2, 22, 1466},
            {"a short line as tall as the text", 25, 0, 1, 25, 29, 14, 1, 22, 1466},
            {"a taller line close over the text", 28, 0, 1, 25, 29, 14, 1, 12, 1466},
            {"a box's title of two lines", 31, 36, 2, 23, 28, 18, 2},
            {"a box's title of one line", 35, 0, 1, 26, 29, 20, 2},
            {"a title a fifth larger", 26, 0, 1, 21, 28, 12, 2},
            {"a line a tenth larger", 23, 0, 1, 21, 28, 12, 1},
            {"the lines a drop cap opens", 42, 28, 3, 23, 28, 18, 1},
            {"a line in about the text's type", 25, 0, 1, 23, 28, 18, 1},
            {"a title over one line", 35, 0, 1, 26, 29, 1, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CImageObjectList pictures;
        CDocumentObject root(LA7::DOK_Group);
        CDocumentObject* g = InnermostGroup(root);
        const int headBottom = 207 + (each.headLines - 1) * each.headPitch + each.headHeight;
        CDocumentObject* head = each.headLines == 1 ? Fragment(CRectangularArea(1148, 207, each.headRight, headBottom))
                                                    : TextBlock(CRectangularArea(1148, 207, each.headRight, headBottom),
                                                                each.headHeight, each.headPitch);
        if (each.headLines == 1) {
            head->SetLineMeasures(each.headHeight, 0);
        }
        const int textTop = headBottom + each.white;
        const int textBottom = textTop + (each.textLines - 1) * each.textPitch + each.textHeight;
        CDocumentObject* text = each.textLines == 1 ? Fragment(CRectangularArea(1147, textTop, 1559, textBottom))
                                                    : TextBlock(CRectangularArea(1147, textTop, 1559, textBottom),
                                                                each.textHeight, each.textPitch);
        if (each.textLines == 1) {
            text->SetLineMeasures(each.textHeight, 0);
        }
        g->AddChild(head);
        g->AddChild(text);
        LA7::CAfterAllMerger merger(&root, pictures);
        merger.Run();
        EXPECT_EQ(g->NumberOfChildren(), each.expectedChildren);
    }
}

// A caption of one line right under a photograph, nearly as wide as the column and in about the text's type
// (an italic 8 points over a roman 8.5), over the column's text across white of two of its line heights (the
// measures of a newspaper page at the legacy scale): it stands apart where the photograph is in the page's
// picture list or in the tree beside the caption's group. Without a photograph over it, with the photograph
// far above it, or at the text's own line white, the line joins the text.
TEST_F(LegacyBlocks, AfterAllMergerKeepsACaptionUnderAPhotographApartFromTheTextUnderIt) {
    enum EPicture { NoPicture, InTheList, InTheTree };
    const struct {
        const char* name;
        EPicture picture;
        int pictureBottom;
        int white;
        int expectedChildren;
    } cases[] = {
            {"a photograph of the picture list", InTheList, 1248, 40, 2},
            {"a photograph in the tree", InTheTree, 1248, 40, 2},
            {"no photograph", NoPicture, 1248, 40, 1},
            {"a photograph far above", InTheList, 1100, 40, 1},
            {"a caption at the text's line white", InTheList, 1248, 7, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CImageObjectList pictures;
        CDocumentObject root(LA7::DOK_Group);
        CDocumentObject* g = InnermostGroup(root);
        const CRectangularArea photo(70, 598, 866, each.pictureBottom);
        if (each.picture == InTheList) {
            pictures.AddLast(Old(photo, 0x1));
        } else if (each.picture == InTheTree) {
            auto* picture = new CDocumentObject(LA7::DOK_Picture);
            picture->SetRect(photo);
            g->Parent()->AddChild(picture);
        }
        CDocumentObject* caption = Fragment(CRectangularArea(76, 1263, 446, 1290));
        caption->SetLineMeasures(20, 0);
        g->AddChild(caption);
        const int textTop = 1290 + each.white;
        g->AddChild(TextBlock(CRectangularArea(69, textTop, 459, textTop + 1948), 21, 28));
        LA7::CAfterAllMerger merger(&root, pictures);
        merger.Run();
        EXPECT_EQ(g->NumberOfChildren(), each.expectedChildren);
        EXPECT_EQ(g->First()->bottom, each.expectedChildren == 2 ? 1290 : textTop + 1948);
    }
}

// The same caption under a photograph whose light foot left no ink: the tree holds a piece of it ending
// well above the caption. Measured whole on the page image, the photograph ends right over the caption and
// the caption stands apart; where the whole picture ends as far above (or no page image measures it), the
// line joins the text. The extent is asked once per piece, however often the merger looks.
TEST_F(LegacyBlocks, AfterAllMergerTellsACaptionByTheWholePhotographOverIt) {
    const CRectangularArea piece(300, 598, 700, 1100);
    const struct {
        const char* name;
        bool measured;
        int wholeBottom;
        int expectedChildren;
    } cases[] = {
            {"the photograph's foot right over the caption", true, 1248, 2},
            {"the whole photograph far above", true, 1100, 1},
            {"no page image", false, 0, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CImageObjectList pictures;
        CDocumentObject root(LA7::DOK_Group);
        CDocumentObject* g = InnermostGroup(root);
        auto* picture = new CDocumentObject(LA7::DOK_Picture);
        picture->SetRect(piece);
        g->Parent()->AddChild(picture);
        CDocumentObject* caption = Fragment(CRectangularArea(76, 1263, 446, 1290));
        caption->SetLineMeasures(20, 0);
        g->AddChild(caption);
        g->AddChild(TextBlock(CRectangularArea(69, 1330, 459, 3278), 21, 28));
        LA7::CAfterAllMerger merger(&root, pictures);
        int asked = 0;
        if (each.measured) {
            merger.SetPictureExtent([&](const CRectangularArea& r) {
                asked++;
                EXPECT_EQ(r, piece);
                return CRectangularArea(70, 598, 866, each.wholeBottom);
            });
        }
        merger.Run();
        merger.Run();
        EXPECT_EQ(g->NumberOfChildren(), each.expectedChildren);
        EXPECT_EQ(g->First()->bottom, each.expectedChildren == 2 ? 1290 : 3278);
        EXPECT_EQ(asked, each.measured ? 1 : 0);
    }
}

// A column's text block, lines 21 high at a pitch of 24, and under it a pull quote set into the column, with
// the column's text going on under the quote (the measures of magazine pages at the legacy scale): a quote of
// one line half again the text's line height, or of three lines at a pitch as much wider, across white of the
// text's line white or more, is a block of its own and the text under it another. A line a sixth taller (a
// bold face of the text's size), lines as tall at the text's pitch (the lines a drop cap opens), and a quote
// as close to the text as its lines are to each other join the text as before.
TEST_F(LegacyBlocks, AfterAllMergerKeepsAPullQuoteInLargerTypeApartFromTheTextOverIt) {
    const struct {
        const char* name;
        int height, pitch, lines;
        int white;
        int expectedChildren;
    } cases[] = {
            {"a quote of one line half again the text's type", 30, 0, 1, 13, 3},
            {"a quote of three lines between rules", 33, 44, 3, 32, 3},
            {"a line a sixth taller", 24, 0, 1, 13, 1},
            {"the lines a drop cap opens", 30, 24, 3, 13, 1},
            {"a quote close under the text", 30, 0, 1, 2, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CImageObjectList pictures;
        CDocumentObject root(LA7::DOK_Group);
        CDocumentObject* g = InnermostGroup(root);
        g->AddChild(TextBlock(CRectangularArea(665, 185, 1156, 738), 21, 24));
        const int top = 738 + each.white;
        const int bottom = top + (each.lines - 1) * each.pitch + each.height + 9;
        const CRectangularArea quoteRect(706, top, 1124, bottom);
        CDocumentObject* quote = each.lines == 1 ? Fragment(quoteRect) : TextBlock(quoteRect, each.height, each.pitch);
        if (each.lines == 1) {
            quote->SetLineMeasures(each.height, 0);
        }
        g->AddChild(quote);
        g->AddChild(TextBlock(CRectangularArea(670, bottom + 21, 1165, bottom + 846), 21, 24));
        LA7::CAfterAllMerger merger(&root, pictures);
        merger.Run();
        ASSERT_EQ(g->NumberOfChildren(), each.expectedChildren);
        if (each.expectedChildren == 3) {
            EXPECT_EQ(g->First()->bottom, 738);
            EXPECT_EQ(g->First()->Next()->top, top);
            EXPECT_EQ(g->First()->Next()->bottom, bottom);
        }
    }
}

// A byline of one short line at the head of its column's text, an italic sans name measuring 26 high over
// text lines 20 high at a pitch of 27 (a tabloid page's measures): across white of its own height it is a
// block of its own. Below other text of its group it is a line of larger type there and joins the text
// under it as before; a line as wide as half the text or more, and a line half again the text's height
// (a subhead), join the text too (a heading farther off: LegacyPageRoadTest's contents page).
TEST_F(LegacyBlocks, AfterAllMergerKeepsAShortBylineAtTheHeadOfAColumnApart) {
    const struct {
        const char* name;
        int right;
        int height;
        bool textOver;
        int expectedChildren;
    } cases[] = {
            {"a byline at the column's head", 273, 26, false, 2},
            {"under other text of its group", 273, 26, true, 2},
            {"a line over half the text's width", 320, 26, false, 1},
            {"a subhead half again the text's height", 273, 31, false, 1},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        CImageObjectList pictures;
        CDocumentObject root(LA7::DOK_Group);
        CDocumentObject* g = InnermostGroup(root);
        if (each.textOver) {
            g->AddChild(TextBlock(CRectangularArea(113, 100, 498, 300), 20, 27));
        }
        CDocumentObject* byline = Fragment(CRectangularArea(114, 412, each.right, 446));
        byline->SetLineMeasures(each.height, 0);
        g->AddChild(byline);
        const int textTop = 478;
        g->AddChild(TextBlock(CRectangularArea(113, textTop, 498, 3200), 20, 27));
        LA7::CAfterAllMerger merger(&root, pictures);
        merger.Run();
        ASSERT_EQ(g->NumberOfChildren(), each.expectedChildren);
        EXPECT_EQ(g->Last()->top, each.expectedChildren == 2 && !each.textOver ? textTop : 412);
    }
}

TEST_F(LegacyBlocks, TextCandidatesOfPictures) {
    struct CCase {
        std::uint32_t classBits;
        int width;
        bool candidate;
    };
    const CCase cases[] = {
            {0x40000000, 20, true},  // supplied by the page, no text bit needed
            {0x40000001, 20, false}, // a supplied picture
            {0x1000100, 20, true},     {0x100, 20, true}, {0x200, 20, false},
            {0x1000 | 0x8, 20, false}, {0x100, 9, false}, // narrower than dpi / 28
    };
    for (const CCase& c : cases) {
        std::unique_ptr<CDocumentObject> node(Fragment(CRectangularArea(0, 0, c.width, 20), c.classBits));
        EXPECT_EQ(LA7::IsTextCandidate(*node, 300 / 28, 300 / 20), c.candidate) << std::hex << c.classBits;
    }
}

TEST_F(LegacyBlocks, ClippingDropsBlocksOutsideAndCutsRegions) {
    CDocumentObject block(LA7::DOK_TextBlock);
    block.SetRect(CRectangularArea(50, 50, 150, 250));
    block.RegionRects().Add(OxObj::CRect(50, 50, 150, 150));
    block.RegionRects().Add(OxObj::CRect(80, 150, 120, 250));
    block.AddLast(Fragment(CRectangularArea(50, 50, 150, 90)));
    block.AddLast(Fragment(CRectangularArea(80, 210, 120, 250)));
    ASSERT_TRUE(LA7::ClipDocumentObject(block, CRectangularArea(0, 0, 1000, 200)));
    EXPECT_EQ(block.Rect(), CRectangularArea(50, 50, 150, 200));
    EXPECT_EQ(block.NumberOfChildren(), 1);
    CDocumentObject outside(LA7::DOK_TextFragment);
    outside.SetRect(CRectangularArea(2000, 0, 2100, 50));
    EXPECT_FALSE(LA7::ClipDocumentObject(outside, CRectangularArea(0, 0, 1000, 200)));
}

TEST_F(LegacyBlocks, ResultBlocksAreScaledClippedAndBackedByObjects) {
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, 2000, 2000)));
    store->ExtractedObjects = new CExtractedImageObjects;
    store->ExtractedObjects->SetExtractionResolution(300);
    store->ExtractedObjects->Objects().AddLast(new CAnchorImageObject(CRectangularArea(200, 200, 400, 260)));
    store->ExtractedObjects->Objects().AddLast(new CAnchorImageObject(CRectangularArea(900, 200, 1100, 400)));
    const Rgn::CRegion region(OxObj::CRect(0, 0, 1000, 2000));

    CDocumentObject root(LA7::DOK_Group);
    root.AddChild(Fragment(CRectangularArea(100, 100, 300, 140), 0x40000)); // text over an object
    root.AddChild(Fragment(CRectangularArea(100, 600, 300, 640), 0x40000)); // text over nothing
    root.AddChild(Fragment(CRectangularArea(400, 100, 600, 300), 0x1));     // picture half inside
    root.AddChild(Fragment(CRectangularArea(450, 400, 700, 500), 0x1));     // picture a fifth inside
    const OxObj::CPtr<CDocumentAnalysisResult> result = LA7::CreateLegacyResult(root, region, 2, *store);
    ASSERT_EQ(result->GetBlockCount(), 2);
    EXPECT_EQ(result->GetBlock(0)->GetKind(), FBK_Text);
    EXPECT_EQ(result->GetBlock(0)->GetRegion().GetBoundingRect(), OxObj::CRect(200, 200, 600, 280));
    EXPECT_EQ(result->GetBlock(1)->GetKind(), FBK_Picture);
    EXPECT_EQ(result->GetBlock(1)->GetRegion().GetBoundingRect(), OxObj::CRect(800, 200, 1000, 600));
}

TEST_F(LegacyBlocks, TextMeasuresAreWeightedMediansAtPageScale) {
    CDocumentObject root(LA7::DOK_Group);
    auto* block = new CDocumentObject(LA7::DOK_TextBlock);
    root.AddChild(block);
    block->AddChild(Fragment(CRectangularArea(0, 0, 600, 30)));
    block->AddChild(Fragment(CRectangularArea(0, 45, 600, 75)));
    block->AddChild(Fragment(CRectangularArea(0, 90, 200, 120)));
    const LA7::CTextMeasures measures = LA7::LegacyTextMeasures(root, 2);
    EXPECT_EQ(measures.letterHeight, 2 * 20);
    // Lines 45 apart with letters 20 high: the letters' bands are 25 apart.
    EXPECT_EQ(measures.lineGap, 2 * 25);

    CDocumentObject fragmentsOnly(LA7::DOK_Group);
    fragmentsOnly.AddChild(Fragment(CRectangularArea(0, 0, 600, 30)));
    EXPECT_EQ(LA7::LegacyTextMeasures(fragmentsOnly, 1).lineGap, -1);
}

TEST(LegacyBlocksModel, QualityAndBoundAreHalfTheScale) {
    EXPECT_EQ(CLA7BlocksModelGenerator::LegacyQuality(), CQuality::Level(512));
}

// The picture-text stage's variant of the page flag 0x8000: a text child of
// a picture is lifted out as a text block of its own in front of the
// picture, marked as taken out of a picture, and takes the child's source
// objects with it; a child too small for text and a picture kept whole
// (class bit 0x4000000) stay as they are.
TEST_F(LegacyBlocks, TextBlocksAreLiftedOutOfPictures) {
    auto* root = new CDocumentObject(LA7::DOK_Group);
    auto* picture = new CDocumentObject(LA7::DOK_Picture);
    root->AddChild(picture);
    auto* text = Fragment(CRectangularArea(120, 120, 520, 160), 0x100);
    text->SourceObjects().AddLast(Old(CRectangularArea(120, 120, 520, 160), 0x100));
    picture->AddChild(text);
    picture->AddChild(Fragment(CRectangularArea(600, 120, 605, 125), 0x100)); // narrower than dpi / 28
    auto* kept = new CDocumentObject(LA7::DOK_Picture);
    kept->SetClassBits(0x4000000);
    root->AddChild(kept);
    kept->AddChild(Fragment(CRectangularArea(120, 700, 520, 740), 0x100));

    CLA7BlocksModelGenerator generator;
    generator.SetDocumentTree(root);
    LA7::LiftTextBlocksFromPictures(generator);

    CDocumentObject* lifted = root->First();
    ASSERT_NE(lifted, picture);
    EXPECT_EQ(lifted->Next(), picture);
    EXPECT_EQ(lifted->Rect(), CRectangularArea(120, 120, 520, 160));
    EXPECT_EQ(lifted->Flags() & LA7::TextTakenOutOfPictureFlag, LA7::TextTakenOutOfPictureFlag);
    ASSERT_FALSE(lifted->SourceObjects().IsEmpty());
    EXPECT_EQ(lifted->SourceObjects().First()->Rect(), CRectangularArea(120, 120, 520, 160));
    EXPECT_TRUE(text->SourceObjects().IsEmpty());
    EXPECT_EQ(picture->Next(), kept) << "nothing is lifted out of a picture kept whole";
    EXPECT_EQ(kept->Next(), nullptr);
}
