#include "Models/MultiColumn/MultyColumnDocumentModelGenerator.h"

#include <algorithm>
#include <climits>

#include "Core/Objects/SeparatorLines.h"
#include "Page/Interpretation/WordQualities.h"
#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Stages/Paragraphs/TextColumnIncutFinder.h"
#include "Stages/ResultCreation/GarbageRXYCBlocksRemover.h"
#include "UnSup/Histogram.h"

namespace {

constexpr int MaxColumns = 7;
// Large objects at most this many text heights apart up and down are read in one band.
constexpr int largeObjectsGapHeights = 8;

Rgn::CRegion RegionOfRect(const CRectangularArea& rect) { return Rgn::CRegion(rect.ToRect()); }

bool MiddleBetween(const CRectangularArea& r, int left, int right) {
    const int middle = (r.left + r.right) / 2;
    return left <= middle && middle < right;
}

bool LiesInside(const CRectangularArea& inner, const CRectangularArea& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
           inner.bottom <= outer.bottom;
}

void CollectList(CExtractedImageObjectList& list, OxObj::CArray<CImageObject*>& out) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        out.Add(object);
    }
}

// The length of the union of the intervals, none starting before from (sorted here).
int CoveredLength(std::vector<std::pair<int, int>>& intervals, int from) {
    std::sort(intervals.begin(), intervals.end());
    int covered = 0;
    int reached = from;
    for (const auto& [start, end] : intervals) {
        covered += std::max(0, end - std::max(start, reached));
        reached = std::max(reached, end);
    }
    return covered;
}

// The bands of rows across the work rectangle that hold the large objects: the
// objects of one band stand over one another with gaps of at most largeObjectsGapHeights
// text heights (the pieces that the thresholding leaves of one photograph), each band grown by the
// half text height a picture's loose edge may reach beyond them.
std::vector<CRectangularArea> RowsOfLargeObjects(const OxObj::CArray<const CImageObject*>& large,
                                                 const CRectangularArea& workRect, int textHeight) {
    std::vector<std::pair<int, int>> spans;
    for (const CImageObject* object : large) {
        spans.emplace_back(object->top, object->bottom);
    }
    std::sort(spans.begin(), spans.end());
    std::vector<CRectangularArea> bands;
    const int joiningGap = largeObjectsGapHeights * textHeight;
    for (std::size_t i = 0; i < spans.size();) {
        int top = spans[i].first;
        int bottom = spans[i].second;
        for (i++; i < spans.size() && spans[i].first <= bottom + joiningGap; i++) {
            bottom = std::max(bottom, spans[i].second);
        }
        CRectangularArea band(workRect.left, top - textHeight / 2, workRect.right, bottom + textHeight / 2);
        bands.push_back(CRectangularArea::IntersectionOf(band, workRect));
    }
    return bands;
}

// The boxes of the letters among the objects: those of half to twice the text height
// (a photograph's specks are smaller) whose box another such box overlaps by no more
// than a quarter of the smaller one. The letters of a line stand side by side; the
// pieces that the thresholding leaves of a pale photograph's darker parts, some of
// them of a letter's size, lie over one another.
std::vector<CRectangularArea> LettersOf(const OxObj::CArray<CImageObject*>& objects, int textHeight) {
    std::vector<CRectangularArea> sized;
    for (const CImageObject* object : objects) {
        const CRectangularArea& o = object->Rect();
        if (2 * o.Height() >= textHeight && o.Height() <= 2 * textHeight) {
            sized.push_back(o);
        }
    }
    std::sort(sized.begin(), sized.end(),
              [](const CRectangularArea& a, const CRectangularArea& b) { return a.left < b.left; });
    std::vector<bool> overlapped(sized.size(), false);
    for (std::size_t i = 0; i < sized.size(); i++) {
        for (std::size_t j = i + 1; j < sized.size() && sized[j].left < sized[i].right; j++) {
            const CRectangularArea common = CRectangularArea::IntersectionOf(sized[i], sized[j]);
            if (!common.IsEmpty() && 4 * common.Area() > std::min(sized[i].Area(), sized[j].Area())) {
                overlapped[i] = true;
                overlapped[j] = true;
            }
        }
    }
    std::vector<CRectangularArea> letters;
    for (std::size_t i = 0; i < sized.size(); i++) {
        if (!overlapped[i]) {
            letters.push_back(sized[i]);
        }
    }
    return letters;
}

// The white hole in the columns' text round a piece of a picture that the thresholding
// left of it (a pale photograph keeps only its dark parts): sideways up to the text
// beside the piece's rows (a stretch of letters covering a quarter of its rows), up and
// down to the rows where letters cover a quarter of the hole's width (LettersOf).
CRectangularArea HoleAround(const CRectangularArea& piece, const std::vector<CRectangularArea>& letters,
                            const CRectangularArea& workRect, int textHeight) {
    const int step = std::max(1, textHeight / 2);
    int edges[2] = {INT_MIN, INT_MIN};
    for (const int side : {-1, 1}) {
        for (int x = side < 0 ? piece.left : piece.right; x > workRect.left && x < workRect.right; x += side * step) {
            const int low = side < 0 ? x - step : x;
            const int high = side < 0 ? x : x + step;
            std::vector<std::pair<int, int>> rows;
            for (const CRectangularArea& o : letters) {
                const bool beside = side < 0 ? o.right <= piece.left : o.left >= piece.right;
                if (beside && o.left < high && o.right > low && o.top < piece.bottom && o.bottom > piece.top) {
                    rows.emplace_back(std::max<int>(o.top, piece.top), std::min<int>(o.bottom, piece.bottom));
                }
            }
            if (4 * CoveredLength(rows, piece.top) >= piece.Height()) {
                edges[side < 0 ? 0 : 1] = side < 0 ? high : low;
                break;
            }
        }
    }
    if (edges[0] == INT_MIN || edges[1] == INT_MIN) {
        return piece;
    }
    const int left = edges[0] + textHeight;
    const int right = edges[1] - textHeight;
    if (right <= left) {
        return piece;
    }
    const auto blocked = [&](int top, int bottom) {
        std::vector<std::pair<int, int>> spans;
        for (const CRectangularArea& o : letters) {
            if (o.top < bottom && o.bottom > top && o.right > left && o.left < right) {
                spans.emplace_back(std::max<int>(o.left, left), std::min<int>(o.right, right));
            }
        }
        return 4 * CoveredLength(spans, left) >= right - left;
    };
    int top = piece.top;
    while (top - step > workRect.top && !blocked(top - textHeight, top)) {
        top -= step;
    }
    int bottom = piece.bottom;
    while (bottom + step < workRect.bottom && !blocked(bottom, bottom + textHeight)) {
        bottom += step;
    }
    return CRectangularArea(edges[0], top, edges[1], bottom);
}

// The text wrapped round a picture: the letters (objects no more than twice the text
// height high) wholly left and wholly right of it beside its rows. Wrapped is whether
// they cover at least half its rows on one side and a fifth of them on the other, and
// the text above it runs across it; the edges are the nearest letters' on each side.
struct CWrappingText {
    bool Wrapped = false;
    int LeftEdge = INT_MIN;
    int RightEdge = INT_MAX;
};

// The foot of the lowest letter (an object no more than twice the text height high)
// wholly above the rectangle within its width; INT_MIN where there is none.
int NearestLetterFootAbove(const CRectangularArea& r, const OxObj::CArray<CImageObject*>& objects, int textHeight) {
    int above = INT_MIN;
    for (const CImageObject* object : objects) {
        const CRectangularArea& o = object->Rect();
        if (o.Height() <= 2 * textHeight && o.bottom <= r.top && o.right > r.left && o.left < r.right) {
            above = std::max<int>(above, o.bottom);
        }
    }
    return above;
}

CWrappingText WrappingText(const CRectangularArea& r, const OxObj::CArray<CImageObject*>& objects, int textHeight,
                           int linePitch) {
    CWrappingText text;
    int covered[2] = {0, 0};
    for (const bool leftSide : {true, false}) {
        std::vector<std::pair<int, int>> rows;
        for (const CImageObject* object : objects) {
            const CRectangularArea& o = object->Rect();
            const bool beside = leftSide ? o.right <= r.left : o.left >= r.right;
            if (!beside || o.Height() > 2 * textHeight || o.top >= r.bottom || r.top >= o.bottom) {
                continue;
            }
            rows.emplace_back(std::max<int>(o.top, r.top), std::min<int>(o.bottom, r.bottom));
            if (leftSide) {
                text.LeftEdge = std::max<int>(text.LeftEdge, o.right);
            } else {
                text.RightEdge = std::min<int>(text.RightEdge, o.left);
            }
        }
        covered[leftSide ? 0 : 1] = CoveredLength(rows, r.top);
    }
    // One column's text may stand beside a part of the picture only (its paragraph ends
    // beside it, or the strip left beside it holds few words): a fifth of its rows on
    // that side, where the other side's text covers at least half of them.
    text.Wrapped =
            2 * std::max(covered[0], covered[1]) >= r.Height() && 5 * std::min(covered[0], covered[1]) >= r.Height();
    // The columns run on over the picture: the letters of the text within three text
    // heights above it cover at least half its width (a picture standing between two
    // columns has none). Over a picture larger than a drop capital (four text heights
    // each way) the nearest line above is taken whole, down from a text height over its
    // lowest letter: a line whose descenders end within the three text heights and its
    // other letters just beyond them still runs on over the picture. A letter-sized
    // object under a line of another block (a drop capital under a caption) is not
    // measured so: any word of that line would cover its width. Over such a picture a
    // paragraph of one column may end just above it, its next paragraph starting
    // beside it: that column's last line stands a line pitch higher than the other's,
    // and is still text running on over the picture.
    const int nearestAbove = NearestLetterFootAbove(r, objects, textHeight);
    const int reach = r.MinSide() >= 4 * textHeight && nearestAbove > r.top - 3 * textHeight
                              ? std::min(r.top - 3 * textHeight, nearestAbove - textHeight) - linePitch
                              : r.top - 3 * textHeight;
    std::vector<std::pair<int, int>> spans;
    for (const CImageObject* object : objects) {
        const CRectangularArea& o = object->Rect();
        if (o.Height() <= 2 * textHeight && o.bottom <= r.top && o.bottom > reach && o.right > r.left &&
            o.left < r.right) {
            spans.emplace_back(std::max<int>(o.left, r.left), std::min<int>(o.right, r.right));
        }
    }
    text.Wrapped = text.Wrapped && 2 * CoveredLength(spans, r.left) >= r.Width();
    return text;
}

// How far inward from one side of the picture the ends of the lines beside it reach
// (0 where they do not cross it). The column read over the region may grow a picture
// over the ends of the lines beside it, a strip of the column's words: the side then
// cuts through letters whose line runs on outside it, and the white between those words
// and the picture, which the caption's white continues, lies inside it. Inward from
// such a side, over the picture's rows, come the letters of the lines, then a white band
// that no object crosses, at least half a text height wide, then the picture's own ink:
// the reach is the band's far end. Taken only where everything before the band is
// letters (objects no more than twice the text height high), where the lines of two
// rows or more run on across the side (a letter, or a word the thresholding keeps in
// one piece, that starts outside the side and ends inside it, or one inside it beside
// one outside on its row, nearer each other than two words' spacing and than the band
// is wide), and within a quarter of the picture's width. Specks smaller than a quarter of the text height are
// left out of the white.
int ReachOfLinesAcross(const CRectangularArea& r, bool leftSide, const OxObj::CArray<CImageObject*>& objects,
                       int textHeight, int wordGap) {
    const int limit = r.Width() / 4;
    const int minWhite = std::max(1, textHeight / 2);
    const int speck = textHeight / 4;
    // Coordinates measured inward from the side: where an object begins and ends.
    const auto nearEnd = [&](const CRectangularArea& o) { return leftSide ? o.left - r.left : r.right - o.right; };
    const auto farEnd = [&](const CRectangularArea& o) { return leftSide ? o.right - r.left : r.right - o.left; };
    std::vector<std::pair<int, int>> ink;
    for (const CImageObject* object : objects) {
        const CRectangularArea& o = object->Rect();
        if (o.top < r.bottom && o.bottom > r.top && farEnd(o) > 0 && nearEnd(o) < limit &&
            std::max(o.Width(), o.Height()) >= speck) {
            ink.emplace_back(std::max(0, nearEnd(o)), farEnd(o));
        }
    }
    std::sort(ink.begin(), ink.end());
    // The first white band from the side inward and the ink that ends it.
    int bandStart = 0;
    int bandEnd = -1;
    for (const auto& [start, end] : ink) {
        if (start - bandStart >= minWhite) {
            bandEnd = start;
            break;
        }
        bandStart = std::max(bandStart, end);
    }
    if (bandStart == 0 || bandEnd < 0) {
        return 0;
    }
    // The lines beside the picture that run on across the side, counted by their rows.
    const int joiningGap = std::min(2 * wordGap, bandEnd - bandStart);
    std::vector<std::pair<int, int>> rows;
    for (const CImageObject* object : objects) {
        const CRectangularArea& o = object->Rect();
        if (o.top >= r.bottom || o.bottom <= r.top || farEnd(o) <= 0 || nearEnd(o) >= bandStart ||
            std::max(o.Width(), o.Height()) < speck) {
            continue;
        }
        if (o.Height() > 2 * textHeight) {
            return 0;
        }
        const bool runsOn =
                2 * o.Height() >= textHeight &&
                (nearEnd(o) < 0 || std::any_of(objects.begin(), objects.end(), [&](const CImageObject* other) {
                     const CRectangularArea& s = other->Rect();
                     const int overlap = std::min(o.bottom, s.bottom) - std::max(o.top, s.top);
                     return farEnd(s) <= 0 && nearEnd(o) - farEnd(s) < joiningGap && 2 * s.Height() >= textHeight &&
                            s.Height() <= 2 * textHeight && 2 * overlap >= std::min(o.Height(), s.Height());
                 }));
        if (runsOn) {
            rows.emplace_back(o.top, o.bottom);
        }
    }
    std::sort(rows.begin(), rows.end());
    int lines = 0;
    int reached = INT_MIN;
    for (const auto& [top, bottom] : rows) {
        lines += top >= reached ? 1 : 0;
        reached = std::max(reached, bottom);
    }
    return lines >= 2 ? bandEnd : 0;
}

// The picture's rectangle with each side that cuts through the lines of the text beside
// it pulled back past them (ReachOfLinesAcross).
CRectangularArea WithoutLinesAcrossSides(const CRectangularArea& r, const OxObj::CArray<CImageObject*>& objects,
                                         int textHeight, int wordGap) {
    CRectangularArea pulled = r;
    pulled.left = r.left + ReachOfLinesAcross(r, true, objects, textHeight, wordGap);
    pulled.right = r.right - ReachOfLinesAcross(r, false, objects, textHeight, wordGap);
    return pulled;
}

// The picture's rectangle with the part above it that the text wrapped round it stands
// back from as it does beside it (a photograph whose upper part, a pale sky, is as light
// as the paper and is not found as the picture): the rows between the picture and the
// nearest letters above it within its width hold letters on both sides, none of them
// nearer to it than the letters beside it (beyond a text height's play). The picture
// may start anywhere in the white under those nearest letters: it is taken to start
// there. Not where those rows are taller than the picture found (a picture between two
// columns under a title stands below the columns' whole first part).
CRectangularArea WithLightPartAbove(const CRectangularArea& r, const CWrappingText& wrapping,
                                    const OxObj::CArray<CImageObject*>& objects, int textHeight) {
    const int above = NearestLetterFootAbove(r, objects, textHeight);
    if (above == INT_MIN || r.top - above <= 3 * textHeight || r.top - above > r.Height()) {
        return r;
    }
    bool left = false;
    bool right = false;
    for (const CImageObject* object : objects) {
        const CRectangularArea& o = object->Rect();
        if (o.Height() > 2 * textHeight || o.top < above || o.bottom > r.top) {
            continue;
        }
        if (o.right <= r.left && o.right <= wrapping.LeftEdge + textHeight) {
            left = true;
        } else if (o.left >= r.right && o.left >= wrapping.RightEdge - textHeight) {
            right = true;
        } else {
            return r;
        }
    }
    if (!left || !right) {
        return r;
    }
    CRectangularArea grown = r;
    grown.top = above;
    return grown;
}

// Whether a letter of the rows of the rectangle stands in the white between the picture
// and the wrapping text (beyond the tolerance's play): those rows are text that runs on
// under the picture, no caption.
bool TextInWhiteBeside(const CRectangularArea& rows, int leftWhite, int rightWhite, const CWrappingText& wrapping,
                       const OxObj::CArray<CImageObject*>& objects, int tolerance) {
    for (const CImageObject* object : objects) {
        const CRectangularArea& o = object->Rect();
        const bool inWhite = (o.left < leftWhite && o.right > wrapping.LeftEdge + tolerance) ||
                             (o.right > rightWhite && o.left < wrapping.RightEdge - tolerance);
        if (inWhite && o.top < rows.bottom - tolerance && rows.top + tolerance < o.bottom) {
            return true;
        }
    }
    return false;
}

// The caption set under the picture inside the wrapping text, empty where there is none:
// its lines one under the other, each of the letters that start within two text heights
// below the picture or the caption's line above and lie within the picture's width. The
// white between the picture and the wrapping text runs on beside the caption; the
// caption ends above the first line with a letter in that white (see TextInWhiteBeside).
CRectangularArea CaptionBelow(const CRectangularArea& r, const CWrappingText& wrapping,
                              const OxObj::CArray<CImageObject*>& objects, int textHeight) {
    const int tolerance = textHeight / 4;
    const int leftWhite = r.left - tolerance;
    const int rightWhite = r.right + tolerance;
    CRectangularArea caption;
    if (leftWhite - wrapping.LeftEdge < textHeight / 2 || wrapping.RightEdge - rightWhite < textHeight / 2) {
        return caption;
    }
    int from = r.bottom;
    while (true) {
        CRectangularArea line;
        for (const CImageObject* object : objects) {
            const CRectangularArea& o = object->Rect();
            if (o.top >= from && o.top < from + 2 * textHeight && o.Height() <= 2 * textHeight && o.left >= leftWhite &&
                o.right <= rightWhite) {
                line.Union(line, o);
            }
        }
        if (line.IsEmpty() || TextInWhiteBeside(line, leftWhite, rightWhite, wrapping, objects, tolerance)) {
            return caption;
        }
        caption.Union(caption, line);
        from = caption.bottom;
    }
}

// The rows of the lines at the head of two neighbouring columns that reach over the
// middle of the gutter into the other column: the bound between the columns steps round
// the end of such a line (a title whose last word ends past the gutter) instead of
// cutting it, so the line lies wholly in one column region. The gutter is the white
// between the two columns' text in the rows from headLimit to bodyBottom; the lines are
// letters (smaller than largest on their shorter side) that start above headLimit. No
// row is added where the columns' text leaves no white between them there.
void AddLinesSteppedRound(const std::vector<CRectangularArea>& left, const std::vector<CRectangularArea>& right,
                          int headLimit, int bodyBottom, int largest, std::vector<std::pair<int, int>>& rows) {
    int leftEdge = INT_MIN;
    int rightEdge = INT_MAX;
    for (const CRectangularArea& r : left) {
        if (r.top >= headLimit && r.bottom <= bodyBottom) {
            leftEdge = std::max<int>(leftEdge, r.right);
        }
    }
    for (const CRectangularArea& r : right) {
        if (r.top >= headLimit && r.bottom <= bodyBottom) {
            rightEdge = std::min<int>(rightEdge, r.left);
        }
    }
    if (leftEdge == INT_MIN || rightEdge == INT_MAX || leftEdge >= rightEdge) {
        return;
    }
    const int middle = (leftEdge + rightEdge) / 2;
    for (const bool fromLeft : {true, false}) {
        const std::vector<CRectangularArea>& own = fromLeft ? left : right;
        for (const CRectangularArea& r : own) {
            const bool over = fromLeft ? r.right > middle : r.left < middle;
            if (!over || r.top >= headLimit || r.MinSide() >= largest) {
                continue;
            }
            // A letter of a line, not a speck alone in the gutter: an object of like
            // height on its row, on the side of its own column, closer than its height.
            const bool inLine = std::any_of(own.begin(), own.end(), [&](const CRectangularArea& o) {
                const int gap = fromLeft ? r.left - o.right : o.left - r.right;
                const int low = std::min(o.Height(), r.Height());
                const int overlap = std::min(o.bottom, r.bottom) - std::max(o.top, r.top);
                return &o != &r && gap >= 0 && gap < r.Height() && std::max(o.Height(), r.Height()) <= 2 * low &&
                       2 * overlap >= low;
            });
            if (inLine) {
                rows.emplace_back(r.top, r.bottom);
            }
        }
    }
}

} // namespace

CColumnBoundServices& ColumnBoundServices() {
    static CColumnBoundServices services;
    return services;
}

CMultyColumnDocumentModelGenerator::CMultyColumnDocumentModelGenerator() = default;

CMultyColumnDocumentModelGenerator::~CMultyColumnDocumentModelGenerator() = default;

void CMultyColumnDocumentModelGenerator::Initialize() {
    CDocumentModelContext& context = Context();
    if (!HasTextColumnServices() || !context.Store || context.Store->ExtractedObjects.IsNull()) {
        Stop();
        return;
    }
    coverage.reset(GetBlockTreeCoverage(context.Page, context.Region, CQuality::Level(819)));
    if (!coverage) {
        Stop();
        return;
    }
    const CQuality garbageLevel = CQuality::Level(768);
    CGarbageRXYCBlocksRemover remover(*coverage, GetResolution(), context.IsCJK(), context.HasMode(0x100));
    CQuality unused;
    remover.RemoveGarbageBlocks(unused, context.Region, garbageLevel, garbage);

    const CRectangularArea& regionRect = context.GetRegionRect();
    workRect = CRectangularArea();
    OxObj::CArray<CHistogramEntry> heights;
    for (int i = 0; i < coverage->GetBlockCount(); i++) {
        const CRXYCBlock* block = coverage->GetBlock(i);
        workRect = CRectangularArea::UnionOf(workRect, block->ObjectsRect());
        const int count = block->HorizontalObjects().Size() + block->VerticalObjects().Size();
        if (block->MedianObjectHeight() > 0 && count > 0) {
            heights.Add(CHistogramEntry{block->MedianObjectHeight(), count});
        }
    }
    workRect = CRectangularArea::IntersectionOf(workRect, regionRect);
    const int typical = heights.IsEmpty() ? PointsToPixels(10, GetResolution()) : CHistogram::GetMedian(heights);
    CExtractedImageObjects& objects = context.GetObjects();
    CGarbageRXYCBlocksRemover::RemoveGarbageRXYCBlocks(workRect, context.Region, objects.Objects(),
                                                       objects.WhiteObjects(), typical, 3, 1);
    // The trimming weighs each row by the width of its text, so a short line apart from
    // the body (a page number of one digit between dashes) can fall below its bound, and
    // what lies outside the work rectangle is left out of every reading. A block wholly
    // above or below it that rates as text stays page content: the header and footer
    // areas read it.
    const CRectangularArea trimmed = workRect;
    for (int i = 0; !trimmed.IsEmpty() && i < coverage->GetBlockCount(); i++) {
        CRXYCBlock* block = coverage->GetBlock(i);
        const CRectangularArea content = CRectangularArea::IntersectionOf(block->ObjectsRect(), regionRect);
        const bool apart = content.bottom <= trimmed.top || content.top >= trimmed.bottom;
        if (!content.IsEmpty() && apart &&
            CGarbageRXYCBlocksRemover::GetGarbageQuality(*block, GetResolution(), context.Region, context.IsCJK(),
                                                         context.HasMode(0x100)) > garbageLevel) {
            workRect = CRectangularArea::UnionOf(workRect, content);
        }
    }
    if (!workRect.IsEmpty() && !LiesInside(workRect, regionRect)) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 164);
    }
    CalculateTextMeasures();
    if (workRect.IsEmpty() || workRect.Width() < 16 * textHeight) {
        Stop();
        return;
    }
    FindPageIncuts();
    FindSeparatorLines();
}

void CMultyColumnDocumentModelGenerator::SetApartPicturesAcrossGutters() {
    const CDocumentModelContext& context = Context();
    if (context.HasMode(MultyColumnNestedMode)) {
        return;
    }
    // The page's objects in the work rectangle. A photograph need hold no object too
    // large to be a letter: the image's thresholding may break a pale one into pieces.
    OxObj::CArray<CImageObject*> inWork;
    OxObj::CArray<const CImageObject*> large;
    const CImageObjectList& all = context.GetObjects().Objects();
    for (CImageObject* object = all.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (LiesInside(object->Rect(), workRect)) {
            inWork.Add(object);
            if (object->Rect().MinSide() >= 4 * textHeight) {
                large.Add(object);
            }
        }
    }
    SetApartWrappedPictures(context, inWork);
    // Read as one column, the lines of three or more columns run on across the gutters
    // and through a picture that the columns' text wraps, and the column holds no picture:
    // each large object not set apart yet is read again in its own area, grown by the
    // half text height its picture's loose edge may reach beyond it.
    const std::vector<CRectangularArea> letters = LettersOf(inWork, textHeight);
    for (const CImageObject* object : large) {
        if (InGutterPicture(object->Rect())) {
            continue;
        }
        CRectangularArea area = object->Rect();
        area.Inflate(textHeight / 2, textHeight / 2);
        SetApartWrappedPictures(ContextOver(RegionOfRect(CRectangularArea::IntersectionOf(area, workRect))), inWork);
        // The white hole the wrapped text leaves round the object is read too where no
        // picture fills it: a dark piece of a pale photograph may be set apart alone.
        const CRectangularArea hole = HoleAround(object->Rect(), letters, workRect, textHeight);
        if (hole != object->Rect() && !FillsHole(object->Rect(), hole)) {
            SetApartWrappedPictures(ContextOver(RegionOfRect(CRectangularArea::IntersectionOf(hole, workRect))),
                                    inWork);
        }
    }
    // A pale photograph that the thresholding broke into pieces holds large objects only
    // where it is dark, and read in its own area each of them is a few junk lines: the
    // rows of the large objects left, across the work rectangle, are read once more.
    OxObj::CArray<const CImageObject*> left;
    for (const CImageObject* object : large) {
        if (!InGutterPicture(object->Rect())) {
            left.Add(object);
        }
    }
    for (const CRectangularArea& rows : RowsOfLargeObjects(left, workRect, textHeight)) {
        SetApartWrappedPictures(ContextOver(RegionOfRect(rows)), inWork);
    }
}

void CMultyColumnDocumentModelGenerator::SetApartWrappedPictures(const CDocumentModelContext& context,
                                                                 const OxObj::CArray<CImageObject*>& inWork) {
    CTextColumnIncutArray regionIncuts;
    CModelObjectArray regionObjects;
    CImageObjectList regionList;
    const std::unique_ptr<CTextColumnDocumentModelObject> column(
            TextColumnServices().ExtractColumn(context, ExtractorSettings(), regionIncuts, regionObjects, regionList));
    if (!column) {
        return;
    }
    // The pictures with text wrapped round them on both sides, each with its caption.
    for (const CDocumentModelObject* object : column->Objects()) {
        if (object->Kind() != DMOK_Picture || InGutterPicture(object->Rect())) {
            continue;
        }
        const CRectangularArea found = WithoutLinesAcrossSides(object->Rect(), inWork, textHeight, wordGap);
        const CWrappingText aroundFound = WrappingText(found, inWork, textHeight, textHeight + lineGap);
        const CRectangularArea r = WithLightPartAbove(found, aroundFound, inWork, textHeight);
        // Measured again only when the light part above made the picture taller.
        const CWrappingText wrapping =
                r == found ? aroundFound : WrappingText(r, inWork, textHeight, textHeight + lineGap);
        if (wrapping.Wrapped) {
            CTextColumnIncut incut;
            const CRectangularArea caption = CaptionBelow(r, wrapping, inWork, textHeight);
            incut.rect = CRectangularArea::UnionOf(r, caption);
            if (!caption.IsEmpty()) {
                incut.reserved |= IncutWithCaptionFlag;
            }
            // A piece of this picture set apart before (read in its own area) is left out.
            for (int i = gutterPictures.Size() - 1; i >= 0; i--) {
                CRectangularArea frame = incut.rect;
                frame.Inflate(textHeight / 2, textHeight / 2);
                if (LiesInside(gutterPictures[i].Incut.rect, frame)) {
                    gutterPictures.DeleteAt(i);
                }
            }
            gutterPictures.Add(CIncutLayout{incut, CDocumentModelInstancePtr()});
        }
    }
}

void CMultyColumnDocumentModelGenerator::SetTextMeasures(int height, int wordGapValue, int lineGapValue) {
    textHeight = height;
    wordGap = wordGapValue;
    lineGap = lineGapValue;
}

void CMultyColumnDocumentModelGenerator::CalculateTextMeasures() {
    if (textHeight != -1) {
        if (wordGap == -1 || lineGap == -1) {
            OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 343);
        }
        return;
    }
    if (wordGap != -1 || lineGap != -1) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 344);
    }
    OxObj::CArray<CHistogramEntry> heights;
    OxObj::CArray<CHistogramEntry> objectGaps;
    OxObj::CArray<CHistogramEntry> lineGaps;
    long long spaced = 0;
    long long unspaced = 0;
    for (int i = 0; coverage && i < coverage->GetBlockCount(); i++) {
        const CRXYCBlock* block = coverage->GetBlock(i);
        int weight = 0;
        for (const auto* list : {&block->HorizontalObjects(), &block->VerticalObjects()}) {
            for (const CImageObject* object : *list) {
                weight += GetTextQuality(*object).Interpolate(0, object->Rect().Width());
            }
        }
        if (block->MedianObjectHeight() != -1) {
            heights.Add(CHistogramEntry{block->MedianObjectHeight(), weight});
        }
        if (block->GapAlongLines() != -1) {
            objectGaps.Add(CHistogramEntry{block->GapAlongLines(), weight});
        }
        if (block->GapAcrossLines() != -1) {
            lineGaps.Add(CHistogramEntry{block->GapAcrossLines(), weight});
            spaced += weight;
        } else if (block->MedianObjectHeight() != -1) {
            unspaced += weight;
        }
    }
    textHeight = heights.IsEmpty() ? PointsToPixels(12, GetResolution()) : CHistogram::GetMedian(heights);
    wordGap = objectGaps.IsEmpty() ? 3 * textHeight / 2 : CHistogram::GetMedian(objectGaps);
    // A line gap shown only by blocks holding fewer letters than the blocks with no
    // spacing of their own (a band of charts: their scales' figures stacked far apart
    // among lone labels and captions) is none of the area's.
    lineGap = lineGaps.IsEmpty() || spaced < unspaced ? 2 * textHeight : CHistogram::GetMedian(lineGaps);
}

void CMultyColumnDocumentModelGenerator::FindPageIncuts() {
    if (Context().HasMode(MultyColumnNestedMode)) {
        return;
    }
    // The incut finder over the work rectangle from the page's text height, with its
    // widest limits; of its sources the separators only (and the block cuts, which add
    // nothing).
    const CDocumentModelContext work = ContextOver(RegionOfRect(workRect));
    const CTextMaterial material;
    CIncutFinderLimits limits;
    limits.MaximumWidth = INT32_MAX;
    limits.TextHeight = textHeight;
    limits.Flags = CTextColumnIncutFinder::BlockCuts | CTextColumnIncutFinder::SeparatorSources;
    CTextColumnIncutArray found;
    TextColumnServices().FindIncuts(work, work.Region, material, limits, found);
    if (found.IsEmpty()) {
        return;
    }
    pageIncutRegion = Rgn::CRegion();
    for (const CTextColumnIncut& incut : found) {
        pageIncuts.Add(CIncutLayout{incut, CDocumentModelInstancePtr()});
        Rgn::CRegion united;
        Rgn::Unite(united, pageIncutRegion, RegionOfRect(incut.rect));
        pageIncutRegion = united;
    }
}

void CMultyColumnDocumentModelGenerator::FindSeparatorLines() {
    CExtractedImageObjects& objects = Context().GetObjects();
    const CRectangularArea& regionRect = Context().GetRegionRect();
    OxObj::CArray<CImageObject*> all;
    CollectList(objects.BlackSeparators(), all);
    CollectList(objects.GradientSeparators(), all);
    CollectList(objects.DottedSeparators(), all);
    OxObj::CArray<CImageObject*> candidates;
    for (CImageObject* separator : all) {
        if (!separator->IsVertical() && LiesInside(separator->Rect(), regionRect)) {
            candidates.Add(separator);
        }
    }
    // A separator already in a group still seeds its own group: the consumers only ask
    // whether some group or some listed separator meets their condition.
    for (int i = 0; i < candidates.Size(); i++) {
        CRectangularArea group = candidates[i]->Rect();
        bool partnered = false;
        for (int j = i + 1; j < candidates.Size(); j++) {
            if (!IsOnSameLine(*candidates[i], *candidates[j], textHeight)) {
                continue;
            }
            if (!partnered) {
                separatorLines.Add(candidates[i]);
                partnered = true;
            }
            separatorLines.Add(candidates[j]);
            group = CRectangularArea::UnionOf(group, candidates[j]->Rect());
        }
        if (partnered) {
            separatorGroups.Add(group);
        }
    }
}

CDocumentModelInstancePtr CMultyColumnDocumentModelGenerator::GenerateNextInstance() {
    if (workRect.Width() < std::max(4 * textHeight, 5 * lineGap)) {
        Stop();
        return CDocumentModelInstancePtr();
    }
    if (!boundsPhase) {
        while (columnCount <= MaxColumns) {
            CDocumentModelInstancePtr instance = TryCoverageLayout();
            columnCount++;
            if (!instance.IsNull()) {
                return instance;
            }
        }
        boundsPhase = true;
        columnCount = 2;
        if (ratedCounts == 0) {
            SetApartPicturesAcrossGutters();
        }
    }
    while (columnCount <= MaxColumns) {
        CDocumentModelInstancePtr instance = TryBoundsLayout();
        columnCount++;
        if (!instance.IsNull()) {
            return instance;
        }
    }
    return CDocumentModelInstancePtr();
}

CQuality CMultyColumnDocumentModelGenerator::GetQualityUpperBound() const {
    return boundsPhase && columnCount > MaxColumns ? CQuality::Minimum : CQuality::Maximum;
}

CDocumentModelInstancePtr CMultyColumnDocumentModelGenerator::TryCoverageLayout() {
    bool setApart = false;
    CDocumentModelInstancePtr instance = TryCoverageLayout(true, setApart);
    // Running lines set apart from the columns may leave no reading (the header area they
    // join may read too poorly): the lines are then tried where the grid puts them, in their
    // columns, so that setting them apart never loses a reading.
    if (instance.IsNull() && setApart) {
        instance = TryCoverageLayout(false, setApart);
    }
    return instance;
}

CDocumentModelInstancePtr CMultyColumnDocumentModelGenerator::TryCoverageLayout(bool runningLinesApart,
                                                                                bool& setApart) {
    CalculateTextMeasures();
    CColumnSlots slots;
    CSpanningGroups groups;
    CRectangularArea columnsRect;
    if (!FindColumnSlots(slots, groups, columnsRect, runningLinesApart, &setApart)) {
        return CDocumentModelInstancePtr();
    }
    CTextColumnArray columns;
    CTextColumnIncutArray columnIncuts;
    CModelObjectArray objects;
    CImageObjectList list;
    if (!CreateTextColumns(columnsRect, slots, groups, columns, columnIncuts, objects, list)) {
        return CDocumentModelInstancePtr();
    }
    RemoveIncutsInsideTables(columns, groups);
    CDocumentModelInstancePtr header;
    CDocumentModelInstancePtr footer;
    if (!AnalyseHeaderAndFooter(columns, groups, header, footer)) {
        return CDocumentModelInstancePtr();
    }
    if (!groups.empty() && Context().HasMode(MultyColumnNestedMode)) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 1328);
        return CDocumentModelInstancePtr();
    }
    if (!CheckIncutPlacement(columns, groups)) {
        return CDocumentModelInstancePtr();
    }
    CIncutLayoutArray incuts;
    AnalyseIncuts(groups, columnIncuts, columns, header.Get(), footer.Get(), false, incuts);
    return CreateInstance(columns, header.Get(), footer.Get(), incuts, objects, list, false);
}

// Bounds phase ------------------------------------------------------------------------

bool CMultyColumnDocumentModelGenerator::SpansWorkRect(const CColumnBound& bound) const {
    if (bound.Bottom() < workRect.bottom) {
        return false;
    }
    // Beside a picture set apart from the gutters the bound may begin under a head of
    // the columns that it cannot cross (a title whose letters stand on the gutter),
    // in the upper third of the work rectangle: the head is read above the columns.
    return gutterPictures.IsEmpty() ? bound.Top() <= workRect.top : BeginsUnderHead(bound);
}

bool CMultyColumnDocumentModelGenerator::BeginsUnderHead(const CColumnBound& bound) const {
    return bound.Bottom() >= workRect.bottom && bound.Top() <= workRect.top + workRect.Height() / 3;
}

bool CMultyColumnDocumentModelGenerator::InGutterPicture(const CRectangularArea& rect) const {
    // The rules that frame the picture lie on its edges.
    for (const CIncutLayout& picture : gutterPictures) {
        CRectangularArea frame = picture.Incut.rect;
        frame.Inflate(textHeight / 2, textHeight / 2);
        if (LiesInside(rect, frame)) {
            return true;
        }
    }
    return false;
}

bool CMultyColumnDocumentModelGenerator::FillsHole(const CRectangularArea& rect, const CRectangularArea& hole) const {
    for (const CIncutLayout& picture : gutterPictures) {
        const CRectangularArea common = CRectangularArea::IntersectionOf(picture.Incut.rect, hole);
        if (picture.Incut.rect.Intersects(rect) && 2 * common.Area() >= hole.Area()) {
            return true;
        }
    }
    return false;
}

bool CMultyColumnDocumentModelGenerator::OnGutterPictureFrame(const CRectangularArea& rect) const {
    for (const CIncutLayout& picture : gutterPictures) {
        CRectangularArea frame = picture.Incut.rect;
        frame.Inflate(textHeight / 2, 3 * textHeight);
        if (LiesInside(rect, frame)) {
            return true;
        }
    }
    return false;
}

bool CMultyColumnDocumentModelGenerator::IsEdgeOfPicture(const CRectangularArea& frame) {
    if (!regionPicturesRead) {
        regionPicturesRead = true;
        CTextColumnIncutArray incuts;
        CModelObjectArray objects;
        CImageObjectList list;
        const std::unique_ptr<CTextColumnDocumentModelObject> column(
                TextColumnServices().ExtractColumn(Context(), ExtractorSettings(), incuts, objects, list));
        if (column) {
            for (const CDocumentModelObject* object : column->Objects()) {
                if (object->Kind() == DMOK_Picture) {
                    regionPictures.push_back(object->Rect());
                }
            }
        }
    }
    return std::any_of(regionPictures.begin(), regionPictures.end(), [&](CRectangularArea picture) {
        picture.Inflate(textHeight / 2, textHeight / 2);
        return LiesInside(frame, picture);
    });
}

bool CMultyColumnDocumentModelGenerator::IsCrossedBySeparatorLine(int x) {
    for (const CRectangularArea& r : separatorGroups) {
        if (r.left + textHeight < x && x < r.right - textHeight && !OnGutterPictureFrame(r) && !IsEdgeOfPicture(r)) {
            return true;
        }
    }
    return false;
}

CDocumentModelInstancePtr CMultyColumnDocumentModelGenerator::TryBoundsLayout() {
    bool headFailed = false;
    CDocumentModelInstancePtr instance = TryBoundsLayout(false, headFailed);
    // Bounds that begin a few lines down under a head (where the columns' first lines
    // stand close across a gutter) leave those lines in the head by HeadEndAbove, and
    // no reading takes such a head: it is tried again ending at the widest white band.
    if (instance.IsNull() && headFailed) {
        instance = TryBoundsLayout(true, headFailed);
    }
    return instance;
}

CDocumentModelInstancePtr CMultyColumnDocumentModelGenerator::TryBoundsLayout(bool headAtWidestGap, bool& headFailed) {
    headFailed = false;
    if (HasRated(columnCount) || !ColumnBoundServices().CreateBound) {
        return CDocumentModelInstancePtr();
    }
    const int n = columnCount;
    const int x0 = workRect.left;
    const int x1 = workRect.right;
    const int w0 = workRect.Width();
    std::vector<CColumnBound*> columnBounds;
    for (int i = 1; i < n; i++) {
        const int x = x0 + w0 * i / n;
        const int low = columnBounds.empty() ? x0 + 1 : columnBounds.back()->RightmostX() + 1;
        const int high = x1 - 1;
        if (high - low < 1 || x <= low || x >= high || IsCrossedBySeparatorLine(x)) {
            return CDocumentModelInstancePtr();
        }
        CColumnBound* bound = FindBound(x, low, high);
        if (!bound) {
            return CDocumentModelInstancePtr();
        }
        if (bound->LeftmostX() < low) {
            OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 3506);
        }
        if (bound->RightmostX() > high) {
            OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 3507);
        }
        columnBounds.push_back(bound);
    }
    for (const CColumnBound* bound : columnBounds) {
        if (!SpansWorkRect(*bound) && !BeginsUnderHead(*bound)) {
            OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 3517);
            return CDocumentModelInstancePtr();
        }
    }
    // Bounds that begin under a head they cannot cross: the columns reach up to the
    // head's end.
    int boundsTop = workRect.top;
    for (const CColumnBound* bound : columnBounds) {
        boundsTop = std::max(boundsTop, bound->Top());
    }
    const bool headAbove = boundsTop > workRect.top;
    const auto middle = [](const CColumnBound* b) { return (b->LeftmostX() + b->RightmostX()) / 2; };
    const CRectangularArea& regionRect = Context().GetRegionRect();
    // The columns under the head. Beside pictures set apart from the gutters the head
    // is over them all; else it is over the columns beside the bounds that begin under
    // it, and the columns beyond reach the top: a title over some of the columns of a
    // newspaper page, the others running up beside it.
    int headFirst = 0;
    int headLast = n - 1;
    if (headAbove && gutterPictures.IsEmpty()) {
        int first = -1;
        int last = -1;
        for (int i = 0; i < n - 1; i++) {
            if (columnBounds[i]->Top() > workRect.top) {
                first = first < 0 ? i : first;
                last = i;
            }
        }
        for (int i = first; i <= last; i++) {
            if (columnBounds[i]->Top() <= workRect.top) {
                return CDocumentModelInstancePtr();
            }
        }
        if (first == 0 && last == n - 2) {
            return CDocumentModelInstancePtr();
        }
        headFirst = first;
        headLast = last + 1;
        const std::vector<const CColumnBound*> beside = {headFirst > 0 ? columnBounds[headFirst - 1] : nullptr,
                                                         headLast < n - 1 ? columnBounds[headLast] : nullptr};
        for (const CColumnBound* bound : beside) {
            if (bound && IsCrossedAboveBy(*bound, boundsTop)) {
                return CDocumentModelInstancePtr();
            }
        }
    }
    const int headLeft = headFirst == 0 ? regionRect.left : middle(columnBounds[headFirst - 1]);
    const int headRight = headLast == n - 1 ? regionRect.right : middle(columnBounds[headLast]);
    const int headEnd = !headAbove        ? -1
                        : headAtWidestGap ? HeadEndAtWidestGap(boundsTop, headLeft, headRight)
                                          : HeadEndAbove(boundsTop, headLeft, headRight);
    std::vector<Rgn::CRegion> regions;
    for (int i = 0; i < n; i++) {
        Rgn::CRegion region;
        Rgn::CRegion bounded = GetBoundsColumnRegion(i, columnBounds);
        if (headEnd >= 0 && headEnd < boundsTop && i >= headFirst && i <= headLast) {
            const int left = i == 0 ? regionRect.left : middle(columnBounds[i - 1]);
            const int right = i == n - 1 ? regionRect.right : middle(columnBounds[i]);
            Rgn::CRegion united;
            Rgn::Unite(united, bounded, RegionOfRect(CRectangularArea(left, headEnd, right, boundsTop)));
            bounded = std::move(united);
        }
        Rgn::Intersect(region, bounded, Context().Region);
        for (const CIncutLayout& picture : gutterPictures) {
            Rgn::CRegion less;
            Rgn::Subtract(less, region, RegionOfRect(picture.Incut.rect));
            region = std::move(less);
        }
        if (region.IsEmpty()) {
            return CDocumentModelInstancePtr();
        }
        regions.push_back(std::move(region));
    }
    // A title whose words run across a gutter at their own spacing is one line above the
    // columns, not two lines at the tops of two columns: the columns begin below it, and
    // the area above them is read as the header.
    CDocumentModelInstancePtr header;
    // A head over some of the columns only stands beside the others' tops: a line that
    // the bounds cut runs across them all, and this reading is not the page's.
    int headBottom = FindHeadLinesCutByBounds(regions);
    if (headBottom >= 0 && (headFirst > 0 || headLast < n - 1)) {
        return CDocumentModelInstancePtr();
    }
    if (headAbove) {
        headBottom = std::max(headBottom, headEnd);
    }
    if (headBottom >= 0) {
        const int m = FractionOfPointsToPixels(3, 2, GetResolution());
        const CRectangularArea headRect(headLeft, std::max<int>(regionRect.top, workRect.top - m), headRight,
                                        headBottom);
        // A head that no single column reads leaves the columns as the bounds cut them.
        header = AnalyseRectLayout(headRect, false);
        if (header.IsNull() && headAbove) {
            headFailed = true;
            return CDocumentModelInstancePtr();
        }
        if (!header.IsNull()) {
            const Rgn::CRegion below(OxObj::CRect(regionRect.left, headBottom, regionRect.right, regionRect.bottom));
            for (int i = headFirst; i <= headLast; i++) {
                Rgn::CRegion& region = regions[i];
                Rgn::CRegion column;
                Rgn::Intersect(column, region, below);
                if (column.IsEmpty()) {
                    return CDocumentModelInstancePtr();
                }
                region = std::move(column);
            }
        }
    }
    CTextColumnArray columns;
    CTextColumnIncutArray columnIncuts;
    CModelObjectArray objects;
    CImageObjectList list;
    for (int i = 0; i < n; i++) {
        const Rgn::CRegion& region = regions[i];
        CTextColumnIncutArray incuts;
        CModelObjectArray columnObjects;
        CImageObjectList columnList;
        CTextColumnDocumentModelObject* column = TextColumnServices().ExtractColumn(
                ContextOver(region), ExtractorSettings(), incuts, columnObjects, columnList);
        if (!column) {
            return CDocumentModelInstancePtr();
        }
        columns.Add(column);
        for (const CTextColumnIncut& incut : incuts) {
            columnIncuts.Add(incut);
        }
        columnObjects.MoveTo(objects);
        list.AddListLast(columnList);
    }
    CIncutLayoutArray incuts;
    AnalyseIncuts(CSpanningGroups(), columnIncuts, columns, header.Get(), nullptr, true, incuts);
    const Rgn::CRegion headerRegion = header.IsNull() ? Rgn::CRegion() : header->GetRegion();
    for (CIncutLayout& picture : gutterPictures) {
        if (picture.Instance.IsNull()) {
            picture.Instance =
                    AnalyseIncutLayout(picture.Incut, RegionOfRect(picture.Incut.rect), headerRegion, Rgn::CRegion());
        }
        if (!picture.Instance.IsNull()) {
            incuts.Add(picture);
        }
    }
    return CreateInstance(columns, header.Get(), nullptr, incuts, objects, list, true);
}

int CMultyColumnDocumentModelGenerator::HeadEndAtWidestGap(int boundsTop, int left, int right) const {
    // The rows the objects above the bounds' top cover, and the widest white band between
    // them: the head ends where it begins.
    std::vector<std::pair<int, int>> rows;
    const CImageObjectList& all = Context().GetObjects().Objects();
    for (const CImageObject* object = all.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const CRectangularArea& r = object->Rect();
        if (r.top < boundsTop && r.bottom > workRect.top && LiesInside(r, workRect) && !InGutterPicture(r) &&
            MiddleBetween(r, left, right)) {
            rows.emplace_back(r.top, std::min<int>(r.bottom, boundsTop));
        }
    }
    std::sort(rows.begin(), rows.end());
    int end = boundsTop;
    int widest = 0;
    int reached = -1;
    for (const auto& [top, bottom] : rows) {
        if (reached >= 0 && top - reached > widest) {
            widest = top - reached;
            end = reached;
        }
        reached = std::max(reached, bottom);
    }
    return end;
}

bool CMultyColumnDocumentModelGenerator::IsCrossedAboveBy(const CColumnBound& bound, int boundsTop) const {
    // Objects of the head (those that start more than a line above the bounds' top, as
    // HeadEndAbove counts them) standing within a few word gaps of the bound on both of
    // its sides in one row: a line that runs across it.
    const int cut = boundsTop - textHeight - lineGap;
    const int reach = 3 * std::max(wordGap, 1);
    std::vector<CRectangularArea> left;
    std::vector<CRectangularArea> right;
    const CImageObjectList& all = Context().GetObjects().Objects();
    for (const CImageObject* object = all.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const CRectangularArea& r = object->Rect();
        if (r.top >= cut || !LiesInside(r, workRect) || InGutterPicture(r)) {
            continue;
        }
        if (r.right <= bound.LeftmostX() && bound.LeftmostX() - r.right < reach) {
            left.push_back(r);
        } else if (r.left >= bound.RightmostX() && r.left - bound.RightmostX() < reach) {
            right.push_back(r);
        }
    }
    for (const CRectangularArea& a : left) {
        for (const CRectangularArea& b : right) {
            if (a.top < b.bottom && b.top < a.bottom) {
                return true;
            }
        }
    }
    return false;
}

int CMultyColumnDocumentModelGenerator::HeadEndAbove(int boundsTop, int left, int right) const {
    // A bound begins at the first row of text where it finds white on its way down: the
    // lines that start more than a line above that row belong to the head, those
    // within a line of it (a column's first line half a line above the next column's)
    // to the columns.
    const int cut = boundsTop - textHeight - lineGap;
    int end = -1;
    const CImageObjectList& all = Context().GetObjects().Objects();
    for (const CImageObject* object = all.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const CRectangularArea& r = object->Rect();
        if (r.top < cut && r.bottom > workRect.top && LiesInside(r, workRect) && !InGutterPicture(r) &&
            MiddleBetween(r, left, right)) {
            end = std::max<int>(end, r.bottom);
        }
    }
    return end < 0 ? boundsTop : std::min(end, boundsTop);
}

int CMultyColumnDocumentModelGenerator::FindHeadLinesCutByBounds(const std::vector<Rgn::CRegion>& columnRegions) const {
    // The page's objects of at least half the text height, each in the column region that
    // holds its centre.
    const int lowest = std::max(1, textHeight / 2);
    std::vector<std::vector<CRectangularArea>> byColumn(columnRegions.size());
    const CImageObjectList& all = Context().GetObjects().Objects();
    for (const CImageObject* object = all.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const CRectangularArea& r = object->Rect();
        if (r.Height() < lowest || r.bottom <= workRect.top || r.top >= workRect.bottom || InGutterPicture(r)) {
            continue;
        }
        const int cx = (r.left + r.right) / 2;
        const int cy = (r.top + r.bottom) / 2;
        for (size_t i = 0; i < columnRegions.size(); i++) {
            if (columnRegions[i].ContainsPoint(cx, cy)) {
                byColumn[i].push_back(r);
                break;
            }
        }
    }
    // The cut lines: an object of a column and one of the next column beside it, of like
    // height, overlapping by half the lower one's height, with a gap below that height.
    std::vector<std::pair<int, int>> cutRows;
    for (size_t i = 0; i + 1 < byColumn.size(); i++) {
        std::vector<CRectangularArea> left = byColumn[i];
        std::sort(left.begin(), left.end(),
                  [](const CRectangularArea& a, const CRectangularArea& b) { return a.right < b.right; });
        for (const CRectangularArea& b : byColumn[i + 1]) {
            auto from = std::lower_bound(left.begin(), left.end(), b.left - b.Height(),
                                         [](const CRectangularArea& a, int x) { return a.right < x; });
            for (auto it = from; it != left.end() && it->right <= b.left; ++it) {
                const CRectangularArea& a = *it;
                const int low = std::min(a.Height(), b.Height());
                const int high = std::max(a.Height(), b.Height());
                const int overlap = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
                if (b.left - a.right < low && high <= 2 * low && 2 * overlap >= low) {
                    cutRows.emplace_back(std::min(a.top, b.top), std::max(a.bottom, b.bottom));
                }
            }
        }
    }
    const int headLimit = workRect.top + workRect.Height() / 3;
    for (size_t i = 0; i + 1 < byColumn.size(); i++) {
        AddLinesSteppedRound(byColumn[i], byColumn[i + 1], headLimit, workRect.top + 2 * workRect.Height() / 3,
                             4 * textHeight, cutRows);
    }
    if (cutRows.empty()) {
        return -1;
    }
    // Lines cut lower down are no title over the columns: the bounds run through text
    // of one column there, and this reading is left as it is.
    int headBottom = -1;
    for (const auto& [top, bottom] : cutRows) {
        if (top >= headLimit) {
            return -1;
        }
        headBottom = std::max(headBottom, bottom);
    }
    // The cut lines take in every object of their type on them (the descenders of the
    // words beside the cut among them), none twice their height (a picture beside them).
    const auto inCutRow = [&cutRows](const CRectangularArea& r) {
        return std::any_of(cutRows.begin(), cutRows.end(),
                           [&r](const auto& row) { return r.top < row.second && row.first < r.bottom; });
    };
    for (const std::vector<CRectangularArea>& column : byColumn) {
        for (const CRectangularArea& r : column) {
            const bool onLine = std::any_of(cutRows.begin(), cutRows.end(), [&r](const auto& row) {
                return r.top < row.second && row.first < r.bottom && r.Height() <= 2 * (row.second - row.first);
            });
            if (onLine) {
                headBottom = std::max<int>(headBottom, r.bottom);
            }
        }
    }
    // Above the cut lines, no text of one column may stand beside text of the next: the
    // head of the columns holds no columns of its own.
    std::vector<std::vector<std::pair<int, int>>> spans(byColumn.size());
    for (size_t i = 0; i < byColumn.size(); i++) {
        for (const CRectangularArea& r : byColumn[i]) {
            if (r.top < headBottom && !inCutRow(r)) {
                spans[i].emplace_back(r.top, r.bottom);
            }
        }
    }
    for (size_t i = 0; i + 1 < spans.size(); i++) {
        for (const auto& [top, bottom] : spans[i]) {
            for (const auto& [otherTop, otherBottom] : spans[i + 1]) {
                if (top < otherBottom && otherTop < bottom) {
                    return -1;
                }
            }
        }
    }
    return headBottom;
}

CColumnBound* CMultyColumnDocumentModelGenerator::FindBound(int x, int low, int high) {
    if (high - low <= 1 || x <= low || x >= high) {
        return nullptr;
    }
    const int half = 5 * lineGap / 2;
    const CRectangularArea window(std::max({x - half, static_cast<int>(workRect.left), low}), workRect.top,
                                  std::min({x + half, static_cast<int>(workRect.right), high}), workRect.bottom);
    for (int key = window.left; key <= window.right; key++) {
        const int index = boundsByX.FindIndex(key);
        if (index < 0) {
            continue;
        }
        CColumnBound* bound = boundsByX.ValueAt(index);
        if (bound && (bound->LeftmostX() < low || bound->RightmostX() > high)) {
            return nullptr;
        }
        return bound;
    }
    CColumnBound* bound = CreateBoundAt(x, window);
    boundsByX.Add(x, bound);
    return bound;
}

CColumnBound* CMultyColumnDocumentModelGenerator::CreateBoundAt(int x, const CRectangularArea& window) {
    CExtractedImageObjects& objects = Context().GetObjects();
    CColumnBoundRequest request;
    request.X = x;
    const CRectangularArea& regionRect = Context().GetRegionRect();
    request.Rect = CRectangularArea(window.left, regionRect.top, window.right, regionRect.bottom);
    for (CExtractedImageObjectList* list : {&objects.Objects(), &objects.WhiteObjects()}) {
        for (CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            const CRectangularArea& r = object->Rect();
            if (r.left < window.right && window.left < r.right && r.top >= window.top && r.bottom <= window.bottom &&
                !InGutterPicture(r)) {
                request.HeadObjects.Add(object);
            }
        }
    }
    for (CImageObject* object = objects.WhiteSeparators().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        if (object->Rect().Intersects(window) && !InGutterPicture(object->Rect())) {
            request.WhiteSeparators.Add(object);
        }
    }
    for (CExtractedImageObjectList* list : {&objects.BlackSeparators(), &objects.DottedSeparators()}) {
        for (CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
            if (!object->IsVertical() && object->Rect().Intersects(window) && !OnGutterPictureFrame(object->Rect())) {
                request.HorizontalSeparators.Add(object);
            }
        }
    }
    request.LineGap = lineGap;
    request.TextHeight = textHeight;
    request.WordGap = wordGap;
    std::unique_ptr<CColumnBound> bound(ColumnBoundServices().CreateBound(request));
    if (bound && !SpansWorkRect(*bound)) {
        const bool inside = bound->LeftmostX() <= x && x < bound->RightmostX();
        // Without pictures on the gutters a bound that begins under a head is kept when
        // no other bound spans the work rectangle: the reading takes the head over the
        // columns beside it.
        std::unique_ptr<CColumnBound> underHead;
        if (gutterPictures.IsEmpty() && BeginsUnderHead(*bound)) {
            underHead = std::move(bound);
        }
        bound.reset();
        if (inside || request.WhiteSeparators.IsEmpty()) {
            bound = std::move(underHead);
            if (!bound) {
                return BoundUnderHeadOfPictures(request);
            }
        } else {
            request.WhiteSeparators.DeleteAll();
            bound.reset(ColumnBoundServices().CreateBound(request));
            if (bound && !SpansWorkRect(*bound)) {
                bound.reset();
                if (!underHead) {
                    return BoundUnderHeadOfPictures(request);
                }
            }
            if (!bound) {
                bound = std::move(underHead);
            }
        }
    }
    if (!bound) {
        return nullptr;
    }
    bounds.push_back(std::move(bound));
    return bounds.back().get();
}

CColumnBound* CMultyColumnDocumentModelGenerator::BoundUnderHeadOfPictures(CColumnBoundRequest& request) {
    if (gutterPictures.IsEmpty()) {
        return nullptr;
    }
    // The bound grows up the gutter band by band, and where the window holds few
    // objects (the picture's are left out) a band reaches from the columns' text under
    // the picture up to a title over the columns whose letters stand on the gutter: the
    // bound ends there. Without the objects above the pictures it runs on up; a title it
    // then cuts is read above the columns (FindHeadLinesCutByBounds).
    int picturesTop = INT_MAX;
    for (const CIncutLayout& picture : gutterPictures) {
        picturesTop = std::min<int>(picturesTop, picture.Incut.rect.top);
    }
    OxObj::CArray<CImageObject*> below;
    for (CImageObject* object : request.HeadObjects) {
        if (object->top >= picturesTop) {
            below.Add(object);
        }
    }
    if (below.Size() == request.HeadObjects.Size()) {
        return nullptr;
    }
    request.HeadObjects = below;
    std::unique_ptr<CColumnBound> bound(ColumnBoundServices().CreateBound(request));
    if (!bound || !SpansWorkRect(*bound)) {
        return nullptr;
    }
    bounds.push_back(std::move(bound));
    return bounds.back().get();
}

Rgn::CRegion CMultyColumnDocumentModelGenerator::GetBoundsColumnRegion(int index,
                                                                       const std::vector<CColumnBound*>& columnBounds) {
    const int n = columnCount;
    if (index < 0 || index >= n) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 3279);
        return Rgn::CRegion();
    }
    if (static_cast<int>(columnBounds.size()) != n - 1) {
        OX_INTERNAL_ERROR_AT("MultyColumnDocumentModelGenerator", 3280);
        return Rgn::CRegion();
    }
    const int m = FractionOfPointsToPixels(3, 2, GetResolution());
    int top = workRect.top - m;
    int bottom = workRect.bottom + m;
    if (index < n - 1) {
        top = std::max(top, columnBounds[index]->Top());
        bottom = std::min(bottom, columnBounds[index]->Bottom());
    }
    if (index > 0) {
        top = std::max(top, columnBounds[index - 1]->Top());
        bottom = std::min(bottom, columnBounds[index - 1]->Bottom());
    }
    const CRectangularArea& regionRect = Context().GetRegionRect();
    if (index == 0) {
        return columnBounds[0]->RegionFromX(regionRect.left, top, bottom);
    }
    if (index == n - 1) {
        return columnBounds[n - 2]->RegionToX(regionRect.right, top, bottom);
    }
    return columnBounds[index - 1]->RegionTo(*columnBounds[index], top, bottom);
}

void RegisterMultyColumnModel() {
    RegisterDocumentModelGenerator(MultyColumn, [] {
        return static_cast<CDocumentModelGenerator*>(new CMultyColumnDocumentModelGenerator());
    });
}
