// The word filters of the dotted separator extractor, on hand-made rows and words and
// on drawn pages.
#include <gtest/gtest.h>

#include <vector>

#include "Tests/RulePages.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Stages/Separators/DottedSeparatorExtractor.h"

namespace {

CConnectedComponent* Component(const CRectangularArea& r) {
    CConnectedComponent* component = new CConnectedComponent();
    component->SetRect(r);
    return component;
}

// A row of square dots of the side, pitch pixels apart, as a raw separator of full quality.
CDottedSeparatorImageObject* Row(CImageObjectList& list, int x, int y, int count, int side, int pitch, bool vertical) {
    CDottedSeparatorImageObject* separator = new CDottedSeparatorImageObject();
    CRectangularArea rect;
    for (int i = 0; i < count; i++) {
        const int along = i * pitch;
        const CRectangularArea dot = vertical ? CRectangularArea(x, y + along, x + side, y + along + side)
                                              : CRectangularArea(x + along, y, x + along + side, y + side);
        separator->Dots().AddLast(Component(dot));
        rect.Union(rect, dot);
    }
    separator->SetRect(rect);
    separator->SetFlags(vertical ? ImageObjectVerticalFlag : 0);
    separator->SetQuality(CQuality::Maximum);
    list.AddLast(separator);
    return separator;
}

// A word of the letters (rectangles) of one direction.
void Word(CImageObjectList& words, const std::vector<CRectangularArea>& letters, bool vertical) {
    CConnectedComponentList chain;
    for (const CRectangularArea& r : letters) {
        chain.AddLast(Component(r));
    }
    CImageObject* word = nullptr;
    for (const CConnectedComponentList::CNode* node = chain.First(); node != nullptr; node = node->next) {
        CImageObject* letter = CSimpleImageObject::CreateFromComponents(*node);
        letter->SetFlags(vertical ? ImageObjectVerticalFlag : 0);
        if (word == nullptr) {
            word = letter;
        } else {
            word->AbsorbAndDelete(letter);
        }
    }
    words.AddLast(word);
}

// count letters 10 wide, 30 high, 4 apart, from x along a row at y.
std::vector<CRectangularArea> Letters(int x, int y, int count) {
    std::vector<CRectangularArea> letters;
    for (int i = 0; i < count; i++) {
        letters.push_back(CRectangularArea(x + 14 * i, y, x + 14 * i + 10, y + 30));
    }
    return letters;
}

// The quality of the only separator of the list, -1 when it was deleted.
int QualityOfOnly(const CImageObjectList& list) {
    if (list.First() == nullptr) {
        return -1;
    }
    EXPECT_EQ(CImageObjectList::Next(list.First()), nullptr);
    return static_cast<const CQualifiedImageObject*>(list.First())->Quality();
}

const Rgn::CRegion& PageArea() {
    static const Rgn::CRegion area(OxObj::CRect(0, 0, 2000, 2000));
    return area;
}

} // namespace

TEST(DottedSeparatorFilters, DotsFarApartAgainstTheThicknessOfTheWordsAcross) {
    struct Case {
        const char* name;
        int pitch;
        int wordWidth;
        int expected;
    };
    // Dots 4 long; the free space between them is pitch - 4.
    const Case cases[] = {
            {"space 36 within twice the word width 20", 40, 20, 1024},
            {"space 36 between 2 and 8 times width 10", 40, 10, CQuality::FromRatio(80 - 36, 60)},
            {"space 36 near 8 times width 5: dropped", 40, 5, -1},
            {"dots closer than four lengths are never judged", 14, 1, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObjectList horizontal, vertical, horizontalWords, verticalWords;
        Row(horizontal, 100, 500, 10, 4, c.pitch, false);
        Word(verticalWords, {CRectangularArea(1500, 100, 1500 + c.wordWidth, 130)}, true);
        CDottedSeparatorExtractor(PageArea(), 300).FilterByWords(horizontal, vertical, horizontalWords, verticalWords);
        EXPECT_EQ(QualityOfOnly(horizontal), c.expected);
    }
}

TEST(DottedSeparatorFilters, LettersOnOrBesideTheRow) {
    struct Case {
        const char* name;
        int letterTop;
        bool kept;
        bool lowered;
    };
    // The row of ten dots lies at y 500..504; its band reaches 4 pixels beyond it.
    const Case cases[] = {{"a word over the row", 480, false, true},
                          {"a word just below the row", 506, true, true},
                          {"a word far from the row", 300, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObjectList horizontal, vertical, horizontalWords, verticalWords;
        Row(horizontal, 100, 500, 10, 4, 14, false);
        Word(horizontalWords, Letters(100, c.letterTop, 8), false);
        CDottedSeparatorExtractor(PageArea(), 300).FilterByWords(horizontal, vertical, horizontalWords, verticalWords);
        const int quality = QualityOfOnly(horizontal);
        EXPECT_EQ(quality != -1, c.kept);
        if (c.kept) {
            EXPECT_EQ(quality < 1024, c.lowered);
        }
    }
}

TEST(DottedSeparatorFilters, PeriodsAtTheEndsOfWordsAreNoRule) {
    struct Case {
        const char* name;
        int wordRight;
        bool kept;
    };
    // A column of periods at x 500..504, each on the baseline of a word of its row;
    // close words claim them, words farther than five dot widths do not.
    const Case cases[] = {{"periods 5 pixels after the words", 495, false},
                          {"dots 30 pixels after the words", 470, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImageObjectList horizontal, vertical, horizontalWords, verticalWords;
        Row(vertical, 500, 126, 10, 4, 50, true);
        for (int row = 0; row < 10; row++) {
            Word(horizontalWords, Letters(c.wordRight - 8 * 14 + 4, 100 + 50 * row, 8), false);
        }
        CDottedSeparatorExtractor(PageArea(), 300).FilterByWords(horizontal, vertical, horizontalWords, verticalWords);
        EXPECT_EQ(QualityOfOnly(vertical) != -1, c.kept);
    }
}

// On a drawn page a leader between two words stays a rule; the words of the page are
// built from the components that are not its dots.
TEST(DottedSeparatorFilters, ALeaderBetweenWordsSurvivesTheFilters) {
    CSyntheticPage page(1600, 400);
    const int wordEnd = BoxWord(page, 100, 100, 5, 20, 30, 4, 6);
    for (int x = wordEnd + 10; x + 4 < 1200; x += 14) {
        page.FillRect(x, 126, x + 4, 130);
    }
    BoxWord(page, 1210, 100, 2, 20, 30, 4, 6);
    CConnectedComponentList components;
    CRLSAExtractor(BodyOfPage(page), 300, false).ExtractComponents(components);
    CDottedSeparatorExtractor extractor(PageArea(), 300);
    CImageObjectList output;
    extractor.Extract(components, output);
    ASSERT_EQ(output.NumberOfChildren(), 1);
    EXPECT_FALSE(output.First()->IsVertical());
    EXPECT_GE(static_cast<const CQualifiedImageObject*>(output.First())->Quality(), 512);
}
