#include "DocumentBuilder.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <string_view>
#include <cmath>
#include <iterator>
#include <optional>

#include "OxObj/Exception.h"
#include "Host/Layout.h"
#include "Host/MarkedAreas.h"
#include "Host/PageObjects.h"
#include "BatchPage.h"
#include "BodyTextSize.h"
#include "CellSizes.h"
#include "FontFamily.h"
#include "FontSizeMeter.h"
#include "FontStyle.h"
#include "PageLayout.h"
#include "PageRaster.h"
#include "PictureEnhancer.h"
#include "Redaction.h"
#include "WordInk.h"
#include "DropCapital.h"
#include "ParagraphFinder.h"
#include "PngEncoder.h"

namespace Engine::Export {

namespace {

// A rule may lie this far (a share of an inch) from the table edge found.
constexpr int ruleBandPerInch = 50;
// A table edge is ruled when a rule runs along this share of it.
constexpr double ruledShare = 0.7;
// A table's cell of fewer letters than this tells its face by chance (the
// foot of a "1" read as a serif): it takes the face of the table's lines.
constexpr size_t shortCellLetters = 5;
// A box's rule runs along this share of the side of the text inside it, and
// stands at most this share of an inch from it.
constexpr double boxRuleShare = 0.9;
constexpr int boxRuleReachPerInch = 3;
// A rule is this many greys darker than the ground beside it.
constexpr int ruleDepthStep = 32;
// A box holds at most this many text blocks one under the other (a title
// over its text, a few paragraphs).
constexpr int boxMostBlocks = 4;
// A tint under a block is at least this grey (lighter than the middle grey: the text on it is
// written dark), and the paper beside the block this much lighter.
constexpr int shadingDarkest = 128;
constexpr int shadingStep = 16;
// The pixels of a band's ground are those within this many greys of its median.
constexpr int groundGreyReach = 8;
// A tint's edge is looked for in strips of this share of an inch, read as the lighter pixels
// (this share of them lie at or under the grey taken), and rises within this many strips.
constexpr int tintEdgeStripsPerInch = 20;
constexpr double tintEdgeGroundShare = 0.9;
constexpr size_t tintEdgeStrips = 2;
// Nor is it looked for within this share of an inch of the image's sides; over and under a
// line it is read in strips at least this share of an inch wide.
constexpr int tintEdgeSideMarginPerInch = 4;
constexpr int tintEdgeLeastStripPerInch = 4;
// A paragraph is shaded where more than two in three of its lines are.
constexpr size_t shadedLinesIn = 2;
constexpr size_t shadedLinesOf = 3;

struct COwnWord {
    CDocWord Word;
    double FontSize = 0; // points, 0 when unknown
    TDocFontFamily Family = TDocFontFamily::Serif;
    bool Bold = false;
    bool Italic = false;
    bool Used = false;
    // The page's font does not spell the word readably (the reader marks such
    // characters): the block it lies in keeps its recognised text.
    bool Unreadable = false;
};

struct CPlacedItem {
    CDocItem Item;
    OxObj::CRect Rect;
    int Block = -1;         // the index of the layout block it comes from (past them: a caption split off one)
    int TextType = -1;      // the text block's type, -1 for other blocks
    bool Floating = false;  // out of the text flow: it shapes no column
    OxObj::CRect Labelled;  // a picture's rectangle with the text of its own around it (a chart's figures)
    bool EdgeLabel = false; // one of a row of labels along a picture's edge: all its words describe it
};

// Tenths of a table's area that ink covers beyond which it is a photograph read as a table, and the
// samples an inch that measure it.
constexpr int pictureInkTenths = 6;
constexpr int samplesPerInch = 75;

// Text types of the layout: the caption paragraphs of a picture, table or
// barcode (above, below, left and right of it).
// The paragraphs in proportional faces around a lone line set at one pitch
// that tell it is of their face.
constexpr size_t leastFaceNeighbours = 3;
// Lines of the other proportional face in a block take its face while the
// block's face holds this many times their letters, and are of its size
// within this many points.
constexpr size_t otherFaceLetterShare = 8;
constexpr double sizeLeeway = 0.5;
constexpr int firstCaptionType = 1;
constexpr int lastCaptionType = 4;
// A text block of at most this many lines next to a picture is its caption
// when nothing says otherwise.
constexpr size_t captionLines = 3;
// Lines of white at the least between a numbered caption set off its picture and the
// text beyond it.
constexpr int captionWhiteLines = 2;
// A picture no taller than this many lines of the text beside it is a line of strokes (a
// signature, a wordmark) that only a caption the layout marks belongs to.
constexpr size_t captionlessPictureLines = 4;
// A line of a chart's label holds at most this many words.
constexpr size_t maxLabelWords = 3;
// A label of a row along a picture's edge is no wider than this many times
// its line's height; such a row holds this many labels at least and spans
// this many tenths of the edge.
constexpr int maxLabelHeights = 4;
constexpr size_t minEdgeLabels = 3;
constexpr int edgeLabelTenths = 6;
// Points by which a caption set away from its picture is smaller than the body text at least.
constexpr double minCaptionSizeStep = 0.5;
// The text type of a line of text inside a picture, and of the line numbers
// down the margin of pleading paper.
constexpr int pictureTextType = 7;
constexpr int numberingTextType = 8;
// The text type of a running title the layout found: a header, a footer or a page number in the
// page's margin band, outside the columns' text.
constexpr int runningTitleTextType = 5;
// Lines, each a number of at most this many digits, that make a numbering
// column also where the layout did not mark one: at least this many.
constexpr size_t numberDigits = 3;
constexpr size_t numberingLines = 3;
// A line of at most this many characters far below its column's text is a
// line at the page's foot.
constexpr size_t footLineLetters = 20;
// Each column over a running foot is at least this many of its heights high.
constexpr int footColumnLines = 3;

// Whether every line of the paragraphs is one number alone (the line
// numbers of a margin), and there are enough of them.
bool IsNumberColumn(const std::vector<CDocParagraph>& paragraphs) {
    size_t lines = 0;
    for (const CDocParagraph& paragraph : paragraphs) {
        for (const CDocLine& line : paragraph.Lines) {
            if (line.Words.size() != 1 || line.Words.front().Text.size() > numberDigits ||
                !std::all_of(line.Words.front().Text.begin(), line.Words.front().Text.end(),
                             [](char16_t code) { return code >= u'0' && code <= u'9'; })) {
                return false;
            }
            lines++;
        }
    }
    return lines >= numberingLines;
}

// A line of a contents entry: its title, a leader of dots, then one last
// word (the page number).
bool IsEntryLine(const CDocLine& line) {
    const std::vector<CDocWord>& words = line.Words;
    return words.size() >= 3 && IsLeaderWord(words[words.size() - 2]) && !IsLeaderWord(words.back());
}

// The lines without their leaders: the evenly spaced dots of a leader are
// no letters of the face (they would pass for the pitch of a typewriter face).
std::vector<CDocLine> WithoutLeaders(std::vector<CDocLine> lines) {
    for (CDocLine& line : lines) {
        line.Words.erase(std::remove_if(line.Words.begin(), line.Words.end(), IsLeaderWord), line.Words.end());
    }
    return lines;
}

// A block that holds at least this many entry lines is (or holds) a table of contents.
constexpr size_t contentsEntries = 2;

OxObj::CRect Joined(const OxObj::CRect& a, const OxObj::CRect& b);

// The bounds of the words' boxes.
OxObj::CRect WordsRect(const std::vector<CDocWord>& words) {
    OxObj::CRect rect;
    for (const CDocWord& word : words) {
        rect = Joined(rect, word.Rect);
    }
    return rect;
}

// The entries of a table of contents each a paragraph of their own, their
// numbers at one tab stop where the block's numbers end (the right edge of
// the widest); the block's other lines (a heading, a title that runs over
// two lines) stay in paragraphs as they were.
std::vector<CDocParagraph> SplitContentsEntries(std::vector<CDocParagraph> paragraphs) {
    size_t entries = 0;
    int numbersRight = 0;
    for (const CDocParagraph& paragraph : paragraphs) {
        for (const CDocLine& line : paragraph.Lines) {
            if (IsEntryLine(line)) {
                entries++;
                numbersRight = std::max(numbersRight, Joined(line.Words.back().Rect, line.Rect).right);
            }
        }
    }
    if (entries < contentsEntries) {
        return paragraphs;
    }
    std::vector<CDocParagraph> split;
    for (CDocParagraph& paragraph : paragraphs) {
        CDocParagraph rest = paragraph;
        rest.Lines.clear();
        rest.Rect = OxObj::CRect();
        auto flush = [&]() {
            if (!rest.Lines.empty()) {
                split.push_back(rest);
                rest.Lines.clear();
                rest.Rect = OxObj::CRect();
            }
        };
        for (CDocLine& line : paragraph.Lines) {
            if (!IsEntryLine(line)) {
                rest.Rect = Joined(rest.Rect, line.Rect);
                rest.Lines.push_back(std::move(line));
                continue;
            }
            flush();
            CDocParagraph entry = paragraph;
            entry.Rect = line.Rect;
            entry.Lines = {std::move(line)};
            entry.LinePitch = 0;
            entry.LeaderRight = numbersRight;
            split.push_back(std::move(entry));
        }
        flush();
    }
    return split;
}

OxObj::CRect Joined(const OxObj::CRect& a, const OxObj::CRect& b) {
    if (a.IsEmpty()) {
        return b;
    }
    if (b.IsEmpty()) {
        return a;
    }
    OxObj::CRect joined;
    joined.Union(a, b);
    return joined;
}

// The bounds of the lines' boxes.
OxObj::CRect LinesRect(const std::vector<CDocLine>& lines) {
    OxObj::CRect rect;
    for (const CDocLine& line : lines) {
        rect = Joined(rect, line.Rect);
    }
    return rect;
}

bool IsSpace(char16_t code) { return code == u' ' || code == u'\t' || code == 0xA0; }

CDocLine LineOfHostLine(IHostTextLine* hostLine) {
    CDocLine line;
    CDocWord word;
    auto finish = [&]() {
        if (!word.Text.empty()) {
            line.Words.push_back(word);
        }
        word = CDocWord();
    };
    for (int i = 0; i < hostLine->GetItemCount(); i++) {
        const char16_t code = hostLine->GetChar(i);
        if (code == 0) {
            continue; // an inline picture
        }
        if (IsSpace(code)) {
            finish();
            continue;
        }
        word.Text.push_back(code);
        word.Chars.push_back(hostLine->GetItemRect(i));
        word.Rect = Joined(word.Rect, hostLine->GetItemRect(i));
    }
    finish();
    // The words' own rectangles give the line's ink; the host's line
    // rectangle stands in only where they have none.
    for (const CDocWord& each : line.Words) {
        line.Rect = Joined(line.Rect, each.Rect);
    }
    if (line.Rect.IsEmpty()) {
        line.Rect = hostLine->GetRect();
    }
    return line;
}

// The host text's paragraphs, each split further where its lines show
// paragraphs of their own; a drop capital is the first letter of its
// paragraph's first word. With the page image the words' sizes are measured
// from their ink where their boxes are far taller (a blurred scan).
std::vector<CDocParagraph> ParagraphsOfHostText(IHostText* text, const OxObj::CRect& frame, int resolution,
                                                const CPageInk* page) {
    std::vector<std::vector<CDocLine>> hostParagraphs;
    const int count = text->GetParagraphCount();
    for (int p = 0; p < std::max(count, 1); p++) {
        const int first = count > 0 ? std::max(0, text->GetParagraphStart(p)) : 0;
        const int end = p + 1 < count ? text->GetParagraphStart(p + 1) : text->GetLineCount();
        std::vector<CDocLine>& lines = hostParagraphs.emplace_back();
        for (int l = first; l < end; l++) {
            lines.push_back(LineOfHostLine(text->GetLine(l)));
        }
        if (page != nullptr) {
            CWordInk::MeasureWords(lines, *page);
        }
    }
    const std::vector<CDropCapital::CJoined> capitals = CDropCapital::Join(hostParagraphs);
    std::vector<CDocParagraph> paragraphs;
    for (std::vector<CDocLine>& lines : hostParagraphs) {
        for (CDocParagraph& paragraph : CParagraphFinder::Split(std::move(lines), frame, resolution)) {
            paragraphs.push_back(std::move(paragraph));
        }
    }
    CDropCapital::Widen(paragraphs, capitals);
    return paragraphs;
}

// The share of letters the recognised text of a block may have beyond its
// own words' share before the own words count as no letters of the page's
// script (a map that gives signs, or characters of another script, for
// the letters drawn).
constexpr double letterShareMargin = 0.5;

// A letter of the Latin, Greek or Cyrillic script.
bool IsAlphabetLetter(char16_t code) {
    return (code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z') ||
           (code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7) || (code >= 0x370 && code <= 0x52F);
}

double LetterShare(const std::u16string& text) {
    const auto letters = std::count_if(text.begin(), text.end(), IsAlphabetLetter);
    return text.empty() ? 0 : static_cast<double>(letters) / static_cast<double>(text.size());
}

// Whether the block's own words are its text. Where the analysis distrusted
// them (a font without a usable map) it recognised the block from the image
// instead: where that reading has far more letters than the own words (a
// map that gives signs or another script's characters for the letters
// drawn) the own words are not the page's text. Words of codes that neither
// spells as words keep the file's text.
bool OwnWordsStand(IHostText* text, const std::vector<COwnWord*>& words) {
    std::u16string own;
    for (const COwnWord* word : words) {
        own += word->Word.Text;
    }
    std::u16string read;
    for (int l = 0; l < text->GetLineCount(); l++) {
        IHostTextLine* line = text->GetLine(l);
        for (int i = 0; i < line->GetItemCount(); i++) {
            const char16_t code = line->GetChar(i);
            if (code != 0 && !IsSpace(code)) {
                read.push_back(code);
            }
        }
    }
    return LetterShare(read) <= LetterShare(own) + letterShareMargin;
}

bool NameHas(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// The flag of a character record whose code does not stand for the glyph drawn.
constexpr DWORD unreadableCharFlag = 0x2;

// The page's own words: each text run split at its spaces.
std::vector<COwnWord> OwnWordsOf(IPageObjectSource* objects) {
    std::vector<COwnWord> words;
    if (objects == nullptr) {
        return words;
    }
    IObjectCollection* blocks = objects->GetTextBlocks();
    for (int b = 0; b < blocks->GetCount(); b++) {
        auto* block = dynamic_cast<IPageTextBlock*>(blocks->GetItem(b));
        if (block == nullptr) {
            continue;
        }
        IObjectCollection* runs = block->GetRuns();
        for (int r = 0; r < runs->GetCount(); r++) {
            auto* run = dynamic_cast<IPageTextRun*>(runs->GetItem(r));
            if (run == nullptr) {
                continue;
            }
            COwnWord word;
            if (IPageRunAttributes* attributes = run->GetAttributes()) {
                const OxObj::rational size = attributes->GetFontSize();
                if (size.denominator > 0 && size.numerator > 0) {
                    word.FontSize = CFontSizeMeter::Rounded(static_cast<double>(size.numerator) / size.denominator);
                }
                const std::string font = attributes->GetFontName().ToUtf8();
                word.Family = CFontFamilyFinder::OfName(font);
                word.Bold = NameHas(font, "Bold") || NameHas(font, "Black") || NameHas(font, "Heavy");
                word.Italic = NameHas(font, "Italic") || NameHas(font, "Oblique");
            }
            auto finish = [&]() {
                if (!word.Word.Text.empty()) {
                    words.push_back(word);
                }
                word.Word = CDocWord();
                word.Unreadable = false;
            };
            for (int c = 0; c < run->GetCharCount(); c++) {
                CPageCharRecord record{};
                run->GetChar(c, record);
                if (IsSpace(static_cast<char16_t>(record.Code))) {
                    finish();
                    continue;
                }
                const OxObj::CRect box(record.Left, record.Top, record.Right, record.Bottom);
                word.Unreadable = word.Unreadable || (record.Flags & unreadableCharFlag) != 0;
                word.Word.Text.push_back(static_cast<char16_t>(record.Code));
                word.Word.Chars.push_back(box);
                word.Word.Rect = Joined(word.Word.Rect, box);
            }
            finish();
        }
    }
    return words;
}

// Lines (top to bottom, words left to right) and paragraphs of loose words;
// a line's size is its words' own size.
// A white gap down the whole height of the words, as wide as this many
// times their usual height, parts two columns set in one block.
constexpr double gutterShare = 1.5;
// Words each column needs before the block counts as two.
constexpr size_t columnWords = 10;

// Where the words of a block fall into two columns side by side: the
// middle of the widest white gap that no word crosses, with enough words
// on either side; -1 when there is none.
// The median height of the words, 0 when there is none.
int MedianWordHeight(const std::vector<COwnWord*>& words) {
    if (words.empty()) {
        return 0;
    }
    std::vector<int> heights;
    for (const COwnWord* word : words) {
        heights.push_back(word->Word.Rect.Height());
    }
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}

int GutterOf(const std::vector<COwnWord*>& words) {
    if (words.size() < 2 * columnWords) {
        return -1;
    }
    std::vector<std::pair<int, int>> spans;
    for (const COwnWord* word : words) {
        spans.emplace_back(word->Word.Rect.left, word->Word.Rect.right);
    }
    const double least = gutterShare * MedianWordHeight(words);
    std::sort(spans.begin(), spans.end());
    int reach = spans.front().second;
    int best = -1;
    int bestWidth = 0;
    for (size_t i = 1; i < spans.size(); i++) {
        const int gap = spans[i].first - reach;
        if (gap > bestWidth && gap >= least && i >= columnWords && spans.size() - i >= columnWords) {
            bestWidth = gap;
            best = reach + gap / 2;
        }
        reach = std::max(reach, spans[i].second);
    }
    return best;
}

std::vector<CDocParagraph> ParagraphsOfWords(std::vector<COwnWord*> words, const OxObj::CRect& frame, int resolution) {
    // Two columns in one block: the left one's paragraphs, then the right one's.
    if (const int gutter = GutterOf(words); gutter >= 0) {
        std::vector<COwnWord*> left;
        std::vector<COwnWord*> right;
        for (COwnWord* word : words) {
            (word->Word.Rect.right <= gutter ? left : right).push_back(word);
        }
        OxObj::CRect leftFrame = frame;
        OxObj::CRect rightFrame = frame;
        leftFrame.right = std::min(frame.right, gutter);
        rightFrame.left = std::max(frame.left, gutter);
        std::vector<CDocParagraph> paragraphs = ParagraphsOfWords(std::move(left), leftFrame, resolution);
        for (CDocParagraph& paragraph : ParagraphsOfWords(std::move(right), rightFrame, resolution)) {
            paragraphs.push_back(std::move(paragraph));
        }
        return paragraphs;
    }
    std::sort(words.begin(), words.end(), [](const COwnWord* a, const COwnWord* b) {
        return a->Word.Rect.top + a->Word.Rect.bottom < b->Word.Rect.top + b->Word.Rect.bottom;
    });
    // A drop capital stands beside several lines: joined to a line by its
    // centre, it would gather the lines beside it (and the first under it)
    // into one line of their words mixed left to right. The lines are built
    // without it, and it joins the first word of the topmost line beside it.
    std::vector<COwnWord*> capitals;
    const int wordHeight = MedianWordHeight(words);
    std::erase_if(words, [&](COwnWord* word) {
        if (!CDropCapital::IsCapital(word->Word, wordHeight)) {
            return false;
        }
        capitals.push_back(word);
        return true;
    });
    std::vector<std::vector<COwnWord*>> lines;
    std::vector<OxObj::CRect> lineRects;
    for (COwnWord* word : words) {
        const int centre = (word->Word.Rect.top + word->Word.Rect.bottom) / 2;
        if (!lines.empty() && centre >= lineRects.back().top && centre < lineRects.back().bottom) {
            lines.back().push_back(word);
            lineRects.back() = Joined(lineRects.back(), word->Word.Rect);
        } else {
            lines.push_back({word});
            lineRects.push_back(word->Word.Rect);
        }
    }
    std::vector<CDocLine> docLines;
    std::vector<bool> bold;
    std::vector<bool> italic;
    std::vector<int> families; // per line: the count of its words in each face
    for (size_t l = 0; l < lines.size(); l++) {
        std::sort(lines[l].begin(), lines[l].end(),
                  [](const COwnWord* a, const COwnWord* b) { return a->Word.Rect.left < b->Word.Rect.left; });
        CDocLine line;
        line.Rect = lineRects[l];
        double sizeSum = 0;
        int sizeCount = 0;
        bool allBold = true;
        bool allItalic = true;
        int counts[docFontFamilies] = {};
        for (COwnWord* word : lines[l]) {
            counts[static_cast<int>(word->Family)]++;
            line.Words.push_back(word->Word);
            line.Words.back().Bold = word->Bold;
            line.Words.back().Italic = word->Italic;
            allBold = allBold && word->Bold;
            allItalic = allItalic && word->Italic;
            if (word->FontSize > 0) {
                sizeSum += word->FontSize;
                sizeCount++;
            }
            word->Used = true;
        }
        line.FontSize = sizeCount > 0 ? CFontSizeMeter::Rounded(sizeSum / sizeCount) : 0;
        docLines.push_back(std::move(line));
        bold.push_back(allBold);
        italic.push_back(allItalic);
        families.insert(families.end(), counts, counts + docFontFamilies);
    }
    std::vector<CDropCapital::CJoined> joined;
    for (COwnWord* capital : capitals) {
        capital->Used = true;
        CDocLine line;
        line.Words.push_back(capital->Word);
        line.Words.back().Bold = capital->Bold;
        line.Words.back().Italic = capital->Italic;
        line.Rect = capital->Word.Rect;
        line.FontSize = capital->FontSize;
        if (CDropCapital::JoinBeside(line, docLines, joined.emplace_back())) {
            continue;
        }
        joined.pop_back();
        // A capital beside no line is a line of its own, before the first
        // line whose middle lies below its top.
        size_t at = 0;
        while (at < docLines.size() && docLines[at].Rect.top + docLines[at].Rect.bottom < 2 * line.Rect.top) {
            at++;
        }
        docLines.insert(docLines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
        bold.insert(bold.begin() + static_cast<std::ptrdiff_t>(at), capital->Bold);
        italic.insert(italic.begin() + static_cast<std::ptrdiff_t>(at), capital->Italic);
        int counts[docFontFamilies] = {};
        counts[static_cast<int>(capital->Family)] = 1;
        families.insert(families.begin() + static_cast<std::ptrdiff_t>(at * docFontFamilies), counts,
                        counts + docFontFamilies);
    }
    std::vector<CDocParagraph> paragraphs = CParagraphFinder::Split(std::move(docLines), frame, resolution);
    CDropCapital::Widen(paragraphs, joined);
    // Split keeps the lines' order: a paragraph is bold or italic when all its lines are.
    size_t next = 0;
    for (CDocParagraph& paragraph : paragraphs) {
        paragraph.Bold = true;
        paragraph.Italic = true;
        int counts[docFontFamilies] = {};
        for (size_t i = 0; i < paragraph.Lines.size(); i++, next++) {
            paragraph.Bold = paragraph.Bold && bold[next];
            paragraph.Italic = paragraph.Italic && italic[next];
            for (int f = 0; f < docFontFamilies; f++) {
                counts[f] += families[next * docFontFamilies + f];
            }
        }
        paragraph.Family = static_cast<TDocFontFamily>(std::max_element(counts, counts + docFontFamilies) - counts);
    }
    return paragraphs;
}

// The words not used yet whose centre lies in the rectangle and, when a region is
// given, in the region too: a block whose region leaves out a part of its bounds (a
// column round a picture and its caption) takes no word of that part.
std::vector<COwnWord*> WordsInside(std::vector<COwnWord>& words, const OxObj::CRect& rect,
                                   const Image::IRegion* region = nullptr) {
    std::vector<COwnWord*> inside;
    for (COwnWord& word : words) {
        const OxObj::CPoint centre((word.Word.Rect.left + word.Word.Rect.right) / 2,
                                   (word.Word.Rect.top + word.Word.Rect.bottom) / 2);
        if (!word.Used && rect.PtInRect(centre) && (region == nullptr || region->ContainsPoint(centre.x, centre.y))) {
            inside.push_back(&word);
        }
    }
    return inside;
}

std::vector<int> EdgesOf(ITableBoundaryList* lines) {
    std::vector<int> edges;
    for (int i = 0; i < lines->GetCount(); i++) {
        edges.push_back(lines->GetItem(i)->GetPosition());
    }
    return edges;
}

// The rectangles of the pictures a page draws of its own (page-image pixels).
std::vector<OxObj::CRect> OwnRastersOf(IPageObjectSource* objects) {
    std::vector<OxObj::CRect> rects;
    IObjectCollection* rasters = objects != nullptr ? objects->GetRasters() : nullptr;
    for (int i = 0; rasters != nullptr && i < rasters->GetCount(); i++) {
        if (const auto* raster = dynamic_cast<IPageImageObject*>(rasters->GetItem(i))) {
            rects.push_back(raster->GetRect());
        }
    }
    return rects;
}

bool HasOwnText(IAnalysisPage* page) {
    return page->GetOwnObjects() != nullptr && page->GetOwnObjects()->GetTextBlocks()->GetCount() > 0;
}

// Whether the page draws a rule from `from` to `to` along the line at `at`
// (a row edge when horizontal, else a column edge): inked pixels near the
// line along `share` of its length. A half-point grey rule renders lighter
// than the middle grey, so any ink counts, not only dark pixels.
bool IsRuled(const CPageRaster& pixels, int resolution, int from, int to, int at, bool horizontal,
             double share = ruledShare) {
    if (to <= from) {
        return false;
    }
    const int band = std::max(2, resolution / ruleBandPerInch);
    const double needed = share * (to - from);
    int dark = 0;
    for (int along = from; along < to; along++) {
        for (int across = at - band; across <= at + band; across++) {
            if (horizontal ? pixels.IsInked(along, across) : pixels.IsInked(across, along)) {
                dark++;
                break;
            }
        }
        if (dark + (to - along - 1) < needed) {
            return false; // the rest of the line cannot make up the share
        }
    }
    return dark >= needed;
}

// The grey that `share` of the counted pixels lie at or under (counts per grey, total of them).
int GreyOfShare(const std::array<long, 256>& counts, long total, double share) {
    int grey = 0;
    for (long seen = counts[0]; grey < 255 && static_cast<double>(seen) < share * static_cast<double>(total);
         seen += counts[static_cast<size_t>(++grey)]) {
    }
    return grey;
}

// How dark the page is along row (or column) `at` from `from` to `to`: along it, the darkest
// pixel within a rule's band of it, and of those the median (a rule drawn a little askew stays in
// its band; the ground's noise darkens the measure of paper as much everywhere).
int RowDepth(const CPageRaster& pixels, int resolution, int from, int to, int at, bool horizontal) {
    const int band = std::max(2, resolution / ruleBandPerInch);
    std::array<long, 256> counts{};
    long total = 0;
    for (int along = from; along < to; along += 2) {
        int darkest = 255;
        for (int across = at - band; across <= at + band; across++) {
            darkest = std::min(darkest, horizontal ? pixels.GreyAt(along, across) : pixels.GreyAt(across, along));
        }
        counts[static_cast<size_t>(darkest)]++;
        total++;
    }
    return GreyOfShare(counts, total, 0.5);
}

// Whether a rule runs along row (or column) `at`, darker by a clear step than the ground a little
// way off it on one side at least: a rule stands out of the paper beside it. A ground inked all
// round (a dark fall-off of the light into a scan's corner, a dark tint) draws no rule.
bool IsRuleOnGround(const CPageRaster& pixels, int resolution, int from, int to, int at, bool horizontal,
                    double share = ruledShare) {
    if (!IsRuled(pixels, resolution, from, to, at, horizontal, share)) {
        return false;
    }
    const int clear = 3 * std::max(2, resolution / ruleBandPerInch);
    const int ground = std::max(RowDepth(pixels, resolution, from, to, at - clear, horizontal),
                                RowDepth(pixels, resolution, from, to, at + clear, horizontal));
    return RowDepth(pixels, resolution, from, to, at, horizontal) + ruleDepthStep <= ground;
}

// The rule nearest the block's side (top, bottom, left or right, as `step`
// goes: -1 outward above or left, +1 below or right) within reach of it,
// along the block's length: its row or column, -1 when there is none. A line
// of text is inked along much of a row, never as nearly all along as a rule.
int RuleBeside(const CPageRaster& pixels, int resolution, const OxObj::CRect& rect, bool horizontal, int step) {
    const int band = std::max(2, resolution / ruleBandPerInch);
    const int reach = resolution / boxRuleReachPerInch;
    const int edge = horizontal ? (step < 0 ? rect.top : rect.bottom) : (step < 0 ? rect.left : rect.right);
    const int from = horizontal ? rect.left : rect.top;
    const int to = horizontal ? rect.right : rect.bottom;
    for (int at = edge + step * (band + 1); std::abs(at - edge) <= reach; at += step) {
        if (IsRuleOnGround(pixels, resolution, from, to, at, horizontal, boxRuleShare)) {
            return at;
        }
    }
    return -1;
}

// Whether the block stands in a box the page rules around it: a rule on each
// side within reach of its text, each running from corner to corner and
// ending there. Rules that run on past the corners (a column rule, a rule
// across the page under a title) make no box.
bool IsBoxedOn(const CPageRaster& pixels, int resolution, const OxObj::CRect& rect) {
    const int top = RuleBeside(pixels, resolution, rect, true, -1);
    const int bottom = RuleBeside(pixels, resolution, rect, true, 1);
    const int left = RuleBeside(pixels, resolution, rect, false, -1);
    const int right = RuleBeside(pixels, resolution, rect, false, 1);
    if (top < 0 || bottom < 0 || left < 0 || right < 0) {
        return false;
    }
    const int band = std::max(2, resolution / ruleBandPerInch);
    const int beyond = resolution / boxRuleReachPerInch;
    auto closed = [&](int from, int to, int at, bool horizontal) {
        return IsRuled(pixels, resolution, from, to, at, horizontal, boxRuleShare) &&
               !IsRuled(pixels, resolution, from - beyond, from - 2 * band, at, horizontal) &&
               !IsRuled(pixels, resolution, to + 2 * band, to + beyond, at, horizontal);
    };
    return closed(left, right, top, true) && closed(left, right, bottom, true) && closed(top, bottom, left, false) &&
           closed(top, bottom, right, false);
}

// A text block the box's rules may stand around: not the text of a picture.
bool IsBoxableText(ILABlock* block) {
    const auto* text = dynamic_cast<ILATextBlock*>(block);
    return text != nullptr && text->GetTextType() != pictureTextType;
}

// Whether the rule in row `at` beside the block ends near the block's sides: no rule on past
// them, beyond the reach of a rule drawn a little wider than the text it sets off. What runs
// on is a line, with white over or under it; ink all round that row there is something else
// beside the block (a photograph), not its rule.
bool EndsBesideBlock(const CPageRaster& pixels, int resolution, const OxObj::CRect& rect, int at) {
    const int beyond = resolution / boxRuleReachPerInch;
    auto runsOn = [&](int from, int to) { return IsRuleOnGround(pixels, resolution, from, to, at, true); };
    return !runsOn(rect.left - 2 * beyond, rect.left - beyond) && !runsOn(rect.right + beyond, rect.right + 2 * beyond);
}

// The rows of the rules the page draws close over and under the block.
CWordMeasures::CRulesAround RulesAroundOn(const CPageRaster& pixels, int resolution, const OxObj::CRect& rect) {
    CWordMeasures::CRulesAround rules{RuleBeside(pixels, resolution, rect, true, -1),
                                      RuleBeside(pixels, resolution, rect, true, 1)};
    rules.Own = rules.Above >= 0 && rules.Below >= 0 && EndsBesideBlock(pixels, resolution, rect, rules.Above) &&
                EndsBesideBlock(pixels, resolution, rect, rules.Below);
    return rules;
}

// The lines of the page's text blocks (not a picture's text), as the builder reads them.
std::vector<OxObj::CRect> TextLinesOf(ILABlockList* blocks) {
    std::vector<OxObj::CRect> lines;
    for (int i = 0; i < blocks->GetCount(); i++) {
        auto* block = dynamic_cast<ILATextBlock*>(blocks->GetItem(i));
        IHostText* text = block != nullptr && IsBoxableText(block) ? block->GetText() : nullptr;
        for (int l = 0; text != nullptr && l < text->GetLineCount(); l++) {
            lines.push_back(LineOfHostLine(text->GetLine(l)).Rect);
        }
    }
    return lines;
}

// The ground under a band of the page: its pixels' median grey (letters ink less than half of a
// line's band), or the grey that share of them lie at or under, every other pixel of every other
// row read; 255 for a black-and-white page (its shading is dots) or a band off the page.
int GroundGreyOf(const CPageRaster& pixels, const OxObj::CRect& band, double share = 0.5) {
    OxObj::CRect rect;
    rect.Intersect(band, OxObj::CRect(0, 0, pixels.Width(), pixels.Height()));
    if (pixels.IsBlackWhite() || rect.IsEmpty()) {
        return 255;
    }
    std::array<long, 256> counts{};
    long total = 0;
    std::vector<unsigned char> greys(static_cast<size_t>(rect.Width()));
    for (int y = rect.top; y < rect.bottom; y += 2) {
        pixels.GreyRow(y, rect.left, rect.Width(), greys.data());
        for (size_t x = 0; x < greys.size(); x += 2) {
            counts[greys[x]]++;
            total++;
        }
    }
    return GreyOfShare(counts, total, share);
}

// Whether the ground under the line's band steps up to a lighter one somewhere beside it, over,
// under, left or right of it: the edge of a tinted box. The ground is read strip by strip out to
// the page's sides, as the lightest tenth of each strip's pixels (the paper between letters,
// however heavy the type crossed); an edge is a rise by half the tint's step within a few strips.
// Uneven light (a lamp's fall-off into the corner of a scan) darkens the paper gradually and has
// none.
bool HasTintEdge(const CPageRaster& pixels, int resolution, const OxObj::CRect& band) {
    const int depth = std::max(2, resolution / tintEdgeStripsPerInch);
    // The walk stops short of the image's sides: a scan straightened or cleaned there is white
    // fill, not paper.
    const int side = resolution / tintEdgeSideMarginPerInch;
    const OxObj::CRect page(side, side, pixels.Width() - side, pixels.Height() - side);
    // A short line (a page number) is read in strips as wide as a few words: a strip of a few
    // letters' width is all ink over their rows.
    OxObj::CRect wide = band;
    const int least = resolution / tintEdgeLeastStripPerInch;
    if (wide.Width() < least) {
        wide.left = (band.left + band.right - least) / 2;
        wide.right = wide.left + least;
    }
    for (int way = 0; way < 4; way++) {
        // From the strip inside the band's side outward: the ground the rise is measured from is
        // the one next to it (a band across a fall-off is lighter at one end than in the mean).
        std::vector<int> greys;
        for (int k = -1;; k++) {
            OxObj::CRect strip = way < 2 ? band : wide;
            switch (way) {
            case 0:
                strip.left = band.left - (k + 1) * depth, strip.right = strip.left + depth;
                break;
            case 1:
                strip.left = band.right + k * depth, strip.right = strip.left + depth;
                break;
            case 2:
                strip.top = band.top - (k + 1) * depth, strip.bottom = strip.top + depth;
                break;
            default:
                strip.top = band.bottom + k * depth, strip.bottom = strip.top + depth;
                break;
            }
            if (strip.left < page.left || strip.top < page.top || strip.right > page.right ||
                strip.bottom > page.bottom) {
                break;
            }
            const int grey = GroundGreyOf(pixels, strip, tintEdgeGroundShare);
            const size_t back = std::min(greys.size(), tintEdgeStrips);
            if (back > 0 && grey >= greys[greys.size() - back] + shadingStep / 2) {
                return true;
            }
            greys.push_back(grey);
        }
    }
    return false;
}

// The mean colour, as "RRGGBB", of the band's pixels within a few greys of its ground's grey,
// read as GroundGreyOf reads them.
std::string GroundColourOf(const CPageRaster& pixels, const OxObj::CRect& band, int grey) {
    OxObj::CRect rect;
    rect.Intersect(band, OxObj::CRect(0, 0, pixels.Width(), pixels.Height()));
    std::array<long, 3> sums{};
    long near = 0;
    for (int y = rect.top; y < rect.bottom; y += 2) {
        for (int x = rect.left; x < rect.right; x += 2) {
            if (std::abs(pixels.GreyAt(x, y) - grey) <= groundGreyReach) {
                unsigned char rgb[3];
                pixels.GetColour(x, y, rgb);
                for (size_t c = 0; c < 3; c++) {
                    sums[c] += rgb[c];
                }
                near++;
            }
        }
    }
    if (near == 0) {
        return {};
    }
    return RgbHex(static_cast<std::uint32_t>(sums[0] / near) | static_cast<std::uint32_t>(sums[1] / near) << 8 |
                  static_cast<std::uint32_t>(sums[2] / near) << 16);
}

// The shading the page lays under each of the lines (a tinted box), as "RRGGBB", empty for none:
// the ground of the line's band (the line and half its height over and under it, the white
// between it and its neighbours) where that is darker by a clear step than the ground under most
// of the page's lines (the paper, however grey or yellowed). A tint darker than the middle grey
// (a dark box with light type) is not taken: the text is written dark. Nor is a ground with no
// edge to a lighter one (uneven light).
std::vector<std::string> LineShadingsOn(const CPageRaster& pixels, int resolution,
                                        const std::vector<OxObj::CRect>& lines) {
    // Each line's band; its ground's colour is read only where its grey tells a tint.
    std::vector<OxObj::CRect> bands;
    std::vector<int> greys;
    for (const OxObj::CRect& line : lines) {
        const int half = line.Height() / 2;
        bands.emplace_back(line.left, line.top - half, line.right, line.bottom + half);
        greys.push_back(GroundGreyOf(pixels, bands.back()));
    }
    std::vector<std::string> fills(lines.size());
    if (greys.empty()) {
        return fills;
    }
    std::vector<int> sorted = greys;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const int paper = sorted[sorted.size() / 2];
    for (size_t i = 0; i < fills.size(); i++) {
        if (greys[i] >= shadingDarkest && greys[i] + shadingStep <= paper &&
            HasTintEdge(pixels, resolution, bands[i])) {
            fills[i] = GroundColourOf(pixels, bands[i], greys[i]);
        }
    }
    return fills;
}

// Which of the blocks stand in a box the page rules around them: a block
// alone, or with the blocks that follow it one under the other, as many as
// the box holds (a box's title is a block of its own over its text).
std::vector<bool> BoxedBlocksOn(const CPageRaster& pixels, int resolution, ILABlockList* blocks) {
    const int count = blocks->GetCount();
    std::vector<bool> boxed(static_cast<size_t>(count), false);
    for (int i = 0; i < count; i++) {
        if (!IsBoxableText(blocks->GetItem(i))) {
            continue;
        }
        OxObj::CRect rect = blocks->GetItem(i)->GetRegion()->GetBoundingRect();
        // The box's top rule stands over its first block.
        if (RuleBeside(pixels, resolution, rect, true, -1) < 0) {
            continue;
        }
        for (int j = i; j < count && j < i + boxMostBlocks; j++) {
            if (j > i) {
                const OxObj::CRect next = blocks->GetItem(j)->GetRegion()->GetBoundingRect();
                if (!IsBoxableText(blocks->GetItem(j)) || next.top < rect.bottom || next.left >= rect.right ||
                    rect.left >= next.right) {
                    break;
                }
                rect = Joined(rect, next);
            }
            if (IsBoxedOn(pixels, resolution, rect)) {
                std::fill(boxed.begin() + i, boxed.begin() + j + 1, true);
                i = j;
                break;
            }
        }
    }
    return boxed;
}

class CPageReader {
public:
    CPageReader(IAnalysisPage* page, int resolution, const CDocumentBuilder::COptions& options,
                const CWordMeasures* measures)
        : page(page), resolution(resolution), keepPictures(options.KeepPictures), keepLayout(options.KeepLayout),
          findFaces(options.FindFaces), onlyBlock(options.OnlyBlock), ownText(HasOwnText(page)),
          // What the user redacted is blackened on the raster: measures kept
          // from before are not of those pixels.
          kept(RedactedRectsOf(page).empty() ? measures : nullptr),
          ink([this]() -> const CPageRaster& { return Raster(); }, kept) {
        if (ownText) {
            ownWords = OwnWordsOf(page->GetOwnObjects());
            ownRasters = OwnRastersOf(page->GetOwnObjects());
        }
    }

    CDocPage Read() {
        CDocPage result;
        // The layout is as large as the page image: a page whose image was
        // let go is not rendered again for its size.
        const OxObj::CSize size = page->GetLayout()->GetSize();
        result.Width = size.cx;
        result.Height = size.cy;
        result.Resolution = resolution;
        result.OwnText = ownText;
        std::vector<CPlacedItem> items;
        ILABlockList* blocks = page->GetLayout()->GetBlocks();
        boxedBlocks = BoxedBlocks(blocks);
        rulesAround = RulesAroundBlocks(blocks);
        for (int i = 0; i < blocks->GetCount(); i++) {
            if (onlyBlock < 0 || onlyBlock == i) {
                ReadBlock(blocks->GetItem(i), i, items);
            }
        }
        if (ownText && onlyBlock >= 0) {
            // One area alone: of the words no item took (a table without its
            // cell grid takes none), those inside it stay; the others go.
            const OxObj::CRect area = blocks->GetItem(onlyBlock)->GetRegion()->GetBoundingRect();
            const std::vector<COwnWord*> inside = WordsInside(ownWords, area);
            for (COwnWord& word : ownWords) {
                word.Used = word.Used || std::find(inside.begin(), inside.end(), &word) == inside.end();
            }
        }
        if (ownText) {
            AddLooseWords(items);
        }
        JoinCapitalsApart(items);
        JoinLinesCutAtGutter(items);
        SplitCaptionsOffBodyLines(items);
        if (findFaces) {
            GiveUntoldFaces(items);
            // A scan's words in bold and italic, as its strokes show them (a
            // page's own words have them from their fonts).
            if (!ownText) {
                std::vector<int> tableOf;
                const std::vector<CDocParagraph*> paragraphs = ParagraphsOf(items, &tableOf);
                CFontStyleFinder::MarkWords(paragraphs, ink, resolution, tableOf);
            }
        }
        // Redacted content goes first: nothing inside a redacted area reaches a
        // picture's description or a caption either.
        const std::vector<OxObj::CRect> redacted = RedactedRectsOf(page);
        std::erase_if(items, [&redacted](CPlacedItem& placed) { return !RedactItem(placed.Item, redacted); });
        MarkPictureLabels(items);
        KeepPictureTextWithPictures(items);
        KeepLinesUnderHeadings(items);
        JoinLinesWrappedBesidePictures(items);
        KeepCaptionsWithPictures(items);
        ReadTitlesOverPicturesFirst(items);
        ReadPicturesWithTheColumnsUnderThem(items);
        if (findFaces && !ownText) {
            EvenBodyTextSize(BodyParagraphsOf(items), resolution, TablesOf(items));
        }
        if (onlyBlock < 0) {
            AddStamps(items);
        }
        const int split = SplitPosition();
        result.Sections = split > 0 && split < result.Width ? ArrangeSpread(std::move(items), split, keepLayout)
                                                            : Arrange(std::move(items), keepLayout);
        if (keepLayout) {
            FrameSideNotes(result.Sections);
            JoinSingleColumnSections(result.Sections);
            FrameFootLines(result.Sections);
        }
        CPageLayout::Place(result);
        return result;
    }

private:
    // A drop capital the layout set apart as a block of its own: its one
    // letter joins the first word of the paragraph it heads, whose first
    // line stands beside it.
    static void JoinCapitalsApart(std::vector<CPlacedItem>& items) {
        for (size_t i = 0; i < items.size();) {
            const auto* capital = std::get_if<CDocParagraph>(&items[i].Item);
            bool joined = false;
            if (capital != nullptr && items[i].TextType != pictureTextType && capital->Lines.size() == 1 &&
                capital->Lines.front().Words.size() == 1) {
                for (size_t j = 0; j < items.size() && !joined; j++) {
                    auto* paragraph = std::get_if<CDocParagraph>(&items[j].Item);
                    joined = j != i && paragraph != nullptr && items[j].TextType != pictureTextType &&
                             CDropCapital::JoinApart(capital->Lines.front(), *paragraph);
                    if (joined) {
                        items[j].Rect.Union(items[j].Rect, items[i].Rect);
                    }
                }
            }
            if (joined) {
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                i++;
            }
        }
    }

    // Paragraphs whose letters are too few to tell their face (a short line
    // of an address, a date) take the face of the page's other text; a
    // table's cells take the face the table's other cells tell.
    static void GiveUntoldFaces(std::vector<CPlacedItem>& items) {
        CFontFamilyFinder::GiveUntoldFaces(ParagraphsOf(items));
        for (CDocTable* table : TablesOf(items)) {
            std::vector<CDocParagraph*> cells;
            for (CDocCell& cell : table->Cells) {
                for (CDocParagraph& paragraph : cell.Paragraphs) {
                    cells.push_back(&paragraph);
                }
            }
            CFontFamilyFinder::GiveTableFaces(cells);
        }
    }

    // A heading in large type across columns that the layout cut at the columns' gutter comes as two
    // text items, its lines' left halves and, read after the left column, their right halves: each
    // line of the right item goes on the line of the left item at its height, of its height, a
    // word's space away (a gutter between columns is wider than their lines are high). The right
    // halves join the left ones' lines, so that the heading is one paragraph of all its words in its
    // place in the reading order.
    static void JoinLinesCutAtGutter(std::vector<CPlacedItem>& items) {
        for (size_t i = 0; i < items.size(); i++) {
            for (size_t k = i + 1; k < items.size() && IsHeadingText(items[i]); k++) {
                if (!IsHeadingText(items[k])) {
                    continue;
                }
                auto& left = std::get<CDocParagraph>(items[i].Item);
                auto& right = std::get<CDocParagraph>(items[k].Item);
                if (right.Lines.size() > left.Lines.size() || !GoOnLines(left, right)) {
                    continue;
                }
                for (size_t l = 0; l < right.Lines.size(); l++) {
                    CDocLine& line = left.Lines[l];
                    std::move(right.Lines[l].Words.begin(), right.Lines[l].Words.end(), std::back_inserter(line.Words));
                    line.Rect = Joined(line.Rect, right.Lines[l].Rect);
                }
                left.Rect = Joined(left.Rect, right.Rect);
                items[i].Rect = Joined(items[i].Rect, items[k].Rect);
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(k));
                k = i; // the joined lines may go on farther right still
            }
        }
    }

    // A paragraph of a few lines in the text flow, which a heading may be.
    static bool IsHeadingText(const CPlacedItem& placed) {
        const auto* paragraph = std::get_if<CDocParagraph>(&placed.Item);
        return paragraph != nullptr && !placed.Floating && placed.TextType == 0 && paragraph->Frame.IsEmpty() &&
               !paragraph->Lines.empty() && paragraph->Lines.size() <= headingLines &&
               std::all_of(paragraph->Lines.begin(), paragraph->Lines.end(),
                           [](const CDocLine& line) { return !line.Rect.IsEmpty() && !line.Words.empty(); });
    }

    // Whether each line of the right paragraph goes on the left one's line of its place, from its
    // top down: as high, at its height, starting right of its end by no more than half its height.
    static bool GoOnLines(const CDocParagraph& left, const CDocParagraph& right) {
        for (size_t l = 0; l < right.Lines.size(); l++) {
            const OxObj::CRect& a = left.Lines[l].Rect;
            const OxObj::CRect& b = right.Lines[l].Rect;
            const int height = std::min(a.Height(), b.Height());
            const int shared = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            const int gap = b.left - a.right;
            if (std::max(a.Height(), b.Height()) * 4 > height * 5 || shared * 4 < height * 3 || gap * 2 > height ||
                gap * 4 < -height) {
                return false;
            }
        }
        return true;
    }

    // The paragraphs of the items, those of table cells too; `tableOf`, where
    // given, receives for each the number of the table whose cell holds it
    // (-1: none).
    static std::vector<CDocParagraph*> ParagraphsOf(std::vector<CPlacedItem>& items,
                                                    std::vector<int>* tableOf = nullptr) {
        std::vector<CDocParagraph*> paragraphs;
        int tables = 0;
        for (CPlacedItem& placed : items) {
            if (auto* paragraph = std::get_if<CDocParagraph>(&placed.Item)) {
                paragraphs.push_back(paragraph);
                if (tableOf != nullptr) {
                    tableOf->push_back(-1);
                }
            } else if (auto* table = std::get_if<CDocTable>(&placed.Item)) {
                for (CDocCell& cell : table->Cells) {
                    for (CDocParagraph& each : cell.Paragraphs) {
                        paragraphs.push_back(&each);
                        if (tableOf != nullptr) {
                            tableOf->push_back(tables);
                        }
                    }
                }
                tables++;
            }
        }
        return paragraphs;
    }

    static std::vector<CDocTable*> TablesOf(std::vector<CPlacedItem>& items) {
        std::vector<CDocTable*> tables;
        for (CPlacedItem& placed : items) {
            if (auto* table = std::get_if<CDocTable>(&placed.Item)) {
                tables.push_back(table);
            }
        }
        return tables;
    }

    // The paragraphs of the page's text, not those of tables (their cells take sizes of their own) nor
    // the text shown inside pictures.
    static std::vector<CDocParagraph*> BodyParagraphsOf(std::vector<CPlacedItem>& items) {
        std::vector<CDocParagraph*> paragraphs;
        for (CPlacedItem& placed : items) {
            if (auto* paragraph = std::get_if<CDocParagraph>(&placed.Item);
                paragraph && placed.TextType != pictureTextType) {
                paragraphs.push_back(paragraph);
            }
        }
        return paragraphs;
    }

    // The paragraphs of the block's text; `measured` tells whether their
    // sizes were measured on the image (recognised text) rather than given by
    // the page's own words. The page's own words are those in rect and, when
    // given, in the block's region.
    std::vector<CDocParagraph> TextOf(IHostText* text, const OxObj::CRect& rect, bool* measured = nullptr,
                                      const Image::IRegion* region = nullptr) {
        if (measured != nullptr) {
            *measured = false;
        }
        if (ownText) {
            std::vector<COwnWord*> inside = WordsInside(ownWords, rect, region);
            // A block without words of the page's own (a scan placed on the
            // page), or with words its font does not spell readably, keeps the
            // text recognised from its image.
            const bool readable =
                    std::none_of(inside.begin(), inside.end(), [](const COwnWord* word) { return word->Unreadable; });
            if (text == nullptr || (!inside.empty() && readable && OwnWordsStand(text, inside))) {
                std::vector<OxObj::CRect> wordRects;
                for (const COwnWord* word : inside) {
                    wordRects.push_back(word->Word.Rect);
                }
                std::vector<CDocParagraph> paragraphs = ParagraphsOfWords(std::move(inside), rect, resolution);
                if (text != nullptr) {
                    std::vector<CDocParagraph> shown = TextOnlyPicturesShow(text, rect, wordRects);
                    std::move(shown.begin(), shown.end(), std::back_inserter(paragraphs));
                    std::stable_sort(
                            paragraphs.begin(), paragraphs.end(),
                            [](const CDocParagraph& a, const CDocParagraph& b) { return a.Rect.top < b.Rect.top; });
                }
                return paragraphs;
            }
            for (COwnWord* word : inside) {
                word->Used = true;
            }
        }
        std::vector<CDocParagraph> paragraphs =
                ParagraphsOfHostText(text, rect, resolution, findFaces ? &ink : nullptr);
        if (measured != nullptr) {
            *measured = true;
        }
        for (CDocParagraph& paragraph : paragraphs) {
            GiveFace(paragraph);
        }
        SettleLoneLines(paragraphs);
        return paragraphs;
    }

    // The recognised lines of a block of the page's own words that stand inside a picture the page
    // draws and meet none of those words (a printed paragraph pasted into the page as an image, which
    // the layout set in one block with the text beside it): the page has them only as pixels, so
    // their recognised text is kept, in the paragraphs their lines show within the picture.
    std::vector<CDocParagraph> TextOnlyPicturesShow(IHostText* text, const OxObj::CRect& rect,
                                                    const std::vector<OxObj::CRect>& ownWordRects) {
        std::vector<CDocParagraph> shown;
        if (ownRasters.empty()) {
            return shown;
        }
        std::vector<CDocLine> lines;
        for (int l = 0; l < text->GetLineCount(); l++) {
            lines.push_back(LineOfHostLine(text->GetLine(l)));
        }
        const auto meetsOwnWord = [&ownWordRects](const CDocLine& line) {
            return std::any_of(ownWordRects.begin(), ownWordRects.end(),
                               [&line](const OxObj::CRect& word) { return OxObj::CRect().Intersect(word, line.Rect); });
        };
        std::erase_if(lines, [&meetsOwnWord](const CDocLine& line) {
            return line.Rect.IsEmpty() || line.Words.empty() || meetsOwnWord(line);
        });
        for (const OxObj::CRect& raster : ownRasters) {
            std::vector<CDocLine> inside;
            for (CDocLine& line : lines) {
                const OxObj::CPoint centre((line.Rect.left + line.Rect.right) / 2,
                                           (line.Rect.top + line.Rect.bottom) / 2);
                if (!line.Words.empty() && raster.PtInRect(centre)) {
                    inside.push_back(std::move(line));
                    line.Words.clear(); // taken
                }
            }
            if (inside.empty()) {
                continue;
            }
            if (findFaces) {
                CWordInk::MeasureWords(inside, ink);
            }
            OxObj::CRect frame;
            frame.Intersect(raster, rect);
            for (CDocParagraph& paragraph : CParagraphFinder::Split(std::move(inside), frame, resolution)) {
                GiveFace(paragraph);
                shown.push_back(std::move(paragraph));
            }
        }
        return shown;
    }

    // Lines set one a paragraph beside a picture tell their face from a line's
    // letters alone, too few to tell it: one may fall at one pitch by chance (a
    // line of short words, "and was the the the"), and on a blurred scan of
    // 150 dpi the few stems of a line may have lost their serifs. Among
    // paragraphs of its block in proportional faces, one line set at one pitch,
    // or plain lines of the block's size in the other proportional face that
    // hold few of the block's letters, are of the block's face and size.
    static void SettleLoneLines(std::vector<CDocParagraph>& paragraphs) {
        std::vector<double> sizes;
        size_t letters[docFontFamilies] = {};
        size_t counts[docFontFamilies] = {};
        for (const CDocParagraph& paragraph : paragraphs) {
            if (paragraph.FamilyFound) {
                letters[static_cast<int>(paragraph.Family)] += paragraph.Text().size();
                counts[static_cast<int>(paragraph.Family)]++;
                if (paragraph.Family != TDocFontFamily::Mono) {
                    sizes.push_back(paragraph.FontSize);
                }
            }
        }
        if (sizes.size() < leastFaceNeighbours) {
            return;
        }
        const auto serif = static_cast<int>(TDocFontFamily::Serif);
        const auto sans = static_cast<int>(TDocFontFamily::Sans);
        const int family = letters[sans] > letters[serif] ? sans : serif;
        const int other = family == sans ? serif : sans;
        std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
        const double size = sizes[sizes.size() / 2];
        const auto oneLine = [](const CDocParagraph& paragraph, int face) {
            return paragraph.FamilyFound && static_cast<int>(paragraph.Family) == face && paragraph.Lines.size() == 1;
        };
        const auto plain = [size](const CDocParagraph& paragraph) {
            const auto styled = [](const CDocWord& word) { return word.Bold || word.Italic; };
            return !paragraph.Bold && !paragraph.Italic && std::abs(paragraph.FontSize - size) < sizeLeeway &&
                   std::none_of(paragraph.Lines[0].Words.begin(), paragraph.Lines[0].Words.end(), styled);
        };
        const bool settleOther =
                counts[family] >= leastFaceNeighbours && letters[other] * otherFaceLetterShare <= letters[family];
        for (CDocParagraph& paragraph : paragraphs) {
            const bool loneMono = counts[static_cast<int>(TDocFontFamily::Mono)] == 1 &&
                                  oneLine(paragraph, static_cast<int>(TDocFontFamily::Mono));
            const bool loneOther = settleOther && oneLine(paragraph, other) && plain(paragraph);
            if (loneMono || loneOther) {
                paragraph.Family = static_cast<TDocFontFamily>(family);
                paragraph.FontSize = size;
            }
        }
    }

    // The face and size of a recognised paragraph as its letters on the page show them.
    void GiveFace(CDocParagraph& paragraph) {
        if (!findFaces) {
            return;
        }
        const CFontFamilyFinder::CFace face =
                CFontFamilyFinder::OfLines(WithoutLeaders(paragraph.Lines), &ink, resolution);
        paragraph.Family = face.Family;
        paragraph.FamilyFound = face.Found;
        paragraph.SerifWidthLean = face.SerifWidthLean;
        paragraph.SansWidthShare = face.SansWidthShare;
        if (face.Points > 0) {
            paragraph.FontSize = face.Points;
        }
    }

    void ReadBlock(ILABlock* block, int index, std::vector<CPlacedItem>& items) {
        const OxObj::CRect rect = block->GetRegion()->GetBoundingRect();
        if (auto* text = dynamic_cast<ILATextBlock*>(block)) {
            std::vector<CDocParagraph> paragraphs =
                    SplitListItems(SplitContentsEntries(TextOf(text->GetText(), rect, nullptr, block->GetRegion())));
            int type = text->GetTextType();
            if (type != pictureTextType && (type == numberingTextType || IsNumberColumn(paragraphs))) {
                ReadNumbering(std::move(paragraphs), rect, index, items);
                return;
            }
            if (type == pictureTextType) {
                paragraphs = CParagraphFinder::OnePerLine(std::move(paragraphs));
            } else if (!paragraphs.empty() && boxedBlocks[static_cast<size_t>(index)]) {
                // A side note in a ruled box keeps its box around its paragraphs.
                for (CDocParagraph& paragraph : paragraphs) {
                    paragraph.Border = true;
                }
            } else if (!paragraphs.empty()) {
                RuleOff(paragraphs, index, rect);
            }
            for (CDocParagraph& paragraph : paragraphs) {
                const OxObj::CRect at = paragraph.Rect.IsEmpty() ? rect : paragraph.Rect;
                if (type != pictureTextType) {
                    paragraph.Fill = ShadingOf(paragraph);
                }
                items.push_back({std::move(paragraph), at, index, type});
            }
        } else if (auto* table = dynamic_cast<ILATableBlock*>(block)) {
            if (InkedAllOver(rect)) {
                // A photograph the layout read as a table: its cells would hold junk read from its shades.
                items.push_back({ReadPicture(rect, nullptr), rect, index});
                return;
            }
            items.push_back({ReadTable(table), rect, index});
        } else if (auto* picture = dynamic_cast<ILAPictureBlock*>(block)) {
            items.push_back({ReadPicture(rect, picture), rect, index});
        } else if (auto* barcode = dynamic_cast<ILABarcodeBlock*>(block)) {
            const OxObj::CUnicodeString text = barcode->GetText()->GetPlainText();
            if (!text.IsEmpty()) {
                items.push_back({CDocBarcode{std::u16string(text.Ptr(), text.Length()), rect}, rect, index});
            }
        }
    }

    // A column of line numbers (down the margin of pleading paper): one
    // number a paragraph, out of the text flow so that the body beside it
    // stays one column. With the layout kept each number stands in a frame
    // of its own at its height, as wide as the column (and a little wider to
    // the left, for a face that sets wider), so that no text flows into it.
    void ReadNumbering(std::vector<CDocParagraph> paragraphs, const OxObj::CRect& rect, int index,
                       std::vector<CPlacedItem>& items) const {
        for (CDocParagraph& number : CParagraphFinder::OnePerLine(std::move(paragraphs))) {
            const OxObj::CRect at = number.Rect.IsEmpty() ? rect : number.Rect;
            if (keepLayout) {
                number.Frame = OxObj::CRect(std::max(0, rect.left - at.Height()), at.top, rect.right, at.bottom);
            }
            items.push_back({std::move(number), at, index, numberingTextType, true});
        }
    }

    // Whether the word is a figure a chart writes along its axes: digits with
    // the marks of numbers, years, amounts and shares.
    static bool IsFigureWord(const CDocWord& word) {
        bool digit = false;
        for (const char16_t c : word.Text) {
            digit = digit || (c >= u'0' && c <= u'9');
            if (!(c >= u'0' && c <= u'9') && std::u16string_view(u".,%-+$()/:").find(c) == std::u16string_view::npos) {
                return false;
            }
        }
        return digit;
    }

    // The picture at whose edge the rectangle stands, or -1: under or over
    // it within its width, or beside it within its height, no farther than
    // a chart writes the figures of its axes from its drawing, or on it.
    // The picture's edge is that of its labelled rectangle, where it has one;
    // a label may stand over the labels taken (an axis's title beside its
    // scale), not over the drawing.
    int PictureAtEdge(const std::vector<CPlacedItem>& items, const OxObj::CRect& rect) const {
        const int reach = resolution / 4;
        const int overlap = resolution / 50;
        for (size_t p = 0; p < items.size(); p++) {
            if (!std::holds_alternative<CDocPicture>(items[p].Item) || items[p].Rect.IsEmpty()) {
                continue;
            }
            const OxObj::CRect& drawing = items[p].Rect;
            const OxObj::CRect picture = Joined(drawing, items[p].Labelled);
            const int slackX = picture.Width() / 20;
            const int slackY = picture.Height() / 20;
            const bool across = rect.left >= picture.left - slackX && rect.right <= picture.right + slackX;
            const bool along = rect.top >= picture.top - slackY && rect.bottom <= picture.bottom + slackY;
            const int vertical = std::max(rect.top - picture.bottom, picture.top - rect.bottom);
            const int horizontal = std::max(rect.left - picture.right, picture.left - rect.right);
            const int offDrawingVertically = std::max(rect.top - drawing.bottom, drawing.top - rect.bottom);
            const int offDrawingHorizontally = std::max(rect.left - drawing.right, drawing.left - rect.right);
            if ((across && along) || (across && offDrawingVertically >= -overlap && vertical <= reach) ||
                (along && offDrawingHorizontally >= -overlap && horizontal <= reach)) {
                return static_cast<int>(p);
            }
        }
        return -1;
    }

    // Whether the line is one of a chart's own labels: a few words (a key's
    // names, an axis's title, a slice's name and share), never the lead of
    // a caption ("Figure 4.", "Fig. 2").
    static bool IsLabelLine(const CDocLine& line) {
        if (line.Words.empty() || line.Words.size() > maxLabelWords) {
            return false;
        }
        const bool shortened = EndsLead(line.Words[0]) && !IsFigureWord(line.Words[0]);
        return !shortened && !LeadsAsNumberedCaption(line);
    }

    // Whether the word ends a caption's lead ("Fig.", "4.", "2:").
    static bool EndsLead(const CDocWord& word) {
        return !word.Text.empty() && (word.Text.back() == u'.' || word.Text.back() == u':');
    }

    // Whether the line starts as a numbered caption does: a word and its figure
    // ending the lead ("Figure 4.", "Table 2:"), or a shortened word and its
    // figure ("Fig. 2").
    static bool LeadsAsNumberedCaption(const CDocLine& line) {
        if (line.Words.size() < 2 || !IsFigureWord(line.Words[1])) {
            return false;
        }
        const bool shortened = EndsLead(line.Words[0]) && !IsFigureWord(line.Words[0]);
        return shortened || EndsLead(line.Words[1]);
    }

    // A text block of figures alone at the edge of a picture (a chart's
    // years under it, its values beside it) is the picture's text, as the
    // lines inside it are: its description, never paragraphs of the body.
    // The picture is then a chart, and so are its other labels at its edge
    // or on it, lines of a few words no larger than the body text (its key,
    // its axes' titles, its slices' names): each label taken makes the
    // chart's labelled rectangle reach the next. So is a chart's title: one
    // line centred close over a picture that has such figures at its edge.
    void MarkPictureLabels(std::vector<CPlacedItem>& items) const {
        enum class ELabels { None, Words, Figures };
        struct CRun {
            size_t First, End;
            OxObj::CRect Rect;
            ELabels Kind;
        };
        const double body = BodyTextSize(items);
        // The paragraphs items[first, end) as a run of labels, when every line is one.
        const auto labelRun = [&items, body](size_t first, size_t end) -> std::optional<CRun> {
            CRun run{first, end, {}, ELabels::Figures};
            for (size_t k = first; k < end; k++) {
                const auto* paragraph = std::get_if<CDocParagraph>(&items[k].Item);
                if (paragraph == nullptr || items[k].Block < 0 || items[k].TextType == pictureTextType ||
                    paragraph->Lines.empty()) {
                    return std::nullopt;
                }
                for (const CDocLine& line : paragraph->Lines) {
                    const bool figures =
                            !line.Words.empty() && std::all_of(line.Words.begin(), line.Words.end(), IsFigureWord);
                    if (!figures && !IsLabelLine(line)) {
                        return std::nullopt;
                    }
                    // A line of words with a figure among them (a product's
                    // name and size, a slice's name and share) is a label of
                    // words: a chart is known by lines of figures alone.
                    if (!figures) {
                        run.Kind = ELabels::Words;
                    }
                }
                run.Rect = Joined(run.Rect, items[k].Rect);
            }
            if (run.Kind == ELabels::Words && body > 0 && LargestSize(items, first, end) > body) {
                return std::nullopt;
            }
            return run;
        };
        SplitLeadingLabels(items);
        std::vector<CRun> runs;
        for (size_t i = 0; i < items.size();) {
            size_t end = i + 1;
            while (end < items.size() && items[i].Block >= 0 && items[end].Block == items[i].Block) {
                end++;
            }
            if (const std::optional<CRun> whole = labelRun(i, end)) {
                runs.push_back(*whole);
            } else {
                // A chart's figures and its axis's title at the head of the
                // block of the text under it, that the layout found as one
                // with that text: each paragraph a run of its own.
                for (size_t k = i; k + 1 < end; k++) {
                    const std::optional<CRun> head = labelRun(k, k + 1);
                    if (!head) {
                        break;
                    }
                    runs.push_back(*head);
                }
            }
            i = end;
        }
        std::vector<bool> charts(items.size(), false);
        std::vector<bool> taken(runs.size(), false);
        // A picture whose figures the layout took in already as its own text
        // (inside it, or at its edge) is a chart as well.
        for (const CPlacedItem& item : items) {
            const auto* paragraph = std::get_if<CDocParagraph>(&item.Item);
            if (paragraph == nullptr || item.TextType != pictureTextType ||
                std::none_of(paragraph->Lines.begin(), paragraph->Lines.end(), [](const CDocLine& line) {
                    return !line.Words.empty() && std::all_of(line.Words.begin(), line.Words.end(), IsFigureWord);
                })) {
                continue;
            }
            const OxObj::CPoint centre((item.Rect.left + item.Rect.right) / 2, (item.Rect.top + item.Rect.bottom) / 2);
            for (size_t p = 0; p < items.size(); p++) {
                if (std::holds_alternative<CDocPicture>(items[p].Item) && items[p].Rect.PtInRect(centre)) {
                    charts[p] = true;
                }
            }
            const int picture = PictureAtEdge(items, item.Rect);
            if (picture >= 0) {
                charts[static_cast<size_t>(picture)] = true;
            }
        }
        MarkLabelRows(items, charts);
        for (bool grown = true; grown;) {
            grown = false;
            for (size_t r = 0; r < runs.size(); r++) {
                const int picture = taken[r] ? -1 : PictureAtEdge(items, runs[r].Rect);
                if (picture < 0 || (runs[r].Kind == ELabels::Words && !charts[static_cast<size_t>(picture)])) {
                    continue;
                }
                CPlacedItem& chart = items[static_cast<size_t>(picture)];
                charts[static_cast<size_t>(picture)] = true;
                chart.Labelled = Joined(Joined(chart.Labelled, chart.Rect), runs[r].Rect);
                for (size_t k = runs[r].First; k < runs[r].End; k++) {
                    items[k].TextType = pictureTextType;
                }
                taken[r] = true;
                grown = true;
            }
        }
        for (size_t i = 0; i < items.size(); i++) {
            const int picture = ChartOfTitle(items, i);
            if (picture >= 0 && charts[static_cast<size_t>(picture)]) {
                items[i].TextType = pictureTextType;
            }
        }
    }

    // Whether the line is a row of short labels set apart (a chart's ticks,
    // a table of colours' heads): every word placed, no wider than a few of
    // its line's heights, and more white than the line is high between each
    // two; a sentence's words stand a space apart.
    static bool IsSpacedLabelRow(const CDocLine& line) {
        const int height = line.Rect.Height();
        if (line.Words.empty() || height <= 0) {
            return false;
        }
        for (size_t w = 0; w < line.Words.size(); w++) {
            const OxObj::CRect& word = line.Words[w].Rect;
            if (word.IsEmpty() || word.Width() > maxLabelHeights * height ||
                (w > 0 && word.left - line.Words[w - 1].Rect.right < height)) {
                return false;
            }
        }
        return true;
    }

    // A row of short labels set apart along a picture's top or bottom edge,
    // or a column of them down its left or right edge, no farther from it
    // than a label is high and spanning most of that edge (a chart's axis,
    // the heads of a table of colours), is the picture's text, whatever its
    // letters: the picture is a chart. A row may come as several blocks (the
    // heads the layout found in two); a caption, a heading or a product's
    // name under a photograph sets its words a space apart and stays text.
    void MarkLabelRows(std::vector<CPlacedItem>& items, std::vector<bool>& charts) const {
        enum class ESide { Top, Bottom, Left, Right };
        for (size_t p = 0; p < items.size(); p++) {
            const OxObj::CRect picture = items[p].Rect;
            if (!std::holds_alternative<CDocPicture>(items[p].Item) || picture.IsEmpty()) {
                continue;
            }
            for (const ESide side : {ESide::Top, ESide::Bottom, ESide::Left, ESide::Right}) {
                const bool row = side == ESide::Top || side == ESide::Bottom;
                std::vector<size_t> taken;
                OxObj::CRect span;
                size_t labels = 0;
                for (size_t i = 0; i < items.size(); i++) {
                    const auto* paragraph = std::get_if<CDocParagraph>(&items[i].Item);
                    const OxObj::CRect& rect = items[i].Rect;
                    if (paragraph == nullptr || items[i].Block < 0 || items[i].TextType == pictureTextType ||
                        paragraph->Lines.empty() || rect.IsEmpty()) {
                        continue;
                    }
                    const int height = rect.Height() / static_cast<int>(paragraph->Lines.size());
                    const int gap = side == ESide::Top      ? picture.top - rect.bottom
                                    : side == ESide::Bottom ? rect.top - picture.bottom
                                    : side == ESide::Left   ? picture.left - rect.right
                                                            : rect.left - picture.right;
                    const int slack = (row ? picture.Width() : picture.Height()) / 20;
                    const bool beside = row ? rect.left >= picture.left - slack && rect.right <= picture.right + slack
                                            : rect.top >= picture.top - slack && rect.bottom <= picture.bottom + slack;
                    if (!beside || gap < -height / 2 || gap > height || (!row && WithinRunningText(items, i))) {
                        continue;
                    }
                    // A row's labels are the words of its one line; a column's
                    // are its lines, each a label of a few words.
                    const bool labelled =
                            row ? paragraph->Lines.size() == 1 && IsSpacedLabelRow(paragraph->Lines.front())
                                : std::all_of(paragraph->Lines.begin(), paragraph->Lines.end(),
                                              [](const CDocLine& line) {
                                                  return IsLabelLine(line) &&
                                                         line.Rect.Width() <=
                                                                 maxLabelHeights * std::max(1, line.Rect.Height());
                                              });
                    if (!labelled) {
                        continue;
                    }
                    taken.push_back(i);
                    span = Joined(span, rect);
                    labels += row ? paragraph->Lines.front().Words.size() : paragraph->Lines.size();
                }
                const int edge = row ? picture.Width() : picture.Height();
                const int covered = row ? span.Width() : span.Height();
                if (labels < minEdgeLabels || covered * 10 < edge * edgeLabelTenths) {
                    continue;
                }
                charts[p] = true;
                items[p].Labelled = Joined(Joined(items[p].Labelled, picture), span);
                for (const size_t i : taken) {
                    items[i].TextType = pictureTextType;
                    items[i].EdgeLabel = true;
                }
            }
        }
    }

    // Whether items[i] stands between paragraphs of its own layout block over and under it that run
    // more lines than a caption: a line of a column wrapped round a picture, its few words spread by
    // the justification to the picture's edge, not a chart's label down its side.
    static bool WithinRunningText(const std::vector<CPlacedItem>& items, size_t i) {
        bool over = false;
        bool under = false;
        for (size_t k = 0; k < items.size(); k++) {
            const auto* paragraph = std::get_if<CDocParagraph>(&items[k].Item);
            if (k == i || items[k].Block != items[i].Block || paragraph == nullptr ||
                paragraph->Lines.size() <= captionLines) {
                continue;
            }
            over = over || items[k].Rect.bottom <= items[i].Rect.top;
            under = under || items[k].Rect.top >= items[i].Rect.bottom;
        }
        return over && under;
    }

    // A paragraph at a picture's edge whose first lines are a chart's labels
    // (its years, its axis's title), set apart from the lines after them by
    // more white than a line is high (the caption under the chart that the
    // reading joined to them), is two: the labels go on as a paragraph of
    // their own, before the rest, in the same block.
    void SplitLeadingLabels(std::vector<CPlacedItem>& items) const {
        for (size_t i = 0; i < items.size(); i++) {
            auto* paragraph = std::get_if<CDocParagraph>(&items[i].Item);
            if (paragraph == nullptr || items[i].Block < 0 || items[i].TextType == pictureTextType ||
                paragraph->Lines.size() < 2) {
                continue;
            }
            const std::vector<CDocLine>& lines = paragraph->Lines;
            size_t labels = 0;
            while (labels < lines.size() && !lines[labels].Words.empty() &&
                   (IsLabelLine(lines[labels]) ||
                    std::all_of(lines[labels].Words.begin(), lines[labels].Words.end(), IsFigureWord))) {
                labels++;
            }
            if (labels == 0 || labels == lines.size() ||
                lines[labels].Rect.top - lines[labels - 1].Rect.bottom <= lines[labels - 1].Rect.Height()) {
                continue;
            }
            CDocParagraph head = *paragraph;
            head.Lines.assign(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(labels));
            head.Rect = LinesRect(head.Lines);
            if (PictureAtEdge(items, head.Rect) < 0) {
                continue;
            }
            paragraph->Lines.erase(paragraph->Lines.begin(),
                                   paragraph->Lines.begin() + static_cast<std::ptrdiff_t>(labels));
            paragraph->Rect = LinesRect(paragraph->Lines);
            CPlacedItem rest = items[i];
            rest.Rect = paragraph->Rect;
            items[i].Item = std::move(head);
            items[i].Rect = std::get<CDocParagraph>(items[i].Item).Rect;
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(rest));
        }
    }

    // The picture of which items[i] may be the title, or -1: a paragraph of
    // one line, a block of its own that the layout did not mark as a
    // caption, centred over the picture within a tenth of its width, its
    // foot no farther above the picture's top than a sixth of an inch.
    int ChartOfTitle(const std::vector<CPlacedItem>& items, size_t i) const {
        const auto* paragraph = std::get_if<CDocParagraph>(&items[i].Item);
        const int type = items[i].TextType;
        if (paragraph == nullptr || paragraph->Lines.size() != 1 || items[i].Block < 0 || type == pictureTextType ||
            (type >= firstCaptionType && type <= lastCaptionType) || (i > 0 && items[i - 1].Block == items[i].Block) ||
            (i + 1 < items.size() && items[i + 1].Block == items[i].Block)) {
            return -1;
        }
        const OxObj::CRect& title = items[i].Rect;
        for (size_t p = 0; p < items.size(); p++) {
            const OxObj::CRect& picture = items[p].Rect;
            if (!std::holds_alternative<CDocPicture>(items[p].Item) || picture.IsEmpty()) {
                continue;
            }
            const int gap = picture.top - title.bottom;
            const int offCentre = std::abs((title.left + title.right) - (picture.left + picture.right)) / 2;
            if (gap >= -resolution / 50 && gap <= resolution / 6 && offCentre * 10 <= picture.Width() &&
                title.Width() < picture.Width()) {
                return static_cast<int>(p);
            }
        }
        return -1;
    }

    // Lines of text inside a picture belong to it: they follow it in the
    // reading order, one line a paragraph, and shape no column; with the
    // layout kept they stand in frames where they are, unless the picture
    // itself is shown, which shows them too: then they are its alternative
    // text. A shown picture takes in the labels at its edge (a chart's years
    // under its axis, its values beside it), so that the document shows them
    // where the page has them.
    void KeepPictureTextWithPictures(std::vector<CPlacedItem>& items) {
        std::vector<std::vector<size_t>> texts(items.size());
        std::vector<bool> moved(items.size(), false);
        std::vector<bool> atEdge(items.size(), false);
        // The picture text of each layout block together: a chart's figures
        // stand at its edge as a block, its shortest ("0") farther out than the rest.
        std::map<int, OxObj::CRect> blocks;
        for (const CPlacedItem& item : items) {
            if (item.TextType == pictureTextType && item.Block >= 0) {
                blocks[item.Block] = Joined(blocks[item.Block], item.Rect);
            }
        }
        for (size_t i = 0; i < items.size(); i++) {
            if (items[i].TextType != pictureTextType) {
                continue;
            }
            const OxObj::CRect& rect = items[i].Rect;
            const OxObj::CPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
            for (size_t p = 0; p < items.size(); p++) {
                if (std::holds_alternative<CDocPicture>(items[p].Item) && items[p].Rect.PtInRect(centre)) {
                    texts[p].push_back(i);
                    moved[i] = true;
                    break;
                }
            }
            // A label at the picture's edge, alone or with the block it came in.
            int p = moved[i] ? -1 : PictureAtEdge(items, rect);
            if (p < 0 && !moved[i] && items[i].Block >= 0) {
                p = PictureAtEdge(items, blocks[items[i].Block]);
            }
            if (p >= 0) {
                texts[p].push_back(i);
                moved[i] = true;
                atEdge[i] = true;
            }
        }
        std::vector<CPlacedItem> ordered;
        for (size_t i = 0; i < items.size(); i++) {
            if (moved[i]) {
                continue;
            }
            auto* picture = std::get_if<CDocPicture>(&items[i].Item);
            const bool shown = keepLayout && picture != nullptr && !picture->Png.empty();
            std::vector<CPlacedItem> following;
            OxObj::CRect grown = items[i].Rect;
            std::vector<OxObj::CRect> labelWords;
            for (size_t t : texts[i]) {
                // A caption stands off the picture's own text, not off its drawing.
                items[i].Labelled = Joined(Joined(items[i].Labelled, items[i].Rect), items[t].Rect);
                auto& paragraph = std::get<CDocParagraph>(items[t].Item);
                if (shown) {
                    DescribeByLabel(*picture, paragraph, labelWords, items[t].EdgeLabel);
                    grown = atEdge[t] ? Joined(grown, items[t].Rect) : grown;
                    continue;
                }
                if (keepLayout) {
                    paragraph.Frame = items[t].Rect;
                    paragraph.KeepsLines = true;
                }
                items[t].Floating = true;
                following.push_back(std::move(items[t]));
            }
            if (shown) {
                grown = Joined(grown, DescribeByPictureWords(*picture, items, i, labelWords));
            }
            if (shown && grown != items[i].Rect) {
                CDocPicture whole = ReadPicture(grown, nullptr);
                whole.Text = std::move(picture->Text);
                *picture = std::move(whole);
                items[i].Rect = grown;
            }
            ordered.push_back(std::move(items[i]));
            for (CPlacedItem& item : following) {
                ordered.push_back(std::move(item));
            }
        }
        items = std::move(ordered);
    }

    // The words of a label of the picture join its description, but for
    // those over a word read set up or down the picture (the layout read a
    // piece of its letters, lying on their side, as a line: "“v", "2") and
    // those that are no label's words (pieces of strokes); a row of labels
    // along its edge gives all its words ("M1", a misread year), lest they
    // be lost.
    // The rectangles of the words taken are added to taken.
    void DescribeByLabel(CDocPicture& picture, const CDocParagraph& label, std::vector<OxObj::CRect>& taken,
                         bool whole) const {
        for (const CDocLine& line : label.Lines) {
            for (const CDocWord& word : line.Words) {
                const bool overTurned = std::any_of(PictureWords().begin(), PictureWords().end(),
                                                    [&word](const EngineHost::CPictureWord& read) {
                                                        return read.Turned && Intersects(read.Rect, word.Rect);
                                                    });
                if (!overTurned && (whole || EngineHost::IsLabelWord(word.Text, false))) {
                    picture.Text += (picture.Text.empty() ? u"" : u" ") + word.Text;
                    taken.push_back(word.Rect);
                }
            }
        }
    }

    // The words read inside the picture of items[p] that no label of it
    // and no other item holds (a chart's labels inside its drawing, a
    // scale's title set up its axis) join its description; the bounds of
    // those set up or down it, which the picture's box may cut, are returned.
    OxObj::CRect DescribeByPictureWords(CDocPicture& picture, const std::vector<CPlacedItem>& items, size_t p,
                                        const std::vector<OxObj::CRect>& labelWords) const {
        OxObj::CRect turned;
        const OxObj::CRect& rect = items[p].Rect;
        for (const EngineHost::CPictureWord& read : PictureWords()) {
            const OxObj::CPoint middle((read.Rect.left + read.Rect.right) / 2, (read.Rect.top + read.Rect.bottom) / 2);
            if (!rect.PtInRect(middle) ||
                std::any_of(labelWords.begin(), labelWords.end(),
                            [&read](const OxObj::CRect& word) { return Intersects(word, read.Rect); })) {
                continue;
            }
            const bool elsewhere = std::any_of(items.begin(), items.end(), [&](const CPlacedItem& item) {
                return &item != &items[p] && item.TextType != pictureTextType && !item.Rect.IsEmpty() &&
                       Intersects(item.Rect, read.Rect);
            });
            if (elsewhere) {
                continue;
            }
            picture.Text += (picture.Text.empty() ? u"" : u" ") + read.Text;
            turned = read.Turned ? Joined(turned, read.Rect) : turned;
        }
        return turned;
    }

    static bool Intersects(const OxObj::CRect& a, const OxObj::CRect& b) {
        OxObj::CRect common;
        return common.Intersect(a, b);
    }

    const std::vector<EngineHost::CPictureWord>& PictureWords() const {
        static const std::vector<EngineHost::CPictureWord> none;
        return kept != nullptr ? kept->PictureWords() : none;
    }

    // The bounds of the text block of items[first, end) and its lines.
    static std::pair<OxObj::CRect, size_t> BlockBounds(const std::vector<CPlacedItem>& items, size_t first,
                                                       size_t end) {
        OxObj::CRect block;
        size_t lines = 0;
        for (size_t i = first; i < end; i++) {
            block = Joined(block, items[i].Rect);
            lines += std::get<CDocParagraph>(items[i].Item).Lines.size();
        }
        return {block, lines};
    }

    // The picture closest above, below or beside the block (within its width,
    // its height beside it; with the text of its own around it) less than
    // reach away, or -1.
    int PictureNextTo(const std::vector<CPlacedItem>& items, const OxObj::CRect& block, int reach) const {
        int best = -1;
        int bestGap = reach + 1;
        for (size_t p = 0; p < items.size(); p++) {
            if (!std::holds_alternative<CDocPicture>(items[p].Item) || items[p].Rect.IsEmpty()) {
                continue;
            }
            const OxObj::CRect picture = Joined(items[p].Rect, items[p].Labelled);
            const int across = std::min(block.right, picture.right) - std::max(block.left, picture.left);
            const int along = std::min(block.bottom, picture.bottom) - std::max(block.top, picture.top);
            int gap = bestGap;
            if (across * 2 >= block.Width() && block.Width() <= picture.Width() * 6 / 5) {
                gap = std::max(block.top - picture.bottom, picture.top - block.bottom); // below or above
            } else if (along * 2 >= block.Height()) {
                gap = std::max(block.left - picture.right, picture.left - block.right); // beside
            }
            if (gap >= -resolution / 50 && gap < bestGap) {
                best = static_cast<int>(p);
                bestGap = gap;
            }
        }
        return best;
    }

    // The picture whose caption the text block of items[first, end) is, or
    // -1: a caption lies close above, below or beside its picture, within
    // its width (its height beside it); a block the layout did not mark as a
    // caption must also be short, not stand under a heading, and be next to
    // a picture taller than a few of its lines.
    int PictureOfCaption(const std::vector<CPlacedItem>& items, size_t first, size_t end) const {
        const auto [block, lines] = BlockBounds(items, first, end);
        const int type = items[first].TextType;
        const bool marked = type >= firstCaptionType && type <= lastCaptionType;
        if (block.IsEmpty() || (!marked && lines > captionLines)) {
            return -1;
        }
        // A caption that says it is one ("Figure 2.") and that the layout found as a
        // block of its own may stand farther under or over its picture's drawing, where
        // nothing stands between them and it stands apart from the text beyond it.
        const auto& lead = std::get<CDocParagraph>(items[first].Item).Lines;
        const bool own = IsBlockOfItsOwn(items[first].Block, block);
        if (!marked && own && !lead.empty() && LeadsAsNumberedCaption(lead.front())) {
            const int reach = resolution * 5 / 8;
            const int numbered = PictureNextTo(items, block, reach);
            const OxObj::CRect drawing = numbered >= 0 ? items[numbered].Rect : OxObj::CRect();
            const int gap = std::max(block.top - drawing.bottom, drawing.top - block.bottom);
            if (numbered >= 0 && gap >= -resolution / 50 && gap <= reach &&
                !ItemBetween(items, first, end, static_cast<size_t>(numbered)) &&
                StandsApartBeyond(items, first, end, drawing, lines) && HeadingOver(items, first, end, drawing) < 0) {
                return numbered;
            }
        }
        const int best = PictureNextTo(items, block, marked ? resolution / 2 : resolution / 4);
        if (!marked && best >= 0 && HeadingOver(items, first, end, items[best].Rect) >= 0) {
            return -1; // a byline or a subtitle: it reads with its heading
        }
        if (!marked && best >= 0 && IsSetOffByRules(items[first].Block, block, items[best].Rect)) {
            return -1; // a pull quote between its rules: it reads in its column's flow
        }
        const int picture = best >= 0 || marked ? best : PictureBesideAcrossWhite(items, first, end, block);
        if (!marked && picture >= 0 && IsLineOfStrokes(items[picture].Rect, block, lines)) {
            return -1; // the name typed under a signature, the text beside a wordmark
        }
        return picture;
    }

    // Whether the layout block of that index holds the text of the rectangle alone,
    // not with other lines over or under it (a chart's labels the picture took).
    bool IsBlockOfItsOwn(int index, const OxObj::CRect& text) const {
        ILABlockList* blocks = page->GetLayout()->GetBlocks();
        if (index < 0 || index >= blocks->GetCount()) {
            return false;
        }
        const OxObj::CRect rect = blocks->GetItem(index)->GetRegion()->GetBoundingRect();
        const int slack = resolution / 50;
        return rect.top >= text.top - slack && rect.bottom <= text.bottom + slack;
    }

    // Whether the text block of items[first, end) (of that many lines), under or over
    // the picture, has a few lines' height of white between it and the nearest
    // item beyond it in its columns: a caption set off on both sides, not the head of
    // the text under it.
    static bool StandsApartBeyond(const std::vector<CPlacedItem>& items, size_t first, size_t end,
                                  const OxObj::CRect& picture, size_t lines) {
        const OxObj::CRect block = BlockBounds(items, first, end).first;
        const bool under = block.top >= picture.bottom - (picture.bottom - picture.top) / 2;
        const int lineHeight = block.Height() / static_cast<int>(std::max<size_t>(lines, 1));
        for (size_t k = 0; k < items.size(); k++) {
            const OxObj::CRect& other = items[k].Rect;
            if ((k >= first && k < end) || other.IsEmpty() || other.right <= block.left || other.left >= block.right ||
                items[k].TextType == pictureTextType) {
                continue;
            }
            const int white = under ? other.top - block.bottom : block.top - other.bottom;
            if (white >= -lineHeight / 2 && white < captionWhiteLines * lineHeight) {
                return false;
            }
        }
        return true;
    }

    // Whether an item other than the text block of items[first, end) stands between
    // it and the picture of items[p] under or over it, within the columns of both.
    static bool ItemBetween(const std::vector<CPlacedItem>& items, size_t first, size_t end, size_t p) {
        const OxObj::CRect block = BlockBounds(items, first, end).first;
        const OxObj::CRect picture = Joined(items[p].Rect, items[p].Labelled);
        const int top = std::min(block.bottom, picture.bottom);
        const int bottom = std::max(block.top, picture.top);
        const int left = std::max(block.left, picture.left);
        const int right = std::min(block.right, picture.right);
        for (size_t k = 0; k < items.size(); k++) {
            const OxObj::CRect& other = items[k].Rect;
            if ((k >= first && k < end) || k == p || other.IsEmpty() || items[k].TextType == pictureTextType) {
                continue;
            }
            if (other.top < bottom && other.bottom > top && other.left < right && other.right > left) {
                return true;
            }
        }
        return false;
    }

    // The rules measured over and under the layout block of that index, or null.
    const CWordMeasures::CRulesAround* RulesOf(int blockIndex) const {
        if (blockIndex < 0 || static_cast<size_t>(blockIndex) >= rulesAround.size()) {
            return nullptr;
        }
        return &rulesAround[static_cast<size_t>(blockIndex)];
    }

    // Whether a rule over or under the block lies in the rows of another block across from it
    // (a picture's edge or frame, a table's rule): it rules nothing off.
    bool RuleLiesIn(const CWordMeasures::CRulesAround& rules, const OxObj::CRect& block,
                    const OxObj::CRect& other) const {
        if (std::min(other.right, block.right) <= std::max(other.left, block.left)) {
            return false;
        }
        const int band = std::max(2, resolution / ruleBandPerInch);
        const int rows[] = {rules.Above, rules.Below};
        return std::any_of(std::begin(rows), std::end(rows),
                           [&](int row) { return row >= other.top - band && row <= other.bottom + band; });
    }

    // Whether the page rules the layout block off close over and under it, with rules of its own:
    // neither the picture's edge nor its frame. A quote set between rules beside a picture is no
    // caption of it.
    bool IsSetOffByRules(int blockIndex, const OxObj::CRect& block, const OxObj::CRect& picture) const {
        const CWordMeasures::CRulesAround* rules = RulesOf(blockIndex);
        return rules != nullptr && rules->Above >= 0 && rules->Below >= 0 && !RuleLiesIn(*rules, block, picture);
    }

    // A block the page sets off between rules of its own over and under it (a pull quote): its
    // first paragraph ruled over, its last under, each at the white the page leaves to its text.
    // Rules that are a picture's edge or a table's lie inside that block; they rule nothing off.
    void RuleOff(std::vector<CDocParagraph>& paragraphs, int index, const OxObj::CRect& rect) const {
        const CWordMeasures::CRulesAround* found = RulesOf(index);
        if (found == nullptr || !found->Own || found->Above < 0 || found->Below < 0) {
            return;
        }
        const CWordMeasures::CRulesAround& rules = *found;
        ILABlockList* blocks = page->GetLayout()->GetBlocks();
        for (int i = 0; i < blocks->GetCount(); i++) {
            if (i != index && dynamic_cast<ILATextBlock*>(blocks->GetItem(i)) == nullptr &&
                RuleLiesIn(rules, rect, blocks->GetItem(i)->GetRegion()->GetBoundingRect())) {
                return;
            }
        }
        paragraphs.front().RuleAbove = std::max(0, static_cast<int>(rect.top) - rules.Above);
        paragraphs.back().RuleBelow = std::max(0, rules.Below - static_cast<int>(rect.bottom));
    }

    // Whether a picture is no taller than a few lines of the text block next to it (its bounds
    // `block`, of `lines` lines): a signature, a wordmark, a line of handwriting. Such a picture is
    // no photograph or chart: the short block beside it reads on as text of its own, its caption
    // only where the layout marks it so.
    static bool IsLineOfStrokes(const OxObj::CRect& picture, const OxObj::CRect& block, size_t lines) {
        const int lineHeight = block.Height() / static_cast<int>(std::max<size_t>(lines, 1));
        return picture.Height() <= static_cast<int>(captionlessPictureLines) * lineHeight;
    }

    // The heading the text block of items[first, end) stands directly under
    // in the heading's column, above the picture, or -1: the nearest text
    // above the block that shares its columns is in larger type, and the
    // white between the two is no wider than the white between the block and
    // the picture. Such a line (a byline, a subtitle) reads with the heading,
    // however close the picture stands under it.
    int HeadingOver(const std::vector<CPlacedItem>& items, size_t first, size_t end,
                    const OxObj::CRect& picture) const {
        const OxObj::CRect block = BlockBounds(items, first, end).first;
        if (block.bottom > picture.top) {
            return -1;
        }
        int above = -1;
        for (size_t k = 0; k < items.size(); k++) {
            const OxObj::CRect& other = items[k].Rect;
            if ((k >= first && k < end) || other.IsEmpty() || other.bottom > block.top || other.right <= block.left ||
                other.left >= block.right) {
                continue;
            }
            if (above < 0 || other.bottom > items[above].Rect.bottom) {
                above = static_cast<int>(k);
            }
        }
        const auto* heading = above >= 0 ? std::get_if<CDocParagraph>(&items[above].Item) : nullptr;
        const bool under = heading != nullptr && block.top - items[above].Rect.bottom <= picture.top - block.bottom &&
                           heading->FontSize >= LargestSize(items, first, end) + minCaptionSizeStep;
        return under ? above : -1;
    }

    // A short text block under a heading that the reading put after the
    // picture under it (the picture's top found beside the heading) moves
    // back to follow its heading, where it stands on the page.
    void KeepLinesUnderHeadings(std::vector<CPlacedItem>& items) const {
        for (size_t i = 0; i < items.size();) {
            size_t end = i + 1;
            while (end < items.size() && items[end].Block == items[i].Block && items[i].Block >= 0) {
                end++;
            }
            if (!std::holds_alternative<CDocParagraph>(items[i].Item) || items[i].Block < 0 || items[i].Floating ||
                items[i].TextType != 0) {
                i = end;
                continue;
            }
            const auto [block, lines] = BlockBounds(items, i, end);
            const int picture = lines <= captionLines ? PictureNextTo(items, block, resolution / 4) : -1;
            const int heading = picture >= 0 ? HeadingOver(items, i, end, items[picture].Rect) : -1;
            if (heading >= 0 && heading < picture && static_cast<size_t>(picture) < i) {
                std::rotate(items.begin() + heading + 1, items.begin() + static_cast<std::ptrdiff_t>(i),
                            items.begin() + static_cast<std::ptrdiff_t>(end));
            }
            i = end;
        }
    }

    // The picture whose side caption the short text block of items[first,
    // end) (its bounds `block`) is across white, or -1: a caption set in a
    // margin or in a column's empty part beside its picture stands farther
    // off than one at its edge. It lies within the picture's rows, in
    // smaller type than the page's body text, no more than an inch and a
    // half away, and nothing stands between the two. A byline or a short
    // body paragraph keeps the body's size or has text between it and the
    // picture.
    int PictureBesideAcrossWhite(const std::vector<CPlacedItem>& items, size_t first, size_t end,
                                 const OxObj::CRect& block) const {
        if (LargestSize(items, first, end) + minCaptionSizeStep > BodyTextSize(items)) {
            return -1;
        }
        const int slack = resolution / 50;
        for (size_t p = 0; p < items.size(); p++) {
            const OxObj::CRect& picture = items[p].Rect;
            if (!std::holds_alternative<CDocPicture>(items[p].Item) || picture.IsEmpty() ||
                block.top < picture.top - slack || block.bottom > picture.bottom + slack) {
                continue;
            }
            const bool left = block.right <= picture.left;
            if (!left && block.left < picture.right) {
                continue;
            }
            const OxObj::CRect between(left ? block.right : picture.right, block.top, left ? picture.left : block.left,
                                       block.bottom);
            if (between.Width() > resolution * 3 / 2) {
                continue;
            }
            bool white = true;
            for (size_t k = 0; k < items.size() && white; k++) {
                const OxObj::CRect& other = items[k].Rect;
                white = k == p || items[k].Block == items[first].Block || other.IsEmpty() ||
                        other.right <= between.left || other.left >= between.right || other.bottom <= between.top ||
                        other.top >= between.bottom;
            }
            if (white) {
                return static_cast<int>(p);
            }
        }
        return -1;
    }

    // The largest type size of the paragraphs items[first, end).
    static double LargestSize(const std::vector<CPlacedItem>& items, size_t first, size_t end) {
        double size = 0;
        for (size_t i = first; i < end; i++) {
            size = std::max(size, std::get<CDocParagraph>(items[i].Item).FontSize);
        }
        return size;
    }

    // The type size of most of the page's text lines: its body text's.
    static double BodyTextSize(const std::vector<CPlacedItem>& items) {
        std::map<double, size_t> lines;
        size_t count = 0;
        for (const CPlacedItem& item : items) {
            if (const auto* paragraph = std::get_if<CDocParagraph>(&item.Item)) {
                lines[paragraph->FontSize] += paragraph->Lines.size();
                count += paragraph->Lines.size();
            }
        }
        size_t seen = 0;
        for (const auto& [size, n] : lines) {
            seen += n;
            if (seen * 2 >= count) {
                return size;
            }
        }
        return 0;
    }

    // The picture whose caption the first paragraph of the text block of
    // items[first, end) is, or -1: where the layout found a caption close
    // under its picture and the text below as one block, the paragraphs
    // found in the block part them again. The paragraph must stand closer
    // to the picture than to the paragraph after it, as a caption does.
    int CaptionAtHead(const std::vector<CPlacedItem>& items, size_t first, size_t end) const {
        const int picture = PictureOfCaption(items, first, first + 1);
        if (picture < 0 || first + 1 >= end) {
            return -1;
        }
        const OxObj::CRect& head = items[first].Rect;
        const OxObj::CRect& shown = items[picture].Rect;
        const int gap = std::max(head.top - shown.bottom, shown.top - head.bottom);
        const int next = items[first + 1].Rect.top - head.bottom;
        return head.top >= shown.bottom && gap < next ? picture : -1;
    }

    // The end of the caption at the head of the text block of items[first,
    // end), or first where there is none: where the layout found a caption
    // and the text under it as one block, its paragraphs (one or more, in
    // smaller type than the paragraph after them) end where the type grows
    // and the white between the two is wider than the white between the
    // caption's own lines, or, for a caption of one line, than the white
    // between the lines of the text after it. They must be a caption of a
    // picture, under it.
    size_t CaptionRunAtHead(const std::vector<CPlacedItem>& items, size_t first, size_t end) const {
        for (size_t next = first + 1; next < end; next++) {
            const auto& body = std::get<CDocParagraph>(items[next].Item);
            if (LargestSize(items, first, next) + minCaptionSizeStep > body.FontSize) {
                continue;
            }
            const int own = OwnLeading(items, first, next);
            const int leading = own >= 0 ? own : OwnLeading(items, next, end, true);
            const int gap = items[next].Rect.top - items[next - 1].Rect.bottom;
            const int picture = leading >= 0 && gap > leading ? PictureOfCaption(items, first, next) : -1;
            return picture >= 0 && items[first].Rect.top >= items[picture].Rect.bottom ? next : first;
        }
        return first;
    }

    // The white between consecutive lines of the paragraphs items[first,
    // end), at its widest (at its narrowest, the white between the lines of
    // a paragraph, when narrowest); -1 where they hold a single line.
    static int OwnLeading(const std::vector<CPlacedItem>& items, size_t first, size_t end, bool narrowest = false) {
        int leading = -1;
        const CDocLine* previous = nullptr;
        for (size_t i = first; i < end; i++) {
            for (const CDocLine& line : std::get<CDocParagraph>(items[i].Item).Lines) {
                if (previous != nullptr) {
                    const int white = std::max(0, line.Rect.top - previous->Rect.bottom);
                    leading = leading < 0 ? white : narrowest ? std::min(leading, white) : std::max(leading, white);
                }
                previous = &line;
            }
        }
        return leading;
    }

    // The caption's text is the picture's description, before the text the
    // picture shows, if any.
    static void DescribeByCaption(CDocPicture& picture, const std::u16string& caption) {
        if (caption.empty()) {
            return;
        }
        picture.Text = picture.Text.empty() ? caption : caption + u" " + picture.Text;
    }

    // Whether the text block of items[first, end) stands before its picture
    // (above or left of it), where a caption leads into it.
    static bool LeadsInto(const std::vector<CPlacedItem>& items, size_t first, size_t end, int picture) {
        OxObj::CRect frame;
        for (size_t i = first; i < end; i++) {
            frame = Joined(frame, items[i].Rect);
        }
        const OxObj::CRect& shown = items[picture].Rect;
        return frame.bottom <= shown.top || frame.right <= shown.left;
    }

    // A picture takes its caption from one side. Where blocks close above
    // and below it both could be it (a byline over a photograph, its caption
    // under it), the side in the smaller type is the caption, and on equal
    // type the one under or right of the picture, where captions stand; the
    // other is text of the page.
    template <class TCaption>
    static void KeepOneSideOfCaptions(const std::vector<CPlacedItem>& items, std::vector<TCaption>& captions) {
        const auto size = [&items](const TCaption& caption) { return LargestSize(items, caption.First, caption.End); };
        std::map<int, std::pair<double, double>> smallest; // per picture: of the blocks before it, after it
        for (const TCaption& caption : captions) {
            auto [at, added] = smallest.try_emplace(caption.Picture, 0.0, 0.0);
            double& side = LeadsInto(items, caption.First, caption.End, caption.Picture) ? at->second.first
                                                                                         : at->second.second;
            side = side > 0 ? std::min(side, size(caption)) : size(caption);
        }
        std::erase_if(captions, [&](const TCaption& caption) {
            const auto [before, after] = smallest.at(caption.Picture);
            if (before <= 0 || after <= 0) {
                return false;
            }
            const bool leads = LeadsInto(items, caption.First, caption.End, caption.Picture);
            return leads == (after <= before);
        });
    }

    // Where the line's words part into the body text's and a caption's of
    // the picture: the index of the first word after the white between
    // them (the caption's words are those from it on where the body stands
    // left of the picture, those before it otherwise), or the line's word
    // count where the line holds no caption. A picture inside
    // a text block leaves the text beside it and its caption level with one
    // another, and the recogniser reads such a row as one line: the body
    // text's words, a gutter's width of white at the picture's edge, the
    // caption's words under or over the picture within its width, or beyond
    // it within its rows. `bodyLeft` tells on which side of the picture the
    // block's body text stands.
    size_t CaptionPartOfLine(const CDocLine& line, const OxObj::CRect& picture, bool bodyLeft) const {
        const std::vector<CDocWord>& words = line.Words;
        const size_t none = words.size();
        if (words.size() < 2 || line.Rect.IsEmpty()) {
            return none;
        }
        const int slack = resolution / 50;
        const int reach = resolution / 4;
        const bool under = line.Rect.top >= picture.bottom - slack && line.Rect.top - picture.bottom <= reach;
        const bool over = line.Rect.bottom <= picture.top + slack && picture.top - line.Rect.bottom <= reach;
        const bool level = line.Rect.top >= picture.top - slack && line.Rect.bottom <= picture.bottom + slack;
        for (size_t k = 1; k < words.size(); k++) {
            const OxObj::CRect& before = words[k - 1].Rect;
            const OxObj::CRect& after = words[k].Rect;
            if (before.IsEmpty() || after.IsEmpty() || after.left - before.right < line.Rect.Height() * 3 / 2) {
                continue;
            }
            // The words on the caption's side of the gap, and the white's edge at the picture.
            const OxObj::CRect body = bodyLeft ? Joined(words.front().Rect, before) : Joined(after, words.back().Rect);
            const OxObj::CRect caption =
                    bodyLeft ? Joined(after, words.back().Rect) : Joined(words.front().Rect, before);
            bool fits = false;
            if (under || over) {
                fits = caption.left >= picture.left - slack && caption.right <= picture.right + slack &&
                       (bodyLeft ? body.right <= picture.left + slack : body.left >= picture.right - slack);
            } else if (level) {
                fits = bodyLeft ? body.right <= picture.left + slack && caption.left >= picture.right - slack
                                : body.left >= picture.right - slack && caption.right <= picture.left + slack;
            }
            if (fits) {
                return k;
            }
        }
        return none;
    }

    // Whether the block's body text stands left of the picture: more of the
    // words of its lines level with the picture lie left of it than right.
    bool BodyLeftOf(const std::vector<CPlacedItem>& items, int block, const OxObj::CRect& picture) const {
        size_t left = 0;
        size_t right = 0;
        for (const CPlacedItem& item : items) {
            const auto* paragraph = std::get_if<CDocParagraph>(&item.Item);
            for (const CDocLine& line :
                 item.Block == block && paragraph != nullptr ? paragraph->Lines : std::vector<CDocLine>()) {
                for (const CDocWord& word : line.Words) {
                    if (word.Rect.bottom > picture.top && word.Rect.top < picture.bottom) {
                        left += word.Rect.right <= picture.left ? 1 : 0;
                        right += word.Rect.left >= picture.right ? 1 : 0;
                    }
                }
            }
        }
        return left >= right;
    }

    // A caption read on the lines of the body text beside its picture leaves
    // them as a paragraph of its own (of the face its letters show), taken as
    // the picture's caption; the body's lines keep their own words. The
    // caption's lines must follow one another; where what would be split off
    // is no caption of the picture, the lines stay as they were.
    void SplitCaptionsOffBodyLines(std::vector<CPlacedItem>& items) {
        int nextBlock = 0;
        for (const CPlacedItem& item : items) {
            nextBlock = std::max(nextBlock, item.Block + 1);
        }
        for (size_t p = 0; p < items.size(); p++) {
            if (!std::holds_alternative<CDocPicture>(items[p].Item) || items[p].Rect.IsEmpty()) {
                continue;
            }
            for (size_t i = 0; i < items.size();) {
                size_t end = i + 1;
                while (end < items.size() && items[end].Block == items[i].Block) {
                    end++;
                }
                const bool text = std::holds_alternative<CDocParagraph>(items[i].Item) && items[i].Block >= 0 &&
                                  !items[i].Floating && items[i].TextType == 0;
                if (text && SplitCaptionOff(items, i, end, p, nextBlock)) {
                    nextBlock++;
                    p += end <= p ? 1 : 0;
                    end++;
                }
                i = end;
            }
        }
    }

    // The caption of the picture items[p] split off the lines of the text
    // block items[first, end) and placed after them; whether there was one.
    bool SplitCaptionOff(std::vector<CPlacedItem>& items, size_t first, size_t end, size_t p, int block) {
        const OxObj::CRect picture = items[p].Rect;
        const bool bodyLeft = BodyLeftOf(items, items[first].Block, picture);
        const std::vector<CPlacedItem> kept(items.begin() + static_cast<std::ptrdiff_t>(first),
                                            items.begin() + static_cast<std::ptrdiff_t>(end));
        CDocParagraph caption;
        std::vector<bool> cut(end - first, false);
        for (size_t i = first; i < end; i++) {
            auto& paragraph = std::get<CDocParagraph>(items[i].Item);
            for (CDocLine& line : paragraph.Lines) {
                const size_t k = CaptionPartOfLine(line, picture, bodyLeft);
                if (k == line.Words.size()) {
                    continue;
                }
                if (!caption.Lines.empty() &&
                    line.Rect.top - caption.Lines.back().Rect.bottom > caption.Lines.back().Rect.Height()) {
                    break; // the caption's lines follow one another
                }
                if (caption.Lines.empty()) {
                    caption = paragraph;
                    caption.Lines.clear();
                }
                const auto at = line.Words.begin() + static_cast<std::ptrdiff_t>(k);
                CDocLine part;
                part.FontSize = line.FontSize;
                part.Words.assign(bodyLeft ? at : line.Words.begin(), bodyLeft ? line.Words.end() : at);
                line.Words.erase(bodyLeft ? at : line.Words.begin(), bodyLeft ? line.Words.end() : at);
                line.Rect = WordsRect(line.Words);
                part.Rect = WordsRect(part.Words);
                caption.Lines.push_back(std::move(part));
                cut[i - first] = true;
            }
        }
        if (caption.Lines.empty()) {
            return false;
        }
        caption.Rect = LinesRect(caption.Lines);
        caption.LinePitch = 0;
        caption.LeftIndent = caption.RightIndent = caption.FirstLineIndent = caption.SpaceBefore = 0;
        caption.Alignment = TDocAlignment::Left;
        GiveFace(caption);
        const OxObj::CRect at = caption.Rect;
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(end), {std::move(caption), at, block, 0});
        if (PictureOfCaption(items, end, end + 1) != static_cast<int>(p >= end ? p + 1 : p)) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(end));
            std::copy(kept.begin(), kept.end(), items.begin() + static_cast<std::ptrdiff_t>(first));
            return false;
        }
        // The body's paragraphs that gave up words: their bounds and face are their own words' again.
        for (size_t i = first; i < end; i++) {
            if (!cut[i - first]) {
                continue;
            }
            auto& paragraph = std::get<CDocParagraph>(items[i].Item);
            paragraph.Rect = LinesRect(paragraph.Lines);
            items[i].Rect = paragraph.Rect;
            GiveFace(paragraph);
        }
        return true;
    }

    // A title over a photograph with a table or a list beside it (a product sheet): the layout may read
    // what stands beside the photograph first, then the title and the photograph. The title comes
    // first, over both, then the photograph and what stands beside it: read after the items beside it,
    // the title would go into the document under them, beside the photograph anchored at its place
    // (in flowing text, after them).
    // The title is the run of paragraphs in the flow read right before the photograph, each wholly
    // above it and over it; the items beside it are those read right before the title, each within
    // the photograph's rows, clear of it sideways and wholly below the title.
    static void ReadTitlesOverPicturesFirst(std::vector<CPlacedItem>& items) {
        for (size_t p = 1; p < items.size(); p++) {
            const OxObj::CRect& picture = items[p].Rect;
            if (!std::holds_alternative<CDocPicture>(items[p].Item)) {
                continue;
            }
            size_t title = p;
            while (title > 0) {
                const CPlacedItem& over = items[title - 1];
                if (over.Floating || !std::holds_alternative<CDocParagraph>(over.Item) || over.Rect.IsEmpty() ||
                    over.Rect.bottom > picture.top || !Overlap(over.Rect, picture)) {
                    break;
                }
                title--;
            }
            if (title == p) {
                continue;
            }
            int titleFoot = 0;
            for (size_t i = title; i < p; i++) {
                titleFoot = std::max(titleFoot, items[i].Rect.bottom);
            }
            size_t beside = title;
            while (beside > 0) {
                const OxObj::CRect& rect = items[beside - 1].Rect;
                if (items[beside - 1].Floating || rect.IsEmpty() ||
                    std::holds_alternative<CDocPicture>(items[beside - 1].Item) || Overlap(rect, picture) ||
                    rect.top < titleFoot || rect.top >= picture.bottom || rect.bottom <= picture.top) {
                    break;
                }
                beside--;
            }
            if (beside < title) {
                const auto at = [&items](size_t index) { return items.begin() + static_cast<std::ptrdiff_t>(index); };
                std::rotate(at(beside), at(title), at(p + 1));
            }
        }
    }

    // A photograph anchored over the last columns that the layout read before the text of the columns
    // left of it (a photograph over columns 2 and 3 beside the head of column 1, read first): it and
    // its captions are read after that text, right before the first text under it within its width,
    // so that the columns go left to right and the photograph heads the column under it, at its place
    // over the columns right of the first. Only where every item of the flow read between stands wholly
    // left of it and one of them beside it in its rows: elsewhere the layout's order stands. It stands
    // too where a caption read next to the photograph stands left of it (at the head of the column
    // beside it, over that column's text): moved, the photograph would part from it.
    static void ReadPicturesWithTheColumnsUnderThem(std::vector<CPlacedItem>& items) {
        for (size_t p = 0; p < items.size(); p++) {
            if (!IsAnchoredPicture(items[p])) {
                continue;
            }
            const OxObj::CRect& picture = items[p].Rect;
            const auto isCaption = [&items](size_t index) {
                return items[index].Floating && IsCaptionParagraph(items[index].Item);
            };
            const auto standsLeft = [&items, &picture](size_t index) {
                return items[index].Rect.right <= picture.left;
            };
            bool captionLeft = false;
            for (size_t before = p; before > 0 && isCaption(before - 1); before--) {
                captionLeft = captionLeft || standsLeft(before - 1);
            }
            size_t end = p + 1;
            for (; end < items.size() && isCaption(end); end++) {
                captionLeft = captionLeft || standsLeft(end);
            }
            if (captionLeft) {
                continue;
            }
            bool besideInRows = false;
            size_t under = end;
            for (; under < items.size(); under++) {
                const CPlacedItem& later = items[under];
                if (later.Floating) {
                    continue;
                }
                if (StandsUnderWithin(later, picture)) {
                    break;
                }
                if (later.Rect.IsEmpty() || later.Rect.right > picture.left) {
                    under = items.size();
                    break;
                }
                besideInRows = besideInRows || (later.Rect.top < picture.bottom && later.Rect.bottom > picture.top);
            }
            if (under < items.size() && besideInRows) {
                const auto at = [&items](size_t index) { return items.begin() + static_cast<std::ptrdiff_t>(index); };
                std::rotate(at(p), at(end), at(under));
            }
        }
    }

    static bool IsCaptionParagraph(const CDocItem& item) {
        const auto* paragraph = std::get_if<CDocParagraph>(&item);
        return paragraph != nullptr && paragraph->Caption;
    }

    // Each caption moves next to its picture in the reading order (before
    // it when above or left of it, after it otherwise); with the layout kept
    // it is placed in a frame where it stands, and the picture where it is.
    void KeepCaptionsWithPictures(std::vector<CPlacedItem>& items) const {
        struct CCaption {
            size_t First;
            size_t End;
            int Picture;
        };
        std::vector<CCaption> captions;
        for (size_t i = 0; i < items.size();) {
            size_t end = i + 1;
            if (std::holds_alternative<CDocParagraph>(items[i].Item)) {
                while (end < items.size() && items[end].Block == items[i].Block) {
                    end++;
                }
                const bool captionable = items[i].Block >= 0 && !items[i].Floating;
                int picture = captionable ? PictureOfCaption(items, i, end) : -1;
                if (picture >= 0) {
                    captions.push_back({i, end, picture});
                } else if (captionable && end > i + 1 && (picture = CaptionAtHead(items, i, end)) >= 0) {
                    captions.push_back({i, i + 1, picture});
                } else if (const size_t head = captionable ? CaptionRunAtHead(items, i, end) : i; head > i) {
                    captions.push_back({i, head, PictureOfCaption(items, i, head)});
                }
            }
            i = end;
        }
        if (keepLayout) {
            for (CPlacedItem& item : items) {
                if (auto* picture = std::get_if<CDocPicture>(&item.Item)) {
                    picture->Anchored = true;
                }
            }
        }
        if (captions.empty()) {
            return;
        }
        KeepOneSideOfCaptions(items, captions);
        std::vector<bool> moved(items.size(), false);
        std::vector<std::vector<size_t>> before(items.size());
        std::vector<std::vector<size_t>> after(items.size());
        for (const CCaption& caption : captions) {
            OxObj::CRect frame;
            std::u16string text;
            for (size_t i = caption.First; i < caption.End; i++) {
                frame = Joined(frame, items[i].Rect);
                const std::u16string line = std::get<CDocParagraph>(items[i].Item).Text();
                text += (text.empty() || line.empty() ? u"" : u" ") + line;
            }
            DescribeByCaption(std::get<CDocPicture>(items[caption.Picture].Item), text);
            const bool leads = LeadsInto(items, caption.First, caption.End, caption.Picture);
            for (size_t i = caption.First; i < caption.End; i++) {
                moved[i] = true;
                (leads ? before : after)[caption.Picture].push_back(i);
                auto& paragraph = std::get<CDocParagraph>(items[i].Item);
                paragraph.Caption = true;
                if (keepLayout) {
                    paragraph.Frame = frame;
                    paragraph.KeepsLines = true;
                    items[i].Floating = true;
                }
            }
        }
        std::vector<CPlacedItem> ordered;
        for (size_t i = 0; i < items.size(); i++) {
            for (size_t caption : before[i]) {
                ordered.push_back(std::move(items[caption]));
            }
            if (!moved[i]) {
                ordered.push_back(std::move(items[i]));
            }
            for (size_t caption : after[i]) {
                ordered.push_back(std::move(items[caption]));
            }
        }
        items = std::move(ordered);
    }

    // Whether the item is a paragraph of the body text in the flow: no caption, no text of a picture,
    // no frame.
    static bool IsBodyParagraph(const CPlacedItem& placed) {
        const auto* paragraph = std::get_if<CDocParagraph>(&placed.Item);
        const bool captionType = placed.TextType >= firstCaptionType && placed.TextType <= lastCaptionType;
        return paragraph != nullptr && !paragraph->Lines.empty() && !paragraph->Caption && paragraph->Frame.IsEmpty() &&
               !placed.Floating && !captionType && placed.TextType != pictureTextType &&
               placed.TextType != numberingTextType && !placed.Rect.IsEmpty();
    }

    // The paragraph's lines go on with the other's, one paragraph of both.
    static void AppendLines(CDocParagraph& paragraph, CDocParagraph&& next) {
        const size_t before = paragraph.Lines.size();
        const double pitch = before >= next.Lines.size() ? paragraph.LinePitch : next.LinePitch;
        paragraph.Lines.insert(paragraph.Lines.end(), std::make_move_iterator(next.Lines.begin()),
                               std::make_move_iterator(next.Lines.end()));
        paragraph.Rect = Joined(paragraph.Rect, next.Rect);
        const std::vector<CDocLine>& lines = paragraph.Lines;
        // From the first base line to the last over the lines between, where neither part measured it.
        paragraph.LinePitch = pitch > 0 ? pitch
                                        : static_cast<double>(lines.back().Rect.bottom - lines.front().Rect.bottom) /
                                                  static_cast<double>(lines.size() - 1);
    }

    // A paragraph wrapped round a picture (set left or right in a column, the paragraph's lines beside
    // it and on under it) comes from the layout as a block a line or a few, beside the picture, and a
    // block under it, which the reading order may put anywhere. The lines beside the picture that
    // stack one under the other at one line's spacing, their edges level, are the paragraphs they read
    // as (a line indented from the others starts a paragraph), and the last of them goes on with the
    // paragraph under the picture where its last line is full and the next line, close under it, starts
    // unindented at the column's edge: one paragraph in the reading order where the first of them
    // was, wrapped round the picture, instead of a frame a line.
    void JoinLinesWrappedBesidePictures(std::vector<CPlacedItem>& items) const {
        std::vector<OxObj::CRect> pictures;
        for (const CPlacedItem& placed : items) {
            if (std::holds_alternative<CDocPicture>(placed.Item) && !placed.Floating && !placed.Rect.IsEmpty()) {
                pictures.push_back(placed.Rect);
            }
        }
        for (const OxObj::CRect& picture : pictures) {
            const int foot = CaptionFoot(items, picture);
            JoinRunningOnBeside(items, picture, foot);
            JoinLinesBeside(items, picture, foot);
        }
    }

    // A paragraph that the layout reads as one flow from beside a picture on under it (its first lines
    // in the room beside the picture, the others under it at the column's width) starts where the
    // paragraph over the picture, whose last line is full, goes on: one paragraph of both.
    void JoinRunningOnBeside(std::vector<CPlacedItem>& items, const OxObj::CRect& picture, int foot) const {
        for (bool right : {true, false}) {
            for (size_t i = 0; i < items.size(); i++) {
                if (!IsBodyParagraph(items[i])) {
                    continue;
                }
                const std::vector<CDocLine>& lines = std::get<CDocParagraph>(items[i].Item).Lines;
                if (lines.size() < 3) {
                    continue;
                }
                const int lineHeight = std::max({1, lines[0].Rect.Height(), lines[1].Rect.Height()});
                const auto isBeside = [&](const OxObj::CRect& line) {
                    const int gap = right ? line.left - picture.right : picture.left - line.right;
                    return gap >= 0 && gap <= 4 * lineHeight && line.top >= picture.top - 2 * lineHeight &&
                           line.top < foot;
                };
                const bool goesUnder = std::any_of(lines.begin() + 2, lines.end(), [&](const CDocLine& line) {
                    return !isBeside(line.Rect) && line.Rect.top >= foot - lineHeight / 2;
                });
                if (!isBeside(lines[0].Rect) || !isBeside(lines[1].Rect) || !goesUnder) {
                    continue;
                }
                const int left = lines[1].Rect.left;
                const int rightEdge = std::max(lines[0].Rect.right, lines[1].Rect.right);
                const auto indented = [&](const CDocLine& line) { return IsIndented(line, left, lineHeight); };
                const int above = ParagraphGoingOnBeside(items, i, left, rightEdge, lineHeight, indented);
                if (above < 0) {
                    continue;
                }
                // In the reading order where the first of them was.
                const size_t at = std::min(i, static_cast<size_t>(above));
                const size_t gone = std::max(i, static_cast<size_t>(above));
                CDocParagraph joined = std::move(std::get<CDocParagraph>(items[static_cast<size_t>(above)].Item));
                AppendLines(joined, std::move(std::get<CDocParagraph>(items[i].Item)));
                const OxObj::CRect rect = Joined(items[at].Rect, items[gone].Rect);
                items[at].Item = std::move(joined);
                items[at].Rect = rect;
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(gone));
                break;
            }
        }
    }

    // The foot of the caption close under the picture within its width, or the picture's own: the
    // lines beside it go on beside the caption. A line or two of text within the picture's width and
    // narrower than it, close under it, is its caption too where the layout did not mark it: the
    // column's text runs on beside it.
    static int CaptionFoot(const std::vector<CPlacedItem>& items, const OxObj::CRect& picture) {
        int foot = picture.bottom;
        for (const CPlacedItem& placed : items) {
            const auto* paragraph = std::get_if<CDocParagraph>(&placed.Item);
            const OxObj::CRect& rect = placed.Rect;
            const bool unmarked =
                    paragraph != nullptr && !paragraph->Lines.empty() && paragraph->Lines.size() <= 2 &&
                    paragraph->Frame.IsEmpty() &&
                    rect.Width() < picture.Width() - rect.Height() / static_cast<int>(paragraph->Lines.size());
            const bool caption =
                    paragraph != nullptr && !paragraph->Lines.empty() &&
                    (paragraph->Caption ||
                     (placed.TextType >= firstCaptionType && placed.TextType <= lastCaptionType) || unmarked);
            if (caption && rect.top >= picture.bottom - rect.Height() && rect.left >= picture.left &&
                rect.right <= picture.right &&
                rect.top - picture.bottom <= 2 * rect.Height() / static_cast<int>(paragraph->Lines.size())) {
                foot = std::max(foot, rect.bottom);
            }
        }
        return foot;
    }

    void JoinLinesBeside(std::vector<CPlacedItem>& items, const OxObj::CRect& picture, int foot) const {
        // The body text beside the picture, within its rows (a line a little above its top may start
        // the run), on one side of it.
        std::vector<size_t> beside;
        for (bool right : {true, false}) {
            beside.clear();
            for (size_t i = 0; i < items.size(); i++) {
                const OxObj::CRect& rect = items[i].Rect;
                if (!IsBodyParagraph(items[i]) || (right ? rect.left < picture.right : rect.right > picture.left)) {
                    continue;
                }
                const int lineHeight =
                        rect.Height() / static_cast<int>(std::get<CDocParagraph>(items[i].Item).Lines.size());
                const int gap = right ? rect.left - picture.right : picture.left - rect.right;
                // Within a few lines' heights of the picture's side (a first line's indent besides), the
                // lines go on beside the white under the picture (its caption there) for a line or two.
                if (gap <= 4 * lineHeight && rect.top >= picture.top - 2 * lineHeight &&
                    rect.top < foot + 3 * lineHeight && rect.bottom <= foot + 4 * lineHeight) {
                    beside.push_back(i);
                }
            }
            // A paragraph's last line that ends short far from the picture starts where the lines
            // beside it do, at the column's edge away from the picture.
            if (!right && !beside.empty()) {
                const int start = items[beside.front()].Rect.left;
                for (size_t i = 0; i < items.size(); i++) {
                    const OxObj::CRect& rect = items[i].Rect;
                    const int lineHeight =
                            IsBodyParagraph(items[i])
                                    ? rect.Height() /
                                              static_cast<int>(std::get<CDocParagraph>(items[i].Item).Lines.size())
                                    : 0;
                    if (lineHeight > 0 && rect.right <= picture.left && std::abs(rect.left - start) <= lineHeight &&
                        rect.top >= picture.top && rect.bottom <= foot + 4 * lineHeight &&
                        std::find(beside.begin(), beside.end(), i) == beside.end()) {
                        beside.push_back(i);
                    }
                }
            }
            // A picture on the gutter has text wrapped round it on both sides.
            if (!beside.empty()) {
                JoinStack(items, beside, picture, right);
            }
        }
    }

    // The body paragraph just over the first text beside a picture (items[first]) whose last line goes
    // on into it, or -1: that line ends at the edge of the text beside the picture, past it over the
    // picture, or short of it by less than the next line's first word, starts no later than that text, and stands a line's white or less above it, in
    // the same size; the text beside the picture starts unindented. A paragraph runs on from the
    // column's full width into the room beside a picture set into it.
    template <typename TIndented>
    static int ParagraphGoingOnBeside(const std::vector<CPlacedItem>& items, size_t first, int left, int rightEdge,
                                      int lineHeight, const TIndented& indented) {
        const CDocParagraph& start = std::get<CDocParagraph>(items[first].Item);
        if (indented(start.Lines.front())) {
            return -1;
        }
        const int slack = lineHeight / 2;
        const OxObj::CRect& top = items[first].Rect;
        for (size_t i = 0; i < items.size(); i++) {
            if (i == first || !IsBodyParagraph(items[i])) {
                continue;
            }
            const CDocParagraph& paragraph = std::get<CDocParagraph>(items[i].Item);
            const OxObj::CRect& line = paragraph.Lines.back().Rect;
            const bool sameSize = paragraph.FontSize <= 0 || start.FontSize <= 0 ||
                                  std::abs(paragraph.FontSize - start.FontSize) <= 0.1 * start.FontSize;
            if (line.bottom <= top.top + slack && top.top - line.bottom <= lineHeight && line.left <= left + slack &&
                !EndsShort(paragraph.Lines.back(), &start.Lines.front(), rightEdge, slack) && line.right > left &&
                sameSize) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Whether the line starts indented from the left edge of the text beside a picture: by more than
    // the slack of half its line height, and by no more than the three heights a first line's indent
    // takes.
    static bool IsIndented(const CDocLine& line, int left, int lineHeight) {
        const int indent = line.Rect.left - left;
        return indent > lineHeight / 2 && indent <= 3 * lineHeight;
    }

    // Whether the line ends a paragraph short of the edge the lines beside a picture end at: short by
    // more than the slack and, where the next line is known, by room enough for its first word (a line
    // of a narrow measure ends short where the next word is long).
    static bool EndsShort(const CDocLine& line, const CDocLine* next, int rightEdge, int slack) {
        const int room = rightEdge - line.Rect.right;
        if (room <= slack) {
            return false;
        }
        return next == nullptr || next->Words.empty() ||
               FitsInRoom(next->Words.front(), room, std::max(1, line.Rect.Height()));
    }

    void JoinStack(std::vector<CPlacedItem>& items, std::vector<size_t> beside, const OxObj::CRect& picture,
                   bool right) const {
        std::sort(beside.begin(), beside.end(),
                  [&items](size_t a, size_t b) { return items[a].Rect.top < items[b].Rect.top; });
        // The lines' height, the edges of the text beside the picture and of the body under it.
        std::vector<int> heights;
        std::vector<int> lefts;
        std::vector<int> rights;
        for (size_t i : beside) {
            for (const CDocLine& line : std::get<CDocParagraph>(items[i].Item).Lines) {
                heights.push_back(line.Rect.Height());
                lefts.push_back(line.Rect.left);
                rights.push_back(line.Rect.right);
            }
        }
        if (heights.size() < 2) {
            return;
        }
        const auto quantile = [](std::vector<int> values, size_t numerator, size_t denominator) {
            const size_t at = values.size() * numerator / denominator;
            std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
            return values[at];
        };
        const int lineHeight = std::max(1, quantile(heights, 1, 2));
        const int left = quantile(lefts, 1, 2);
        // The right edge is where the full lines end: in the narrow room beside a picture many lines
        // end short of it (a long word that did not fit, ragged type), so not their median.
        const int rightEdge = quantile(rights, 3, 4);
        // Edges within half a line's height are level; a first line's indent is up to three heights.
        const int slack = lineHeight / 2;
        const auto level = [slack](int a, int b) { return std::abs(a - b) <= slack; };
        const auto indented = [&](const CDocLine& line) { return IsIndented(line, left, lineHeight); };
        for (size_t k = 0; k < beside.size(); k++) {
            const OxObj::CRect& rect = items[beside[k]].Rect;
            const bool stacks = k == 0 || (rect.top >= items[beside[k - 1]].Rect.bottom - slack &&
                                           rect.top - items[beside[k - 1]].Rect.bottom <= lineHeight);
            for (const CDocLine& line : std::get<CDocParagraph>(items[beside[k]].Item).Lines) {
                const bool pastEdge = line.Rect.right - rightEdge > slack;
                if (!stacks || pastEdge || !(level(line.Rect.left, left) || indented(line))) {
                    return; // no one text beside the picture: left as the layout read it
                }
            }
        }
        // The text beside the picture is of the picture's column: body text close above or under the
        // picture runs across both (a column beside the picture's one is no text wrapped round it). A
        // picture set on the gutter reaches into the column from its side: the text above or under it
        // runs over the lines beside it and on under the picture, to the column's edge there.
        const auto near = [&](const OxObj::CRect& rect) {
            return (rect.bottom <= picture.top + slack && picture.top - rect.bottom <= 3 * lineHeight) ||
                   (rect.top >= picture.bottom - 2 * lineHeight && rect.top - picture.bottom <= 3 * lineHeight);
        };
        const int from = std::min(picture.left, left);
        const int to = std::max(picture.right, rightEdge);
        const bool oneColumn = std::any_of(items.begin(), items.end(), [&](const CPlacedItem& placed) {
            const OxObj::CRect& rect = placed.Rect;
            return IsBodyParagraph(placed) && near(rect) && rect.left <= from + lineHeight &&
                   rect.right >= to - lineHeight;
        });
        std::optional<int> gutterEdge; // the column's edge under the picture, where it is on the gutter
        if (!oneColumn) {
            const auto over = std::find_if(items.begin(), items.end(), [&](const CPlacedItem& placed) {
                const OxObj::CRect& rect = placed.Rect;
                return IsBodyParagraph(placed) && near(rect) && rect.left <= left + lineHeight &&
                       rect.right >= rightEdge - lineHeight &&
                       (right ? rect.left <= picture.right - lineHeight : rect.right >= picture.left + lineHeight);
            });
            if (over == items.end()) {
                return;
            }
            gutterEdge = right ? over->Rect.left : over->Rect.right;
        }
        // The paragraph over the picture whose last line, full, the first line beside it goes on from.
        const int above = ParagraphGoingOnBeside(items, beside.front(), left, rightEdge, lineHeight, indented);
        // The paragraph under the picture that the last line beside it goes on into.
        const size_t last = beside.back();
        const CDocParagraph& tail = std::get<CDocParagraph>(items[last].Item);
        int under = -1;
        {
            const int columnEdge = gutterEdge.value_or(right ? picture.left : picture.right);
            for (size_t i = 0; i < items.size(); i++) {
                const OxObj::CRect& rect = items[i].Rect;
                if (!IsBodyParagraph(items[i]) || rect.top < items[last].Rect.bottom - slack ||
                    rect.top - items[last].Rect.bottom > lineHeight) {
                    continue;
                }
                // Its first line starts at the column's edge past the picture's, unindented from its
                // next line, and ends level with the lines beside the picture.
                const std::vector<CDocLine>& lines = std::get<CDocParagraph>(items[i].Item).Lines;
                const OxObj::CRect& first = lines.front().Rect;
                const bool unindented = lines.size() < 2 || level(first.left, lines[1].Rect.left);
                const bool atEdge =
                        right ? first.left <= columnEdge + slack && columnEdge - first.left <= 2 * lineHeight &&
                                        level(first.right, rightEdge)
                              : first.right >= columnEdge - slack && first.right - columnEdge <= 2 * lineHeight &&
                                        level(first.left, left);
                if (atEdge && unindented && !EndsShort(tail.Lines.back(), &lines.front(), rightEdge, slack)) {
                    under = static_cast<int>(i);
                    break;
                }
            }
        }
        if (beside.size() < 2 && under < 0 && above < 0) {
            return;
        }
        // The paragraphs of the run: a line indented from the others starts one.
        std::vector<CDocParagraph> joined;
        std::vector<size_t> taken = beside;
        if (above >= 0) {
            joined.push_back(std::move(std::get<CDocParagraph>(items[static_cast<size_t>(above)].Item)));
            taken.push_back(static_cast<size_t>(above));
        }
        for (size_t i : beside) {
            CDocParagraph& paragraph = std::get<CDocParagraph>(items[i].Item);
            const bool goesOn = above >= 0 && i == beside.front();
            if (!goesOn && (joined.empty() || indented(paragraph.Lines.front()) ||
                            EndsShort(joined.back().Lines.back(), &paragraph.Lines.front(), rightEdge, slack))) {
                joined.push_back(std::move(paragraph));
            } else {
                AppendLines(joined.back(), std::move(paragraph));
            }
        }
        if (under >= 0) {
            AppendLines(joined.back(), std::move(std::get<CDocParagraph>(items[static_cast<size_t>(under)].Item)));
            taken.push_back(static_cast<size_t>(under));
        }
        // In the reading order where the first of them was, the others out of it.
        const size_t at = *std::min_element(taken.begin(), taken.end());
        std::vector<CPlacedItem> result;
        for (size_t i = 0; i < items.size(); i++) {
            if (i == at) {
                for (CDocParagraph& paragraph : joined) {
                    const OxObj::CRect rect = paragraph.Rect;
                    result.push_back({std::move(paragraph), rect, items[at].Block, 0});
                }
            }
            if (std::find(taken.begin(), taken.end(), i) == taken.end()) {
                result.push_back(std::move(items[i]));
            }
        }
        items = std::move(result);
    }

    // A column beside the text that is narrow and short or starts well
    // below its section's top but does not run down most of it (a side
    // note, a box beside the text), or one
    // clearly narrower than the text beside it that the text above or below
    // runs over in one column (a box inside the text), leaves the section:
    // its paragraphs are placed in a frame where they stand, and follow the
    // column on its left in the reading order.
    void FrameSideNotes(std::vector<CDocSection>& sections) const {
        for (size_t s = 0; s < sections.size(); s++) {
            CDocSection& section = sections[s];
            std::vector<CDocColumn>& columns = section.Columns;
            for (size_t c = 0; c < columns.size() && columns.size() > 1;) {
                const CDocColumn& column = columns[c];
                const bool onlyText = std::all_of(column.Items.begin(), column.Items.end(), [](const CDocItem& item) {
                    return std::holds_alternative<CDocParagraph>(item);
                });
                const bool narrow = column.Rect.Width() * 3 < section.Rect.Width();
                const bool low =
                        column.Rect.top - section.Rect.top > std::max(section.Rect.Height() / 4, resolution / 3);
                const bool shortColumn = column.Rect.Height() * 3 < section.Rect.Height();
                // A column that runs down most of the section is one of its columns, however low it
                // starts (under a photograph across the columns beside it, on a newspaper page).
                const bool longColumn = column.Rect.Height() * 2 >= section.Rect.Height();
                const bool sideNote =
                        narrow && (low || shortColumn) && !longColumn && !EndsOverPictureAcross(section, column);
                if (!onlyText || column.Items.empty() || !(sideNote || IsBoxInText(sections, s, c))) {
                    c++;
                    continue;
                }
                CDocColumn& host = columns[c > 0 ? c - 1 : c + 1];
                for (CDocItem& item : columns[c].Items) {
                    std::get<CDocParagraph>(item).Frame = column.Rect;
                    std::get<CDocParagraph>(item).KeepsLines = true;
                    host.Items.push_back(std::move(item));
                }
                columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(c));
            }
        }
    }

    // Whether the column's text ends over a photograph that stands across it and the column beside
    // it (a newspaper's last column, its text cut short above a photograph across the two right
    // columns): the column is one of the section's, however short, not a note beside the text.
    bool EndsOverPictureAcross(const CDocSection& section, const CDocColumn& column) const {
        const OxObj::CRect& text = column.Rect;
        const int slack = text.Width() / 10;
        for (const CDocColumn& other : section.Columns) {
            for (const CDocItem& item : other.Items) {
                const auto* picture = std::get_if<CDocPicture>(&item);
                if (picture == nullptr || !picture->Anchored) {
                    continue;
                }
                const OxObj::CRect& rect = picture->Rect;
                const bool under = rect.top >= text.bottom && rect.top - text.bottom <= resolution;
                const bool spans = rect.left <= text.left + slack && rect.right >= text.right - slack;
                const bool across =
                        text.left - rect.left > text.Width() / 2 || rect.right - text.right > text.Width() / 2;
                if (under && spans && across) {
                    return true;
                }
            }
        }
        return false;
    }

    // A box set into the text: the column is clearly narrower and clearly
    // shorter than a column beside it (the text runs on beside the box; a
    // narrow column as long as its neighbour is a column of a page of
    // columns of unequal widths), and the sections above and below it are
    // each one column of text that runs over the whole box.
    static bool IsBoxInText(const std::vector<CDocSection>& sections, size_t s, size_t c) {
        const std::vector<CDocColumn>& columns = sections[s].Columns;
        const OxObj::CRect& box = columns[c].Rect;
        const auto wider = [&box](const CDocColumn& other) {
            return box.Width() * 10 < other.Rect.Width() * 7 && box.Height() * 3 < other.Rect.Height() * 2;
        };
        const bool besideWider = (c > 0 && wider(columns[c - 1])) || (c + 1 < columns.size() && wider(columns[c + 1]));
        const auto over = [&sections, &box](size_t other) {
            if (other >= sections.size() || sections[other].Columns.size() != 1) {
                return false;
            }
            const OxObj::CRect& text = sections[other].Columns.front().Rect;
            const int slack = box.Width() / 20;
            return text.left <= box.left + slack && text.right >= box.right - slack;
        };
        return besideWider && s > 0 && over(s - 1) && over(s + 1);
    }

    // A short line far below the rest of its column (a page number at the
    // foot of the page) stands in a frame where it is: set in the flow, the
    // white above it would carry it over the column's end when the document's
    // faces set the text a little taller than the page.
    void FrameFootLines(std::vector<CDocSection>& sections) const {
        for (CDocSection& section : sections) {
            for (CDocColumn& column : section.Columns) {
                int above = -1;
                for (CDocItem& item : column.Items) {
                    if (IsOutOfFlow(item)) {
                        continue;
                    }
                    auto* paragraph = std::get_if<CDocParagraph>(&item);
                    const OxObj::CRect rect = CPageLayout::RectOf(item);
                    if (&item == &column.Items.back() && paragraph != nullptr && above >= 0 &&
                        paragraph->Lines.size() == 1 && paragraph->Text().size() <= footLineLetters &&
                        rect.top - above > resolution / 2) {
                        // Where it stands, as wide as the document sets it.
                        paragraph->Frame = rect;
                        paragraph->KeepsLines = true;
                    }
                    above = std::max(above, rect.bottom);
                }
            }
        }
    }

    // Sections of one column each that follow each other are one section:
    // a section's end would set a line of white between them.
    static void JoinSingleColumnSections(std::vector<CDocSection>& sections) {
        std::vector<CDocSection> joined;
        for (CDocSection& section : sections) {
            if (!joined.empty() && joined.back().Columns.size() == 1 && section.Columns.size() == 1) {
                CDocColumn& into = joined.back().Columns.front();
                CDocColumn& from = section.Columns.front();
                into.Rect = Joined(into.Rect, from.Rect);
                joined.back().Rect = Joined(joined.back().Rect, section.Rect);
                std::move(from.Items.begin(), from.Items.end(), std::back_inserter(into.Items));
                continue;
            }
            joined.push_back(std::move(section));
        }
        sections = std::move(joined);
    }

    // The x where the layout divides the page into two facing pages, or -1.
    int SplitPosition() const {
        OxObj::CPtr<IExtendedLayoutInfo> info =
                OxObj::CastObject<IExtendedLayoutInfo>(page->GetLayout()->GetExtendedInfo());
        return info.IsNull() ? -1 : info->GetSplitPosition();
    }

    // Two facing pages: each half's items in their own reading order, the
    // left page's first; each page is one column of a section of two, so that
    // no line of the left page meets the line of the right one at its height.
    static std::vector<CDocSection> ArrangeSpread(std::vector<CPlacedItem> items, int split, bool frames) {
        std::vector<CPlacedItem> halves[2];
        int side = 0;
        for (CPlacedItem& item : items) {
            if (!item.Rect.IsEmpty()) {
                side = (item.Rect.left + item.Rect.right) / 2 < split ? 0 : 1;
            }
            halves[side].push_back(std::move(item));
        }
        CDocSection spread;
        for (std::vector<CPlacedItem>& half : halves) {
            CDocColumn page;
            for (CDocSection& section : Arrange(std::move(half), frames)) {
                for (CDocColumn& column : section.Columns) {
                    page.Rect = Joined(page.Rect, column.Rect);
                    std::move(column.Items.begin(), column.Items.end(), std::back_inserter(page.Items));
                }
            }
            if (page.Items.empty()) {
                continue;
            }
            if (page.Rect.IsEmpty() && !spread.Columns.empty()) {
                // Only items out of the flow: they join the page before.
                std::move(page.Items.begin(), page.Items.end(), std::back_inserter(spread.Columns.back().Items));
                continue;
            }
            spread.Rect = Joined(spread.Rect, page.Rect);
            spread.Columns.push_back(std::move(page));
        }
        std::vector<CDocSection> sections;
        if (!spread.Columns.empty()) {
            sections.push_back(std::move(spread));
        }
        return sections;
    }

    CDocTable ReadTable(ILATableBlock* block) {
        CDocTable table;
        table.ColumnEdges = EdgesOf(block->GetVerticalLines());
        table.RowEdges = EdgesOf(block->GetHorizontalLines());
        table.Columns = std::max(0, static_cast<int>(table.ColumnEdges.size()) - 1);
        table.Rows = std::max(0, static_cast<int>(table.RowEdges.size()) - 1);
        table.Rect = block->GetRegion()->GetBoundingRect();
        ITableCellList* cells = block->GetCells();
        std::vector<bool> measured;
        for (int i = 0; i < cells->GetCount(); i++) {
            ITableCell* hostCell = cells->GetItem(i);
            const OxObj::CRect grid = hostCell->GetGridRect();
            if (grid.right > table.Columns || grid.bottom > table.Rows || grid.IsEmpty()) {
                continue;
            }
            CDocCell cell;
            cell.Row = grid.top;
            cell.Column = grid.left;
            cell.RowSpan = grid.Height();
            cell.ColumnSpan = grid.Width();
            cell.Rect = OxObj::CRect(table.ColumnEdges[grid.left], table.RowEdges[grid.top],
                                     table.ColumnEdges[grid.right], table.RowEdges[grid.bottom]);
            bool sizeMeasured = false;
            cell.Paragraphs = TextOf(hostCell->GetText(), cell.Rect, &sizeMeasured);
            cell.Fill = FillOf(cell.Rect);
            measured.push_back(sizeMeasured);
            table.Cells.push_back(std::move(cell));
        }
        GiveTableFace(table, measured);
        EvenMeasuredCellSizes(table, measured);
        std::sort(table.Cells.begin(), table.Cells.end(), [](const CDocCell& a, const CDocCell& b) {
            return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
        });
        FindRules(table);
        return table;
    }

    // A table is set in one face, but a cell of a figure or a short word has
    // too few letters to tell it: the lines of all the table's recognised
    // cells together tell the table's face, which the cells that do not tell
    // their own, or tell it from a few letters, take.
    void GiveTableFace(CDocTable& table, const std::vector<bool>& measured) {
        if (!findFaces) {
            return;
        }
        std::vector<CDocLine> lines;
        for (size_t i = 0; i < table.Cells.size() && i < measured.size(); i++) {
            for (const CDocParagraph& paragraph : table.Cells[i].Paragraphs) {
                std::vector<CDocLine> own = measured[i] ? WithoutLeaders(paragraph.Lines) : std::vector<CDocLine>{};
                std::move(own.begin(), own.end(), std::back_inserter(lines));
            }
        }
        if (lines.empty()) {
            return;
        }
        // Cells of figures stand at one pitch in most faces (a timetable's
        // times): the lines of a table together tell no face of one width.
        const CFontFamilyFinder::CFace face = CFontFamilyFinder::OfLines(lines, &ink, resolution);
        if (!face.Found || face.Family == TDocFontFamily::Mono) {
            return;
        }
        for (size_t i = 0; i < table.Cells.size() && i < measured.size(); i++) {
            for (CDocParagraph& paragraph : table.Cells[i].Paragraphs) {
                const bool fewLetters = LettersOf(paragraph) < shortCellLetters;
                if (measured[i] && (!paragraph.FamilyFound || fewLetters)) {
                    paragraph.Family = face.Family;
                    paragraph.FamilyFound = true;
                    paragraph.SerifWidthLean = 0;
                }
            }
        }
    }

    static size_t LettersOf(const CDocParagraph& paragraph) {
        const std::u16string text = paragraph.Text();
        return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char16_t c) { return c != u' '; }));
    }

    const CPageRaster& Raster() {
        if (!raster) {
            Image::IImageDocument* document = page->GetImageDocument();
            raster = CPageRaster::Read(document->GetColorImage() ? document->GetColorImage() : document->GetImage());
            for (const OxObj::CRect& rect : RedactedRectsOf(page)) {
                raster->Blacken(rect);
            }
        }
        return *raster;
    }

    bool IsRuled(int from, int to, int at, bool horizontal, double share = ruledShare) {
        return Export::IsRuled(Raster(), resolution, from, to, at, horizontal, share);
    }

    // Per block of the layout, whether it stands in a ruled box: from what
    // the recognition measured on the page's image, else on its pixels.
    std::vector<bool> BoxedBlocks(ILABlockList* blocks) {
        if (kept != nullptr) {
            std::vector<bool> boxed(static_cast<size_t>(blocks->GetCount()), false);
            bool known = true;
            for (int i = 0; i < blocks->GetCount() && known; i++) {
                if (IsBoxableText(blocks->GetItem(i))) {
                    const std::optional<bool> answer =
                            kept->FindBoxed(blocks->GetItem(i)->GetRegion()->GetBoundingRect());
                    known = answer.has_value();
                    boxed[static_cast<size_t>(i)] = answer.value_or(false);
                }
            }
            if (known) {
                return boxed;
            }
        }
        return BoxedBlocksOn(Raster(), resolution, blocks);
    }

    // The shading under the paragraph (a tinted box): where the page shades most of its lines (a
    // line of heavy type may hide its tint), the first such line's shading; from what the
    // recognition measured on the page's image, else on its pixels.
    std::string ShadingOf(const CDocParagraph& paragraph) {
        std::string shading;
        size_t shaded = 0;
        for (const CDocLine& line : paragraph.Lines) {
            std::optional<std::string> known = kept != nullptr ? kept->FindShading(line.Rect) : std::nullopt;
            if (!known.has_value()) {
                if (!ownShadings.has_value()) {
                    ownShadings.emplace();
                    const std::vector<OxObj::CRect> lines = TextLinesOf(page->GetLayout()->GetBlocks());
                    const std::vector<std::string> shadings = LineShadingsOn(Raster(), resolution, lines);
                    for (size_t i = 0; i < lines.size(); i++) {
                        ownShadings->SetShading(lines[i], shadings[i]);
                    }
                }
                known = ownShadings->FindShading(line.Rect);
            }
            if (known.has_value() && !known->empty()) {
                shaded++;
                if (shading.empty()) {
                    shading = *known;
                }
            }
        }
        return shaded * shadedLinesOf > paragraph.Lines.size() * shadedLinesIn ? shading : std::string();
    }

    // Per text block of the layout, the rules close over and under it: from what the recognition
    // measured on the page's image, else on its pixels.
    std::vector<CWordMeasures::CRulesAround> RulesAroundBlocks(ILABlockList* blocks) {
        std::vector<CWordMeasures::CRulesAround> rules(static_cast<size_t>(blocks->GetCount()));
        for (int i = 0; i < blocks->GetCount(); i++) {
            if (!IsBoxableText(blocks->GetItem(i))) {
                continue;
            }
            const OxObj::CRect rect = blocks->GetItem(i)->GetRegion()->GetBoundingRect();
            const std::optional<CWordMeasures::CRulesAround> known =
                    kept != nullptr ? kept->FindRulesAround(rect) : std::nullopt;
            rules[static_cast<size_t>(i)] = known.has_value() ? *known : RulesAroundOn(Raster(), resolution, rect);
        }
        return rules;
    }

    // The cell's shading, read inside its rules (the edges' rules and the
    // neighbours' shading stay out).
    std::string FillOf(const OxObj::CRect& rect) {
        const int inset = std::max(2, resolution / ruleBandPerInch) * 2;
        if (rect.Width() <= 2 * inset || rect.Height() <= 2 * inset) {
            return {};
        }
        return Raster().FillOf(
                OxObj::CRect(rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset));
    }

    void FindRules(CDocTable& table) {
        if (table.Rows == 0 || table.Columns == 0) {
            return;
        }
        const int left = table.ColumnEdges.front();
        const int right = table.ColumnEdges.back();
        const int top = table.RowEdges.front();
        const int bottom = table.RowEdges.back();
        for (int y : table.RowEdges) {
            table.RuledRows.push_back(IsRuled(left, right, y, true));
        }
        for (int x : table.ColumnEdges) {
            table.RuledColumns.push_back(IsRuled(top, bottom, x, false));
        }
    }

    // Whether ink covers most of the rectangle, as it does a photograph's: a table's text and rules ink
    // a fifth of its area at most (a light shading under its cells is no ink), a photograph nearly all.
    bool InkedAllOver(const OxObj::CRect& rect) {
        const OxObj::CRect inside(std::max(0, rect.left), std::max(0, rect.top), rect.right, rect.bottom);
        if (inside.IsEmpty()) {
            return false;
        }
        const CPageRaster& pixels = Raster();
        // Every few pixels are enough to tell: about 75 samples an inch each way.
        const int step = std::max(1, resolution / samplesPerInch);
        long long inked = 0;
        long long all = 0;
        for (int y = inside.top; y < std::min(inside.bottom, pixels.Height()); y += step) {
            for (int x = inside.left; x < std::min(inside.right, pixels.Width()); x += step) {
                all++;
                inked += pixels.IsInked(x, y) ? 1 : 0;
            }
        }
        return all > 0 && inked * 10 >= all * pictureInkTenths;
    }

    // A picture block's image: enhanced when the analysis measured it, else
    // cut from the page as it is (a picture that is no picture block is cut).
    CDocPicture ReadPicture(const OxObj::CRect& rect, ILAPictureBlock* block) {
        CDocPicture picture;
        picture.Rect = rect;
        if (!keepPictures || rect.IsEmpty()) {
            return picture;
        }
        std::optional<CPageRaster> enhanced =
                block != nullptr ? CPictureEnhancer::Enhance(page, block) : std::optional<CPageRaster>();
        const CPageRaster part = enhanced ? std::move(*enhanced) : Raster().Crop(rect);
        picture.Png = CPngEncoder::Encode(part);
        picture.Width = part.Width();
        picture.Height = part.Height();
        return picture;
    }

    // Own words in no block, placed before the first item that starts below them.
    void AddLooseWords(std::vector<CPlacedItem>& items) {
        std::vector<COwnWord*> loose;
        for (COwnWord& word : ownWords) {
            // A word whose characters are not the letters drawn stays out:
            // the blocks over its ink hold what the image reads there.
            if (!word.Used && !word.Unreadable) {
                loose.push_back(&word);
            }
        }
        OxObj::CRect frame;
        for (const COwnWord* word : loose) {
            frame = Joined(frame, word->Word.Rect);
        }
        for (CDocParagraph& paragraph : ParagraphsOfWords(loose, frame, resolution)) {
            const OxObj::CRect at = paragraph.Rect;
            InsertAtPlace(items, {std::move(paragraph), at});
        }
    }

    // Puts the item before the first item that starts below it and shares
    // some of its width.
    static void InsertAtPlace(std::vector<CPlacedItem>& items, CPlacedItem placed) {
        const OxObj::CRect at = placed.Rect;
        auto before = std::find_if(items.begin(), items.end(), [&](const CPlacedItem& item) {
            return item.Rect.top > at.top && item.Rect.left < at.right && at.left < item.Rect.right;
        });
        items.insert(before, std::move(placed));
    }

    // The stamps the user placed on the page: each a paragraph out of the
    // text flow in a frame of the stamp's rectangle, in the stamp's face,
    // size and look, its lines spread over the rectangle.
    void AddStamps(std::vector<CPlacedItem>& items) const {
        const std::vector<CMarkedArea>* areas = MarkedAreasOf(page->GetLayout());
        for (size_t i = 0; areas != nullptr && i < areas->size(); i++) {
            const CMarkedArea& stamp = (*areas)[i];
            if (stamp.Kind != MAK_Stamp || stamp.Rect.IsEmpty() || stamp.Text.IsEmpty()) {
                continue;
            }
            CPlacedItem placed{StampParagraph(stamp), stamp.Rect};
            placed.Floating = true;
            InsertAtPlace(items, std::move(placed));
        }
    }

    static CDocParagraph StampParagraph(const CMarkedArea& stamp) {
        CDocParagraph paragraph;
        std::vector<std::u16string> texts;
        std::u16string line;
        for (int i = 0; i < stamp.Text.Length(); i++) {
            const char16_t c = stamp.Text.Ptr()[i];
            if (c == u'\n') {
                texts.push_back(line);
                line.clear();
            } else if (c != u'\r') {
                line += c;
            }
        }
        texts.push_back(line);
        const OxObj::CRect& box = stamp.Rect;
        const int count = static_cast<int>(texts.size());
        for (int i = 0; i < count; i++) {
            CDocLine docLine;
            docLine.Rect = OxObj::CRect(box.left, box.top + box.Height() * i / count, box.right,
                                        box.top + box.Height() * (i + 1) / count);
            docLine.Words = WordsSpreadOver(texts[i], docLine.Rect);
            paragraph.Lines.push_back(std::move(docLine));
        }
        paragraph.Rect = box;
        paragraph.Frame = box;
        paragraph.KeepsLines = true;
        paragraph.Alignment = TDocAlignment::Centre;
        paragraph.Family = CFontFamilyFinder::OfName(stamp.FontName.ToUtf8());
        paragraph.FontSize = stamp.Size > 0 ? stamp.Size : paragraph.FontSize;
        paragraph.Bold = (stamp.Attributes & MSA_Bold) != 0;
        paragraph.Italic = (stamp.Attributes & MSA_Italic) != 0;
        paragraph.Stamp = true;
        paragraph.Color = stamp.Color;
        paragraph.Underline = (stamp.Attributes & MSA_Underline) != 0;
        paragraph.Border = (stamp.Attributes & MSA_Border) != 0;
        return paragraph;
    }

    // The words of a line, each given its share of the line's width by its
    // number of characters (a stamp's text has no letters found on the page).
    static std::vector<CDocWord> WordsSpreadOver(const std::u16string& text, const OxObj::CRect& rect) {
        std::vector<CDocWord> words;
        const int length = std::max<int>(1, static_cast<int>(text.size()));
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = std::min(text.find(u' ', start), text.size());
            if (end > start) {
                CDocWord word;
                word.Text = text.substr(start, end - start);
                word.Rect = OxObj::CRect(rect.left + rect.Width() * static_cast<int>(start) / length, rect.top,
                                         rect.left + rect.Width() * static_cast<int>(end) / length, rect.bottom);
                words.push_back(std::move(word));
            }
            start = end + 1;
        }
        return words;
    }

    static bool Overlap(const OxObj::CRect& a, const OxObj::CRect& b) { return a.left < b.right && b.left < a.right; }

    // Whether an item that follows the column (items[index] below it) is
    // rather the first of columns side by side: a later item stands beside it
    // under the same column, before any item wider than it comes. An item
    // that passes its edges by a little (the lines of a page scanned a
    // little turned drift sideways down the page; a short paragraph's lines
    // end short of the column's edge) is not wider.
    static bool StartsColumns(const std::vector<CPlacedItem>& items, size_t index, const OxObj::CRect& column,
                              const CDocSection& section) {
        const OxObj::CRect& first = items[index].Rect;
        const int slack = first.Width() / 8;
        const bool shortenedByPicture = IsBesideLaterPicture(items, index, column);
        const bool endsParagraphAbove = IsLastLineOfParagraphAbove(items, index);
        for (size_t k = index + 1; k < items.size(); k++) {
            const OxObj::CRect& later = items[k].Rect;
            if (later.IsEmpty() || IsAnchoredPicture(items[k])) {
                continue; // an anchored picture stands out of the flow: the text goes on around it
            }
            if (shortenedByPicture && IsFootLine(items, k, section)) {
                // The page's foot under the section's columns (a page number under the gutter) stands
                // beside no run of lines: the item left short by a picture beside it stays in its column.
                continue;
            }
            if (Overlap(later, first)) {
                if (later.left < first.left - slack || later.right > first.right + slack) {
                    return false; // a wider item: the run below the column ends
                }
                continue;
            }
            if (!IsAnchoredPicture(items[index]) && IsCaptionOfAnchoredPicture(items, k)) {
                // Out of the flow with its picture, which text wraps: no column beside the text (the
                // caption of a picture beside a picture sets the two side by side).
                continue;
            }
            if (endsParagraphAbove && later.top >= first.bottom) {
                continue; // under the paragraph's last line, as the column's text goes on, not beside it
            }
            if (ReachesBeyond(later, first, slack, column) && later.top >= first.top - first.Height()) {
                return true;
            }
        }
        return false;
    }

    // Whether items[index] is one line of text read right after a paragraph at least two lines tall, set
    // under it at its left edge, no further below it than a line's height: the paragraph's last line,
    // which the paragraphs' finder may set apart (one short word measured a smaller size than the
    // lines above it). What stands under it in the column (a pull quote centred in it) stands under
    // that paragraph, and starts no column beside it.
    static bool IsLastLineOfParagraphAbove(const std::vector<CPlacedItem>& items, size_t index) {
        if (index == 0) {
            return false;
        }
        const auto* line = std::get_if<CDocParagraph>(&items[index].Item);
        const auto* above = std::get_if<CDocParagraph>(&items[index - 1].Item);
        const OxObj::CRect& rect = items[index].Rect;
        const OxObj::CRect& aboveRect = items[index - 1].Rect;
        return line != nullptr && above != nullptr && line->Lines.size() == 1 &&
               aboveRect.Height() >= 2 * rect.Height() && !aboveRect.IsEmpty() && rect.top >= aboveRect.bottom &&
               rect.top - aboveRect.bottom <= rect.Height() && std::abs(rect.left - aboveRect.left) <= rect.Height();
    }

    // Whether a picture anchored at its place, read after items[index], stands beside it at its height
    // in the room it leaves in its column (the short lines of a column wrapped round a photograph on
    // the gutter that the layout reads after the columns).
    static bool IsBesideLaterPicture(const std::vector<CPlacedItem>& items, size_t index, const OxObj::CRect& column) {
        const OxObj::CRect& text = items[index].Rect;
        return std::any_of(items.begin() + static_cast<std::ptrdiff_t>(index) + 1, items.end(),
                           [&](const CPlacedItem& later) {
                               const OxObj::CRect& picture = later.Rect;
                               return IsAnchoredPicture(later) && Overlap(picture, column) && !Overlap(picture, text) &&
                                      picture.top < text.bottom && picture.bottom > text.top;
                           });
    }

    // Whether items[index] stands out of the flow close under or over a picture anchored at its place,
    // within its width (its caption).
    static bool IsCaptionOfAnchoredPicture(const std::vector<CPlacedItem>& items, size_t index) {
        const OxObj::CRect& caption = items[index].Rect;
        if (!items[index].Floating) {
            return false;
        }
        return std::any_of(items.begin(), items.end(), [&caption](const CPlacedItem& picture) {
            const OxObj::CRect& rect = picture.Rect;
            const int slack = rect.Width() / 20;
            return IsAnchoredPicture(picture) && caption.left >= rect.left - slack &&
                   caption.right <= rect.right + slack &&
                   std::max(caption.top - rect.bottom, rect.top - caption.bottom) <= caption.Height();
        });
    }

    // Whether a later item stands beside items[index] at its height, under the column and within its
    // width (the next of the columns under a box across them). Pictures across the columns, read
    // between them, do not end the search, as they do a run of lines below a column.
    static bool StandsBesideUnder(const std::vector<CPlacedItem>& items, size_t index, const OxObj::CRect& column) {
        const OxObj::CRect& first = items[index].Rect;
        const int slack = first.Width() / 8;
        return std::any_of(items.begin() + static_cast<std::ptrdiff_t>(index) + 1, items.end(),
                           [&](const CPlacedItem& later) {
                               const OxObj::CRect& rect = later.Rect;
                               return !rect.IsEmpty() && !IsAnchoredPicture(later) && rect.top < first.bottom &&
                                      first.top < rect.bottom && !Overlap(rect, first) &&
                                      rect.left >= column.left - slack && rect.right <= column.right + slack;
                           });
    }

    // Whether the later item meets the column where the first item does not reach, beyond its edges
    // and their slack: one that meets only the column's rim beside the first item (a page number
    // under the right edge of the last column, which a paragraph a little narrower than its column
    // leaves uncovered) stands beside no run of lines.
    static bool ReachesBeyond(const OxObj::CRect& later, const OxObj::CRect& first, int slack,
                              const OxObj::CRect& column) {
        const OxObj::CRect leftOfFirst(column.left, column.top, first.left - slack, column.bottom);
        const OxObj::CRect rightOfFirst(first.right + slack, column.top, column.right, column.bottom);
        return (!leftOfFirst.IsEmpty() && Overlap(later, leftOfFirst)) ||
               (!rightOfFirst.IsEmpty() && Overlap(later, rightOfFirst));
    }

    // A picture anchored at its place (with the layout kept) that reaches far beyond the right edge of
    // the one column it meets, across the columns beside it, where the reading order follows that
    // column down past it: it stands out of the flow, and the columns' text flows above and below it.
    static bool CrossesColumns(const CPlacedItem& placed, const OxObj::CRect& column) {
        return IsAnchoredPicture(placed) && !column.IsEmpty() && placed.Rect.top >= column.bottom &&
               placed.Rect.right - column.right > column.Width() / 2;
    }

    // A picture anchored at its place under the last text of a column that a heading across the page
    // widens (a photograph across the first columns, under the first column's opening text and the
    // title over all the columns): it starts at that text's left edge and reaches far beyond its right
    // edge, while text read later stands beside that text above the picture, within the picture's
    // width (the next column's opening text). Read down the first column, it interrupts that column
    // and the next, which go on below it.
    static bool CrossesColumnsUnderHeading(const std::vector<CPlacedItem>& items, size_t index,
                                           const CDocColumn& column) {
        const OxObj::CRect& picture = items[index].Rect;
        const auto last = std::find_if(column.Items.rbegin(), column.Items.rend(),
                                       [](const CDocItem& item) { return !IsOutOfFlow(item); });
        if (!IsAnchoredPicture(items[index]) || last == column.Items.rend()) {
            return false;
        }
        const OxObj::CRect text = CPageLayout::RectOf(*last);
        const int slack = text.Width() / 8;
        if (text.IsEmpty() || column.Rect.Width() - text.Width() <= text.Width() / 2 || picture.top < text.bottom ||
            std::abs(picture.left - text.left) > slack || picture.right - text.right <= text.Width() / 2) {
            return false;
        }
        return std::any_of(items.begin() + static_cast<std::ptrdiff_t>(index) + 1, items.end(),
                           [&](const CPlacedItem& later) {
                               return !later.Floating && !later.Rect.IsEmpty() && later.Rect.left >= text.right &&
                                      later.Rect.right <= picture.right + slack && later.Rect.top < text.bottom &&
                                      later.Rect.bottom > text.top;
                           });
    }

    // A picture anchored at its place on the page: it stands out of the flow.
    static bool IsAnchoredPicture(const CDocItem& item) {
        const auto* picture = std::get_if<CDocPicture>(&item);
        return picture != nullptr && picture->Anchored;
    }

    static bool IsAnchoredPicture(const CPlacedItem& placed) { return IsAnchoredPicture(placed.Item); }

    // Whether text in the flow that is read later stands under items[index], within its width.
    static bool TextFollowsUnder(const std::vector<CPlacedItem>& items, size_t index) {
        const OxObj::CRect& above = items[index].Rect;
        return std::any_of(items.begin() + static_cast<std::ptrdiff_t>(index) + 1, items.end(),
                           [&above](const CPlacedItem& later) { return StandsUnderWithin(later, above); });
    }

    // Whether the item is text in the flow under the rectangle, within its width.
    static bool StandsUnderWithin(const CPlacedItem& placed, const OxObj::CRect& above) {
        return !placed.Floating && std::holds_alternative<CDocParagraph>(placed.Item) && !placed.Rect.IsEmpty() &&
               placed.Rect.top >= above.bottom && placed.Rect.left >= above.left && placed.Rect.right <= above.right;
    }

    // A column that holds only pictures placed at their page position (a drop cap read before the
    // byline above it): the text that comes next is the column's own even where it starts above them.
    // Whether the rectangle stands close beside a picture of a section that holds only pictures (and
    // items out of the flow), within the picture's height and a small part of it: a label of the
    // picture, not text of the page's flow.
    static bool StandsBesidePicture(const CDocSection& section, const OxObj::CRect& rect) {
        bool beside = false;
        for (const CDocColumn& column : section.Columns) {
            for (const CDocItem& item : column.Items) {
                if (!std::holds_alternative<CDocPicture>(item)) {
                    if (IsOutOfFlow(item)) {
                        continue; // another label framed beside it
                    }
                    return false;
                }
                const OxObj::CRect picture = CPageLayout::RectOf(item);
                const int gap = std::max(rect.left - picture.right, picture.left - rect.right);
                if (!picture.IsEmpty() && rect.top >= picture.top && rect.bottom <= picture.bottom &&
                    rect.Height() * 4 <= picture.Height() && gap >= 0 && gap * 10 <= picture.Height()) {
                    beside = true;
                }
            }
        }
        return beside;
    }

    static bool HoldsOnlyAnchoredPictures(const CDocColumn& column) {
        return !column.Items.empty() && std::all_of(column.Items.begin(), column.Items.end(),
                                                    [](const CDocItem& item) { return IsAnchoredPicture(item); });
    }

    // Whether the item (items[index]), read down the column it meets, reaches far across the column
    // beside it while that column's text, read after it, starts above it: a pull quote or a box set
    // across two columns. It interrupts both columns and widens neither.
    static bool InterruptsColumns(const std::vector<CPlacedItem>& items, size_t index, const OxObj::CRect& column) {
        const OxObj::CRect& incut = items[index].Rect;
        const int reachRight = incut.right - column.right;
        const int reachLeft = column.left - incut.left;
        if (column.IsEmpty() || std::max(reachRight, reachLeft) * 2 <= column.Width()) {
            return false;
        }
        const OxObj::CRect beyond = reachRight >= reachLeft
                                            ? OxObj::CRect(column.right, incut.top, incut.right, incut.bottom)
                                            : OxObj::CRect(incut.left, incut.top, column.left, incut.bottom);
        for (size_t k = index + 1; k < items.size(); k++) {
            const OxObj::CRect& later = items[k].Rect;
            if (!later.IsEmpty() && !items[k].Floating && Overlap(later, beyond) && !Overlap(later, column) &&
                later.top < incut.top) {
                return true;
            }
        }
        return false;
    }

    // Whether items[index] is a picture anchored at its place under the section's columns and
    // across two or more of them, read after them all, where the flow goes on with no more than the
    // lines of the page's foot under it (a photograph under the columns with its framed caption and
    // the running foot): the columns' text ends above it, so it stands at its place out of the flow
    // and the columns stay one section with the foot under them.
    static bool EndsUnderColumns(const std::vector<CPlacedItem>& items, size_t index, const CDocSection& section) {
        const OxObj::CRect& picture = items[index].Rect;
        if (!IsAnchoredPicture(items[index]) || section.Columns.size() < 2) {
            return false;
        }
        size_t met = 0;
        for (const CDocColumn& column : section.Columns) {
            if (column.Rect.IsEmpty() || picture.top < column.Rect.bottom) {
                return false;
            }
            met += Overlap(picture, column.Rect) ? 1 : 0;
        }
        if (met < 2) {
            return false;
        }
        return std::all_of(items.begin() + static_cast<std::ptrdiff_t>(index) + 1, items.end(),
                           [&picture](const CPlacedItem& later) {
                               if (later.Floating || later.Rect.IsEmpty()) {
                                   return true;
                               }
                               const auto* paragraph = std::get_if<CDocParagraph>(&later.Item);
                               return paragraph != nullptr && paragraph->Lines.size() == 1 &&
                                      later.Rect.top >= picture.bottom;
                           });
    }

    // Whether items[index] is a line of the page's foot under a section of columns: one line that
    // starts well below the foot of every column, as every item read after it does.
    static bool IsFootLine(const std::vector<CPlacedItem>& items, size_t index, const CDocSection& section) {
        const auto* paragraph = std::get_if<CDocParagraph>(&items[index].Item);
        if (paragraph == nullptr || paragraph->Lines.size() != 1 || !paragraph->Frame.IsEmpty()) {
            return false;
        }
        int foot = 0;
        for (const CDocColumn& column : section.Columns) {
            foot = std::max(foot, column.Rect.bottom);
        }
        // The foot stands apart from the columns by at least its own height: a line closer under
        // them is the next line of the column that ends lowest.
        if (items[index].Rect.top - foot < items[index].Rect.Height()) {
            return false;
        }
        // Columns run down the page over several lines of the foot's height each: items side by
        // side in a low band (a running head and its page number) are no columns, and the title
        // or the text under them is no line of the page's foot.
        const int columnLeast = footColumnLines * items[index].Rect.Height();
        if (std::any_of(section.Columns.begin(), section.Columns.end(),
                        [columnLeast](const CDocColumn& column) { return column.Rect.Height() < columnLeast; })) {
            return false;
        }
        return std::all_of(items.begin() + static_cast<std::ptrdiff_t>(index), items.end(),
                           [foot](const CPlacedItem& item) { return item.Rect.IsEmpty() || item.Rect.top >= foot; });
    }

    // Whether items[index] is the page's last line: nothing of the flow with a place on the page is
    // read after it, and nothing read before it reaches below its top (a caption under a picture
    // beside the text that goes on under both is none).
    static bool EndsThePage(const std::vector<CPlacedItem>& items, size_t index,
                            const std::vector<CDocSection>& sections) {
        const int top = items[index].Rect.top;
        const bool below = std::any_of(sections.begin(), sections.end(), [top](const CDocSection& section) {
            return std::any_of(section.Columns.begin(), section.Columns.end(), [top](const CDocColumn& column) {
                return std::any_of(column.Items.begin(), column.Items.end(),
                                   [top](const CDocItem& item) { return CPageLayout::RectOf(item).bottom > top; });
            });
        });
        return !below && std::all_of(items.begin() + static_cast<std::ptrdiff_t>(index) + 1, items.end(),
                                     [](const CPlacedItem& later) { return later.Floating || later.Rect.IsEmpty(); });
    }

    // The lines a heading over some of the columns (a title and its byline) may have.
    static constexpr size_t headingLines = 4;
    // The lines of a story's byline.
    static constexpr size_t bylineLines = 2;

    // Whether items[index] is a picture anchored at its place inside the section's columns and across
    // two or more of them, each of which runs on above it and down beside it, past its middle or going
    // on under it in text read later (a photograph set on the gutter with the text of both columns wrapped
    // round it, which may end beside it at the foot of the columns, or which the layout read in two
    // parts, the part under the photograph after it), or ends right above it and goes on under it (a
    // photograph across the last columns while the first run down beside it): it stands out of the flow
    // of columns that stay side by side.
    static bool IsSetIntoColumns(const std::vector<CPlacedItem>& items, size_t index, const CDocSection& section) {
        const CPlacedItem& placed = items[index];
        if (!IsAnchoredPicture(placed)) {
            return false;
        }
        const int middle = placed.Rect.top + placed.Rect.Height() / 2;
        const auto goesOnUnder = [&](const OxObj::CRect& column) { return GoesOnUnder(items, index, column); };
        // A column it does not meet runs on down beside it.
        const bool besideRunsOn =
                std::any_of(section.Columns.begin(), section.Columns.end(), [&placed](const CDocColumn& column) {
                    return !column.Rect.IsEmpty() && !Overlap(placed.Rect, column.Rect) &&
                           column.Rect.top < placed.Rect.top && column.Rect.bottom > placed.Rect.top;
                });
        size_t met = 0;
        for (const CDocColumn& column : section.Columns) {
            if (column.Rect.IsEmpty() || !Overlap(placed.Rect, column.Rect)) {
                continue;
            }
            // Beside a column that runs on, a column that ends right above the picture and goes on under
            // it in text read later (each column's part above read before the picture, the parts under it
            // after it) is broken by it just as one that runs on down beside it.
            const bool endsOverIt = besideRunsOn && column.Rect.bottom <= placed.Rect.top &&
                                    placed.Rect.top - column.Rect.bottom <= placed.Rect.Height() / 4;
            if (column.Rect.top >= placed.Rect.top || (column.Rect.bottom <= placed.Rect.top && !endsOverIt) ||
                (column.Rect.bottom <= middle && !goesOnUnder(column.Rect))) {
                return false;
            }
            met++;
        }
        return met > 1;
    }

    // Whether the column holds only a few lines of text, a heading that the columns under it start
    // below, besides pictures placed at their page position (the drop cap of the text under it; a
    // photograph under the heading across the columns) and their captions in frames at their places.
    static bool HoldsOnlyAHeading(const CDocColumn& column) {
        size_t lines = 0;
        for (const CDocItem& item : column.Items) {
            if (IsAnchoredPicture(item) || IsFramedCaption(item)) {
                continue;
            }
            const auto* paragraph = std::get_if<CDocParagraph>(&item);
            if (paragraph == nullptr || !paragraph->Frame.IsEmpty()) {
                return false;
            }
            lines += paragraph->Lines.size();
        }
        return !column.Items.empty() && lines <= headingLines;
    }

    // Whether the column holds only the paragraphs of a ruled box, with at most a heading's few lines
    // out of it (a box's title the rule runs round with its text), besides pictures placed at their
    // page position.
    static bool HoldsOnlyABox(const CDocColumn& column) {
        bool boxed = false;
        size_t lines = 0;
        for (const CDocItem& item : column.Items) {
            if (IsAnchoredPicture(item)) {
                continue;
            }
            const auto* paragraph = std::get_if<CDocParagraph>(&item);
            if (paragraph == nullptr || !paragraph->Frame.IsEmpty()) {
                return false;
            }
            if (paragraph->Border) {
                boxed = true;
            } else {
                lines += paragraph->Lines.size();
            }
        }
        return boxed && lines <= headingLines;
    }

    // The columns side by side that all end above the text and that it meets, while a column it
    // does not meet runs on down beside it (a picture's column and the short labels beside the
    // picture; columns over a box across them): their indexes, left to right, or none.
    static std::vector<size_t> ColumnsEndingAbove(const CDocSection& section, const OxObj::CRect& text) {
        std::vector<size_t> met;
        bool besideRunsOn = false;
        for (size_t c = 0; c < section.Columns.size(); c++) {
            const OxObj::CRect& column = section.Columns[c].Rect;
            if (column.IsEmpty()) {
                return {};
            }
            if (Overlap(text, column)) {
                if (column.bottom > text.top) {
                    return {};
                }
                met.push_back(c);
            } else if (column.top < text.top && column.bottom > text.top) {
                besideRunsOn = true;
            }
        }
        if (met.size() < 2 || !besideRunsOn || met.back() - met.front() + 1 != met.size()) {
            return {};
        }
        return met;
    }

    // Whether text read after items[index] goes on under it within the column's width (by an eighth of
    // it either way).
    static bool GoesOnUnder(const std::vector<CPlacedItem>& items, size_t index, const OxObj::CRect& column) {
        const int slack = column.Width() / 8;
        const OxObj::CRect above(column.left - slack, items[index].Rect.top, column.right + slack,
                                 items[index].Rect.bottom);
        return std::any_of(items.begin() + static_cast<std::ptrdiff_t>(index) + 1, items.end(),
                           [&above](const CPlacedItem& later) { return StandsUnderWithin(later, above); });
    }

    // Whether the paragraph items[index] stands under two or more columns that all end above it while
    // a column it does not meet runs on beside it, and the text read after it goes on under it in two
    // or more of those columns, each apart (a pull quote set across two columns that both go on under
    // it): it interrupts those columns and joins none of them.
    static bool InterruptsColumnsAbove(const std::vector<CPlacedItem>& items, size_t index,
                                       const CDocSection& section) {
        if (!std::holds_alternative<CDocParagraph>(items[index].Item)) {
            return false;
        }
        const std::vector<size_t> met = ColumnsEndingAbove(section, items[index].Rect);
        return std::count_if(met.begin(), met.end(),
                             [&](size_t c) { return GoesOnUnder(items, index, section.Columns[c].Rect); }) >= 2;
    }

    // Whether two or more of the columns hold running text, not only a heading.
    static bool HoldRunningText(const CDocSection& section, const std::vector<size_t>& columns) {
        return std::count_if(columns.begin(), columns.end(),
                             [&section](size_t c) { return !HoldsOnlyAHeading(section.Columns[c]); }) > 1;
    }

    // The rectangle of the paragraphs of the item's layout block, joined with that of the block read
    // next where it is a paragraph close under the item's block, as wide or wider (a box's heading
    // the layout set apart from the box's text under it).
    static OxObj::CRect BlockWithTextUnder(const std::vector<CPlacedItem>& items, size_t index) {
        const auto ofBlock = [&items](int block) {
            OxObj::CRect rect;
            for (const CPlacedItem& other : items) {
                if (block >= 0 && other.Block == block && !other.Floating &&
                    std::holds_alternative<CDocParagraph>(other.Item)) {
                    rect = Joined(rect, other.Rect);
                }
            }
            return rect;
        };
        const CPlacedItem& placed = items[index];
        const OxObj::CRect block = placed.Block >= 0 ? ofBlock(placed.Block) : placed.Rect;
        const auto next = std::find_if(items.begin() + static_cast<std::ptrdiff_t>(index) + 1, items.end(),
                                       [&placed](const CPlacedItem& later) { return later.Block != placed.Block; });
        if (next == items.end() || next->Floating || !std::holds_alternative<CDocParagraph>(next->Item)) {
            return block;
        }
        const OxObj::CRect under = ofBlock(next->Block);
        const int slack = block.Height();
        const bool close = !under.IsEmpty() && under.top >= block.bottom && under.top - block.bottom <= 2 * slack;
        return close && under.left <= block.left + slack && under.right >= block.right - slack ? Joined(block, under)
                                                                                               : block;
    }

    // A paragraph of a box under two or more columns of running text that all end above the box,
    // while a column it does not meet runs on beside it (a box across the foot of the last columns,
    // its heading over its text under the first of them): with frames, the column the box meets
    // last, in whose reading order it follows; else -1. The columns stay side by side, as many as the
    // page has, and the paragraphs of the box stand in frames at their places under them.
    static int BoxUnderColumnsOfText(const CDocSection& section, const std::vector<CPlacedItem>& items, size_t index) {
        if (!std::holds_alternative<CDocParagraph>(items[index].Item)) {
            return -1;
        }
        const std::vector<size_t> met = ColumnsEndingAbove(section, BlockWithTextUnder(items, index));
        return !met.empty() && HoldRunningText(section, met) ? static_cast<int>(met.back()) : -1;
    }

    // Text that goes on under columns side by side that all end above it (a
    // picture's column and the short labels beside the picture), while a
    // column it does not meet runs on down beside it: one column of the
    // section, whose items, in their order down the page, the text follows.
    // A new section would start only below the column beside it, at the
    // page's foot or past it. Whether the columns were joined.
    static bool JoinColumnsAbove(CDocSection& section, const OxObj::CRect& text) {
        const std::vector<size_t> met = ColumnsEndingAbove(section, text);
        if (met.empty()) {
            return false;
        }
        // Two or more of them running text (columns over a photograph or a box across them): each is
        // read down to its foot before the next, left to right; a picture's column and its labels are
        // read in their order down the page.
        const bool columnsOfText = HoldRunningText(section, met);
        int foot = std::numeric_limits<int>::max();
        for (const size_t c : met) {
            foot = std::min(foot, static_cast<int>(section.Columns[c].Rect.bottom));
        }
        CDocColumn& joined = section.Columns[met.front()];
        for (size_t k = 1; k < met.size(); k++) {
            CDocColumn& other = section.Columns[met[k]];
            joined.Rect = Joined(joined.Rect, other.Rect);
            std::move(other.Items.begin(), other.Items.end(), std::back_inserter(joined.Items));
        }
        if (!columnsOfText) {
            std::stable_sort(joined.Items.begin(), joined.Items.end(), [](const CDocItem& a, const CDocItem& b) {
                return CPageLayout::RectOf(a).top < CPageLayout::RectOf(b).top;
            });
        } else {
            // What stands below the shortest column's foot (the heading of the box under them) stands
            // under all of them: it is read after them.
            std::stable_partition(joined.Items.begin(), joined.Items.end(),
                                  [foot](const CDocItem& item) { return CPageLayout::RectOf(item).top < foot; });
        }
        section.Columns.erase(section.Columns.begin() + static_cast<std::ptrdiff_t>(met[1]),
                              section.Columns.begin() + static_cast<std::ptrdiff_t>(met.back()) + 1);
        return true;
    }

    // Whether the item is a picture's caption standing in a frame at its place.
    static bool IsFramedCaption(const CDocItem& item) {
        const auto* paragraph = std::get_if<CDocParagraph>(&item);
        return paragraph != nullptr && paragraph->Caption && !paragraph->Frame.IsEmpty();
    }

    // Whether a column's item stands out of the flow: a picture anchored at its place or a paragraph in a
    // frame (a caption under a photograph across the columns).
    static bool IsOutOfFlow(const CDocItem& item) {
        const auto* paragraph = std::get_if<CDocParagraph>(&item);
        return IsAnchoredPicture(item) || (paragraph != nullptr && !paragraph->Frame.IsEmpty());
    }

    // Where the item goes back up the page beside the text of the section's one column, which it meets
    // only through lines above its top (a title or a byline a little wider than the first column): the
    // index of the column's first item of the flow that reaches down past the item's top, where that
    // one and every later one of the flow stand clear left of it (the first column, which a photograph
    // across the columns may interrupt); -1 elsewhere. From there on the column is the first of a new
    // section of columns, and the item starts the next one.
    static int SplitBesideColumn(const CDocSection& section, const OxObj::CRect& rect) {
        if (section.Columns.size() != 1) {
            return -1;
        }
        const CDocColumn& column = section.Columns.front();
        if (column.Rect.IsEmpty() || rect.top >= column.Rect.bottom) {
            return -1;
        }
        int first = -1;
        bool metAbove = false;
        for (size_t k = 0; k < column.Items.size(); k++) {
            const OxObj::CRect item = CPageLayout::RectOf(column.Items[k]);
            if (item.IsEmpty() || IsOutOfFlow(column.Items[k])) {
                continue;
            }
            if (first < 0 && item.bottom <= rect.top) {
                metAbove = metAbove || Overlap(item, rect);
                continue;
            }
            if (item.right > rect.left) {
                return -1;
            }
            first = first < 0 ? static_cast<int>(k) : first;
        }
        return metAbove && first > 0 ? first : -1;
    }

    // Whether the item goes on under a picture anchored across the columns in the column read so far,
    // down the run of that column's text above the picture: it starts at the left edge of the last text
    // above the picture and ends short of its right edge or a little past it (a short line, a heading
    // of the column), below that text and the column's text read since the picture, which keeps to
    // that run too. The column the picture interrupts, however wide the heading over the column is.
    static bool GoesOnPastPicture(const CDocColumn& column, const OxObj::CRect& rect) {
        const auto picture = std::find_if(column.Items.rbegin(), column.Items.rend(),
                                          [](const CDocItem& item) { return IsAnchoredPicture(item); });
        if (picture == column.Items.rend()) {
            return false;
        }
        const auto last =
                std::find_if(picture, column.Items.rend(), [](const CDocItem& item) { return !IsOutOfFlow(item); });
        if (last == column.Items.rend()) {
            return false;
        }
        const OxObj::CRect run = CPageLayout::RectOf(*last);
        const int slack = run.Width() / 8;
        const auto keepsToRun = [&run, slack](const OxObj::CRect& each) {
            return !each.IsEmpty() && each.top >= run.bottom && std::abs(each.left - run.left) <= slack &&
                   each.right <= run.right + slack;
        };
        return !run.IsEmpty() && keepsToRun(rect) &&
               std::all_of(column.Items.rbegin(), picture, [&keepsToRun, &rect](const CDocItem& item) {
                   const OxObj::CRect each = CPageLayout::RectOf(item);
                   return IsOutOfFlow(item) || (keepsToRun(each) && each.bottom <= rect.top);
               });
    }

    // The column's rectangle: that of its items in the flow.
    static OxObj::CRect FlowRectOf(const CDocColumn& column) {
        OxObj::CRect rect;
        for (const CDocItem& item : column.Items) {
            if (!IsOutOfFlow(item)) {
                rect = Joined(rect, CPageLayout::RectOf(item));
            }
        }
        return rect;
    }

    // Where the item goes among the columns of the last section, as a column of its own: the index of
    // the first column right of it, where it stands in the white left of that column and right of the
    // one before, beside them within its height and below every section before it (a column that the
    // reading order came to after the columns right of it); -1 elsewhere, and where a column of the
    // section holds only a heading (a title over the columns right of the first, read before it, which
    // stands in a frame over them). A column of a few letters much narrower than the item (a chart's
    // label beside the chart, which the layout cut from it and read before it) heads no columns.
    static int PlaceBeforeColumn(const std::vector<CDocSection>& sections, const OxObj::CRect& rect) {
        const CDocSection& section = sections.back();
        const auto headsColumns = [&rect](const CDocColumn& column) {
            return HoldsOnlyAHeading(column) && 2 * column.Rect.Width() >= rect.Width();
        };
        if (rect.top >= section.Rect.bottom || rect.bottom <= section.Rect.top ||
            std::any_of(section.Columns.begin(), section.Columns.end(), headsColumns) ||
            std::any_of(sections.begin(), sections.end() - 1,
                        [&rect](const CDocSection& earlier) { return rect.top < earlier.Rect.bottom; })) {
            return -1;
        }
        for (size_t c = 0; c < section.Columns.size(); c++) {
            const OxObj::CRect& column = section.Columns[c].Rect;
            if (column.IsEmpty() || (c > 0 && section.Columns[c - 1].Rect.right > rect.left)) {
                return -1;
            }
            if (rect.right <= column.left) {
                return static_cast<int>(c);
            }
        }
        return -1;
    }

    // A paragraph of a running title the layout found.
    static bool IsRunningTitle(const CPlacedItem& placed) {
        return placed.TextType == runningTitleTextType && !placed.Rect.IsEmpty() &&
               std::holds_alternative<CDocParagraph>(placed.Item);
    }

    // The paragraphs stand in frames where they are on the page, out of the text flow.
    static void Frame(CDocItem& item, const OxObj::CRect& rect) {
        if (auto* paragraph = std::get_if<CDocParagraph>(&item)) {
            paragraph->Frame = rect;
            paragraph->KeepsLines = true;
        }
    }

    // A title over the left columns, read before them, with a column of the page right of it that starts
    // at its height (a newspaper's headline over two of four columns): the title's paragraphs leave the
    // section above for frames at their places at the head of the columns' section, so that the
    // column beside them starts as high on the page as it does there. Paragraphs of the section above
    // that end over the column's top (a running head) stay where they are.
    static void LiftHeadingsBeside(std::vector<CDocSection>& sections, const OxObj::CRect& column) {
        if (sections.size() < 2 || column.top >= sections.back().Rect.top) {
            return;
        }
        CDocSection& above = sections[sections.size() - 2];
        CDocSection& below = sections.back();
        std::vector<CDocItem> lifted;
        OxObj::CRect heads;
        for (CDocColumn& each : above.Columns) {
            for (auto item = each.Items.begin(); item != each.Items.end();) {
                const OxObj::CRect rect = CPageLayout::RectOf(*item);
                // A paragraph across the columns between the column's head and the section below (a
                // pull quote read after the text above it) goes down with them too: left above, it
                // would start the columns' section under it and push the column beside down by the
                // height of the text over it.
                const bool between = rect.top >= column.top && rect.bottom <= below.Rect.top;
                const bool beside = std::holds_alternative<CDocParagraph>(*item) && !rect.IsEmpty() &&
                                    rect.bottom > column.top && rect.left < below.Rect.right &&
                                    (rect.right <= column.left || between);
                if (!beside) {
                    ++item;
                    continue;
                }
                auto& paragraph = std::get<CDocParagraph>(*item);
                const bool level = std::abs(rect.top - column.top) <= rect.Height();
                if (rect.right <= column.left && level && paragraph.Lines.size() <= bylineLines &&
                    !paragraph.RunningTitle && !paragraph.Border && HeadsColumn(rect, below.Columns.front().Rect)) {
                    // A line or two close over the first column within its width, level with the head
                    // of the column beside (a story's byline over its first column beside the next
                    // story's, which a frame at its place would push down): the head of that column's
                    // flow, which starts as high as it does on the page.
                    paragraph.Frame = OxObj::CRect();
                    heads = Joined(heads, rect);
                } else if (rect.right <= column.left) {
                    Frame(*item, rect);
                }
                lifted.push_back(std::move(*item));
                item = each.Items.erase(item);
            }
        }
        if (!heads.IsEmpty()) {
            below.Columns.front().Rect = Joined(below.Columns.front().Rect, heads);
            below.Rect = Joined(below.Rect, heads);
        }
        MoveToHeadOfLastSection(sections, std::move(lifted));
    }

    // Whether a paragraph stands close over the column, within its width, ending above its top by no
    // more than twice its own height.
    static bool HeadsColumn(const OxObj::CRect& paragraph, const OxObj::CRect& column) {
        const int slack = column.Width() / 8;
        return !column.IsEmpty() && paragraph.bottom <= column.top &&
               column.top - paragraph.bottom <= 2 * paragraph.Height() && paragraph.left >= column.left - slack &&
               paragraph.right <= column.right + slack;
    }

    // The items lifted out of the section before the last go at the head of the last section's first
    // column; the section above keeps the rest, and goes where nothing is left of it.
    static void MoveToHeadOfLastSection(std::vector<CDocSection>& sections, std::vector<CDocItem> lifted) {
        if (lifted.empty()) {
            return;
        }
        CDocSection& above = sections[sections.size() - 2];
        CDocSection& below = sections.back();
        std::vector<CDocItem>& head = below.Columns.front().Items;
        head.insert(head.begin(), std::make_move_iterator(lifted.begin()), std::make_move_iterator(lifted.end()));
        std::erase_if(above.Columns, [](const CDocColumn& each) { return each.Items.empty(); });
        above.Rect = OxObj::CRect();
        for (CDocColumn& each : above.Columns) {
            // A frame a column holds out of its flow (a running head read with it) gives it no width: it
            // would reach over the column beside.
            each.Rect = FlowRectOf(each);
            if (each.Rect.IsEmpty()) {
                for (const CDocItem& item : each.Items) {
                    each.Rect = Joined(each.Rect, CPageLayout::RectOf(item));
                }
            }
            above.Rect = Joined(above.Rect, each.Rect);
        }
        if (above.Columns.empty()) {
            sections.erase(sections.end() - 2);
        }
    }

    // A column that opens a section under a heading over the first columns starts above the foot of
    // what stands beside that heading (a box at the head of the last column, read before the
    // heading): the paragraphs of the section above that stand right of the column and reach below
    // its top leave that section for frames at their places at the head of the column's section, so
    // that the column starts as high on the page as it does there, not under them.
    static void LiftBoxesRightOf(std::vector<CDocSection>& sections, const OxObj::CRect& column) {
        if (sections.size() < 2 || sections[sections.size() - 2].Columns.size() < 2) {
            return;
        }
        std::vector<CDocItem> lifted;
        for (CDocColumn& each : sections[sections.size() - 2].Columns) {
            for (auto item = each.Items.begin(); item != each.Items.end();) {
                const OxObj::CRect rect = CPageLayout::RectOf(*item);
                if (!std::holds_alternative<CDocParagraph>(*item) || rect.IsEmpty() || rect.left < column.right ||
                    rect.bottom <= column.top || rect.top >= column.top) {
                    ++item;
                    continue;
                }
                Frame(*item, rect);
                lifted.push_back(std::move(*item));
                item = each.Items.erase(item);
            }
        }
        MoveToHeadOfLastSection(sections, std::move(lifted));
    }

    // With frames, an item across columns and a heading over some of the columns beside another one
    // stand in frames at their places, so that the columns stay side by side in one section.
    static std::vector<CDocSection> Arrange(std::vector<CPlacedItem> items, bool frames) {
        std::vector<CDocSection> sections;
        auto newSection = [&sections]() -> CDocColumn* {
            sections.emplace_back();
            sections.back().Columns.emplace_back();
            return &sections.back().Columns.back();
        };
        for (size_t i = 0; i < items.size(); i++) {
            CPlacedItem& placed = items[i];
            if (frames && IsRunningTitle(placed)) {
                // A header, footer or page number stands in a frame at its place in the page's margin
                // band: beside the text read so far it would open a column of its own, and over the
                // columns a section that parts them from the title they stand under.
                Frame(placed.Item, placed.Rect);
                std::get<CDocParagraph>(placed.Item).RunningTitle = true;
                placed.Floating = true;
            }
            // A section that holds only items out of the flow (a running head) is taken as none yet.
            if (sections.empty() || sections.back().Rect.IsEmpty() || placed.Rect.IsEmpty() || placed.Floating) {
                if (placed.Floating) {
                    // Out of the flow: it follows in the reading order and shapes no column.
                    CDocColumn* column = sections.empty() ? newSection() : &sections.back().Columns.back();
                    column->Items.push_back(std::move(placed.Item));
                    continue;
                }
                CDocColumn* column = sections.empty() ? newSection() : &sections.back().Columns.back();
                column->Rect = Joined(column->Rect, placed.Rect);
                sections.back().Rect = Joined(sections.back().Rect, placed.Rect);
                column->Items.push_back(std::move(placed.Item));
                continue;
            }
            CDocSection& section = sections.back();
            CDocColumn* target = nullptr;
            // The columns the item meets, the last of them the target. A column without a rectangle yet
            // (one a photograph beside the columns opened, whose text comes under it) takes an item that
            // meets no other column: one that meets the columns read so far (a pull quote set across the
            // column beside the photograph and the one under it) is placed among them as though the
            // photograph, out of the flow, were read later.
            int overlapping = 0;
            const auto meet = [&]() {
                overlapping = 0;
                CDocColumn* open = nullptr;
                for (CDocColumn& column : section.Columns) {
                    if (column.Rect.IsEmpty()) {
                        open = &column;
                    } else if (Overlap(placed.Rect, column.Rect)) {
                        overlapping++;
                        target = &column;
                    }
                }
                if (overlapping == 0 && open != nullptr) {
                    overlapping = 1;
                    target = open;
                }
            };
            if (frames && EndsUnderColumns(items, i, section)) {
                // Out of the flow at its place, after the last column's text: it widens no column.
                section.Columns.back().Items.push_back(std::move(placed.Item));
                continue;
            }
            meet();
            if (frames && overlapping == 0 && StandsBesidePicture(section, placed.Rect)) {
                // A scrap of text close beside a picture at its height (a chart's turned axis title the
                // layout left out of the picture): in a frame at its place, it opens no section that
                // would take the picture's caption and the columns under it into its column.
                Frame(placed.Item, placed.Rect);
                section.Columns.back().Items.push_back(std::move(placed.Item));
                continue;
            }
            if (frames && overlapping > 1 && IsSetIntoColumns(items, i, section)) {
                // At its place, the text of the columns it meets wrapped round it: it shapes no column.
                const auto first = std::find_if(section.Columns.begin(), section.Columns.end(),
                                                [&placed](const CDocColumn& column) {
                                                    return !column.Rect.IsEmpty() && Overlap(placed.Rect, column.Rect);
                                                });
                first->Items.push_back(std::move(placed.Item));
                continue;
            }
            if (const int last = frames ? BoxUnderColumnsOfText(section, items, i) : -1; last >= 0) {
                // In a frame at its place under the columns, which keep their own text side by side.
                Frame(placed.Item, placed.Rect);
                section.Columns[static_cast<size_t>(last)].Items.push_back(std::move(placed.Item));
                continue;
            }
            if (frames && overlapping > 1 && InterruptsColumnsAbove(items, i, section)) {
                // In a frame at its place, after the text of the first column it meets: the columns
                // go on under it side by side.
                Frame(placed.Item, placed.Rect);
                const auto first = std::find_if(section.Columns.begin(), section.Columns.end(),
                                                [&placed](const CDocColumn& column) {
                                                    return !column.Rect.IsEmpty() && Overlap(placed.Rect, column.Rect);
                                                });
                first->Items.push_back(std::move(placed.Item));
                continue;
            }
            if (overlapping > 1 && JoinColumnsAbove(section, placed.Rect)) {
                meet();
            }
            if (overlapping == 1 &&
                (CrossesColumns(placed, target->Rect) || CrossesColumnsUnderHeading(items, i, *target))) {
                // Read down its first column, it lets that column and the next go on below it.
                target->Items.push_back(std::move(placed.Item));
                continue;
            }
            if (frames && section.Columns.size() > 1 && IsFootLine(items, i, section) &&
                (overlapping <= 1 || EndsThePage(items, i, sections))) {
                // A running foot under the columns: where it stands, out of the flow of the column it
                // meets, which a document's face may set a little longer than the page. One under
                // the gutter or past the last column's edge (a page number at the corner) goes with
                // the last column, and so does the page's last line across the gutter (a heading
                // across the columns over text under them starts a section of its own).
                Frame(placed.Item, placed.Rect);
                (overlapping == 1 ? target : &section.Columns.back())->Items.push_back(std::move(placed.Item));
                continue;
            }
            if (overlapping == 1 && placed.Rect.top >= target->Rect.top && InterruptsColumns(items, i, target->Rect)) {
                if (frames) {
                    Frame(placed.Item, placed.Rect);
                }
                target->Items.push_back(std::move(placed.Item));
                continue;
            }
            if (frames && overlapping == 1 && section.Columns.size() > 1 && &section.Columns.front() != target &&
                placed.Rect.top >= target->Rect.top && target->Rect.Width() > placed.Rect.Width() &&
                ((HoldsOnlyAHeading(*target) && StartsColumns(items, i, target->Rect, section)) ||
                 (HoldsOnlyABox(*target) && StandsBesideUnder(items, i, target->Rect)))) {
                // A title or a ruled box over the columns right of the first one: the columns under it
                // go on beside the first, the title or the box in a frame above them. The box's
                // paragraphs share one frame, so that one box is drawn round them all.
                const bool box = HoldsOnlyABox(*target);
                CDocColumn heading = std::move(*target);
                section.Columns.erase(section.Columns.begin() + (target - section.Columns.data()));
                // The frames are written beside the text at their height, so that they stay on the
                // page when a document's face sets the column before them longer than the page.
                std::vector<CDocItem>& host = section.Columns.back().Items;
                auto at = std::find_if(host.begin(), host.end(), [&heading](const CDocItem& item) {
                    const OxObj::CRect rect = CPageLayout::RectOf(item);
                    return !rect.IsEmpty() && rect.top >= heading.Rect.bottom;
                });
                for (CDocItem& item : heading.Items) {
                    Frame(item, box && !IsAnchoredPicture(item) ? heading.Rect : CPageLayout::RectOf(item));
                    at = host.insert(at, std::move(item)) + 1;
                }
                meet();
            }
            if (const int from = overlapping == 1 ? SplitBesideColumn(section, placed.Rect) : -1; from > 0) {
                // The column under the heading and the item beside it are columns of a section of their own.
                std::vector<CDocItem>& above = section.Columns.front().Items;
                CDocColumn lower;
                lower.Items.assign(std::make_move_iterator(above.begin() + from), std::make_move_iterator(above.end()));
                above.erase(above.begin() + from, above.end());
                section.Columns.front().Rect = FlowRectOf(section.Columns.front());
                section.Rect = section.Columns.front().Rect;
                lower.Rect = FlowRectOf(lower);
                sections.emplace_back();
                sections.back().Rect = lower.Rect;
                sections.back().Columns.push_back(std::move(lower));
                sections.back().Columns.emplace_back();
                target = &sections.back().Columns.back();
                target->Rect = placed.Rect;
                sections.back().Rect = Joined(sections.back().Rect, placed.Rect);
                target->Items.push_back(std::move(placed.Item));
                continue;
            }
            const bool follows =
                    overlapping == 1 && (placed.Rect.top >= target->Rect.top || HoldsOnlyAnchoredPictures(*target)) &&
                    (GoesOnPastPicture(*target, placed.Rect) ||
                     !(target->Rect.Width() > placed.Rect.Width() && StartsColumns(items, i, target->Rect, section)));
            const bool besides = overlapping == 0 && placed.Rect.top < section.Rect.bottom &&
                                 placed.Rect.left >= section.Columns.back().Rect.right;
            if (besides && frames && IsAnchoredPicture(placed) && TextFollowsUnder(items, i)) {
                // A photograph beside the columns read so far, at the head of the columns under it:
                // it stands at its place, and the text under it gives the new column its width.
                section.Columns.emplace_back();
                sections.back().Rect = Joined(sections.back().Rect, placed.Rect);
                section.Columns.back().Items.push_back(std::move(placed.Item));
                continue;
            }
            if (besides) {
                if (frames) {
                    LiftHeadingsBeside(sections, placed.Rect);
                }
                // The lift may take the section above away: the section is the last one again.
                sections.back().Columns.emplace_back();
                target = &sections.back().Columns.back();
            } else if (const int before = overlapping == 0 ? PlaceBeforeColumn(sections, placed.Rect) : -1;
                       before >= 0) {
                // A column read after the one right of it (the layout read the text under a
                // photograph across the columns right column first): it goes before it.
                target = &*section.Columns.emplace(section.Columns.begin() + before);
            } else if (!follows) {
                target = newSection();
                if (frames && std::holds_alternative<CDocParagraph>(placed.Item)) {
                    target->Rect = placed.Rect;
                    sections.back().Rect = placed.Rect;
                    target->Items.push_back(std::move(placed.Item));
                    LiftBoxesRightOf(sections, placed.Rect);
                    continue;
                }
            }
            target->Rect = Joined(target->Rect, placed.Rect);
            sections.back().Rect = Joined(sections.back().Rect, placed.Rect);
            target->Items.push_back(std::move(placed.Item));
        }
        for (CDocSection& section : sections) {
            OrderColumnsLeftToRight(section);
        }
        return sections;
    }

    // A section's columns stand left to right, as a document's columns do. The layout may read a
    // column's text after that of a column right of it (a catalogue's grid, its second row of
    // photographs read before the first row's names): a column opened for a photograph beside the
    // columns then takes the text left of them, and set in that order the document's columns would
    // overlap and meet with a width below nothing. A column without a rectangle of its own (only
    // items out of the flow) goes by the place of its first item.
    static void OrderColumnsLeftToRight(CDocSection& section) {
        const auto leftOf = [](const CDocColumn& column) {
            if (!column.Rect.IsEmpty()) {
                return column.Rect.left;
            }
            for (const CDocItem& item : column.Items) {
                if (const OxObj::CRect rect = CPageLayout::RectOf(item); !rect.IsEmpty()) {
                    return rect.left;
                }
            }
            return 0;
        };
        std::stable_sort(section.Columns.begin(), section.Columns.end(),
                         [&leftOf](const CDocColumn& a, const CDocColumn& b) { return leftOf(a) < leftOf(b); });
    }

    IAnalysisPage* page;
    int resolution;
    bool keepPictures;
    bool keepLayout;
    bool findFaces;
    int onlyBlock;
    bool ownText;
    std::vector<COwnWord> ownWords;
    // The pictures the page draws of its own, with its own words.
    std::vector<OxObj::CRect> ownRasters;
    std::optional<CPageRaster> raster;
    // What the recognition measured on the page's image (null: none, or not
    // of these pixels).
    const CWordMeasures* kept;
    // The words' measures: kept from the recognition, else read on the raster.
    CPageInk ink;
    // Per block of the layout, whether it stands in a ruled box.
    std::vector<bool> boxedBlocks;
    std::vector<CWordMeasures::CRulesAround> rulesAround;
    // The lines' shading measured on the page's pixels, where the recognition kept none.
    std::optional<CWordMeasures> ownShadings;
};

} // namespace

CDocPage CDocumentBuilder::Build(IAnalysisPage* page, int resolution, const CWordMeasures* measures) const {
    if (page == nullptr || resolution <= 0) {
        OX_INTERNAL_ERROR();
    }
    return CPageReader(page, resolution, options, measures).Read();
}

CDocPage CDocumentBuilder::Build(IBatchPage* page) const {
    if (page == nullptr) {
        OX_INTERNAL_ERROR();
    }
    IAnalysisPage* layoutPage = page->GetLayoutPage();
    const auto* own = dynamic_cast<CBatchPage*>(page);
    const std::shared_ptr<const CWordMeasures> measures = own != nullptr ? own->WordMeasuresOf(layoutPage) : nullptr;
    return Build(layoutPage, page->GetResolution(), measures.get());
}

std::shared_ptr<CWordMeasures> CDocumentBuilder::MeasureWords(IAnalysisPage* page, int resolution) {
    if (page == nullptr || resolution <= 0) {
        OX_INTERNAL_ERROR();
    }
    Image::IImageDocument* document = page->GetImageDocument();
    if (document == nullptr) {
        return nullptr;
    }
    // A page's own words have their faces from their fonts.
    const bool measureWords = !HasOwnText(page);
    const CPageRaster raster =
            CPageRaster::Read(document->GetColorImage() ? document->GetColorImage() : document->GetImage());
    auto measures = std::make_shared<CWordMeasures>();
    const CPageInk ink(raster, measures.get());
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    // The lines of the text blocks (not a picture's text), whose shading the builder asks.
    std::vector<OxObj::CRect> textLines;
    // Whether the page rules a box around its text blocks, as the builder asks.
    const std::vector<bool> boxed = BoxedBlocksOn(raster, resolution, blocks);
    for (int i = 0; i < blocks->GetCount(); i++) {
        if (IsBoxableText(blocks->GetItem(i))) {
            const OxObj::CRect rect = blocks->GetItem(i)->GetRegion()->GetBoundingRect();
            measures->SetBoxed(rect, boxed[static_cast<size_t>(i)]);
            measures->SetRulesAround(rect, RulesAroundOn(raster, resolution, rect));
        }
        auto* block = dynamic_cast<ILATextBlock*>(blocks->GetItem(i));
        IHostText* text = block != nullptr ? block->GetText() : nullptr;
        if (text == nullptr) {
            continue;
        }
        std::vector<CDocLine> lines;
        for (int l = 0; l < text->GetLineCount(); l++) {
            lines.push_back(LineOfHostLine(text->GetLine(l)));
            if (IsBoxableText(block)) {
                textLines.push_back(lines.back().Rect);
            }
        }
        if (!measureWords) {
            continue;
        }
        // What the builder measures of each word and letter of the block:
        // the ink's height, the strokes of a word long enough to tell them
        // (their width and their thickness each way) and the slant of one
        // whose strokes show, the feet of the stems.
        CWordInk::MeasureWords(lines, ink);
        CFontFamilyFinder::FootOfStems(lines, ink);
        for (const CDocLine& line : lines) {
            for (const CDocWord& word : line.Words) {
                if (!CFontStyleFinder::Measurable(word)) {
                    continue;
                }
                ink.StrokeContrast(word.Rect);
                if (ink.StrokeWidth(word.Rect) > 0) {
                    CFontStyleFinder::MeasureLean(word.Rect, ink);
                }
            }
        }
    }
    const std::vector<std::string> shadings = LineShadingsOn(raster, resolution, textLines);
    for (size_t i = 0; i < textLines.size(); i++) {
        measures->SetShading(textLines[i], shadings[i]);
    }
    return measures;
}

std::vector<EngineHost::CPictureWord> CDocumentBuilder::ReadPictureWords(IAnalysisPage* page,
                                                                         IRecognizerParams* params) {
    std::vector<EngineHost::CPictureWord> words;
    Image::IImageDocument* document = page != nullptr ? page->GetImageDocument() : nullptr;
    if (document == nullptr || params == nullptr) {
        return words;
    }
    ILABlockList* blocks = page->GetLayout()->GetBlocks();
    for (int i = 0; i < blocks->GetCount(); i++) {
        if (dynamic_cast<ILAPictureBlock*>(blocks->GetItem(i)) != nullptr) {
            const OxObj::CRect rect = blocks->GetItem(i)->GetRegion()->GetBoundingRect();
            for (EngineHost::CPictureWord& word : EngineHost::ReadPictureWords(document->GetImage(), rect, params)) {
                words.push_back(std::move(word));
            }
        }
    }
    return words;
}

} // namespace Engine::Export
