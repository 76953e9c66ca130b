#include <gtest/gtest.h>

#include "Core/Objects/ImageObjectClassBits.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/XTextImageObject.h"
#include "Stages/Pictures/PictureQualityCalculator.h"
#include "Stages/Pictures/TextLikeness.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// Words and lines of the tests, owned here.
class Words {
public:
    CImageObject* Letter(const CRectangularArea& rect, std::uint32_t classBits = ClassBit10, bool white = false) {
        CSimpleImageObject* word = new CSimpleImageObject();
        word->SetRect(rect);
        word->ClassBitsForUpdate().Assign(classBits);
        word->SetFlags(white ? 0x1 : 0x0);
        owned.AddLast(word);
        return word;
    }
    // A letter whose ink covers fill percent of its rectangle.
    CImageObject* Inked(const CRectangularArea& rect, int fill) {
        CImageObject* word = Letter(rect);
        CComponentStatistics statistics;
        statistics.blackPixels = static_cast<std::int32_t>(static_cast<long long>(rect.Area()) * fill / 100);
        static_cast<CSimpleImageObject*>(word)->SetStatistics(statistics);
        return word;
    }
    CLineImageObject* Line(const OxObj::CArray<CImageObject*>& words) {
        CLineImageObject* line = CLineImageObject::Create(words[0]);
        for (int i = 1; i < words.Size(); i++) {
            line->Words.Add(words[i]);
            line->SetRect(CRectangularArea::UnionOf(line->Rect(), words[i]->Rect()));
        }
        lines.AddLast(line);
        return line;
    }
    // A line of n letters h high at (x, y), one every 1.2 h.
    CLineImageObject* TextLine(int x, int y, int h, int n, bool white = false) {
        OxObj::CArray<CImageObject*> letters;
        for (int i = 0; i < n; i++) {
            const int left = x + i * (h + h / 5);
            letters.Add(Letter(CRectangularArea(left, y, left + h, y + h), ClassBit10, white));
        }
        return Line(letters);
    }
    // A photograph's fine grain strung into a line: specks a few pixels across every
    // s pixels (unclassified, as the grain is) between a few letter-like clusters h
    // high, one every 10 specks.
    CLineImageObject* GrainLine(int x, int y, int h, int specks, int s) {
        OxObj::CArray<CImageObject*> objects;
        for (int i = 0; i < specks; i++) {
            const int left = x + i * s;
            const int top = y + (i * 7) % (h - 3);
            if (i % 10 == 5) {
                objects.Add(Letter(CRectangularArea(left, y, left + h / 2, y + h)));
            } else {
                objects.Add(Letter(CRectangularArea(left, top, left + 3, top + 3), 0));
            }
        }
        return Line(objects);
    }
    // A line of small type: letters of an x-height h, every third one with an
    // ascender, and a dot or comma (h / 3 high) after every fourth word of letters.
    CLineImageObject* SmallTypeLine(int x, int y, int h, int n) {
        OxObj::CArray<CImageObject*> objects;
        const int ascender = h / 2;
        for (int i = 0; i < n; i++) {
            const int left = x + i * (h + h / 3);
            if (i % 4 == 3) {
                objects.Add(Letter(CRectangularArea(left, y + h - h / 3, left + h / 3, y + h), 0));
            } else {
                const int top = i % 3 == 0 ? y - ascender : y;
                objects.Add(Letter(CRectangularArea(left, top, left + h, y + h)));
            }
        }
        return Line(objects);
    }

    CImageObjectList lines;
    CImageObjectList owned;
};

CExtractedImageObjects& ObjectsAt300() {
    static CExtractedImageObjects objects;
    objects.SetExtractionResolution(300);
    return objects;
}

} // namespace

TEST(PictureQuality, SizeRating) {
    const CPictureQualityCalculator latin(ObjectsAt300(), 20, false);
    const CPictureQualityCalculator cjk(ObjectsAt300(), 20, true);
    EXPECT_EQ(static_cast<int>(latin.RateSize(CRectangularArea(0, 0, 60, 60))), 1024);
    EXPECT_EQ(static_cast<int>(latin.RateSize(CRectangularArea(0, 0, 30, 60))), 0);
    EXPECT_EQ(static_cast<int>(cjk.RateSize(CRectangularArea(0, 0, 40, 40))), 1024);
    EXPECT_EQ(static_cast<int>(
                      CPictureQualityCalculator(ObjectsAt300(), -1, false).RateSize(CRectangularArea(0, 0, 1, 1))),
              1024);
}

TEST(PictureQuality, LinesDecideBetweenPictureAndText) {
    const CRectangularArea rect(0, 0, 400, 400);
    const CPictureQualityCalculator calculator(ObjectsAt300(), 25, false);
    // No lines at all: only the emptiness factors, (2h - h) / (2h - h/4) each.
    const OxObj::CArray<CImageObject*> none;
    EXPECT_EQ(static_cast<int>(calculator.Calculate(rect, none)), 585 * 585 >> 10);
    // Good text lines over the whole rectangle: text, not a picture.
    Words words;
    OxObj::CArray<CImageObject*> text;
    for (int y = 10; y + 25 < 400; y += 40) {
        text.Add(words.TextLine(5, y, 25, 12));
    }
    EXPECT_EQ(static_cast<int>(calculator.Calculate(rect, text)), 0);
    // Word objects: many sure letters make text, unclassified blots a picture.
    OxObj::CArray<CImageObject*> letters;
    OxObj::CArray<CImageObject*> blots;
    for (int i = 0; i < 10; i++) {
        letters.Add(words.Letter(CRectangularArea(i * 30, 0, i * 30 + 25, 25)));
        blots.Add(words.Letter(CRectangularArea(i * 30, 100, i * 30 + 25, 125), 0));
    }
    EXPECT_EQ(static_cast<int>(calculator.RateObjects(rect, letters)), 0);
    EXPECT_EQ(static_cast<int>(calculator.RateObjects(rect, blots)), 1024);
    EXPECT_EQ(calculator.LetterMeanHeight(letters), 25);
    EXPECT_EQ(calculator.LetterMeanHeight(blots), -1);
}

TEST(PictureQuality, AnErasedToneIsNoWhitePaperAndOnlyTextLinesMakeARunOfText) {
    // A picture's tone that the texture search erased: its rows and columns without
    // lines are the picture's light tones, and what is left of its dark tones is cut
    // into lines of blots of one height. Good text lines over it are text all the same.
    // On paper too, rows of blots that do not read as text make no run of text.
    const CRectangularArea rect(0, 0, 400, 400);
    CPictureQualityCalculator paper(ObjectsAt300(), 25, false);
    CPictureQualityCalculator tone(ObjectsAt300(), 25, false);
    tone.SetToneErased(true);
    Words words;
    OxObj::CArray<CImageObject*> blots;
    OxObj::CArray<CImageObject*> text;
    for (int y = 10; y + 25 < 400; y += 40) {
        OxObj::CArray<CImageObject*> row;
        for (int i = 0; i < 10; i++) {
            row.Add(words.Letter(CRectangularArea(5 + i * 38, y, 5 + i * 38 + 25, y + 25), 0));
        }
        blots.Add(words.Line(row));
        text.Add(words.TextLine(5, y, 25, 12));
    }
    const OxObj::CArray<CImageObject*> none;
    struct Case {
        const char* name;
        const OxObj::CArray<CImageObject*>& lines;
        int onPaper;
        int erased;
    } const cases[] = {
            {"no line at all", none, 585 * 585 >> 10, 1024},
            {"rows of blots", blots, 950, 1024},
            {"text lines", text, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<int>(paper.Calculate(rect, c.lines)), c.onPaper);
        EXPECT_EQ(static_cast<int>(tone.Calculate(rect, c.lines)), c.erased);
    }
}

TEST(PictureQuality, WithoutATextHeightTheLinesAreRatedAtTheirOwnHeight) {
    // Rating lines at a height of -1 would be disordered bounds; their mean height stands in.
    const CPictureQualityCalculator calculator(ObjectsAt300(), -1, false);
    Words words;
    OxObj::CArray<CImageObject*> text;
    for (int y = 10; y + 25 < 400; y += 40) {
        text.Add(words.TextLine(5, y, 25, 12));
    }
    EXPECT_EQ(calculator.LineMeanHeight(text), 25);
    EXPECT_EQ(InternalErrorSourceOf([&] { calculator.Calculate(CRectangularArea(0, 0, 400, 400), text); }), "");
    EXPECT_EQ(static_cast<int>(calculator.Calculate(CRectangularArea(0, 0, 400, 400), text)), 0);
}

TEST(PictureQuality, TextLineCoverCountsTheGoodLinesInsideTheRectangle) {
    // Lines of sure letters are good text; a line strung of unclassified blots is not;
    // a line reaching out of the rectangle does not count at all.
    const CPictureQualityCalculator calculator(ObjectsAt300(), -1, false);
    Words words;
    OxObj::CArray<CImageObject*> lines;
    lines.Add(words.TextLine(5, 10, 25, 12));
    lines.Add(words.TextLine(5, 50, 25, 12));
    OxObj::CArray<CImageObject*> blots;
    for (int i = 0; i < 12; i++) {
        blots.Add(words.Letter(CRectangularArea(5 + i * 30, 90, 30 + i * 30, 115), 0));
    }
    lines.Add(words.Line(blots));
    lines.Add(words.TextLine(5, 380, 25, 12));
    const CTextLineCover cover = calculator.TextLineCover(CRectangularArea(0, 0, 400, 400), lines);
    const long long lineArea = lines[0]->Rect().Area();
    EXPECT_EQ(cover.goodArea, 2 * lineArea);
    EXPECT_EQ(cover.allArea, 2 * lineArea + lines[2]->Rect().Area());
}

TEST(PictureQuality, PointsRanges) {
    const CQualityRange<int> pixels = PointsRangeToPixels(CQualityRange<int>(10, 40), 300);
    EXPECT_EQ(pixels.Low(), 41);
    EXPECT_EQ(pixels.High(), 166);
    EXPECT_NE(InternalErrorSourceOf([] { PointsRangeToPixels(CQualityRange<int>(10, 40), -1); }), "");
}

TEST(TextLikeness, WordIsolation) {
    Words words;
    CImageObject* word = words.Letter(CRectangularArea(0, 0, 40, 40));
    CImageObject* rivalA = words.Letter(CRectangularArea(15, 0, 55, 40));
    CImageObject* rivalB = words.Letter(CRectangularArea(-15, 0, 25, 40));
    CImageObject* apart = words.Letter(CRectangularArea(100, 0, 140, 40));
    OxObj::CArray<CImageObject*> line;
    line.Add(word);
    line.Add(apart);
    EXPECT_EQ(static_cast<int>(WordIsolationQuality(*word, line, 2)), 1024);
    // Two good letters each covering more than a quarter of the word: 0.
    line.Add(rivalA);
    line.Add(rivalB);
    EXPECT_EQ(static_cast<int>(WordIsolationQuality(*word, line, 2)), 0);
}

TEST(TextLikeness, LineQualities) {
    const int H = 25;
    Words words;
    const CLineImageObject* text = words.TextLine(0, 0, H, 10);
    EXPECT_GT(static_cast<int>(LineTextQuality(*text, H)), 700);
    // A line 50 H high is no text whatever its words.
    OxObj::CArray<CImageObject*> tall;
    tall.Add(words.Letter(CRectangularArea(0, 0, 60 * H, 50 * H)));
    EXPECT_EQ(static_cast<int>(LineTextQuality(*words.Line(tall), H)), 0);
    EXPECT_NE(InternalErrorSourceOf([&] { LineTextQuality(*text, -1); }), "");
    // A line's fit counts only where two letters share it: a line of one
    // middling letter (class 512) twice as wide as high (shape 2/3) is rated
    // by its shape and class alone; a full line is rated alike either way.
    OxObj::CArray<CImageObject*> lone;
    lone.Add(words.Letter(CRectangularArea(0, 0, 2 * H, H), ClassBit9));
    const CLineImageObject* blob = words.Line(lone);
    EXPECT_NEAR(static_cast<int>(LineTextQuality(*blob, H, LoneLetterFit::Ignored)), 512 * 2 / 3, 1);
    EXPECT_NEAR(static_cast<int>(LineTextQuality(*blob, H, LoneLetterFit::Counts)), 768 * 2 / 3, 1);
    EXPECT_EQ(LineTextQuality(*text, H, LoneLetterFit::Ignored), LineTextQuality(*text, H));
}

TEST(TextLikeness, SolidMarksAreNoLetters) {
    // A chart's dots and squares fill most of their rectangles; letters leave
    // their counters white, and a stroke or a speck is no mark however black.
    struct Case {
        CRectangularArea rect;
        int fill;
        bool solid;
    };
    const Case cases[] = {
            {CRectangularArea(0, 0, 8, 8), 64, true},    // a scanned disc
            {CRectangularArea(0, 0, 8, 7), 100, true},   // a square
            {CRectangularArea(0, 0, 14, 14), 56, false}, // two discs run together: too light
            {CRectangularArea(0, 0, 8, 10), 45, false},  // a letter
            {CRectangularArea(0, 0, 3, 12), 100, false}, // an "l"
            {CRectangularArea(0, 0, 4, 4), 100, false},  // a full stop, a speck
    };
    Words words;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.Width() << "x" << c.rect.Height() << " at " << c.fill);
        EXPECT_EQ(IsSolidMark(*words.Inked(c.rect, c.fill)), c.solid);
    }
}

TEST(TextLikeness, ARowOfAChartsMarksIsNoTextWhileABulletedLineIs) {
    // The line building strings the dots of a scatter plot that stand in one row
    // into a line of letter-sized "words": taken for letters by their class, they
    // read as text, and rows of them make no picture.
    const int H = 12;
    Words words;
    OxObj::CArray<CImageObject*> rows;
    for (int y = 0; y < 200; y += 40) {
        OxObj::CArray<CImageObject*> marks;
        for (int i = 0; i < 6; i++) {
            const int left = 20 * i + (y / 8) % 11;
            marks.Add(words.Inked(CRectangularArea(left, y + (i % 3) * 4, left + 8, y + 8 + (i % 3) * 4), 78));
        }
        rows.Add(words.Line(marks));
    }
    EXPECT_LT(static_cast<int>(LineTextQuality(*static_cast<CLineImageObject*>(rows[0]), H)), 100);
    const CPictureQualityCalculator calculator(ObjectsAt300(), H, false);
    EXPECT_GE(static_cast<int>(calculator.Calculate(CRectangularArea(0, 0, 130, 200), rows)), 512);
    // A line of letters (filled as letters are) with a bullet before them stays text.
    OxObj::CArray<CImageObject*> item;
    item.Add(words.Inked(CRectangularArea(0, 3, 8, 11), 78));
    for (int i = 0; i < 12; i++) {
        item.Add(words.Inked(CRectangularArea(20 + 14 * i, 0, 31 + 14 * i, H), 40));
    }
    EXPECT_GT(static_cast<int>(LineTextQuality(*words.Line(item), H)), 700);
}

TEST(TextLikeness, AFineGrainIsNoTextWhileSmallTypeIs) {
    // A photograph's grain binarises into specks that the line builder strings into
    // lines of hundreds of "words" across the photograph, a few clusters among them
    // as high as letters: those lines are no text, and rows of them make a picture.
    // Lines of small type (6-7 points at 150 to 300 dpi: x-heights of 6 to 14 pixels)
    // with their dots and commas stay text, and rows of them are no picture.
    const int H = 25;
    Words words;
    const CRectangularArea rect(0, 0, 1200, 400);
    const CPictureQualityCalculator calculator(ObjectsAt300(), H, false);
    OxObj::CArray<CImageObject*> grain;
    for (int y = 10; y + 45 < 400; y += 45) {
        grain.Add(words.GrainLine(5, y, 40, 300, 4));
    }
    EXPECT_LT(static_cast<int>(LineTextQuality(*static_cast<CLineImageObject*>(grain[0]), H)), 100);
    EXPECT_GE(static_cast<int>(calculator.Calculate(rect, grain)), 256);
    for (const int xHeight : {6, 9, 14}) {
        SCOPED_TRACE(xHeight);
        OxObj::CArray<CImageObject*> type;
        for (int y = 10; y + 3 * xHeight < 400; y += 2 * xHeight) {
            type.Add(words.SmallTypeLine(5, y + xHeight, xHeight, 1100 / (xHeight + xHeight / 3)));
        }
        const CPictureQualityCalculator typeCalculator(ObjectsAt300(), 2 * xHeight, false);
        EXPECT_GT(static_cast<int>(LineTextQuality(*static_cast<CLineImageObject*>(type[0]), 2 * xHeight)), 700);
        EXPECT_EQ(static_cast<int>(typeCalculator.Calculate(rect, type)), 0);
    }
}

TEST(TextLikeness, TextInsidePictures) {
    Words words;
    const OxObj::CArray<CImageObject*> noBigObjects;
    EXPECT_TRUE(IsTextLineInPicture(*words.TextLine(0, 0, 25, 6), noBigObjects));
    // Only white letters (found in a light-on-dark zone): never text inside a picture.
    EXPECT_FALSE(IsTextLineInPicture(*words.TextLine(0, 100, 25, 6, true), noBigObjects));
    // A big object over the line: a line with a strong black word it touches is not text.
    OxObj::CArray<CImageObject*> big;
    big.Add(words.Letter(CRectangularArea(0, 0, 300, 300), 0));
    EXPECT_FALSE(IsTextLineInPicture(*words.TextLine(0, 0, 25, 6), big));
    // A supplied text word is always text.
    CXTextImageObject* supplied = CXTextImageObject::Create();
    supplied->SetRect(CRectangularArea(0, 400, 100, 430));
    words.owned.AddLast(supplied);
    OxObj::CArray<CImageObject*> single;
    single.Add(supplied);
    EXPECT_TRUE(IsTextLineInPicture(*words.Line(single), big));
}
