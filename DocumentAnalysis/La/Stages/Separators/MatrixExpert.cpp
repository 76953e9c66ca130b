/*
 * Sorts out shapes and page areas that look like dot-matrix print, working on pixel sizes derived
 * from point sizes through the resolution. Component handling comes in two steps: large sparse
 * components are moved to a list of their own, and that list is then turned into objects whose
 * regions are gathered from the borrowed indexed image. Zone finding is separate: it classifies a
 * grid of cells by the objects in them and stores the resulting region in matrixRegion, the one
 * member that changes after construction. The comparison of two object sets checks its zone
 * against that stored region, so zones are found first. It builds lines from both sets, scores
 * each set's lines against the other set's objects and compares the area-weighted total with fixed
 * limits.
 */
#include "Stages/Separators/MatrixExpert.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/ObjectsMap/LineBuilder.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/ObjectsMap/ObjectsMap.h"
#include "UnSup/Quality.h"

namespace {

// Sizes in points and the largest fill of a suspicious component.
constexpr int shorterSidePoints = 18;
constexpr int longerSidePoints = 45;
constexpr int fillNumerator = 9;
constexpr int fillDenominator = 10;

// The cells are 72 / 300 inch square.
constexpr int cellNumerator = 72;
constexpr int cellDenominator = 300;
// Objects taller than this many points are letters or pictures, never dust.
constexpr int sureLetterPoints = 16;
// Heights in points: objects from 10 points are letters, below 6 points dust.
constexpr int letterFromPoints = 10;
constexpr int dustBelowPoints = 6;
// Cells whose objects cover less than 1/75 of them hold too little to judge.
constexpr int emptyCellShare = 75;
// Parts of the sure region and of the matrix region smaller than a quarter of a
// square inch are dropped; a matrix region below one square inch is none.
constexpr double smallestPartInches = 0.25;
constexpr double smallestRegionInches = 1.0;

// Only cells of classMatrix build the matrix region and only those of classNoMatrix can block it;
// unsure and empty cells are left out of both.
constexpr int classNoMatrix = 0;
constexpr int classUnsure = 1;
constexpr int classMatrix = 2;
constexpr int classEmpty = 3;

// The ramps of the quality scale over integers, also for equal bounds.
CQuality Rising(std::int64_t v, std::int64_t a, std::int64_t b) {
    // With a equal to b one of the two returns is taken for each v, so the ratio never has a zero
    // divisor; v equal to a then counts as the minimum.
    if (v <= a) {
        return CQuality::Minimum;
    }
    if (v >= b) {
        return CQuality::Maximum;
    }
    return CQuality::FromRatio(static_cast<int>(v - a), static_cast<int>(b - a));
}

// The mirror of Rising: the maximum up to a, the minimum from b on.
CQuality Falling(std::int64_t v, std::int64_t a, std::int64_t b) { return CQuality::Maximum - Rising(v, a, b); }

// The trapezoid (0, 0.1, 2, 8) over a height in points.
CQuality HeightTrapezoid(double points) {
    if (points <= 0 || points >= 8) {
        return CQuality::Minimum;
    }
    if (points < 0.1) {
        return CQuality::FromRatio(points, 0.1);
    }
    if (points <= 2) {
        return CQuality::Maximum;
    }
    // Falls from 2 to 8 points: a height of 5 gives 3 / 6, half the scale.
    return CQuality::FromRatio(8 - points, 6.0);
}

struct CClassQualities {
    CQuality text = CQuality::Minimum;
    CQuality marked = CQuality::Minimum;
};

// An object that is not a word keeps both qualities at the minimum, so callers can pass any image
// object without checking its kind.
CClassQualities QualitiesOf(const CImageObject& object) {
    CClassQualities q;
    if (const auto* word = AsWordObject(&object)) {
        q.text = word->GetLetterQuality();
        q.marked = word->GetBit15Quality();
    }
    return q;
}

double SquareInches(int area, int resolution) { return static_cast<double>(area) / (double(resolution) * resolution); }

// The region without its connected parts smaller than a quarter of a square inch;
// with bounding: the union of the bounding rectangles of the parts that stay.
Rgn::CRegion WithoutSmallParts(const Rgn::CRegion& region, int resolution, bool bounding) {
    OxObj::CArray<Rgn::CRegion> parts;
    region.SplitIntoComponents(parts);
    OxObj::CArray<OxObj::CRect> rects;
    Rgn::CRegion kept;
    for (const Rgn::CRegion& part : parts) {
        // A part of exactly a quarter of a square inch is dropped too. At 300 dpi the limit is
        // 22500 pixels, so four joined cells of 72 by 72 (20736) go and five (25920) stay.
        if (SquareInches(part.Area(), resolution) <= smallestPartInches) {
            continue;
        }
        if (bounding) {
            rects.Add(part.GetBoundingRect());
        } else {
            kept.Combine(part, Rgn::UniteRuns);
        }
    }
    return bounding ? Rgn::CRegion(rects) : kept;
}

// Works on whole pixels: rectangles that share only an edge or a corner count as touching, while a
// gap of one pixel separates them.
bool TouchesWithTolerance(const CRectangularArea& current, const CRectangularArea& next) {
    return next.right > current.left - 1 && next.left < current.right + 1 && next.bottom > current.top - 1 &&
           next.top < current.bottom + 1;
}

} // namespace

void CMatrixExpert::FindSuspiciousComponents(CConnectedComponentList& components,
                                             CConnectedComponentList& output) const {
    const int shorter = PointsToPixels(shorterSidePoints, resolution);
    const int longer = PointsToPixels(longerSidePoints, resolution);
    CConnectedComponentList kept;
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        const CRectangularArea r = node->payload->Rect();
        // All three conditions must hold. At 300 dpi a box of 80 by 200 pixels is large enough,
        // and it is suspicious with up to 14400 of its 16000 pixels black; a more solid shape,
        // such as a thick rule, stays with the ordinary components.
        const bool suspicious = r.MinSide() >= shorter && r.MaxSide() >= longer &&
                                !IsAboveFraction(node->payload->Statistics().blackPixels,
                                                 std::int64_t(r.Width()) * r.Height(), fillNumerator, fillDenominator);
        (suspicious ? output : kept).AddLast(node->payload);
    }
    // The input list is emptied and refilled from kept, so the components that stay keep their
    // order.
    components.DeleteAll();
    MoveComponents(kept, components);
}

void CMatrixExpert::BuildRegions(const CConnectedComponentList& components, CImageObjectList& output) const {
    std::unordered_map<std::int32_t, OxObj::CArray<OxObj::CRect>> runs;
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        // Creates an empty entry for each wanted component. The pass over the rows looks owners up
        // with find, so runs of other components are skipped instead of adding entries.
        runs[node->payload->Number()];
    }
    // One pass over the rows: every run goes to the component that owns it.
    for (int y = 0; y < image.Height(); y++) {
        for (const CIndexedRun* run = image.RowStart(y); !run->run.IsTerminator(); run++) {
            const auto owner = runs.find(run->component);
            if (owner != runs.end()) {
                owner->second.Add(OxObj::CRect(run->run.start, y, run->run.End(), y + 1));
            }
        }
    }
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        CSimpleImageObject* object = CSimpleImageObject::CreateNonRectangularFromComponent(*node);
        // The region is made of rectangles one pixel high, one for each run. A component without
        // runs in the image still gets its object, with a region built from no rectangles.
        static_cast<CNonRectangularSimpleImageObject*>(object)->SetRegion(Rgn::CRegion(runs[node->payload->Number()]));
        output.AddLast(object);
    }
}

// Splits the area of each object in the cell into a letter part and a dust part, then rates how
// much dust there is beside the letters and whether the median object height fits printed dots.
// One sure object meeting the cell settles the answer before any of this.
int CMatrixExpert::ClassifyZone(const CRectangularArea& cell, const OxObj::CArray<CImageObject*>& possible,
                                const OxObj::CArray<CImageObject*>& sure) const {
    for (const CImageObject* object : sure) {
        if (object->Intersects(cell)) {
            return classNoMatrix;
        }
    }
    const int letterHeight = PointsToPixels(letterFromPoints, resolution);
    const int dustHeight = PointsToPixels(dustBelowPoints, resolution);
    std::int64_t letterShare = 0, dotShare = 0;
    std::vector<int> heights;
    for (const CImageObject* object : possible) {
        if (!object->Intersects(cell)) {
            continue;
        }
        const int area = object->GetIntersectionArea(cell);
        const int h = object->Rect().Height();
        const CClassQualities q = QualitiesOf(*object);
        // Height and recognition are judged together: the letter side rises between 6 and 10
        // points, the dot side falls from 0 to 6 points.
        const CQuality letter = CQuality::CombineIndependent(Rising(h, dustHeight, letterHeight), q.text);
        const CQuality dot = CQuality::CombineIndependent(Falling(h, 0, dustHeight), q.marked);
        heights.push_back(h);
        // The percentage of the area that counts as letter.
        int letterPercent = 100;
        // Examples: letter 500 with dot 600 counts 60 percent as letter, so an area of 50 adds 30
        // to the letters and 20 to the dust. With letter 300 and dot 600 all of it is dust. Where
        // neither side is convincing, the object counts mostly or wholly as letter, which works
        // against finding matrix print.
        if (letter > 768) {
            letterPercent = 100;
        } else if (letter > 460) {
            letterPercent = dot > 512 ? 60 : 95;
        } else if (dot > 512) {
            letterPercent = 0;
        } else {
            letterPercent = letter > 0 ? 70 : 100;
        }
        letterShare += std::int64_t(area) * letterPercent / 100;
        dotShare += std::int64_t(area) * (100 - letterPercent) / 100;
    }
    // In a cell of 72 by 72 pixels the limit is 5184 / 75, so objects covering fewer than 69
    // pixels leave it empty.
    if (letterShare + dotShare < cell.Area() / emptyCellShare) {
        return classEmpty;
    }
    // Dust starts to count at 5 percent of the letter share and counts fully from 20 percent, the
    // upper bound rounded up. A letter share of 1000 gives 50 and 200, so a dust share of 125 lies
    // halfway. Without letters both bounds are 0 and any dust gives the maximum.
    const std::int64_t low = 5 * letterShare / 100;
    const std::int64_t high = (20 * letterShare + 99) / 100;
    const CQuality dustShare = Rising(dotShare, low, high);
    std::sort(heights.begin(), heights.end());
    // The middle height, the upper of the two middle ones for an even count: 2, 3, 5, 9 gives 5.
    // It is converted from pixels to points for the trapezoid.
    const double median = heights[heights.size() / 2] * 72.0 / resolution;
    // Both factors are needed: plenty of dust still gives no matrix print when the median height
    // is 8 points or more.
    const int q = CQuality::Product(dustShare, HeightTrapezoid(median));
    return q < 102 ? classNoMatrix : (q < 614 ? classUnsure : classMatrix);
}

void CMatrixExpert::FindMatrixZones(const Rgn::CRegion& area, CExtractedImageObjects& objects) {
    const int side = cellNumerator * resolution / cellDenominator;
    // A side of 0 would keep top and left from advancing, and the loops over the cells would not
    // end.
    if (side <= 0) {
        return;
    }
    const CRectangularArea page = objects.PageRect();
    const int width = page.right, height = page.bottom;
    OxObj::CArray<CImageObject*> possible, sure;
    const int sureHeight = PointsToPixels(sureLetterPoints, resolution);
    for (CImageObject* object = objects.Objects().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        Rgn::CRegion region;
        object->GetRegion(region);
        // An object that reaches outside the area is ignored entirely, even in cells it partly
        // covers.
        if (!area.Contains(region)) {
            continue;
        }
        possible.Add(object);
        // A tall object is in both lists, but in ClassifyZone the sure list is checked first and
        // decides alone.
        if (object->Rect().Height() > sureHeight) {
            sure.Add(object);
        }
    }
    // The cells row by row, each row from left to right; the last row and column
    // reach the page's edges.
    std::vector<CRectangularArea> cells;
    OxObj::CArray<OxObj::CRect> noMatrixCells;
    for (int top = 0; top < height;) {
        // A new row starts only if a full cell still fits after it, so the remainder joins the
        // last row. With side 72 and height 200 the rows are 0 to 72 and 72 to 200. Columns are
        // cut the same way.
        const int bottom = top + side <= height - side ? top + side : height;
        for (int left = 0; left < width;) {
            const int right = left + side <= width - side ? left + side : width;
            const CRectangularArea cell(left, top, right, bottom);
            // A cell only has to meet the area, so it may stick out; the intersection with the
            // area near the end cuts this off.
            if (area.IntersectsRect(cell.ToRect())) {
                const int cellClass = ClassifyZone(cell, possible, sure);
                if (cellClass == classMatrix) {
                    cells.push_back(cell);
                } else if (cellClass == classNoMatrix) {
                    noMatrixCells.Add(cell.ToRect());
                } else if (cellClass != classUnsure && cellClass != classEmpty) {
                    OX_INTERNAL_ERROR_AT("MatrixExpert", 0);
                }
            }
            left = right;
        }
        top = bottom;
    }
    // Bounding rectangles are taken here, so the sure region can also cover matrix cells lying in
    // a bay of the no-matrix cells; the next step removes those.
    const Rgn::CRegion sureRegion = WithoutSmallParts(Rgn::CRegion(noMatrixCells), resolution, true);
    cells.erase(std::remove_if(cells.begin(), cells.end(),
                               [&](const CRectangularArea& cell) { return sureRegion.IntersectsRect(cell.ToRect()); }),
                cells.end());
    // Neighbouring cells join where their union reaches the sure region.
    for (std::size_t i = 0; i < cells.size(); i++) {
        bool merged = true;
        while (merged) {
            // After each join the scan starts again, because the larger rectangle may touch cells
            // that the smaller one did not.
            merged = false;
            for (std::size_t k = 0; k < cells.size(); k++) {
                if (k == i || !TouchesWithTolerance(cells[i], cells[k])) {
                    continue;
                }
                const CRectangularArea united = CRectangularArea::UnionOf(cells[i], cells[k]);
                if (!sureRegion.IntersectsRect(united.ToRect())) {
                    continue;
                }
                cells[i] = united;
                cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(k));
                // Erasing a cell before i shifts the grown one down by one place, so i follows it.
                if (k < i) {
                    i--;
                }
                merged = true;
                break;
            }
        }
    }
    OxObj::CArray<OxObj::CRect> rects;
    for (const CRectangularArea& cell : cells) {
        rects.Add(cell.ToRect());
    }
    // The parts keep their real shape here, unlike those of the sure region. Cells that were not
    // joined above are still united by the region; a join only adds the space its bounding
    // rectangle fills.
    Rgn::CRegion found = WithoutSmallParts(Rgn::CRegion(rects), resolution, false);
    found.Combine(area, Rgn::IntersectRuns);
    // The limit applies to the sum of the remaining parts, not to each one. Falling below it
    // stores an empty region, which replaces the result of an earlier call.
    if (SquareInches(found.Area(), resolution) < smallestRegionInches) {
        found = Rgn::CRegion();
    }
    matrixRegion = found;
}

namespace {

// Lines narrower than this many points are dropped; objects wider or taller than the
// other size are set aside when they are no text.
constexpr int narrowestLinePoints = 3;
constexpr int setAsidePoints = 20;
// Objects from 16 points on are less and less like letters; from 20 points not at all.
constexpr int letterLimitPoints = 16;
// The comparison unit, a square of 2 points, and the least number of them.
constexpr int unitPoints = 2;
constexpr int leastUnits = 10;
// A line's text and position quality must reach this level.
constexpr int acceptedLineLevel = 245;

// An empty list or a total weight of 0 gives the minimum, so callers need no check before the
// division.
CQuality WeightedMean(const std::vector<CWeightedQuality>& pairs) {
    std::int64_t sum = 0, weights = 0;
    for (const CWeightedQuality& p : pairs) {
        sum += std::int64_t(p.quality) * p.weight;
        weights += p.weight;
    }
    return weights > 0 ? CQuality(static_cast<int>(sum / weights)) : CQuality(CQuality::Minimum);
}

// The maximum between b and c, falling to the minimum at a and at d.
CQuality Trapezoid(int v, int a, int b, int c, int d) { return std::min<int>(Rising(v, a, b), Falling(v, c, d)); }

// The 64-bit product divided, rounded to nearest.
std::int64_t MulDivRounded(std::int64_t a, std::int64_t b, std::int64_t c) {
    // Expects a positive divisor. Halves round away from zero on both sides, 5 / 2 to 3 and -5 / 2
    // to -3, so scores for and against are treated alike.
    const std::int64_t product = a * b;
    return product >= 0 ? (product + c / 2) / c : (product - c / 2) / c;
}

// Rounds to the nearest step: 1024 becomes 63 and 256 becomes 16.
int ScaledTo63(int q) { return (q * 63 + 512) >> 10; }

} // namespace

CQuality CMatrixExpert::GetObjectQuality(const CImageObject& object) const {
    const CQuality e = Falling(object.Rect().Height(), PointsToPixels(letterLimitPoints, resolution),
                               PointsToPixels(setAsidePoints, resolution));
    const CClassQualities q = QualitiesOf(object);
    // A strongly marked object needs a text quality of at least 501 to count at all, and then gets
    // one of two fixed levels. Other objects keep their own text quality, capped at 768. Either
    // way the height factor e lowers the result from 16 points on.
    if (q.marked > 512) {
        if (q.text < 501) {
            return CQuality::Minimum;
        }
        return CQuality::Product(e, q.text < 768 ? 307 : 512);
    }
    return CQuality::Product(e, std::min<int>(q.text, 768));
}

bool CMatrixExpert::IsLineAccepted(const CLineImageObject& line, const OxObj::CArray<CImageObject*>& setAside) const {
    const int y0 = line.top, y1 = line.bottom, h = y1 - y0;
    std::vector<CWeightedQuality> text, position;
    for (const CImageObject* object : line.Words) {
        const CClassQualities q = QualitiesOf(*object);
        // Objects that are strongly marked and have little text quality are left out of both
        // means, so dust among the letters does not spoil a line.
        if (!(q.marked <= 512 || q.text >= 409)) {
            continue;
        }
        const int weight = std::max(1, object->GetArea());
        text.push_back({q.text, weight});
        // For a line from 100 to 130, an object's top is best from 100 to 115 and worthless from
        // 90 up or 120 down; its bottom is best from 115 to 130 and worthless at 110 or 140. The
        // product demands both, and the area weight keeps small marks such as full stops from
        // deciding.
        const CQuality top = Trapezoid(object->top, y0 - h / 3, y0, y0 + h / 2, y0 + 2 * h / 3);
        const CQuality bottom = Trapezoid(object->bottom, y1 - 2 * h / 3, y1 - h / 2, y1, y1 + h / 3);
        position.push_back({CQuality::Product(top, bottom), weight});
    }
    // A line whose objects were all skipped above has nothing to speak for it and is rejected.
    if (text.empty() || WeightedMean(text) < acceptedLineLevel || WeightedMean(position) < acceptedLineLevel) {
        return false;
    }
    return std::none_of(setAside.begin(), setAside.end(),
                        [&](const CImageObject* object) { return object->Intersects(line); });
}

void CMatrixExpert::BuildCheckedLines(const Rgn::CRegion& zone, CExtractedImageObjects& set,
                                      const OxObj::CArray<CImageObject*>& setAside, CImageObjectList& lines) const {
    OxObj::CArray<CImageObject*> words, anchors;
    for (CImageObject* object = set.Objects().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        Rgn::CRegion region;
        object->GetRegion(region);
        if (zone.Contains(region)) {
            words.Add(object);
        }
    }
    // The black separators go to the line builder apart from the words, and are taken from the
    // whole set, not just from the zone.
    for (CImageObject* rule = set.BlackSeparators().First(); rule != nullptr; rule = CImageObjectList::Next(rule)) {
        anchors.Add(rule);
    }
    CLineBuilder builder(resolution, lines, words, anchors, true);
    builder.Build();
    const int narrowest = PointsToPixels(narrowestLinePoints, resolution);
    CImageObject* object = lines.First();
    while (object != nullptr) {
        // Fetched before the checks, since the current line may be deleted and could no longer
        // lead to its successor.
        CImageObject* next = CImageObjectList::Next(object);
        const auto* line = static_cast<const CLineImageObject*>(object);
        // Besides narrow lines, those higher than wide go when they hold more than two words; with
        // one or two words such a line can still pass.
        if (line->Rect().Width() < narrowest ||
            (line->Rect().Width() < line->Rect().Height() && line->Words.Size() > 2) ||
            !IsLineAccepted(*line, setAside)) {
            delete object;
        }
        object = next;
    }
}

int CMatrixExpert::GetLineScore(const CLineImageObject& line, const OxObj::CArray<CImageObject*>& others,
                                bool flag) const {
    std::vector<CWeightedQuality> own, other;
    for (const CImageObject* object : line.Words) {
        own.push_back({GetObjectQuality(*object), std::max(1, object->GetArea())});
    }
    for (const CImageObject* object : others) {
        // The other objects weigh only by the area they share with the line, so one that barely
        // reaches into it has little say.
        const int shared = object->GetIntersectionArea(line);
        if (shared > 0) {
            other.push_back({GetObjectQuality(*object), shared});
        }
    }
    const int ownScaled = ScaledTo63(WeightedMean(own));
    // Without any shared area the other side gets a fixed 256, which is 16 on the scale of 63.
    const int otherScaled = ScaledTo63(other.empty() ? CQuality(256) : WeightedMean(other));
    const int n = std::max(1, line.Words.Size());
    const int k = std::max(1, others.Size());
    // In both branches the factor is the number of first-set objects over the number of second-set
    // objects, and a positive result favours the second set. With own 40, other 16, 4 words and 12
    // others, a second-set line scores 12 * 24 / 4 = 72, while a first-set line scores 4 * -24 /
    // 12 = -8.
    return flag ? k * (ownScaled - otherScaled) / n : n * (otherScaled - ownScaled) / k;
}

bool CMatrixExpert::CompareLineSets(const Rgn::CRegion& zone, CExtractedImageObjects& first,
                                    CExtractedImageObjects& second) const {
    if (!zone.Contains(matrixRegion)) {
        OX_INTERNAL_ERROR_AT("MatrixExpert", 1);
        return false;
    }
    if (first.ExtractionResolution() != second.ExtractionResolution()) {
        OX_INTERNAL_ERROR_AT("MatrixExpert", 2);
        return false;
    }
    const int large = PointsToPixels(setAsidePoints, resolution);
    // Taken from the first set only, but used against the lines of both, so a large shape without
    // text rules out lines over it on either side.
    OxObj::CArray<CImageObject*> setAside;
    for (CImageObject* object = first.Objects().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        const CClassQualities q = QualitiesOf(*object);
        if ((object->Rect().Height() > large || object->Rect().Width() > large) && q.text <= 0 && q.marked <= 0) {
            setAside.Add(object);
        }
    }
    CImageObjectList firstLines, secondLines;
    BuildCheckedLines(zone, first, setAside, firstLines);
    BuildCheckedLines(zone, second, setAside, secondLines);
    const int unit = std::max(1, PointsToPixels(unitPoints, resolution));
    const std::int64_t unitArea = std::int64_t(unit) * unit;
    std::int64_t linesArea = 0;
    for (const CImageObjectList* lines : {&firstLines, &secondLines}) {
        for (const CImageObject* line = lines->First(); line != nullptr; line = CImageObjectList::Next(line)) {
            linesArea += line->Rect().Area();
        }
    }
    // Too little line area gives no verdict for the second set. The check also keeps the divisor
    // of the final value at 1 or more.
    if (linesArea / unitArea < leastUnits) {
        return false;
    }
    // Each set's lines against the objects of the other set over them.
    const OxObj::CRect bounds = zone.GetBoundingRect();
    std::int64_t total = 0;
    int counts[2] = {0, 0};
    for (int pass = 0; pass < 2; pass++) {
        CExtractedImageObjects& other = pass == 0 ? second : first;
        const CImageObjectList& lines = pass == 0 ? firstLines : secondLines;
        CObjectsMap<CImageObject> map;
        for (CImageObject* object = other.Objects().First(); object != nullptr;
             object = CImageObjectList::Next(object)) {
            map.AddObject(object);
            // Pass 0 counts the second set into counts[1], pass 1 the first into counts[0]. The
            // whole main list is counted, including objects outside the zone.
            counts[1 - pass]++;
        }
        map.Build(bounds);
        for (const CImageObject* object = lines.First(); object != nullptr; object = CImageObjectList::Next(object)) {
            const auto* line = static_cast<const CLineImageObject*>(object);
            OxObj::CArray<CImageObject*> found, kept;
            map.FindObjects(line->Rect().ToRect(), found);
            for (CImageObject* candidate : found) {
                const int inside = candidate->GetIntersectionArea(line->Rect());
                // An object counts when a third of it lies in the line or when it covers a third
                // of the line; the second case keeps large objects that extend far beyond it.
                if (inside >= candidate->GetArea() / 3 || inside >= line->Rect().Area() / 3) {
                    kept.Add(candidate);
                }
            }
            // A line with nothing over it in the other set scores 0 and so favours neither side,
            // though its area still counts in the divisor.
            const int score = kept.IsEmpty() ? 0 : GetLineScore(*line, kept, pass == 1);
            total += MulDivRounded(score, line->GetArea(), unitArea);
        }
    }
    // The value is about ten times the mean score weighted by area. With 1000 units of line area
    // the divisor is 100, so lines that all score 20 total 20000 and give 200, above the limit of
    // 195.
    const std::int64_t value = total / ((linesArea / unitArea) / leastUnits);
    // A value from 129 to 195 is enough only when the first set has more than eight times as many
    // objects as the second. Requiring more than 128 objects in each keeps the ratio from resting
    // on small counts and rules out a division by zero.
    return value > 195 ||
           (value > 128 && counts[0] > 128 && counts[1] > 128 && static_cast<double>(counts[0]) / counts[1] > 8);
}
