#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Stages/Lines/LetterBuilder.h"
#include "Core/ObjectsMap/LineBuilder.h"
#include "Core/Objects/XTextImageObject.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "Tests/LineObjectsOf.h"

namespace {

const int dpi = 300;

// The words of a test, the lines the builder makes of them and the anchors.
class LineBuilderPage {
public:
    CSimpleImageObject* Word(const CRectangularArea& rect, std::uint32_t classes, std::uint32_t flags = 0) {
        CSimpleImageObject* word = AddWordObject(owner, rect, classes, flags);
        words.Add(word);
        return word;
    }
    void Anchor(const CRectangularArea& rect) { anchors.Add(AddWordObject(owner, rect, 0)); }

    // The lines after a build, sorted by left then top.
    std::vector<CLineImageObject*> Build(const std::function<void(CLineBuilder&)>& configure = nullptr,
                                         bool horizontal = true) {
        CLineBuilder builder(dpi, lines, words, anchors, horizontal);
        if (configure != nullptr) {
            configure(builder);
        }
        builder.Build();
        std::vector<CLineImageObject*> result;
        for (CImageObject* object = lines.First(); object != nullptr; object = CImageObjectList::Next(object)) {
            result.push_back(static_cast<CLineImageObject*>(object));
        }
        return result;
    }

    CImageObjectList lines;

private:
    CImageObjectList owner;
    OxObj::CArray<CImageObject*> words;
    OxObj::CArray<CImageObject*> anchors;
};

} // namespace

TEST(LineBuilder, NoWordsLeaveTheListAsItIs) {
    LineBuilderPage page;
    EXPECT_TRUE(page.Build().empty());
}

TEST(LineBuilder, GapsUpToTwiceTheHeightJoin) {
    // Words of height 40 with aligned tops and bottoms: the default gap factor 2
    // allows a gap of 2 x 40.
    struct Case {
        int gap;
        size_t lines;
    };
    const Case cases[] = {{40, 1}, {80, 1}, {81, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        LineBuilderPage page;
        page.Word({100, 100, 140, 140}, SureLetter);
        page.Word({140 + c.gap, 100, 180 + c.gap, 140}, SureLetter);
        const std::vector<CLineImageObject*> lines = page.Build();
        ASSERT_EQ(lines.size(), c.lines);
        if (c.lines == 1) {
            EXPECT_EQ(lines[0]->Words.Size(), 2);
            EXPECT_EQ(lines[0]->Rect(), CRectangularArea(100, 100, 180 + c.gap, 140));
            EXPECT_EQ(lines[0]->Kind(), IOK_Line);
        }
    }
}

TEST(LineBuilder, TopsShiftedBeyondTheOverlapNeverJoin) {
    LineBuilderPage page;
    page.Word({100, 100, 140, 140}, SureLetter);
    // Overlap 15 rows, tops 25 rows apart.
    page.Word({150, 125, 190, 165}, SureLetter);
    EXPECT_EQ(page.Build().size(), 2u);
}

TEST(LineBuilder, WeakWordsSeedOnlyWithWeakText) {
    for (bool weak : {false, true}) {
        SCOPED_TRACE(weak);
        LineBuilderPage page;
        page.Word({100, 100, 140, 140}, FairLetter);
        page.Word({150, 100, 190, 140}, FairLetter);
        const std::vector<CLineImageObject*> lines = page.Build([weak](CLineBuilder& b) { b.SetWeakText(weak); });
        EXPECT_EQ(lines.size(), weak ? 1u : 2u);
    }
}

TEST(LineBuilder, CommaJoinsInThePunctuationPass) {
    for (bool noPunctuation : {false, true}) {
        SCOPED_TRACE(noPunctuation);
        LineBuilderPage page;
        page.Word({100, 100, 140, 140}, SureLetter);
        page.Word({150, 100, 190, 140}, SureLetter);
        // A comma below the baseline after the last word: text quality 256.
        page.Word({194, 130, 202, 150}, WeakLetter | Punctuation);
        const std::vector<CLineImageObject*> lines =
                page.Build([noPunctuation](CLineBuilder& b) { b.SetNoPunctuation(noPunctuation); });
        ASSERT_EQ(lines.size(), noPunctuation ? 2u : 1u);
        EXPECT_EQ(lines[0]->Words.Size(), noPunctuation ? 2 : 3);
    }
}

TEST(LineBuilder, DotAboveALetterJoinsInTheDiacriticsPass) {
    for (bool noDiacritics : {false, true}) {
        SCOPED_TRACE(noDiacritics);
        LineBuilderPage page;
        page.Word({100, 100, 140, 140}, SureLetter);
        page.Word({150, 100, 190, 140}, SureLetter);
        // A dot above the second letter, inside the line's rows (it would also pass
        // as a raised period: the punctuation pass is off).
        page.Word({165, 98, 173, 106}, Punctuation);
        const std::vector<CLineImageObject*> lines = page.Build([noDiacritics](CLineBuilder& b) {
            b.SetNoPunctuation(true);
            b.SetNoDiacritics(noDiacritics);
        });
        EXPECT_EQ(lines.size(), noDiacritics ? 2u : 1u);
    }
}

TEST(LineBuilder, TallAnchorKeepsColumnsApart) {
    struct Case {
        int anchorHeight;
        size_t lines;
    };
    // The lines are 40 high: an anchor higher than 4 x 40 separates them.
    const Case cases[] = {{161, 2}, {120, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchorHeight);
        LineBuilderPage page;
        page.Word({100, 100, 140, 140}, SureLetter);
        page.Word({180, 100, 220, 140}, SureLetter);
        page.Anchor({158, 60, 162, 60 + c.anchorHeight});
        EXPECT_EQ(page.Build().size(), c.lines);
    }
}

// A tall white gap below a short word rises to its baseline, into the descenders of
// the words beside it. As an anchor it cuts the line there; with anchors that must
// reach through the lines it does not, while a gap through the middle still does.
TEST(LineBuilder, AnchorsThroughLinesCutOnlyAcrossTheMiddle) {
    struct Case {
        CRectangularArea anchor;
        bool throughLines;
        size_t lines;
    };
    const Case cases[] = {
            {{158, 142, 175, 600}, false, 2},
            {{158, 142, 175, 600}, true, 1},
            {{158, 60, 162, 600}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor.top + c.throughLines);
        LineBuilderPage page;
        page.Word({100, 100, 140, 140}, SureLetter);
        page.Word({180, 110, 220, 150}, SureLetter);
        page.Anchor(c.anchor);
        EXPECT_EQ(page.Build([&](CLineBuilder& builder) { builder.SetAnchorsThroughLines(c.throughLines); }).size(),
                  c.lines);
    }
}

TEST(LineBuilder, LinesOfDifferentInversionNeverMerge) {
    LineBuilderPage page;
    page.Word({100, 100, 300, 140}, SureLetter);
    page.Word({150, 105, 190, 135}, SureLetter, 0x1);
    EXPECT_EQ(page.Build().size(), 2u);
}

TEST(LineBuilder, VerticalBuilderJoinsAlongColumns) {
    LineBuilderPage page;
    page.Word({100, 100, 140, 140}, SureLetter, ImageObjectVerticalFlag);
    page.Word({100, 150, 140, 190}, SureLetter, ImageObjectVerticalFlag);
    // A horizontal word is no part of a vertical build.
    page.Word({300, 100, 340, 140}, SureLetter);
    const std::vector<CLineImageObject*> lines = page.Build(nullptr, false);
    ASSERT_EQ(lines.size(), 2u);
    int joined = 0;
    for (const CLineImageObject* line : lines) {
        joined += line->Words.Size() == 2 ? 1 : 0;
    }
    EXPECT_EQ(joined, 1);
}

TEST(LineBuilder, NegativeSettingsAreInternalErrors) {
    CImageObjectList list;
    OxObj::CArray<CImageObject*> none;
    CLineBuilder builder(dpi, list, none, none, true);
    EXPECT_EQ(InternalErrorSourceOf([&] { builder.SetGapFactor(OxObj::rational(-1)); }), "LineBuilder");
    EXPECT_EQ(InternalErrorSourceOf([&] { builder.SetShiftFactor(OxObj::rational(-1, 2)); }), "LineBuilder");
    EXPECT_EQ(InternalErrorSourceOf([&] { builder.SetAnchorFactor(OxObj::rational(-3)); }), "LineBuilder");
    EXPECT_EQ(InternalErrorSourceOf([&] { builder.SetMaxGap(-1); }), "LineBuilder");
}

TEST(LineImageObjectReferences, SuppliedBaselinesGiveTheLowestAndHighestReference) {
    CImageObjectList owner;
    auto word = [&](int left, int baseline, int ascender) {
        CXTextObject record;
        record.SetRect(CRectangularArea(left, 100, left + 40, 150), true);
        record.SetDirection(XTD_Normal, true);
        record.SetBaseline(baseline, true);
        record.SetAscender(ascender, true);
        CXTextImageObject* object = CXTextImageObject::Create(record);
        owner.AddLast(object);
        return object;
    };
    CLineImageObject* line = CLineImageObject::Create(word(100, 140, 110));
    line->AbsorbAndDelete(CLineImageObject::Create(word(150, 142, 112)));
    bool supplied = false;
    EXPECT_EQ(line->GetLowestWordReference(supplied), 142);
    EXPECT_TRUE(supplied);
    EXPECT_EQ(line->GetHighestWordReference(supplied), 110);
    EXPECT_EQ(line->GetWordReferenceHeight(), 32);
    delete line;

    // A reference on the line's border is not strictly inside it.
    CLineImageObject* border = CLineImageObject::Create(word(100, 150, 110));
    EXPECT_EQ(border->GetLowestWordReference(supplied), -1);
    EXPECT_EQ(border->GetWordReferenceHeight(), -1);
    delete border;
}

TEST(LineImageObjectReferences, ZoneQualityIsInLineHeights) {
    CImageObjectList owner;
    CLineImageObject* line = CLineImageObject::Create(AddWordObject(owner, {100, 100, 140, 140}, SureLetter));
    using TZone = CQualityTrapezoid<OxObj::rational>;
    // Full quality from a quarter above the top to the top, and at the bottom.
    const TZone upper(OxObj::rational(-1, 2), OxObj::rational(-1, 4), OxObj::rational(0), OxObj::rational(1, 4));
    const TZone lower(OxObj::rational(-1, 4), OxObj::rational(0), OxObj::rational(0), OxObj::rational(1, 4));
    EXPECT_EQ(line->GetZoneQuality({100, 95, 110, 140}, upper, lower), 1024);
    // Half way down the lower ramp: 5 of 10 rows.
    EXPECT_EQ(line->GetZoneQuality({100, 95, 110, 145}, upper, lower), 512);
    delete line;
}

TEST(LetterBuilder, PiecesCloseTogetherBecomeOneLetter) {
    CImageObjectList list;
    // 10 points at 300 dpi are 41 pixels; the gap is 1 point - 1 = 3 pixels.
    AddWordObject(list, {100, 100, 105, 130}, 0);
    AddWordObject(list, {107, 100, 112, 130}, 0);
    AddWordObject(list, {130, 100, 135, 130}, 0);
    CLetterBuilder builder(dpi, list);
    builder.Build();
    EXPECT_EQ(list.NumberOfChildren(), 2);
    EXPECT_EQ(list.First()->Rect(), CRectangularArea(100, 100, 112, 130));
    EXPECT_EQ(InternalErrorSourceOf([&] { builder.SetLetterSize(OxObj::rational(-1)); }), "LetterBuilder");
}
