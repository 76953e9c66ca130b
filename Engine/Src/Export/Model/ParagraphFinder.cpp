#include "ParagraphFinder.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "FontSizeMeter.h"
#include "OxObj/Exception.h"

namespace Engine::Export {

namespace {

// A gap between lines starts a paragraph when it passes the block's usual gap
// by this share of the text's height (about a blank line).
constexpr double paragraphGapShare = 0.6;
// Lines with more white between them than this many times the text's height
// are no paragraph's lines, however the block's other lines stand: no text
// sets its lines so far apart, a form or a list of labels sets one a row.
constexpr double apartGapShare = 2.5;
// Sizes of two lines that differ by more than this ratio belong to a heading
// and its text.
constexpr double headingSizeRatio = 1.25;
// A paragraph's last line of at most this many words may read smaller than its
// other lines: its few letters can lack ascenders and descenders.
constexpr size_t shortLastLineWords = 2;
// Without a step above it to compare with, the last line stands at most this
// many of the line above's ems under it (a line step of loose leading).
constexpr double lastLineStepShare = 1.6;
// A line's words tell its size when more than half of them, two at least,
// measure within this share of their median.
constexpr double agreeingSizeShare = 0.1;
constexpr long leastAgreeingWords = 2;
// A space between words, as a share of the em.
constexpr double spaceShare = 0.3;
// Edges closer than this share of the em count as one edge.
constexpr double edgeToleranceShare = 0.6;
// Justified lines end within this share of the em of each other: ragged
// lines that happen to end close together do not.
constexpr double justifiedToleranceShare = 0.2;
// A word smaller than this share of the em each way is a dot.
constexpr double dotShare = 0.25;
// An indent of at least this share of the em marks a paragraph's first line.
constexpr double indentShare = 0.8;
// The lines under a paragraph's first one that a drop capital set beside it indents at most.
constexpr size_t capitalInsetLines = 3;
// Lines under a paragraph's first one enough to tell a straight left edge where one of them starts
// apart from the others.
constexpr size_t straightEdgeLines = 5;
// How far the ink of descenders reaches below the base line, as a share of the em.
constexpr double descenderShare = 0.21;
// A paragraph whose lines step from base line to base line within this share
// of the em of the block's run of lines is set at the run's pitch: a short
// paragraph's own steps, a pixel or two off each on a scan, would carry their
// error into every line below it.
constexpr double runPitchToleranceShare = 0.2;
// The steps that make the run's pitch keep within this share of the em of
// their median: a step by more carries white besides the pitch (the space
// above a paragraph the lines do not show the start of) or a base line
// misread, and would add its share to every line's pitch.
constexpr double pitchStepToleranceShare = 0.1;
// A white between two words of a line wider than this many ems, and than this
// many times the white its block leaves between words, sets the words after it
// apart as a group of their own (a date at the right of an addressee's line).
constexpr double groupGapShare = 3.0;
constexpr double groupSpaces = 6.0;
// The white that sets the group apart is this many times every other white
// of its line at least.
constexpr int groupGapsApart = 3;
// A line that ends more than this many ems short of its column's right edge
// does not fill its measure.
constexpr double shortLineShare = 3.0;
// Characters whose ink reaches below the base line.
constexpr std::u16string_view descending = u"gjpqyQ,;()[]{}|@";

// The line box of the face a document writes for each family, as shares of
// the em: above the base line its ascent and line gap, below it its descent
// (Times New Roman, Arial and Courier New, and the fonts of their metrics).
struct CFaceBox {
    double Ascent;
    double Descent;
};
CFaceBox FaceBoxOf(TDocFontFamily family) {
    switch (family) {
    case TDocFontFamily::Sans:
    case TDocFontFamily::Narrow:
        return {0.938, 0.212};
    case TDocFontFamily::Mono:
        return {0.833, 0.300};
    default:
        return {0.933, 0.216};
    }
}

int MedianOf(std::vector<int> values) {
    if (values.empty()) {
        return 0;
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

double EmPixels(double points, int resolution) { return points * resolution / 72.0; }

bool IsDigits(const std::u16string& text, size_t from, size_t to) {
    if (from >= to) {
        return false;
    }
    for (size_t i = from; i < to; i++) {
        if (text[i] < u'0' || text[i] > u'9') {
            return false;
        }
    }
    return true;
}

// A list mark: a bullet or dash alone, or a number or letter ended by '.' or ')'.
bool IsListMark(const CDocLine& line) {
    if (line.Words.size() < 2) {
        return false;
    }
    const std::u16string& mark = line.Words.front().Text;
    if (mark == u"\u2022" || mark == u"-" || mark == u"\u2013" || mark == u"*" || mark == u"\u25AA") {
        return true;
    }
    if (mark.size() < 2 || (mark.back() != u'.' && mark.back() != u')')) {
        return false;
    }
    const bool letter = mark.size() == 2 && mark[0] >= u'a' && mark[0] <= u'z';
    return letter || (mark.size() <= 4 && IsDigits(mark, 0, mark.size() - 1));
}

// A line whose last word is a word broken by a hyphen (a letter before it).
bool EndsWithBrokenWord(const CDocLine& line) {
    constexpr char16_t softHyphen = 0x00AD;
    const std::u16string& last = line.Words.back().Text;
    if (last.size() < 2 || (last.back() != u'-' && last.back() != softHyphen)) {
        return false;
    }
    const char16_t before = last[last.size() - 2];
    return (before >= u'a' && before <= u'z') || (before >= u'A' && before <= u'Z') ||
           (before >= 0x00C0 && before != softHyphen);
}

// The size of a line, 0 where it cannot be told: its own where it has one,
// else measured from its words, unless its words disagree on it as no words
// of one size do (a speck of the scan joined to a letter makes its word
// taller), so that one noisy line makes no heading. A word whose only tall
// letter is a "t" tells no size here, and words that disagree with the
// others' size are outvoted when most of them keep close to it (an italic
// "f" reaching down makes its word measure larger).
double SizeOf(const CDocLine& line, int resolution) {
    if (line.FontSize > 0) {
        return line.FontSize;
    }
    std::vector<const CDocWord*> telling;
    std::vector<double> ems;
    for (const CDocWord& word : line.Words) {
        const std::optional<double> em = CFontSizeMeter::EmOfWord(word, 0);
        if (em && !CFontSizeMeter::RisesOnlyByT(word)) {
            telling.push_back(&word);
            ems.push_back(*em);
        }
    }
    if (ems.empty()) {
        return CFontSizeMeter::PointsOfLines({line}, resolution);
    }
    const auto [smallest, largest] = std::minmax_element(ems.begin(), ems.end());
    if (*largest > headingSizeRatio * *smallest) {
        std::vector<double> sorted = ems;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        const double median = sorted[sorted.size() / 2];
        const auto agrees = [median](double em) { return std::abs(em - median) <= agreeingSizeShare * median; };
        const auto agreeing = std::count_if(ems.begin(), ems.end(), agrees);
        if (agreeing < leastAgreeingWords || 2 * agreeing <= static_cast<std::ptrdiff_t>(ems.size())) {
            return 0;
        }
        size_t kept = 0;
        for (size_t i = 0; i < ems.size(); i++) {
            if (agrees(ems[i])) {
                telling[kept++] = telling[i];
            }
        }
        telling.resize(kept);
    }
    // The telling words, copied once, make the line that is measured.
    std::vector<CDocLine> measured(1);
    measured.front().Words.reserve(telling.size());
    for (const CDocWord* word : telling) {
        measured.front().Words.push_back(*word);
    }
    return CFontSizeMeter::PointsOfLines(measured, resolution);
}

// The base line of a line: where the ink of its words without descenders
// ends (their median), else a descender's depth above the ink's end.
double BaselineOf(const CDocLine& line, double em) {
    std::vector<int> bottoms;
    bool descends = false;
    for (const CDocWord& word : line.Words) {
        const bool wordDescends = std::any_of(word.Text.begin(), word.Text.end(), [](char16_t code) {
            return descending.find(code) != std::u16string_view::npos;
        });
        descends = descends || wordDescends;
        if (!wordDescends && !word.Rect.IsEmpty()) {
            bottoms.push_back(word.Rect.bottom);
        }
    }
    if (!bottoms.empty()) {
        return MedianOf(std::move(bottoms));
    }
    return descends ? line.Rect.bottom - descenderShare * em : line.Rect.bottom;
}

// The median white between the ink of neighbouring words of the lines, 0
// when no two neighbouring words have places.
int UsualSpaceOf(const std::vector<CDocLine>& lines) {
    std::vector<int> spaces;
    for (const CDocLine& line : lines) {
        for (size_t w = 1; w < line.Words.size(); w++) {
            const OxObj::CRect& before = line.Words[w - 1].Rect;
            const OxObj::CRect& after = line.Words[w].Rect;
            if (!before.IsEmpty() && !after.IsEmpty() && after.left > before.right) {
                spaces.push_back(after.left - before.right);
            }
        }
    }
    return MedianOf(std::move(spaces));
}

// Where the ink of a line's words ends, a dot after its last word aside: a
// speck of the scan that the recognition read as a word of its own, smaller
// than `dot` each way, marks no edge of the text.
int InkRightOf(const CDocLine& line, double dot) {
    for (auto word = line.Words.rbegin(); word != line.Words.rend(); ++word) {
        const OxObj::CRect& rect = word->Rect;
        if (!rect.IsEmpty() && (rect.Width() >= dot || rect.Height() >= dot)) {
            return rect.right;
        }
    }
    return line.Rect.right;
}

// Where the ink of a line's words starts, a dot before its first word aside
// (a speck in the margin, read as a word of its own, hides no indent).
int InkLeftOf(const CDocLine& line, double dot) {
    for (const CDocWord& word : line.Words) {
        const OxObj::CRect& rect = word.Rect;
        if (!rect.IsEmpty() && (rect.Width() >= dot || rect.Height() >= dot)) {
            return rect.left;
        }
    }
    return line.Rect.left;
}

// The right edge that a paragraph of three lines or more sets every line but
// its last to, where it has one: where most of those lines end, each within
// `even` of the others, none short of it. A justified line's ink may reach
// past the edge by up to `past` (a speck of the scan joined to its last word,
// a stop hung into the margin); one such line in three is allowed, as ragged
// lines that end past the others rarely keep so close to them.
std::optional<int> JustifiedRightOf(const std::vector<CDocLine>& lines, double em, double even, double past) {
    if (lines.size() < 3) {
        return std::nullopt;
    }
    std::vector<int> rights;
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        rights.push_back(InkRightOf(lines[i], dotShare * em));
    }
    std::sort(rights.begin(), rights.end());
    // The edge is where the widest of the lines within `even` of the
    // shortest ends; the lines past it reach out.
    const auto beyond =
            std::upper_bound(rights.begin(), rights.end(), static_cast<int>(std::floor(rights.front() + even)));
    const int edge = *(beyond - 1);
    const auto pastCount = static_cast<size_t>(rights.end() - beyond);
    if (pastCount * 3 > rights.size() || rights.back() - edge > past) {
        return std::nullopt;
    }
    return edge;
}

// Whether the line's last words stand apart from the others as a group of
// their own: one white between two words far wider than the white the
// block's lines leave between their words and than every other white of the
// line (a justified line, beside a drop capital too, spreads all its whites
// alike), and a letter or a figure after it (a speck of the scan past the
// line's end is none).
bool EndsWithGroupApart(const CDocLine& line, double em, int usualSpace) {
    const double space = std::max(spaceShare * em, static_cast<double>(usualSpace));
    const double apart = std::max(groupGapShare * em, groupSpaces * space);
    std::vector<int> gaps;
    for (size_t w = 1; w < line.Words.size(); w++) {
        const OxObj::CRect& before = line.Words[w - 1].Rect;
        const OxObj::CRect& after = line.Words[w].Rect;
        gaps.push_back(before.IsEmpty() || after.IsEmpty() ? 0 : after.left - before.right);
    }
    const auto widest = std::max_element(gaps.begin(), gaps.end());
    if (gaps.size() < 2 || *widest <= apart || std::any_of(gaps.begin(), gaps.end(), [&](const int& gap) {
            return &gap != &*widest && gap * groupGapsApart > *widest;
        })) {
        return false;
    }
    for (size_t rest = static_cast<size_t>(widest - gaps.begin()) + 1; rest < line.Words.size(); rest++) {
        const std::u16string& text = line.Words[rest].Text;
        if (std::any_of(text.begin(), text.end(), [](char16_t code) {
                return (code >= u'0' && code <= u'9') || (code >= u'A' && code <= u'Z') ||
                       (code >= u'a' && code <= u'z') || code >= 0xC0;
            })) {
            return true;
        }
    }
    return false;
}

class CBlockLines {
public:
    CBlockLines(const std::vector<CDocLine>& lines, const OxObj::CRect& frame, int resolution)
        : lines(lines), resolution(resolution) {
        std::vector<int> gaps;
        std::vector<int> heights;
        right = frame.right;
        for (size_t i = 0; i < lines.size(); i++) {
            const OxObj::CRect& rect = lines[i].Rect;
            sizes.push_back(SizeOf(lines[i], resolution));
            heights.push_back(rect.Height());
            right = std::max(right, rect.right);
            if (i > 0) {
                gaps.push_back(std::max(0, rect.top - lines[i - 1].Rect.bottom));
            }
        }
        usualGap = MedianOf(gaps);
        usualSpace = UsualSpaceOf(lines);
        height = MedianOf(heights);
        std::vector<double> known;
        for (double size : sizes) {
            if (size > 0) {
                known.push_back(size);
            }
        }
        std::sort(known.begin(), known.end());
        em = known.empty() ? height / 0.95 : EmPixels(known[known.size() / 2], resolution);
        for (const CDocLine& line : lines) {
            baselines.push_back(BaselineOf(line, em));
            inkLefts.push_back(InkLeftOf(line, dotShare * em));
        }
        usualLeft = MedianOf(inkLefts);
        runPitch = RunPitchOf();
    }

    // Whether a paragraph starts at line i (i > 0).
    bool StartsParagraph(size_t i) const {
        if (EndsRun(i)) {
            return true;
        }
        const OxObj::CRect& above = lines[i - 1].Rect;
        if (IsListMark(lines[i])) {
            return true;
        }
        // A word broken at the line's end goes on in this line, however
        // short the line above is or however this one starts.
        if (EndsWithBrokenWord(lines[i - 1])) {
            return false;
        }
        // A line that sets its last words apart (a name, then a date at
        // the right) is a line of its own, not the start of running text.
        if (EndsWithGroupApart(lines[i - 1], em, usualSpace)) {
            return true;
        }
        // The room the word needs: its ink and the white the block's lines
        // leave between words (the space's advance and the letters' side
        // bearings).
        if (FitsInRoom(lines[i].Words.front(), right - above.right, em, usualSpace)) {
            return true;
        }
        const double tolerance = edgeToleranceShare * em;
        return inkLefts[i] - usualLeft >= indentShare * em && std::abs(inkLefts[i - 1] - usualLeft) <= tolerance;
    }

    // The line pitch of the lines first..last (at least two): the pitch of
    // the block's run of lines where their own steps from base line to base
    // line keep to it, else the median of their own steps.
    double PitchOf(size_t first, size_t last) const {
        std::vector<double> steps;
        for (size_t i = first + 1; i <= last; i++) {
            steps.push_back(baselines[i] - baselines[i - 1]);
        }
        std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
        const double own = steps[steps.size() / 2];
        if (runPitch > 0 && std::abs(own - runPitch) <= runPitchToleranceShare * em) {
            return runPitch;
        }
        return std::max(0.0, own);
    }

private:
    // Whether line i stands apart from the line above by a paragraph's white
    // or by its size (a heading and its text): the run of lines of one body
    // text ends there.
    bool EndsRun(size_t i) const {
        const int gap = lines[i].Rect.top - lines[i - 1].Rect.bottom;
        if (gap > usualGap + paragraphGapShare * height || gap > apartGapShare * height) {
            return true;
        }
        return sizes[i] > 0 && sizes[i - 1] > 0 &&
               std::max(sizes[i], sizes[i - 1]) > headingSizeRatio * std::min(sizes[i], sizes[i - 1]) &&
               !IsShortLastLine(i);
    }

    // Whether line i, measured smaller than the line above, is that paragraph's short last line: one
    // or two short words ("a.", "it is.", figures) whose letters tell no size of their own, so that
    // the line's height, without ascenders or descenders, reads as a smaller type. It starts at the
    // left edge of the line above and stands one line step under it; a line given its own size, or
    // indented, or further down, or read larger (a heading) is not one.
    bool IsShortLastLine(size_t i) const {
        const CDocLine& line = lines[i];
        if (line.FontSize > 0 || line.Words.size() > shortLastLineWords || sizes[i] >= sizes[i - 1]) {
            return false;
        }
        const double emAbove = EmPixels(sizes[i - 1], resolution);
        if (std::abs(inkLefts[i] - inkLefts[i - 1]) > edgeToleranceShare * emAbove) {
            return false;
        }
        const double step = baselines[i] - baselines[i - 1];
        if (i >= 2 && !EndsRun(i - 1)) {
            return std::abs(step - (baselines[i - 1] - baselines[i - 2])) <= runPitchToleranceShare * emAbove;
        }
        return step > 0 && step <= lastLineStepShare * emAbove;
    }

    // The pitch of the block's runs of lines of one body text, its short
    // paragraphs (ragged lines each ending short of the edge) and long ones
    // alike: the mean of the steps from base line to base line within the
    // runs that keep near their median, 0 where no two lines follow each
    // other. The mean over many lines keeps the fraction of a pixel that a
    // scan's rescaled lines step by, which a document sets each line at.
    double RunPitchOf() const {
        std::vector<double> steps;
        for (size_t i = 1; i < lines.size(); i++) {
            if (!EndsRun(i) && baselines[i] > baselines[i - 1]) {
                steps.push_back(baselines[i] - baselines[i - 1]);
            }
        }
        if (steps.empty()) {
            return 0;
        }
        std::vector<double> sorted = steps;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const double median = sorted[sorted.size() / 2];
        double sum = 0;
        int count = 0;
        for (double step : steps) {
            if (std::abs(step - median) <= pitchStepToleranceShare * em) {
                sum += step;
                count++;
            }
        }
        return sum / count;
    }

    const std::vector<CDocLine>& lines;
    int resolution;
    std::vector<double> sizes;
    int usualGap = 0;
    int usualLeft = 0;
    int height = 0;
    int right = 0;
    double em = 0;
    // The block's own white between the ink of two words of a line, 0 when
    // its words have no places.
    int usualSpace = 0;
    std::vector<double> baselines;
    // Where each line's ink starts, specks before it aside.
    std::vector<int> inkLefts;
    double runPitch = 0;
};

// Sets the paragraph's rectangle, size and line pitch; its lines are the
// block's lines from first on.
void Finish(CDocParagraph& paragraph, const CBlockLines& block, size_t first, int resolution) {
    paragraph.Rect = OxObj::CRect();
    // The paragraph's one size is the median of its lines' sizes (in half points), so that a line set
    // larger (beside a drop cap) or misread does not change the size of the others.
    std::vector<int> halfPoints;
    for (size_t i = 0; i < paragraph.Lines.size(); i++) {
        const OxObj::CRect& rect = paragraph.Lines[i].Rect;
        paragraph.Rect.Union(paragraph.Rect, rect);
        if (paragraph.Lines[i].FontSize > 0) {
            halfPoints.push_back(static_cast<int>(std::lround(paragraph.Lines[i].FontSize * 2)));
        }
    }
    paragraph.LinePitch = paragraph.Lines.size() > 1 ? block.PitchOf(first, first + paragraph.Lines.size() - 1) : 0;
    const double measured = halfPoints.size() == paragraph.Lines.size()
                                    ? CFontSizeMeter::Rounded(MedianOf(halfPoints) / 2.0)
                                    : CFontSizeMeter::PointsOfLines(paragraph.Lines, resolution);
    if (measured > 0) {
        paragraph.FontSize = measured;
    }
}

} // namespace

std::vector<CDocParagraph> CParagraphFinder::Split(std::vector<CDocLine> lines, const OxObj::CRect& frame,
                                                   int resolution) {
    lines.erase(std::remove_if(lines.begin(), lines.end(), [](const CDocLine& line) { return line.Words.empty(); }),
                lines.end());
    std::vector<CDocParagraph> paragraphs;
    if (lines.empty()) {
        return paragraphs;
    }
    const CBlockLines block(lines, frame, resolution);
    CDocParagraph current;
    size_t first = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        if (i > 0 && block.StartsParagraph(i)) {
            Finish(current, block, first, resolution);
            paragraphs.push_back(std::move(current));
            current = CDocParagraph();
            first = i;
        }
        current.Lines.push_back(lines[i]);
    }
    Finish(current, block, first, resolution);
    paragraphs.push_back(std::move(current));
    return paragraphs;
}

bool CParagraphFinder::KeepsLineBreaks(const CDocParagraph& paragraph, int columnLeft, int columnRight,
                                       int resolution) {
    const std::vector<CDocLine>& lines = paragraph.Lines;
    if (lines.size() < 2 || paragraph.LeaderRight > 0 || columnRight <= columnLeft) {
        return false;
    }
    const double em = EmPixels(paragraph.FontSize, resolution);
    const double tolerance = edgeToleranceShare * em;
    const int left = InkLeftOf(lines.front(), dotShare * em);
    for (size_t i = 0; i < lines.size(); i++) {
        const int room = columnRight - InkRightOf(lines[i], dotShare * em);
        // Each line would have held the next one's first word: the page
        // broke it where no width made it (a heading broken for its width
        // goes on flowing).
        if (std::abs(InkLeftOf(lines[i], dotShare * em) - left) > tolerance || room <= shortLineShare * em ||
            (i + 1 < lines.size() && !FitsInRoom(lines[i + 1].Words.front(), room, em))) {
            return false;
        }
    }
    // Justified lines that end short of the column are an indented block of
    // running text.
    return !JustifiedRightOf(lines, em, justifiedToleranceShare * em, em).has_value();
}

std::vector<CDocParagraph> CParagraphFinder::OnePerLine(std::vector<CDocParagraph> paragraphs) {
    std::vector<CDocParagraph> single;
    for (CDocParagraph& paragraph : paragraphs) {
        for (CDocLine& line : paragraph.Lines) {
            CDocParagraph each = paragraph;
            each.Rect = line.Rect;
            each.Lines = {std::move(line)};
            each.LinePitch = 0;
            single.push_back(std::move(each));
        }
    }
    return single;
}

void CParagraphFinder::Place(CDocParagraph& paragraph, int columnLeft, int columnRight, int resolution) {
    paragraph.Alignment = TDocAlignment::Left;
    paragraph.LeftIndent = 0;
    paragraph.RightIndent = 0;
    paragraph.FirstLineIndent = 0;
    paragraph.LeaderTab = 0;
    const std::vector<CDocLine>& lines = paragraph.Lines;
    if (lines.empty() || columnRight <= columnLeft) {
        return;
    }
    // A contents entry starts where its title does; its number ends at the
    // tab stop, within the column.
    if (paragraph.LeaderRight > 0) {
        paragraph.LeftIndent = std::max(0, lines.front().Rect.left - columnLeft);
        paragraph.LeaderTab =
                std::clamp(paragraph.LeaderRight, columnLeft + paragraph.LeftIndent + 1, columnRight) - columnLeft;
        return;
    }
    const double em = EmPixels(paragraph.FontSize, resolution);
    const double tolerance = edgeToleranceShare * em;
    const double justifiedTolerance = justifiedToleranceShare * em;
    auto near = [tolerance](int a, int b) { return std::abs(a - b) <= tolerance; };
    const OxObj::CRect& first = lines.front().Rect;
    if (lines.size() == 1) {
        const int leftGap = first.left - columnLeft;
        const int rightGap = columnRight - first.right;
        if (leftGap <= tolerance) {
            return;
        }
        if (near(leftGap, rightGap) || std::abs(leftGap - rightGap) <= first.Width() / 10) {
            paragraph.Alignment = TDocAlignment::Centre;
        } else if (rightGap <= tolerance) {
            paragraph.Alignment = TDocAlignment::Right;
        } else {
            paragraph.LeftIndent = leftGap;
        }
        return;
    }
    std::vector<int> lefts;
    for (size_t i = 1; i < lines.size(); i++) {
        lefts.push_back(lines[i].Rect.left);
    }
    const int bodyLeft = *std::min_element(lefts.begin(), lefts.end());
    bool leftsEven = true;
    for (int left : lefts) {
        leftsEven = leftsEven && near(left, bodyLeft);
    }
    const bool allLeftsEven = leftsEven && near(first.left, bodyLeft);
    int rightmost = 0;
    for (const CDocLine& line : lines) {
        rightmost = std::max(rightmost, line.Rect.right);
    }
    const std::optional<int> justifiedRight = JustifiedRightOf(lines, em, justifiedTolerance, em);
    const bool rightsEven = justifiedRight.has_value();
    bool allRightsEven = true;
    // Centred lines leave as much white on their left as on their right
    // within the paragraph's widest extent: an indented first line does not.
    bool centresEven = true;
    const int leftmost = std::min(first.left, bodyLeft);
    for (size_t i = 0; i < lines.size(); i++) {
        const OxObj::CRect& rect = lines[i].Rect;
        allRightsEven = allRightsEven && near(rect.right, rightmost);
        centresEven = centresEven && near(rect.left - leftmost, rightmost - rect.right);
    }
    if (!allLeftsEven && centresEven) {
        paragraph.Alignment = TDocAlignment::Centre;
        return;
    }
    // Full lines under an indented first line are a justified paragraph, not
    // a right-aligned one: right-aligned lines start wherever their text
    // makes them, and two of them away from the column's left edge (which a
    // speck in the margin can widen, so it does not decide for more lines).
    // The lines beside a drop capital: the first one starts at the capital's left edge, the next
    // one to three are indented alike by its width, the lines under them start where the first
    // does. A straight left edge, not the ragged one of right-aligned lines.
    size_t inset = 1;
    while (inset < lines.size() && inset <= capitalInsetLines && lines[inset].Rect.left - first.left > tolerance &&
           near(lines[inset].Rect.left, lines[1].Rect.left)) {
        inset++;
    }
    const bool capitalInset = inset > 1 && inset < lines.size() &&
                              std::all_of(lines.begin() + static_cast<std::ptrdiff_t>(inset), lines.end(),
                                          [&](const CDocLine& line) { return near(line.Rect.left, first.left); });
    // Many lines that all start alike but one (a speck before its first word, a misread first
    // letter) have a straight left edge too.
    std::vector<int> sortedLefts = lefts;
    std::nth_element(sortedLefts.begin(), sortedLefts.begin() + static_cast<std::ptrdiff_t>(lefts.size() / 2),
                     sortedLefts.end());
    const int medianLeft = sortedLefts[lefts.size() / 2];
    const auto offLeft = std::count_if(lefts.begin(), lefts.end(), [&](int left) { return !near(left, medianLeft); });
    const bool straightButOne = lefts.size() >= straightEdgeLines && offLeft <= 1;
    const bool raggedLefts =
            lines.size() <= 2 ? bodyLeft - columnLeft > tolerance : !leftsEven && !capitalInset && !straightButOne;
    if (!allLeftsEven && allRightsEven && raggedLefts) {
        paragraph.Alignment = TDocAlignment::Right;
        return;
    }
    paragraph.Alignment = rightsEven ? TDocAlignment::Justified : TDocAlignment::Left;
    paragraph.LeftIndent = bodyLeft - columnLeft > tolerance ? bodyLeft - columnLeft : 0;
    const int indent = first.left - (columnLeft + paragraph.LeftIndent);
    paragraph.FirstLineIndent = std::abs(indent) > tolerance ? indent : 0;
    if (rightsEven && columnRight - *justifiedRight > tolerance) {
        paragraph.RightIndent = columnRight - *justifiedRight;
    }
}

namespace {

// The room a rule drawn over or under the paragraph takes beside its text: the white to the text
// and the rule's own width (a point and a half).
int RuleRoom(int white, int resolution) { return white >= 0 ? white + resolution / 48 : 0; }

} // namespace

int CParagraphFinder::BoxTop(const CDocParagraph& paragraph, int resolution) {
    if (paragraph.Lines.empty()) {
        return paragraph.Rect.top - RuleRoom(paragraph.RuleAbove, resolution);
    }
    const double em = EmPixels(paragraph.FontSize, resolution);
    const CFaceBox box = FaceBoxOf(paragraph.Family);
    const double ascent = std::max(box.Ascent * em, paragraph.LinePitch - box.Descent * em);
    return static_cast<int>(std::lround(BaselineOf(paragraph.Lines.front(), em) - ascent)) -
           RuleRoom(paragraph.RuleAbove, resolution);
}

int CParagraphFinder::BoxBottom(const CDocParagraph& paragraph, int resolution) {
    if (paragraph.Lines.empty()) {
        return paragraph.Rect.bottom + RuleRoom(paragraph.RuleBelow, resolution);
    }
    return LineBoxBottom(paragraph, paragraph.Lines.size() - 1, resolution) + RuleRoom(paragraph.RuleBelow, resolution);
}

int CParagraphFinder::LineBoxBottom(const CDocParagraph& paragraph, size_t line, int resolution) {
    if (line >= paragraph.Lines.size()) {
        OX_INTERNAL_ERROR();
        return paragraph.Rect.bottom;
    }
    const double em = EmPixels(paragraph.FontSize, resolution);
    return static_cast<int>(
            std::lround(BaselineOf(paragraph.Lines[line], em) + FaceBoxOf(paragraph.Family).Descent * em));
}

bool CParagraphFinder::SetsExactPitch(const CDocParagraph& paragraph, int resolution) {
    if (paragraph.LinePitch <= 0) {
        return false;
    }
    const double em = EmPixels(paragraph.FontSize, resolution);
    const CFaceBox box = FaceBoxOf(paragraph.Family);
    return paragraph.LinePitch >= em && paragraph.LinePitch < (box.Ascent + box.Descent) * em;
}

// Whether the line starts with a bullet and has words after it. A bullet
// stands beside the small letters of its item, its middle between their base
// line and their tops: a mark whose middle stands in the top quarter of the
// item's letters or beyond them is a speck of the scan read as a bullet, and
// starts no list item.
static bool StartsListItem(const CDocLine& line) {
    if (line.Words.size() < 2 || !IsBulletWord(line.Words.front())) {
        return false;
    }
    const OxObj::CRect& mark = line.Words.front().Rect;
    OxObj::CRect letters;
    for (size_t i = 1; i < line.Words.size(); i++) {
        letters.Union(letters, line.Words[i].Rect);
    }
    if (mark.IsEmpty() || letters.IsEmpty()) {
        return true;
    }
    const int middle = (mark.top + mark.bottom) / 2;
    return middle >= letters.top + letters.Height() / 4 && middle <= letters.bottom;
}

std::vector<CDocParagraph> SplitListItems(std::vector<CDocParagraph> paragraphs) {
    std::vector<CDocParagraph> split;
    for (CDocParagraph& paragraph : paragraphs) {
        if (std::none_of(paragraph.Lines.begin(), paragraph.Lines.end(), StartsListItem)) {
            split.push_back(std::move(paragraph));
            continue;
        }
        CDocParagraph part = paragraph;
        part.Lines.clear();
        std::vector<CDocLine> lines = std::move(paragraph.Lines);
        for (CDocLine& line : lines) {
            if (StartsListItem(line) && !part.Lines.empty()) {
                split.push_back(part);
                part.Lines.clear();
                part.SpaceBefore = 0;
            }
            if (part.Lines.empty()) {
                part.ListItem = StartsListItem(line);
                part.Rect = line.Rect;
            }
            part.Rect.Union(part.Rect, line.Rect);
            part.Lines.push_back(std::move(line));
        }
        split.push_back(std::move(part));
    }
    return split;
}

bool FitsInRoom(const CDocWord& word, int room, double em, int usualSpace) {
    const int width = word.Rect.IsEmpty() ? static_cast<int>(word.Text.size() * em / 2) : word.Rect.Width();
    const double space = std::max(spaceShare * em, static_cast<double>(usualSpace));
    return room > width + space;
}

} // namespace Engine::Export
