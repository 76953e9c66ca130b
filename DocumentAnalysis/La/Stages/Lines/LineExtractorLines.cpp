// The parts of the line extractor that work on whole lines after the line phase:
// drop capitals next to the lines, objects split over lines, vertical dotted
// separators whose dots belong to lines, lines rejected for low quality or spoiled
// by noise and inverted zones with the failure intervals that record them, and the
// rating of finished lines.

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "Export/RationalFunctions.h"
#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Extraction/IndexedRLEImage.h"
#include "Core/Extraction/RLSAExtractor.h"
#include "Stages/Lines/DropCapExpert.h"
#include "Stages/Lines/LineExtractor.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "UnSup/Quality.h"

namespace {

using OxObj::rational;

// Lines at or below this quality fail.
const int qualityThreshold = 204;
// A drop cap is kept above this quality.
const int dropCapQuality = 102;
// A letterhead's mark stands in this part of the page's height at its head or foot.
const int headOrFootParts = 5;
// The height of a drop cap against its lines' text height.
const int dropCapHeightQuality = 341;
// The rows on either side of a line's band that its stroke rating reads.
const int bandBorderRows = 1;
// Tenths of its stroke peak at which a line's rows count as high. The x-height line
// and the base line of ordinary text each give rows of many strokes, the lower of
// them within a fifth of the higher: the high rows then reach across the band.
const int highStrokeShare = 8;
// Words rated for the line's alignment.
const int alignedWordQuality = 266;
// A split piece joins a line across a gap below this many text heights.
const int fitFactor = 3;
// Non-rectangular objects of a lower text quality are not split.
const int splitWordQuality = 256;
// The class word of the objects made from the dots of a dotted separator: a sure letter.
const std::uint32_t dotClassWord = ClassBit10;


CQuality FirstQualityOf(const CImageObject* object) {
    const CWordImageObject* word = AsWordObject(object);
    return word != nullptr ? word->GetLetterQuality() : CQuality(CQuality::Minimum);
}

bool RowsOverlap(int top, int bottom, int otherTop, int otherBottom) { return top < otherBottom && otherTop < bottom; }

// The component numbers of a simple object.
std::unordered_set<std::int32_t> ComponentsOf(const CSimpleImageObject& object) {
    std::unordered_set<std::int32_t> numbers;
    for (const CConnectedComponentList::CNode* node = object.Components().First(); node != nullptr; node = node->next) {
        numbers.insert(node->payload->Number());
    }
    return numbers;
}

} // namespace

// ---------------------------------------------------------------------------
// Drop caps

bool CLineExtractor::InHeadOrFoot(const CRectangularArea& rect) const {
    const CRectangularArea& page = objects.PageRect();
    const int band = page.Height() / headOrFootParts;
    return band > 0 && (rect.bottom <= page.top + band || rect.top >= page.bottom - band);
}

CQuality CLineExtractor::RateDropCap(const OxObj::CArray<CImageObject*>& candidate, const CLineArray& lines) const {
    if (candidate.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 815);
    }
    CRectangularArea rect;
    for (const CImageObject* object : candidate) {
        if (object->Kind() == IOK_XText) {
            return CQuality::Minimum;
        }
        rect = CRectangularArea::UnionOf(rect, *object);
    }
    const int height = rect.Height();
    const int width = rect.Width();
    // Lines beside the letter count; a line running into its left part is no neighbour.
    const CRectangularArea beside(rect.left, rect.top, rect.right + height / 2, rect.bottom - height / 10);
    const CRectangularArea inside(rect.left, rect.top, rect.right - width / 4, rect.bottom - height / 10);
    std::vector<const CLineDocumentModelObject*> counted;
    for (const CLineDocumentModelObject* line : lines) {
        if (!line->Intersects(beside)) {
            continue;
        }
        if (line->Intersects(inside)) {
            counted.clear();
            break;
        }
        counted.push_back(line);
    }
    const int n = static_cast<int>(counted.size());
    const CQuality byLines = n == 0   ? CQuality(CQuality::Minimum)
                             : n == 1 ? CQuality(512)
                             : n <= 5 ? CQuality(CQuality::Maximum)
                             : n <= 8 ? CQuality::FromRatio(9 - n, 4)
                                      : CQuality(CQuality::Minimum);
    CDropCapPage page;
    page.objectsId = objects.UniqueId();
    page.resolution = resolution;
    const CQuality q = CQuality::Product(byLines, CDropCapExpert(page, false).RateDropCapCandidate(candidate));
    if (q == 0) {
        return CQuality::Minimum;
    }
    int sum = 0;
    for (const CLineDocumentModelObject* line : counted) {
        sum += line->BandHeight();
    }
    const int meanHeight = sum / n;
    if (meanHeight < 1) {
        OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 807);
    }
    const CQuality byHeight = CQualityRange<int>(2 * meanHeight, 3 * meanHeight).RisingQuality(height);
    if (byHeight < dropCapHeightQuality) {
        return CQuality::Minimum;
    }
    const CLineDocumentModelObject* nearest = counted[0];
    for (const CLineDocumentModelObject* line : counted) {
        if (std::abs(line->LowerBound() - rect.bottom) < std::abs(nearest->LowerBound() - rect.bottom)) {
            nearest = line;
        }
    }
    // The letter's bottom sits on the baseline of its last line.
    const int offset = nearest->LowerBound() - rect.bottom;
    const CQualityTrapezoid<rational> baseline(rational(-meanHeight, 5), rational(-meanHeight, 10),
                                               rational(meanHeight, 5), rational(3 * meanHeight, 4));
    const CQuality byBaseline = baseline.GetQuality(rational(offset));
    // A capital begins the lines beside it: its foot stands beside the last of them,
    // and a raised initial beside a single line stands on that line's baseline. At the
    // page's head or foot, a shape hanging more than a text height below every line
    // beside it, or one beside a single line whose baseline it misses, is a mark beside
    // a name (a letterhead's logo), not a letter beginning the text. Lower on the page
    // such a candidate goes on to the paragraphs, which take a capital that begins none
    // of them for a picture beside the text.
    if ((offset < -meanHeight || (n == 1 && byBaseline == CQuality::Minimum)) && InHeadOrFoot(rect)) {
        return CQuality::Minimum;
    }
    return CQuality::CombineIndependent(CQuality::Product(q, byHeight), byBaseline);
}

void CLineExtractor::FindDropCaps(const CLineArray& lines, const OxObj::CArray<CImageObject*>& noise,
                                  CDropCapArray& dropCaps) {
    // Without lines there is nothing a drop cap could begin.
    if (lines.IsEmpty()) {
        return;
    }
    int smallestHeight = lines[0]->BandHeight();
    int rightmostLeft = lines[0]->left;
    for (const CLineDocumentModelObject* line : lines) {
        smallestHeight = std::min(smallestHeight, line->BandHeight());
        rightmostLeft = std::max<int>(rightmostLeft, line->left);
    }
    if (smallestHeight == 0) {
        OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 2410);
    }
    for (CImageObject* candidate : noise) {
        if (IsTaken(candidate) || candidate->Height() < smallestHeight ||
            7 * (candidate->right - rightmostLeft) > 2 * candidate->Width()) {
            continue;
        }
        OxObj::CArray<CImageObject*> found;
        objectsMap.FindObjects(candidate->ToRect(), found);
        OxObj::CArray<CImageObject*> letters;
        for (CImageObject* object : found) {
            if (!IsTaken(object) && candidate->ContainsWithTolerance(*object, 0, 0)) {
                letters.Add(object);
            }
        }
        if (letters.IsEmpty()) {
            OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 2435);
        }
        const CQuality quality = RateDropCap(letters, lines);
        if (quality <= dropCapQuality) {
            continue;
        }
        CDropCapDocumentModelObject* dropCap = CDropCapDocumentModelObject::Create(letters);
        dropCap->SetLightOnDark(options.inverted);
        dropCap->SetQuality(quality);
        dropCaps.Add(dropCap);
        for (const CImageObject* letter : letters) {
            SetTaken(letter, true);
        }
    }
}

void CLineExtractor::DeleteDropCap(CDropCapArray& dropCaps, int index) {
    if (index < 0 || index >= dropCaps.Size()) {
        OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 845);
    }
    for (const CImageObject* letter : dropCaps[index]->Letters()) {
        SetTaken(letter, false);
    }
    dropCaps.DeleteAt(index);
}

void CLineExtractor::ResolveOverlappingDropCaps(CDropCapArray& dropCaps) {
    std::stable_sort(dropCaps.begin(), dropCaps.end(),
                     [](const CDropCapDocumentModelObject* a, const CDropCapDocumentModelObject* b) {
                         return a->top != b->top ? a->top < b->top : a->left < b->left;
                     });
    for (int i = 0; i + 1 < dropCaps.Size();) {
        const CDropCapDocumentModelObject* first = dropCaps[i];
        const CDropCapDocumentModelObject* second = dropCaps[i + 1];
        if (!(second->top < first->bottom)) {
            i++;
            continue;
        }
        DeleteDropCap(dropCaps, second->Quality() < first->Quality() ? i + 1 : i);
    }
}

void CLineExtractor::RemoveContradictedDropCaps(const CLineArray& lines, CDropCapArray& dropCaps,
                                                OxObj::CArray<CImageObject*>& noise) {
    for (int i = dropCaps.Size() - 1; i >= 0; i--) {
        const CDropCapDocumentModelObject* dropCap = dropCaps[i];
        const bool contradicted = std::any_of(lines.begin(), lines.end(), [dropCap](const CLineDocumentModelObject* l) {
            return RowsOverlap(l->UpperBound(), l->LowerBound(), dropCap->top, dropCap->bottom) &&
                   l->right <= dropCap->right;
        });
        if (!contradicted) {
            continue;
        }
        for (CImageObject* letter : dropCap->Letters()) {
            noise.Add(letter);
        }
        DeleteDropCap(dropCaps, i);
    }
}

// ---------------------------------------------------------------------------
// Objects over several lines

bool CLineExtractor::SplitObject(CImageObject* object, CLineArray& lines, CImageObjectList& newObjects) {
    CSimpleImageObject* simple = dynamic_cast<CSimpleImageObject*>(object);
    if (simple == nullptr) {
        OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 2214);
    }
    if (object->Height() <= 0) {
        OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 2223);
    }
    std::vector<CLineInterval> bands;
    for (const CLineKernel& kernel : kernels) {
        if (RowsOverlap(kernel.top, kernel.bottom, object->top, object->bottom)) {
            bands.push_back(CLineInterval{static_cast<std::int16_t>(std::max<int>(kernel.top, object->top)),
                                          static_cast<std::int16_t>(std::min<int>(kernel.bottom, object->bottom))});
        }
    }
    if (bands.size() < 2 || image == nullptr) {
        return false;
    }
    // Per-row ink of the object's own components, and of everything in its columns.
    const std::unordered_set<std::int32_t> own = ComponentsOf(*simple);
    std::vector<int> ownInk(object->Height(), 0);
    std::vector<int> columnInk(object->Height(), 0);
    for (int row = object->top; row < object->bottom; row++) {
        for (const CIndexedRun* run = image->RowStart(row); !run->run.IsTerminator(); run++) {
            const int start = std::max(run->run.start, object->left);
            const int end = std::min<int>(run->run.End(), object->right);
            if (start >= end) {
                continue;
            }
            columnInk[row - object->top] += end - start;
            if (own.count(run->component) != 0) {
                ownInk[row - object->top] += end - start;
            }
        }
    }
    int total = 0;
    int inBands = 0;
    for (int ink : ownInk) {
        total += ink;
    }
    for (const CLineInterval& band : bands) {
        if (band.start < object->top || band.end > object->bottom) {
            OX_INTERNAL_ERROR_AT("LineExtractor.cpp", band.start < object->top ? 250 : 251);
        }
        int bandInk = 0;
        for (int row = band.start; row < band.end; row++) {
            bandInk += ownInk[row - object->top];
        }
        if (bandInk == 0) {
            return false;
        }
        inBands += bandInk;
    }
    if (2 * inBands < total) {
        return false;
    }
    // Cut at the lightest row of each gap (the middle of the lightest rows).
    std::vector<int> cuts{object->top};
    for (size_t b = 0; b + 1 < bands.size(); b++) {
        const int gapTop = bands[b].end;
        const int gapBottom = bands[b + 1].start;
        if (gapBottom <= gapTop) {
            cuts.push_back(gapTop);
            continue;
        }
        int lightest = columnInk[gapTop - object->top];
        int first = gapTop;
        int last = gapTop;
        for (int row = gapTop; row < gapBottom; row++) {
            const int ink = columnInk[row - object->top];
            if (ink < lightest) {
                lightest = ink;
                first = row;
                last = row;
            } else if (ink == lightest) {
                last = row;
            }
        }
        cuts.push_back((first + last) / 2);
    }
    cuts.push_back(object->bottom);
    TComponentSet componentSet(31);
    for (std::int32_t number : own) {
        componentSet.Add(number, true);
    }
    CImageObjectList pieces;
    std::vector<CLineDocumentModelObject*> targets;
    for (size_t p = 0; p + 1 < cuts.size(); p++) {
        const CRectangularArea pieceRect(object->left, cuts[p], object->right, cuts[p + 1]);
        if (pieceRect.IsEmpty()) {
            continue;
        }
        CRLSAExtractor extractor(image->ToRLEImageOfIndexes(pieceRect, componentSet), resolution, false);
        extractor.SetRemoveSmallComponents(false);
        extractor.SetStatisticalFilter(false);
        CConnectedComponentList components;
        extractor.ExtractComponents(components);
        CSimpleImageObject* piece = nullptr;
        for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
            CSimpleImageObject* part = CSimpleImageObject::CreateFromComponents(*node);
            if (piece == nullptr) {
                piece = part;
            } else {
                piece->AbsorbAndDelete(part);
            }
        }
        if (piece == nullptr) {
            continue;
        }
        for (const CConnectedComponentList::CNode* node = simple->Components().First(); node != nullptr;
             node = node->next) {
            if (node->payload->Rect().Intersects(pieceRect)) {
                piece->Components().AddLast(node->payload);
            }
        }
        piece->SetFlags((piece->Flags() & ~0x1u) | (options.inverted ? 0x1u : 0u));
        piece->ClassBitsForUpdate() = simple->ClassBits();
        pieces.AddLast(piece);
        CLineDocumentModelObject* target = nullptr;
        for (CLineDocumentModelObject* line : lines) {
            const bool fits = (!line->IsEmpty() && line->GetWordQuality(*piece, RatingOptions(false)) > 0 &&
                               std::max({piece->left - line->right, line->left - piece->right, 0}) <
                                       line->BandHeight() * fitFactor) ||
                              PassesPunctuationTest(piece, line) || PassesDiacriticTest(piece, line);
            if (fits) {
                target = line;
                break;
            }
        }
        if (target == nullptr) {
            return false;
        }
        targets.push_back(target);
    }
    if (targets.empty()) {
        return false;
    }
    std::vector<CLineDocumentModelObject*> finished;
    size_t index = 0;
    while (CImageObject* piece = pieces.First()) {
        piece->Detach();
        newObjects.AddLast(piece);
        AddObjectToLine(targets[index], piece);
        if (std::find(finished.begin(), finished.end(), targets[index]) == finished.end()) {
            finished.push_back(targets[index]);
        }
        index++;
    }
    for (CLineDocumentModelObject* line : finished) {
        line->Finish(RatingOptions(true));
    }
    return true;
}

void CLineExtractor::SplitObjectsOverLines(CLineArray& lines, const OxObj::CArray<CImageObject*>& noise,
                                           CImageObjectList& newObjects) {
    for (int i = noise.Size() - 1; i >= 0; i--) {
        CImageObject* object = noise[i];
        const int kind = object->Kind();
        if (IsTaken(object) || (FirstQualityOf(object) < splitWordQuality && kind == IOK_NonRectangularSimple) ||
            (kind == IOK_XText && FirstQualityOf(object) > 0) || !IsCrossing(object)) {
            continue;
        }
        if ((kind == IOK_Simple || kind == IOK_NonRectangularSimple) && !SplitObject(object, lines, newObjects)) {
            continue;
        }
        SetTaken(object, true);
    }
}

void CLineExtractor::CutDottedSeparators(CLineArray& lines, CImageObjectList& newObjects) {
    std::stable_sort(lines.begin(), lines.end(), CLineDocumentModelObject::CompareByLowerBound);
    CImageObjectList& separators = objects.DottedSeparators();
    for (CImageObject* object = separators.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        CDottedSeparatorImageObject* separator = dynamic_cast<CDottedSeparatorImageObject*>(object);
        if (separator == nullptr || !separator->IsVertical() || !area.ContainsRect(separator->ToRect())) {
            continue;
        }
        bool leftAlone = false;
        int firstOverlapping = -1;
        for (int l = 0; l < lines.Size(); l++) {
            const CLineDocumentModelObject* line = lines[l];
            if (line->bottom <= separator->top) {
                continue;
            }
            if (line->top >= separator->bottom) {
                break;
            }
            if (firstOverlapping < 0) {
                firstOverlapping = l;
            }
            if (line->left < separator->right) {
                leftAlone = true;
                break;
            }
        }
        if (leftAlone || firstOverlapping < 0) {
            continue;
        }
        std::vector<const CConnectedComponentList::CNode*> dots;
        for (const CConnectedComponentList::CNode* node = separator->Dots().First(); node != nullptr;
             node = node->next) {
            dots.push_back(node);
        }
        std::stable_sort(dots.begin(), dots.end(),
                         [](const auto* a, const auto* b) { return a->payload->Rect().top < b->payload->Rect().top; });
        std::vector<std::pair<const CConnectedComponentList::CNode*, CLineDocumentModelObject*>> given;
        int l = firstOverlapping;
        for (const CConnectedComponentList::CNode* dot : dots) {
            const CRectangularArea rect = dot->payload->Rect();
            while (l < lines.Size() && lines[l]->bottom <= rect.top) {
                l++;
            }
            if (l >= lines.Size() || !(lines[l]->top <= rect.top && lines[l]->bottom >= rect.bottom)) {
                given.clear();
                leftAlone = true;
                break;
            }
            given.emplace_back(dot, lines[l]);
            l++;
        }
        if (leftAlone) {
            continue;
        }
        for (const auto& [dot, line] : given) {
            CSimpleImageObject* piece = CSimpleImageObject::CreateFromComponents(*dot);
            piece->ClassBitsForUpdate().Reclassify(dotClassWord);
            newObjects.AddLast(piece);
            AddObjectToLine(line, piece);
            line->Finish(RatingOptions(true));
        }
    }
}

// ---------------------------------------------------------------------------
// Failed lines

bool CLineExtractor::IsSpoiled(CLineDocumentModelObject* line, const OxObj::CArray<CImageObject*>& noise,
                               const std::vector<const CImageObject*>& invertedZones,
                               const OxObj::CArray<CLineInterval>& failures) const {
    int wordHeights = 0;
    for (const CImageObject* word : line->Words()) {
        wordHeights += word->Height();
    }
    const int meanHeight = line->Words().IsEmpty() ? 0 : wordHeights / line->Words().Size();
    const std::int64_t bigArea = static_cast<std::int64_t>(meanHeight) * meanHeight;
    const CRectangularArea textRect(line->left, line->UpperBound(), line->right, line->LowerBound());
    const int lineArea = line->Area();
    CQuality quality = line->Quality();
    for (int i = noise.Size() - 1; i >= 0; i--) {
        const CImageObject* object = noise[i];
        if (object->top > line->bottom || IsTaken(object)) {
            continue;
        }
        const int inside = object->GetIntersectionArea(textRect);
        if (inside <= bigArea) {
            continue;
        }
        for (const CLineInterval& interval : failures) {
            if (interval.start < object->bottom && object->top < interval.end) {
                return true;
            }
        }
        quality =
                CQuality::Product(quality, CQuality::FromRatio(std::max(lineArea - inside, 0), std::max(lineArea, 1)));
        line->SetQuality(quality);
        if (quality <= qualityThreshold) {
            return true;
        }
    }
    const int textArea = textRect.Area();
    for (int i = static_cast<int>(invertedZones.size()) - 1; i >= 0; i--) {
        const CImageObject* zone = invertedZones[i];
        if (zone->top > line->bottom) {
            continue;
        }
        const int inside = zone->GetIntersectionArea(textRect);
        if (inside <= bigArea) {
            continue;
        }
        const CQuality share = CQuality::FromRatio(std::max(textArea - inside, 0), textArea + 1);
        quality = CQuality::Product(quality, CQuality::Product(share, share));
        line->SetQuality(quality);
        if (quality <= qualityThreshold) {
            return true;
        }
    }
    return false;
}

void CLineExtractor::RejectFailedLines(CLineArray& lines, const OxObj::CArray<CImageObject*>& noise,
                                       OxObj::CArray<CLineInterval>& failures) {
    failures.Empty();
    std::vector<const CImageObject*> zones;
    if (!options.inverted) {
        CImageObjectList& inverted = objects.InvertedZones();
        for (CImageObject* zone = inverted.First(); zone != nullptr; zone = CImageObjectList::Next(zone)) {
            if (area.ContainsRect(zone->ToRect())) {
                zones.push_back(zone);
            }
        }
        std::stable_sort(zones.begin(), zones.end(), [](const CImageObject* a, const CImageObject* b) {
            return a->top != b->top ? a->top < b->top : a->left < b->left;
        });
    }
    for (int i = lines.Size() - 1; i >= 0; i--) {
        CLineDocumentModelObject* line = lines[i];
        if (!line->IsFinished()) {
            OX_INTERNAL_ERROR_AT("LineDocumentModelObject.h", 173);
        }
        if (line->Quality() <= qualityThreshold || IsSpoiled(line, noise, zones, failures)) {
            RemoveLine(lines, i, &failures);
        }
    }
    MergeFailureIntervals(lines, failures);
    MoveFailureBorders(lines, failures);
}

namespace {

// The last line whose lower bound lies at or above the row, or -1.
int LineAbove(const CLineArray& lines, int row) {
    int found = -1;
    for (int l = 0; l < lines.Size(); l++) {
        if (lines[l]->LowerBound() <= row) {
            found = l;
        }
    }
    return found;
}

// The first line whose upper bound lies at or below the row, or -1.
int LineBelow(const CLineArray& lines, int row) {
    for (int l = 0; l < lines.Size(); l++) {
        if (lines[l]->UpperBound() >= row) {
            return l;
        }
    }
    return -1;
}

} // namespace

void CLineExtractor::MergeFailureIntervals(const CLineArray& lines, OxObj::CArray<CLineInterval>& failures) const {
    // The intervals arrive from the lowest band to the highest: index 0 is the lowest.
    int j = 0;
    while (j + 1 < failures.Size()) {
        const int above = LineAbove(lines, failures[j].start);
        if (above < 0) {
            failures[j].start = failures[failures.Size() - 1].start;
            failures.DeleteAt(j + 1, failures.Size() - j - 1);
            return;
        }
        if (lines[above]->UpperBound() >= failures[j + 1].end) {
            j++;
            continue;
        }
        failures[j].start = failures[j + 1].start;
        failures.DeleteAt(j + 1);
    }
}

void CLineExtractor::MoveFailureBorders(const CLineArray& lines, OxObj::CArray<CLineInterval>& failures) {
    const int count = failures.Size();
    for (int j = 0; j < count; j++) {
        const int above = LineAbove(lines, failures[j].start);
        if (above >= 0) {
            if (lines[above]->bottom < lines[above]->LowerBound()) {
                OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 696);
            }
            failures[j].start = static_cast<std::int16_t>(lines[above]->bottom);
        } else if (j != count - 1) {
            OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 699);
        }
        const int below = LineBelow(lines, failures[j].end);
        if (below >= 0) {
            if (lines[below]->top > lines[below]->UpperBound()) {
                OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 719);
            }
            failures[j].end = static_cast<std::int16_t>(lines[below]->top);
        } else if (j != 0) {
            OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 723);
        }
        // The rectangles of the lines around the interval may overlap (a turned page,
        // a speck below a line): the interval then runs between their text bands,
        // which never overlap, so that it never runs backwards.
        if (failures[j].start > failures[j].end) {
            if (above >= 0) {
                failures[j].start = static_cast<std::int16_t>(lines[above]->LowerBound());
            }
            if (below >= 0) {
                failures[j].end = static_cast<std::int16_t>(lines[below]->UpperBound());
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Rating

CQuality CLineExtractor::StrokePeakQuality(const CLineDocumentModelObject& line) const {
    // The band with the row on either side of it: a kernel ends right after the row
    // of the baseline and begins at the row of the x-height line, where the profile is
    // at its highest, so the rows that close the band lie just outside it.
    const int first = std::max(line.UpperBound() - bandBorderRows - strokeProfileTop, 0);
    const int last =
            std::min(line.LowerBound() + bandBorderRows - strokeProfileTop, static_cast<int>(strokeProfile.size()));
    if (last - first < 2) {
        return CQuality::Minimum;
    }
    // Skip a falling run at the start and, from the end, a falling run at the end.
    int start = first;
    while (start + 1 < last && strokeProfile[start + 1] < strokeProfile[start]) {
        start++;
    }
    int end = last - 1;
    while (end - 1 > first && strokeProfile[end - 1] < strokeProfile[end]) {
        end--;
    }
    if (start >= end) {
        return CQuality::Minimum;
    }
    int peak = 0;
    for (int row = start; row <= end; row++) {
        peak = std::max(peak, strokeProfile[row]);
    }
    const int half = RationalCeiling(rational(peak, 2));
    const int high = RationalCeiling(rational(highStrokeShare * peak, 10));
    if (strokeProfile[start] > half || strokeProfile[end] > half) {
        return CQuality::Minimum;
    }
    // The span of rows at or above a level.
    auto span = [&](int level) {
        int from = -1;
        int to = -1;
        for (int row = start; row <= end; row++) {
            if (strokeProfile[row] >= level) {
                from = from < 0 ? row : from;
                to = row;
            }
        }
        return from < 0 ? 0 : to - from + 1;
    };
    const int wide = span(half);
    if (wide <= 0) {
        OX_INTERNAL_ERROR_AT("LineExtractor.cpp", 1989);
    }
    return CQuality::FromRatio(span(high), wide);
}

void CLineExtractor::RateLines(CLineArray& lines) const {
    for (CLineDocumentModelObject* line : lines) {
        if (line->IsLetterPieceLine()) {
            continue;
        }
        const int height = line->Height();
        const CQuality byTextHeight =
                CQualityRange<int>(PointsToPixels(2, resolution), FractionOfPointsToPixels(33, 10, resolution))
                        .RisingQuality(line->BandHeight());
        const CQuality byWidth = CQualityRange<int>(height / 3, 2 * height).RisingQuality(line->Width());
        const CQuality peak = StrokePeakQuality(*line);
        // Words whose tops and bottoms sit on the bounds.
        std::int64_t alignedWidth = 0;
        std::int64_t totalWidth = 0;
        for (const CImageObject* word : line->Words()) {
            if (FirstQualityOf(word) <= alignedWordQuality) {
                continue;
            }
            const int upper = line->UpperBound();
            const int lower = line->LowerBound();
            // How far the word falls short of the band: an ascender above the upper
            // bound or a descender below the lower one is part of ordinary text.
            const int deviation = std::max(std::max(word->top - upper, lower - word->bottom), 0);
            const double share = (1.0 - 8.0 * deviation / std::max(height, 1)) * word->Width();
            alignedWidth +=
                    std::max(static_cast<int>(share >= 0 ? std::floor(share + 0.5) : std::ceil(share - 0.5)), 0);
            totalWidth += word->Width();
        }
        const CQuality byAlignment = totalWidth == 0 ? CQuality(CQuality::Minimum)
                                                     : CQuality::FromRatio(static_cast<double>(alignedWidth),
                                                                           static_cast<double>(totalWidth));
        const CQuality withPeak = 256 + peak - 256 * peak / 1024;
        line->SetQuality(
                CQuality::Product(CQuality::Product(CQuality::Product(byWidth, byTextHeight), withPeak), byAlignment));
    }
}
