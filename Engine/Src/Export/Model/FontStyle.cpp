#include "FontStyle.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "FontSizeMeter.h"

namespace Engine::Export {

namespace {

// A word's stroke share this many times the page's middle one is bold: a
// bold face's stems are about one and a half to two times its regular face's.
constexpr double boldStrokeRatio = 1.3;
// A word whose share stays below this many times its face's middle one
// measures plainly regular; between it and the bold ratio its weight does
// not tell and it takes its paragraph's.
constexpr double plainStrokeRatio = 1.15;
// How heavy each face's regular strokes measure for its em, by family (with
// serifs, without, of one width, condensed without serifs): plain side notes,
// captions and running titles without serifs measured 1.1 to 1.35 times the
// serif body beside them; a condensed face draws the same even strokes.
constexpr double faceStrokes[] = {1.0, 1.25, 1.0, 1.25};
static_assert(std::size(faceStrokes) == docFontFamilies);
// A word in capitals draws its stems to the height of a capital, where small letters draw them to
// the x-height with more of their ink in curves and stroke ends: for the same face and em its strokes
// measure about a seventh heavier (a plain running head in capitals without serifs measured 1.1 to
// 1.2 times the small letters beside it in its face), and it is weighed as that much lighter.
constexpr double capitalsStrokes = 1.15;
// The running text of a face is set no larger than the page's body, with the
// slack of a size rounded to half points.
constexpr double runningTextGrowth = 0.1;
// Words measured on the page before the middle share means anything.
constexpr size_t leastMeasuredWords = 6;
// Words of a paragraph measured before their middle share decides its weight.
constexpr size_t leastParagraphWords = 3;
// A word of a paragraph of regular weight is bold only when its share strays
// from the page's middle one by this many times the shares' middle stray too:
// on a blurred scan words whose letters run together measure heavier by
// chance, a half and more on a few of them.
constexpr double boldStrays = 6;
// Words of fewer characters are too short to measure.
constexpr size_t leastMeasuredLetters = 3;
// The slants looked at (shift per pixel up): upright, leaning back a little,
// and the lean of oblique and italic faces (about 8 to 17 degrees).
constexpr double slants[] = {-0.1, 0.0, 0.1, 0.2, 0.3};
// A word whose ink stands most upright sheared back by at least this slant leans.
constexpr double italicSlant = 0.15;
// A leaning word among words that stand upright is italic only when sheared
// back its columns are this share more uneven than as it stands: the words of
// italic bylines, captions and names on blurred scans of 200 and 300 dpi
// measured 0.17 to 0.2 more, upright words whose "W", "w" or "y" alone leans
// ("Week", "every", "were") up to 0.06, and "Was" under a large "W" 0.13.
constexpr double clearLeanGain = 0.15;

// The stroke shares that weigh words: the middle one (regular weight) and
// the share from which a word of a regular paragraph is bold.
struct CWeights {
    double Middle;
    double Bold;
};

CWeights WeightsOf(const std::vector<double>& shares) {
    const double middle = Median(shares);
    std::vector<double> strays;
    for (double share : shares) {
        strays.push_back(std::abs(share - middle));
    }
    return {middle, std::max(boldStrokeRatio * middle, middle + boldStrays * Median(strays))};
}

// Latin capitals and small letters, of ASCII and Latin-1 (the multiplication and division signs aside).
bool IsCapitalLetter(char16_t code) {
    return (code >= u'A' && code <= u'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7);
}
bool IsSmallLetter(char16_t code) {
    return (code >= u'a' && code <= u'z') || (code >= 0xDF && code <= 0xFF && code != 0xF7);
}

// Whether the word is set in capitals: two capitals at least and no small letter.
bool InCapitals(const CDocWord& word) {
    return std::none_of(word.Text.begin(), word.Text.end(), IsSmallLetter) &&
           std::count_if(word.Text.begin(), word.Text.end(), IsCapitalLetter) >= 2;
}

OxObj::CRect InsidePage(const OxObj::CRect& word, const CPageRaster& page) {
    OxObj::CRect rect = word;
    rect.Intersect(rect, OxObj::CRect(0, 0, page.Width(), page.Height()));
    return rect;
}


// The measured words nearest before and after word i in its group
// (`groupOf` each word's: its paragraph, its line); words.size() where there
// is none.
std::pair<size_t, size_t> MeasuredBeside(const std::vector<bool>& measured, const std::vector<size_t>& groupOf,
                                         size_t i) {
    const size_t none = measured.size();
    std::pair<size_t, size_t> beside = {none, none};
    for (size_t j = i; j-- > 0 && groupOf[j] == groupOf[i];) {
        if (measured[j]) {
            beside.first = j;
            break;
        }
    }
    for (size_t j = i + 1; j < measured.size() && groupOf[j] == groupOf[i]; j++) {
        if (measured[j]) {
            beside.second = j;
            break;
        }
    }
    return beside;
}

// The style of words too short to measure from the words beside them in
// their paragraph (`paragraphOf` each word's): the "A" opening a bold title
// takes the title's bold, not the weight of the running head above it.
void StyleShortWords(std::vector<CDocWord*>& words, const std::vector<bool>& measured,
                     const std::vector<size_t>& paragraphOf) {
    for (size_t i = 0; i < words.size(); i++) {
        if (measured[i]) {
            continue;
        }
        const auto [first, second] = MeasuredBeside(measured, paragraphOf, i);
        const CDocWord* before = first < words.size() ? words[first] : nullptr;
        const CDocWord* after = second < words.size() ? words[second] : nullptr;
        if (before != nullptr && after != nullptr) {
            words[i]->Bold = before->Bold && after->Bold;
            words[i]->Italic = before->Italic && after->Italic;
        } else if (before != nullptr || after != nullptr) {
            const CDocWord* beside = before != nullptr ? before : after;
            words[i]->Bold = beside->Bold;
            words[i]->Italic = beside->Italic;
        }
    }
}

// Which measured words lean (are italic), from their slants on the page.
// A word leaning less than an italic face but more than an upright one does
// not tell its own lean (on a blurred or thresholded scan a word of an italic
// caption measures so now and then): it takes the lean of most of its
// paragraph's words that tell theirs. A word leaning among words of its
// paragraph that stand upright is italic where it leans clearly, or where
// the measured word next to it on its line does (a line of authors' names in
// italic under a title).
std::vector<bool> ItalicWords(const std::vector<CDocWord*>& words, const std::vector<bool>& measured,
                              const std::vector<size_t>& paragraphOf, const std::vector<size_t>& lineOf,
                              size_t paragraphs, const CPageInk& page) {
    std::vector<double> slantOf(words.size(), 0);
    std::vector<int> italicLean(paragraphs, 0); // words leaning, less those upright
    std::vector<bool> clearlyLeaning(words.size(), false);
    for (size_t i = 0; i < words.size(); i++) {
        if (measured[i]) {
            slantOf[i] = page.Slant(words[i]->Rect);
            italicLean[paragraphOf[i]] += slantOf[i] >= italicSlant ? 1 : slantOf[i] <= 0 ? -1 : 0;
            clearlyLeaning[i] = slantOf[i] >= italicSlant && page.LeanGain(words[i]->Rect) >= clearLeanGain;
        }
    }
    std::vector<bool> italic(words.size(), false);
    for (size_t i = 0; i < words.size(); i++) {
        if (!measured[i]) {
            continue;
        }
        if (slantOf[i] > 0 && slantOf[i] < italicSlant) {
            italic[i] = italicLean[paragraphOf[i]] > 0;
        } else if (slantOf[i] >= italicSlant) {
            const auto [before, after] = MeasuredBeside(measured, lineOf, i);
            const bool amongLeaning = italicLean[paragraphOf[i]] - 1 > 0; // its paragraph's other words
            italic[i] = amongLeaning || clearlyLeaning[i] || (before < words.size() && clearlyLeaning[before]) ||
                        (after < words.size() && clearlyLeaning[after]);
        }
    }
    return italic;
}

// The dark pixels inside a word's box, read once, sheared back by slants:
// where the word's stems stand upright its columns of ink are the most
// uneven (the stems pile up in few columns).
class CWordShear {
public:
    CWordShear(const OxObj::CRect& word, const CPageRaster& page) : rect(InsidePage(word, page)) {
        std::vector<unsigned char> greys(static_cast<size_t>(std::max(rect.Width(), 0)));
        for (int y = rect.top; y < rect.bottom; y++) {
            page.GreyRow(y, rect.left, rect.Width(), greys.data());
            for (int i = 0; i < rect.Width(); i++) {
                if (greys[static_cast<size_t>(i)] < 128) {
                    ink.push_back({i, rect.bottom - 1 - y});
                }
            }
        }
    }

    // The sum of the squared counts of the columns of ink with every row
    // shifted back by the slant (shift per pixel up) times its height above
    // the bottom row; 0 when the box shows no ink.
    double Unevenness(double slant) const {
        if (ink.empty()) {
            return 0;
        }
        const int reach = static_cast<int>(std::ceil(std::abs(slant) * rect.Height()));
        std::vector<long> columns(static_cast<size_t>(rect.Width() + 2 * reach + 1), 0);
        // The shift of each row, rounded once for the row, not for each of its dots.
        std::vector<long> shifts(static_cast<size_t>(rect.Height()));
        for (size_t above = 0; above < shifts.size(); above++) {
            shifts[above] = std::lround(slant * static_cast<int>(above)) - reach;
        }
        for (const CInk& dot : ink) {
            columns[static_cast<size_t>(dot.x - shifts[static_cast<size_t>(dot.above)])]++;
        }
        double score = 0;
        for (long count : columns) {
            score += static_cast<double>(count) * count;
        }
        return score;
    }

private:
    // A dark pixel's column and its height above the bottom row.
    struct CInk {
        int x;
        int above;
    };
    OxObj::CRect rect;
    std::vector<CInk> ink;
};

} // namespace

bool CFontStyleFinder::Measurable(const CDocWord& word) {
    return word.Text.size() >= leastMeasuredLetters && !word.Rect.IsEmpty();
}

double CFontStyleFinder::StrokeShare(const CDocWord& word, const CPageInk& page, double emPixels) {
    return emPixels > 0 ? page.StrokeWidth(word.Rect) / emPixels : 0;
}

double CFontStyleFinder::StrokeWidth(const OxObj::CRect& word, const CPageRaster& page) {
    const OxObj::CRect rect = InsidePage(word, page);
    if (rect.IsEmpty()) {
        return 0;
    }
    long ink = 0;
    long edges = 0;
    // Each pixel is read once: the darkness of a row and of the row below it,
    // one pixel past the right side.
    const int width = rect.Width();
    std::vector<unsigned char> row(static_cast<size_t>(width) + 1), below(static_cast<size_t>(width) + 1);
    const auto read = [&](int y, std::vector<unsigned char>& into) {
        page.GreyRow(y, rect.left, width + 1, into.data());
        for (unsigned char& pixel : into) {
            pixel = pixel < 128 ? 1 : 0;
        }
    };
    read(rect.top, row);
    for (int y = rect.top; y < rect.bottom; y++) {
        read(y + 1, below);
        // Pixels are 0 or 1: a pixel and its neighbour differ where their sum of
        // a bit each is odd.
        const unsigned char* here = row.data();
        const unsigned char* next = below.data();
        int rowInk = 0;
        int rowEdges = 0;
        for (int i = 0; i < width; i++) {
            rowInk += here[i];
            // Edges to the right and below.
            rowEdges += (here[i] ^ here[i + 1]) + (here[i] ^ next[i]);
        }
        // The rectangle's own left and top sides count where ink meets them.
        ink += rowInk;
        edges += rowEdges + here[0] + (y == rect.top ? rowInk : 0);
        row.swap(below);
    }
    return edges > 0 ? 2.0 * ink / edges : 0;
}

double CFontStyleFinder::Slant(const OxObj::CRect& word, const CPageRaster& page) {
    if (InsidePage(word, page).IsEmpty()) {
        return 0;
    }
    const CWordShear shear(word, page);
    double bestSlant = 0;
    double bestScore = -1;
    for (double slant : slants) {
        const double score = shear.Unevenness(slant);
        if (score > bestScore) {
            bestScore = score;
            bestSlant = slant;
        }
    }
    return bestSlant;
}

double CFontStyleFinder::LeanGain(const OxObj::CRect& word, const CPageRaster& page, double slant) {
    const CWordShear shear(word, page);
    const double upright = shear.Unevenness(0);
    return upright > 0 ? shear.Unevenness(slant) / upright - 1 : 0;
}

void CFontStyleFinder::MeasureLean(const OxObj::CRect& word, const CPageInk& page) {
    if (page.Slant(word) >= italicSlant) {
        page.LeanGain(word);
    }
}

void CFontStyleFinder::MarkWords(const std::vector<CDocParagraph*>& paragraphs, const CPageInk& page, int resolution,
                                 const std::vector<int>& tableOf) {
    std::vector<CDocWord*> words;
    std::vector<size_t> paragraphOf; // of each word
    std::vector<size_t> lineOf;      // of each word, counted over the paragraphs
    std::vector<double> shares;
    std::vector<bool> measured;
    std::vector<double> measuredShares;
    size_t lines = 0;
    for (size_t p = 0; p < paragraphs.size(); p++) {
        CDocParagraph* paragraph = paragraphs[p];
        const double em = paragraph->FontSize * resolution / 72.0;
        for (CDocLine& line : paragraph->Lines) {
            lines++;
            for (CDocWord& word : line.Words) {
                const bool measurable = Measurable(word);
                const double share =
                        measurable ? StrokeShare(word, page, em) / (InCapitals(word) ? capitalsStrokes : 1.0) : 0;
                words.push_back(&word);
                paragraphOf.push_back(p);
                lineOf.push_back(lines);
                shares.push_back(share);
                measured.push_back(measurable && share > 0);
                if (measured.back()) {
                    measuredShares.push_back(share);
                }
            }
        }
    }
    if (measuredShares.size() < leastMeasuredWords) {
        return;
    }
    // The running text of a face (its paragraphs of two lines and more, in
    // no larger type than the page's body) weighs the paragraphs in that face
    // where the page holds enough of it: a face without serifs draws even
    // strokes, heavier for its em than a face with serifs whose hair lines
    // thin the mean, and a plain side note in it measures a quarter heavier
    // than the body beside it. A face without running text of its own weighs
    // against the page's middle, as much heavier or lighter as the faces
    // draw their strokes.
    std::vector<double> sizes;
    std::vector<size_t> familyWords(std::size(faceStrokes), 0);
    for (size_t i = 0; i < words.size(); i++) {
        if (measured[i]) {
            sizes.push_back(paragraphs[paragraphOf[i]]->FontSize);
            familyWords[static_cast<size_t>(paragraphs[paragraphOf[i]]->Family)]++;
        }
    }
    const double bodySize = Median(sizes);
    std::vector<std::vector<double>> runningShares(std::size(faceStrokes));
    for (size_t i = 0; i < words.size(); i++) {
        const CDocParagraph& paragraph = *paragraphs[paragraphOf[i]];
        if (measured[i] && paragraph.Lines.size() > 1 && paragraph.FontSize <= bodySize * (1 + runningTextGrowth)) {
            runningShares[static_cast<size_t>(paragraph.Family)].push_back(shares[i]);
        }
    }
    const CWeights pageWeights = WeightsOf(measuredShares);
    const double pageStrokes =
            faceStrokes[std::max_element(familyWords.begin(), familyWords.end()) - familyWords.begin()];
    std::vector<CWeights> faceWeights;
    for (size_t f = 0; f < std::size(faceStrokes); f++) {
        const double scale = faceStrokes[f] / pageStrokes;
        faceWeights.push_back(runningShares[f].size() >= leastMeasuredWords
                                      ? WeightsOf(runningShares[f])
                                      : CWeights{pageWeights.Middle * scale, pageWeights.Bold * scale});
    }
    std::vector<CWeights> weights;
    std::vector<double> middles; // the middle share each paragraph's words are plainly heavier than when bold
    for (const CDocParagraph* paragraph : paragraphs) {
        weights.push_back(faceWeights[static_cast<size_t>(paragraph->Family)]);
        middles.push_back(pageWeights.Middle);
    }
    // A table's cells weigh against the table's own words.
    const auto tableAt = [&](size_t p) { return p < tableOf.size() ? tableOf[p] : -1; };
    std::map<int, std::vector<double>> tableShares;
    for (size_t i = 0; i < words.size(); i++) {
        if (measured[i] && tableAt(paragraphOf[i]) >= 0) {
            tableShares[tableAt(paragraphOf[i])].push_back(shares[i]);
        }
    }
    for (size_t p = 0; p < paragraphs.size(); p++) {
        const auto table = tableShares.find(tableAt(p));
        if (table != tableShares.end() && table->second.size() >= leastMeasuredWords) {
            weights[p] = WeightsOf(table->second);
            middles[p] = weights[p].Middle;
        }
    }
    // A paragraph is bold when most of its words stand well above the page's
    // middle weight and clearly above its face's. A word of a bold paragraph
    // is bold unless it measures plainly regular (on a thresholded scan a
    // word of a bold masthead measures a little lighter than its neighbours
    // now and then); a word of a regular paragraph is bold only when it
    // stands out beyond its face's strays.
    std::vector<std::vector<double>> paragraphShares(paragraphs.size());
    for (size_t i = 0; i < words.size(); i++) {
        if (measured[i]) {
            paragraphShares[paragraphOf[i]].push_back(shares[i]);
        }
    }
    // So is a paragraph none of whose words measures plainly regular and a
    // third of whose words measure bold: on a thresholded scan a bold title's
    // strokes come out thinner, and its words with the fewest stems (a short
    // "t", no ascender) measure between the weights.
    std::vector<bool> boldParagraph;
    for (size_t p = 0; p < paragraphs.size(); p++) {
        const std::vector<double>& each = paragraphShares[p];
        const auto plain = std::count_if(each.begin(), each.end(),
                                         [&](double share) { return share < plainStrokeRatio * weights[p].Middle; });
        const auto heavy =
                std::count_if(each.begin(), each.end(), [&](double share) { return share >= weights[p].Bold; });
        boldParagraph.push_back(each.size() >= leastParagraphWords &&
                                ((Median(each) >= boldStrokeRatio * middles[p] &&
                                  Median(each) >= plainStrokeRatio * weights[p].Middle) ||
                                 (plain == 0 && 3 * heavy >= static_cast<std::ptrdiff_t>(each.size()))));
    }
    // A word of a bold paragraph is plain where it measures plainly regular
    // for its face. One of a bold paragraph in type no smaller than the
    // page's body (a title, a pull quote) is plain only where it measures
    // plainly lighter than its paragraph's own words too: a title's words of
    // one weight, some of whose few stems a thresholded scan thins more than
    // others', keep the one weight. Smaller type measures heavier for its em
    // on a scan (the blur widens every stroke by the same pixels), so that a
    // plain footer's words stray up to the bold mark: there a word that
    // measures plainly regular keeps its paragraph plain.
    std::vector<double> boldFrom;
    for (size_t p = 0; p < paragraphs.size(); p++) {
        const double plain = plainStrokeRatio * weights[p].Middle;
        const bool display = paragraphs[p]->FontSize >= bodySize;
        boldFrom.push_back(!boldParagraph[p] ? weights[p].Bold
                           : display         ? std::min(plain, Median(paragraphShares[p]) / plainStrokeRatio)
                                             : plain);
    }
    const std::vector<bool> italic = ItalicWords(words, measured, paragraphOf, lineOf, paragraphs.size(), page);
    for (size_t i = 0; i < words.size(); i++) {
        if (measured[i]) {
            words[i]->Bold = shares[i] >= boldFrom[paragraphOf[i]];
            words[i]->Italic = italic[i];
        }
    }
    StyleShortWords(words, measured, paragraphOf);
    for (CDocParagraph* paragraph : paragraphs) {
        bool any = false;
        bool bold = true;
        bool italic = true;
        for (const CDocLine& line : paragraph->Lines) {
            for (const CDocWord& word : line.Words) {
                any = true;
                bold = bold && word.Bold;
                italic = italic && word.Italic;
            }
        }
        paragraph->Bold = any && bold;
        paragraph->Italic = any && italic;
    }
}

} // namespace Engine::Export
