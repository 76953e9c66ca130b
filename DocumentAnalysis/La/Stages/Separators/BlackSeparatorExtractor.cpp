#include "Stages/Separators/BlackSeparatorExtractor.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/Separators/SeparatorBuilder.h"
#include "Stages/Separators/SeparatorGeometry.h"
#include "UnSup/Quality.h"
#include "UnSup/ShortRegion.h"

namespace {

using RLELine::CRun;

int Pixels(const OxObj::rational& points, int resolution) { return FractionOfPointsToPixels(points, resolution); }

// A row cropped to [0, width) into the buffer; returns the buffer.
const CRun* CroppedRow(const CRun* row, int width, std::vector<CRun>& buffer) {
    RLELine::Crop(row, 0, width, buffer.data(), 0, 1);
    return buffer.data();
}

// Rectangle of one run of row y: [start, end) x [y, y + 1).
CRectangularArea RunRect(int start, int end, int y) { return CRectangularArea(start, y, end, y + 1); }

// One connected set of long runs under construction, in the transposed space where
// its line runs down the rows.
struct CPiece {
    CRectangularArea rect;
    std::int64_t pixels = 0;
    int runs = 0;
    std::int64_t shift = 0;
    int loops = 0;
    int maxRun = 0;
    std::int64_t centreSum = 0;
    CShortRegion shape;
    int parent = -1;
    int lastRow = -1;
};

// The union-find of the pieces: the piece a piece was united into, recursively.
int RootOf(std::vector<CPiece>& pieces, int index) {
    int root = index;
    while (pieces[root].parent >= 0) {
        root = pieces[root].parent;
    }
    while (pieces[index].parent >= 0) {
        const int next = pieces[index].parent;
        pieces[index].parent = root;
        index = next;
    }
    return root;
}

// Whether a run of the next row continues the piece: a length near the piece's mean
// thickness and one of its ends where the piece's edge would be.
bool Continues(const CPiece& piece, int start, int end, bool gradientMode) {
    const std::int64_t length = end - start;
    const std::int64_t rows = piece.rect.Height();
    const std::int64_t pixels = piece.pixels;
    if (rows <= 0 || pixels <= 0) {
        return false;
    }
    // T / k <= length <= T x k with T = pixels / rows and k = 2 (5/2 for gradients).
    const std::int64_t kn = gradientMode ? 5 : 2;
    const std::int64_t kd = gradientMode ? 2 : 1;
    if (pixels * kd > length * rows * kn || length * rows * kd > pixels * kn) {
        return false;
    }
    const std::int64_t mFloor = DivideFloor(piece.centreSum, 2 * pixels);
    const std::int64_t mCeiling = DivideCeiling(piece.centreSum, 2 * pixels);
    const std::int64_t wide = DivideCeiling(7 * pixels, 12 * rows);
    const std::int64_t narrow = DivideFloor(5 * pixels, 12 * rows);
    const bool startFits = start >= mFloor - wide && start <= mFloor - narrow;
    const bool endFits = end >= mCeiling + narrow && end <= mCeiling + wide;
    return startFits || endFits;
}

struct CRunOfPiece {
    int start;
    int end;
    int piece;
};

// A letter's stem or bowl that touches a rule from one side thickens the rule's
// cross-section over a stretch. Such a run of the next row, when it holds the
// previous cross-section of a piece long enough to know its thickness and reaches
// out of it on one side only by more than a pixel of wander, keeps only the line's
// own thickness measured from its free edge: the letter's ink stays out of the line
// (and in the image for the text), and the line runs on through the stretch instead
// of breaking there. A stroke crossing the rule (ink on both sides) is left as it is.
// Returns whether the run was cut to [start, end).
bool CutToLine(const CPiece& piece, const CRunOfPiece& before, int minimumRows, int& start, int& end) {
    const int rows = piece.rect.Height();
    if (rows < minimumRows || piece.pixels <= 0) {
        return false;
    }
    const int thickness = std::max(1, RoundedMean(piece.pixels, rows));
    if (rows < 2 * thickness || end - start <= thickness + 1) {
        return false;
    }
    // The run must hold the previous cross-section (one pixel of wander allowed).
    if (start > before.start + 1 || end < before.end - 1) {
        return false;
    }
    const bool outBefore = start < before.start - 1;
    const bool outAfter = end > before.end + 1;
    if (outBefore == outAfter) {
        return false;
    }
    if (outBefore) {
        start = end - thickness;
    } else {
        end = start + thickness;
    }
    return true;
}

void AddRun(CPiece& piece, int start, int end, int y, int overlap) {
    const CRectangularArea run = RunRect(start, end, y);
    const int length = end - start;
    piece.rect = CRectangularArea::UnionOf(piece.rect, run);
    piece.pixels += length;
    piece.runs++;
    piece.shift += length - overlap;
    piece.maxRun = std::max(piece.maxRun, length);
    piece.centreSum += static_cast<std::int64_t>(start + end) * length;
    piece.lastRow = y;
    if (piece.shape.IsEmpty()) {
        piece.shape.AddRect(run);
        return;
    }
    // The run widens the last rectangle while the piece keeps its thickness.
    const CRectangularArea& last = piece.shape[piece.shape.Size() - 1];
    const CRectangularArea united(std::min<int>(last.left, start), last.top, std::max<int>(last.right, end), y + 1);
    const int thickness = RoundedMean(piece.pixels, piece.rect.Height());
    const int w = united.Width();
    const bool keepsThickness = std::abs(w - thickness) <= 1 || (5 * thickness <= 6 * w && 5 * w <= 6 * thickness);
    piece.shape.AddRect(keepsThickness ? united : run);
}

// A shape of a piece that is done with, emptied, kept for a later piece: a few
// hundred of them at most, none with room for many rectangles, so that a large
// page keeps no more memory than its pieces need; any other is freed.
void KeepSpareShape(CShortRegion& shape, std::vector<CShortRegion>& spareShapes) {
    const std::size_t keptShapes = 256;
    const int keptRoom = 64;
    if (spareShapes.size() < keptShapes && shape.Rects().Capacity() <= keptRoom) {
        shape.Empty();
        spareShapes.push_back(std::move(shape));
    } else {
        const CShortRegion released(std::move(shape));
    }
}

// The other piece's shape joins the spare shapes.
void UnitePieces(CPiece& target, CPiece& other, std::vector<CShortRegion>& spareShapes) {
    target.rect = CRectangularArea::UnionOf(target.rect, other.rect);
    target.pixels += other.pixels;
    target.runs += other.runs;
    target.shift += other.shift;
    target.loops += other.loops;
    target.maxRun = std::max(target.maxRun, other.maxRun);
    target.centreSum += other.centreSum;
    target.lastRow = std::max(target.lastRow, other.lastRow);
    target.shape.AddRegion(other.shape);
    KeepSpareShape(other.shape, spareShapes);
}

// Height of the bounding union of rects[first, last); 0 when none.
CRectangularArea UnionOfRange(const OxObj::CArray<CRectangularArea>& rects, int first, int last) {
    CRectangularArea result;
    for (int i = first; i < last; i++) {
        result = CRectangularArea::UnionOf(result, rects[i]);
    }
    return result;
}

int AreaOfRange(const OxObj::CArray<CRectangularArea>& rects, int first, int last) {
    int area = 0;
    for (int i = first; i < last; i++) {
        area += rects[i].Area();
    }
    return area;
}

// How far a rectangle reaches out of [x0, x1) on both sides.
int ReachOutside(const CRectangularArea& rect, int x0, int x1) {
    if (rect.IsEmpty()) {
        return 0;
    }
    return std::max(0, x0 - rect.left) + std::max(0, rect.right - x1);
}

// Runs of the row inside [x0, x1).
int BlackBetween(const CRLEImageBody& image, int row, int x0, int x1) {
    if (row < 0 || row >= image.Height()) {
        return 0;
    }
    return RLELine::LengthBetween(image.RowStart(row), 1, x0, x1);
}

// The part of the image inside the rect, transposed: row i is the column
// rect.left + i (those inside the image), its runs those of [rect.top, rect.bottom)
// moved to start at 0. Only the few rows the rect covers are read: the whole
// image need not be transposed to cross one line.
// cropped is the room of one cut row, kept by the caller from one call to the next.
OxObj::CPtr<CRLEImageBody> CrossingOf(const CRLEImageBody& image, const CRectangularArea& rect,
                                      std::vector<CRun>& cropped) {
    const int first = std::max<int>(0, rect.left);
    const int last = std::min<int>(image.Width(), rect.right);
    const int span = rect.Height();
    OxObj::CPtr<CRLEImageBody> part(new CRLEImageBody(last - first, span));
    const CRun emptyRow[] = {RLELine::Terminator};
    cropped.resize(std::max<std::size_t>(cropped.size(), (last - first + 3) / 2 + 2));
    for (int y = rect.top; y < rect.bottom; y++) {
        if (y < 0 || y >= image.Height()) {
            part->AppendRow(emptyRow);
            continue;
        }
        RLELine::Crop(image.RowStart(y), first, last, cropped.data(), -first, 1);
        part->AppendRow(cropped.data());
    }
    TransposeBody(part);
    return part;
}

// The breaks of a line in the image whose rows run along it: in every column of
// [rect.left, rect.right) the white runs of [rect.top, rect.bottom), with black gaps
// of at most maxGap closed, are connected from column to column; every connected
// white set that spans the whole cross range is a break.
// The working arrays of CountBreaks, kept from one line to the next: a page's
// lines are rated one after another, each with arrays of about the same size.
struct CBreakArrays {
    struct CWhiteRun {
        int start;
        int end;
        int set;
    };
    struct CWhiteSet {
        int parent;
        int low;
        int high;
    };
    std::vector<CRun> cropped;
    std::vector<CRun> white;
    std::vector<CWhiteSet> sets;
    std::vector<CWhiteRun> previous;
    std::vector<CWhiteRun> current;
};

int CountBreaks(const CRLEImageBody& image, const CRectangularArea& rect, int maxGap, CBreakArrays& arrays) {
    const int span = rect.Height();
    if (span <= 0 || std::max<int>(0, rect.left) >= std::min<int>(image.Width(), rect.right)) {
        return 0;
    }
    const OxObj::CPtr<CRLEImageBody> crossing = CrossingOf(image, rect, arrays.cropped);
    std::vector<CBreakArrays::CWhiteSet>& sets = arrays.sets;
    std::vector<CBreakArrays::CWhiteRun>& previous = arrays.previous;
    std::vector<CBreakArrays::CWhiteRun>& current = arrays.current;
    std::vector<CRun>& white = arrays.white;
    sets.clear();
    previous.clear();
    white.resize(std::max<std::size_t>(white.size(), span + 4));
    const auto rootOf = [&sets](int set) {
        while (sets[set].parent >= 0) {
            set = sets[set].parent;
        }
        return set;
    };
    for (int x = 0; x < crossing->Height(); x++) {
        RLELine::Invert(crossing->RowStart(x), white.data(), span, 1);
        RLELine::CloseGaps(white.data(), white.data(), maxGap, 1);
        current.clear();
        for (const CRun* run = white.data(); !run->IsTerminator(); run++) {
            const int start = run->start;
            const int end = run->End();
            int set = -1;
            for (const CBreakArrays::CWhiteRun& before : previous) {
                if (before.start < end && start < before.end) {
                    const int root = rootOf(before.set);
                    if (set < 0) {
                        set = root;
                    } else if (root != set) {
                        sets[root].parent = set;
                        sets[set].low = std::min(sets[set].low, sets[root].low);
                        sets[set].high = std::max(sets[set].high, sets[root].high);
                    }
                }
            }
            if (set < 0) {
                set = static_cast<int>(sets.size());
                sets.push_back({-1, start, end});
            }
            sets[set].low = std::min(sets[set].low, start);
            sets[set].high = std::max(sets[set].high, end);
            current.push_back({start, end, set});
        }
        previous.swap(current);
    }
    int breaks = 0;
    for (const CBreakArrays::CWhiteSet& set : sets) {
        if (set.parent < 0 && set.low <= 0 && set.high >= span) {
            breaks++;
        }
    }
    return breaks;
}

// How far apart the line's breaks are, against the base length: 0 for pieces of
// at most one base length, the maximum from four on and for an unbroken line.
CQuality BreakSpacing(const CRLEImageBody& image, const CRectangularArea& rect, int bodyPixels, int base,
                      CBreakArrays& arrays) {
    const CQualityRange<OxObj::rational> spacingRange(OxObj::rational(base), OxObj::rational(4 * base));
    const int length = rect.Width();
    const int breaks = CountBreaks(image, rect, DivideRounded(bodyPixels, std::max(1, length)) / 4, arrays);
    return breaks > 0 ? spacingRange.RisingQuality(OxObj::rational(length, breaks + 1)) : CQuality(CQuality::Maximum);
}

} // namespace

struct CBlackSeparatorExtractor::CContext {
    bool horizontal;
    // The image whose rows run along the wanted lines: the page's, or its
    // transposition for vertical lines.
    OxObj::CPtr<CRLEImageBody> a;
    Rgn::CRegion region;
};

CBlackSeparatorExtractor::CBlackSeparatorExtractor(int resolution, bool gradientMode)
    : resolution(resolution), gradientMode(gradientMode) {}

void CBlackSeparatorExtractor::SetLengthToThicknessRatio(const OxObj::rational& ratio) {
    if (ratio.numerator < 0) {
        OX_INTERNAL_ERROR_AT("BlackSeparatorExtractor", 161);
        return;
    }
    lengthToThicknessRatio = ratio;
}

void CBlackSeparatorExtractor::Extract(const OxObj::CPtr<CRLEImageBody>& image, const Rgn::CRegion& region,
                                       bool horizontal, CImageObjectList& output) const {
    output.DeleteAll();
    if (image.IsNull() || image->Width() <= 0 || image->Height() <= 0) {
        return;
    }
    // Only vertical lines are found on the transposed image.
    OxObj::CPtr<CRLEImageBody> along = image;
    if (!horizontal) {
        TransposeBody(along);
    }
    ExtractAlong(along, region, horizontal, output);
}

void CBlackSeparatorExtractor::Extract(const OxObj::CPtr<CRLEImageBody>& image,
                                       const OxObj::CPtr<CRLEImageBody>& transposed, const Rgn::CRegion& region,
                                       bool horizontal, CImageObjectList& output) const {
    output.DeleteAll();
    if (image.IsNull() || image->Width() <= 0 || image->Height() <= 0) {
        return;
    }
    if (transposed.IsNull() || transposed->Width() != image->Height() || transposed->Height() != image->Width()) {
        OX_INTERNAL_ERROR_AT("BlackSeparatorExtractor", 0);
        return;
    }
    ExtractAlong(horizontal ? image : transposed, region, horizontal, output);
}

void CBlackSeparatorExtractor::ExtractVertical(const OxObj::CPtr<CRLEImageBody>& transposed, const Rgn::CRegion& region,
                                               CImageObjectList& output) const {
    output.DeleteAll();
    if (transposed.IsNull() || transposed->Width() <= 0 || transposed->Height() <= 0) {
        return;
    }
    ExtractAlong(transposed, region, false, output);
}

void CBlackSeparatorExtractor::ExtractAlong(const OxObj::CPtr<CRLEImageBody>& along, const Rgn::CRegion& region,
                                            bool horizontal, CImageObjectList& output) const {
    CContext context;
    context.horizontal = horizontal;
    context.a = along;
    context.region = region;
    if (!horizontal) {
        context.region.Transpose();
    }
    FindPieces(context, output);
    JoinAndFilter(context, output);
    Rate(context, output);
}

void CBlackSeparatorExtractor::FindPieces(const CContext& context, CImageObjectList& output) const {
    const CRLEImageBody& a = *context.a;
    const int width = a.Width();
    const int height = a.Height();
    const int bufferRuns = (width + 3) / 2;
    if (bufferRuns < 1) {
        OX_INTERNAL_ERROR_AT("BlackSeparatorExtractor", 729);
        return;
    }
    const int gradientRun = Pixels(OxObj::rational(1), resolution);
    const int closedGap = Pixels(OxObj::rational(1, 2), resolution);
    const int shortRun = Pixels(OxObj::rational(3, 2), resolution);
    const int longRun = Pixels(OxObj::rational(29, 4), resolution);

    // Candidates: pixels of long runs that may wander by one row.
    Rgn::CRegion region = context.region;
    const bool hasRegion = !region.IsEmpty();
    const CRun emptyRow[] = {RLELine::Terminator};
    std::vector<CRun> regionRow(bufferRuns + 2), r(2 * bufferRuns + 4), u(2 * bufferRuns + 4),
            scratch(2 * bufferRuns + 4), candidate(bufferRuns + 2);
    OxObj::CPtr<CRLEImageBody> candidates(new CRLEImageBody(width, height));
    bool anyCandidate = false;
    for (int y = 0; y < height; y++) {
        const CRun* extra = emptyRow;
        if (hasRegion) {
            region.SelectRow(y);
            if (region.SelectedRowSize() > 0) {
                regionRow.resize(std::max<int>(regionRow.size(), region.SelectedRowSize() + 1));
                extra = CroppedRow(region.SelectedRow(), width, regionRow);
            }
        }
        RLELine::Or(a.RowStart(y), extra, r.data());
        if (gradientMode) {
            RLELine::RemoveShortRuns(r.data(), r.data(), gradientRun, 1);
        }
        RLELine::CloseGaps(r.data(), r.data(), closedGap, 1);
        RLELine::RemoveShortRuns(r.data(), r.data(), shortRun, 1);
        // A row without runs long enough holds no candidate pixel: the rows
        // around it need not be read.
        if (r[0].IsTerminator()) {
            candidates->AppendRow(emptyRow);
            continue;
        }
        RLELine::Or(r.data(), y > 0 ? a.RowStart(y - 1) : emptyRow, scratch.data());
        RLELine::Or(scratch.data(), y + 1 < height ? a.RowStart(y + 1) : emptyRow, u.data());
        RLELine::RemoveShortRuns(u.data(), u.data(), longRun, 1);
        RLELine::And(r.data(), u.data(), candidate.data());
        anyCandidate = anyCandidate || !candidate[0].IsTerminator();
        candidates->AppendRow(candidate.data());
    }
    // A page without long runs has no pieces: its candidates are not turned.
    if (!anyCandidate) {
        return;
    }
    // Cross-sections of the lines are the runs of the transposed candidates.
    TransposeBody(candidates);
    const CRLEImageBody& c = *candidates;
    if (c.Width() != height) {
        OX_INTERNAL_ERROR_AT("BlackSeparatorExtractor", 381);
        return;
    }

    const int shortestPiece = Pixels(OxObj::rational(3), resolution);
    const int thickestPiece = Pixels(maximumThickness, resolution);
    const OxObj::rational pieceRatio = RationalProduct(lengthToThicknessRatio, OxObj::rational(1, 4));
    // A piece's thickness is known once it runs this long.
    const int establishedRows = Pixels(OxObj::rational(1), resolution);
    std::vector<CPiece> pieces;
    // The shapes of finished and joined pieces, emptied: a new piece takes one
    // with its room instead of making room for its first rectangle.
    std::vector<CShortRegion> spareShapes;
    std::vector<int> open;
    std::vector<CRunOfPiece> previous, current;
    std::vector<int> joined;
    // The pieces' rectangles in page coordinates.
    const auto toPage = [&context](const CRectangularArea& r) { return TransposeIfVertical(!context.horizontal, r); };
    // The rectangles of a piece's body in page coordinates, kept for the next piece.
    OxObj::CArray<OxObj::CRect> inside;

    const auto finalise = [&](CPiece& piece) {
        const OxObj::CArray<CRectangularArea>& rects = piece.shape.Rects();
        const int n = rects.Size();
        if (n == 0) {
            return;
        }
        const int length = piece.rect.Height();
        const int endZone = DivideRounded(length, 20);
        const int widening = std::max(1, DivideRounded(piece.rect.Width(), 10));
        int head = 0;
        while (head < n && rects[head].bottom <= rects[0].top + endZone) {
            head++;
        }
        int tail = n;
        while (tail > head && rects[tail - 1].top >= rects[n - 1].bottom - endZone) {
            tail--;
        }
        if (head >= tail) {
            head = 0;
            tail = n;
        }
        const CRectangularArea core = UnionOfRange(rects, head, tail);
        // Ends that stay within the body's width, widened a little, belong to the body.
        while (head > 0 && rects[head - 1].left >= core.left - widening &&
               rects[head - 1].right <= core.right + widening) {
            head--;
        }
        while (tail < n && rects[tail].left >= core.left - widening && rects[tail].right <= core.right + widening) {
            tail++;
        }
        const CRectangularArea body = UnionOfRange(rects, head, tail);
        const CRectangularArea above = UnionOfRange(rects, 0, head);
        const CRectangularArea below = UnionOfRange(rects, tail, n);
        CComponentStatistics statistics;
        statistics.blackPixels = static_cast<int>(
                std::max<std::int64_t>(0, piece.pixels - AreaOfRange(rects, 0, head) - AreaOfRange(rects, tail, n)));
        statistics.horizontalRuns = std::max(0, piece.runs - above.Height() - below.Height());
        statistics.verticalRuns =
                static_cast<int>(std::max<std::int64_t>(0, piece.shift - ReachOutside(above, body.left, body.right) -
                                                                   ReachOutside(below, body.left, body.right)));
        statistics.maximum = static_cast<std::int16_t>(std::min(body.Width(), piece.maxRun));
        const int thickness = statistics.maximum;
        const int bodyLength = body.Height();
        if (bodyLength < shortestPiece || thickness > thickestPiece ||
            IntLessThanRational(bodyLength, RationalTimesInt(pieceRatio, thickness))) {
            return;
        }
        // The separator is made in page coordinates: a horizontal line's piece,
        // found down the rows of the transposed candidates, is turned back here
        // (its rectangle, shape and run counts) instead of in a copy of it.
        const CRectangularArea pageBody = toPage(body);
        const CComponentStatistics pageStatistics = context.horizontal ? statistics.Transposed() : statistics;
        CBlackSeparatorImageObject* separator = new CBlackSeparatorImageObject();
        separator->SetRect(pageBody);
        separator->SetFlags(context.horizontal ? 0 : ImageObjectVerticalFlag);
        separator->SetStatistics(pageStatistics);
        inside.Empty();
        inside.Grow(tail - head);
        for (int i = head; i < tail; i++) {
            inside.Add(toPage(rects[i]).ToRect());
        }
        separator->SetRegion(Rgn::CRegion(inside));
        CConnectedComponent* part = new CConnectedComponent();
        part->SetRect(pageBody);
        part->SetStatistics(pageStatistics);
        separator->Components().AddLast(part);
        output.AddLast(separator);
    };

    for (int y = 0; y <= c.Height(); y++) {
        current.clear();
        if (y < c.Height()) {
            std::size_t first = 0;
            for (const CRun* run = c.RowStart(y); !run->IsTerminator(); run++) {
                int start = run->start;
                int end = run->End();
                while (first < previous.size() && previous[first].end < start) {
                    first++;
                }
                for (std::size_t p = first; !gradientMode && p < previous.size() && previous[p].start <= end; p++) {
                    if (CutToLine(pieces[RootOf(pieces, previous[p].piece)], previous[p], establishedRows, start,
                                  end)) {
                        break;
                    }
                }
                joined.clear();
                int overlap = 0;
                for (std::size_t p = first; p < previous.size() && previous[p].start <= end; p++) {
                    const int root = RootOf(pieces, previous[p].piece);
                    const bool identical = previous[p].start == start && previous[p].end == end;
                    if (!identical && !Continues(pieces[root], start, end, gradientMode)) {
                        continue;
                    }
                    overlap += std::max(0, std::min(end, previous[p].end) - std::max(start, previous[p].start));
                    if (std::find(joined.begin(), joined.end(), root) != joined.end()) {
                        pieces[root].loops++;
                    } else {
                        joined.push_back(root);
                    }
                }
                int target;
                if (joined.empty()) {
                    target = static_cast<int>(pieces.size());
                    pieces.emplace_back();
                    if (!spareShapes.empty()) {
                        pieces.back().shape = std::move(spareShapes.back());
                        spareShapes.pop_back();
                    }
                    open.push_back(target);
                } else {
                    target = joined[0];
                    for (std::size_t j = 1; j < joined.size(); j++) {
                        UnitePieces(pieces[target], pieces[joined[j]], spareShapes);
                        pieces[joined[j]].parent = target;
                    }
                }
                AddRun(pieces[target], start, end, y, overlap);
                current.push_back({start, end, target});
            }
        }
        // Pieces that no run of this row continued are complete.
        std::size_t stillOpen = 0;
        for (const int index : open) {
            if (pieces[index].parent >= 0) {
                continue;
            }
            if (pieces[index].lastRow == y) {
                open[stillOpen++] = index;
            } else {
                finalise(pieces[index]);
                KeepSpareShape(pieces[index].shape, spareShapes);
            }
        }
        open.resize(stillOpen);
        previous.swap(current);
    }
}

void CBlackSeparatorExtractor::JoinAndFilter(const CContext& context, CImageObjectList& output) const {
    const bool horizontal = context.horizontal;
    const auto along = [horizontal](const CImageObject* o) { return TransposeIfVertical(horizontal, o->Rect()); };
    const auto alongCoverage = [horizontal](const CBlackSeparatorImageObject* s) {
        return horizontal ? s->HorizontalCoverage() : s->VerticalCoverage();
    };

    // Sloping join: pieces of a sloping line that meet end to end, one row apart.
    SortByPosition(output, horizontal);
    for (CImageObject* first = output.First(); first != nullptr; first = CImageObjectList::Next(first)) {
        CImageObject* other = CImageObjectList::Next(first);
        while (other != nullptr && along(other).top < along(first).bottom) {
            CImageObject* following = CImageObjectList::Next(other);
            const CRectangularArea ra = along(first);
            const CRectangularArea rb = along(other);
            const std::int64_t c = ra.bottom - rb.top;
            const auto* sa = static_cast<const CBlackSeparatorImageObject*>(first);
            const auto* sb = static_cast<const CBlackSeparatorImageObject*>(other);
            // 2c/3 < pixels / coverage < 4c/3 for both.
            const auto fits = [c](std::int64_t pixels, std::int64_t coverage) {
                return coverage > 0 && 2 * c * coverage < 3 * pixels && 3 * pixels < 4 * c * coverage;
            };
            if ((ra.left == rb.right || ra.right == rb.left) && fits(sa->BodyPixelCount(), alongCoverage(sa)) &&
                fits(sb->BodyPixelCount(), alongCoverage(sb))) {
                first->AbsorbAndDelete(other);
            }
            other = following;
        }
    }

    const int pt32 = Pixels(OxObj::rational(3, 2), resolution);
    const int thickest = Pixels(maximumThickness, resolution);
    const auto build = [&](const OxObj::rational& seed, const OxObj::rational& gap, const OxObj::rational& overlap) {
        SortByPosition(output, horizontal);
        CSeparatorBuilder builder(output, horizontal);
        builder.alignmentTolerance = pt32;
        builder.gapLimit = Pixels(gap, resolution);
        builder.overlapLimit = Pixels(overlap, resolution);
        builder.minimumLength = Pixels(seed, resolution);
        builder.Build();
    };
    const auto filter = [&](const OxObj::rational& shortest, const OxObj::rational& ratio) {
        const int shortestLength = Pixels(shortest, resolution);
        SortByPosition(output, horizontal);
        CImageObject* object = output.First();
        while (object != nullptr) {
            CImageObject* next = CImageObjectList::Next(object);
            const CRectangularArea r = along(object);
            if (r.Width() < shortestLength || r.Height() > thickest ||
                IntLessThanRational(r.Width(), RationalTimesInt(ratio, r.Height()))) {
                delete object;
            }
            object = next;
        }
    };
    build(OxObj::rational(36), OxObj::rational(2), OxObj::rational(0));
    filter(OxObj::rational(6), RationalProduct(lengthToThicknessRatio, OxObj::rational(1, 2)));
    build(OxObj::rational(17), OxObj::rational(10, 3), OxObj::rational(1, 2));
    filter(baseLength, lengthToThicknessRatio);

    // Multiline join: parallel pieces stacked across the line with the same ends.
    // Their bodies must lie against each other: two rules of a sloping page (the rules
    // above and below a line of type) have rectangles tall with the drift that meet
    // although the rules lie a line of type apart.
    const int halfPoint = Pixels(OxObj::rational(1, 2), resolution);
    const auto bodiesMeet = [&](const CImageObject* a, const CImageObject* b) {
        const auto* sa = static_cast<const CBlackSeparatorImageObject*>(a);
        const auto* sb = static_cast<const CBlackSeparatorImageObject*>(b);
        return sa->Region().IntersectsInflated(sb->Region(), horizontal ? 0 : halfPoint + 1,
                                               horizontal ? halfPoint + 1 : 0);
    };
    SortByPosition(output, horizontal);
    for (CImageObject* first = output.First(); first != nullptr; first = CImageObjectList::Next(first)) {
        CImageObject* other = CImageObjectList::Next(first);
        while (other != nullptr && along(other).top <= along(first).bottom + halfPoint) {
            CImageObject* following = CImageObjectList::Next(other);
            const CRectangularArea ra = along(first);
            const CRectangularArea rb = along(other);
            if (std::abs(ra.left - rb.left) < halfPoint && std::abs(ra.right - rb.right) < halfPoint &&
                bodiesMeet(first, other)) {
                first->AbsorbAndDelete(other);
            }
            other = following;
        }
    }
}

CQuality CBlackSeparatorExtractor::BreakSpacingQuality(const CRLEImageBody& alongRows, const CRectangularArea& rect,
                                                       int bodyPixels) const {
    CBreakArrays arrays;
    return BreakSpacing(alongRows, rect, bodyPixels, Pixels(baseLength, resolution), arrays);
}

void CBlackSeparatorExtractor::Rate(const CContext& context, CImageObjectList& output) const {
    const CRLEImageBody& a = *context.a;
    const int base = Pixels(baseLength, resolution);
    const int thickest = Pixels(maximumThickness, resolution);
    const CQualityRange<int> widthRange(thickest / 4, 10 * thickest / 4);
    const CQualityRange<int> lengthRange(-6 * base, 4 * base);
    const CQualityRange<OxObj::rational> ratioRange(-lengthToThicknessRatio,
                                                    RationalTimesInt(lengthToThicknessRatio, 2));
    const CQualityRange<OxObj::rational> neighbourRange(OxObj::rational(1, 4), OxObj::rational(4));

    CBreakArrays breakArrays;
    CImageObject* object = output.First();
    while (object != nullptr) {
        CImageObject* next = CImageObjectList::Next(object);
        auto* separator = static_cast<CBlackSeparatorImageObject*>(object);
        const CRectangularArea r = TransposeIfVertical(context.horizontal, separator->Rect());
        const int length = r.Width();
        const int thickness = std::max(1, r.Height());
        CQuality q = CQuality::Product(
                CQuality::Product(widthRange.FallingQuality(thickness), lengthRange.RisingQuality(length)),
                ratioRange.RisingQuality(OxObj::rational(length, thickness)));
        if (q != 0) {
            // Black pixels right before and after the line along its length.
            const int neighbours =
                    std::max(BlackBetween(a, r.top - 1, r.left, r.right), BlackBetween(a, r.bottom, r.left, r.right));
            const CQuality q2 = neighbourRange.FallingQuality(OxObj::rational(neighbours, std::max(1, length)));
            const CQuality q3 = q2 < CQuality::Maximum
                                        ? BreakSpacing(a, r, separator->BodyPixelCount(), base, breakArrays)
                                        : CQuality(CQuality::Maximum);
            q = CQuality::Product(q, CQuality::Product(q2, q3));
        }
        separator->SetQuality(q);
        if (q == 0) {
            delete object;
        }
        object = next;
    }
}
