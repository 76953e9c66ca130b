/*
 * Finds the text lines of an area: row bands called kernels become lines, and words, punctuation
 * and diacritics are attached to them. The constructor selects the objects, ExtractAnew runs the
 * stages in order, and Extract puts the cache in front of it. The stages cooperate through marks:
 * a taken object belongs to a line, and BandCandidates passes over both taken and crossing
 * objects. A stage that drops a line has to release its words, or they would be missing from the
 * lines and the noise alike. ExtractSingleLine follows a shorter path for an area treated as one
 * line.
 */
#include "Stages/Lines/LineExtractor.h"

#include <algorithm>
#include <map>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Extraction/IndexedRLEImage.h"
#include "Stages/Lines/LetterPieceGrouper.h"
#include "Stages/Lines/LineExtractionCache.h"
#include "Core/ObjectsMap/PunctuationLinePositioner.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Objects/XTextImageObject.h"
#include "UnSup/Quality.h"

namespace {

const std::uint32_t crossingMark = 0x1;
const std::uint32_t takenMark = 0x2;
// Flag bit 0 of image objects: from the inverted layer.
const std::uint32_t invertedFlag = 0x1;
// Objects may reach this many pixels outside the area.
const int edgeTolerance = 1;
// A word joins a line across a gap below this many text heights.
const int fitFactor = 3;
// Good text: a fair letter that is no mark, or a better one.
const int goodTextQuality = 307;
const int goodTextMarkLimit = 512;
const int sureTextQuality = 491;
// Words attached in the first pass belong to their line at least this much.
const int firstPassWordQuality = 256;
// Punctuation passes above this combined quality.
const int punctuationQuality = 341;
// Pieces of letters: fewer holes than this, less ink than two thirds of the box.
const int maximalPieceHoles = 20;


// The span between [aStart, aEnd) and [bStart, bEnd) where they lie apart, their common
// span where they overlap. Spans that meet edge-on have neither: there the span is the
// last position of one and the first of the other, so that a gap across is still looked
// at between the two neighbours (as it is when they lie one apart or overlap by one).
void SpanBetween(int aStart, int aEnd, int bStart, int bEnd, std::int16_t& start, std::int16_t& end) {
    // Positions 10 to 20 and 30 to 40 give 20 to 30; 10 to 25 and 20 to 40 give their overlap 20
    // to 25; 10 to 20 and 20 to 30 meet and give 19 to 21.
    int from = aEnd <= bStart ? aEnd : bEnd <= aStart ? bEnd : std::max(aStart, bStart);
    int to = aEnd <= bStart ? bStart : bEnd <= aStart ? aStart : std::min(aEnd, bEnd);
    if (from == to) {
        from--;
        to++;
    }
    start = static_cast<std::int16_t>(from);
    end = static_cast<std::int16_t>(to);
}

CQuality FirstQualityOf(const CImageObject* object) {
    const CWordImageObject* word = AsWordObject(object);
    return word != nullptr ? word->GetLetterQuality() : CQuality(CQuality::Minimum);
}

CQuality SecondQualityOf(const CImageObject* object) {
    const CWordImageObject* word = AsWordObject(object);
    return word != nullptr ? word->GetBit15Quality() : CQuality(CQuality::Minimum);
}

// The word's upper reference line, its top when it has none (or is vertical).
int UpperReferenceOf(const CImageObject* object) {
    const CWordImageObject* word = AsWordObject(object);
    const int reference = word != nullptr && !object->IsVertical() ? word->GetTopBound() : -1;
    return reference == -1 ? object->top : reference;
}

// Mirrors the upper reference: -1 stands for no bound, and the box's bottom is used instead.
int LowerReferenceOf(const CImageObject* object) {
    const CWordImageObject* word = AsWordObject(object);
    const int reference = word != nullptr && !object->IsVertical() ? word->GetBottomBound() : -1;
    return reference == -1 ? object->bottom : reference;
}

int GapAlong(const CRectangularArea& a, const CRectangularArea& b) {
    return std::max(std::max(a.left - b.right, b.left - a.right), 0);
}

bool ComesBefore(const CImageObject* a, const CImageObject* b) {
    return a->top != b->top ? a->top < b->top : a->left < b->left;
}

} // namespace

// For boxes side by side this is the space between them over the rows they share: columns 0 to 10
// and 30 to 40 with rows 0 to 20 and 5 to 25 give columns 10 to 30, rows 5 to 20.
CRectangularArea GapRectangleBetween(const CRectangularArea& a, const CRectangularArea& b) {
    CRectangularArea between;
    SpanBetween(a.left, a.right, b.left, b.right, between.left, between.right);
    SpanBetween(a.top, a.bottom, b.top, b.bottom, between.top, between.bottom);
    return between;
}

bool AreLinesSortedByLowerBound(const CLineArray& lines) {
    for (int i = 1; i < lines.Size(); i++) {
        if (lines[i - 1]->LowerBound() > lines[i]->LowerBound()) {
            return false;
        }
    }
    return true;
}

bool IsIntervalListSorted(const OxObj::CArray<CLineInterval>& intervals) {
    for (int i = 1; i < intervals.Size(); i++) {
        if (intervals[i - 1].start > intervals[i].start) {
            return false;
        }
    }
    return true;
}

// A binary search that needs lines sorted by lower bound. Into bounds 40, 80, 80, 120 a line at 80
// goes to position 3, behind its equals.
int FindLinePosition(const CLineDocumentModelObject& line, const CLineArray& lines) {
    int low = 0;
    int high = lines.Size();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (lines[middle]->LowerBound() > line.LowerBound()) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return low;
}

// Two neighbours may both stay when the second starts and ends lower than the first. The walk runs
// from the end so that a deletion does not move the pairs still to come.
void RemoveOverlappingLines(CLineArray& lines, OxObj::CArray<CImageObject*>* released) {
    for (int i = lines.Size() - 2; i >= 0; i--) {
        if (i + 1 >= lines.Size()) {
            continue;
        }
        const CLineDocumentModelObject* first = lines[i];
        const CLineDocumentModelObject* second = lines[i + 1];
        if (first->top < second->top && first->bottom < second->bottom) {
            continue;
        }
        // The one of smaller height goes, the earlier one on equal heights.
        const int removed = second->Height() < first->Height() ? i + 1 : i;
        // The words have to be read before the line leaves the array; ExtractAnew uses them to
        // clear the taken marks.
        if (released != nullptr) {
            for (CImageObject* word : lines[removed]->Words()) {
                released->Add(word);
            }
        }
        lines.DeleteAt(removed);
    }
}

CLineExtractor::CLineExtractor(const Rgn::CRegion& area, CExtractedImageObjects& objects,
                               const OxObj::CArray<CLineInterval>& excluded, const CLineExtractionOptions& options)
    : area(area), objects(objects), excluded(excluded), options(options) {
    if (area.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 957);
    }
    if (!IsIntervalListSorted(excluded)) {
        OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 958);
    }
    resolution = objects.ExtractionResolution();
    smoothingRadius = resolution / 100;
    image = options.inverted ? objects.WhiteComponentsImage().Get() : objects.BlackComponentsImage().Get();
    const OxObj::CRect bounds = area.GetBoundingRect();
    const CRectangularArea areaRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    Rgn::CRegion widened(area);
    widened.Inflate(edgeTolerance, edgeTolerance);
    CImageObjectList& words = options.inverted ? objects.WhiteObjects() : objects.Objects();
    for (CImageObject* object = words.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // An object has to fit in the area grown by one pixel and also meet the area proper, so
        // one that lies wholly in the added margin stays out. The bounding box is tested first as
        // the simpler check.
        if (object->IsVertical() || !areaRect.ContainsWithTolerance(*object, edgeTolerance, edgeTolerance) ||
            !widened.ContainsRect(object->ToRect()) || !area.IntersectsRect(object->ToRect())) {
            continue;
        }
        areaObjects.Add(object);
        objectsMap.AddObject(object);
    }
    objectsMap.Build(bounds);
}

bool CLineExtractor::IsCrossing(const CImageObject* object) const {
    const auto found = marks.find(object);
    return found != marks.end() && (found->second & crossingMark) != 0;
}

bool CLineExtractor::IsTaken(const CImageObject* object) const {
    const auto found = marks.find(object);
    return found != marks.end() && (found->second & takenMark) != 0;
}

void CLineExtractor::SetMark(const CImageObject* object, std::uint32_t mark, bool value) {
    std::uint32_t& word = marks[object];
    word = value ? (word | mark) : (word & ~mark);
}

void CLineExtractor::SetTaken(const CImageObject* object, bool value) { SetMark(object, takenMark, value); }

// Released words become candidates again for other lines.
void CLineExtractor::ReleaseWords(const CLineDocumentModelObject* line) {
    for (const CImageObject* word : line->Words()) {
        SetTaken(word, false);
    }
}

CLineRatingOptions CLineExtractor::RatingOptions(bool firstPass) const {
    CLineRatingOptions rating;
    rating.UseWordQuality = firstPass;
    rating.WideTolerance = options.finishingFlag;
    rating.CJKText = options.letterPieces;
    rating.LooseTolerance = options.diacriticVariant;
    return rating;
}

// Appends to found without emptying it, in the order of the map's numbers. An empty band, as
// between two touching kernels, yields nothing.
void CLineExtractor::FindObjectsInBand(int top, int bottom, OxObj::CArray<CImageObject*>& found) const {
    if (top >= bottom) {
        return;
    }
    const OxObj::CDynamicPagedBitSet numbers = objectsMap.Body().GetObjectsInBand(top, bottom);
    for (int number = numbers.FindFirst(); number >= 0; number = numbers.FindNext(number)) {
        found.Add(objectsMap.Object(number));
    }
}

// Taken objects are left out. With marks considered and a minimum of 307, a letter quality of 400
// passes just when the second quality is below 512, while 500 passes regardless; otherwise the
// first quality decides alone.
void CLineExtractor::CollectGoodText(OxObj::CArray<CImageObject*>& goodText, int minimalQuality, bool withMarks) const {
    for (CImageObject* object : areaObjects) {
        if (IsTaken(object) || object->IsVertical()) {
            continue;
        }
        const CQuality first = FirstQualityOf(object);
        const bool good = withMarks ? (first >= minimalQuality && SecondQualityOf(object) < goodTextMarkLimit) ||
                                              first >= sureTextQuality
                                    : first >= minimalQuality;
        if (good) {
            goodText.Add(object);
        }
    }
}

// The extractor is local, so its stroke profile and first row are copied into members before it
// goes.
void CLineExtractor::ExtractKernels(const OxObj::CArray<CImageObject*>& goodText) {
    CLineKernelExtractor extractor(area, *image, goodText, resolution, smoothingRadius, options.diacriticVariant);
    OxObj::CArray<CLineKernel> found;
    extractor.ExtractKernels(found);
    kernels.assign(found.begin(), found.end());
    strokeProfile = extractor.RawStrokeProfile();
    strokeProfileTop = extractor.AreaTop();
}

// A kernel that an excluded interval overlaps by one row is trimmed, one overlapped further is
// removed. For a kernel of rows 100 to 130 an interval starting at 129 moves the bottom to 129;
// one starting at 120 erases the kernel.
void CLineExtractor::ApplyExcludedIntervals() {
    for (int i = excluded.Size() - 1; i >= 0; i--) {
        const CLineInterval interval = excluded[i];
        // The walk ends at the first kernel lying wholly above the interval, which relies on the
        // kernels standing from top to bottom.
        for (int k = static_cast<int>(kernels.size()) - 1; k >= 0 && interval.start < kernels[k].bottom; k--) {
            CLineKernel& kernel = kernels[k];
            if (!(interval.start < kernel.bottom && kernel.top < interval.end)) {
                continue;
            }
            if (interval.start >= kernel.bottom - edgeTolerance) {
                kernel.bottom = interval.start;
            } else if (interval.end <= kernel.top + edgeTolerance) {
                kernel.top = interval.end;
            }
            if (kernel.top >= kernel.bottom || (interval.start < kernel.bottom && kernel.top < interval.end)) {
                kernels.erase(kernels.begin() + k);
            }
        }
    }
}

// Marks objects that reach across the gap between two neighbouring kernels by more than three
// quarters of a point. BandCandidates skips them, so an object spanning two lines is not taken for
// a word of either.
void CLineExtractor::MarkCrossingObjects() {
    const int margin = FractionOfPointsToPixels(3, 4, resolution);
    for (size_t k = 0; k + 1 < kernels.size(); k++) {
        const CLineKernel& upper = kernels[k];
        const CLineKernel& lower = kernels[k + 1];
        OxObj::CArray<CImageObject*> found;
        FindObjectsInBand(upper.bottom, lower.top, found);
        for (int i = found.Size() - 1; i >= 0; i--) {
            // The last found object that reaches up into the upper kernel sets the start; from it
            // backwards just the lower reference is tested.
            if (UpperReferenceOf(found[i]) >= upper.bottom - margin) {
                continue;
            }
            for (int j = i; j >= 0; j--) {
                if (LowerReferenceOf(found[j]) > lower.top + margin) {
                    SetMark(found[j], crossingMark, true);
                }
            }
            break;
        }
    }
}

CLineDocumentModelObject* CLineExtractor::CreateLine(int upper, int lower, bool textFlag) const {
    CLineDocumentModelObject* line = CLineDocumentModelObject::Create(lower, upper, textFlag);
    line->SetLightOnDark(options.inverted);
    return line;
}

// Adding the word, growing the rectangle and setting the mark belong together: the gap tests read
// the rectangle, and the mark keeps the object from a second line.
void CLineExtractor::AddObjectToLine(CLineDocumentModelObject* line, CImageObject* object) {
    if (line == nullptr || object == nullptr) {
        OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 281);
    }
    line->AddWord(object);
    line->ExtendRect(*object);
    SetTaken(object, true);
}

// Looks one band height beyond the line on both sides. For bounds 100 and 130 with a band height
// of 30 the rows are 70 to 160; an excluded interval ending at 90 raises the top to 89, so one
// shared row is tolerated.
void CLineExtractor::BandCandidates(const CLineDocumentModelObject* line,
                                    OxObj::CArray<CImageObject*>& candidates) const {
    const int height = line->BandHeight();
    int top = line->UpperBound() - height;
    int bottom = line->LowerBound() + height;
    for (const CLineInterval& interval : excluded) {
        if (interval.end <= line->UpperBound()) {
            top = std::max(top, interval.end - 1);
        }
    }
    // The intervals are sorted by start, so the first one below the line is the nearest and the
    // search can stop.
    for (const CLineInterval& interval : excluded) {
        if (interval.start >= line->LowerBound()) {
            bottom = std::min(bottom, interval.start + 1);
            break;
        }
    }
    OxObj::CArray<CImageObject*> found;
    FindObjectsInBand(top, bottom, found);
    for (CImageObject* object : found) {
        if (object->top < bottom && top < object->bottom && !IsCrossing(object) && !IsTaken(object)) {
            candidates.Add(object);
        }
    }
}

void CLineExtractor::AttachWords(CLineDocumentModelObject* line, bool firstPass) {
    if (line == nullptr) {
        OX_INTERNAL_ERROR_AT("LineExtractor.cpp", firstPass ? 2283 : 2309);
    }
    const int height = line->BandHeight();
    OxObj::CArray<CImageObject*> found;
    BandCandidates(line, found);
    OxObj::CArray<CImageObject*> candidates;
    for (CImageObject* object : found) {
        if (FirstQualityOf(object) > 0) {
            candidates.Add(object);
            continue;
        }
        // Objects without letter quality get a chance just in letter-piece mode, and then merely
        // when their second quality is zero too.
        if (!options.letterPieces || SecondQualityOf(object) != 0 || object->Kind() == IOK_NonRectangularSimple) {
            continue;
        }
        // An unclassified piece of a letter of about the line's height.
        bool piece = 5 * object->Width() >= 2 * object->Height() && 3 * object->Height() >= 2 * height &&
                     object->top >= line->UpperBound() - height / 4 &&
                     object->bottom <= line->LowerBound() + height / 4;
        // The kind is checked before the cast, since the statistics come with simple objects; a
        // piece of another kind is judged by its box alone.
        if (piece && object->Kind() == IOK_Simple) {
            const CComponentStatistics& statistics = static_cast<const CSimpleImageObject*>(object)->Statistics();
            piece = 3 * statistics.blackPixels < 2 * object->Area() && statistics.fourthCount < maximalPieceHoles;
        }
        if (piece) {
            candidates.Add(object);
        }
    }
    if (firstPass) {
        const CLineRatingOptions rating = RatingOptions(true);
        // Candidates at the end that start below the line are passed over here; the loop that
        // follows still considers them.
        int last = candidates.Size() - 1;
        while (last >= 0 && candidates[last]->top > line->LowerBound()) {
            last--;
        }
        for (int i = last; i >= 0; i--) {
            if (line->GetWordQuality(*candidates[i], rating) >= firstPassWordQuality) {
                AddObjectToLine(line, candidates[i]);
                candidates.DeleteAt(i);
            }
        }
    }
    // Each added word can widen the line, so a word refused for its distance may fit on the next
    // round. A round that attaches something shortens candidates, which ends the loop.
    bool attached = true;
    while (attached) {
        attached = false;
        for (int i = candidates.Size() - 1; i >= 0; i--) {
            if (FitsLine(candidates[i], line)) {
                AddObjectToLine(line, candidates[i]);
                candidates.DeleteAt(i);
                attached = true;
            }
        }
    }
}

bool CLineExtractor::FitsLine(const CImageObject* object, const CLineDocumentModelObject* line) const {
    const bool supplied = object->Kind() == IOK_XText;
    // An object of this kind has to stand on the line's lower bound exactly, with no tolerance.
    if (supplied && LowerReferenceOf(object) != line->LowerBound()) {
        return false;
    }
    if (line->IsEmpty()) {
        return true;
    }
    const bool belongs = (supplied && FirstQualityOf(object) == CQuality::Maximum) ||
                         line->GetWordQuality(*object, RatingOptions(false)) > 0;
    // With a band height of 30 a gap of 89 is accepted and one of 90 refused.
    return belongs && GapAlong(*object, *line) < line->BandHeight() * fitFactor;
}

// The object must lie more than a pixel away from the line, otherwise an internal error is raised;
// the callers test IntersectsWithTolerance first.
bool CLineExtractor::IsNothingBetween(const CImageObject* object, const CLineDocumentModelObject* line) const {
    if (line->IntersectsWithTolerance(*object, 1, 1)) {
        OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 434);
    }
    const CRectangularArea between = GapRectangleBetween(*object, *line);
    if (between.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 448);
    }
    OxObj::CArray<CImageObject*> found;
    objectsMap.FindObjects(between.ToRect(), found);
    // Words already taken count as obstacles too, so a mark is not claimed across another line's
    // word.
    for (const CImageObject* other : found) {
        if (other != object && other->Intersects(between)) {
            return false;
        }
    }
    return true;
}

bool CLineExtractor::PassesPunctuationTest(const CImageObject* object, const CLineDocumentModelObject* line) const {
    const CWordImageObject* mark = AsWordObject(object);
    if (mark == nullptr || line->IsEmpty()) {
        return false;
    }
    const int height = line->BandHeight();
    // A mark 6 wide beside a band of 30 has a near distance of 15, and its gap quality falls over
    // the range from 15 to 60. A mark of no width would give an empty range, hence the separate
    // case below.
    const int nearGap = std::min(height, 5 * object->Width() / 2);
    const bool square = options.letterPieces && !line->HasTextBounds();
    const CPunctuationPosition position =
            PositionPunctuationMark(line->UpperBound(), line->LowerBound(), *mark, true, square);
    const CQuality gapQuality =
            nearGap > 0 ? CQualityRange<int>(nearGap, 4 * nearGap).FallingQuality(GapAlong(*object, *line))
                        : CQuality(GapAlong(*object, *line) == 0 ? 1024 : 0);
    if (CQuality::Product(position.quality, gapQuality) <= punctuationQuality) {
        return false;
    }
    return line->IntersectsWithTolerance(*object, 1, 1) || IsNothingBetween(object, line);
}

// Accepts a small object above or below the line's middle when a single word carries it: the word
// is at least as wide, close enough, and not overhung far on either side.
bool CLineExtractor::PassesDiacriticTest(const CImageObject* object, const CLineDocumentModelObject* line) const {
    if (line->IsEmpty()) {
        return false;
    }
    const int height = line->BandHeight();
    const bool variant = options.diacriticVariant;
    // For a band height of 30 the object may start 30 rows above the band, 60 with the variant,
    // and end 22 below it.
    if (object->top < line->UpperBound() - (variant ? 2 * height : height) ||
        object->bottom > line->LowerBound() + 3 * height / 4 ||
        !(object->left < line->right && line->left < object->right)) {
        return false;
    }
    const int middle = (line->top + line->bottom) / 2;
    const bool above = object->bottom <= middle;
    const bool below = object->top >= middle;
    if (!above && !below) {
        return false;
    }
    // With a band height of 30 the limits are 15 for the height and 7 for the gap. The variant
    // raises both to 20 for a mark above and the gap alone to 15 for one below.
    const int limit = variant && above ? 2 * height / 3 : height / 2;
    const int gapLimit = variant ? limit : limit / 2;
    bool carried = false;
    for (const CImageObject* word : line->Words()) {
        const int gapAcross = above ? word->top - object->bottom : object->top - word->bottom;
        if (object->Height() < limit && word->Width() >= object->Width() &&
            word->left - object->left <= word->Height() / 4 && object->right - word->right <= 3 * word->Height() / 4 &&
            gapAcross < gapLimit) {
            carried = true;
            break;
        }
    }
    return carried && (line->IntersectsWithTolerance(*object, 1, 1) || IsNothingBetween(object, line));
}

// Decides first and attaches afterwards, so no line grows while others are still being judged. An
// object that suits several lines goes to the nearest by rows, to the earlier line on equal
// distance. The result tells whether anything was attached.
bool CLineExtractor::Sweep(CLineArray& lines, bool diacritics) {
    std::map<CImageObject*, int> assigned;
    std::vector<CImageObject*> order;
    for (int l = 0; l < lines.Size(); l++) {
        CLineDocumentModelObject* line = lines[l];
        OxObj::CArray<CImageObject*> candidates;
        BandCandidates(line, candidates);
        for (CImageObject* object : candidates) {
            const bool passes = diacritics ? PassesDiacriticTest(object, line) : PassesPunctuationTest(object, line);
            if (!passes) {
                continue;
            }
            const auto found = assigned.find(object);
            if (found == assigned.end()) {
                assigned[object] = l;
                // The map is ordered by address, so the order of discovery is kept separately for
                // attaching.
                order.push_back(object);
                continue;
            }
            // Distance from the band, zero where they overlap: rows 132 to 138 are 2 from a line
            // ending at 130 and 22 from one starting at 160.
            auto distance = [object](const CLineDocumentModelObject* to) {
                return std::max(std::max(object->top - to->LowerBound(), to->UpperBound() - object->bottom), 0);
            };
            if (distance(line) < distance(lines[found->second])) {
                found->second = l;
            }
        }
    }
    for (CImageObject* object : order) {
        AddObjectToLine(lines[assigned[object]], object);
    }
    return !order.empty();
}

// An attached mark extends the line, which can bring the next one near, as with a row of dots.
// Attached marks stop being candidates, so the sweeps run out.
void CLineExtractor::RunPunctuationSweeps(CLineArray& lines) {
    while (Sweep(lines, false)) {
    }
}

// Bounds and words are read before the deletion. Without a failures array the band is dropped
// unrecorded.
void CLineExtractor::RemoveLine(CLineArray& lines, int index, OxObj::CArray<CLineInterval>* failures) {
    const CLineDocumentModelObject* line = lines[index];
    if (failures != nullptr) {
        failures->Add(CLineInterval{static_cast<std::int16_t>(line->UpperBound()),
                                    static_cast<std::int16_t>(line->LowerBound())});
    }
    ReleaseWords(line);
    lines.DeleteAt(index);
}

// Runs before the height test in FilterLines, which would otherwise reject a line whose band is
// taller than its words.
void CLineExtractor::FitBandWidenedBeside(CLineDocumentModelObject* line) const {
    const bool overAbove = line->top > line->UpperBound() + smoothingRadius;
    const bool overBelow = line->bottom < line->LowerBound() - smoothingRadius;
    if (line->IsEmpty() || (!overAbove && !overBelow)) {
        return;
    }
    // The kernel is the row profile of the whole area: a caption or another text
    // beside the line, too far along the row to join it, widens the band of both.
    // Such a band says nothing against a line of words that runs along the row at
    // least as far as that gap; a shorter piece (a chart's value label level with
    // its scale) keeps the test, and so does a line with ink near it left out.
    const int farGap = line->BandHeight() * fitFactor;
    if (line->Width() < farGap) {
        return;
    }
    // A side that does not overhang needs no explanation, so it starts out settled.
    bool aboveBeside = !overAbove;
    bool belowBeside = !overBelow;
    OxObj::CArray<CImageObject*> found;
    FindObjectsInBand(line->UpperBound(), line->LowerBound(), found);
    for (const CImageObject* object : found) {
        if (IsTaken(object) || IsCrossing(object) || object->top >= line->bottom || line->top >= object->bottom) {
            continue;
        }
        if (GapAlong(*object, *line) < farGap) {
            // Ink near the line that stayed out of it: the band may well be its.
            return;
        }
        // An object far along the row accounts for a side when it reaches the band's edge within
        // the smoothing radius; the two sides may be settled by different objects.
        aboveBeside = aboveBeside || object->top <= line->UpperBound() + smoothingRadius;
        belowBeside = belowBeside || object->bottom >= line->LowerBound() - smoothingRadius;
    }
    if (!aboveBeside || !belowBeside) {
        return;
    }
    // The words' own band: the middle of their reference lines on each side the
    // band overhangs, within the band and the words.
    std::vector<int> uppers;
    std::vector<int> lowers;
    for (const CImageObject* word : line->Words()) {
        uppers.push_back(UpperReferenceOf(word));
        lowers.push_back(LowerReferenceOf(word));
    }
    // The median, the higher of the two middle values for an even count: 10, 12, 13, 40 give 13.
    // One stray word, here 40, does not move it.
    std::nth_element(uppers.begin(), uppers.begin() + uppers.size() / 2, uppers.end());
    std::nth_element(lowers.begin(), lowers.begin() + lowers.size() / 2, lowers.end());
    const int upper =
            overAbove ? std::clamp<int>(uppers[uppers.size() / 2], line->top, line->LowerBound()) : line->UpperBound();
    const int lower = overBelow ? std::clamp<int>(lowers[lowers.size() / 2], line->UpperBound(), line->bottom)
                                : line->LowerBound();
    // If the fitted bounds leave no rows the band stays as it was, and FilterLines then drops the
    // line.
    if (upper < lower) {
        line->SetTextBounds(lower, upper, line->HasTextBounds());
    }
}

// Keeps a line if its words fill the band to within the smoothing radius. With a band of 100 to
// 130 and a radius of 3, words from 102 to 128 shrink the band to those rows, while words starting
// at 104 make it a failure unless the band could be fitted first.
void CLineExtractor::FilterLines(CLineArray& lines, OxObj::CArray<CLineInterval>& failures) {
    for (int i = lines.Size() - 1; i >= 0; i--) {
        CLineDocumentModelObject* line = lines[i];
        FitBandWidenedBeside(line);
        if (line->IsEmpty() || line->top > line->UpperBound() + smoothingRadius ||
            line->bottom < line->LowerBound() - smoothingRadius) {
            RemoveLine(lines, i, &failures);
            continue;
        }
        const int upper = std::max<int>(line->top, line->UpperBound());
        const int lower = std::min<int>(line->bottom, line->LowerBound());
        if (upper >= lower) {
            RemoveLine(lines, i, &failures);
            continue;
        }
        if (upper != line->UpperBound() || lower != line->LowerBound()) {
            line->SetTextBounds(lower, upper, line->HasTextBounds());
        }
        line->Finish(RatingOptions(true));
    }
}

// Taken objects go in too; ExtractAnew strikes out those that still belong to a line at its end.
void CLineExtractor::FillNoise(OxObj::CArray<CImageObject*>& noise) const {
    noise.Empty();
    for (CImageObject* object : areaObjects) {
        noise.Add(object);
    }
    std::stable_sort(noise.begin(), noise.end(), ComesBefore);
}

// Looks for broken letters among the black separators, and so does nothing on the inverted layer.
void CLineExtractor::AddLetterPieceRows(CLineArray& lines) {
    if (options.inverted) {
        return;
    }
    OxObj::CArray<CImageObject*> pieces;
    CImageObjectList& separators = objects.BlackSeparators();
    for (CImageObject* object = separators.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (area.IntersectsRect(object->ToRect())) {
            pieces.Add(object);
        }
    }
    const int letterSize =
            objects.TypicalLetterHeight() > 0 ? objects.TypicalLetterHeight() : PointsToPixels(10, resolution);
    // The area's objects serve as obstacles, so a separator touching a word is not taken for a
    // stroke.
    CLetterPieceGrouper grouper(pieces, areaObjects, letterSize, !options.pieceFlag);
    std::vector<std::unique_ptr<CLetterPieceGroup>> groups;
    grouper.CollectGroups(groups);
    std::vector<std::unique_ptr<CPieceRow>> rows;
    CPieceRowBuilder(groups).BuildRows(rows);
    for (const auto& row : rows) {
        bool excludedRow = false;
        for (const CLineInterval& interval : excluded) {
            excludedRow = excludedRow || (interval.start < row->rect.bottom && row->rect.top < interval.end);
        }
        if (excludedRow) {
            continue;
        }
        const bool singles = !options.pieceFlag &&
                             std::all_of(row->groups.begin(), row->groups.end(),
                                         [](const CLetterPieceGroup* group) { return group->pieces.size() == 1; });
        CLineDocumentModelObject* stop = nullptr;
        for (int i = lines.Size() - 1; i >= 0; i--) {
            CLineDocumentModelObject* line = lines[i];
            if (line->IsLetterPieceLine() || row->rect.top >= line->bottom || line->top >= row->rect.bottom) {
                continue;
            }
            // A line blocks the row when it reaches out of it by more than the smoothing radius
            // or, unless the row has single strokes alone, when its band is at least three
            // quarters as high. A row 40 high is stopped by a band of 30 and removes one of 29.
            if (line->LowerBound() > row->rect.bottom + smoothingRadius ||
                line->UpperBound() < row->rect.top - smoothingRadius ||
                (!singles && 4 * line->BandHeight() >= 3 * row->rect.Height())) {
                stop = line;
                break;
            }
            // No failure is recorded for a line removed here, and its words are free again.
            RemoveLine(lines, i, nullptr);
        }
        if (stop != nullptr) {
            const int tolerance = stop->BandHeight() / 15;
            const bool close = std::abs(row->rect.top - stop->top) <= tolerance &&
                               std::abs(row->rect.bottom - stop->bottom) <= tolerance;
            const int common = std::min(row->cell.bottom, stop->bottom) - std::min(row->cell.top, stop->top);
            if (close && 2 * common >= std::min(row->cell.Height(), stop->Height())) {
                bool attached = true;
                // The line can grow with each stroke, so the strokes are tried again until none is
                // close enough.
                while (attached) {
                    attached = false;
                    for (const CLetterPieceGroup* group : row->groups) {
                        for (CImageObject* piece : group->pieces) {
                            if (!IsTaken(piece) && GapAlong(*piece, *stop) < piece->MaxSide()) {
                                AddObjectToLine(stop, piece);
                                attached = true;
                            }
                        }
                    }
                }
            }
            continue;
        }
        // Single strokes make a line only when at least two stand in an even row.
        if (singles && (row->groups.size() < 2 || !IsRegularRow(*row))) {
            continue;
        }
        CLineDocumentModelObject* line = CreateLine(row->rect.top, row->rect.bottom, false);
        line->SetLetterPieceLine(true);
        // Inserting by lower bound keeps the order that FindLinePosition itself needs for the next
        // row.
        lines.InsertAt(FindLinePosition(*line, lines), line);
        for (const CLetterPieceGroup* group : row->groups) {
            for (CImageObject* piece : group->pieces) {
                if (!IsTaken(piece)) {
                    AddObjectToLine(line, piece);
                }
            }
        }
    }
}

void CLineExtractor::Extract(CLineArray& lines, CDropCapArray& dropCaps, OxObj::CArray<CLineInterval>& failures,
                             OxObj::CArray<CImageObject*>& noise, CImageObjectList& newObjects) {
    // The page models of a pass ask again for lines they share: the first
    // extraction of the same area, objects and switches is copied, with the
    // stroke profile that RateLines reads.
    const CLineExtractionKey key{objects.UniqueId(), &area, &excluded, options};
    // The stroke profile members are part of the output, so a copied result restores them as well.
    const CLineExtractionOutput output{lines, dropCaps, failures, noise, newObjects, strokeProfile, strokeProfileTop};
    if (CopyKeptLineExtraction(key, output)) {
        return;
    }
    // Noted before the extraction appends to the list; null, for an empty list, makes
    // KeepLineExtraction copy all of it.
    const CImageObject* lastBefore = newObjects.Last();
    ExtractAnew(lines, dropCaps, failures, noise, newObjects);
    KeepLineExtraction(key, output, lastBefore);
}

void CLineExtractor::ExtractAnew(CLineArray& lines, CDropCapArray& dropCaps, OxObj::CArray<CLineInterval>& failures,
                                 OxObj::CArray<CImageObject*>& noise, CImageObjectList& newObjects) {
    // Marks of an earlier run would hide objects from the new one.
    for (CImageObject* object : areaObjects) {
        marks.erase(object);
    }
    OxObj::CArray<CImageObject*> goodText;
    CollectGoodText(goodText, goodTextQuality, true);
    if (image != nullptr) {
        ExtractKernels(goodText);
    }
    ApplyExcludedIntervals();
    // Has to come before the lines are filled, because BandCandidates reads the crossing marks.
    MarkCrossingObjects();
    lines.Empty();
    for (const CLineKernel& kernel : kernels) {
        CLineDocumentModelObject* line = CreateLine(kernel.top, kernel.bottom, kernel.isText);
        lines.Add(line);
        AttachWords(line, true);
    }
    // Runs once the word lines exist, since a row is measured against them, and before the sweeps,
    // so that its lines can receive punctuation too.
    if (options.letterPieces) {
        AddLetterPieceRows(lines);
    }
    RunPunctuationSweeps(lines);
    Sweep(lines, true);
    failures.Empty();
    FilterLines(lines, failures);
    FillNoise(noise);
    dropCaps.Empty();
    if (options.findDropCaps) {
        FindDropCaps(lines, noise, dropCaps);
        ResolveOverlappingDropCaps(dropCaps);
    }
    SplitObjectsOverLines(lines, noise, newObjects);
    RejectFailedLines(lines, noise, failures);
    // Words freed by rejected lines may now find another place, this time without the first pass
    // and its rating by word quality.
    for (CLineDocumentModelObject* line : lines) {
        AttachWords(line, false);
        line->Finish(RatingOptions(true));
    }
    RunPunctuationSweeps(lines);
    Sweep(lines, true);
    CutDottedSeparators(lines, newObjects);
    for (CLineDocumentModelObject* line : lines) {
        line->Finish(RatingOptions(true));
    }
    // Words of the removed lines lose their mark before the noise is cleared of taken objects, so
    // those words stay in it.
    OxObj::CArray<CImageObject*> released;
    RemoveOverlappingLines(lines, &released);
    for (const CImageObject* word : released) {
        SetTaken(word, false);
    }
    for (int i = noise.Size() - 1; i >= 0; i--) {
        if (IsTaken(noise[i])) {
            noise.DeleteAt(i);
        }
    }
    RemoveContradictedDropCaps(lines, dropCaps, noise);
    // FilterLines records its failures from the bottom up, so they are put in order of start here.
    std::stable_sort(failures.begin(), failures.end(),
                     [](const CLineInterval& a, const CLineInterval& b) { return a.start < b.start; });
}

// Returns null when there is no image, no kernel or no line left after the filter; a line that is
// returned passes to the caller.
CLineDocumentModelObject* CLineExtractor::ExtractSingleLine(CDropCapArray& dropCaps,
                                                            OxObj::CArray<CImageObject*>& noise) {
    for (CImageObject* object : areaObjects) {
        marks.erase(object);
    }
    dropCaps.Empty();
    noise.Empty();
    if (image == nullptr) {
        return nullptr;
    }
    OxObj::CArray<CImageObject*> goodText;
    // The second quality is ignored here, so mark-like objects with enough letter quality count as
    // good text as well.
    CollectGoodText(goodText, goodTextQuality, false);
    CLineKernelExtractor extractor(area, *image, goodText, resolution, smoothingRadius, options.diacriticVariant);
    const std::unique_ptr<CLineKernel> kernel = extractor.FindSingleKernel();
    strokeProfile = extractor.RawStrokeProfile();
    strokeProfileTop = extractor.AreaTop();
    if (!kernel) {
        for (CImageObject* object : areaObjects) {
            noise.Add(object);
        }
        return nullptr;
    }
    kernels.assign(1, *kernel);
    CLineArray lines;
    CLineDocumentModelObject* line = CreateLine(kernel->top, kernel->bottom, kernel->isText);
    lines.Add(line);
    AttachWords(line, true);
    RunPunctuationSweeps(lines);
    Sweep(lines, true);
    OxObj::CArray<CLineInterval> discarded;
    FilterLines(lines, discarded);
    for (CImageObject* object : areaObjects) {
        if (!IsTaken(object)) {
            noise.Add(object);
        }
    }
    if (lines.Size() > 1) {
        OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 1137);
    }
    if (lines.Size() != 1) {
        return nullptr;
    }
    if (options.findDropCaps) {
        FindDropCaps(lines, noise, dropCaps);
        ResolveOverlappingDropCaps(dropCaps);
        // One drop cap is accepted beside the line; two or more are all deleted.
        if (dropCaps.Size() >= 2) {
            while (!dropCaps.IsEmpty()) {
                DeleteDropCap(dropCaps, dropCaps.Size() - 1);
            }
        }
    }
    CLineDocumentModelObject* result = lines[0];
    // Removing through the base array takes the pointer out without deleting the line, which has
    // to outlive the local array.
    static_cast<OxObj::CArray<CLineDocumentModelObject*>&>(lines).DeleteAt(0);
    return result;
}
