// The words read inside a picture for its description: a chart's upright
// labels, its scale's title set up its axis, and none from its strokes.
#include <algorithm>

#include "EngineHost/EngineHost.h"
#include "Host/ImageDocument.h"
#include "HostTestSupport.h"
#include "RecognitionTestSupport.h"

namespace EngineHost::Testing {
namespace {

using OxObj::CPtr;
using OxObj::CRect;

const CPictureWord* Find(const std::vector<CPictureWord>& words, const std::u16string& text) {
    const auto found = std::find_if(words.begin(), words.end(), [&](const CPictureWord& w) { return w.Text == text; });
    return found != words.end() ? &*found : nullptr;
}

// A chart drawn at 300 dpi: bars (upright strokes, which read turned as
// short letters), a label and a share upright, the scale's title up its left
// edge, half of it left of the picture's box.
TEST(PictureWords, AChartsUprightAndTurnedLabelsAreReadAndItsBarsGiveNoWord) {
    CTextDrawing upright{{"wool 34%"}, 700, 120};
    CTextDrawing turned{{"Tonnes"}, 40, 620};
    turned.Turned = true;
    const std::vector<CRect> bars = {
            {300, 300, 340, 760}, {420, 420, 460, 760}, {540, 200, 580, 760}, {250, 760, 1300, 766}};
    CPtr<Image::IImageDocument> page = DrawTextPage(1400, 820, {upright, turned}, bars);
    // The picture's box starts in the middle of the title's letters.
    const CRect picture(62, 60, 1360, 800);
    const std::vector<CPictureWord> words = ReadPictureWords(page->GetImage(), picture, ParamsOf({"English"}).Get());
    const CPictureWord* wool = Find(words, u"wool");
    const CPictureWord* share = Find(words, u"34%");
    const CPictureWord* title = Find(words, u"Tonnes");
    ASSERT_NE(wool, nullptr);
    ASSERT_NE(share, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(wool->Turned);
    EXPECT_TRUE(title->Turned);
    EXPECT_GT(title->Rect.Height(), 2 * title->Rect.Width()) << "the title's box is not up the axis";
    EXPECT_LT(title->Rect.left, picture.left) << "the title is cut at the picture's edge";
    EXPECT_GT(wool->Rect.left, 650);
    EXPECT_LT(wool->Rect.right, share->Rect.left);
    for (const CPictureWord& word : words) {
        EXPECT_TRUE(word.Text == u"wool" || word.Text == u"34%" || word.Text == u"Tonnes")
                << OxObj::CUnicodeString(word.Text.c_str()).ToUtf8();
    }
}

// Nothing to read: no words from a blank picture, from one whose box lies
// off the image, or without an image or languages.
TEST(PictureWords, APictureWithoutLettersGivesNoWords) {
    CPtr<Image::IImageDocument> page = DrawTextPage(600, 400, {}, {{100, 100, 140, 350}, {200, 80, 240, 350}});
    CPtr<IRecognizerParams> params = ParamsOf({"English"});
    EXPECT_TRUE(ReadPictureWords(page->GetImage(), CRect(50, 50, 550, 380), params.Get()).empty());
    EXPECT_TRUE(ReadPictureWords(page->GetImage(), CRect(700, 500, 900, 700), params.Get()).empty());
    EXPECT_TRUE(ReadPictureWords(nullptr, CRect(50, 50, 550, 380), params.Get()).empty());
    EXPECT_TRUE(ReadPictureWords(page->GetImage(), CRect(50, 50, 550, 380), nullptr).empty());
}

TEST(PictureWords, OnlyLettersOrFiguresMakeALabelsWord) {
    const struct {
        const char16_t* text;
        bool turned;
        bool word;
    } cases[] = {
            {u"wool", false, true},   {u"34%", false, true}, {u"(1900)", false, true}, {u"\u00a35", false, true},
            {u"grain,", false, true}, {u"0", false, true},   {u"Zürich", false, true}, {u"\u201cv", false, false},
            {u"v", false, false},     {u"l0", false, false}, {u"S5", false, false},    {u"|", false, false},
            {u"a&b", false, false},   {u"", false, false},   {u"Tonnes", true, true},  {u"ll", true, false},
            {u"50", true, false},     {u"200", true, true},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(IsLabelWord(each.text, each.turned), each.word)
                << OxObj::CUnicodeString(each.text).ToUtf8() << (each.turned ? " turned" : "");
    }
}

} // namespace
} // namespace EngineHost::Testing
