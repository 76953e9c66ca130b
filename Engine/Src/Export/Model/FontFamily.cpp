#include "FontFamily.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>

#include "FontSizeMeter.h"
#include "FontStyle.h"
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
// In a face of one width a narrow letter ("i", "l", "t") takes a cell as wide as a broad one ("m",
// "w"): the pitch beside the narrow letters and that beside the broad ones differ by a few
// hundredths of the pitch. A proportional face of letters of much the same width (a condensed
// sans set justified, whose spaces are stretched) sets the narrow ones close and the broad ones
// far: beyond this share of the pitch between the two, its lines are of no face of one width.
// Each kind counts where this many pairs of letters show it.
constexpr double narrowBroadPitchSpread = 0.2;
constexpr size_t leastPitchesOfKind = 3;
// Nor are a few large words of a proportional face whose letters are mostly of one width (a bold
// condensed title): there too the narrow letters stand closer than the others, by a tenth of the
// pitch and more, where a face of one width gives them the others' cell. The broad letters need
// not show it: such a title may hold one "m" or none, and one narrow letter inside a word (the
// "i" of "begins") shows it twice.
constexpr double narrowPitchSpread = 0.1;
constexpr size_t leastNarrowPitches = 2;
// The share of the words whose letter boxes overlap beyond which the lines are
// not of a face of one width.
constexpr double mostOverlappingWords = 0.25;
// The pitch of a face of one width, as a share of its em (Courier, Courier
// New, Liberation Mono, DejaVu Sans Mono).
constexpr double monoPitchShare = 0.6;
// A foot at least this many times as wide as its stem (the middle of the
// stems') is a serif. A face without serifs measures its feet as wide as its
// stems, at any resolution and blur; a serif's hairline foot scans light and
// the blur that widens a stem widens its foot alike, so on a blurred scan of
// 200 dpi or less the foot shows only a pixel or two past a stem of two to
// four (a third to a half wider), on a sharp one twice as wide and more.
constexpr double serifFoot = 1.3;
// Stems needed before the serifs decide.
constexpr size_t leastStems = 3;
// The thickness of a face's horizontal strokes for its vertical ones (the
// middle of its words'), at or below which it has serifs and at or above
// which it has none: a face with serifs draws hairlines a third to a half as
// thick as its stems, which blur and its serifs' ink lift to 0.45 to 0.62 on
// scans of 200 and 300 dpi, grey or black-and-white, bold or not; a face
// without serifs draws its bars and bowls about as thick as its stems, 0.75
// and more, and in bold, whose stems thicken more than its bars, 0.69 and
// more. Between the two the strokes do not tell.
constexpr double serifContrast = 0.62;
constexpr double sansContrast = 0.69;
// Words whose strokes are measured before they tell the face.
constexpr size_t leastContrastWords = 2;
// The runs of ink across a word's strokes whose mean is taken for the
// strokes' thickness, as shares of the runs from the thinnest: the thinnest
// tenth are the ends of strokes and the specks of the scan, past the middle
// the runs along the strokes and across curves cut at a slant count, which
// are no strokes' thickness. A mean, not one rank: on a black-and-white scan
// every run is a whole number of pixels.
constexpr double thinnestStrokes = 0.1;
constexpr double thickStrokes = 0.5;
// The share of a word box's pixels, from the darkest, taken for the ink's
// grey and, from the lightest, for the paper's; and the darkness of ink, as
// a share of the ink's, from which a pixel is of a stroke.
constexpr double inkRank = 0.01;
constexpr double paperRank = 0.1;
constexpr double strokeDarkness = 0.25;
// The least difference in grey between the ink and the paper of a word
// whose strokes are measured, and the least number of strokes across each
// way.
constexpr int leastInkContrast = 64;
constexpr size_t leastStrokes = 8;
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
// The most the lines' widths may add to it: the heights give a face with
// serifs, whose letters are short for its em, up to a tenth too small, its
// rounding to half points included; a size far larger is read from lines
// whose words the recogniser lost.
constexpr double widestGrowth = 0.12;
// A line set at a size larger than its heights give may run past where the
// paragraph's lines end on the page by this share of its room there: the
// width of a letter's rounding, not that of a word.
constexpr double grownLineSlack = 0.01;
// The lines' words, measured without their spaces (which a justified line
// stretches), take at most this share of their width in the plain face
// without serifs at the size their heights give where the face is condensed:
// a condensed face sets about four fifths as wide, a plain one (its letter
// boxes' ink a few hundredths inside their advances) nine tenths and more.
constexpr double condensedWidthShare = 0.87;
// A heading's few letters tell the share where the body's many do not, and
// a heading is often bold, which sets wider: on a page whose body is set
// condensed, a heading without serifs whose words take less than this share
// of their plain width (a bold condensed one 0.86 to 0.89, a plain bold one
// more than the whole) is condensed too. Letters a line needs for its share.
constexpr double condensedHeadingShare = 0.92;
constexpr size_t leastShareLetters = 10;
// Where the lines set at the size their heights give run past their room on
// the page, the size is taken down by half points until they fit: a line
// longer in the document than on the page breaks a word early and the
// paragraph runs a line longer. Up to this share of the lines (one whose
// words the recogniser misread) may still run over.
constexpr double overrunLineShare = 0.1;
// A paragraph of this many lines and more is set no larger than the size
// whose document lines fit the page's pitch (CFontSizeMeter::WithinPitch);
// two lines of a heading set solid do not tell a body's pitch.
constexpr size_t leastPitchLines = 3;
// A page's running title is set no larger than its body text, with the
// slack of a measure rounded to half points.
constexpr double runningTitleGrowth = 0.1;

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
bool IsNarrowLetter(char16_t code) {
    return code == u'i' || code == u'l' || code == u'j' || code == u't' || code == u'f' || code == u'r';
}

bool IsBroadLetter(char16_t code) { return code == u'm' || code == u'w' || code == u'M' || code == u'W'; }

double MonoPitch(const std::vector<CDocLine>& lines) {
    std::vector<double> pitches;
    std::vector<double> narrowPitches; // beside a narrow letter, with no broad one
    std::vector<double> broadPitches;  // beside a broad letter, with no narrow one
    std::vector<double> plainPitches;  // beside neither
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
                    const double pitch = (right.left + right.right - left.left - left.right) / 2.0;
                    pitches.push_back(pitch);
                    const bool narrow = IsNarrowLetter(word.Text[c - 1]) || IsNarrowLetter(word.Text[c]);
                    const bool broad = IsBroadLetter(word.Text[c - 1]) || IsBroadLetter(word.Text[c]);
                    if (narrow != broad) {
                        (narrow ? narrowPitches : broadPitches).push_back(pitch);
                    } else if (!narrow) {
                        plainPitches.push_back(pitch);
                    }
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
    if (narrowPitches.size() >= leastPitchesOfKind && broadPitches.size() >= leastPitchesOfKind &&
        Median(broadPitches) - Median(narrowPitches) > narrowBroadPitchSpread * pitch) {
        return 0;
    }
    if (narrowPitches.size() >= leastNarrowPitches && plainPitches.size() >= leastPitchesOfKind &&
        Median(plainPitches) - Median(narrowPitches) > narrowPitchSpread * pitch) {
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

// The lines that, set at the size, run past where the lines end on the
// page: from each one's own start to the right edge of the widest of them,
// with the slack of a letter's rounding.
size_t LinesOver(const std::vector<CDocLine>& lines, const std::vector<std::u16string>& texts, TDocFontFamily family,
                 double size, int resolution) {
    int right = 0;
    for (const CDocLine& line : lines) {
        right = std::max(right, line.Rect.right);
    }
    const std::vector<double> set = CTextWidthMeter::Points(texts, family, false, false, size);
    size_t over = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        const double room = PixelsToPoints(right - lines[i].Rect.left, resolution);
        over += set[i] > room * (1 + grownLineSlack) ? 1 : 0;
    }
    return over;
}

bool LinesFit(const std::vector<CDocLine>& lines, const std::vector<std::u16string>& texts, TDocFontFamily family,
              double size, int resolution) {
    return LinesOver(lines, texts, family, size, resolution) == 0;
}

// The size, from the given one down by half points to no less than the
// smallest, at which the lines fit their room on the page but for a few;
// the given size where none does.
double FitDown(const std::vector<CDocLine>& lines, const std::vector<std::u16string>& texts, TDocFontFamily family,
               double size, double smallest, int resolution) {
    const auto fits = [&](double points) {
        return static_cast<double>(LinesOver(lines, texts, family, points, resolution)) <=
               overrunLineShare * static_cast<double>(lines.size());
    };
    for (double points = size; points >= smallest; points -= 0.5) {
        if (fits(points)) {
            return points;
        }
    }
    return size;
}

// The width the lines' words take on the page, spaces left out, for their
// width in the plain face without serifs at the size their heights give; 0
// where they have too few letters to tell. Words in bold or italic type do
// not tell.
double SansWidthShareOf(const std::vector<CDocLine>& lines, int resolution, size_t& letters) {
    const double size = CFontSizeMeter::PointsOfLines(lines, resolution);
    letters = 0;
    if (size <= 0) {
        return 0;
    }
    std::vector<std::u16string> words;
    double onPage = 0;
    for (const CDocLine& line : lines) {
        for (const CDocWord& word : line.Words) {
            if (!word.Bold && !word.Italic && !word.Text.empty() && !word.Rect.IsEmpty()) {
                words.push_back(word.Text);
                onPage += PixelsToPoints(word.Rect.Width(), resolution);
                letters += word.Text.size();
            }
        }
    }
    if (letters < leastShareLetters) {
        return 0;
    }
    double set = 0;
    for (const double points : CTextWidthMeter::Points(words, TDocFontFamily::Sans, false, false, size)) {
        set += points;
    }
    return set > 0 ? onPage / set : 0;
}

// The lines' pitch in points, from the first line's middle to the last's;
// 0 for a single line.
double PitchPoints(const std::vector<CDocLine>& lines, int resolution) {
    if (lines.size() < 2) {
        return 0;
    }
    const OxObj::CRect& first = lines.front().Rect;
    const OxObj::CRect& last = lines.back().Rect;
    const double span = (last.top + last.bottom - first.top - first.bottom) / 2.0;
    return PixelsToPoints(span / static_cast<double>(lines.size() - 1), resolution);
}

bool AnyStyled(const CDocLine& line) {
    return std::any_of(line.Words.begin(), line.Words.end(),
                       [](const CDocWord& word) { return word.Bold || word.Italic; });
}

// The size at which the lines, set in the family, take the widths they take
// on the page, where that differs from size (the one their letters' heights
// give); 0 where it does not or the lines have too few letters to tell. On a blurred
// scan the letters' boxes and ink stand taller than the letters by a good
// part of a pixel of the scan, enough for its lines to run over their width
// in the document, one word to the next line in each. A face with serifs has
// letters short for its size, which its heights read small: its lines would
// take fewer words' room than on the page and break elsewhere. A larger size
// is taken only as far as every line still fits where the page ended the
// lines and the lines stay within the page's pitch. Lines in bold or italic
// type do not tell: they are measured in the plain face.
double WidthFittingPoints(const std::vector<CDocLine>& lines, TDocFontFamily family, double size, int resolution) {
    if (LetterCount(lines) < leastWidthLetters) {
        return 0;
    }
    const std::vector<std::u16string> texts = TextsOf(lines);
    const std::vector<double> set = CTextWidthMeter::Points(texts, family, false, false, size);
    std::vector<double> ratios;
    for (size_t i = 0; i < lines.size(); i++) {
        const double onPage = PixelsToPoints(lines[i].Rect.Width(), resolution);
        if (texts[i].size() >= leastFittingLetters && set[i] > 0 && onPage > 0 && !AnyStyled(lines[i])) {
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
    const double smallest = std::ceil(size * (1 - widestShrink) * 2) / 2;
    double fitting = CFontSizeMeter::Rounded(size * ratio);
    if (fitting < size) {
        return FitDown(lines, texts, family, fitting, smallest, resolution);
    }
    fitting = std::min(fitting, std::floor(size * (1 + widestGrowth) * 2) / 2);
    if (const double pitch = PitchPoints(lines, resolution); pitch > 0) {
        fitting = std::min(fitting, std::floor(pitch / CFontSizeMeter::documentLineShare * 2) / 2);
    }
    for (; fitting > size; fitting -= 0.5) {
        if (LinesFit(lines, texts, family, fitting, resolution)) {
            return fitting;
        }
    }
    const double fitted = FitDown(lines, texts, family, size, smallest, resolution);
    return fitted < size ? fitted : 0;
}

// The size the lines are set at where it differs from the size their
// letters' heights give (0 where it does not): the size their widths take
// (WidthFittingPoints), no larger than the page's pitch allows.
double FittingPoints(const std::vector<CDocLine>& lines, TDocFontFamily family, int resolution) {
    const double size = CFontSizeMeter::PointsOfLines(lines, resolution);
    if (size <= 0) {
        return 0;
    }
    const double widths = WidthFittingPoints(lines, family, size, resolution);
    double fitting = widths > 0 ? widths : size;
    if (lines.size() >= leastPitchLines) {
        fitting = CFontSizeMeter::WithinPitch(fitting, PitchPoints(lines, resolution));
    }
    return fitting != size ? fitting : 0;
}

bool NameHasAny(const std::string& name, std::initializer_list<const char*> parts) {
    for (const char* part : parts) {
        if (name.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The thickness of the lines' horizontal strokes for their vertical ones:
// the middle of their words' (of those long enough to measure); nothing when
// too few words show their strokes.
std::optional<double> StrokeContrastOfLines(const std::vector<CDocLine>& lines, const CPageInk& page) {
    std::vector<double> contrasts;
    for (const CDocLine& line : lines) {
        for (const CDocWord& word : line.Words) {
            if (CFontStyleFinder::Measurable(word)) {
                if (const double contrast = page.StrokeContrast(word.Rect); contrast > 0) {
                    contrasts.push_back(contrast);
                }
            }
        }
    }
    if (contrasts.size() < leastContrastWords) {
        return std::nullopt;
    }
    return Median(contrasts);
}

// The face of lines not of one width: by the feet of their stems, else by
// the widths of their lines where they are long enough, else by the
// thickness of their strokes.
CFontFamilyFinder::CFace OfPlainLines(const std::vector<CDocLine>& lines, const CPageInk& page, int resolution) {
    const std::optional<double> foot = CFontFamilyFinder::FootOfStems(lines, page);
    if (foot) {
        return {*foot >= serifFoot ? TDocFontFamily::Serif : TDocFontFamily::Sans};
    }
    // No foot could be measured: the lines' widths tell, when there are
    // letters enough for them to.
    const double lean = SerifWidthLean(lines, resolution);
    if (lean != 0 && LetterCount(lines) >= leastWidthLetters) {
        return {lean > 0 ? TDocFontFamily::Serif : TDocFontFamily::Sans, 0, true, lean};
    }
    // A line of a few words (a running head, a byline): its strokes tell
    // where they are clearly of one face or the other.
    if (const std::optional<double> contrast = StrokeContrastOfLines(lines, page)) {
        if (*contrast <= serifContrast) {
            return {TDocFontFamily::Serif};
        }
        if (*contrast >= sansContrast) {
            return {TDocFontFamily::Sans};
        }
    }
    return {TDocFontFamily::Serif, 0, false};
}

// The face without serifs a paragraph set in the family takes: its own where
// it is condensed.
TDocFontFamily WithoutSerifs(TDocFontFamily family) {
    return family == TDocFontFamily::Narrow ? TDocFontFamily::Narrow : TDocFontFamily::Sans;
}

// The face most letters of the paragraphs that tell theirs are in; nothing
// when none tells.
std::optional<TDocFontFamily> MostLettersFace(const std::vector<CDocParagraph*>& paragraphs) {
    size_t letters[docFontFamilies] = {};
    for (const CDocParagraph* paragraph : paragraphs) {
        if (paragraph->FamilyFound) {
            letters[static_cast<int>(paragraph->Family)] += paragraph->Text().size();
        }
    }
    if (std::all_of(letters, letters + docFontFamilies, [](size_t count) { return count == 0; })) {
        return std::nullopt;
    }
    return static_cast<TDocFontFamily>(std::max_element(letters, letters + docFontFamilies) - letters);
}

// The size most of the paragraphs' letters are set in (their median).
double BodySize(const std::vector<CDocParagraph*>& paragraphs) {
    std::vector<std::pair<double, size_t>> sizes;
    size_t letters = 0;
    for (const CDocParagraph* paragraph : paragraphs) {
        sizes.emplace_back(paragraph->FontSize, paragraph->Text().size());
        letters += sizes.back().second;
    }
    std::sort(sizes.begin(), sizes.end());
    size_t passed = 0;
    for (const auto& [size, count] : sizes) {
        passed += count;
        if (passed * 2 >= letters) {
            return size;
        }
    }
    return 0;
}

// Whether the paragraph of one line stands level with the line: they share
// half the height of the lower of the two.
bool LevelWith(const CDocParagraph& paragraph, const OxObj::CRect& line) {
    const OxObj::CRect& rect = paragraph.Rect;
    const int shared = std::min(rect.bottom, line.bottom) - std::max(rect.top, line.top);
    return shared * 2 >= std::min(rect.Height(), line.Height());
}

// The page's running titles: its paragraphs of one line, not larger than its
// body text, level with its topmost line of text or its bottommost (a head,
// a foot, a page number beside either).
std::vector<CDocParagraph*> RunningTitles(const std::vector<CDocParagraph*>& paragraphs) {
    const double bodySize = BodySize(paragraphs);
    auto isTitleLine = [bodySize](const CDocParagraph* paragraph) {
        return paragraph->Lines.size() == 1 && !paragraph->Rect.IsEmpty() &&
               paragraph->FontSize <= bodySize * (1 + runningTitleGrowth);
    };
    const CDocParagraph* top = nullptr;
    const CDocParagraph* bottom = nullptr;
    for (const CDocParagraph* paragraph : paragraphs) {
        if (paragraph->Rect.IsEmpty()) {
            continue;
        }
        top = top == nullptr || paragraph->Rect.top < top->Rect.top ? paragraph : top;
        bottom = bottom == nullptr || paragraph->Rect.bottom > bottom->Rect.bottom ? paragraph : bottom;
    }
    std::vector<CDocParagraph*> titles;
    for (CDocParagraph* paragraph : paragraphs) {
        if (!isTitleLine(paragraph)) {
            continue;
        }
        for (const CDocParagraph* end : {top, bottom}) {
            if (end != nullptr && isTitleLine(end) && LevelWith(*paragraph, end->Rect)) {
                titles.push_back(paragraph);
                break;
            }
        }
    }
    return titles;
}

} // namespace

std::optional<double> CFontFamilyFinder::FootOfStems(const std::vector<CDocLine>& lines, const CPageInk& page) {
    // Capitals too whose stems alone reach the base line: a running head or
    // a heading in capitals has few small letters, if any.
    static const std::u16string stemLetters = u"linmhrHIFPT";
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

double CFontFamilyFinder::StrokeContrast(const CPageRaster& page, const OxObj::CRect& word) {
    OxObj::CRect rect = word;
    rect.Intersect(rect, OxObj::CRect(0, 0, page.Width(), page.Height()));
    if (rect.IsEmpty()) {
        return 0;
    }
    const int width = rect.Width();
    const int height = rect.Height();
    std::vector<unsigned char> greys(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = rect.top; y < rect.bottom; y++) {
        page.GreyRow(y, rect.left, width,
                     greys.data() + static_cast<size_t>(y - rect.top) * static_cast<size_t>(width));
    }
    std::array<size_t, 256> counts{}; // of the pixels of each grey
    for (const unsigned char grey : greys) {
        counts[grey]++;
    }
    // The ink's grey and the paper's, from the word's own pixels: a scan's
    // paper need not be white, nor its ink black.
    const auto rank = [&counts, &greys](double share) {
        const auto place = static_cast<size_t>(share * static_cast<double>(greys.size() - 1));
        size_t passed = 0;
        int grey = 0;
        while (passed + counts[static_cast<size_t>(grey)] <= place) {
            passed += counts[static_cast<size_t>(grey++)];
        }
        return grey;
    };
    const int ink = rank(inkRank);
    const int paper = rank(1 - paperRank);
    if (paper - ink < leastInkContrast) {
        return 0;
    }
    std::array<double, 256> darknessOf{}; // of each grey, as a share of the ink's
    for (int grey = 0; grey < 256; grey++) {
        darknessOf[static_cast<size_t>(grey)] = std::clamp(static_cast<double>(paper - grey) / (paper - ink), 0.0, 1.0);
    }
    // The ink across each run of stroke pixels along a row (across a stem)
    // and along a column (across a bar, a bowl's top, a serif).
    const auto runs = [&](int count, int length, auto at) {
        std::vector<double> inks;
        for (int i = 0; i < count; i++) {
            double run = 0;
            for (int j = 0; j <= length; j++) {
                const double dark = j < length ? darknessOf[greys[at(i, j)]] : 0;
                if (dark > strokeDarkness) {
                    run += dark;
                } else if (run > 0) {
                    inks.push_back(run);
                    run = 0;
                }
            }
        }
        return inks;
    };
    const auto w = static_cast<size_t>(width);
    std::vector<double> across =
            runs(height, width, [w](int y, int x) { return static_cast<size_t>(y) * w + static_cast<size_t>(x); });
    std::vector<double> down =
            runs(width, height, [w](int x, int y) { return static_cast<size_t>(y) * w + static_cast<size_t>(x); });
    if (across.size() < leastStrokes || down.size() < leastStrokes) {
        return 0;
    }
    const auto thickness = [](std::vector<double>& inks) {
        std::sort(inks.begin(), inks.end());
        const auto from = static_cast<size_t>(thinnestStrokes * static_cast<double>(inks.size()));
        const auto to = std::max(from + 1, static_cast<size_t>(thickStrokes * static_cast<double>(inks.size())));
        double sum = 0;
        for (size_t i = from; i < to; i++) {
            sum += inks[i];
        }
        return sum / static_cast<double>(to - from);
    };
    const double stems = thickness(across);
    return stems > 0 ? thickness(down) / stems : 0;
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
    if (face.Family == TDocFontFamily::Sans) {
        // Lines of many letters far narrower than the plain face are condensed.
        size_t letters = 0;
        face.SansWidthShare = SansWidthShareOf(lines, resolution, letters);
        if (letters >= leastWidthLetters && face.SansWidthShare > 0 && face.SansWidthShare < condensedWidthShare) {
            face.Family = TDocFontFamily::Narrow;
        }
    }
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
            paragraph->Family = lean > 0 ? TDocFontFamily::Serif : WithoutSerifs(paragraph->Family);
        }
    }
    // Where most of the letters without serifs are condensed, the headings
    // without serifs narrow enough are condensed too.
    size_t letters[docFontFamilies] = {};
    for (const CDocParagraph* paragraph : paragraphs) {
        letters[static_cast<int>(paragraph->Family)] += paragraph->Text().size();
    }
    if (letters[static_cast<int>(TDocFontFamily::Narrow)] > letters[static_cast<int>(TDocFontFamily::Sans)]) {
        for (CDocParagraph* paragraph : paragraphs) {
            if (paragraph->Family == TDocFontFamily::Sans && paragraph->SansWidthShare > 0 &&
                paragraph->SansWidthShare < condensedHeadingShare) {
                paragraph->Family = TDocFontFamily::Narrow;
            }
        }
    }
    // A page's running titles are set in a face of their own, often not the
    // body's: one too short to tell takes the face the others tell.
    std::vector<CDocParagraph*> untold;
    const std::vector<CDocParagraph*> titles = RunningTitles(paragraphs);
    const std::optional<TDocFontFamily> titlesFace = MostLettersFace(titles);
    for (CDocParagraph* paragraph : paragraphs) {
        const bool title = std::find(titles.begin(), titles.end(), paragraph) != titles.end();
        if (!paragraph->FamilyFound && title && titlesFace) {
            paragraph->Family = *titlesFace;
        } else if (!paragraph->FamilyFound) {
            untold.push_back(paragraph);
        }
    }
    if (const std::optional<TDocFontFamily> family = MostLettersFace(paragraphs)) {
        for (CDocParagraph* paragraph : untold) {
            paragraph->Family = *family;
        }
    }
}

void CFontFamilyFinder::GiveTableFaces(const std::vector<CDocParagraph*>& cells) {
    double lean = 0;
    for (const CDocParagraph* cell : cells) {
        lean += cell->FamilyFound ? cell->SerifWidthLean : 0;
    }
    for (CDocParagraph* cell : cells) {
        if (lean != 0 && cell->FamilyFound && cell->SerifWidthLean != 0) {
            cell->Family = lean > 0 ? TDocFontFamily::Serif : WithoutSerifs(cell->Family);
        }
    }
    if (const std::optional<TDocFontFamily> family = MostLettersFace(cells)) {
        for (CDocParagraph* cell : cells) {
            if (!cell->FamilyFound) {
                cell->Family = *family;
            }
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
    if (NameHasAny(name, {"narrow"}) && !NameHasAny(name, {"serif", "roman", "times"})) {
        return TDocFontFamily::Narrow;
    }
    if (NameHasAny(name, {"sans", "arial", "helvetica", "verdana", "calibri", "tahoma", "gothic", "futura", "segoe",
                          "frutiger", "myriad", "univers", "gill", "franklin", "trebuchet", "lucida grande"})) {
        return TDocFontFamily::Sans;
    }
    return TDocFontFamily::Serif;
}

} // namespace Engine::Export
