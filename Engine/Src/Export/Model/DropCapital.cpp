#include "DropCapital.h"

#include <algorithm>
#include <cstddef>

namespace Engine::Export {

namespace {

// A drop capital is one letter, with an accent or a broken stroke read as a
// second character at most.
constexpr size_t capitalMostCharacters = 2;
// A drop capital spans at least two lines: its height is a line's and a line
// pitch's at least, well over this many of the block's line heights; a raised
// initial or a bold word of the text is not as tall.
constexpr double capitalLeastLines = 1.5;
// The white between the capital and the lines beside it, at most, in the
// block's line heights (the page sets it close to its text).
constexpr int capitalMostGapLines = 2;

struct CSpot {
    size_t Paragraph;
    size_t Line;
};

bool IsLetter(char16_t code) {
    return (code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z') ||
           (code >= 0xC0 && code <= 0x24F && code != 0xD7 && code != 0xF7) || (code >= 0x370 && code <= 0x52F);
}

// The median height of the block's lines of more than one word, 0 when there
// is none (a block of single words tells no line height a capital outgrows).
void AddLineHeights(const std::vector<CDocLine>& lines, std::vector<int>& heights) {
    for (const CDocLine& line : lines) {
        if (line.Words.size() > 1 && !line.Rect.IsEmpty()) {
            heights.push_back(line.Rect.Height());
        }
    }
}

int MedianHeight(std::vector<int>& heights) {
    if (heights.empty()) {
        return 0;
    }
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    return heights[heights.size() / 2];
}

int LineHeight(const std::vector<std::vector<CDocLine>>& paragraphs) {
    std::vector<int> heights;
    for (const std::vector<CDocLine>& lines : paragraphs) {
        AddLineHeights(lines, heights);
    }
    return MedianHeight(heights);
}

bool IsCapitalWord(const CDocWord& word, int lineHeight) {
    return !word.Text.empty() && word.Text.size() <= capitalMostCharacters && IsLetter(word.Text.front()) &&
           !word.Rect.IsEmpty() && word.Rect.Height() >= capitalLeastLines * lineHeight;
}

// A speck read as a sign: one character that is no letter or figure, lower
// than half a line (a piece of the capital's ink at the head of the line
// beside it reads as "'" or "~").
bool IsSpeck(const CDocWord& word, int lineHeight) {
    const char16_t code = word.Text.empty() ? u' ' : word.Text.front();
    return word.Text.size() == 1 && !IsLetter(code) && !(code >= u'0' && code <= u'9') &&
           word.Rect.Height() * 2 < lineHeight;
}

// The first word of the line that a capital heads: the line's first word
// besides the capital and the specks before it.
const CDocWord* HeadWord(const CDocLine& line, const CDocWord& capital, int lineHeight) {
    for (const CDocWord& word : line.Words) {
        if (&word != &capital && !IsSpeck(word, lineHeight)) {
            return &word;
        }
    }
    return nullptr;
}

// The signs read at the head of a word over the capital's columns (a speck on
// its serif, a piece of its stroke): none of the word's letters, which start
// right of the capital. The word's last character is not counted.
size_t SignsOverCapital(const CDocWord& word, const CDocWord& capital) {
    size_t signs = 0;
    while (signs + 1 < word.Text.size() && word.Chars.size() == word.Text.size() && !IsLetter(word.Text[signs]) &&
           !word.Chars[signs].IsEmpty() && word.Chars[signs].left < capital.Rect.right) {
        signs++;
    }
    return signs;
}

// The word's ink without the signs over the capital.
OxObj::CRect InkBesideCapital(const CDocWord& word, const CDocWord& capital) {
    const size_t signs = SignsOverCapital(word, capital);
    if (signs == 0) {
        return word.Rect;
    }
    OxObj::CRect ink;
    for (size_t i = signs; i < word.Chars.size(); i++) {
        ink.Union(ink, word.Chars[i]);
    }
    return ink.IsEmpty() ? word.Rect : ink;
}

// The height of the line's tallest word besides the capital.
int TallestWordBeside(const CDocLine& line, const CDocWord& capital) {
    int tallest = 0;
    for (const CDocWord& word : line.Words) {
        if (&word != &capital && !word.Rect.IsEmpty()) {
            tallest = std::max(tallest, word.Rect.Height());
        }
    }
    return tallest;
}

// Whether the line starts beside the capital, right of it and close, with its
// middle within the capital's height, and the capital outgrows its words as
// it does the block's lines (a heading in large type whose first word is one
// letter, "A New Start", is set in one size).
bool StandsBeside(const CDocLine& line, const CDocWord& capital, int lineHeight) {
    const CDocWord* head = HeadWord(line, capital, lineHeight);
    if (head == nullptr || head->Rect.IsEmpty()) {
        return false;
    }
    const OxObj::CRect ink = InkBesideCapital(*head, capital);
    const int middle = (ink.top + ink.bottom) / 2;
    const int gap = ink.left - capital.Rect.right;
    return middle >= capital.Rect.top && middle <= capital.Rect.bottom && gap >= -lineHeight / 2 &&
           gap <= capitalMostGapLines * lineHeight &&
           capital.Rect.Height() >= capitalLeastLines * TallestWordBeside(line, capital);
}

// The topmost line beside the capital, or none.
bool FindHeadLine(const std::vector<std::vector<CDocLine>>& paragraphs, const CDocWord& capital, int lineHeight,
                  CSpot& head) {
    bool found = false;
    int headTop = 0;
    for (size_t p = 0; p < paragraphs.size(); p++) {
        for (size_t l = 0; l < paragraphs[p].size(); l++) {
            const CDocLine& line = paragraphs[p][l];
            if (!StandsBeside(line, capital, lineHeight)) {
                continue;
            }
            const int top = HeadWord(line, capital, lineHeight)->Rect.top;
            if (!found || top < headTop) {
                found = true;
                headTop = top;
                head = {p, l};
            }
        }
    }
    return found;
}

void FitLineToWords(CDocLine& line) {
    line.Rect = OxObj::CRect();
    for (const CDocWord& word : line.Words) {
        line.Rect.Union(line.Rect, word.Rect);
    }
}

// Removes the lines that a capital alone made (their spots in reading order),
// and a host paragraph they leave empty.
void RemoveLines(std::vector<std::vector<CDocLine>>& paragraphs, const std::vector<CSpot>& emptied) {
    for (auto spot = emptied.rbegin(); spot != emptied.rend(); ++spot) {
        std::vector<CDocLine>& lines = paragraphs[spot->Paragraph];
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(spot->Line));
        if (lines.empty()) {
            paragraphs.erase(paragraphs.begin() + static_cast<std::ptrdiff_t>(spot->Paragraph));
        }
    }
}

// Moves the capital, the first word of the line at spot, to the head line's
// first word; returns where it went.
CDropCapital::CJoined MoveCapital(std::vector<std::vector<CDocLine>>& paragraphs, const CSpot& spot,
                                  const CSpot& headSpot, int lineHeight) {
    CDocLine& own = paragraphs[spot.Paragraph][spot.Line];
    const CDocWord capital = own.Words.front();
    own.Words.erase(own.Words.begin());
    FitLineToWords(own);
    // The specks before the head word are pieces of the capital.
    CDocLine& headLine = paragraphs[headSpot.Paragraph][headSpot.Line];
    while (IsSpeck(headLine.Words.front(), lineHeight)) {
        headLine.Words.erase(headLine.Words.begin());
    }
    FitLineToWords(headLine);
    CDocWord& head = headLine.Words.front();
    const auto signs = static_cast<std::ptrdiff_t>(SignsOverCapital(head, capital));
    head.Text.erase(head.Text.begin(), head.Text.begin() + signs);
    head.Chars.erase(head.Chars.begin(), head.Chars.begin() + signs);
    head.Text = capital.Text + head.Text;
    // The capital's ink is no letter of the word's size: its place is left
    // empty, as for any character the recogniser did not place.
    head.Chars.insert(head.Chars.begin(), capital.Text.size(), OxObj::CRect());
    return {head.Rect, capital.Rect.left};
}

} // namespace

std::vector<CDropCapital::CJoined> CDropCapital::Join(std::vector<std::vector<CDocLine>>& paragraphs) {
    std::vector<CJoined> joined;
    std::vector<CSpot> emptied;
    const int lineHeight = LineHeight(paragraphs);
    if (lineHeight <= 0) {
        return joined;
    }
    for (size_t p = 0; p < paragraphs.size(); p++) {
        for (size_t l = 0; l < paragraphs[p].size(); l++) {
            const CDocLine& line = paragraphs[p][l];
            CSpot head{};
            if (line.Words.empty() || !IsCapitalWord(line.Words.front(), lineHeight) ||
                !FindHeadLine(paragraphs, line.Words.front(), lineHeight, head)) {
                continue;
            }
            joined.push_back(MoveCapital(paragraphs, {p, l}, head, lineHeight));
            if (paragraphs[p][l].Words.empty()) {
                emptied.push_back({p, l});
            }
        }
    }
    RemoveLines(paragraphs, emptied);
    return joined;
}

bool CDropCapital::JoinApart(const CDocLine& capital, CDocParagraph& paragraph) {
    if (capital.Words.size() != 1 || paragraph.Lines.empty()) {
        return false;
    }
    // The capital's line of one word tells no line height: the paragraph's
    // lines do. Its lines are taken only when the capital joins them.
    std::vector<int> heights;
    AddLineHeights(paragraph.Lines, heights);
    const int lineHeight = MedianHeight(heights);
    const CDocWord& letter = capital.Words.front();
    if (lineHeight <= 0 || !IsCapitalWord(letter, lineHeight) ||
        !StandsBeside(paragraph.Lines.front(), letter, lineHeight)) {
        return false;
    }
    std::vector<std::vector<CDocLine>> lines{{capital}};
    lines.push_back(std::move(paragraph.Lines));
    const CJoined joined = MoveCapital(lines, {0, 0}, {1, 0}, lineHeight);
    paragraph.Lines = std::move(lines[1]);
    std::vector<CDocParagraph> one{std::move(paragraph)};
    Widen(one, {joined});
    paragraph = std::move(one.front());
    return true;
}

bool CDropCapital::IsCapital(const CDocWord& word, int lineHeight) {
    return lineHeight > 0 && IsCapitalWord(word, lineHeight);
}

bool CDropCapital::JoinBeside(const CDocLine& capital, std::vector<CDocLine>& lines, CJoined& joined) {
    if (capital.Words.size() != 1 || lines.empty()) {
        return false;
    }
    std::vector<std::vector<CDocLine>> paragraphs{{capital}};
    paragraphs.push_back(std::move(lines));
    // The capital's line of one word counts in no line height.
    const int lineHeight = LineHeight(paragraphs);
    const CDocWord& letter = paragraphs.front().front().Words.front();
    CSpot head{};
    const bool joins =
            lineHeight > 0 && IsCapitalWord(letter, lineHeight) && FindHeadLine(paragraphs, letter, lineHeight, head);
    if (joins) {
        joined = MoveCapital(paragraphs, {0, 0}, head, lineHeight);
    }
    lines = std::move(paragraphs.back());
    return joins;
}

void CDropCapital::Widen(std::vector<CDocParagraph>& paragraphs, const std::vector<CJoined>& joined) {
    for (const CJoined& capital : joined) {
        for (CDocParagraph& paragraph : paragraphs) {
            if (paragraph.Lines.empty() || paragraph.Lines.front().Words.empty()) {
                continue;
            }
            CDocLine& first = paragraph.Lines.front();
            const CDocWord& word = first.Words.front();
            if (word.Rect != capital.Word || capital.Left >= word.Rect.left) {
                continue;
            }
            // The word keeps its own ink: its face and style are measured there, and the
            // capital's heavy strokes would read as bold.
            first.Rect.left = std::min(first.Rect.left, capital.Left);
            paragraph.Rect.left = std::min(paragraph.Rect.left, capital.Left);
        }
    }
}

} // namespace Engine::Export
