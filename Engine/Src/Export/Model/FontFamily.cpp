#include "FontFamily.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "FontSizeMeter.h"
#include "TextWidthMeter.h"

namespace Engine::Export {

namespace {

// Letter pitches that stray from their median by less than this share of it
// (in the median) belong to a face of one width: such a face strays by a
// few hundredths, a proportional one by a tenth and more.
constexpr double monoSpread = 0.06;
// Pitches needed before a face counts as one of one width, and the words
// they come from: a face of one width shows its pitch over several words, a
// long word of a proportional face can fall at one pitch.
constexpr size_t leastPitches = 8;
constexpr size_t leastPitchWords = 2;
// Between two words of a face of one width the space takes a cell of its own:
// the centres of the letters either side of it stand two pitches apart, while
// a proportional face's space is about half its letters' width, one and a
// half pitches. Below this many pitches the words are not of one width.
constexpr double leastSpacePitches = 1.75;
// The share of the words whose letter boxes overlap beyond which the lines are
// not of a face of one width.
constexpr double mostOverlappingWords = 0.25;
// The pitch of a face of one width, as a share of its em (Courier, Courier
// New, Liberation Mono, DejaVu Sans Mono).
constexpr double monoPitchShare = 0.6;
// A foot this many times as wide as its stem is a serif; one at most
// plainFoot times as wide is none. Between the two the scan does not tell: a
// serif's hairline foot at 150 dpi, blurred and made larger for
// recognition, measures only a third wider than its stem; the lines' widths
// then tell.
constexpr double serifFoot = 1.6;
constexpr double plainFoot = 1.15;
// Stems needed before the serifs decide.
constexpr size_t leastStems = 3;
// Letters the lines need for their widths to tell the face where no foot can
// be measured: about a line of body text.
constexpr size_t leastWidthLetters = 60;
// Two neighbouring letter boxes that overlap by more than this share of the
// narrower one are not the letters' own.
constexpr double boxOverlapShare = 0.5;
// Letters a line needs for its width to tell the size its text fits.
constexpr size_t leastFittingLetters = 20;
// The most the lines' widths may take off the size their heights give: a
// size far smaller is read from lines whose text the recogniser lost.
constexpr double widestShrink = 0.15;

// Whether the word's letter boxes are the letters' own. On a heavily blurred
// scan a word's letters run into one blot: the recogniser gives the blot's box
// to one of them and spreads the others evenly over the line's height, boxes
// that overlap and fall at one pitch whatever the face.
bool HasOwnLetterBoxes(const CDocWord& word) {
    if (word.Chars.size() != word.Text.size()) {
        return false;
    }
    for (size_t c = 0; c < word.Chars.size(); c++) {
        if (word.Chars[c].IsEmpty()) {
            return false;
        }
        if (c > 0) {
            const OxObj::CRect& before = word.Chars[c - 1];
            const OxObj::CRect& after = word.Chars[c];
            const int overlap = std::min(before.right, after.right) - std::max(before.left, after.left);
            if (overlap > boxOverlapShare * std::min(before.Width(), after.Width())) {
                return false;
            }
        }
    }
    return true;
}

bool IsFigure(char16_t code) { return code >= u'0' && code <= u'9'; }

// The distances between the centres of the letters either side of each space
// between two words of a line whose letter boxes are their own.
std::vector<double> SpaceSpans(const std::vector<CDocLine>& lines) {
    std::vector<double> spans;
    for (const CDocLine& line : lines) {
        for (size_t w = 1; w < line.Words.size(); w++) {
            const CDocWord& left = line.Words[w - 1];
            const CDocWord& right = line.Words[w];
            if (left.Chars.empty() || right.Chars.empty() || !HasOwnLetterBoxes(left) || !HasOwnLetterBoxes(right)) {
                continue;
            }
            const OxObj::CRect& before = left.Chars.back();
            const OxObj::CRect& after = right.Chars.front();
            const double span = (after.left + after.right - before.left - before.right) / 2.0;
            if (span > 0) {
                spans.push_back(span);
            }
        }
    }
    return spans;
}

// The pitch of the letters of a face of one width, 0 when the lines are not
// set in one.
double MonoPitch(const std::vector<CDocLine>& lines) {
    std::vector<double> pitches;
    size_t words = 0;
    size_t spread = 0; // words of two letters or more whose boxes are not their letters' own
    for (const CDocLine& line : lines) {
        for (const CDocWord& word : line.Words) {
            if (!HasOwnLetterBoxes(word)) {
                spread += word.Chars.size() > 1 ? 1 : 0;
                continue;
            }
            const size_t before = pitches.size();
            for (size_t c = 1; c < word.Chars.size(); c++) {
                const OxObj::CRect& left = word.Chars[c - 1];
                const OxObj::CRect& right = word.Chars[c];
                if (!IsFigure(word.Text[c - 1]) || !IsFigure(word.Text[c])) {
                    pitches.push_back((right.left + right.right - left.left - left.right) / 2.0);
                }
            }
            words += pitches.size() > before ? 1 : 0;
        }
    }
    // The letters of a face of one width each keep to their own cell: words
    // whose boxes overlap are of a proportional face (its "w" and "m" set
    // close) or were spread by the recogniser over a blot, and the words left
    // then fall at one pitch by chance (the narrow letters of "each", "sent").
    if (pitches.size() < leastPitches || words < leastPitchWords ||
        static_cast<double>(spread) > mostOverlappingWords * static_cast<double>(spread + words)) {
        return 0;
    }
    const double pitch = Median(pitches);
    if (pitch <= 0) {
        return 0;
    }
    std::vector<double> strays;
    for (double each : pitches) {
        strays.push_back(std::abs(each - pitch));
    }
    if (Median(strays) >= monoSpread * pitch) {
        return 0;
    }
    // A few words of a proportional face whose letters are of much the same
    // width (a title's "Stone Walls Through the Seasons", a line of capitals)
    // fall at one pitch as well; their spaces tell them. Half the spaces at
    // least take a cell: of a title's two spaces one may follow a wide "m".
    std::vector<double> spans = SpaceSpans(lines);
    if (spans.empty()) {
        return pitch;
    }
    const auto lowerMiddle = spans.begin() + static_cast<std::ptrdiff_t>((spans.size() - 1) / 2);
    std::nth_element(spans.begin(), lowerMiddle, spans.end());
    return *lowerMiddle >= leastSpacePitches * pitch ? pitch : 0;
}

// The longest run of inked pixels on row y between left and right. Ink however
// light counts: a serif's hairline foot scans lighter than the middle grey on
// a page of 200 dpi or less, while its stem stays dark, and the blur that
// widens a stem widens its foot alike.
int LongestRun(const CPageRaster& page, int left, int right, int y) {
    int longest = 0;
    int run = 0;
    for (int x = left; x <= right; x++) {
        run = page.IsInked(x, y) ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}


// How far the width the lines take in the family's face strays from their
// width on the page, summed over the lines: the sizes of the ratios'
// logarithms, at the size measured from the lines' heights.
std::vector<std::u16string> TextsOf(const std::vector<CDocLine>& lines) {
    std::vector<std::u16string> texts;
    for (const CDocLine& line : lines) {
        std::u16string text;
        for (const CDocWord& word : line.Words) {
            text += (text.empty() ? u"" : u" ") + word.Text;
        }
        texts.push_back(text);
    }
    return texts;
}

double WidthStray(const std::vector<CDocLine>& lines, TDocFontFamily family, double size, int resolution) {
    const std::vector<double> set = CTextWidthMeter::Points(TextsOf(lines), family, false, false, size);
    double stray = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        const double onPage = PixelsToPoints(lines[i].Rect.Width(), resolution);
        if (set[i] > 0 && onPage > 0) {
            stray += std::abs(std::log(set[i] / onPage));
        }
    }
    return stray;
}

// How much better the lines' widths fit a face with serifs than one without
// (positive: with serifs). A face with serifs sets a tenth and more narrower
// than one without at the same height.
double SerifWidthLean(const std::vector<CDocLine>& lines, int resolution) {
    const double size = CFontSizeMeter::PointsOfLines(lines, resolution);
    if (size <= 0) {
        return 0;
    }
    return WidthStray(lines, TDocFontFamily::Sans, size, resolution) -
           WidthStray(lines, TDocFontFamily::Serif, size, resolution);
}

size_t LetterCount(const std::vector<CDocLine>& lines) {
    size_t letters = 0;
    for (const CDocLine& line : lines) {
        for (const CDocWord& word : line.Words) {
            letters += word.Text.size();
        }
    }
    return letters;
}

// The size at which the lines, set in the family, take the widths they take
// on the page, where that is below the size their letters' heights give; 0
// where it is not or the lines have too few letters to tell. On a blurred
// scan the letters' boxes and ink stand taller than the letters by a good
// part of a pixel of the scan, enough for its lines to run over their width
// in the document, one word to the next line in each.
double FittingPoints(const std::vector<CDocLine>& lines, TDocFontFamily family, int resolution) {
    const double size = CFontSizeMeter::PointsOfLines(lines, resolution);
    if (size <= 0 || LetterCount(lines) < leastWidthLetters) {
        return 0;
    }
    const std::vector<std::u16string> texts = TextsOf(lines);
    const std::vector<double> set = CTextWidthMeter::Points(texts, family, false, false, size);
    std::vector<double> ratios;
    for (size_t i = 0; i < lines.size(); i++) {
        const double onPage = PixelsToPoints(lines[i].Rect.Width(), resolution);
        if (texts[i].size() >= leastFittingLetters && set[i] > 0 && onPage > 0) {
            ratios.push_back(onPage / set[i]);
        }
    }
    if (ratios.empty()) {
        return 0;
    }
    const double ratio = Median(ratios);
    if (ratio < 1 - widestShrink) {
        return 0;
    }
    const double fitting = CFontSizeMeter::Rounded(size * ratio);
    return fitting < size ? fitting : 0;
}

bool NameHasAny(const std::string& name, std::initializer_list<const char*> parts) {
    for (const char* part : parts) {
        if (name.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The face of lines not of one width: by the feet of their stems, else by
// the widths of their lines.
CFontFamilyFinder::CFace OfPlainLines(const std::vector<CDocLine>& lines, const CPageInk& page, int resolution) {
    const std::optional<double> foot = CFontFamilyFinder::FootOfStems(lines, page);
    if (foot && *foot >= serifFoot) {
        return {TDocFontFamily::Serif};
    }
    if (foot && *foot <= plainFoot) {
        return {TDocFontFamily::Sans};
    }
    // The feet do not tell, or no foot could be measured: the lines' widths
    // tell, when there are letters enough for them to.
    const double lean = SerifWidthLean(lines, resolution);
    if (!foot && (lean == 0 || LetterCount(lines) < leastWidthLetters)) {
        return {TDocFontFamily::Serif, 0, false};
    }
    if (lean == 0) {
        return {TDocFontFamily::Sans};
    }
    return {lean > 0 ? TDocFontFamily::Serif : TDocFontFamily::Sans, 0, true, lean};
}

} // namespace

std::optional<double> CFontFamilyFinder::FootOfStems(const std::vector<CDocLine>& lines, const CPageInk& page) {
    static const std::u16string stemLetters = u"lIinmhr";
    std::vector<double> feet;
    for (const CDocLine& line : lines) {
        for (const CDocWord& word : line.Words) {
            if (!HasOwnLetterBoxes(word)) {
                continue;
            }
            for (size_t c = 0; c < word.Text.size(); c++) {
                if (stemLetters.find(word.Text[c]) == std::u16string::npos) {
                    continue;
                }
                const double share = page.FootShare(word.Chars[c]);
                if (share > 0) {
                    feet.push_back(share);
                }
            }
        }
    }
    if (feet.size() < leastStems) {
        return std::nullopt;
    }
    return Median(feet);
}

double CFontFamilyFinder::FootShare(const CPageRaster& page, const OxObj::CRect& letter) {
    const int height = letter.Height();
    if (height < 8 || letter.Width() < 2) {
        return 0;
    }
    const int left = letter.left - 1;
    const int right = letter.right;
    const int stem = LongestRun(page, left, right, letter.bottom - 1 - height * 3 / 10);
    if (stem == 0) {
        return 0;
    }
    int foot = 0;
    for (int y = letter.bottom - 1; y >= letter.bottom - std::max(2, height / 8); y--) {
        foot = std::max(foot, LongestRun(page, left, right, y));
    }
    return 1.0 * foot / stem;
}

CFontFamilyFinder::CFace CFontFamilyFinder::OfLines(const std::vector<CDocLine>& lines, const CPageInk* page,
                                                    int resolution) {
    if (const double pitch = MonoPitch(lines); pitch > 0 && resolution > 0) {
        return {TDocFontFamily::Mono, CFontSizeMeter::Rounded(PixelsToPoints(pitch / monoPitchShare, resolution))};
    }
    if (page == nullptr) {
        return {TDocFontFamily::Serif};
    }
    CFace face = OfPlainLines(lines, *page, resolution);
    face.Points = FittingPoints(lines, face.Family, resolution);
    return face;
}

void CFontFamilyFinder::GiveUntoldFaces(const std::vector<CDocParagraph*>& paragraphs) {
    double lean = 0;
    for (const CDocParagraph* paragraph : paragraphs) {
        lean += paragraph->FamilyFound ? paragraph->SerifWidthLean : 0;
    }
    for (CDocParagraph* paragraph : paragraphs) {
        if (paragraph->FamilyFound && paragraph->SerifWidthLean != 0) {
            paragraph->Family = lean > 0 ? TDocFontFamily::Serif : TDocFontFamily::Sans;
        }
    }
    size_t letters[3] = {0, 0, 0};
    for (const CDocParagraph* paragraph : paragraphs) {
        if (paragraph->FamilyFound) {
            letters[static_cast<int>(paragraph->Family)] += paragraph->Text().size();
        }
    }
    if (std::all_of(letters, letters + 3, [](size_t count) { return count == 0; })) {
        return;
    }
    const auto family = static_cast<TDocFontFamily>(std::max_element(letters, letters + 3) - letters);
    for (CDocParagraph* paragraph : paragraphs) {
        if (!paragraph->FamilyFound) {
            paragraph->Family = family;
        }
    }
}

TDocFontFamily CFontFamilyFinder::OfName(const std::string& fontName) {
    std::string name;
    for (unsigned char c : fontName) {
        name.push_back(static_cast<char>(std::tolower(c)));
    }
    if (NameHasAny(name, {"mono", "courier", "consol", "menlo", "typewriter", "fixed"})) {
        return TDocFontFamily::Mono;
    }
    if (NameHasAny(name, {"sans", "arial", "helvetica", "verdana", "calibri", "tahoma", "gothic", "futura", "segoe",
                          "frutiger", "myriad", "univers", "gill", "franklin", "trebuchet", "lucida grande"})) {
        return TDocFontFamily::Sans;
    }
    return TDocFontFamily::Serif;
}

} // namespace Engine::Export
