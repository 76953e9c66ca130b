// The real text recogniser on pages drawn from known text.
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <thread>

#include "../Src/GrayPixels.h"
#include "EngineHost/SharedTasks.h"
#include "HostTestSupport.h"
#include "Lingotab/LanguageIds.h"
#include "RecognitionTestSupport.h"

namespace EngineHost::Testing {
namespace {

using EngineHost::CGrayPixels;
using OxObj::CPtr;
using OxObj::CRect;

const std::vector<std::string> sampleLines = {
        "The quick brown fox jumps over the lazy dog.",
        "Invoice 2024-117 was paid on 3 May for 1,250.00 EUR.",
        "Recognition keeps every line in its reading order.",
};

std::u16string Expected(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        joined += (joined.empty() ? "" : "\n") + line;
    }
    return ToU16(joined);
}

struct TesseractSessionTest : ::testing::Test {
    CPtr<IRecognizerSession> session = Create<IRecognizerSession>(u"RecognizerSession");
    DWORD english = session->Install(ParamsOf({"English"}).Get());

    // Recognises one block and returns its text.
    CPtr<CDocumentBlock> Recognize(Image::IImageDocument* document, DWORD handle) {
        CPtr<CDocumentBlock> block(new CDocumentBlock(document, handle));
        IRecognizerBlock* blocks[] = {block.Get()};
        EXPECT_EQ(session->Recognize(blocks, 1, nullptr, nullptr, nullptr), 0u);
        return block;
    }
};

TEST_F(TesseractSessionTest, NoisyBlurredBlockIsReadWithFewErrors) {
    struct Case {
        const char* name;
        int noise;
        int blur;
        const char* font;
    } cases[] = {{"clean", 0, 0, "DejaVu Sans"},
                 {"noise and blur", 40, 1, "DejaVu Sans"},
                 {"typewriter type, clean", 0, 0, "DejaVu Sans Mono"},
                 {"typewriter type, noise and blur", 40, 1, "DejaVu Sans Mono"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTextDrawing drawing{sampleLines};
        drawing.Noise = c.noise;
        drawing.Blur = c.blur;
        drawing.Font = c.font;
        CPtr<Image::IImageDocument> page = DrawTextPage(1400, 240, {drawing});
        CPtr<CDocumentBlock> block = Recognize(page.Get(), english);
        const std::u16string read = TextOf(block->text.Get());
        EXPECT_LT(CharacterErrorRate(Expected(sampleLines), read), 0.02)
                << OxObj::CUnicodeString(read.c_str()).ToUtf8();
        EXPECT_EQ(block->text->GetState(), 1);
    }
}

TEST_F(TesseractSessionTest, ResultsFillTheFieldsOfTheMapping) {
    CPtr<Image::IImageDocument> page = DrawTextPage(1200, 150, {{{"Paid 1250 on time, really."}}});
    CPtr<CDocumentBlock> block = Recognize(page.Get(), english);
    IRecognizerText* text = block->text.Get();
    ASSERT_EQ(text->GetLineCount(), 1);
    IRecognizedLine* line = text->GetLine(0);
    ASSERT_EQ(line->GetWordCount(), 5);
    EXPECT_EQ(line->GetHeight(), line->GetRect().Height());
    // The line lies where it was drawn: baseline at 20 + 42, letters about 30 high.
    EXPECT_GT(line->GetRect().top, 20);
    EXPECT_LT(line->GetRect().bottom, 80);
    struct Expect {
        int word;
        int type;
    } types[] = {{0, 0}, {1, 4}, {2, 0}, {3, 0}};
    for (const Expect& e : types) {
        EXPECT_EQ(line->GetWord(e.word)->GetType(), e.type) << "word " << e.word;
    }
    IRecognizedVariant* paid = line->GetWord(0)->GetVariant(0);
    ASSERT_EQ(paid->GetCharCount(), 4);
    EXPECT_EQ(paid->GetAttributes() & 0xD0u, 0xD0u); // characters, rectangles, dictionary word
    EXPECT_EQ(paid->GetFurtherValue(), 4);
    EXPECT_GT(paid->GetScore(0), -12 * 4); // clean text: reliable scores
    EXPECT_GE(paid->GetScore(2), 0);
    const CRecognizedChar* p = paid->GetChar(0);
    EXPECT_EQ(p->Code, u'P');
    EXPECT_GE(p->Confidence, 80);
    EXPECT_NE(p->Flags & 0x80000u, 0u);
    EXPECT_EQ(p->Reserved, Languages::GetId("English"));
    CRect both;
    both.Union(line->GetWord(0)->GetRect(), p->Rect);
    EXPECT_EQ(both, line->GetWord(0)->GetRect()); // the character lies in its word
    EXPECT_LE(paid->GetChar(0)->Rect.right, paid->GetChar(1)->Rect.left + 2);
    EXPECT_NEAR(paid->GetBaseLine(), 20 + 42, 3);
}

// A black-and-white block image (the runs of a page's ink) reads as its
// grey original: the same words in the same places, on a clean page and on
// one with grain and blur (whose ink edges the runs cut at the middle grey).
TEST_F(TesseractSessionTest, ABlackAndWhiteBlockReadsAsItsGreyOriginal) {
    for (const int noise : {0, 40}) {
        SCOPED_TRACE(noise);
        CTextDrawing drawing{sampleLines};
        drawing.Noise = noise;
        drawing.Blur = noise > 0 ? 1 : 0;
        CPtr<Image::IImageDocument> page = DrawTextPage(1200, 240, {drawing});
        CPtr<CDocumentBlock> grey = Recognize(page.Get(), english);
        CPtr<CDocumentBlock> blackWhite(new CDocumentBlock(page.Get(), english, true));
        IRecognizerBlock* blocks[] = {blackWhite.Get()};
        ASSERT_EQ(session->Recognize(blocks, 1, nullptr, nullptr, nullptr), 0u);
        const std::u16string read = TextOf(blackWhite->text.Get());
        EXPECT_LT(CharacterErrorRate(Expected(sampleLines), read), 0.02)
                << OxObj::CUnicodeString(read.c_str()).ToUtf8();
        ASSERT_EQ(blackWhite->text->GetLineCount(), grey->text->GetLineCount());
        for (int l = 0; l < grey->text->GetLineCount(); l++) {
            IRecognizedLine* greyLine = grey->text->GetLine(l);
            IRecognizedLine* line = blackWhite->text->GetLine(l);
            ASSERT_EQ(line->GetWordCount(), greyLine->GetWordCount()) << "line " << l;
            for (int w = 0; w < line->GetWordCount(); w++) {
                const CRect rect = line->GetWord(w)->GetRect(), greyRect = greyLine->GetWord(w)->GetRect();
                EXPECT_NEAR(rect.left, greyRect.left, 2) << "line " << l << " word " << w;
                EXPECT_NEAR(rect.top, greyRect.top, 2) << "line " << l << " word " << w;
                EXPECT_NEAR(rect.right, greyRect.right, 2) << "line " << l << " word " << w;
                EXPECT_NEAR(rect.bottom, greyRect.bottom, 2) << "line " << l << " word " << w;
            }
        }
    }
}

// Light letters on a dark box read as well as dark letters on white, in
// any order from one session, grey or black and white: each image handed
// to Tesseract decides whether its unsure lines are read again inverted.
TEST_F(TesseractSessionTest, LightLettersOnADarkGroundReadAsDarkOnesDo) {
    CTextDrawing dark{sampleLines};
    CTextDrawing light{sampleLines};
    light.White = true;
    CPtr<Image::IImageDocument> plain = DrawTextPage(1200, 240, {dark});
    CPtr<Image::IImageDocument> negative = DrawTextPage(1200, 240, {light}, {CRect(20, 10, 1180, 230)});
    struct Case {
        const char* name;
        Image::IImageDocument* page;
        bool blackWhite;
    } cases[] = {
            {"dark on light", plain.Get(), false},
            {"light on dark after it", negative.Get(), false},
            {"dark on light after that", plain.Get(), false},
            {"light on dark, black and white", negative.Get(), true},
            {"dark on light, black and white", plain.Get(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPtr<CDocumentBlock> block(new CDocumentBlock(c.page, english, c.blackWhite));
        IRecognizerBlock* blocks[] = {block.Get()};
        ASSERT_EQ(session->Recognize(blocks, 1, nullptr, nullptr, nullptr), 0u);
        const std::u16string read = TextOf(block->text.Get());
        EXPECT_LT(CharacterErrorRate(Expected(sampleLines), read), 0.02)
                << OxObj::CUnicodeString(read.c_str()).ToUtf8();
    }
}

// A block on a whole page's image (a black-and-white page's blocks are): only
// the block's region is read, and every box comes back in the page's pixels,
// where the words stand, as when the block is the whole image. The text
// beside the block stays out of it.
TEST_F(TesseractSessionTest, ABlockOnAWholePageIsReadInThePagesPixels) {
    const CTextDrawing beside{{"Nothing of this line is read."}, 40, 20};
    const CTextDrawing inside{{"Invoice 2024-117 was paid on time."}, 420, 300};
    CPtr<Image::IImageDocument> page = DrawTextPage(1600, 500, {beside, inside});
    CPtr<Image::IImageDocument> alone = DrawTextPage(1600, 500, {inside});
    for (const bool blackWhite : {false, true}) {
        SCOPED_TRACE(blackWhite);
        CPtr<CDocumentBlock> whole(new CDocumentBlock(alone.Get(), english, blackWhite));
        CPtr<CDocumentBlock> part(new CDocumentBlock(page.Get(), english, blackWhite));
        part->region = RegionOf({CRect(400, 280, 1500, 380)});
        IRecognizerBlock* blocks[] = {whole.Get(), part.Get()};
        ASSERT_EQ(session->Recognize(blocks, 2, nullptr, nullptr, nullptr), 0u);
        EXPECT_EQ(TextOf(part->text.Get()), ToU16("Invoice 2024-117 was paid on time."));
        ASSERT_EQ(part->text->GetLineCount(), 1);
        ASSERT_EQ(whole->text->GetLineCount(), 1);
        IRecognizedLine* line = part->text->GetLine(0);
        IRecognizedLine* expected = whole->text->GetLine(0);
        EXPECT_EQ(line->GetRect(), expected->GetRect());
        ASSERT_EQ(line->GetWordCount(), expected->GetWordCount());
        for (int w = 0; w < line->GetWordCount(); w++) {
            IRecognizedVariant* read = line->GetWord(w)->GetVariant(0);
            IRecognizedVariant* reference = expected->GetWord(w)->GetVariant(0);
            EXPECT_EQ(line->GetWord(w)->GetRect(), expected->GetWord(w)->GetRect()) << "word " << w;
            EXPECT_EQ(read->GetBaseLine(), reference->GetBaseLine()) << "word " << w;
            ASSERT_EQ(read->GetCharCount(), reference->GetCharCount()) << "word " << w;
            for (int c = 0; c < read->GetCharCount(); c++) {
                EXPECT_EQ(read->GetChar(c)->Rect, reference->GetChar(c)->Rect) << "word " << w << " char " << c;
            }
        }
        EXPECT_NEAR(line->GetWord(0)->GetVariant(0)->GetBaseLine(), 300 + 42, 3);
        EXPECT_GE(line->GetWord(0)->GetRect().left, 415);
    }
}

// A page number as the layout library asks for it when it checks a short line:
// the block cut out one pixel around the number's ink. The ink touching the
// block image's edges once made Tesseract read "127" as "17 /".
TEST_F(TesseractSessionTest, ANumberCutOutCloseAroundItsInkReadsWhole) {
    for (const char* number : {"127", "128", "4711"}) {
        SCOPED_TRACE(number);
        CPtr<Image::IImageDocument> page = DrawTextPage(400, 120, {{{number}, 40, 20, 38}});
        CGrayPixels pixels = CGrayPixels::FromImage(page->GetImage());
        CRect ink(pixels.Width(), pixels.Height(), 0, 0);
        for (int y = 0; y < pixels.Height(); y++) {
            for (int x = 0; x < pixels.Width(); x++) {
                if (pixels.Row(y)[x] < 128) {
                    ink.Union(ink.IsEmpty() ? CRect(x, y, x + 1, y + 1) : ink, CRect(x, y, x + 1, y + 1));
                }
            }
        }
        ASSERT_FALSE(ink.IsEmpty());
        const CRect cut(ink.left - 1, ink.top - 1, ink.right + 1, ink.bottom + 1);
        CPtr<CDocumentBlock> block = Recognize(PartOf(page.Get(), cut, 0).Get(), english);
        EXPECT_EQ(OxObj::CUnicodeString(TextOf(block->text.Get()).c_str()).ToUtf8(), number);
        // The word lies inside the block image, where its ink is.
        ASSERT_EQ(block->text->GetLineCount(), 1);
        ASSERT_EQ(block->text->GetLine(0)->GetWordCount(), 1);
        const CRect word = block->text->GetLine(0)->GetWord(0)->GetRect();
        EXPECT_NEAR(word.left, 1, 2);
        EXPECT_NEAR(word.top, 1, 2);
        EXPECT_NEAR(word.right, cut.Width() - 1, 2);
        EXPECT_NEAR(word.bottom, cut.Height() - 1, 2);
    }
}

TEST_F(TesseractSessionTest, QuarterTurnedRegionIsReadAfterTheTurnBack) {
    // The page shows the text turned; the layout library asks the host for
    // the part turned back, and the recogniser reads the upright part.
    const std::vector<std::string> lines = {"Orientation samples read upright", "after the turn back: 4711."};
    const CTextDrawing drawing{lines, 10, 10, 42};
    CPtr<Image::IImageDocument> upright = DrawTextPage(760, 150, {drawing});
    for (const int degrees : {0, 90, -90, 180}) {
        SCOPED_TRACE(degrees);
        CPtr<Image::IImageDocument> turnedPage = PartOf(upright.Get(), CRect(0, 0, 760, 150), degrees);
        const CRect whole(0, 0, turnedPage->GetWidth(), turnedPage->GetHeight());
        CPtr<Image::IImageDocument> part = PartOf(turnedPage.Get(), whole, degrees == 180 ? 180 : -degrees);
        ASSERT_EQ(part->GetWidth(), 760);
        CPtr<CDocumentBlock> block = Recognize(part.Get(), english);
        EXPECT_LT(CharacterErrorRate(Expected(lines), TextOf(block->text.Get())), 0.02);
    }
}

// The rules of a column of stacked table cells width pixels wide: one across
// at each of the rows ys, one down at each side, each four pixels thick.
std::vector<CRect> RulesOfStackedCells(int width, const std::vector<int>& ys) {
    std::vector<CRect> rules;
    for (const int y : ys) {
        rules.emplace_back(0, y - 2, width, y + 2);
    }
    for (const int x : {2, width - 2}) {
        rules.emplace_back(x - 2, 0, x + 2, ys.back() + 2);
    }
    return rules;
}

// A column of three ruled table cells, as the layout library hands a group of
// stacked cells: the recogniser reads past the rules that the block names as
// its separators (the ruled box around the words once made Tesseract lose
// them), whether they come as grid bands or as the rules' own pixels.
TEST_F(TesseractSessionTest, TheWordsOfRuledCellsAreReadPastTheBlocksRules) {
    const int width = 560;
    const std::vector<int> ys = {2, 112, 222, 332};
    const std::vector<CRect> rules = RulesOfStackedCells(width, ys);
    const std::vector<std::string> words = {"Region", "North", "South"};
    std::vector<CTextDrawing> drawings;
    for (size_t i = 0; i < words.size(); i++) {
        drawings.push_back(CTextDrawing{{words[i]}, 40, ys[i] + 20, 46});
    }
    CPtr<Image::IImageDocument> page = DrawTextPage(width, ys.back() + 2, drawings, rules);
    struct Case {
        const char* name;
        int kind;
        int margin; // the grid bands reach past the rule
    } cases[] = {{"grid bands", 0, 1}, {"solid rules", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPtr<CDocumentBlock> block(new CDocumentBlock(page.Get(), english));
        for (const CRect& rule : rules) {
            const bool horizontal = rule.Width() > rule.Height();
            (horizontal ? block->horizontalSeparators : block->verticalSeparators)
                    ->Add(CRect(rule.left - c.margin, rule.top - c.margin, rule.right + c.margin,
                                rule.bottom + c.margin),
                          c.kind);
        }
        IRecognizerBlock* blocks[] = {block.Get()};
        ASSERT_EQ(session->Recognize(blocks, 1, nullptr, nullptr, nullptr), 0u);
        EXPECT_EQ(TextOf(block->text.Get()), Expected(words));
    }
}

// A table's cells of figures read clean and sure: each block is handed to
// the recogniser once, and its figures are not read a second time alone
// (a reading as figures could only replace a surer one).
TEST_F(TesseractSessionTest, SureFiguresOfATablesCellsAreReadOnce) {
    const int width = 560;
    const std::vector<int> ys = {2, 112, 222, 332, 442};
    const std::vector<CRect> rules = RulesOfStackedCells(width, ys);
    const std::vector<std::string> figures = {"4,250", "7,017", "93,862", "-1.4"};
    std::vector<CTextDrawing> drawings;
    for (size_t i = 0; i < figures.size(); i++) {
        drawings.push_back(CTextDrawing{{figures[i]}, 40, ys[i] + 20, 46});
    }
    CPtr<Image::IImageDocument> page = DrawTextPage(width, ys.back() + 2, drawings, rules);
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind == 2 ? "cells" : "text");
        CPtr<CDocumentBlock> block(new CDocumentBlock(page.Get(), english, true));
        block->kind = kind;
        for (const CRect& rule : rules) {
            (rule.Width() > rule.Height() ? block->horizontalSeparators : block->verticalSeparators)->Add(rule, 1);
        }
        IRecognizerBlock* blocks[] = {block.Get()};
        const long before = CountRecognizerReadings();
        ASSERT_EQ(session->Recognize(blocks, 1, nullptr, nullptr, nullptr), 0u);
        EXPECT_EQ(CountRecognizerReadings() - before, 1);
        EXPECT_EQ(TextOf(block->text.Get()), Expected(figures));
    }
}

// A worn table's rules come out of the layout a little narrower than their
// ink: short pieces of each rule lie just beside the separator's box, under
// the cells' words. They are the rule's, and read as no signs after the
// words ("North _", "South 7").
TEST_F(TesseractSessionTest, PiecesOfARuleBesideItsSeparatorAreNoSigns) {
    const int width = 560;
    const std::vector<int> ys = {2, 112, 222, 332};
    std::vector<CRect> boxes;
    std::vector<CRect> separators;
    for (const int y : ys) {
        separators.emplace_back(0, y - 2, width, y + 2);
        boxes.push_back(separators.back());
        // Dashes of the worn rule's edge, just below and above its box.
        for (const int x : {250, 300, 420}) {
            boxes.emplace_back(x, y + 2, x + 16, y + 5);
            boxes.emplace_back(x + 24, y - 5, x + 34, y - 2);
        }
    }
    const std::vector<std::string> words = {"Region", "North", "South"};
    std::vector<CTextDrawing> drawings;
    for (size_t i = 0; i < words.size(); i++) {
        drawings.push_back(CTextDrawing{{words[i]}, 40, ys[i] + 8, 46});
    }
    CPtr<Image::IImageDocument> page = DrawTextPage(width, ys.back() + 6, drawings, boxes);
    CPtr<CDocumentBlock> block(new CDocumentBlock(page.Get(), english));
    for (const CRect& rule : separators) {
        block->horizontalSeparators->Add(rule, 0);
    }
    IRecognizerBlock* blocks[] = {block.Get()};
    ASSERT_EQ(session->Recognize(blocks, 1, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(TextOf(block->text.Get()), Expected(words));
}

// A contents page: titles, leaders of dots and page numbers. The leaders the
// layout found (dotted separators) are no letters: each comes back as one
// word of dots between its title and its number, which reads as digits.
TEST_F(TesseractSessionTest, LeadersOfAContentsPageAreDotsAndTheirNumbersDigits) {
    const std::vector<std::pair<std::string, std::string>> entries = {{"Introduction", "3"},
                                                                      {"The river and its valley", "10"},
                                                                      {"Stations along the banks", "17"},
                                                                      {"Measuring the water level", "24"},
                                                                      {"Spring floods of the year", "31"},
                                                                      {"Maps of the stations", "59"}};
    const int size = 42;
    const int leaderLeft = 760;
    const int leaderRight = 1480;
    std::vector<CTextDrawing> drawings;
    std::vector<CRect> dots;
    std::vector<CRect> leaders;
    for (size_t i = 0; i < entries.size(); i++) {
        const int top = 20 + static_cast<int>(i) * 100;
        CTextDrawing title{{entries[i].first}, 40, top, size};
        CTextDrawing number{{entries[i].second}, leaderRight + 30, top, size};
        title.Noise = number.Noise = 30;
        drawings.push_back(title);
        drawings.push_back(number);
        const int baseLine = top + size;
        for (int x = leaderLeft; x + 7 <= leaderRight; x += 21) {
            dots.emplace_back(x, baseLine - 7, x + 7, baseLine);
        }
        leaders.emplace_back(leaderLeft, baseLine - 7, dots.back().right, baseLine);
    }
    CPtr<Image::IImageDocument> page = DrawTextPage(1700, 40 + static_cast<int>(entries.size()) * 100, drawings, dots);
    CPtr<CDocumentBlock> block(new CDocumentBlock(page.Get(), english));
    for (const CRect& leader : leaders) {
        block->horizontalSeparators->Add(leader, 2);
    }
    IRecognizerBlock* blocks[] = {block.Get()};
    ASSERT_EQ(session->Recognize(blocks, 1, nullptr, nullptr, nullptr), 0u);
    IRecognizerText* text = block->text.Get();
    ASSERT_EQ(text->GetLineCount(), static_cast<int>(entries.size()))
            << OxObj::CUnicodeString(TextOf(text).c_str()).ToUtf8();
    for (int l = 0; l < text->GetLineCount(); l++) {
        IRecognizedLine* line = text->GetLine(l);
        std::string words;
        for (int w = 0; w < line->GetWordCount(); w++) {
            words += (w == 0 ? "" : " ") + line->GetWord(w)->GetVariant(0)->GetText().ToUtf8();
        }
        SCOPED_TRACE(words);
        ASSERT_GE(line->GetWordCount(), 3);
        IRecognizedWord* leader = line->GetWord(line->GetWordCount() - 2);
        const std::string dotsRead = leader->GetVariant(0)->GetText().ToUtf8();
        EXPECT_GE(dotsRead.size(), 4u);
        EXPECT_EQ(dotsRead.find_first_not_of('.'), std::string::npos);
        EXPECT_EQ(leader->GetRect(), leaders[l]);
        EXPECT_EQ(words, entries[l].first + " " + dotsRead + " " + entries[l].second);
    }
}

// A page number alone in its block, as the layout reads it to tell a page number
// at a page's head or foot from a speck: read as a block, Tesseract took "31" for
// "Bi", "7" for "Z" or "A", "9" for "g" and "27" for "QL", and the layout lost the
// number. Such a word is read again as digits; a short word of letters alone stays
// letters.
TEST_F(TesseractSessionTest, APageNumberAloneInItsBlockReadsAsDigits) {
    struct Case {
        const char* text;
        const char* font;
        bool italic;
        int size;
    } cases[] = {{"31", "P052", false, 28},        {"7", "P052", false, 22},   {"7", "Nimbus Roman", false, 22},
                 {"9", "Nimbus Roman", true, 28},  {"27", "P052", true, 34},   {"7", "URW Bookman", true, 28},
                 {"Be", "DejaVu Sans", false, 36}, {"Its", "P052", false, 36}, {"Go", "URW Bookman", false, 34},
                 {"Sell", "P052", true, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The word cut tight, as the layout hands over a short line's box.
        CTextDrawing drawing{{c.text}, 6, 2 - c.size / 4, c.size};
        drawing.Font = c.font;
        drawing.Italic = c.italic;
        drawing.Noise = 30;
        const int width = 12 + c.size * static_cast<int>(std::strlen(c.text)) * 6 / 10;
        CPtr<Image::IImageDocument> page = DrawTextPage(width, c.size * 3 / 4 + 4, {drawing});
        CPtr<CDocumentBlock> block = Recognize(page.Get(), english);
        EXPECT_EQ(OxObj::CUnicodeString(TextOf(block->text.Get()).c_str()).ToUtf8(), c.text);
    }
}

// A block the layout made of a big title and a small line of its own size
// (a newspaper's header over the headline, a byline under a title): read
// as one uniform block, Tesseract dropped the small line. Every line the
// layout found comes back with its words.
TEST_F(TesseractSessionTest, ASmallLineBesideABigTitleIsRead) {
    const std::string title = "Council Approves the River Bridge";
    struct Case {
        const char* name;
        std::vector<CTextDrawing> drawings; // in reading order
    } cases[] = {
            {"byline under the title", {{{title}, 40, 20, 130}, {{"By our town reporter"}, 40, 250, 38}}},
            {"header over the title", {{{"THE DAILY COURIER | TUESDAY"}, 40, 20, 36}, {{title}, 40, 150, 130}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPtr<Image::IImageDocument> page = DrawTextPage(2500, 380, c.drawings);
        CPtr<CDocumentBlock> block(new CDocumentBlock(page.Get(), english));
        std::vector<std::string> lines;
        for (const CTextDrawing& drawing : c.drawings) {
            // The band from the capitals' tops to the descenders' feet.
            block->textLines->Add(drawing.Top + drawing.Size * 27 / 100, drawing.Top + drawing.Size * 124 / 100);
            lines.push_back(drawing.Lines[0]);
        }
        IRecognizerBlock* blocks[] = {block.Get()};
        ASSERT_EQ(session->Recognize(blocks, 1, nullptr, nullptr, nullptr), 0u);
        const std::u16string read = TextOf(block->text.Get());
        EXPECT_LT(CharacterErrorRate(Expected(lines), read), 0.05) << OxObj::CUnicodeString(read.c_str()).ToUtf8();
        EXPECT_EQ(block->text->GetLineCount(), 2);
    }
}

// Two lines of a blurred 200 dpi scan (read at 300 dpi) whose letters run
// together into blobs of whole words, with specks beside the second line's
// words: Tesseract took that row for noise and dropped it, read as a block
// and as a column alike. The layout found both lines: both come back, in
// their order.
TEST_F(TesseractSessionTest, ABlurredLineWithSpecksIsNotDroppedAsNoise) {
    CPtr<IAnalysisPage> file = CreatePageFromFile(
            OxObj::CUnicodeString::FromUtf8(CALVEX_SAMPLES_DIR "/recognition/blurred-line-with-specks.png"));
    CPtr<CDocumentBlock> block(new CDocumentBlock(file->GetImageDocument(), english));
    // The layout's lines: their letters' middle height.
    block->textLines->Add(13, 31);
    block->textLines->Add(69, 86);
    IRecognizerBlock* blocks[] = {block.Get()};
    ASSERT_EQ(session->Recognize(blocks, 1, nullptr, nullptr, nullptr), 0u);
    const std::u16string read = TextOf(block->text.Get());
    EXPECT_LT(CharacterErrorRate(Expected({"from of prices crossed village high late schools late snow",
                                           "from flocks schools weather high toward harvest crossed"}),
                                 read),
              0.05)
            << OxObj::CUnicodeString(read.c_str()).ToUtf8();
    EXPECT_EQ(block->text->GetLineCount(), 2);
}

// A page number of one bold figure alone at a grey scan's head, cut out with the white
// round it as the layout asks for it: read as a block, Tesseract took its one row for
// noise and read nothing, so the page number was lost. It reads as the figure; a speck
// or a short bar alone in its block still reads as nothing.
TEST_F(TesseractSessionTest, ALoneFigureTheBlockReadingDropsIsReadAsALine) {
    CPtr<IAnalysisPage> file =
            CreatePageFromFile(OxObj::CUnicodeString::FromUtf8(CALVEX_SAMPLES_DIR "/recognition/lone-figure-grey.png"));
    CPtr<CDocumentBlock> figure = Recognize(file->GetImageDocument(), english);
    EXPECT_EQ(OxObj::CUnicodeString(TextOf(figure->text.Get()).c_str()).ToUtf8(), "8");
    for (const CRect& ink : {CRect(26, 30, 31, 35), CRect(18, 31, 40, 34)}) {
        SCOPED_TRACE(ink.Width());
        CPtr<Image::IImageDocument> page = DrawTextPage(57, 65, {}, {ink});
        CPtr<CDocumentBlock> block = Recognize(page.Get(), english);
        EXPECT_EQ(block->text->GetLineCount(), 0) << OxObj::CUnicodeString(TextOf(block->text.Get()).c_str()).ToUtf8();
    }
}

// A drop capital three lines tall on a level page, its top at the first
// line's capitals: the first line's ascenders rise above it, and the capital
// was put after that line ("wide apples promised T on asked…"). It comes
// first, before the line beside its top.
TEST_F(TesseractSessionTest, ADropCapitalComesBeforeTheLineBesideItsTop) {
    const std::vector<std::string> lines = {"wide apples promised", "on asked of for press", "village storage gauge"};
    std::vector<CTextDrawing> drawings;
    for (int i = 0; i < 3; i++) {
        drawings.push_back({{lines[i]}, 240, 20 + 60 * i, 42});
    }
    // A plain "T" drawn as its bar and stem, from the first line's capitals'
    // top to the third line's base.
    const CRect capital(40, 31, 200, 181);
    CPtr<Image::IImageDocument> page =
            DrawTextPage(900, 220, drawings, {CRect(40, 31, 200, 61), CRect(100, 31, 140, 181)});
    CPtr<CDocumentBlock> block(new CDocumentBlock(page.Get(), english));
    CPtr<CDropCapList> caps(new CDropCapList);
    caps->Add(capital);
    block->dropCaps = caps.Get();
    IRecognizerBlock* blocks[] = {block.Get()};
    ASSERT_EQ(session->Recognize(blocks, 1, nullptr, nullptr, nullptr), 0u);
    ASSERT_EQ(block->text->GetLineCount(), 4) << OxObj::CUnicodeString(TextOf(block->text.Get()).c_str()).ToUtf8();
    EXPECT_EQ(OxObj::CUnicodeString(TextOf(block->text.Get()).c_str()).ToUtf8().substr(0, 6), "T\nwide");
}

TEST_F(TesseractSessionTest, EmptyBlockHasNothingToRead) {
    CPtr<Image::IImageDocument> page = DrawTextPage(200, 100, {});
    CPtr<CDocumentBlock> block = Recognize(page.Get(), english);
    EXPECT_EQ(block->text->GetState(), 2);
    EXPECT_EQ(block->text->GetLineCount(), 0);
}

TEST_F(TesseractSessionTest, LanguagesSetTheRecognisedAlphabet) {
    const std::vector<std::string> german = {"Größe und Maß über alles."};
    CPtr<Image::IImageDocument> page = DrawTextPage(900, 110, {{german}});
    const DWORD handle = session->Install(ParamsOf({"German"}).Get());
    CPtr<CDocumentBlock> block = Recognize(page.Get(), handle);
    EXPECT_LT(CharacterErrorRate(Expected(german), TextOf(block->text.Get())), 0.02);
    EXPECT_EQ(block->text->GetLine(0)->GetWord(0)->GetVariant(0)->GetChar(0)->Reserved, Languages::GetId("German"));
    session->ReleaseParams(handle, 1);
}

TEST_F(TesseractSessionTest, TheDictionaryOfTheInstalledLanguagesKnowsTheirWords) {
    const DWORD english = session->Install(ParamsOf({"English"}).Get());
    const DWORD german = session->Install(ParamsOf({"German"}).Get());
    // A sentence's first word is known in small letters too.
    EXPECT_EQ(session->IsDictionaryWord(english, u"report"), 1);
    EXPECT_EQ(session->IsDictionaryWord(english, u"Company"), 1);
    // The same words with every letter shifted to the next one.
    EXPECT_EQ(session->IsDictionaryWord(english, u"sfqpsu"), 0);
    EXPECT_EQ(session->IsDictionaryWord(german, u"Bericht"), 1);
    EXPECT_EQ(session->IsDictionaryWord(english + german + 7, u"report"), -1);
    session->ReleaseParams(english, 1);
    session->ReleaseParams(german, 1);
}

TEST_F(TesseractSessionTest, ParametersAndHandlesAreChecked) {
    EXPECT_EQ(session->Install(nullptr), 0u);
    // No language, or one the recogniser has no data name for: named errors.
    EXPECT_TRUE(RaisesCheckError([&] { session->Install(ParamsOf({}).Get()); }));
    CPtr<IRecognizerParams> unknown = Create<IRecognizerParams>(u"RecognizerParams");
    unknown->GetLanguages()->Add(0x7FF0, 0, OxObj::CUnicodeSet());
    EXPECT_TRUE(RaisesCheckError([&] { session->Install(unknown.Get()); }));
    // A language whose data is not installed is named when its block is read.
    const DWORD thai = session->Install(ParamsOf({"Thai"}).Get());
    CPtr<Image::IImageDocument> page = DrawTextPage(200, 100, {{{"x"}}});
    CPtr<CDocumentBlock> block(new CDocumentBlock(page.Get(), thai));
    IRecognizerBlock* blocks[] = {block.Get()};
    EXPECT_TRUE(RaisesCheckError([&] { session->Recognize(blocks, 1, nullptr, nullptr, nullptr); }));
    EXPECT_TRUE(session->IsInstalled(english));
    session->ReleaseParams(english, 1);
    EXPECT_FALSE(session->IsInstalled(english));
    EXPECT_TRUE(RaisesInternalError([&] { session->ReleaseParams(english, 1); }));
    // A passed-through value gets a handle that is released like any other.
    const DWORD passed = session->TranslateValue(7);
    EXPECT_TRUE(session->IsInstalled(passed));
    session->ReleaseParams(passed, 1);
    EXPECT_EQ(session->TranslateValue(0), 0u);
}

TEST_F(TesseractSessionTest, OneInstancePerLanguageSetAndThreadIsReused) {
    ResetHostState();
    CPtr<Image::IImageDocument> page = DrawTextPage(300, 80, {{{"Reused"}}});
    Recognize(page.Get(), english);
    Recognize(page.Get(), english);
    EXPECT_EQ(CountRecognizerInstances(), 1);
    const DWORD both = session->Install(ParamsOf({"English", "German"}).Get());
    Recognize(page.Get(), both);
    EXPECT_EQ(CountRecognizerInstances(), 2);
    // Another thread initialises its own.
    std::thread other([&] {
        Recognize(page.Get(), english);
        EXPECT_EQ(CountRecognizerInstances(), 1);
        ResetHostState();
    });
    other.join();
    EXPECT_EQ(CountRecognizerInstances(), 2);
    session->ReleaseParams(both, 1);
}

// A thread that starts after another ended takes over the ended thread's
// recogniser rather than initialising one; threads at work at once have
// their own, and what each reads stays the same.
TEST_F(TesseractSessionTest, AThreadTakesOverAnEndedThreadsRecognizer) {
    CPtr<Image::IImageDocument> page = DrawTextPage(300, 80, {{{"Handed"}}});
    const auto readOnNewThread = [&] {
        std::u16string read;
        std::thread worker([&] { read = TextOf(Recognize(page.Get(), english)->text.Get()); });
        worker.join();
        return read;
    };
    const std::u16string first = readOnNewThread();
    EXPECT_FALSE(first.empty());
    const long starts = CountRecognizerStarts();
    EXPECT_EQ(readOnNewThread(), first);
    EXPECT_EQ(CountRecognizerStarts(), starts);
    // While one thread holds the recogniser, another initialises its own.
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool done = false;
    std::thread holder([&] {
        Recognize(page.Get(), english);
        std::unique_lock<std::mutex> guard(lock);
        held = true;
        changed.notify_all();
        changed.wait(guard, [&] { return done; });
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return held; });
    }
    EXPECT_EQ(readOnNewThread(), first);
    EXPECT_EQ(CountRecognizerStarts(), starts + 1);
    {
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    changed.notify_all();
    holder.join();
}

// A block of vertical text is read with the data of vertical text alone: its
// list of drop capitals, empty, starts no recogniser of the other data.
TEST_F(TesseractSessionTest, ABlockWithoutCapitalsStartsOnlyTheRecognizerItReadsWith) {
    ResetHostState();
    const DWORD japanese = session->Install(ParamsOf({"Japanese"}).Get());
    CPtr<Image::IImageDocument> page = DrawTextPage(300, 80, {{{"Reused"}}});
    CPtr<CDocumentBlock> block(new CDocumentBlock(page.Get(), japanese));
    block->dropCaps = new CNoDropCaps;
    block->ModifyAttributes(0, 0x4);
    IRecognizerBlock* blocks[] = {block.Get()};
    EXPECT_EQ(session->Recognize(blocks, 1, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(CountRecognizerInstances(), 1);
    session->ReleaseParams(japanese, 1);
    ResetHostState();
}

// The threads of this process now.
int ThreadCount() {
    int count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) {
            count += entry->d_name[0] != '.' ? 1 : 0;
        }
        ::closedir(tasks);
    }
    return count;
}

TEST_F(TesseractSessionTest, RecognisesOnTheCallingThreadAloneWhateverTheEnvironment) {
    // The test program runs without the OpenMP limit (see CMakeLists.txt):
    // left alone, Tesseract's recogniser would start a team of workers here.
    ASSERT_EQ(std::getenv("OMP_THREAD_LIMIT"), nullptr);
    CPtr<Image::IImageDocument> page = DrawTextPage(1200, 240, {{sampleLines}});
    const int before = ThreadCount();
    int during = 0;
    std::u16string read;
    std::thread worker([&] {
        CPtr<IRecognizerSession> own = Create<IRecognizerSession>(u"RecognizerSession");
        const DWORD handle = own->Install(ParamsOf({"English"}).Get());
        CPtr<CDocumentBlock> block(new CDocumentBlock(page.Get(), handle));
        IRecognizerBlock* blocks[] = {block.Get()};
        EXPECT_EQ(own->Recognize(blocks, 1, nullptr, nullptr, nullptr), 0u);
        read = TextOf(block->text.Get());
        // OpenMP's workers outlive their region: any started would still be here.
        during = ThreadCount();
        own->ReleaseParams(handle, 1);
        ResetHostState();
    });
    worker.join();
    EXPECT_LT(CharacterErrorRate(Expected(sampleLines), read), 0.02);
    // At most the worker itself was added (a thread of an earlier test may
    // end meanwhile); a team of OpenMP workers would be several more.
    EXPECT_LE(during, before + 1);
}

class CCountingCallback : public IRecognizerCallback {
public:
    bool OnBlockRecognized(int, int percent, int index, IRecognizerText*) override {
        percents.push_back(percent);
        return index + 1 < stopAfter;
    }
    void OnMessage(int, const OxObj::CUnicodeString&, int) override {}
    std::vector<int> percents;
    int stopAfter = 100;
};

TEST_F(TesseractSessionTest, CallbackFollowsTheBlocksAndMayStop) {
    CPtr<Image::IImageDocument> page = DrawTextPage(300, 80, {{{"one"}}});
    std::vector<CPtr<CDocumentBlock>> held;
    std::vector<IRecognizerBlock*> blocks;
    for (int i = 0; i < 3; i++) {
        held.emplace_back(new CDocumentBlock(page.Get(), english));
        blocks.push_back(held.back().Get());
    }
    CPtr<CCountingCallback> callback(new CCountingCallback);
    callback->stopAfter = 2;
    EXPECT_EQ(session->Recognize(blocks.data(), 3, callback.Get(), nullptr, nullptr), DWORD(RR_Stopped));
    EXPECT_EQ(callback->percents, (std::vector<int>{33, 66}));
    EXPECT_EQ(held[2]->text->GetState(), 0); // never reached
}

// Blocks read while a thread is lent to the session (a worker with no page
// left) are read partly there, on its own recogniser, and each block gets the
// text it gets read on one thread; the callback hears of them in their order
// on the calling thread.
TEST_F(TesseractSessionTest, BlocksReadPartlyOnALentThreadKeepTheirTextAndOrder) {
    std::vector<CPtr<Image::IImageDocument>> pages;
    for (const std::string& line : sampleLines) {
        pages.push_back(DrawTextPage(1400, 120, {{{line}, 20, 20}}));
    }
    const auto readAll = [&](CCountingCallback* callback) {
        std::vector<CPtr<CDocumentBlock>> held;
        std::vector<IRecognizerBlock*> blocks;
        for (int copy = 0; copy < 3; copy++) {
            for (const CPtr<Image::IImageDocument>& page : pages) {
                held.emplace_back(new CDocumentBlock(page.Get(), english));
                blocks.push_back(held.back().Get());
            }
        }
        EXPECT_EQ(session->Recognize(blocks.data(), static_cast<int>(blocks.size()), callback, nullptr, nullptr), 0u);
        std::vector<std::u16string> texts;
        for (const CPtr<CDocumentBlock>& block : held) {
            texts.push_back(TextOf(block->text.Get()));
        }
        return texts;
    };
    CPtr<CCountingCallback> alone(new CCountingCallback);
    const std::vector<std::u16string> expected = readAll(alone.Get());
    ASSERT_EQ(expected[0], ToU16(sampleLines[0]));
    std::atomic<bool> over{false};
    std::thread lent([&] { CSharedTasks::Lend([&] { return over.load(); }); });
    const long lentBefore = CSharedTasks::LentTaskCount();
    CPtr<CCountingCallback> shared(new CCountingCallback);
    EXPECT_EQ(readAll(shared.Get()), expected);
    const long lentTasks = CSharedTasks::LentTaskCount() - lentBefore;
    over = true;
    CSharedTasks::Wake();
    lent.join();
    EXPECT_GE(lentTasks, 1);
    EXPECT_EQ(shared->percents, alone->percents);
}

} // namespace
} // namespace EngineHost::Testing
