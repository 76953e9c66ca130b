#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Paragraphs/ParagraphBuilder.h"
#include "Stages/Paragraphs/ParagraphRatings.h"

namespace {

const int dpi = 300;
const int height = 30;
const int pitch = 50;

struct CLineEdges {
    int left;
    int right;
};

// Lines of text height 30 every 50 pixels, each made of word rectangles 40 pixels
// wide with 10-pixel gaps between its edges (the last word ends at the right edge);
// the builder's arrays around them.
class CParagraphPage {
public:
    CParagraphPage() {
        objects.SetExtractionResolution(dpi);
        objects.SetPageRect(CRectangularArea(0, 0, 2000, 3000));
        InstallParagraphRatings();
    }

    CLineDocumentModelObject* AddLine(int left, int right, bool lightOnDark = false) {
        const int upper = top;
        top += pitch;
        CLineDocumentModelObject* line = CLineDocumentModelObject::Create(upper + height, upper, true);
        for (int x = left; x < right; x += 50) {
            const int end = x + 50 >= right ? right : x + 40;
            line->AddWord(Word(x, upper, end, upper + height));
        }
        line->SetLightOnDark(lightOnDark);
        line->Finish(CLineRatingOptions());
        lines.Add(line);
        return line;
    }
    void AddLines(std::initializer_list<CLineEdges> edges) {
        for (const CLineEdges& edge : edges) {
            AddLine(edge.left, edge.right);
        }
    }
    CImageObject* Word(int left, int topEdge, int right, int bottom) {
        words.push_back(std::make_unique<CAnchorImageObject>(CRectangularArea(left, topEdge, right, bottom)));
        return words.back().get();
    }
    // A drop cap of one letter.
    CDropCapDocumentModelObject* AddDropCap(int left, int topEdge, int right, int bottom) {
        OxObj::CArray<CImageObject*> letters;
        letters.Add(Word(left, topEdge, right, bottom));
        CDropCapDocumentModelObject* dropCap = CDropCapDocumentModelObject::Create(letters);
        dropCaps.Add(dropCap);
        return dropCap;
    }

    void Build(bool flag3 = false) {
        CParagraphBuilder builder(lines, dropCaps, noise, failures, objects, false, false, flag3);
        builder.BuildParagraphs(paragraphs);
    }

    std::vector<int> LineCounts() const {
        std::vector<int> counts;
        for (const CParagraphDocumentModelObject* paragraph : paragraphs) {
            counts.push_back(paragraph->Lines().Size());
        }
        return counts;
    }
    bool IsNoise(const CImageObject* object) const {
        return std::find(noise.begin(), noise.end(), object) != noise.end();
    }

    std::vector<std::unique_ptr<CAnchorImageObject>> words;
    CExtractedImageObjects objects;
    CLineArray lines;
    CDropCapArray dropCaps;
    OxObj::CArray<CImageObject*> noise;
    OxObj::CArray<CLineInterval> failures;
    CParagraphList paragraphs;
    int top = 100;
};

// The paragraph of the first lines carries the cap, from the line at firstUpper down
// to at least the third, at thirdUpper; no other paragraph carries it or holds a line
// beside it, and the cap stays.
void ExpectCapOpensTheFirstParagraph(const CParagraphPage& page, const CDropCapDocumentModelObject* dropCap,
                                     int firstUpper, int thirdUpper) {
    ASSERT_FALSE(page.paragraphs.IsEmpty());
    const CParagraphDocumentModelObject& first = *page.paragraphs[0];
    EXPECT_EQ(first.DropCap(), dropCap);
    ASSERT_GE(first.Lines().Size(), 3);
    EXPECT_EQ(first.Lines()[0]->UpperBound(), firstUpper);
    EXPECT_EQ(first.Lines()[2]->UpperBound(), thirdUpper);
    for (int i = 1; i < page.paragraphs.Size(); i++) {
        EXPECT_EQ(page.paragraphs[i]->DropCap(), nullptr);
        EXPECT_GT(page.paragraphs[i]->Lines()[0]->UpperBound(), thirdUpper);
    }
    EXPECT_EQ(page.dropCaps.Size(), 1);
}

} // namespace

TEST(ParagraphBuilder, AlignedTextBecomesParagraphsOfItsAlignment) {
    struct Case {
        const char* name;
        std::vector<CLineEdges> edges;
        std::vector<int> lineCounts;
        int alignment;
        int category;
    };
    const Case cases[] = {
            {"justified, indented first lines, short last lines",
             {{160, 1000}, {100, 990}, {100, 1000}, {100, 600}, {160, 1000}, {100, 995}, {100, 1000}, {100, 500}},
             {4, 4},
             TA_Justified,
             0},
            {"ragged right",
             {{100, 1000}, {100, 800}, {100, 950}, {100, 700}, {100, 900}, {100, 600}},
             {6},
             TA_Left,
             0},
            {"centred", {{300, 800}, {200, 900}, {350, 750}, {250, 850}, {320, 780}, {220, 880}}, {6}, TA_Centred, 0},
            // Up to five lines that keep to no edge but share their centre make a header.
            {"centred header", {{300, 800}, {200, 900}, {350, 750}, {250, 850}}, {4}, TA_Centred, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParagraphPage page;
        for (const CLineEdges& edge : c.edges) {
            page.AddLine(edge.left, edge.right);
        }
        page.Build();
        EXPECT_EQ(page.LineCounts(), c.lineCounts);
        for (const CParagraphDocumentModelObject* paragraph : page.paragraphs) {
            EXPECT_EQ(paragraph->Alignment(), c.alignment);
            EXPECT_EQ(paragraph->Category(), c.category);
            EXPECT_TRUE(paragraph->IsFinished());
        }
        EXPECT_EQ(page.lines.Size(), static_cast<int>(c.edges.size()));
    }
}

TEST(ParagraphBuilder, OneLineIsOneParagraphOverTheSameLineObject) {
    CParagraphPage page;
    const CLineDocumentModelObject* line = page.AddLine(100, 900);
    page.Build();
    ASSERT_EQ(page.paragraphs.Size(), 1);
    ASSERT_EQ(page.lines.Size(), 1);
    EXPECT_EQ(page.lines[0], line);
    EXPECT_EQ(page.paragraphs[0]->Lines()[0], line);
}

TEST(ParagraphBuilder, LightOnDarkLinesNeverShareAParagraphWithDarkOnLight) {
    CParagraphPage page;
    for (int i = 0; i < 6; i++) {
        page.AddLine(100, 1000 - 40 * (i % 3), i >= 3);
    }
    page.Build();
    EXPECT_EQ(page.LineCounts(), std::vector<int>({3, 3}));
    for (const CParagraphDocumentModelObject* paragraph : page.paragraphs) {
        for (const CLineDocumentModelObject* line : paragraph->Lines()) {
            EXPECT_EQ(line->IsLightOnDark(), paragraph->IsLightOnDark());
        }
    }
}

TEST(ParagraphBuilder, AHorizontalRuleInTheGapSplitsTheText) {
    CParagraphPage page;
    page.AddLines({{100, 1000}, {100, 800}, {100, 950}, {100, 700}, {100, 900}, {100, 600}});
    // Lines 2 and 3 have their bands at 200..230 and 250..280: the rule lies between.
    auto* rule = new CBlackSeparatorImageObject();
    rule->SetRect(CRectangularArea(100, 238, 1000, 242));
    rule->SetRegion(Rgn::CRegion(OxObj::CRect(100, 238, 1000, 242)));
    page.objects.BlackSeparators().AddLast(rule);
    page.Build();
    EXPECT_EQ(page.LineCounts(), std::vector<int>({3, 3}));
}

TEST(ParagraphBuilder, ASpeckLeftOfTheMarginIsCutOffIntoTheNoise) {
    CParagraphPage page;
    page.AddLines({{100, 1000}, {100, 800}});
    CLineDocumentModelObject* spotted = page.AddLine(100, 950);
    CImageObject* speck = page.Word(40, 212, 46, 218);
    spotted->AddWord(speck);
    spotted->Finish(CLineRatingOptions());
    page.AddLines({{100, 700}, {100, 900}, {100, 600}});
    page.Build();
    EXPECT_EQ(page.LineCounts(), std::vector<int>({6}));
    EXPECT_TRUE(page.IsNoise(speck));
    // The paragraph holds a copy of the spotted line without the speck.
    for (const CLineDocumentModelObject* line : page.paragraphs[0]->Lines()) {
        EXPECT_EQ(std::find(line->Words().begin(), line->Words().end(), speck), line->Words().end());
        EXPECT_GE(line->left, 100);
    }
}

TEST(ParagraphBuilder, ADropCapBesideTheFirstLinesJoinsTheirParagraph) {
    CParagraphPage page;
    // Three lines start right of a cap that spans their bands.
    page.AddLines({{200, 1000}, {200, 900}, {200, 950}, {100, 1000}, {100, 800}, {100, 700}});
    CDropCapDocumentModelObject* dropCap = page.AddDropCap(100, 95, 180, 230);
    page.Build();
    ExpectCapOpensTheFirstParagraph(page, dropCap, 100, 200);
    EXPECT_TRUE(page.noise.IsEmpty());
}

// A column of ragged lines (a 10.5-point face at 300 dpi) whose first paragraph a cap
// three lines high opens; a speck just right of the cap starts the first line left of
// the other lines beside it. The maker took the second line for an indented start:
// the lines beside the cap became two paragraphs, both carried the cap, and it was
// taken from both and dissolved, its letter lost from the text (and read as a
// picture). The lines beside one cap are the paragraph it opens; a picture wider than
// a letter, or in pieces, that the line building took for a cap stays no letter.
TEST(ParagraphBuilder, LinesBesideOneDropCapSplitByTheMakerStayOneParagraphWithIt) {
    struct Case {
        const char* name;
        CRectangularArea cap;
        int pieces;
        bool letter;
    } cases[] = {{"a letter", CRectangularArea(265, 545, 354, 685), 1, true},
                 {"a picture twice as wide as high", CRectangularArea(45, 545, 354, 685), 1, false},
                 {"a picture in two pieces", CRectangularArea(215, 545, 354, 685), 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParagraphPage page;
        struct Row {
            int upper;
            int left;
            int right;
        } rows[] = {{559, 377, 1283},  {611, 378, 1209},  {664, 377, 1194},  {715, 260, 1214},  {767, 259, 1083},
                    {827, 261, 1199},  {878, 258, 1221},  {931, 259, 1184},  {983, 257, 1201},  {1037, 257, 1227},
                    {1089, 258, 1218}, {1141, 257, 1189}, {1194, 255, 1157}, {1247, 255, 1125}, {1306, 254, 1209}};
        for (const Row& row : rows) {
            CLineDocumentModelObject* line = CLineDocumentModelObject::Create(row.upper + 25, row.upper, true);
            for (int x = row.left; x < row.right; x += 60) {
                line->AddWord(page.Word(x, row.upper - 11, std::min(x + 50, row.right), row.upper + 33));
            }
            page.lines.Add(line);
        }
        page.lines[0]->AddWord(page.Word(355, 565, 361, 571));
        for (CLineDocumentModelObject* line : page.lines) {
            line->Finish(CLineRatingOptions());
        }
        OxObj::CArray<CImageObject*> pieces;
        const int pieceHeight = c.cap.Height() / c.pieces;
        for (int k = 0; k < c.pieces; k++) {
            pieces.Add(page.Word(c.cap.left, c.cap.top + k * pieceHeight, c.cap.right,
                                 k + 1 == c.pieces ? c.cap.bottom : c.cap.top + (k + 1) * pieceHeight));
        }
        CDropCapDocumentModelObject* dropCap = CDropCapDocumentModelObject::Create(pieces);
        page.dropCaps.Add(dropCap);
        page.Build();
        if (c.letter) {
            ExpectCapOpensTheFirstParagraph(page, dropCap, 559, 664);
            EXPECT_FALSE(page.IsNoise(pieces[0]));
        } else {
            // Taken from the paragraphs it was shared by: its pieces are noise.
            EXPECT_TRUE(page.dropCaps.IsEmpty());
            EXPECT_TRUE(page.IsNoise(pieces[0]));
        }
    }
}

TEST(ParagraphBuilder, ADropCapAcrossTwoClustersDissolvesIntoNoise) {
    CParagraphPage page;
    for (int i = 0; i < 6; i++) {
        page.AddLine(200, 1000 - 40 * (i % 3), i >= 3);
    }
    // Beside lines 2 and 3, which differ in their light-on-dark mark.
    CDropCapDocumentModelObject* dropCap = page.AddDropCap(100, 200, 180, 280);
    const CImageObject* letter = dropCap->Letters()[0];
    page.Build();
    EXPECT_TRUE(page.dropCaps.IsEmpty());
    EXPECT_TRUE(page.IsNoise(letter));
    for (const CParagraphDocumentModelObject* paragraph : page.paragraphs) {
        EXPECT_EQ(paragraph->DropCap(), nullptr);
    }
}
