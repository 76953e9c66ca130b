/*
 * Builds horizontal and vertical text lines over the same objects and then removes lines until,
 * where the two directions cross, the better supported one is left. Sources are first split into
 * line candidates and pictures; the line builder fills both output lists from the candidates, with
 * the page's separators as anchors. Lines that are not text or touch a picture go first, and the
 * rest get a quality between 0 and full, kept in a map by line pointer. The later steps compare
 * lines through that map, so it must be filled before them. They also rely on the lists being
 * sorted across the reading direction. A removed line is deleted, so pointers to it must not be
 * used afterwards.
 */
#include "Stages/CJK/CJKLineBuilder.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/ObjectsMap/LineBuilder.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "UnSup/Histogram.h"

namespace {

using OxObj::rational;

const char* const sourceName = "CJKLineBuilder";

// Large non-rectangular objects without text are pictures, in points.
const int pictureSidePoints = 30;
// Lines thinner than this are not text, in points.
const int thinnestLinePoints = 4;
// Members above this text quality give a line its letter size.
const int typicalLetterQuality = 204;
// Lines below this quality are weak.
const int weakLineQuality = 256;
// A profile position is a gap when its letters cover at most 1/32 of the letter size.
const int gapCoverDivisor = 32;
// Qualities are brought to these scales to compare and to weigh lines.
const int dominanceScale = 256;
// On the 256 scale a crossing line must have more than eight times the quality. With e = 31 the
// product is 248 and a line at 256 wins; with e = 32 it is 256 and nothing wins, so only very poor
// lines can lose this way.
const int dominanceFactor = 8;
const int weightScale = 128;
// The square of weightScale (128 * 128), so a line of full quality weighs its length in pixels.
// The two constants must change together.
const long long weightDivisor = 16384;

// Objects that are not words count as having no text, so callers need no separate check of the
// kind.
CQuality TextQualityOf(const CImageObject* object) {
    const CWordImageObject* word = AsWordObject(object);
    return word != nullptr ? word->GetLetterQuality() : CQuality(CQuality::Minimum);
}

// Null for other kinds, which lets callers skip the tests that need the member list.
const CLineImageObject* AsLine(const CImageObject* object) {
    return object->Kind() == IOK_Line ? static_cast<const CLineImageObject*>(object) : nullptr;
}

// Length is measured along the reading direction and thickness across it, so one set of rules
// serves both directions.
int LengthOf(const CRectangularArea& rect, bool horizontal) { return horizontal ? rect.Width() : rect.Height(); }
int ThicknessOf(const CRectangularArea& rect, bool horizontal) { return horizontal ? rect.Height() : rect.Width(); }

// Counts by walking the component list. Only the two simple kinds are counted; another kind adds 0
// to its line's total.
int ComponentCount(const CImageObject* member) {
    if (member->Kind() != IOK_Simple && member->Kind() != IOK_NonRectangularSimple) {
        return 0;
    }
    int count = 0;
    const CConnectedComponentList& components = static_cast<const CSimpleImageObject*>(member)->Components();
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        count++;
    }
    return count;
}

// Overlap of [a0, a1) and [b0, b1), never negative.
int Overlap(int a0, int a1, int b0, int b1) { return std::max(0, std::min(a1, b1) - std::max(a0, b0)); }

// Callers collect the lines first and delete them here, because their own loops still compare
// against lines already chosen for removal.
void DeleteLines(const std::vector<CImageObject*>& lines) {
    for (CImageObject* line : lines) {
        delete line;
    }
}

} // namespace

// True when p fits inside a single member of the line q. The side test is a cheap early exit: a
// member of q can hardly hold p if p's longer side exceeds q's thinner one. Equal rectangles are
// refused, so two lines over the same area never count as lying inside each other.
bool LineInsideLetterOf(const CImageObject* q, const CImageObject* p) {
    const CLineImageObject* line = AsLine(q);
    if (line == nullptr || q->MinSide() < p->MaxSide() || q->Rect() == p->Rect()) {
        return false;
    }
    for (const CImageObject* member : line->Words) {
        if (member->Rect().ContainsWithTolerance(p->Rect(), 0, 0)) {
            return true;
        }
    }
    return false;
}

// Both source arrays feed the one picture list, while each direction keeps its own candidates. The
// output lists are held by reference, and the later steps delete lines straight from them.
CCJKLineBuilder::CCJKLineBuilder(CExtractedImageObjects& objects, const OxObj::CArray<CImageObject*>& horizontalSources,
                                 const OxObj::CArray<CImageObject*>& verticalSources, const Rgn::CRegion& region,
                                 CImageObjectList& horizontalLines, CImageObjectList& verticalLines)
    : objects(objects), region(region), horizontalLines(horizontalLines), verticalLines(verticalLines) {
    DistributeCandidates(horizontalSources, horizontalCandidates);
    DistributeCandidates(verticalSources, verticalCandidates);
}

void CCJKLineBuilder::DistributeCandidates(const OxObj::CArray<CImageObject*>& sources,
                                           OxObj::CArray<CImageObject*>& candidates) {
    // 30 points are 125 pixels at 300 dpi.
    const int pictureSide = PointsToPixels(pictureSidePoints, objects.ExtractionResolution());
    for (CImageObject* source : sources) {
        if (source == nullptr || !source->Intersects(region)) {
            continue;
        }
        // All three conditions are needed: a large non-rectangular object with any text quality
        // stays a candidate, as it may be touching letters.
        const bool picture = source->Kind() == IOK_NonRectangularSimple && source->MaxSide() >= pictureSide &&
                             TextQualityOf(source) == CQuality::Minimum;
        (picture ? pictures : candidates).Add(source);
    }
}

void CCJKLineBuilder::BuildLines() {
    // The keys are line pointers, so entries left from an earlier run could match new lines
    // allocated at the same addresses.
    qualities.clear();
    OxObj::CArray<CImageObject*> anchors;
    for (CImageObjectList* separators : {&objects.BlackSeparators(), &objects.DottedSeparators(),
                                         &objects.GradientSeparators(), &objects.WhiteSeparators()}) {
        for (CImageObject* s = separators->First(); s != nullptr; s = CImageObjectList::Next(s)) {
            anchors.Add(s);
        }
    }
    // Both directions use the same anchors.
    RunLineBuilder(anchors, true);
    RunLineBuilder(anchors, false);
    // RemoveOverlappingParallelLines ends its inner search early and depends on this order: by top
    // for horizontal lines, by left for vertical ones. Deleting lines later does not disturb it.
    OxObj::SortListByComparator(horizontalLines,
                                [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; });
    OxObj::SortListByComparator(verticalLines,
                                [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
    RemoveNonTextLines(horizontalLines, true);
    RemoveNonTextLines(verticalLines, false);
    RemoveLinesInPictures(horizontalLines);
    RemoveLinesInPictures(verticalLines);
    // Qualities are taken only for lines that survived the first removals; each later lookup is
    // for a line still in one of the lists.
    for (CImageObject* line = horizontalLines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        qualities[line] = LineQuality(line, true);
    }
    for (CImageObject* line = verticalLines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        qualities[line] = LineQuality(line, false);
    }
    if (FilterWeakLines) {
        RemoveWeakLines(horizontalLines);
        RemoveWeakLines(verticalLines);
    }
    RemoveOverlappingParallelLines(horizontalLines, true);
    RemoveOverlappingParallelLines(verticalLines, false);
    RemoveCrossDominatedLines();
    ResolveDirections();
}

// The settings are the same for both directions; only the output list, the candidates and the
// direction flag differ.
void CCJKLineBuilder::RunLineBuilder(const OxObj::CArray<CImageObject*>& anchors, bool horizontal) {
    CLineBuilder builder(objects.ExtractionResolution(), horizontal ? horizontalLines : verticalLines,
                         horizontal ? horizontalCandidates : verticalCandidates, anchors, horizontal);
    builder.SetGapFactor(rational(7, 8));
    builder.SetShiftFactor(rational(1));
    builder.SetNoDiacritics(true);
    builder.SetNoPunctuation(false);
    builder.SetWeakText(true);
    builder.SetSquareCharacters(true);
    builder.Build();
}

void CCJKLineBuilder::RemoveNonTextLines(CImageObjectList& lines, bool horizontal) {
    const int thinnest = PointsToPixels(thinnestLinePoints, objects.ExtractionResolution());
    CImageObject* line = lines.First();
    while (line != nullptr) {
        // The successor is read before the line may be deleted.
        CImageObject* next = CImageObjectList::Next(line);
        const int length = LengthOf(*line, horizontal);
        const int thickness = ThicknessOf(*line, horizontal);
        // The thickness test also guards the division by thickness further down, which is reached
        // only when text is still true.
        bool text = length >= thickness && (!RequireLongLines || length >= 2 * thickness) && thickness >= thinnest;
        const CLineImageObject* textLine = AsLine(line);
        if (text && textLine != nullptr) {
            bool supplied = false;
            bool anyText = false;
            int components = 0;
            for (const CImageObject* member : textLine->Words) {
                // One member of this kind is enough to keep the line, whatever its text quality
                // and component count.
                supplied = supplied || member->Kind() == IOK_XText;
                anyText = anyText || TextQualityOf(member) > CQuality::Minimum;
                components += ComponentCount(member);
            }
            // Text lines are made of letters, and of enough components for their length.
            const int fewestComponents = (2 * length) / (3 * thickness) + 1;
            text = supplied || (anyText && components >= fewestComponents);
        }
        if (!text) {
            delete line;
        }
        line = next;
    }
}

// Merges the picture shapes into one region and deletes each line whose rectangle meets it, even
// slightly. The exact shapes are used, not their rectangles, so a line in the notch of an L-shaped
// picture can stay.
void CCJKLineBuilder::RemoveLinesInPictures(CImageObjectList& lines) {
    if (pictures.IsEmpty()) {
        return;
    }
    Rgn::CRegion covered;
    for (const CImageObject* picture : pictures) {
        Rgn::CRegion shape;
        picture->GetRegion(shape);
        covered.Combine(shape, Rgn::UniteRuns);
    }
    CImageObject* line = lines.First();
    while (line != nullptr) {
        CImageObject* next = CImageObjectList::Next(line);
        if (covered.IntersectsRect(line->Rect().ToRect())) {
            delete line;
        }
        line = next;
    }
}

// The product of two qualities: how long the line is for its thickness, and how few gaps lie along
// it. Either one at zero makes the line worthless. A line without members of good letter quality
// also gets the minimum, since there is no letter size to judge gaps by.
CQuality CCJKLineBuilder::LineQuality(const CImageObject* line, bool horizontal) const {
    const CLineImageObject* textLine = AsLine(line);
    const int length = LengthOf(*line, horizontal);
    const int thickness = ThicknessOf(*line, horizontal);
    if (textLine == nullptr || length <= 0 || thickness <= 0) {
        return CQuality::Minimum;
    }
    const CQuality elongation =
            CQualityRange<rational>(rational(2), rational(5)).RisingQuality(rational(length, thickness));
    OxObj::CArray<int> sizes;
    for (const CImageObject* member : textLine->Words) {
        if (TextQualityOf(member) > typicalLetterQuality) {
            sizes.Add(ThicknessOf(*member, horizontal));
        }
    }
    if (sizes.IsEmpty()) {
        return CQuality::Minimum;
    }
    // The median keeps a few odd members, such as punctuation or merged letters, from shifting the
    // letter size.
    const int letterSize = GetMedianValue(sizes);
    if (letterSize <= 0) {
        return CQuality::Minimum;
    }
    // The letters' summed sizes across the line at each position along it.
    const int start = horizontal ? line->left : line->top;
    // Holds changes of cover, not cover itself: a member adds its thickness where it starts and
    // takes it away where it ends. The extra element takes the end of a member that reaches the
    // line's end.
    std::vector<long long> profile(static_cast<std::size_t>(length) + 1, 0);
    for (const CImageObject* member : textLine->Words) {
        // Clamping keeps the index valid when a member sticks out of the line's rectangle.
        const int from = std::clamp((horizontal ? member->left : member->top) - start, 0, length);
        const int to = std::clamp((horizontal ? member->right : member->bottom) - start, 0, length);
        if (from < to) {
            profile[from] += ThicknessOf(*member, horizontal);
            profile[to] -= ThicknessOf(*member, horizontal);
        }
    }
    long long cover = 0;
    long long gaps = 0;
    for (int i = 0; i < length; i++) {
        // The running sum restores the cover. Members 40 thick over [0, 30) and 38 thick over [35,
        // 60) give 40 up to position 29, 0 from 30 to 34, then 38, so five positions are gaps.
        cover += profile[i];
        // With a letter size of 40 a cover of 1 is still a gap (32 <= 40), a cover of 2 is not (64
        // > 40).
        if (gapCoverDivisor * cover <= letterSize) {
            gaps++;
        }
    }
    // Thick lines of small letters count their gaps more.
    if (2 * letterSize < thickness) {
        // For thickness 100 and letter size 40 this adds 20 / 40 of the gaps, so 30 become 45. The
        // result may exceed the line's length; the falling range below then simply gives no
        // quality.
        gaps += (thickness - 2 * letterSize) * gaps / letterSize;
    }
    const CQuality density =
            CQualityRange<rational>(rational(1, 5), rational(4, 9)).FallingQuality(SafeMakeRational(gaps, length));
    return CQuality::Product(elongation, density);
}

// A line without an entry is an internal error and counts as the minimum quality.
CQuality CCJKLineBuilder::QualityOf(const CImageObject* line) const {
    const auto found = qualities.find(line);
    if (found == qualities.end()) {
        OX_INTERNAL_ERROR_AT("Map", 266);
        return CQuality::Minimum;
    }
    return found->second;
}

void CCJKLineBuilder::RemoveWeakLines(CImageObjectList& lines) {
    std::vector<CImageObject*> weak;
    for (CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (QualityOf(line) < weakLineQuality) {
            weak.push_back(line);
        }
    }
    DeleteLines(weak);
}

// The parameter line is the number reported with the error, not a text line. Only the first object
// of the wrong direction is reported.
void CCJKLineBuilder::CheckDirection(const CImageObjectList& lines, bool horizontal, int line) const {
    for (const CImageObject* object = lines.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->IsVertical() == horizontal) {
            OX_INTERNAL_ERROR_AT(sourceName, line);
            return;
        }
    }
}

bool CCJKLineBuilder::IsOverlappingPair(const CImageObject* b, const CImageObject* a, bool horizontal) const {
    if (a->IsVertical() != b->IsVertical()) {
        OX_INTERNAL_ERROR_AT(sourceName, 233);
        return false;
    }
    const int along =
            horizontal ? Overlap(a->left, a->right, b->left, b->right) : Overlap(a->top, a->bottom, b->top, b->bottom);
    const int across =
            horizontal ? Overlap(a->top, a->bottom, b->top, b->bottom) : Overlap(a->left, a->right, b->left, b->right);
    const int shorter = std::min(LengthOf(*a, horizontal), LengthOf(*b, horizontal));
    const int thinner = std::min(ThicknessOf(*a, horizontal), ThicknessOf(*b, horizontal));
    return 2 * along > shorter && 4 * across > thinner;
}

void CCJKLineBuilder::RemoveOverlappingParallelLines(CImageObjectList& lines, bool horizontal) {
    CheckDirection(lines, horizontal, 260);
    // Doomed lines are only marked here, since order still holds their pointers until both loops
    // are done.
    std::unordered_set<const CImageObject*> doomed;
    std::vector<CImageObject*> order;
    for (CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        order.push_back(line);
    }
    for (std::size_t i = 0; i < order.size(); i++) {
        CImageObject* a = order[i];
        if (doomed.count(a) != 0) {
            continue;
        }
        for (std::size_t j = i + 1; j < order.size(); j++) {
            CImageObject* b = order[j];
            if (doomed.count(b) != 0) {
                continue;
            }
            if (IsOverlappingPair(b, a, horizontal)) {
                // The weaker of two lines over the same letters goes.
                if (QualityOf(a) < QualityOf(b)) {
                    doomed.insert(a);
                    // Once a is out it may not remove further lines; b is judged in its own turn.
                    break;
                }
                // On equal qualities the later line goes.
                doomed.insert(b);
                continue;
            }
            // The lines are sorted by this edge, so once b starts beyond a, no later line can
            // reach a either.
            if (horizontal ? b->top > a->bottom : b->left > a->right) {
                break;
            }
        }
    }
    std::vector<CImageObject*> removed;
    for (CImageObject* line : order) {
        if (doomed.count(line) != 0) {
            removed.push_back(line);
        }
    }
    DeleteLines(removed);
}

// The first crossing line that meets one of the three tests decides, so the order of the tests
// matters. Lying inside a letter of the other line loses at once, whatever that line's quality;
// holding the other line inside a letter wins at once, and further lines are not looked at.
bool CCJKLineBuilder::IsDominated(const CImageObject* line, const CImageObjectList& others,
                                  bool othersHorizontal) const {
    const CQuality own = QualityOf(line);
    // A line of full quality is kept before any crossing line is examined.
    if (own >= CQuality::Maximum) {
        return false;
    }
    const int e = own.Interpolate(0, dominanceScale);
    for (const CImageObject* other = others.First(); other != nullptr; other = CImageObjectList::Next(other)) {
        if (!other->Rect().Intersects(line->Rect())) {
            continue;
        }
        if (LineInsideLetterOf(other, line)) {
            return true;
        }
        if (LineInsideLetterOf(line, other)) {
            return false;
        }
        // A crossing line of a far better quality wins.
        if (dominanceFactor * e < QualityOf(other).Interpolate(0, dominanceScale)) {
            return true;
        }
    }
    return false;
}

void CCJKLineBuilder::RemoveCrossDominatedLines() {
    CheckDirection(horizontalLines, true, 118);
    CheckDirection(verticalLines, false, 118);
    // Nothing is deleted until both directions are judged, so the vertical lines still meet
    // horizontal lines that are themselves about to go. The result does not depend on which
    // direction is taken first.
    std::vector<CImageObject*> dominated;
    for (CImageObject* line = horizontalLines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (IsDominated(line, verticalLines, false)) {
            dominated.push_back(line);
        }
    }
    for (CImageObject* line = verticalLines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (IsDominated(line, horizontalLines, true)) {
            dominated.push_back(line);
        }
    }
    DeleteLines(dominated);
}

// Collects the lines connected to the seed through crossings, direct or by way of other lines.
// Taken entries are set to null in the caller's vectors, so a line belongs to one group only. If
// the seed crosses H1 and H1 crosses V2, the passes take H1, then V2, then nothing, and the search
// ends.
void CCJKLineBuilder::TakeCrossGroup(std::vector<CImageObject*>& horizontal, std::vector<CImageObject*>& vertical,
                                     int seed, std::vector<CImageObject*>& groupHorizontal,
                                     std::vector<CImageObject*>& groupVertical) const {
    if (vertical[seed] == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 673);
        return;
    }
    groupVertical.push_back(vertical[seed]);
    vertical[seed] = nullptr;
    // Alternately the lines of the other direction that meet the lines taken last.
    std::size_t newVertical = 0;
    std::size_t newHorizontal = 0;
    bool takeHorizontal = true;
    while (true) {
        std::vector<CImageObject*>& pool = takeHorizontal ? horizontal : vertical;
        std::vector<CImageObject*>& taken = takeHorizontal ? groupHorizontal : groupVertical;
        const std::vector<CImageObject*>& front = takeHorizontal ? groupVertical : groupHorizontal;
        // Only lines added by the last pass are compared; the remaining pool has already failed
        // against the earlier ones.
        const std::size_t frontStart = takeHorizontal ? newVertical : newHorizontal;
        const std::size_t takenBefore = taken.size();
        for (CImageObject*& candidate : pool) {
            if (candidate == nullptr) {
                continue;
            }
            for (std::size_t k = frontStart; k < front.size(); k++) {
                if (candidate->Rect().Intersects(front[k]->Rect())) {
                    taken.push_back(candidate);
                    candidate = nullptr;
                    break;
                }
            }
        }
        // Marks the whole front as handled, so the next pass from this side starts with newer
        // lines.
        if (takeHorizontal) {
            newVertical = front.size();
        } else {
            newHorizontal = front.size();
        }
        // An empty pass leaves no new front for the other direction, so the group is complete.
        if (taken.size() == takenBefore) {
            return;
        }
        takeHorizontal = !takeHorizontal;
    }
}

// Sums length times squared quality, so a poor line counts far less than its length: at c = 64 a
// line of 800 weighs 64 * 64 * 800 / 16384 = 200. Dividing only the total avoids losing a
// remainder for every line.
long long CCJKLineBuilder::GroupWeight(const std::vector<CImageObject*>& lines, bool horizontal) const {
    long long weight = 0;
    for (const CImageObject* line : lines) {
        const long long c = QualityOf(line).Interpolate(0, weightScale);
        weight += c * LengthOf(*line, horizontal) * c;
    }
    return weight / weightDivisor;
}

void CCJKLineBuilder::ResolveDirections() {
    std::vector<CImageObject*> horizontal;
    std::vector<CImageObject*> vertical;
    for (CImageObject* line = horizontalLines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        horizontal.push_back(line);
    }
    for (CImageObject* line = verticalLines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        vertical.push_back(line);
    }
    // With lines in one direction only there is nothing to decide.
    if (horizontal.empty() || vertical.empty()) {
        return;
    }
    for (std::size_t i = 0; i < vertical.size(); i++) {
        // Already taken into the group of an earlier vertical line, and perhaps deleted.
        if (vertical[i] == nullptr) {
            continue;
        }
        std::vector<CImageObject*> groupHorizontal;
        std::vector<CImageObject*> groupVertical;
        TakeCrossGroup(horizontal, vertical, static_cast<int>(i), groupHorizontal, groupVertical);
        // The lighter side of the group goes; the horizontal lines stay on equal weights.
        if (GroupWeight(groupHorizontal, true) < GroupWeight(groupVertical, false)) {
            // The deleted lines are no longer in the local vectors, because TakeCrossGroup has
            // nulled them there, so later groups cannot touch them.
            DeleteLines(groupHorizontal);
        } else {
            DeleteLines(groupVertical);
        }
    }
}
