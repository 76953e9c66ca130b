#include "Stages/Pictures/PictureObjectExtractor.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "Page/Interpretation/WordQualities.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Core/ObjectsMap/LineBuilder.h"
#include "Core/Objects/LineImageObject.h"
#include "Stages/Pictures/DarkPictureTone.h"
#include "Stages/Pictures/PictureQualityCalculator.h"
#include "Stages/Pictures/TextLikeness.h"
#include "UnSup/Histogram.h"

namespace {

// Indices joined pair by pair into sets, each set named by its root: joining a
// to b puts b's set under a's root.
class CJoinedSets {
public:
    explicit CJoinedSets(std::size_t count) : parent(count) {
        for (std::size_t i = 0; i < count; i++) {
            parent[i] = i;
        }
    }
    std::size_t Root(std::size_t i) {
        while (parent[i] != i) {
            i = parent[i] = parent[parent[i]];
        }
        return i;
    }
    void Join(std::size_t a, std::size_t b) { parent[Root(b)] = Root(a); }

private:
    std::vector<std::size_t> parent;
};

// Paragraphs from this quality on are good text that pictures must not swallow.
constexpr int goodTextQuality = 768;
// Paragraphs below this quality seed hypotheses of their own.
constexpr int weakTextQuality = 512;
constexpr int acceptedPictureQuality = 512;
constexpr int keptPictureQuality = 256;
// Lines below this text quality make the picture's core.
constexpr int pictureLikeLine = 512;
constexpr int textLikeLine = 819;
// A line of a text column wrapped round a picture is at least this many times as
// long as it is high, and at least this many of them run along one side of it.
constexpr int wrappedLineHeights = 8;
constexpr int wrappedLinesLeast = 3;
// A picture-like line at least this many text heights high on both sides is no letter.
constexpr int coreLetterHeights = 2;
// A chart's axis is at least this many typical text heights long.
constexpr int axisLeastHeights = 6;
// The figures of a chart's scale and the names under its foot stand this near
// its axes (in typical text heights), and are a few lines each.
constexpr int axisLabelReachHeights = 4;
constexpr int axisLabelLinesMost = 3;
// The points of a scatter chart: at least this many marks, each no larger than a
// small hypothesis and no smaller than this share of a text height (in quarters),
// their sides alike within this ratio (in tenths), each within this many text heights
// of another.
constexpr int scatterLeastMarks = 8;
constexpr int scatterMarkLeastQuarters = 1;
constexpr int scatterAlikeTenths = 15;
constexpr int scatterReachHeights = 8;
// A point of a scatter that its picture left out stands within this many text
// heights of the points taken.
constexpr int looseMarkReachHeights = 4;
// A chart's key: at most this many entries, set within this many text heights over
// or under its plot.
constexpr int keyEntriesMost = 6;
constexpr int keyReachHeights = 2;
// A chart's label at its edge (a slice's name and share) is one short line, no
// wider than this many times its height.
constexpr int edgeLabelMostHeights = 6;
// The title of a chart's upright axis is turned up beside the figures of its scale,
// one text line wide and at least this many times as high as it is wide; the title of
// its foot is a row set under the foot's figures, starting within this many text
// heights of them.
constexpr int turnedTitleLeastRatio = 2;
constexpr int footTitleGapHeights = 2;
// The quality a penalised hypothesis keeps.
constexpr int penaltyLevel = 768;
constexpr int defaultTextHeightPoints = 6;
// Pictures side by side are parted by white at least as wide as the narrowest
// gutter between text columns (a pica); ink smaller than a speck does not bridge it.
constexpr int gutterLeastPoints = 12;
constexpr int speckPoints = 3;
// What stands on either side of a gutter is a picture of its own when it is at least
// this many typical text heights wide and high: the size a picture is rated by in full.
constexpr int pictureSideHeights = 3;
// Paper between two pictures stacked one over the other is at least this high; a thin
// white line across a photograph (a light stripe, a gap in its print) is not.
constexpr int stackedWhiteLeastPoints = 5;
// The paper inside such white that shows a photograph's tone is read in windows of this
// many squares of the tone measure high.
constexpr int paperWindowCells = 4;
// A picture's edge that faces such white is straight: its ink comes to within a text
// height of the edge over at least this share of its width (in quarters). A light
// band across a photograph (sky, a white wall) ends in ragged edges on both sides; of two
// pictures, one at least meets the white with a straight edge (a chart's plot may end in
// bars of many heights, a meadow in its blades).
constexpr int straightEdgeQuarters = 2;
// Each of two pictures stacked so is at least this many typical text heights wide and
// high: a photograph's light rows part pieces of it smaller than that (a light band
// across a narrow photograph beside the text).
constexpr int stackedSideHeights = 6;
// ... and holds at least this share of the other side's area (its inverse).
constexpr long long sideAreaRatio = 4;
constexpr int bigObjectPoints = 12;
// A diagram is at least this many framed boxes, each joined to another by an arrow or
// a connector.
constexpr int diagramBoxes = 3;
// A diagram's box holds a word or two on a line or two (a name and a post in an
// organisation chart), with room round them: at most this many text heights high.
constexpr int diagramBoxHeights = 8;
// A plan's box is this many text heights on each side at least, parted into rooms by at
// least this many walls (across and down), each this many text heights long at least.
constexpr int planSideHeights = 12;
constexpr int planWalls = 2;
constexpr int planWallHeights = 4;
// A doorway is at most this many text heights wide; a room's label at most this many
// text heights long; the labels cover at most this share (one in so many) of the box.
constexpr int planDoorHeights = 10;
constexpr int planLabelHeights = 16;
constexpr int planTextShare = 12;
// A logo's mark is at most this many typical text heights on its longer side.
constexpr int markSideHeights = 12;
// A wordmark's letters are display type: at least this many halves of the typical
// text height.
constexpr int wordmarkHalfHeights = 3;
// A wordmark is at most this many times as wide as its mark.
constexpr int wordmarkMarkWidths = 3;


// Whether the drop capital is a letter: few objects, no taller than the lines of
// its paragraph a drop capital spans.
bool IsLetterSized(const CDropCapDocumentModelObject& dropCap, const CParagraphDocumentModelObject& paragraph) {
    if (!paragraph.IsFinished() || paragraph.Lines().IsEmpty()) {
        return false;
    }
    return dropCap.IsLetterSized(paragraph.LineStep());
}

bool Contains(const CRectangularArea& outer, const CRectangularArea& inner) {
    return outer.ContainsWithTolerance(inner, 0, 0);
}

CQuality Penalised(CQuality quality) { return CQuality::Product(quality, CQuality::Level(penaltyLevel)); }

// A chart's axis labels stand this near (in typical text heights) above or below
// its plotted core.
constexpr int labelRowReach = 4;
// A row of labels has at least this many.
constexpr int labelRowLeast = 3;
// Labels on one row stand at least this far apart (in typical text heights): words
// of set text that close the line building strings into one line.
constexpr int labelRowGap = 2;

// Takes into the picture's core the rows of labels along it: a chart's axis years
// or categories under (or over) its plotted lines, which read as words but are no
// byline or caption. Such a row is several short lines on one level just above or
// below the core and within its width, each standing from the next by more than
// its own width and by more than set text's word gaps.
void TakeInLabelRows(const OxObj::CArray<CImageObject*>& lines, CRectangularArea& core, int H) {
    std::vector<const CImageObject*> near;
    for (const CImageObject* line : lines) {
        const CRectangularArea& r = line->Rect();
        const bool below = r.top >= core.bottom && r.top - core.bottom <= labelRowReach * H;
        const bool above = r.bottom <= core.top && core.top - r.bottom <= labelRowReach * H;
        if ((below || above) && r.left >= core.left - labelRowGap * H && r.right <= core.right + labelRowGap * H) {
            near.push_back(line);
        }
    }
    std::sort(near.begin(), near.end(), [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
    CRectangularArea taken = core;
    std::vector<bool> used(near.size(), false);
    for (size_t i = 0; i < near.size(); i++) {
        if (used[i]) {
            continue;
        }
        const CRectangularArea& first = near[i]->Rect();
        std::vector<size_t> row{i};
        for (size_t j = i + 1; j < near.size(); j++) {
            if (!used[j] && near[j]->Rect().IntersectsVertically(first, 0)) {
                row.push_back(j);
            }
        }
        bool spaced = row.size() >= static_cast<size_t>(labelRowLeast);
        for (size_t k = 1; spaced && k < row.size(); k++) {
            const CRectangularArea& left = near[row[k - 1]]->Rect();
            const CRectangularArea& right = near[row[k]]->Rect();
            const int gap = right.left - left.right;
            spaced = gap > labelRowGap * H && gap > left.Width() && gap > right.Width();
        }
        for (const size_t k : row) {
            used[k] = true;
            if (spaced) {
                taken.Union(taken, near[k]->Rect());
            }
        }
    }
    core = taken;
}

// Grows the rectangle over the objects that lie within reach of it, as it grows; those
// taken are set to null.
void GrowOverNear(CRectangularArea& body, std::vector<const CImageObject*>& objects, int reach) {
    for (bool grew = true; grew;) {
        grew = false;
        CRectangularArea near = body;
        near.Inflate(reach, reach);
        for (const CImageObject*& object : objects) {
            if (object != nullptr && near.Intersects(object->Rect())) {
                body.Union(body, object->Rect());
                object = nullptr;
                grew = true;
            }
        }
    }
}

// The rectangle of a picture's objects: all that are larger than a speck (whose
// longer side is under `speck`), and the specks that touch it or lie within
// `reach` of it, as it grows to take them in. A speck merely level with the
// picture (a dot of dirt in the margin beside it, or above it in the same
// columns) is no part of it. Specks alone make their own rectangle.
CRectangularArea BodyOf(const OxObj::CArray<CImageObject*>& objects, int speck, int reach) {
    CRectangularArea body;
    std::vector<const CImageObject*> specks;
    for (const CImageObject* object : objects) {
        if (object->Rect().MaxSide() < speck) {
            specks.push_back(object);
        } else {
            body.Union(body, object->Rect());
        }
    }
    if (body.IsEmpty()) {
        for (const CImageObject* object : specks) {
            body.Union(body, object->Rect());
        }
        return body;
    }
    GrowOverNear(body, specks, reach);
    return body;
}

// Whether the hypotheses stay apart in a merge: a drawing strung on to the lines
// beside it is bounded by the text wrapped round it, and what lies level with that
// text, beside the drawing rather than over or under it, is no part of it.
bool ApartFromStrungDrawing(const CPictureHypothesis& a, const CPictureHypothesis& b) {
    return (a.strungOnLines || b.strungOnLines) && !a.rect.IntersectsHorizontally(b.rect, 0);
}

void SortByTop(OxObj::CPointerArray<CPictureHypothesis>& hypotheses) {
    OxObj::QuickSort(hypotheses.Ptr(), hypotheses.Size(), [](const CPictureHypothesis* a, const CPictureHypothesis* b) {
        return a->rect.top < b->rect.top;
    });
}

// A hypothesis too small to be a picture: narrower than half a text height, or
// narrower than two and smaller than three square text heights.
bool IsSmall(const CRectangularArea& rect, long long H) {
    const int side = rect.MinSide();
    return 2 * side < H || (side < 2 * H && rect.Area() < 3 * H * H);
}

// A point of a scatter chart: too small to be a picture on its own, no thinner than a
// share of a text height, and about as high as it is wide.
bool IsScatterMark(const CRectangularArea& rect, long long H) {
    const int side = rect.MinSide();
    return IsSmall(rect, H) && 4LL * side >= scatterMarkLeastQuarters * H && rect.MaxSide() <= 2 * side;
}

// Whether two marks are alike in size.
bool MarksAlike(const CRectangularArea& a, const CRectangularArea& b) {
    const int large = std::max(a.MaxSide(), b.MaxSide());
    const int small = std::min(a.MaxSide(), b.MaxSide());
    return 10LL * large <= scatterAlikeTenths * static_cast<long long>(small);
}

// The hypothesis absorbs the other: its rectangle becomes the union.
void Absorb(OxObj::CPointerArray<CPictureHypothesis>& hypotheses, int into, int other) {
    hypotheses[into]->rect.Union(hypotheses[into]->rect, hypotheses[other]->rect);
    hypotheses[into]->strungOnLines = hypotheses[into]->strungOnLines || hypotheses[other]->strungOnLines;
    hypotheses.DeleteAt(other);
}

// Whether a caller's object belongs to the region: inside it, or with more than
// half of its rectangle inside it.
bool TakesObject(const Rgn::CRegion& region, const CRectangularArea& rect) {
    const OxObj::CRect r = rect.ToRect();
    if (region.ContainsRect(r)) {
        return true;
    }
    // A column's region follows the bound between two columns, which may step a pixel
    // or two into a picture that reaches the bound: the object stays with the region
    // that holds the larger part of it, so that it belongs to the picture of exactly
    // one region instead of being lost to both.
    const std::int64_t area = rect.Area();
    return area > 0 && 2 * static_cast<std::int64_t>(region.IntersectionAreaWithRect(r)) > area;
}

// Whether the word, lying wholly inside the rectangle, is the only part of its line
// there while all its other words lie beyond one side of the rectangle: a piece of a
// picture that the line building took in as the first (or last) word of the line
// beside the picture, not text running into it.
bool IsPieceAtLineEnd(const CLineDocumentModelObject& line, const CImageObject& word, const CRectangularArea& rect) {
    if (!rect.ContainsWithTolerance(word.Rect(), 0, 0) || line.Words().Size() < 2) {
        return false;
    }
    bool allRight = true;
    bool allLeft = true;
    for (const CImageObject* other : line.Words()) {
        if (other != &word) {
            allRight = allRight && other->left >= rect.right;
            allLeft = allLeft && other->right <= rect.left;
        }
    }
    return allRight || allLeft;
}

// A gap between a line's words this many times its letter band parts the line's text
// from what the line building strung on past it: the word gaps of set text, even of a
// justified line, stay within one band or two, while the pieces of a photograph that a
// line beside it took in lie beyond the gap between the column and the photograph.
constexpr int partingGapBands = 3;
// The widest word gap of a justified line of set text, in letter bands.
constexpr int wordSpacingBands = 2;
// The pieces of one drawing strung on to the lines beside it stand at most this many
// text heights over one another.
constexpr int stackGapHeights = 4;

// How much the run of the line's words looks like set text: each word counts by how
// well it sits in the line's letter band (its top near the band's top or above it by an
// ascender, its bottom near the band's bottom or below it by a descender), so that
// letters of the band's size count fully and larger or smaller pieces, or pieces off the
// band, little or nothing; and each gap between neighbours wider than the word spacing
// of set text takes a word's worth away. The pieces of a hatched drawing that the line
// building strung into the row of the line beside it are many, but few of them have a
// letter's size and place, and they lie at random distances from one another.
long long TextLikenessOfRun(const CLineDocumentModelObject& line, const std::vector<const CImageObject*>& words,
                            std::size_t begin, std::size_t end) {
    const CQualityTrapezoid<OxObj::rational> top(OxObj::rational(-9, 6), OxObj::rational(-3, 6), OxObj::rational(1, 6),
                                                 OxObj::rational(2, 6));
    const CQualityTrapezoid<OxObj::rational> bottom(OxObj::rational(-2, 6), OxObj::rational(-1, 6),
                                                    OxObj::rational(3, 6), OxObj::rational(9, 6));
    const int band = std::max(line.BandHeight(), 1);
    const CLineDocumentModelObject::CWordPositionBand position = line.WordPositionBand(top, bottom);
    long long likeness = 0;
    for (std::size_t i = begin; i < end; i++) {
        likeness += position.Rate(*words[i]);
        if (i > begin && words[i]->left - words[i - 1]->right > wordSpacingBands * band) {
            likeness -= CQuality::Maximum;
        }
    }
    return likeness;
}

// A run of a line's words (see WordRunsOf): its words' span among the line's words
// sorted left to right, and how much it looks like set text.
struct CWordRun {
    std::size_t begin;
    std::size_t end;
    long long likeness;
};

std::vector<const CImageObject*> WordsLeftToRight(const CLineDocumentModelObject& line) {
    std::vector<const CImageObject*> words(line.Words().begin(), line.Words().end());
    std::sort(words.begin(), words.end(),
              [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
    return words;
}

// The runs of the words (the line's, left to right) parted by gaps wider than
// partingGapBands letter bands. The band is the line's own whether its bounds come from
// the words' reference lines or from the row's profile: the line's height is no measure,
// since the pieces it took in stretch it up and down.
std::vector<CWordRun> WordRunsOf(const CLineDocumentModelObject& line, const std::vector<const CImageObject*>& words) {
    std::vector<CWordRun> runs;
    if (words.empty()) {
        return runs;
    }
    const int band = line.BandHeight() > 0 ? line.BandHeight() : line.Height();
    const int parting = partingGapBands * std::max(band, 1);
    std::size_t start = 0;
    int reach = words[0]->right;
    for (std::size_t i = 1; i <= words.size(); i++) {
        if (i < words.size() && words[i]->left - reach <= parting) {
            reach = std::max(reach, static_cast<int>(words[i]->right));
            continue;
        }
        runs.push_back({start, i, TextLikenessOfRun(line, words, start, i)});
        if (i < words.size()) {
            start = i;
            reach = words[i]->right;
        }
    }
    return runs;
}

// The words of the line's text: of its runs (see WordRunsOf), the one most like set
// text (see TextLikenessOfRun), not the one of most words: a hatched drawing's pieces
// may outnumber the words of a short line beside it.
std::vector<const CImageObject*> TextRunOf(const CLineDocumentModelObject& line) {
    const std::vector<const CImageObject*> words = WordsLeftToRight(line);
    const std::vector<CWordRun> runs = WordRunsOf(line, words);
    if (runs.empty()) {
        return words;
    }
    const CWordRun& text = *std::max_element(
            runs.begin(), runs.end(), [](const CWordRun& a, const CWordRun& b) { return a.likeness < b.likeness; });
    return {words.begin() + static_cast<std::ptrdiff_t>(text.begin),
            words.begin() + static_cast<std::ptrdiff_t>(text.end)};
}

// The rectangles of the line's runs beside its text that look like no text: whose words
// sit in the letter band at most half as well as letters do, on the mean.
std::vector<CRectangularArea> PiecesBesideText(const CLineDocumentModelObject& line) {
    const std::vector<const CImageObject*> words = WordsLeftToRight(line);
    const std::vector<CWordRun> runs = WordRunsOf(line, words);
    std::vector<CRectangularArea> pieces;
    if (runs.size() < 2) {
        return pieces;
    }
    const auto text = std::max_element(runs.begin(), runs.end(),
                                       [](const CWordRun& a, const CWordRun& b) { return a.likeness < b.likeness; });
    for (auto run = runs.begin(); run != runs.end(); ++run) {
        const long long count = static_cast<long long>(run->end - run->begin);
        if (run == text || 2 * run->likeness > count * CQuality::Maximum) {
            continue;
        }
        CRectangularArea rect;
        for (std::size_t i = run->begin; i < run->end; i++) {
            rect.Union(rect, words[i]->Rect());
        }
        pieces.push_back(rect);
    }
    return pieces;
}

// The words of the line outside its text (see TextRunOf).
std::vector<CImageObject*> WordsBesideText(const CLineDocumentModelObject& line) {
    const std::vector<const CImageObject*> run = TextRunOf(line);
    std::vector<CImageObject*> beside;
    if (run.size() == static_cast<std::size_t>(line.Words().Size())) {
        return beside;
    }
    const std::unordered_set<const CImageObject*> text(run.begin(), run.end());
    for (CImageObject* word : line.Words()) {
        if (text.count(word) == 0) {
            beside.push_back(word);
        }
    }
    return beside;
}

// The line's rectangle over its text alone (see TextRunOf), and without a word at the
// text's end that is a piece of the object (see IsPieceAtLineEnd): either stretches the
// line over the object with no text of it.
CRectangularArea LineTextBeside(const CLineDocumentModelObject& line, const CRectangularArea& object) {
    const std::vector<const CImageObject*> run = TextRunOf(line);
    const bool whole = run.size() == static_cast<std::size_t>(line.Words().Size());
    const auto piece = std::find_if(run.begin(), run.end(), [&](const CImageObject* word) {
        return whole && IsPieceAtLineEnd(line, *word, object);
    });
    if (whole && piece == run.end()) {
        return line.Rect();
    }
    CRectangularArea text;
    for (auto word = run.begin(); word != run.end(); ++word) {
        if (word != piece) {
            text.Union(text, (*word)->Rect());
        }
    }
    text.top = line.top;
    text.bottom = line.bottom;
    return text;
}

// Whether the object lies under the paragraph's text: its ink meets one of the
// paragraph's lines. The paragraph's rectangle is no measure of that: the rectangle of a
// paragraph whose first lines run beside a picture and whose last lines run under it
// covers a corner of the picture that no line of the paragraph touches. Nor is a line's
// rectangle stretched over the object by a piece of it that the line took in as its
// first (or last) word.
bool UnderParagraphText(const CImageObject& object, const CParagraphDocumentModelObject& paragraph) {
    for (const CLineDocumentModelObject* line : paragraph.Lines()) {
        if (object.Intersects(line->Rect()) && object.Intersects(LineTextBeside(*line, object.Rect()))) {
            return true;
        }
    }
    return false;
}

// Whether some word of the paragraph overlaps the rectangle by more than the given
// length both horizontally and vertically. The words, not the lines: a letter-sized piece
// of a picture's edge that the line building took into the line beside the picture
// stretches that line's rectangle into the picture without any of its text lying there;
// such a piece inside the picture counts for no text either.
bool TextOverlaps(const CParagraphDocumentModelObject& paragraph, const CRectangularArea& rect, int overlap) {
    for (const CLineDocumentModelObject* line : paragraph.Lines()) {
        if (rect.GetHorizontalOverlap(line->Rect(), 0) <= overlap ||
            rect.GetVerticalOverlap(line->Rect(), 0) <= overlap) {
            continue;
        }
        const std::vector<const CImageObject*> run = TextRunOf(*line);
        const bool whole = run.size() == static_cast<std::size_t>(line->Words().Size());
        for (const CImageObject* word : run) {
            const CRectangularArea& w = word->Rect();
            if (rect.GetHorizontalOverlap(w, 0) > overlap && rect.GetVerticalOverlap(w, 0) > overlap &&
                !(whole && IsPieceAtLineEnd(*line, *word, rect))) {
                return true;
            }
        }
    }
    return false;
}

// The line's rectangle over its text alone (see TextRunOf).
CRectangularArea LineTextRect(const CLineDocumentModelObject& line) {
    const std::vector<const CImageObject*> run = TextRunOf(line);
    if (run.size() == static_cast<std::size_t>(line.Words().Size())) {
        return line.Rect();
    }
    CRectangularArea text;
    for (const CImageObject* word : run) {
        text.Union(text, word->Rect());
    }
    text.top = line.top;
    text.bottom = line.bottom;
    return text;
}

// The area of the lines of the paragraphs rated at least the quality whose rectangles
// the test keeps: text is measured by its lines, since a paragraph's rectangle also
// covers what its lines run beside (a picture they flow round, its drop capital), and
// each line by its text alone, since the pieces of a picture that the line building
// strung on to a line beside it stretch the line's rectangle over the picture.
// The text rectangles of the lines are measured once (see LineTextRects).
template <typename Keep>
long long GoodLineArea(const OxObj::CPointerArray<CRatedParagraph>& ratedParagraphs,
                       const std::unordered_map<const CLineDocumentModelObject*, CRectangularArea>& lineTexts,
                       int minimumQuality, Keep keep) {
    long long area = 0;
    for (const CRatedParagraph* rated : ratedParagraphs) {
        if (rated->quality < minimumQuality) {
            continue;
        }
        for (const CLineDocumentModelObject* line : rated->paragraph->Lines()) {
            const CRectangularArea& text = lineTexts.at(line);
            if (keep(text)) {
                area += text.Area();
            }
        }
    }
    return area;
}

} // namespace

CPictureObjectExtractor::CPictureObjectExtractor(const CPictureExtractionParams& params)
    : region(params.region), objects(params.objects),
      switches{params.switch1, params.switch2, params.switch3, params.switch4}, captionSearch(params.captionSearch),
      regionRect(CRectangularArea::FromRect(params.region.GetBoundingRect())),
      resolution(params.objects.ExtractionResolution()) {
    for (CImageObject* object : params.imageObjects) {
        if (TakesObject(region, object->Rect())) {
            objectsMap.AddObject(object);
            mappedObjects.Add(object);
        }
    }
    // A paragraph's drop capital lies under none of its lines, and the line building
    // takes for one whatever letter-like object stands left of a paragraph's first lines,
    // a picture at the column's edge too: its objects may be a picture's as well as the
    // noise is. A drop capital of one letter over a few lines is the paragraph's first
    // letter, and stays its text.
    for (const CParagraphDocumentModelObject* paragraph : params.paragraphs) {
        if (const CDropCapDocumentModelObject* dropCap = paragraph->DropCap();
            dropCap != nullptr && !IsLetterSized(*dropCap, *paragraph)) {
            for (CImageObject* letter : dropCap->Letters()) {
                if (TakesObject(region, letter->Rect())) {
                    objectsMap.AddObject(letter);
                    mappedObjects.Add(letter);
                }
            }
        }
    }
    // The line building takes into a line whatever letter-like object lies in its row,
    // however far along the row: beside a picture set into the column, the pieces of the
    // picture in that row become the line's last (or first) words, far past its text.
    // Those beyond the line's text are as much the picture's as the noise is.
    for (const CParagraphDocumentModelObject* paragraph : params.paragraphs) {
        for (const CLineDocumentModelObject* line : paragraph->Lines()) {
            for (CImageObject* word : WordsBesideText(*line)) {
                if (TakesObject(region, word->Rect())) {
                    objectsMap.AddObject(word);
                    mappedObjects.Add(word);
                }
            }
        }
    }
    if (!regionRect.IsEmpty()) {
        objectsMap.Build(regionRect.ToRect());
    }
    RateParagraphs(params.paragraphs);
    for (const CRatedParagraph* rated : ratedParagraphs) {
        for (const CLineDocumentModelObject* line : rated->paragraph->Lines()) {
            lineTexts[line] = LineTextRect(*line);
        }
    }
    ComputeTypicalHeight();
    AdjustParagraphQualities();
}

CPictureObjectExtractor::~CPictureObjectExtractor() = default;

CQuality CPictureObjectExtractor::CoverPenalty(const CParagraphDocumentModelObject& paragraph) const {
    long long covered = 0;
    if (objectsMap.IsBuilt()) {
        // The objects count where they lie under the paragraph's lines.
        for (const CLineDocumentModelObject* line : paragraph.Lines()) {
            OxObj::CArray<CImageObject*> meeting;
            objectsMap.FindObjects(line->Rect().ToRect(), meeting);
            for (const CImageObject* object : meeting) {
                const CRectangularArea text = LineTextBeside(*line, object->Rect());
                if (object->Intersects(text)) {
                    covered += CRectangularArea::IntersectionOf(object->Rect(), text).Area();
                }
            }
        }
    }
    const long long quarter = paragraph.Rect().Area() / 4;
    if (covered <= 0) {
        return CQuality::Maximum;
    }
    if (covered < quarter) {
        return CQuality::FromRatio(static_cast<double>(quarter - covered), static_cast<double>(quarter));
    }
    return CQuality::Minimum;
}

void CPictureObjectExtractor::RateParagraphs(const CParagraphArray& paragraphs) {
    for (CParagraphDocumentModelObject* paragraph : paragraphs) {
        const CQuality own = CQuality::CombineIndependent(CQuality::Level(goodTextQuality), paragraph->Quality());
        CQuality quality = CQuality::Product(own, ParagraphTextQuality(*paragraph));
        quality = CQuality::Product(quality, CoverPenalty(*paragraph));
        ratedParagraphs.Add(new CRatedParagraph{paragraph, quality});
    }
}

void CPictureObjectExtractor::ComputeTypicalHeight() {
    // A photograph's pieces strung into one tall "line" say nothing of the text's
    // size: a height is taken at most as the tallest text, so that a photograph
    // read at a higher resolution, whose pieces join into fewer and taller lines,
    // is not measured against a text height of its own size.
    const int tallest = PointsToPixels(largestTextHeightPoints, resolution);
    OxObj::CArray<CHistogramEntry> heights;
    for (const CRatedParagraph* rated : ratedParagraphs) {
        const int textHeight = rated->paragraph->TextHeight();
        if (textHeight == -1) {
            continue;
        }
        const int lineCount = rated->paragraph->Lines().Size();
        if (lineCount == 0) {
            OX_INTERNAL_ERROR_AT("PictureObjectExtractor", 455);
        }
        heights.Add(CHistogramEntry{std::min(textHeight, tallest), rated->quality.Interpolate(1, lineCount + 1)});
    }
    typicalHeight =
            heights.Size() > 0 ? CHistogram::GetMedian(heights) : PointsToPixels(defaultTextHeightPoints, resolution);
}

void CPictureObjectExtractor::AdjustParagraphQualities() {
    const int H = typicalHeight;
    if (H == -1) {
        OX_INTERNAL_ERROR_AT("PictureObjectExtractor", 419);
    }
    for (CRatedParagraph* rated : ratedParagraphs) {
        const CParagraphDocumentModelObject& paragraph = *rated->paragraph;
        CQuality quality = rated->quality;
        quality = CQuality::Product(quality, CQualityRange<int>(H / 4, 3 * H / 4).RisingQuality(paragraph.Height()));
        quality = CQuality::Product(quality, CQualityRange<int>(H / 4, 5 * H / 4).RisingQuality(paragraph.MaxSide()));
        const int textHeight = paragraph.TextHeight();
        quality = CQuality::Product(quality, TextHeightLikeness(textHeight, H));
        const int gap = paragraph.LineGap();
        if (gap != -1) {
            const int t = textHeight;
            quality =
                    CQuality::Product(quality, CQualityTrapezoid<int>(-(t / 4), t / 4, 4 * t, 16 * t).GetQuality(gap));
        }
        rated->quality = quality;
    }
}

// ---------------------------------------------------------------------------
// Inputs of the growth

void CPictureObjectExtractor::PrepareGrowth() {
    OX_ASSERT(!prepared);
    prepared = true;
    const int H = typicalHeight;
    CRectangularArea near = regionRect;
    near.Inflate(H, H);
    const auto isNear = [&](const CImageObject* object) {
        return Contains(near, object->Rect()) && object->Intersects(region);
    };
    // Separators and inverted zones near the region.
    for (CImageObjectList* list : {&objects.BlackSeparators(), &objects.DottedSeparators()}) {
        for (CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            if (isNear(object)) {
                nearSeparators.Add(object);
                nearSeparatorRects.Add(object->Rect());
            }
        }
    }
    for (CImageObject* zone = objects.InvertedZones().First(); zone != nullptr; zone = CImageObjectList::Next(zone)) {
        if (isNear(zone)) {
            nearZoneRects.Add(zone->Rect());
        }
    }
    // Boxes enclosed by separators.
    if (useSeparatorBoxes && !regionRect.IsEmpty()) {
        OxObj::CArray<CImageObject*> plain;
        OxObj::CArray<CImageObject*> horizontal;
        OxObj::CArray<CImageObject*> vertical;
        for (CImageObject* object = objects.Objects().First(); object != nullptr;
             object = CImageObjectList::Next(object)) {
            if (isNear(object)) {
                plain.Add(object);
            }
        }
        for (CImageObjectList* list :
             {&objects.BlackSeparators(), &objects.DottedSeparators(), &objects.GradientSeparators()}) {
            for (CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
                if (isNear(object)) {
                    (object->IsVertical() ? vertical : horizontal).Add(object);
                }
            }
        }
        CSeparatorsBoxesBuilder builder(region, &plain, resolution);
        builder.AddSeparatorsFromArray(horizontal);
        builder.AddSeparatorsFromArray(vertical);
        builder.BuildBoxes(boxes);
    }
    boxSeparatorBits.assign(nearSeparators.Size(), false);
    OxObj::CArray<CImageObject*> anchors;
    for (const CSeparatorsBoxesBuilder::CBox& box : boxes) {
        boxRects.Add(box.rect);
        const bool inside = region.ContainsRect(box.rect.ToRect());
        for (const CSeparatorsBoxesBuilder::CBorder* side : {&box.left, &box.top, &box.right, &box.bottom}) {
            for (CImageObject* separator : side->separators) {
                for (int i = 0; i < nearSeparators.Size(); i++) {
                    if (nearSeparators[i]->Rect() == separator->Rect()) {
                        boxSeparatorBits[i] = true;
                    }
                }
                if (inside) {
                    anchors.Add(separator);
                }
            }
        }
    }
    // The text lines of the region, from its letters and white letters.
    OxObj::CArray<CImageObject*> letters;
    for (CImageObjectList* list : {&objects.Objects(), &objects.WhiteObjects()}) {
        for (CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            if (region.ContainsRect(object->Rect().ToRect())) {
                letters.Add(object);
            }
        }
    }
    // The caller's objects are pictures' parts wherever they come from: those that the
    // word building rejected (the pieces of a line drawing whose straight strokes became
    // separators) are in no list above, and a picture of them would show no lines. Each
    // was taken for the region already, the one whose bound cuts it too (a section's
    // bound may run through a picture): without its line the picture would be rated by
    // the rest of what lies inside it alone (a logo by its name's line, or as empty).
    const std::unordered_set<const CImageObject*> listed(letters.begin(), letters.end());
    for (CImageObject* object : mappedObjects) {
        if (listed.count(object) == 0) {
            letters.Add(object);
        }
    }
    CLineBuilder builder(resolution, regionLines, letters, anchors, true);
    builder.SetWeakText(true);
    builder.SetSquareCharacters(switches[2]);
    builder.Build();
    for (CImageObject* line = regionLines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        linesMap.AddObject(line);
    }
    if (!regionRect.IsEmpty()) {
        linesMap.Build(regionRect.ToRect());
    }
    for (const CRatedParagraph* rated : ratedParagraphs) {
        for (const CLineDocumentModelObject* line : rated->paragraph->Lines()) {
            paragraphLineRects.Add(line->Rect());
        }
    }
}

void CPictureObjectExtractor::LinesMeeting(const CRectangularArea& rect, OxObj::CArray<CImageObject*>& lines) const {
    lines.SetSize(0);
    if (!linesMap.IsBuilt()) {
        OX_INTERNAL_ERROR_AT("ObjectsMap.h", 127);
    }
    OxObj::CArray<CImageObject*> found;
    linesMap.FindObjects(rect.ToRect(), found);
    for (CImageObject* line : found) {
        if (line->Kind() == IOK_Line && line->Rect().Intersects(rect)) {
            lines.Add(line);
        }
    }
}

long long CPictureObjectExtractor::GoodTextArea(const CRectangularArea& rect, const CRectangularArea& grown,
                                                int minimumQuality) const {
    // The good text that the growth would take in: the lines of good paragraphs that it
    // reaches anew. A paragraph's rectangle is no measure of that: the rectangle of a
    // paragraph that flows around a picture meets the picture, and so every line of it
    // would be free for the picture to take.
    return GoodLineArea(ratedParagraphs, lineTexts, minimumQuality,
                        [&](const CRectangularArea& l) { return !l.Intersects(rect) && l.Intersects(grown); });
}

// ---------------------------------------------------------------------------
// Growth and correction

bool CPictureObjectExtractor::GrowBy(CRectangularArea& rect, const OxObj::CArray<CRectangularArea>& candidates,
                                     std::vector<bool> done, int a, int b, int c, int d, int minimumQuality,
                                     long long allowedTextArea) const {
    const CRectangularArea start = rect;
    done.resize(candidates.Size(), false);
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = candidates.Size() - 1; i >= 0; i--) {
            if (done[i]) {
                continue;
            }
            const CRectangularArea& candidate = candidates[i];
            if (Contains(rect, candidate)) {
                done[i] = true;
                continue;
            }
            const bool nearSideways = candidate.top + c < rect.bottom && rect.top < candidate.bottom - c &&
                                      candidate.left - b < rect.right && rect.left < candidate.right + b;
            const bool nearAbove = candidate.left + a < rect.right && rect.left < candidate.right - a &&
                                   candidate.top - d < rect.bottom && rect.top < candidate.bottom + d;
            if (!nearSideways && !nearAbove) {
                continue;
            }
            const CRectangularArea grown = CRectangularArea::UnionOf(rect, candidate);
            if (!JoinsAcrossGutter(rect, candidate) && GoodTextArea(rect, grown, minimumQuality) <= allowedTextArea) {
                rect = grown;
                changed = true;
                break;
            }
            done[i] = true;
        }
    }
    return rect != start;
}

bool CPictureObjectExtractor::GrowHypothesis(CPictureHypothesis& hypothesis) const {
    const int H = typicalHeight;
    const long long squareH = static_cast<long long>(H) * H;
    const CRectangularArea before = hypothesis.rect;
    CRectangularArea& rect = hypothesis.rect;
    GrowBy(rect, boxRects, {}, 0, 0, 0, 0, goodTextQuality, 0);
    GrowBy(rect, nearSeparatorRects, boxSeparatorBits, 0, 4 * H, 0, 2 * H, weakTextQuality, squareH);
    GrowBy(rect, nearZoneRects, {}, 0, 2 * H, 0, H, weakTextQuality, squareH);
    GrowBy(rect, paragraphLineRects, {}, H / 8, H, H / 8, -H, 682, 0);
    return rect != before;
}

namespace {

// Whether the small rectangle ends or starts a text line of its row: a long line read
// as text that it stands next to.
bool AtTextLineEnd(const CRectangularArea& small, const OxObj::CArray<CRectangularArea>& textLines, int H) {
    for (const CRectangularArea& line : textLines) {
        if (line.IntersectsVertically(small, 0) && small.left - coreLetterHeights * H < line.right &&
            line.left < small.right + coreLetterHeights * H) {
            return true;
        }
    }
    return false;
}

// The core of a picture: its picture-like lines. Where some are too large to be
// letters, a small picture-like line apart from them at the end of a text line is a
// word that reads badly (a short word, a hyphen) and stays out: it would stretch the
// core over the text between. The small pieces of the picture itself stay in.
CRectangularArea PictureCore(const OxObj::CArray<CRectangularArea>& pictureLike,
                             const OxObj::CArray<CRectangularArea>& textLines, int H) {
    CRectangularArea core;
    for (const CRectangularArea& r : pictureLike) {
        if (r.MinSide() >= coreLetterHeights * H) {
            core.Union(core, r);
        }
    }
    if (core.IsEmpty()) {
        for (const CRectangularArea& r : pictureLike) {
            core.Union(core, r);
        }
        return core;
    }
    std::vector<bool> taken(pictureLike.Size(), false);
    bool grew = true;
    while (grew) {
        grew = false;
        CRectangularArea reach = core;
        reach.Inflate(coreLetterHeights * H, coreLetterHeights * H);
        for (int i = 0; i < pictureLike.Size(); i++) {
            if (!taken[i] && pictureLike[i].Intersects(reach)) {
                taken[i] = true;
                if (!Contains(core, pictureLike[i])) {
                    core.Union(core, pictureLike[i]);
                    grew = true;
                }
            }
        }
    }
    CRectangularArea all = core;
    for (int i = 0; i < pictureLike.Size(); i++) {
        if (!taken[i] && !AtTextLineEnd(pictureLike[i], textLines, H)) {
            all.Union(all, pictureLike[i]);
        }
    }
    return all;
}

// The lines of set text that run along a side of the core, as a column's text wraps
// round a picture set into it: long lines, read as text, wholly left or right of the
// core and beside it, at least a few of them on that side and along most of it. A scan's text reads less
// cleanly than set text's best, but it stays text: the picture ends where they begin.
std::unordered_set<const CImageObject*>
TextWrappedBeside(const OxObj::CArray<CImageObject*>& lines,
                  const std::unordered_map<const CImageObject*, CQuality>& qualities, const CRectangularArea& core) {
    std::vector<const CImageObject*> left;
    std::vector<const CImageObject*> right;
    for (const CImageObject* line : lines) {
        const CRectangularArea& r = line->Rect();
        if (!r.IntersectsVertically(core, 0) || r.Width() < wrappedLineHeights * r.Height() ||
            qualities.at(line) < pictureLikeLine) {
            continue;
        }
        if (r.right <= core.left) {
            left.push_back(line);
        } else if (r.left >= core.right) {
            right.push_back(line);
        }
    }
    // The lines wrap round the core when they run along most of its side; a few lines
    // beside a part of it (a side caption) are left to the caption finder.
    std::unordered_set<const CImageObject*> wrapped;
    for (const std::vector<const CImageObject*>* side : {&left, &right}) {
        if (side->size() < static_cast<std::size_t>(wrappedLinesLeast)) {
            continue;
        }
        CRectangularArea run;
        for (const CImageObject* line : *side) {
            run.Union(run, line->Rect());
        }
        if (2 * run.GetVerticalOverlap(core, 0) >= core.Height()) {
            wrapped.insert(side->begin(), side->end());
        }
    }
    return wrapped;
}

} // namespace

void CPictureObjectExtractor::TrimToPictureCore(CPictureHypothesis& hypothesis, bool penalise) const {
    const int H = typicalHeight;
    OxObj::CArray<CImageObject*> meeting;
    LinesMeeting(hypothesis.rect, meeting);
    OxObj::CArray<CImageObject*> counting;
    for (CImageObject* line : meeting) {
        if (4LL * line->Rect().Area() >= static_cast<long long>(H) * H && Contains(hypothesis.rect, line->Rect())) {
            counting.Add(line);
        }
    }
    std::unordered_map<const CImageObject*, CQuality> qualities;
    CRectangularArea photograph;
    for (const CImageObject* line : counting) {
        const CQuality quality = LineTextQuality(*static_cast<const CLineImageObject*>(line), H);
        qualities[line] = quality;
        if (quality < pictureLikeLine && line->Rect().MinSide() >= coreLetterHeights * H) {
            photograph.Union(photograph, line->Rect());
        }
    }
    const std::unordered_set<const CImageObject*> apart = TextBesideAcrossWhite(counting, qualities, photograph);
    OxObj::CArray<CRectangularArea> pictureLike;
    for (const CImageObject* line : counting) {
        if (qualities[line] < pictureLikeLine) {
            pictureLike.Add(line->Rect());
        }
    }
    OxObj::CArray<CRectangularArea> textLines;
    for (const CImageObject* line : counting) {
        const CRectangularArea& r = line->Rect();
        if (qualities[line] >= pictureLikeLine && r.Width() >= wrappedLineHeights * r.Height()) {
            textLines.Add(r);
        }
    }
    const CRectangularArea core = PictureCore(pictureLike, textLines, H);
    if (core.IsEmpty()) {
        return;
    }
    const std::unordered_set<const CImageObject*> wrapped = TextWrappedBeside(counting, qualities, core);
    CRectangularArea grown = core;
    for (const CImageObject* line : counting) {
        if (apart.count(line) != 0) {
            continue;
        }
        const CRectangularArea& r = line->Rect();
        const bool besideCore =
                r.left - 2 * H < core.right && core.left < r.right + 2 * H && r.IntersectsVertically(core, 0);
        if (r.Intersects(core) || (besideCore && wrapped.count(line) == 0 &&
                                   (r.Width() < 3 * r.Height() || qualities[line] < textLikeLine))) {
            grown.Union(grown, r);
        }
    }
    TakeInLabelRows(counting, grown, H);
    const bool allInside = std::all_of(counting.begin(), counting.end(),
                                       [&](const CImageObject* line) { return Contains(grown, line->Rect()); });
    if (allInside) {
        return;
    }
    hypothesis.textApart = std::any_of(counting.begin(), counting.end(),
                                       [&](const CImageObject* line) {
                                           const CRectangularArea& r = line->Rect();
                                           return !Contains(grown, r) && qualities[line] >= pictureLikeLine &&
                                                  r.left < grown.right && grown.left < r.right &&
                                                  (r.bottom <= grown.top || r.top >= grown.bottom);
                                       }) ||
                           !apart.empty();
    if (!penalise) {
        hypothesis.rect = grown;
    } else if (grown != hypothesis.rect) {
        hypothesis.quality = Penalised(hypothesis.quality);
    }
}

std::unordered_set<const CImageObject*>
CPictureObjectExtractor::TextBesideAcrossWhite(const OxObj::CArray<CImageObject*>& counting,
                                               std::unordered_map<const CImageObject*, CQuality>& qualities,
                                               const CRectangularArea& core) const {
    // The cells of a table, a list of short keys and values set next to a photograph
    // read as text; the white between them and the photograph holds none of its pieces.
    // They may be set smaller than the region's typical text (a heading's size when it
    // is the region's only good paragraph): beside the photograph across white, a line
    // is read against its own height. A picture's own labels stand inside its frame, or
    // next to its parts or its axes, with no white of a text height between.
    std::unordered_set<const CImageObject*> apart;
    const int H = typicalHeight;
    if (core.IsEmpty()) {
        return apart;
    }
    const long long squareH = static_cast<long long>(H) * H;
    const auto atOwnHeight = [&](const CImageObject* line) {
        return LineTextQuality(*static_cast<const CLineImageObject*>(line), std::min(H, line->Rect().Height()));
    };
    // The photograph reaches over the small pieces along its edges.
    CRectangularArea photograph = core;
    for (bool grew = true; grew;) {
        grew = false;
        CRectangularArea reach = photograph;
        reach.Inflate(H, H);
        OxObj::CArray<CImageObject*> near;
        LinesMeeting(reach, near);
        for (const CImageObject* line : near) {
            if (!Contains(photograph, line->Rect()) && atOwnHeight(line) < pictureLikeLine) {
                photograph.Union(photograph, line->Rect());
                grew = true;
            }
        }
    }
    for (const CImageObject* line : counting) {
        const CRectangularArea& r = line->Rect();
        if (!r.IntersectsVertically(photograph, 0)) {
            continue;
        }
        CRectangularArea white;
        if (r.left >= photograph.right + H) {
            white = CRectangularArea(photograph.right, r.top, r.left, r.bottom);
        } else if (r.right + H <= photograph.left) {
            white = CRectangularArea(r.right, r.top, photograph.left, r.bottom);
        } else {
            continue;
        }
        const CQuality quality = std::max(qualities.at(line), atOwnHeight(line));
        if (quality < pictureLikeLine ||
            std::any_of(boxRects.begin(), boxRects.end(),
                        [&](const CRectangularArea& box) { return Contains(box, photograph) && Contains(box, r); })) {
            continue;
        }
        OxObj::CArray<CImageObject*> meeting;
        LinesMeeting(white, meeting);
        const bool piecesBetween = std::any_of(meeting.begin(), meeting.end(), [&](const CImageObject* other) {
            return other != line && 4LL * other->Rect().Area() >= squareH && atOwnHeight(other) < pictureLikeLine;
        });
        // An axis or a frame side along the photograph's edge makes what stands beyond it
        // the picture's scale or key.
        const bool ruleAlong =
                std::any_of(nearSeparatorRects.begin(), nearSeparatorRects.end(), [&](const CRectangularArea& rule) {
                    return rule.Intersects(white) && rule.IntersectsWithTolerance(photograph, H / 2, H / 2);
                });
        if (!piecesBetween && !ruleAlong) {
            apart.insert(line);
            qualities[line] = quality;
        }
    }
    return apart;
}

void CPictureObjectExtractor::TakeInPictureLikeLines(CPictureHypothesis& hypothesis) const {
    // Of a drawing set into a column, the lines beside it took in only the pieces in
    // their rows; the rest of it (a hatched coat, a tripod's legs) the region's own line
    // building strings into lines that read as no text. Those the hypothesis meets or
    // nears are the drawing's, up to the text wrapped round it.
    const int H = typicalHeight;
    const long long squareH = static_cast<long long>(H) * H;
    CRectangularArea& rect = hypothesis.rect;
    for (bool grew = true; grew;) {
        grew = false;
        CRectangularArea reach = rect;
        reach.Inflate(coreLetterHeights * H, coreLetterHeights * H);
        OxObj::CArray<CImageObject*> meeting;
        LinesMeeting(reach, meeting);
        for (const CImageObject* line : meeting) {
            if (Contains(rect, line->Rect()) || 4LL * line->Rect().Area() < squareH ||
                LineTextQuality(*static_cast<const CLineImageObject*>(line), H) >= pictureLikeLine) {
                continue;
            }
            const CRectangularArea grown = CRectangularArea::UnionOf(rect, line->Rect());
            if (!JoinsAcrossGutter(rect, line->Rect()) && GoodTextArea(rect, grown, goodTextQuality) <= squareH) {
                rect = grown;
                grew = true;
                break;
            }
        }
    }
}

void CPictureObjectExtractor::ExtendOverLines(CPictureHypothesis& hypothesis, bool penalise) const {
    const int H = typicalHeight;
    CRectangularArea reach = hypothesis.rect;
    reach.Inflate(H, H);
    OxObj::CArray<CImageObject*> meeting;
    LinesMeeting(hypothesis.rect, meeting);
    CRectangularArea extended = hypothesis.rect;
    for (const CImageObject* line : meeting) {
        if (Contains(reach, line->Rect()) && !JoinsAcrossGutter(extended, line->Rect())) {
            extended.Union(extended, line->Rect());
        }
    }
    if (penalise && extended != hypothesis.rect) {
        hypothesis.quality = Penalised(hypothesis.quality);
    } else {
        hypothesis.rect = extended;
    }
}

void CPictureObjectExtractor::GrowOverAxes(CPictureHypothesis& hypothesis) const {
    const int H = typicalHeight;
    const int meet = H;
    const int longest = axisLeastHeights * H;
    CRectangularArea& rect = hypothesis.rect;
    for (const CImageObject* upright : nearSeparators) {
        const CRectangularArea& v = upright->Rect();
        if (!upright->IsVertical() || v.Height() < longest) {
            continue;
        }
        for (const CImageObject* foot : nearSeparators) {
            const CRectangularArea& h = foot->Rect();
            // The foot starts at the upright and the upright ends on the foot.
            if (foot->IsVertical() || h.Width() < longest || std::abs(h.left - v.left) > meet ||
                std::abs(h.bottom - v.bottom) > meet) {
                continue;
            }
            const CRectangularArea plot = CRectangularArea::UnionOf(v, h);
            // Most of what the hypothesis found lies over the plot. Two sides of a
            // frame are no axes: a side over the upright's top or up from the
            // foot's end closes it, and the caption under a framed drawing is its own.
            const bool framed =
                    std::any_of(nearSeparators.begin(), nearSeparators.end(), [&](const CImageObject* side) {
                        const CRectangularArea& r = side->Rect();
                        return side->IsVertical()
                                       ? side != upright && r.Height() >= longest &&
                                                 std::abs(r.right - h.right) <= meet &&
                                                 std::abs(r.bottom - h.bottom) <= meet
                                       : side != foot && r.Width() >= longest && std::abs(r.top - v.top) <= meet &&
                                                 std::abs(r.left - v.left) <= meet;
                    });
            // A frame round a chart's plot has the figures of its scale outside it, and
            // the hypothesis took them in beside the frame; a framed drawing's ends at
            // its frame.
            const bool plotFrame = framed && rect.left <= plot.left - H;
            if ((framed && !plotFrame) || 2LL * CRectangularArea::IntersectionOf(plot, rect).Area() <= rect.Area() ||
                JoinsAcrossGutter(rect, plot)) {
                continue;
            }
            CRectangularArea chart = CRectangularArea::UnionOf(rect, plot);
            CRectangularArea labels = plot;
            labels.left -= axisLabelReachHeights * H;
            labels.bottom += axisLabelReachHeights * H;
            labels.top -= H;
            labels.right += 2 * H;
            if (plotFrame) {
                TakeInTurnedTitle(chart, plot);
                TakeInRowsUnder(chart, labels);
                rect = chart;
                hypothesis.framedPlot = plot;
                hypothesis.plotLabels = labels;
                continue;
            }
            for (const CRatedParagraph* rated : ratedParagraphs) {
                const CParagraphDocumentModelObject& paragraph = *rated->paragraph;
                if (paragraph.Lines().Size() <= axisLabelLinesMost &&
                    labels.ContainsWithTolerance(paragraph.Rect(), 0, 0) &&
                    !JoinsAcrossGutter(chart, paragraph.Rect())) {
                    chart.Union(chart, paragraph.Rect());
                }
            }
            rect = chart;
        }
    }
}

void CPictureObjectExtractor::TakeInKey(CPictureHypothesis& hypothesis) const {
    const int H = typicalHeight;
    CRectangularArea& rect = hypothesis.rect;
    // The chart is a scatter: its points are most of its ink, not the specks of a
    // photograph's grain or the dots beside a pie's or a bar chart's large shapes.
    std::vector<CRectangularArea> marks;
    long long markArea = 0;
    long long allArea = 0;
    for (const CImageObject* object : mappedObjects) {
        if (!Contains(rect, object->Rect())) {
            continue;
        }
        allArea += object->Rect().Area();
        if (IsScatterMark(object->Rect(), H)) {
            marks.push_back(object->Rect());
            markArea += object->Rect().Area();
        }
    }
    if (marks.size() < static_cast<size_t>(scatterLeastMarks) || 4 * markArea < 3 * allArea) {
        return;
    }
    // An entry of the key starts with a mark alike the chart's points, set apart from
    // its word as a letter is not from the next, and the chart has more than one point
    // of that size: a speck alike one dot leads no entry.
    const auto ledByMark = [&](const CLineDocumentModelObject& line) {
        const std::vector<const CImageObject*> words = WordsLeftToRight(line);
        if (words.size() < 2 || !IsScatterMark(words.front()->Rect(), H) ||
            2 * (words[1]->left - words.front()->right) < H) {
            return false;
        }
        const CRectangularArea& lead = words.front()->Rect();
        return std::count_if(marks.begin(), marks.end(),
                             [&](const CRectangularArea& mark) { return MarksAlike(lead, mark); }) >= 2;
    };
    // The scatter's points that the hypothesis left out (a few set apart over the
    // rest, each maybe a weak paragraph of its own) are its own as well: a point alike
    // the chart's near the points taken, where it takes in no good text.
    std::vector<CRectangularArea> loose;
    for (const CImageObject* object : mappedObjects) {
        loose.push_back(object->Rect());
    }
    for (const CRatedParagraph* rated : ratedParagraphs) {
        if (rated->quality < goodTextQuality) {
            loose.push_back(rated->paragraph->Rect());
        }
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const CRectangularArea& mark : loose) {
            if (Contains(rect, mark) || !IsScatterMark(mark, H) ||
                std::count_if(marks.begin(), marks.end(),
                              [&](const CRectangularArea& point) { return MarksAlike(mark, point); }) < 2) {
                continue;
            }
            const int across = std::max({0, mark.left - rect.right, rect.left - mark.right});
            const int down = std::max({0, mark.top - rect.bottom, rect.top - mark.bottom});
            const CRectangularArea grown = CRectangularArea::UnionOf(rect, mark);
            if (across <= looseMarkReachHeights * H && down <= looseMarkReachHeights * H &&
                !JoinsAcrossGutter(rect, mark) && GoodTextArea(rect, grown, goodTextQuality) == 0) {
                rect = grown;
                grew = true;
            }
        }
    }
    const CRectangularArea before = rect;
    // Within the chart's width, and over or under its plot with no more than a few
    // text heights between them.
    const auto nextToPlot = [&](const CRectangularArea& r) {
        return r.left >= before.left - H && r.right <= before.right + H &&
               r.bottom >= before.top - keyReachHeights * H && r.top <= before.bottom + keyReachHeights * H;
    };
    std::vector<const CRatedParagraph*> keys;
    for (const CRatedParagraph* rated : ratedParagraphs) {
        const CParagraphDocumentModelObject& paragraph = *rated->paragraph;
        const int entries = paragraph.Lines().Size();
        if (Contains(before, paragraph.Rect()) || !nextToPlot(paragraph.Rect()) || entries == 0 ||
            entries > keyEntriesMost || JoinsAcrossGutter(before, paragraph.Rect())) {
            continue;
        }
        const auto& lines = paragraph.Lines();
        if (std::all_of(lines.begin(), lines.end(),
                        [&](const CLineDocumentModelObject* line) { return ledByMark(*line); })) {
            keys.push_back(rated);
        }
    }
    // The key takes in no other text beside the chart.
    rect = GrownOver(before, keys);
}

CRectangularArea CPictureObjectExtractor::GrownOver(const CRectangularArea& rect,
                                                    const std::vector<const CRatedParagraph*>& taken) const {
    CRectangularArea grown = rect;
    for (const CRatedParagraph* paragraph : taken) {
        grown.Union(grown, paragraph->paragraph->Rect());
    }
    const bool takesText =
            std::any_of(ratedParagraphs.begin(), ratedParagraphs.end(), [&](const CRatedParagraph* other) {
                return std::find(taken.begin(), taken.end(), other) == taken.end() &&
                       other->paragraph->Rect().Intersects(grown) && !other->paragraph->Rect().Intersects(rect);
            });
    return takesText ? rect : grown;
}

void CPictureObjectExtractor::TakeInLabelsAtEdge(CPictureHypothesis& hypothesis) const {
    const int H = typicalHeight;
    CRectangularArea& rect = hypothesis.rect;
    if (H <= 0 || rect.Height() < axisLeastHeights * H || rect.Width() < axisLeastHeights * H) {
        return;
    }
    const CRectangularArea before = rect;
    std::vector<const CRatedParagraph*> labels;
    for (const CRatedParagraph* rated : ratedParagraphs) {
        const CRectangularArea& label = rated->paragraph->Rect();
        if (rated->paragraph->Lines().Size() != 1 || label.Intersects(before) || label.left < before.left ||
            label.right > before.right || label.Width() > edgeLabelMostHeights * label.Height()) {
            continue;
        }
        // Touching the drawing over or under it, and set off its middle: a title or
        // a caption centred on the chart stands apart from it.
        const int gap = std::max(before.top - label.bottom, label.top - before.bottom);
        const int offCentre = std::abs((label.left + label.right) - (before.left + before.right));
        if (gap >= 0 && 2 * gap <= H && 5 * offCentre > before.Width()) {
            labels.push_back(rated);
        }
    }
    const CRectangularArea grown = GrownOver(before, labels);
    if (!JoinsAcrossGutter(before, grown)) {
        rect = grown;
    }
}

void CPictureObjectExtractor::TakeInTurnedTitle(CRectangularArea& chart, const CRectangularArea& plot) const {
    // The title of the upright axis is turned up the chart's left edge, beside the
    // figures of its scale the chart already holds: what stands there within the
    // plot's rows and within the reach of those figures is taken when it is all a
    // narrow upright column of ink. A line that runs on out of that strip other than
    // into the chart is text.
    const int H = typicalHeight;
    const CRectangularArea strip(chart.left - axisLabelReachHeights * H, plot.top - H, chart.left, plot.bottom + H);
    if (strip.IsEmpty()) {
        return;
    }
    OxObj::CArray<CImageObject*> lines;
    LinesMeeting(strip, lines);
    // The line building may have joined the title's foot to a figure of the scale
    // beside it: a line may run on into the chart, and of it only the piece under the
    // column of the lines within the strip counts towards the title.
    const CRectangularArea beside = CRectangularArea::UnionOf(strip, chart);
    CRectangularArea title;
    for (const CImageObject* line : lines) {
        if (!beside.ContainsWithTolerance(line->Rect(), 0, 0) || JoinsAcrossGutter(chart, line->Rect())) {
            return;
        }
        if (strip.ContainsWithTolerance(line->Rect(), 0, 0)) {
            title.Union(title, line->Rect());
        }
    }
    if (title.IsEmpty()) {
        return;
    }
    for (const CImageObject* line : lines) {
        const CRectangularArea& r = line->Rect();
        if (!strip.ContainsWithTolerance(r, 0, 0) && r.left < title.right) {
            title.Union(title, CRectangularArea(r.left, r.top, title.right, r.bottom));
        }
    }
    if (title.Width() <= 2 * H && title.Height() >= turnedTitleLeastRatio * title.Width()) {
        chart.Union(chart, title);
    }
}

void CPictureObjectExtractor::TakeInRowsUnder(CRectangularArea& chart, const CRectangularArea& labels) const {
    // Under a framed plot only the rows set close under it are its (the figures under
    // its foot, then the axis's title), a row at a time, each starting within a text
    // height under what the chart holds, and of them only the words within the reach of
    // its labels: the line building may have run a row on into the next chart's names,
    // and a caption set apart under the chart is its own.
    const int H = typicalHeight;
    CRectangularArea reach = labels;
    reach.bottom = static_cast<std::int16_t>(std::max<int>(reach.bottom, chart.bottom + axisLabelLinesMost * 2 * H));
    OxObj::CArray<CImageObject*> lines;
    LinesMeeting(reach, lines);
    for (int row = 0; row < axisLabelLinesMost; row++) {
        const int below = chart.bottom + H;
        const CRectangularArea before = chart;
        for (const CImageObject* line : lines) {
            for (const CImageObject* word : static_cast<const CLineImageObject*>(line)->Words) {
                const CRectangularArea& w = word->Rect();
                if (reach.ContainsWithTolerance(w, 0, 0) && w.top <= below && !before.ContainsWithTolerance(w, 0, 0) &&
                    !JoinsAcrossGutter(before, w)) {
                    chart.Union(chart, w);
                }
            }
        }
        if (chart == before) {
            break;
        }
    }
}

void CPictureObjectExtractor::TakeInFootTitle(CPictureHypothesis& hypothesis) const {
    // The foot's title stands a little further under the figures than they stand
    // under the frame: a row of one line starting within a couple of text heights
    // under the chart, within its labels' reach, no word of it across the chart's
    // sides. It is taken only once the chart is rated a picture: a title reads as a
    // line of good text, and with the figures over it makes a chart of small type
    // rate as a run of text lines.
    const CRectangularArea& plot = hypothesis.framedPlot;
    CRectangularArea& chart = hypothesis.rect;
    if (plot.IsEmpty() || chart.bottom <= plot.bottom) {
        return;
    }
    const int H = typicalHeight;
    CRectangularArea reach = hypothesis.plotLabels;
    reach.bottom = static_cast<std::int16_t>(std::max<int>(reach.bottom, chart.bottom + (footTitleGapHeights + 2) * H));
    OxObj::CArray<CImageObject*> lines;
    LinesMeeting(reach, lines);
    CRectangularArea title;
    bool within = true;
    for (const CImageObject* line : lines) {
        for (const CImageObject* word : static_cast<const CLineImageObject*>(line)->Words) {
            const CRectangularArea& w = word->Rect();
            if (w.top > chart.bottom + footTitleGapHeights * H || w.top < chart.bottom ||
                !reach.ContainsWithTolerance(w, 0, 0) || JoinsAcrossGutter(chart, w) || w.right <= chart.left ||
                w.left >= chart.right) {
                continue;
            }
            within = within && w.left >= chart.left && w.right <= chart.right;
            title.Union(title, w);
        }
    }
    if (within && !title.IsEmpty() && title.Height() <= 2 * H) {
        chart.Union(chart, title);
    }
}

void CPictureObjectExtractor::AttachFrameSeparators(CPictureHypothesis& hypothesis) const {
    for (const CSeparatorsBoxesBuilder::CBox& box : boxes) {
        if (box.rect != hypothesis.rect) {
            continue;
        }
        for (const CSeparatorsBoxesBuilder::CBorder* side : {&box.left, &box.top, &box.right, &box.bottom}) {
            for (const CImageObject* separator : side->separators) {
                hypothesis.frameSeparators.Add(separator);
            }
        }
    }
}

CQuality CPictureObjectExtractor::RatePicture(const CRectangularArea& rect) const {
    CPictureQualityCalculator calculator(objects, typicalHeight, switches[2]);
    calculator.SetToneErased(toneErased || LiesInDarkPhotograph(rect));
    const CQuality size = calculator.RateSize(rect);
    if (size < acceptedPictureQuality) {
        return CQuality::Minimum;
    }
    OxObj::CArray<CImageObject*> lines;
    LinesMeeting(rect, lines);
    const CQuality quality = CQuality::Product(size, calculator.Calculate(rect, lines));
    return quality < acceptedPictureQuality ? CQuality(CQuality::Minimum) : quality;
}

std::vector<CRectangularArea> CPictureObjectExtractor::FramedBoxes() const {
    const int tolerance = std::max(typicalHeight / 2, 2);
    const auto near = [&](int a, int b) { return std::abs(a - b) <= tolerance; };
    std::vector<CRectangularArea> found;
    for (const CRectangularArea& box : boxRects) {
        found.push_back(box);
    }
    // A box the building did not close (an arrow's shaft meets a side): a top and a
    // bottom rule of one span, and a rule down each end from one to the other.
    std::vector<const CRectangularArea*> across;
    std::vector<const CRectangularArea*> down;
    for (const CRectangularArea& separator : nearSeparatorRects) {
        (separator.Width() >= separator.Height() ? across : down).push_back(&separator);
    }
    const auto sideAt = [&](int x, const CRectangularArea& top, const CRectangularArea& bottom) {
        for (const CRectangularArea* side : down) {
            if ((near(side->left, x) || near(side->right, x)) && side->top <= top.bottom + tolerance &&
                side->bottom >= bottom.top - tolerance) {
                return true;
            }
        }
        return false;
    };
    for (const CRectangularArea* top : across) {
        for (const CRectangularArea* bottom : across) {
            if (bottom->top <= top->bottom || !near(top->left, bottom->left) || !near(top->right, bottom->right)) {
                continue;
            }
            const CRectangularArea box = CRectangularArea::UnionOf(*top, *bottom);
            const bool known = std::any_of(found.begin(), found.end(), [&](const CRectangularArea& other) {
                return near(other.left, box.left) && near(other.top, box.top) && near(other.right, box.right) &&
                       near(other.bottom, box.bottom);
            });
            if (!known && sideAt(box.left, *top, *bottom) && sideAt(box.right, *top, *bottom)) {
                found.push_back(box);
            }
        }
    }
    return found;
}

std::vector<CRectangularArea> CPictureObjectExtractor::FindDiagrams() const {
    const int H = typicalHeight;
    // The small boxes apart from one another by a text height at least: a table's or a
    // form's cells share their sides, a diagram's boxes stand apart with the arrows in
    // the white between them.
    std::vector<CRectangularArea> small;
    for (const CRectangularArea& box : FramedBoxes()) {
        if (box.Height() <= diagramBoxHeights * H && box.Width() >= 2 * H) {
            small.push_back(box);
        }
    }
    std::vector<bool> apart(small.size(), true);
    for (std::size_t i = 0; i < small.size(); i++) {
        for (std::size_t j = 0; j < small.size(); j++) {
            CRectangularArea near = small[i];
            near.Inflate(H, H);
            if (i != j && near.Intersects(small[j])) {
                apart[i] = false;
            }
        }
    }
    // An arrow is a separator that runs across the white between two boxes side by side
    // (or one over the other), from near the side of one to near the side of the other
    // (its head may fill the last pixels), over at least half of the white.
    const auto joinsAcross = [&](int aEnd, int bStart, int bandLow, int bandHigh, bool horizontal) {
        if (bStart - aEnd < H) {
            return false;
        }
        for (const CRectangularArea& arrow : nearSeparatorRects) {
            const int from = horizontal ? arrow.left : arrow.top;
            const int to = horizontal ? arrow.right : arrow.bottom;
            const int low = horizontal ? arrow.top : arrow.left;
            const int high = horizontal ? arrow.bottom : arrow.right;
            if (low >= bandLow && high <= bandHigh && from <= aEnd + H && to >= bStart - H &&
                2 * (std::min(to, bStart) - std::max(from, aEnd)) >= bStart - aEnd) {
                return true;
            }
        }
        return false;
    };
    const auto joins = [&](const CRectangularArea& a, const CRectangularArea& b) {
        const CRectangularArea& first = a.left <= b.left ? a : b;
        const CRectangularArea& second = a.left <= b.left ? b : a;
        const CRectangularArea& upper = a.top <= b.top ? a : b;
        const CRectangularArea& lower = a.top <= b.top ? b : a;
        return joinsAcross(first.right, second.left, std::max(a.top, b.top), std::min(a.bottom, b.bottom), true) ||
               joinsAcross(upper.bottom, lower.top, std::max(a.left, b.left), std::min(a.right, b.right), false);
    };
    // Boxes joined by a connector: rules off the boxes' sides that touch one another,
    // end to end, from the side of one box to the side of another (the elbows of an
    // organisation chart, from a box down to a rule across and down again to each box
    // under it). The connectors touching each box, as the one rule of their run that
    // stands first among the separators.
    const int tolerance = std::max(typicalHeight / 4, 2);
    CJoinedSets runs(static_cast<std::size_t>(nearSeparatorRects.Size()));
    const auto alongSide = [&](const CRectangularArea& rule) {
        return std::any_of(small.begin(), small.end(), [&](const CRectangularArea& box) {
            return box.ContainsWithTolerance(rule, tolerance, tolerance);
        });
    };
    std::vector<std::size_t> connectors;
    for (std::size_t i = 0; i < static_cast<std::size_t>(nearSeparatorRects.Size()); i++) {
        if (!alongSide(nearSeparatorRects[static_cast<int>(i)])) {
            connectors.push_back(i);
        }
    }
    for (std::size_t a : connectors) {
        for (std::size_t b : connectors) {
            if (a < b && nearSeparatorRects[static_cast<int>(a)].IntersectsWithTolerance(
                                 nearSeparatorRects[static_cast<int>(b)], tolerance, tolerance)) {
                runs.Join(a, b);
            }
        }
    }
    std::vector<std::vector<std::size_t>> touching(small.size());
    for (std::size_t i = 0; i < small.size(); i++) {
        for (std::size_t c : connectors) {
            if (small[i].IntersectsWithTolerance(nearSeparatorRects[static_cast<int>(c)], tolerance, tolerance)) {
                touching[i].push_back(runs.Root(c));
            }
        }
    }
    const auto connected = [&](std::size_t i, std::size_t j) {
        return std::any_of(touching[i].begin(), touching[i].end(), [&](std::size_t c) {
            return std::find(touching[j].begin(), touching[j].end(), c) != touching[j].end();
        });
    };
    // The boxes joined to one another, box by box, make one diagram.
    CJoinedSets diagrams(small.size());
    for (std::size_t i = 0; i < small.size(); i++) {
        for (std::size_t j = i + 1; j < small.size(); j++) {
            if (apart[i] && apart[j] && (joins(small[i], small[j]) || connected(i, j))) {
                diagrams.Join(i, j);
            }
        }
    }
    std::vector<CRectangularArea> found;
    for (std::size_t i = 0; i < small.size(); i++) {
        if (diagrams.Root(i) != i) {
            continue;
        }
        CRectangularArea diagram = small[i];
        int count = 0;
        for (std::size_t j = 0; j < small.size(); j++) {
            if (diagrams.Root(j) == i) {
                diagram = CRectangularArea::UnionOf(diagram, small[j]);
                count++;
            }
        }
        if (count >= diagramBoxes) {
            found.push_back(OverTouchingSeparators(diagram));
        }
    }
    return found;
}

namespace {

bool IsAcross(const CRectangularArea& rule) { return rule.Width() >= rule.Height(); }

// The walls of a framed box that may be a plan: the rules inside it, off its sides, a
// few text heights long.
class CPlanWalls {
public:
    CPlanWalls(const CRectangularArea& box, int textHeight, const OxObj::CArray<CRectangularArea>& separators)
        : box(box), inside(box), textHeight(textHeight), tolerance(std::max(2, textHeight / 4)) {
        inside.Inflate(-textHeight, -textHeight);
        for (const CRectangularArea& separator : separators) {
            if (separator.MaxSide() >= planWallHeights * textHeight && inside.Intersects(separator) &&
                box.ContainsWithTolerance(separator, tolerance, tolerance)) {
                const bool alongSide = IsAcross(separator)
                                               ? separator.top <= inside.top || separator.bottom >= inside.bottom
                                               : separator.left <= inside.left || separator.right >= inside.right;
                if (!alongSide) {
                    walls.push_back(separator);
                }
            }
        }
        // A wall stands when it meets a side of the box, or a wall across it that meets a
        // side: loose rules (a stair's treads, hatching) part no rooms.
        stands.assign(walls.size(), false);
        for (std::size_t i = 0; i < walls.size(); i++) {
            stands[i] = MeetsSide(walls[i]);
        }
        for (std::size_t i = 0; i < walls.size(); i++) {
            for (std::size_t j = 0; j < walls.size() && !stands[i]; j++) {
                stands[i] =
                        MeetsSide(walls[j]) && IsAcross(walls[i]) != IsAcross(walls[j]) && Touch(walls[i], walls[j]);
            }
        }
    }

    // Whether standing walls part the box into rooms both ways. A plan's rooms are parted
    // by walls built off its outer walls both ways; a chart's gridlines run across from
    // side to side, and the only rules down from them are a key's box standing inside the
    // chart.
    bool PartRoomsBothWays() const {
        int standing = 0;
        bool across = false;
        bool down = false;
        for (std::size_t i = 0; i < walls.size(); i++) {
            if (stands[i]) {
                standing++;
                if (MeetsSide(walls[i])) {
                    (IsAcross(walls[i]) ? across : down) = true;
                }
            }
        }
        return standing >= planWalls && across && down;
    }

    // Whether a standing wall leaves a doorway: it ends in the open, and the wall goes on
    // along its line (another piece, or the box's side) a door's width or so further.
    bool LeaveADoorway() const {
        for (std::size_t i = 0; i < walls.size(); i++) {
            if (stands[i] && (GoesOnPast(walls[i], true) || GoesOnPast(walls[i], false))) {
                return true;
            }
        }
        return false;
    }

private:
    bool MeetsSide(const CRectangularArea& wall) const {
        return wall.left - box.left <= textHeight || box.right - wall.right <= textHeight ||
               wall.top - box.top <= textHeight || box.bottom - wall.bottom <= textHeight;
    }
    bool Touch(const CRectangularArea& a, const CRectangularArea& b) const {
        CRectangularArea near = a;
        near.Inflate(tolerance, tolerance);
        return near.Intersects(b);
    }
    // The stretch of the given length along the wall's line past its end.
    static CRectangularArea Past(const CRectangularArea& wall, int end, bool forward, int length) {
        CRectangularArea stretch = wall;
        const int from = forward ? end + 1 : end - length;
        const int to = forward ? end + length : end - 1;
        if (IsAcross(wall)) {
            stretch.left = from;
            stretch.right = to;
        } else {
            stretch.top = from;
            stretch.bottom = to;
        }
        return stretch;
    }
    // Whether the wall's end (its far one when forward) is open for a text height and the
    // wall goes on within a doorway's reach.
    bool GoesOnPast(const CRectangularArea& wall, bool forward) const {
        const bool across = IsAcross(wall);
        const int end = across ? (forward ? wall.right : wall.left) : (forward ? wall.bottom : wall.top);
        const int low = across ? inside.left : inside.top;
        const int high = across ? inside.right : inside.bottom;
        if (end <= low || end >= high) {
            return false;
        }
        CRectangularArea mouth = Past(wall, end, forward, textHeight);
        mouth.Inflate(across ? 0 : tolerance, across ? tolerance : 0);
        for (const CRectangularArea& other : walls) {
            if (other != wall && other.Intersects(mouth)) {
                return false;
            }
        }
        const CRectangularArea reach = Past(wall, end, forward, planDoorHeights * textHeight);
        const int side = across ? (forward ? box.right : box.left) : (forward ? box.bottom : box.top);
        const int reachLow = across ? reach.left : reach.top;
        const int reachHigh = across ? reach.right : reach.bottom;
        if (reachLow <= side && side <= reachHigh) {
            return true;
        }
        for (const CRectangularArea& other : walls) {
            if (other != wall && IsAcross(other) == across && other.Intersects(reach)) {
                return true;
            }
        }
        return false;
    }

    const CRectangularArea box;
    CRectangularArea inside;
    const int textHeight;
    const int tolerance;
    std::vector<CRectangularArea> walls;
    std::vector<bool> stands;
};

} // namespace

bool CPictureObjectExtractor::IsPlan(const CRectangularArea& box) const {
    if (typicalHeight <= 0 || box.Width() < planSideHeights * typicalHeight ||
        box.Height() < planSideHeights * typicalHeight) {
        return false;
    }
    const CPlanWalls walls(box, typicalHeight, nearSeparatorRects);
    return walls.PartRoomsBothWays() && walls.LeaveADoorway() && HoldsOnlyRoomLabels(box);
}

bool CPictureObjectExtractor::HoldsOnlyRoomLabels(const CRectangularArea& box) const {
    const int tolerance = std::max(2, typicalHeight / 4);
    OxObj::CArray<CImageObject*> lines;
    LinesMeeting(box, lines);
    long long text = 0;
    for (const CImageObject* line : lines) {
        // Lines taller than letters are the drawing's (a door's swing), not text.
        if (!box.ContainsWithTolerance(line->Rect(), tolerance, tolerance) || line->Height() > 2 * typicalHeight) {
            continue;
        }
        if (line->Width() > planLabelHeights * typicalHeight) {
            return false;
        }
        text += static_cast<long long>(line->Width()) * line->Height();
    }
    return planTextShare * text <= static_cast<long long>(box.Width()) * box.Height();
}

CRectangularArea CPictureObjectExtractor::DiagramIn(const CRectangularArea& rect) const {
    CRectangularArea found;
    for (const CRectangularArea& diagram : diagrams) {
        if (diagram.Intersects(rect)) {
            found = found.IsEmpty() ? diagram : CRectangularArea::UnionOf(found, diagram);
        }
    }
    return found;
}

std::vector<CRectangularArea> CPictureObjectExtractor::FindPlans() const {
    std::vector<CRectangularArea> plans;
    for (const CRectangularArea& box : FramedBoxes()) {
        if (IsPlan(box)) {
            plans.push_back(OverTouchingSeparators(box));
        }
    }
    std::vector<CRectangularArea> outer;
    for (std::size_t i = 0; i < plans.size(); i++) {
        bool within = false;
        for (std::size_t j = 0; j < plans.size() && !within; j++) {
            within = j != i && plans[j].ContainsWithTolerance(plans[i], 0, 0) && (plans[j] != plans[i] || j < i);
        }
        if (!within) {
            outer.push_back(plans[i]);
        }
    }
    return outer;
}

void CPictureObjectExtractor::TakeInPlans(const std::vector<CRectangularArea>& plans) {
    // A plan's walls, doors and stairs are the drawing's and its rooms' names its labels:
    // whatever was found of it (a door's swing, the treads) grows to the whole plan.
    for (const CRectangularArea& plan : plans) {
        CPictureHypothesis* first = nullptr;
        for (int i = 0; i < hypotheses.Size(); i++) {
            CPictureHypothesis* hypothesis = hypotheses[i];
            if (!hypothesis->rect.Intersects(plan)) {
                continue;
            }
            if (first == nullptr) {
                first = hypothesis;
                first->rect = CRectangularArea::UnionOf(first->rect, plan);
            } else {
                first->rect = CRectangularArea::UnionOf(first->rect, hypothesis->rect);
                hypotheses.DeleteAt(i--);
            }
        }
        if (first == nullptr) {
            first = new CPictureHypothesis{plan};
            hypotheses.Add(first);
        }
        first->diagram = true;
    }
    for (CPictureHypothesis* hypothesis : hypotheses) {
        if (hypothesis->diagram) {
            AttachFrameSeparators(*hypothesis);
        }
    }
}

void CPictureObjectExtractor::SeedDiagrams() {
    diagrams = FindDiagrams();
    for (const CRectangularArea& diagram : diagrams) {
        const bool met = std::any_of(hypotheses.begin(), hypotheses.end(), [&](const CPictureHypothesis* hypothesis) {
            return hypothesis->rect.Intersects(diagram);
        });
        if (!met) {
            hypotheses.Add(new CPictureHypothesis{diagram});
        }
    }
    SortHypotheses();
}

int CPictureObjectExtractor::SeparatorsNear() const {
    CRectangularArea near = regionRect;
    near.Inflate(typicalHeight, typicalHeight);
    int count = 0;
    ForEachRule([&](const CImageObject& rule) {
        if (Contains(near, rule.Rect()) && rule.Intersects(region)) {
            count++;
        }
    });
    return count;
}

CRectangularArea CPictureObjectExtractor::OverTouchingSeparators(CRectangularArea rect) const {
    for (bool grown = true; grown;) {
        grown = false;
        for (const CRectangularArea& separator : nearSeparatorRects) {
            // A rule longer than the drawing is the page's, not one of its frames.
            const bool isShort = separator.Width() <= rect.Width() && separator.Height() <= rect.Height();
            if (isShort && separator.Intersects(rect) && !Contains(rect, separator)) {
                rect = CRectangularArea::UnionOf(rect, separator);
                grown = true;
            }
        }
    }
    return rect;
}

bool CPictureObjectExtractor::HoldsOnlyLabels(const CRectangularArea& rect) const {
    for (const CRatedParagraph* rated : ratedParagraphs) {
        if (rated->paragraph->Rect().Intersects(rect) && rated->paragraph->Lines().Size() > 1) {
            return false;
        }
    }
    return true;
}

bool CPictureObjectExtractor::LiesInDarkPhotograph(const CRectangularArea& rect) const {
    for (const CRectangularArea& zone : darkPhotographs) {
        if (2LL * CRectangularArea::IntersectionOf(zone, rect).Area() > rect.Area()) {
            return true;
        }
    }
    return false;
}

CTextLineCover CPictureObjectExtractor::TextLineCover(const CRectangularArea& rect) const {
    const CPictureQualityCalculator calculator(objects, typicalHeight, switches[2]);
    OxObj::CArray<CImageObject*> lines;
    LinesMeeting(rect, lines);
    return calculator.TextLineCover(rect, lines);
}

void CPictureObjectExtractor::FindInnerLines(const CRectangularArea& rect, CLineArray& output) const {
    output.DeleteAll();
    OxObj::CArray<CLineImageObject*> taken;
    for (CImageObject* line = regionLines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (line->Kind() == IOK_Line && line->Intersects(rect)) {
            taken.Add(static_cast<CLineImageObject*>(line));
        }
    }
    const int bigSide = PointsToPixels(bigObjectPoints, resolution);
    OxObj::CArray<CImageObject*> bigObjects;
    for (const CLineImageObject* line : taken) {
        for (CImageObject* word : line->Words) {
            if (GetTextQuality(*word) == 0 && GetBit15Quality(*word) == 0 && word->Rect().MinSide() >= bigSide) {
                bigObjects.Add(word);
            }
        }
    }
    const CLineRatingOptions options{true, switches[1], switches[2], switches[0]};
    for (const CLineImageObject* line : taken) {
        if (!IsTextLineInPicture(*line, bigObjects)) {
            continue;
        }
        CLineDocumentModelObject* modelLine = CLineDocumentModelObject::CreateFromImageLine(*line);
        output.Add(modelLine);
        modelLine->Finish(options);
    }
}

// ---------------------------------------------------------------------------
// The flows

void CPictureObjectExtractor::SortHypotheses() { SortByTop(hypotheses); }

void CPictureObjectExtractor::MakeRawHypotheses() {
    hypotheses.DeleteAll();
    // Objects under good text are the text's; the others seed hypotheses.
    std::unordered_set<const CImageObject*> underText;
    for (const CRatedParagraph* rated : ratedParagraphs) {
        if (rated->quality < goodTextQuality || !objectsMap.IsBuilt()) {
            continue;
        }
        OxObj::CArray<CImageObject*> meeting;
        objectsMap.FindObjects(rated->paragraph->Rect().ToRect(), meeting);
        for (const CImageObject* object : meeting) {
            if (UnderParagraphText(*object, *rated->paragraph)) {
                underText.insert(object);
            }
        }
    }
    for (const CImageObject* object : mappedObjects) {
        if (underText.count(object) == 0) {
            hypotheses.Add(new CPictureHypothesis{object->Rect()});
        }
    }
    for (const CRatedParagraph* rated : ratedParagraphs) {
        if (rated->quality < weakTextQuality) {
            hypotheses.Add(new CPictureHypothesis{rated->paragraph->Rect()});
        }
    }
    std::vector<const CImageObject*> free;
    for (const CImageObject* object : mappedObjects) {
        if (underText.count(object) == 0) {
            free.push_back(object);
        }
    }
    FindGutters(free);
    // A weak paragraph across a gutter strings the pieces of both pictures into lines:
    // the pieces are hypotheses of their own. Across the white between pictures
    // stacked one over the other its lines are the pictures', row by row: it is cut
    // there into a hypothesis for each picture.
    for (int i = hypotheses.Size() - 1; i >= 0; i--) {
        if (!ReachesAcrossGutter(hypotheses[i]->rect)) {
            continue;
        }
        const std::vector<CRectangularArea> parts = CutAtStackedGutters(hypotheses[i]->rect);
        hypotheses.DeleteAt(i);
        for (const CRectangularArea& part : parts) {
            hypotheses.Add(new CPictureHypothesis{part});
        }
    }
    for (const CRectangularArea& rect : PiecesAlongLines(free)) {
        CPictureHypothesis* hypothesis = new CPictureHypothesis{rect};
        hypothesis->strungOnLines = true;
        hypotheses.Add(hypothesis);
    }
    SortHypotheses();
}

std::vector<CRectangularArea> CPictureObjectExtractor::PiecesAlongLines(std::vector<const CImageObject*> free) const {
    // The pieces of a drawing set into a column that the line building strung on to the
    // lines beside it lie in the rows of those lines, one row's pieces parted from the
    // next row's by the gap between the lines: each is too small to be kept as a picture
    // of its own, and no two of them share a row to be merged. Where such pieces (runs
    // beside a line's text that look like no text) stand over one another in a few
    // lines, they are one hypothesis: not every line beside the drawing takes in a piece
    // of it (the line building may leave a row's pieces out, or make lines of them), so
    // the pieces of one stack may stand a few lines apart.
    std::vector<CRectangularArea> pieces;
    for (const CRatedParagraph* rated : ratedParagraphs) {
        for (const CLineDocumentModelObject* line : rated->paragraph->Lines()) {
            for (const CRectangularArea& rect : PiecesBesideText(*line)) {
                if (TakesObject(region, rect)) {
                    pieces.push_back(rect);
                }
            }
        }
    }
    std::sort(pieces.begin(), pieces.end(),
              [](const CRectangularArea& a, const CRectangularArea& b) { return a.top < b.top; });
    struct CStack {
        CRectangularArea rect;
        int rows;
    };
    std::vector<CStack> stacks;
    for (const CRectangularArea& piece : pieces) {
        const auto below = std::find_if(stacks.begin(), stacks.end(), [&](const CStack& stack) {
            return stack.rect.IntersectsHorizontally(piece, stackGapHeights * typicalHeight) &&
                   piece.top - stack.rect.bottom <= stackGapHeights * typicalHeight;
        });
        if (below == stacks.end()) {
            stacks.push_back({piece, 1});
        } else {
            below->rows += piece.top >= below->rect.bottom - typicalHeight / 2 ? 1 : 0;
            below->rect.Union(below->rect, piece);
        }
    }
    // The stack takes in the drawing's other pieces, those that lie under no text and
    // within a text height of it, as it grows: the pieces between the rows and those of
    // the rows whose lines took in none, each too small to stay a hypothesis of its own.
    std::vector<CRectangularArea> along;
    for (const CStack& stack : stacks) {
        if (stack.rows < wrappedLinesLeast) {
            continue;
        }
        CRectangularArea body = stack.rect;
        GrowOverNear(body, free, typicalHeight);
        along.push_back(body);
    }
    return along;
}

std::vector<std::pair<int, int>> CPictureObjectExtractor::InkColumns(const CRectangularArea& band) const {
    const int speck = PointsToPixels(speckPoints, resolution);
    std::vector<std::pair<int, int>> ink;
    const auto add = [&](const CRectangularArea& rect) {
        if (rect.Intersects(band) && rect.MaxSide() >= speck) {
            ink.emplace_back(rect.left, rect.right);
        }
    };
    if (objectsMap.IsBuilt()) {
        OxObj::CArray<CImageObject*> meeting;
        objectsMap.FindObjects(band.ToRect(), meeting);
        for (const CImageObject* object : meeting) {
            add(object->Rect());
        }
    }
    // A text line counts by its words: the line building may string the scales of
    // charts side by side into one line across the white between them.
    for (const CRatedParagraph* rated : ratedParagraphs) {
        for (const CLineDocumentModelObject* line : rated->paragraph->Lines()) {
            if (line->Rect().Intersects(band)) {
                for (const CImageObject* word : line->Words()) {
                    add(word->Rect());
                }
            }
        }
    }
    // A rule across the white (a chart's axis under its bars) joins what stands beside it.
    ForEachRule([&](const CImageObject& rule) { add(rule.Rect()); });
    std::sort(ink.begin(), ink.end());
    return ink;
}

namespace {

// Whether two areas are alike enough in size to be two pictures side by side, not a
// picture and a piece of it set off (the figures of a chart's scale beside its plot).
bool PicturesAlike(long long a, long long b) { return sideAreaRatio * std::min(a, b) >= std::max(a, b); }

void JoinPiecesTooSmall(std::vector<std::pair<int, int>>& whites, std::vector<CRectangularArea>& pieces,
                        int pictureSide) {
    // What stands between two whites too small to be a picture (a chart's scale set off
    // from its plot by white as wide as a gutter) is part of the neighbour nearer to it:
    // the white on that side parts nothing, and the white on its other side is weighed
    // between the pictures it then stands between. The nearest such pair joins first.
    while (!whites.empty()) {
        std::size_t join = whites.size();
        int narrowest = 0;
        for (std::size_t k = 0; k < pieces.size(); k++) {
            if (!pieces[k].IsEmpty() && pieces[k].MinSide() >= pictureSide) {
                continue;
            }
            // The white before piece k is whites[k - 1], the one after it whites[k].
            const auto weigh = [&](std::size_t w) {
                const int width = whites[w].second - whites[w].first;
                if (join == whites.size() || width < narrowest) {
                    join = w;
                    narrowest = width;
                }
            };
            if (k > 0) {
                weigh(k - 1);
            }
            if (k < whites.size()) {
                weigh(k);
            }
        }
        if (join == whites.size()) {
            return;
        }
        CRectangularArea& kept = pieces[join];
        const CRectangularArea& gone = pieces[join + 1];
        kept = kept.IsEmpty() ? gone : gone.IsEmpty() ? kept : CRectangularArea::UnionOf(kept, gone);
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(join) + 1);
        whites.erase(whites.begin() + static_cast<std::ptrdiff_t>(join));
    }
}

} // namespace

void CPictureObjectExtractor::FindGutters(std::vector<const CImageObject*> free) {
    // Two charts or photographs set side by side over text columns, each with its own
    // caption, are two pictures: the white between them runs through the whole band
    // of rows they fill. A picture's own pieces are joined across their white by ink
    // (a diagram's arrows, the axis under a chart's bars, a chart's frame), or they
    // stand closer than a gutter, or what stands apart is too small to be a picture
    // (the figures of a chart's scale).
    gutters.clear();
    const int H = typicalHeight;
    const int speck = PointsToPixels(speckPoints, resolution);
    const int gutterLeast = PointsToPixels(gutterLeastPoints, resolution);
    const int narrowWhiteLeast = std::max(1, PointsToPixels(stackedWhiteLeastPoints, resolution));
    const int pictureSide = pictureSideHeights * H;
    free.erase(std::remove_if(free.begin(), free.end(),
                              [&](const CImageObject* object) { return object->Rect().MaxSide() < speck; }),
               free.end());
    std::vector<CRectangularArea> rules;
    ForEachRule([&](const CImageObject& rule) {
        if (rule.Rect().Intersects(regionRect)) {
            rules.push_back(rule.Rect());
        }
    });
    std::sort(free.begin(), free.end(),
              [](const CImageObject* a, const CImageObject* b) { return a->Rect().top < b->Rect().top; });
    for (std::size_t next = 0; next < free.size();) {
        // The band: the objects whose rows run on into one another (or stand a text
        // height apart, as a chart's scale under its axis), and the rules that
        // frame or underline them (a chart's axes and frame, no longer than twice the
        // band's longer side: a rule between text columns runs down the page).
        CRectangularArea band = free[next]->Rect();
        std::vector<const CImageObject*> members;
        for (bool grew = true; grew;) {
            grew = false;
            while (next < free.size() && free[next]->Rect().top < band.bottom + H) {
                members.push_back(free[next]);
                band.Union(band, free[next]->Rect());
                next++;
            }
            for (const CRectangularArea& rule : rules) {
                if (!Contains(band, rule) && rule.IntersectsWithTolerance(band, H, H) &&
                    rule.MaxSide() <= 2 * band.MaxSide()) {
                    const int bottom = band.bottom;
                    band.Union(band, rule);
                    grew = grew || band.bottom > bottom;
                }
            }
        }
        // The white spans of the band between its ink, and what stands between them.
        // White narrower than a gutter (photographs set a few millimetres apart) is
        // taken too, where it stands between photographs.
        std::vector<std::pair<int, int>> whites;
        int reach = band.left;
        for (const auto& [left, right] : InkColumns(band)) {
            if (left - reach >= narrowWhiteLeast && reach > band.left && left < band.right) {
                whites.emplace_back(reach, left);
            }
            reach = std::max(reach, right);
        }
        std::vector<CRectangularArea> pieces(whites.size() + 1);
        for (const CImageObject* member : members) {
            const CRectangularArea& rect = member->Rect();
            std::size_t k = 0;
            while (k < whites.size() && rect.left >= whites[k].second) {
                k++;
            }
            pieces[k] = pieces[k].IsEmpty() ? rect : CRectangularArea::UnionOf(pieces[k], rect);
        }
        // A narrow white parts only photographs of their own: a photograph's size on
        // both its sides, no text there (the white between lines or words of text read
        // turned joins them), a mass of ink in each (a photograph's dark shapes, not
        // letters) and straight edges facing the white, the paper between them of one
        // even tone. Any other narrow white joins what stands on its sides again.
        const auto isText = [&](const CRectangularArea& rect) {
            long long text = 0;
            for (const CRatedParagraph* rated : ratedParagraphs) {
                for (const CLineDocumentModelObject* line : rated->paragraph->Lines()) {
                    if (rated->quality >= goodTextQuality && line->Rect().Intersects(rect)) {
                        text += CRectangularArea::IntersectionOf(line->Rect(), rect).Area();
                    }
                }
            }
            return 2 * text >= rect.Area();
        };
        const auto isPhotograph = [&](const CRectangularArea& piece, TPieceEdge facing) {
            if (piece.IsEmpty() || piece.MinSide() < pictureSide || isText(piece)) {
                return false;
            }
            std::vector<const CImageObject*> inside;
            for (const CImageObject* member : members) {
                if (Contains(piece, member->Rect())) {
                    inside.push_back(member);
                }
            }
            return std::any_of(inside.begin(), inside.end(),
                               [&](const CImageObject* object) { return object->Rect().MaxSide() >= pictureSide; }) &&
                   StraightEdge(inside, piece, facing);
        };
        for (std::size_t k = whites.size(); k-- > 0;) {
            const CRectangularArea& before = pieces[k];
            const CRectangularArea& after = pieces[k + 1];
            if (whites[k].second - whites[k].first >= gutterLeast ||
                (isPhotograph(before, PE_Right) && isPhotograph(after, PE_Left) &&
                 !WhiteShowsPictureTone(CRectangularArea(whites[k].first, band.top, whites[k].second, band.bottom)))) {
                continue;
            }
            pieces[k] = before.IsEmpty() ? after : after.IsEmpty() ? before : CRectangularArea::UnionOf(before, after);
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(k) + 1);
            whites.erase(whites.begin() + static_cast<std::ptrdiff_t>(k));
        }
        JoinPiecesTooSmall(whites, pieces, pictureSide);
        for (std::size_t k = 0; k < whites.size(); k++) {
            const CRectangularArea& before = pieces[k];
            const CRectangularArea& after = pieces[k + 1];
            if (before.IsEmpty() || after.IsEmpty() || before.MinSide() < pictureSide ||
                after.MinSide() < pictureSide || !PicturesAlike(before.Area(), after.Area())) {
                continue;
            }
            const CRectangularArea white(whites[k].first, band.top, whites[k].second, band.bottom);
            gutters.push_back({white, before, after});
        }
    }
    FindStackedGutters(free);
}

namespace {

// The spans of [low, high) that the intervals leave free of ink, at least least long,
// between the intervals' first start and their last end; the intervals sorted by start.
std::vector<std::pair<int, int>> WhitesBetween(const std::vector<std::pair<int, int>>& ink, int least) {
    std::vector<std::pair<int, int>> whites;
    if (ink.empty()) {
        return whites;
    }
    int reach = ink.front().second;
    for (const auto& [low, high] : ink) {
        if (low - reach >= least) {
            whites.emplace_back(reach, low);
        }
        reach = std::max(reach, high);
    }
    return whites;
}

// The length of [low, high) that the intervals (sorted by start) cover.
int CoveredLength(const std::vector<std::pair<int, int>>& ink, int low, int high) {
    int covered = 0;
    int reach = low;
    for (const auto& [start, end] : ink) {
        const int from = std::max(start, reach);
        const int to = std::min(end, high);
        if (to > from) {
            covered += to - from;
            reach = to;
        }
    }
    return covered;
}

} // namespace

bool CPictureObjectExtractor::StraightEdge(const std::vector<const CImageObject*>& members,
                                           const CRectangularArea& piece, TPieceEdge edge) const {
    // The ink within a text height of the edge: the piece's objects and the rules along
    // it (a chart's axis), as spans along the edge.
    const int depth = std::max(1, typicalHeight);
    CRectangularArea strip = piece;
    switch (edge) {
    case PE_Top:
        strip.bottom = std::min<int>(piece.bottom, piece.top + depth);
        break;
    case PE_Bottom:
        strip.top = std::max<int>(piece.top, piece.bottom - depth);
        break;
    case PE_Left:
        strip.right = std::min<int>(piece.right, piece.left + depth);
        break;
    case PE_Right:
        strip.left = std::max<int>(piece.left, piece.right - depth);
        break;
    }
    const bool across = edge == PE_Top || edge == PE_Bottom;
    std::vector<std::pair<int, int>> ink;
    const auto add = [&](const CRectangularArea& rect) {
        if (rect.Intersects(strip)) {
            ink.emplace_back(across ? rect.left : rect.top, across ? rect.right : rect.bottom);
        }
    };
    for (const CImageObject* member : members) {
        add(member->Rect());
    }
    ForEachRule([&](const CImageObject& rule) { add(rule.Rect()); });
    std::sort(ink.begin(), ink.end());
    const int low = across ? piece.left : piece.top;
    const int high = across ? piece.right : piece.bottom;
    return 4LL * CoveredLength(ink, low, high) >= straightEdgeQuarters * static_cast<long long>(high - low);
}

bool CPictureObjectExtractor::WhiteShowsPictureTone(const CRectangularArea& white) const {
    // The tone is read between the text lines that lie in the white (a caption).
    std::vector<std::pair<int, int>> text;
    for (const CRatedParagraph* rated : ratedParagraphs) {
        for (const CLineDocumentModelObject* line : rated->paragraph->Lines()) {
            if (line->Rect().Intersects(white)) {
                text.emplace_back(line->top, line->bottom);
            }
        }
    }
    std::sort(text.begin(), text.end());
    int top = white.top;
    for (const auto& [lineTop, lineBottom] : text) {
        if (lineTop > top && ShowsPictureTone(tones, objects.PageRect(),
                                              CRectangularArea(white.left, top, white.right, lineTop), resolution)) {
            return true;
        }
        top = std::max(top, lineBottom);
    }
    return top < white.bottom &&
           ShowsPictureTone(tones, objects.PageRect(), CRectangularArea(white.left, top, white.right, white.bottom),
                            resolution);
}

void CPictureObjectExtractor::FindStackedGutters(const std::vector<const CImageObject*>& free) {
    // Pictures stacked one over the other in a column, with the paper's white between
    // them, are pictures of their own, with or without a caption between them (its
    // letters are good text, not among the free objects). The rows of the region's ink
    // parted by white of the least height are the pieces, what is too small
    // to be a picture joins the neighbour nearer to it (a chart's scale under its
    // plot), and two pictures' worth of ink part at the white between them when one
    // at least meets it with a straight edge.
    const int H = typicalHeight;
    const int whiteLeast = std::max(1, PointsToPixels(stackedWhiteLeastPoints, resolution));
    const int pictureSide = stackedSideHeights * H;
    // The ink: the free objects, the light-on-dark zones (a photograph's dark masses),
    // and the words of the lines that read as no text (the line building strings a
    // picture's pieces into lines, row by row).
    const int speck = PointsToPixels(speckPoints, resolution);
    std::vector<const CImageObject*> ink = free;
    for (CImageObject* zone = objects.InvertedZones().First(); zone != nullptr; zone = CImageObjectList::Next(zone)) {
        if (TakesObject(region, zone->Rect())) {
            ink.push_back(zone);
        }
    }
    for (const CRatedParagraph* rated : ratedParagraphs) {
        if (rated->quality >= goodTextQuality) {
            continue;
        }
        for (const CLineDocumentModelObject* line : rated->paragraph->Lines()) {
            for (const CImageObject* word : line->Words()) {
                if (word->Rect().MaxSide() >= speck && TakesObject(region, word->Rect())) {
                    ink.push_back(word);
                }
            }
        }
    }
    // The rules within the ink's span are its pictures' ink as well: a chart's axes and
    // grid hold together the pieces of its plot.
    std::vector<const CImageObject*> rules;
    ForEachRule([&](const CImageObject& rule) {
        if (rule.Rect().Intersects(regionRect)) {
            rules.push_back(&rule);
        }
    });
    if (ink.empty()) {
        return;
    }
    CRectangularArea span = ink.front()->Rect();
    for (const CImageObject* object : ink) {
        span.Union(span, object->Rect());
    }
    for (const CImageObject* rule : rules) {
        if (rule->Rect().left >= span.left && rule->Rect().right <= span.right) {
            ink.push_back(rule);
        }
    }
    // The white runs across all the ink of the region: white between the parts of one
    // drawing that stand apart (a sun over a tree) has the drawing's other parts
    // beside it (the house's roof).
    std::sort(ink.begin(), ink.end(),
              [](const CImageObject* a, const CImageObject* b) { return a->Rect().top < b->Rect().top; });
    std::vector<std::pair<int, int>> rows;
    for (const CImageObject* object : ink) {
        rows.emplace_back(object->Rect().top, object->Rect().bottom);
    }
    std::vector<std::pair<int, int>> whites = WhitesBetween(rows, whiteLeast);
    if (whites.empty()) {
        return;
    }
    std::vector<CRectangularArea> pieces(whites.size() + 1);
    std::vector<std::vector<const CImageObject*>> members(whites.size() + 1);
    for (const CImageObject* object : ink) {
        std::size_t k = 0;
        while (k < whites.size() && object->Rect().top >= whites[k].second) {
            k++;
        }
        const CRectangularArea& rect = object->Rect();
        pieces[k] = pieces[k].IsEmpty() ? rect : CRectangularArea::UnionOf(pieces[k], rect);
        members[k].push_back(object);
    }
    // Joining pieces keeps the members of each with it.
    std::vector<CRectangularArea> joined = pieces;
    std::vector<std::pair<int, int>> kept = whites;
    JoinPiecesTooSmall(kept, joined, pictureSide);
    for (std::size_t w = 0; w < kept.size(); w++) {
        const CRectangularArea& upper = joined[w];
        const CRectangularArea& lower = joined[w + 1];
        if (upper.IsEmpty() || lower.IsEmpty() || upper.MinSide() < pictureSide || lower.MinSide() < pictureSide ||
            !PicturesAlike(upper.Area(), lower.Area()) ||
            2 * upper.GetHorizontalOverlap(lower, 0) < std::min(upper.Width(), lower.Width())) {
            continue;
        }
        std::vector<const CImageObject*> above;
        std::vector<const CImageObject*> below;
        for (std::size_t k = 0; k < pieces.size(); k++) {
            if (!pieces[k].IsEmpty() && pieces[k].bottom <= kept[w].first) {
                above.insert(above.end(), members[k].begin(), members[k].end());
            } else if (!pieces[k].IsEmpty() && pieces[k].top >= kept[w].second) {
                below.insert(below.end(), members[k].begin(), members[k].end());
            }
        }
        const CRectangularArea white(std::min(upper.left, lower.left), kept[w].first,
                                     std::max(upper.right, lower.right), kept[w].second);
        // A rule down through the white (a frame round both) holds them together.
        bool ruled = false;
        ForEachRule([&](const CImageObject& separator) {
            const CRectangularArea& rule = separator.Rect();
            ruled = ruled ||
                    (rule.top < white.top && rule.bottom > white.bottom && rule.IntersectsHorizontally(white, 0));
        });
        if (ruled) {
            continue;
        }
        if (!WhiteShowsPictureTone(white)) {
            if (StraightEdge(above, upper, PE_Bottom) || StraightEdge(below, lower, PE_Top)) {
                gutters.push_back({white, upper, lower, true});
            }
            continue;
        }
        // A photograph's light part at the white (a sky, a pale floor) holds no ink, so
        // the white of the ink runs on into it and shows its tone. The paper between the
        // two pictures is then the rows within that white that read as one even tone;
        // the pictures' tones meet it along their edges. They part along its middle
        // rows: a skewed picture's corner may reach a little into paper read so.
        const CRectangularArea paper = PaperRowsWithin(white);
        if (paper.Height() >= whiteLeast) {
            const int middle = (paper.top + paper.bottom) / 2;
            const CRectangularArea parting(paper.left, middle - whiteLeast / 2, paper.right,
                                           middle - whiteLeast / 2 + whiteLeast);
            gutters.push_back({parting, CRectangularArea(upper.left, upper.top, upper.right, parting.top),
                               CRectangularArea(lower.left, parting.bottom, lower.right, lower.bottom), true});
        }
    }
}

CRectangularArea CPictureObjectExtractor::PaperRowsWithin(const CRectangularArea& white) const {
    // Windows of a few tone cells' height read down the white, half a cell apart.
    const int cell = ToneCellSide(resolution);
    const int window = paperWindowCells * cell;
    const int step = std::max(1, cell / 2);
    CRectangularArea best;
    CRectangularArea run;
    for (int top = white.top; top + window <= white.bottom; top += step) {
        const CRectangularArea rows(white.left, top, white.right, top + window);
        if (!ShowsPaperTone(tones, objects.PageRect(), rows, resolution)) {
            run = CRectangularArea();
            continue;
        }
        run = run.IsEmpty() ? rows : CRectangularArea::UnionOf(run, rows);
        if (run.Height() > best.Height()) {
            best = run;
        }
    }
    return best;
}

namespace {

bool Across(const CRectangularArea& rect, const CPictureGutter& gutter) {
    if (gutter.stacked) {
        return rect.top < gutter.white.top && rect.bottom > gutter.white.bottom &&
               rect.IntersectsHorizontally(gutter.white, 0);
    }
    return rect.left < gutter.white.left && rect.right > gutter.white.right &&
           rect.IntersectsVertically(gutter.white, 0);
}

} // namespace

std::vector<CRectangularArea> CPictureObjectExtractor::CutAtStackedGutters(const CRectangularArea& rect) const {
    std::vector<CRectangularArea> parts{rect};
    for (const CPictureGutter& gutter : gutters) {
        if (!Across(rect, gutter)) {
            continue;
        }
        if (!gutter.stacked) {
            return {};
        }
        std::vector<CRectangularArea> cut;
        for (const CRectangularArea& part : parts) {
            if (!Across(part, gutter)) {
                cut.push_back(part);
                continue;
            }
            cut.emplace_back(part.left, part.top, part.right, gutter.white.top);
            cut.emplace_back(part.left, gutter.white.bottom, part.right, part.bottom);
        }
        parts = std::move(cut);
    }
    return parts;
}

bool CPictureObjectExtractor::ReachesAcrossGutter(const CRectangularArea& rect) const {
    return std::any_of(gutters.begin(), gutters.end(),
                       [&](const CPictureGutter& gutter) { return Across(rect, gutter); });
}

bool CPictureObjectExtractor::JoinsAcrossGutter(const CRectangularArea& a, const CRectangularArea& b) const {
    const CRectangularArea joined = CRectangularArea::UnionOf(a, b);
    return std::any_of(gutters.begin(), gutters.end(), [&](const CPictureGutter& gutter) {
        return Across(joined, gutter) && !(Across(a, gutter) && Across(b, gutter));
    });
}

void CPictureObjectExtractor::MergeCloseHypotheses() {
    int b = hypotheses.Size() - 1;
    while (b >= 0) {
        bool absorbed = false;
        for (int j = b + 1; j < hypotheses.Size(); j++) {
            const CRectangularArea& base = hypotheses[b]->rect;
            const CRectangularArea& other = hypotheses[j]->rect;
            if (!base.IntersectsVertically(other, 0)) {
                break;
            }
            const int g = std::min(base.Width(), other.Width());
            if (base.left - 2 * g < other.right && other.left < base.right + 2 * g && !JoinsAcrossGutter(base, other)) {
                Absorb(hypotheses, b, j);
                absorbed = true;
                break;
            }
        }
        if (!absorbed) {
            b--;
        }
    }
}

void CPictureObjectExtractor::JoinScatteredMarks() {
    const long long H = typicalHeight;
    const long long reach = scatterReachHeights * H;
    const auto near = [&](const CRectangularArea& a, const CRectangularArea& b) {
        const long long across = std::max({0, a.left - b.right, b.left - a.right});
        const long long down = std::max({0, a.top - b.bottom, b.top - a.bottom});
        return across <= reach && down <= reach;
    };
    std::vector<int> marks;
    for (int i = 0; i < hypotheses.Size(); i++) {
        if (IsScatterMark(hypotheses[i]->rect, H)) {
            marks.push_back(i);
        }
    }
    // Groups of marks, each mark joined to the group of every alike mark near it.
    CJoinedSets groups(marks.size());
    for (size_t i = 0; i < marks.size(); i++) {
        for (size_t j = i + 1; j < marks.size(); j++) {
            const CRectangularArea& a = hypotheses[marks[i]]->rect;
            const CRectangularArea& b = hypotheses[marks[j]]->rect;
            if (MarksAlike(a, b) && near(a, b) && !JoinsAcrossGutter(a, b)) {
                groups.Join(j, i);
            }
        }
    }
    std::vector<int> joined;
    for (size_t i = 0; i < marks.size(); i++) {
        if (groups.Root(i) != i) {
            continue;
        }
        std::vector<int> members;
        CRectangularArea box;
        for (size_t j = 0; j < marks.size(); j++) {
            if (groups.Root(j) == i) {
                box = members.empty() ? hypotheses[marks[j]]->rect
                                      : CRectangularArea::UnionOf(box, hypotheses[marks[j]]->rect);
                members.push_back(marks[j]);
            }
        }
        // Dots among a column's lines (specks, a list's bullets) have text between them.
        if (members.size() < static_cast<size_t>(scatterLeastMarks) || !HoldsOnlyLabels(box)) {
            continue;
        }
        hypotheses[members.front()]->rect = box;
        joined.insert(joined.end(), members.begin() + 1, members.end());
    }
    std::sort(joined.begin(), joined.end());
    for (auto it = joined.rbegin(); it != joined.rend(); ++it) {
        hypotheses.DeleteAt(*it);
    }
    SortHypotheses();
}

void CPictureObjectExtractor::RemoveSmallHypotheses() {
    const long long H = typicalHeight;
    for (int i = hypotheses.Size() - 1; i >= 0; i--) {
        if (IsSmall(hypotheses[i]->rect, H)) {
            hypotheses.DeleteAt(i);
        }
    }
}

void CPictureObjectExtractor::MergePass() {
    SortHypotheses();
    int b = hypotheses.Size() - 1;
    while (b >= 0) {
        bool absorbed = false;
        for (int j = b + 1; j < hypotheses.Size(); j++) {
            if (hypotheses[b]->rect.IntersectsVertically(hypotheses[j]->rect, 0) &&
                !ApartFromStrungDrawing(*hypotheses[b], *hypotheses[j]) &&
                !JoinsAcrossGutter(hypotheses[b]->rect, hypotheses[j]->rect)) {
                Absorb(hypotheses, b, j);
                absorbed = true;
                break;
            }
        }
        if (!absorbed) {
            b--;
        }
    }
    const bool strung = std::any_of(hypotheses.begin(), hypotheses.end(),
                                    [](const CPictureHypothesis* h) { return h->strungOnLines; });
    // Neighbours one above the other join while little good text lies between them.
    // Text beside both of them (a column next to a picture) does not part them.
    const long long limit = 16LL * typicalHeight * typicalHeight;
    for (int i = hypotheses.Size() - 2; i >= 0; i--) {
        const CRectangularArea& upper = hypotheses[i]->rect;
        const CRectangularArea& lower = hypotheses[i + 1]->rect;
        if (ApartFromStrungDrawing(*hypotheses[i], *hypotheses[i + 1]) || JoinsAcrossGutter(upper, lower)) {
            continue;
        }
        if (upper.IntersectsVertically(lower, 0)) {
            // Only a strung drawing and what lies beside it stay level after the merge
            // above; a join here may make what lay beside the drawing reach under or
            // over it, and level hypotheses that are not apart join as above.
            if (!strung) {
                OX_INTERNAL_ERROR_AT("PictureObjectExtractor", 743);
            }
            Absorb(hypotheses, i, i + 1);
            continue;
        }
        const int spanLeft = std::min(upper.left, lower.left);
        const int spanRight = std::max(upper.right, lower.right);
        // The text between them is the paragraphs' lines there: a paragraph's rectangle
        // also covers its drop capital, which may be a piece of the picture itself.
        const long long between =
                GoodLineArea(ratedParagraphs, lineTexts, goodTextQuality, [&](const CRectangularArea& l) {
                    return l.top < lower.top && l.bottom > upper.bottom && l.left < spanRight && spanLeft < l.right;
                });
        if (between < limit) {
            Absorb(hypotheses, i, i + 1);
        }
    }
}

void CPictureObjectExtractor::ExpandByParagraphs() {
    const int overlap = 3 * typicalHeight / 4;
    for (CPictureHypothesis* hypothesis : hypotheses) {
        const CRectangularArea before = hypothesis->rect;
        for (const CRatedParagraph* rated : ratedParagraphs) {
            if (TextOverlaps(*rated->paragraph, before, overlap) &&
                !JoinsAcrossGutter(hypothesis->rect, rated->paragraph->Rect())) {
                hypothesis->rect.Union(hypothesis->rect, rated->paragraph->Rect());
            }
        }
    }
    SortHypotheses();
}

void CPictureObjectExtractor::CorrectInColumn() {
    bool grew = true;
    while (grew) {
        grew = false;
        for (CPictureHypothesis* hypothesis : hypotheses) {
            grew = GrowHypothesis(*hypothesis) || grew;
        }
        if (grew) {
            MergePass();
        }
    }
    bool strung = false;
    for (CPictureHypothesis* hypothesis : hypotheses) {
        if (hypothesis->strungOnLines) {
            TakeInPictureLikeLines(*hypothesis);
            strung = true;
        }
    }
    if (strung) {
        MergePass();
    }
    for (CPictureHypothesis* hypothesis : hypotheses) {
        TrimToPictureCore(*hypothesis, false);
    }
    for (CPictureHypothesis* hypothesis : hypotheses) {
        ExtendOverLines(*hypothesis, false);
    }
    for (CPictureHypothesis* hypothesis : hypotheses) {
        GrowOverAxes(*hypothesis);
        TakeInKey(*hypothesis);
        TakeInLabelsAtEdge(*hypothesis);
    }
    for (CPictureHypothesis* hypothesis : hypotheses) {
        AttachFrameSeparators(*hypothesis);
    }
}

void CPictureObjectExtractor::FindCaptions(CLineArray& lines, COwnedParagraphArray& paragraphs,
                                           CImageObjectList& noise) {
    if (captionSearch == nullptr || hypotheses.Size() == 0) {
        return;
    }
    const int H = typicalHeight;
    OxObj::CArray<CRectangularArea> blocks;
    for (const CPictureHypothesis* hypothesis : hypotheses) {
        blocks.Add(hypothesis->rect);
    }
    CParagraphArray rated;
    for (const CRatedParagraph* paragraph : ratedParagraphs) {
        rated.Add(paragraph->paragraph);
    }
    CParagraphArray candidates;
    captionSearch->removeCrossingBlocks(blocks, rated, candidates);
    // Bands beside the pictures, from the region's edges to the pictures.
    Rgn::CRegion bands[2];
    for (const CPictureHypothesis* hypothesis : hypotheses) {
        const CRectangularArea& r = hypothesis->rect;
        const CRectangularArea leftBand(regionRect.left, r.top - H, r.left, r.bottom + H);
        const CRectangularArea rightBand(r.right, r.top - H, regionRect.right, r.bottom + H);
        if (!leftBand.IsEmpty()) {
            bands[0].AddRect(leftBand.ToRect());
        }
        if (!rightBand.IsEmpty()) {
            bands[1].AddRect(rightBand.ToRect());
        }
    }
    COwnedParagraphArray found;
    for (Rgn::CRegion& band : bands) {
        band.Combine(region, Rgn::IntersectRuns);
        if (!band.IsEmpty() && captionSearch->findCaptions != nullptr) {
            captionSearch->findCaptions(objects, band, H, switches, lines, found, noise);
        }
    }
    OxObj::QuickSort(found.Ptr(), found.Size(),
                     [](const CParagraphDocumentModelObject* a, const CParagraphDocumentModelObject* b) {
                         return a->top < b->top;
                     });
    // New paragraphs that cut through good text are dropped.
    CParagraphArray kept;
    for (int i = 0; i < found.Size(); i++) {
        CParagraphDocumentModelObject* paragraph = found[i];
        long long crossing = 0;
        for (const CRatedParagraph* good : ratedParagraphs) {
            const CRectangularArea& p = good->paragraph->Rect();
            if (good->quality >= goodTextQuality && p.Intersects(*paragraph) &&
                (p.top < paragraph->top || p.bottom > paragraph->bottom)) {
                crossing += p.Area();
            }
        }
        if (8 * crossing > paragraph->Area()) {
            delete paragraph;
        } else {
            kept.Add(paragraph);
            paragraphs.Add(paragraph);
        }
        found[i] = nullptr;
    }
    found.SetSize(0);
    CParagraphArray sideCandidates;
    captionSearch->removeOverlappingBlocks(blocks, kept, sideCandidates);
    for (CPictureHypothesis* hypothesis : hypotheses) {
        captionSearch->findHeaderAndFooter(hypothesis->rect, rated, H, resolution, switches[1], switches[2], candidates,
                                           hypothesis->headerParagraphs, hypothesis->footerParagraphs);
        captionSearch->findSideCaptions(hypothesis->rect, rated, H, resolution, switches[1], switches[2],
                                        sideCandidates, hypothesis->leftCaptionParagraphs,
                                        hypothesis->rightCaptionParagraphs);
    }
}

void CPictureObjectExtractor::TakeInWordmarks(CPictureHypothesis& hypothesis) const {
    const int h = typicalHeight;
    if (h <= 0 || hypothesis.diagram || hypothesis.rect.MaxSide() > markSideHeights * h) {
        return;
    }
    const CRectangularArea mark = hypothesis.rect;
    for (const CRatedParagraph* rated : ratedParagraphs) {
        const CParagraphDocumentModelObject& paragraph = *rated->paragraph;
        const CRectangularArea& name = paragraph.Rect();
        if (name.Intersects(mark) || paragraph.Lines().Size() != 1 ||
            2 * paragraph.TextHeight() < wordmarkHalfHeights * h || name.Width() > wordmarkMarkWidths * mark.Width()) {
            continue;
        }
        // Set close to the mark: under or over it within the height of its own letters
        // and meeting its columns, or beside it as near and meeting its rows.
        const int near = paragraph.TextHeight();
        const bool underOrOver = name.IntersectsHorizontally(mark, 0) && name.IntersectsVertically(mark, near);
        const bool beside = name.IntersectsVertically(mark, 0) && name.IntersectsHorizontally(mark, near);
        if (!underOrOver && !beside) {
            continue;
        }
        const CRectangularArea logo = CRectangularArea::UnionOf(hypothesis.rect, name);
        if (2 * logo.Width() > regionRect.Width()) {
            continue;
        }
        // The logo takes in no other good text of the page.
        const bool takesText =
                std::any_of(ratedParagraphs.begin(), ratedParagraphs.end(), [&](const CRatedParagraph* other) {
                    return other != rated && other->quality >= goodTextQuality &&
                           other->paragraph->Rect().Intersects(logo) &&
                           !other->paragraph->Rect().Intersects(hypothesis.rect);
                });
        if (!takesText) {
            hypothesis.rect = logo;
        }
    }
}

void CPictureObjectExtractor::DropSharedCaptions() {
    std::unordered_map<const CParagraphDocumentModelObject*, int> claims;
    for (const CPictureHypothesis* hypothesis : hypotheses) {
        for (const CParagraphArray* captions :
             {&hypothesis->headerParagraphs, &hypothesis->footerParagraphs, &hypothesis->leftCaptionParagraphs,
              &hypothesis->rightCaptionParagraphs}) {
            for (const CParagraphDocumentModelObject* paragraph : *captions) {
                claims[paragraph]++;
            }
        }
    }
    for (CPictureHypothesis* hypothesis : hypotheses) {
        for (CParagraphArray* captions : {&hypothesis->headerParagraphs, &hypothesis->footerParagraphs,
                                          &hypothesis->leftCaptionParagraphs, &hypothesis->rightCaptionParagraphs}) {
            const bool shared = std::any_of(captions->begin(), captions->end(),
                                            [&](const CParagraphDocumentModelObject* p) { return claims[p] > 1; });
            if (shared) {
                captions->SetSize(0);
            }
        }
    }
}

void CPictureObjectExtractor::FindInnerLinesOf(CPictureHypothesis& hypothesis, CLineArray& lines) const {
    CLineArray inner;
    FindInnerLines(hypothesis.rect, inner);
    for (int i = 0; i < inner.Size(); i++) {
        hypothesis.innerLines.Add(inner[i]);
        lines.Add(inner[i]);
        inner[i] = nullptr;
    }
    inner.SetSize(0);
}

CPictureDocumentModelObject* CPictureObjectExtractor::MakePicture(const CPictureHypothesis& hypothesis,
                                                                  const Rgn::CRegion& area) const {
    Rgn::CRegion pictureRegion(hypothesis.rect.ToRect());
    if (!area.Intersects(pictureRegion)) {
        OX_INTERNAL_ERROR_AT("PictureObjectExtractor", 1783);
    }
    pictureRegion.Combine(area, Rgn::IntersectRuns);
    CPictureDocumentModelObject* picture = CPictureDocumentModelObject::Create(
            pictureRegion, hypothesis.quality, hypothesis.frameSeparators, hypothesis.innerLines);
    picture->SetHeaderParagraphs(hypothesis.headerParagraphs);
    picture->SetFooterParagraphs(hypothesis.footerParagraphs);
    picture->SetLeftCaptions(hypothesis.leftCaptionParagraphs);
    picture->SetRightCaptions(hypothesis.rightCaptionParagraphs);
    picture->SetDiagram(hypothesis.diagram);
    picture->Finish();
    return picture;
}

void CPictureObjectExtractor::ExtractInColumn(CPictureArray& pictures, CLineArray& lines,
                                              COwnedParagraphArray& paragraphs, CImageObjectList& noise) {
    pictures.DeleteAll();
    lines.DeleteAll();
    paragraphs.DeleteAll();
    noise.DeleteAll();
    MakeRawHypotheses();
    MergeCloseHypotheses();
    JoinScatteredMarks();
    RemoveSmallHypotheses();
    MergePass();
    ExpandByParagraphs();
    MergePass();
    // A diagram's boxes and arrows are separators and its labels good words: it seeds
    // no hypothesis of its own objects. A diagram has four sides to each of its boxes.
    if (hypotheses.Size() == 0 && SeparatorsNear() < 4 * diagramBoxes) {
        return;
    }
    PrepareGrowth();
    SeedDiagrams();
    const std::vector<CRectangularArea> plans = FindPlans();
    if (hypotheses.Size() == 0 && plans.empty()) {
        return;
    }
    CorrectInColumn();
    TakeInPlans(plans);
    for (int i = hypotheses.Size() - 1; i >= 0; i--) {
        CPictureHypothesis& hypothesis = *hypotheses[i];
        // A plan's labels read as good text too: it is rated by its size alone.
        CQuality rating =
                hypothesis.diagram
                        ? CPictureQualityCalculator(objects, typicalHeight, switches[2]).RateSize(hypothesis.rect)
                        : RatePicture(hypothesis.rect);
        // A diagram's labels are words on one line each, framed and of one size: read
        // as lines they look like a run of good text, though they are the drawing's. A
        // piece of it rated as a picture (a decision's diamond, an arrow's head) takes in
        // the rest of the diagram too: its boxes and their labels are no text of the page.
        const CRectangularArea diagram = DiagramIn(hypothesis.rect);
        if (!diagram.IsEmpty() && (rating < acceptedPictureQuality || !Contains(hypothesis.rect, diagram))) {
            const CRectangularArea drawn = CRectangularArea::UnionOf(hypothesis.rect, diagram);
            if (HoldsOnlyLabels(drawn)) {
                const CPictureQualityCalculator calculator(objects, typicalHeight, switches[2]);
                hypothesis.rect = drawn;
                hypothesis.diagram = true;
                rating = calculator.RateSize(hypothesis.rect);
            }
        }
        hypothesis.quality = CQuality::Product(hypothesis.quality, rating);
        if (hypothesis.quality < acceptedPictureQuality) {
            hypotheses.DeleteAt(i);
        }
    }
    // The pieces of one diagram that each took it in are one picture.
    for (int i = hypotheses.Size() - 1; i >= 0; i--) {
        for (int j = 0; j < hypotheses.Size(); j++) {
            if (j != i && hypotheses[j]->diagram && Contains(hypotheses[j]->rect, hypotheses[i]->rect) &&
                (j < i || hypotheses[j]->rect != hypotheses[i]->rect)) {
                hypotheses.DeleteAt(i);
                break;
            }
        }
    }
    if (hypotheses.Size() == 0) {
        return;
    }
    // A mark rated as a picture takes in its name set beside it in display type.
    for (CPictureHypothesis* hypothesis : hypotheses) {
        TakeInWordmarks(*hypothesis);
        TakeInFootTitle(*hypothesis);
    }
    FindCaptions(lines, paragraphs, noise);
    DropSharedCaptions();
    Rgn::CRegion area = region;
    area.Inflate(typicalHeight, typicalHeight);
    for (CPictureHypothesis* hypothesis : hypotheses) {
        if (findTextInPictures) {
            FindInnerLinesOf(*hypothesis, lines);
        }
        CPictureDocumentModelObject* picture = MakePicture(*hypothesis, area);
        if (picture->Quality() >= keptPictureQuality) {
            pictures.Add(picture);
        } else {
            delete picture;
        }
    }
}

CPictureDocumentModelObject* CPictureObjectExtractor::Extract(CLineArray& lines, COwnedParagraphArray& paragraphs,
                                                              CImageObjectList& noise) {
    lines.DeleteAll();
    paragraphs.DeleteAll();
    noise.DeleteAll();
    hypotheses.DeleteAll();
    const CRectangularArea all = BodyOf(mappedObjects, typicalHeight / 2, typicalHeight);
    if (all.IsEmpty()) {
        return nullptr;
    }
    hypotheses.Add(new CPictureHypothesis{all});
    CPictureHypothesis& hypothesis = *hypotheses[0];
    FindGutters(std::vector<const CImageObject*>(mappedObjects.begin(), mappedObjects.end()));
    PrepareGrowth();
    // What stands on both sides of a gutter is read on its own: two pictures side by
    // side, or a picture beside its text (whose lines read mostly as good text).
    const auto isText = [&](const CRectangularArea& rect) {
        const CTextLineCover cover = TextLineCover(rect);
        return 2 * cover.goodArea >= cover.allArea;
    };
    picturesApart = std::any_of(gutters.begin(), gutters.end(), [&](const CPictureGutter& gutter) {
        return !isText(gutter.before) && !isText(gutter.after);
    });
    gutters.clear();
    GrowHypothesis(hypothesis);
    TrimToPictureCore(hypothesis, true);
    ExtendOverLines(hypothesis, true);
    AttachFrameSeparators(hypothesis);
    hypothesis.quality = CQuality::Product(hypothesis.quality, RatePicture(hypothesis.rect));
    FindCaptions(lines, paragraphs, noise);
    if (findTextInPictures) {
        FindInnerLinesOf(hypothesis, lines);
    }
    Rgn::CRegion area = region;
    area.Inflate(typicalHeight, typicalHeight);
    return MakePicture(hypothesis, area);
}
