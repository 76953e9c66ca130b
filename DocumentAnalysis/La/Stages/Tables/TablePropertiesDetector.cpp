/*
 * Rates each cell of a table as normal or inverted and then finds the orientation of its text.
 * Inversion goes from cheap to costly evidence: objects first, the page image just for cells still
 * open, and the neighbours last. Orientation first asks for the text direction of the cells, keeps
 * those with vertical text as candidates, sorts them and has the expert recognize them until a
 * stop rule ends the loop; the remaining cells become 0. The inversion step must come first, since
 * its result is part of both questions to the expert. Expert answers are kept in two thread-local
 * caches that are enabled and cleared as a pair.
 */
#include "Stages/Tables/TablePropertiesDetector.h"

#include <algorithm>
#include <unordered_set>

#include "OxObj/Exception.h"
#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Extraction/IndexedRLEImage.h"
#include "Core/ObjectsMap/ObjectsMap.h"
#include "Core/RunLength/RLEImageBody.h"
#include "Core/Session/AnalysisCache.h"
#include "Stages/Tables/TableConnections.h"
#include "UnSup/Histogram.h"

namespace {

const char* const sourceName = "TablePropertiesDetector";

// Detections below it are normal, above it inverted; exactly it is undecided.
const int undecidedLevel = 512;
// The recognition of the cells stops after this many cells in a row found upright.
const int uprightRunLimit = 4;
// ... and when the failures (two each) reach this weight and outweigh the cells tried.
const int failureWeightLimit = 16;

// Per thread, as every cache of an analysis call (see AnalysisCache.cpp).
CAnalysisCache& TextDirectionCache() {
    thread_local CAnalysisCache cache;
    return cache;
}

CAnalysisCache& OrientationCache() {
    thread_local CAnalysisCache cache;
    return cache;
}

// The rectangle, the side and the object set id form the key. The id keeps answers for one set of
// objects from serving another with the same rectangles.
struct CTextDirectionEntry : OxObj::CFastObject {
    CRectangularArea rect;
    bool inverted = false;
    int objectSetId = 0;
    CRegionTextDirection answer;
};

// Recognition also depends on the two parameter objects, so they are part of the key and compared
// by address. The entry holds counted references: an object stays alive as long as its entry, and
// its address can't pass to a different object meanwhile.
struct COrientationEntry : OxObj::CFastObject {
    CRectangularArea rect;
    int inverted = 0;
    int objectSetId = 0;
    OxObj::CPtr<OxObj::IObject> recognizerParameters;
    OxObj::CPtr<OxObj::IObject> preprocessingData;
    CRegionOrientation answer;
};

CRectangularArea ToArea(const CRect16& r) { return CRectangularArea(r.Left, r.Top, r.Right, r.Bottom); }

// The rectangle widened by m; right and bottom never fall below the widened left and top.
CRectangularArea Widened(const CRectangularArea& r, int m) {
    // The std::max matters for a negative m: left 10 and right 12 with m = -5 give 15 and max(7,
    // 15) = 15, an empty width instead of a reversed rectangle.
    return CRectangularArea(r.left - m, r.top - m, std::max(r.right + m, r.left - m),
                            std::max(r.bottom + m, r.top - m));
}

// Looks the question up by a linear search and asks the expert on a miss. With the cache off, the
// expert is asked each time and nothing is stored.
CRegionTextDirection AskTextDirection(ITableOrientationExpert& expert, const CRectangularArea& rect, bool inverted,
                                      int objectSetId) {
    CAnalysisCache& cache = TextDirectionCache();
    if (cache.IsEnabled()) {
        for (int i = 0; i < cache.GetEntryCount(); i++) {
            const auto* entry = static_cast<const CTextDirectionEntry*>(cache.GetEntry(i));
            if (entry->rect == rect && entry->inverted == inverted && entry->objectSetId == objectSetId) {
                return entry->answer;
            }
        }
    }
    const CRegionTextDirection answer = expert.DetectRegionTextDirection(rect, inverted);
    if (cache.IsEnabled()) {
        auto* entry = new CTextDirectionEntry;
        entry->rect = rect;
        entry->inverted = inverted;
        entry->objectSetId = objectSetId;
        entry->answer = answer;
        cache.Add(entry);
    }
    return answer;
}

// Works as AskTextDirection does, with the two parameter objects added to the key. A failed
// recognition is stored too, so it is not tried again while the entry lives.
CRegionOrientation AskOrientation(ITableOrientationExpert& expert, const CTableOrientationRequest& request,
                                  const CRectangularArea& rect, bool inverted, int objectSetId,
                                  const OxObj::CArray<int>& candidates) {
    CAnalysisCache& cache = OrientationCache();
    if (cache.IsEnabled()) {
        for (int i = 0; i < cache.GetEntryCount(); i++) {
            const auto* entry = static_cast<const COrientationEntry*>(cache.GetEntry(i));
            if (entry->rect == rect && entry->inverted == int(inverted) && entry->objectSetId == objectSetId &&
                entry->recognizerParameters.Get() == request.recognizerParameters &&
                entry->preprocessingData.Get() == request.preprocessingData) {
                return entry->answer;
            }
        }
    }
    const CRegionOrientation answer = expert.DetectRegionOrientation(rect, inverted, candidates);
    if (cache.IsEnabled()) {
        auto* entry = new COrientationEntry;
        entry->rect = rect;
        entry->inverted = int(inverted);
        entry->objectSetId = objectSetId;
        entry->recognizerParameters = OxObj::CPtr<OxObj::IObject>(request.recognizerParameters);
        entry->preprocessingData = OxObj::CPtr<OxObj::IObject>(request.preprocessingData);
        entry->answer = answer;
        cache.Add(entry);
    }
    return answer;
}

// Keeps objects elsewhere on the page out of the map, so the searches for single cells run over
// the table's own surroundings.
void AddMeetingObjects(const CImageObjectList& list, const CRectangularArea& rect, CObjectsMap<CImageObject>& map) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Rect().Intersects(rect)) {
            map.AddObject(object);
        }
    }
}

} // namespace

void CTablePropertiesDetector::EnableCaches() {
    // Both caches are meant to be on or off together. The caches belong to the calling thread, so
    // enabling, analysis and clearing must happen on the same one.
    if (TextDirectionCache().IsEnabled()) {
        OX_INTERNAL_ERROR_AT(sourceName, 120);
        return;
    }
    TextDirectionCache().Enable();
    if (OrientationCache().IsEnabled()) {
        OX_INTERNAL_ERROR_AT(sourceName, 270);
        return;
    }
    OrientationCache().Enable();
}

void CTablePropertiesDetector::ClearCaches() {
    // The mirror of EnableCaches: a clear without a matching enable is reported and leaves the
    // caches as they are from that point on.
    if (!TextDirectionCache().IsEnabled()) {
        OX_INTERNAL_ERROR_AT(sourceName, 126);
        return;
    }
    TextDirectionCache().Clear();
    if (!OrientationCache().IsEnabled()) {
        OX_INTERNAL_ERROR_AT(sourceName, 276);
        return;
    }
    OrientationCache().Clear();
}

CTablePropertiesDetector::CTablePropertiesDetector(CFoundTableBlock* table) : table(table) {
    if (table == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 367);
    }
}

// Sorts the given cells into normal, inverted and undecided. It adds to counts and undecided
// without resetting them, so a second pass continues the totals of the first. An undecided cell's
// own flag is not touched here.
void CTablePropertiesDetector::RateCells(const OxObj::CArray<CFoundTableCell*>& cells, CExtractedImageObjects& objects,
                                         const OxObj::CArray<CImageObject*>& zones, const CRLEImageBody* image,
                                         const CInversionShares& shares, CInversionCounts& counts,
                                         OxObj::CArray<CFoundTableCell*>& undecided) const {
    const CRectangularArea tableRect = ToArea(table->GetTableRect());
    // One map serves all cells: objects are added first, then the map is built over the table's
    // rectangle, and just then can it be searched.
    CObjectsMap<CImageObject> map;
    AddMeetingObjects(objects.Objects(), tableRect, map);
    AddMeetingObjects(objects.WhiteObjects(), tableRect, map);
    map.Build(tableRect.ToRect());
    const auto detect = TableConnections().detectInversion;
    for (CFoundTableCell* cell : cells) {
        const CRectangularArea rect = ToArea(table->GetCellRect(*cell));
        OxObj::CArray<CImageObject*> found;
        map.FindObjects(rect.ToRect(), found);
        OxObj::CArray<CImageObject*> inCell;
        // The map's hits are tested once more against the cell, so that the detector sees no
        // object that misses it.
        for (CImageObject* object : found) {
            if (object->Intersects(rect)) {
                inCell.Add(object);
            }
        }
        // The detector gets the objects from top to bottom, and the stable sort keeps those with
        // equal tops in the order the map gave.
        std::stable_sort(inCell.begin(), inCell.end(),
                         [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; });
        // Without the inversion detector every cell is undecided and the neighbour
        // pass leaves the table normal.
        const int q = detect != nullptr ? int(detect(rect, inCell, zones, image, shares)) : undecidedLevel;
        // A level of 511 makes the cell normal, 513 inverted, and 512 leaves it for the next pass.
        if (q < undecidedLevel) {
            cell->SetInverted(false);
            counts.normal++;
        } else if (q > undecidedLevel) {
            cell->SetInverted(true);
            counts.inverted++;
        } else {
            undecided.Add(cell);
        }
    }
}

// Sets the flag of each cell in up to three steps, each working just on the cells that the one
// before left undecided.
void CTablePropertiesDetector::DetectCellsInversion(CExtractedImageObjects& objects) {
    OxObj::CArray<CFoundTableCell*> cells;
    for (int i = 0; i < table->GetCellCount(); i++) {
        cells.Add(table->GetCell(i));
    }
    OxObj::CArray<CImageObject*> zones;
    for (CImageObject* z = objects.InvertedZones().First(); z != nullptr; z = CImageObjectList::Next(z)) {
        zones.Add(z);
    }
    std::stable_sort(zones.begin(), zones.end(),
                     [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; });

    CInversionCounts counts;
    OxObj::CArray<CFoundTableCell*> undecided;
    const CInversionShares textShares{OxObj::rational(1, 100), OxObj::rational(1, 100), OxObj::rational(1, 16),
                                      OxObj::rational(1, 10)};
    // The null image makes this pass judge by objects alone, which spares the image conversion
    // below for tables that are settled here.
    RateCells(cells, objects, zones, nullptr, textShares, counts, undecided);
    // True when exactly one of the two counts is zero. With 7 normal, 0 inverted and 2 undecided
    // cells, the two become normal and counts.normal rises to 9. With both counts zero there is no
    // kind to copy, so the image pass follows.
    if (undecided.Size() > 0 && (counts.normal == 0) != (counts.inverted == 0)) {
        // One kind of cell only: the undecided ones are of the same kind.
        const bool inverted = counts.inverted > 0;
        for (CFoundTableCell* cell : undecided) {
            cell->SetInverted(inverted);
        }
        (inverted ? counts.inverted : counts.normal) += undecided.Size();
        undecided.SetSize(0);
    } else if (undecided.Size() > 0) {
        // The page image is converted just in this branch, where the table is mixed or wholly
        // undecided. The local reference keeps it alive during the second rating.
        const OxObj::CPtr<CRLEImageBody> image = objects.GetComponentsImage().ToRLEImage();
        const CInversionShares imageShares{OxObj::rational(1, 1), OxObj::rational(1, 1), OxObj::rational(1, 2),
                                           OxObj::rational(1, 2)};
        // RateCells reads undecided while it writes its output, so the cells left over need a
        // separate array and are copied back afterwards.
        OxObj::CArray<CFoundTableCell*> stillUndecided;
        RateCells(undecided, objects, zones, image.Get(), imageShares, counts, stillUndecided);
        undecided.SetSize(0);
        for (CFoundTableCell* cell : stillUndecided) {
            undecided.Add(cell);
        }
    }
    // By now undecided may be empty, in which case the call changes nothing.
    ResolveInversionByNeighbours(undecided, counts);
}

void CTablePropertiesDetector::ResolveInversionByNeighbours(const OxObj::CArray<CFoundTableCell*>& undecided,
                                                            const CInversionCounts& counts) const {
    // The table's majority, used where neighbours give no verdict. Equal counts, including zero
    // against zero, mean normal.
    const bool tie = counts.inverted > counts.normal;
    // Membership is fixed before the loop. A neighbour from this set is ignored even after it has
    // been given a value, so the result doesn't depend on the order of the cells and guesses don't
    // spread.
    const std::unordered_set<const CFoundTableCell*> undecidedSet(undecided.begin(), undecided.end());
    for (CFoundTableCell* cell : undecided) {
        OxObj::CArray<CFoundTableCell*> neighbours;
        table->GetCellNeighbours(*cell, neighbours);
        int normal = 0;
        int inverted = 0;
        for (const CFoundTableCell* n : neighbours) {
            if (undecidedSet.count(n) != 0) {
                continue;
            }
            (n->IsInverted() ? inverted : normal)++;
        }
        // Two normal and three inverted neighbours give inverted, three and two give normal, two
        // and two give the table's majority. With no decided neighbour at all, the majority stands
        // as well.
        bool value = tie;
        if (normal > 0) {
            value = inverted > normal ? true : (inverted == normal ? tie : false);
        } else if (inverted > 0) {
            value = true;
        }
        cell->SetInverted(value);
    }
}

// Setting and recording go together: a cell set without an entry in oriented would be reset to 0
// by SetDefaultOrientation. The set is mutable because the const steps below record their results
// in it.
void CTablePropertiesDetector::SetOrientation(CFoundTableCell& cell, int orientation) const {
    cell.SetOrientation(orientation);
    oriented.insert(&cell);
}

// Fills in 0 for cells without a recorded orientation and leaves the others alone, so it can
// follow a recognition loop that stopped early.
void CTablePropertiesDetector::SetDefaultOrientation() const {
    for (int i = 0; i < table->GetCellCount(); i++) {
        CFoundTableCell* cell = table->GetCell(i);
        if (oriented.count(cell) == 0) {
            SetOrientation(*cell, 0);
        }
    }
}

void CTablePropertiesDetector::DetectCellsOrientation(const CTableOrientationRequest& request) {
    const auto create = TableConnections().createOrientationExpert;
    // Without the flag, a factory or the objects no question can be asked, yet each cell must
    // still end up with an orientation. The same holds for the other early exits below.
    if ((request.tableFlags & DetectOrientationFlag) == 0 || create == nullptr || request.objects == nullptr) {
        SetDefaultOrientation();
        return;
    }
    const int mode = (request.pageFlags & FullRecognitionFlag) != 0 ? 3 : 2;
    const std::unique_ptr<ITableOrientationExpert> expert(create(request, mode));
    if (!expert) {
        SetDefaultOrientation();
        return;
    }
    // Table cells hold few, short lines: the expert decides on less evidence.
    expert->SetDecisionParameters(2, 32767, 0, 2);
    // For these languages the direction of the lines alone is not relied on: when the expert can't
    // recognize, the whole table is taken as upright.
    if (request.cjkLanguage && !expert->CanUseRecognition()) {
        SetDefaultOrientation();
        return;
    }
    // The expert's caches are prepared once for the whole table before the questions about its
    // cells.
    expert->PrepareRect(ToArea(table->GetTableRect()));
    OxObj::CArray<CCellForRecognition> cells;
    CollectCellsForRecognition(*expert, request, cells);
    DetectCellsOrientationByRecognition(*expert, request, cells);
    SetDefaultOrientation();
}

// Lists the cells worth recognizing, the most promising first, because the recognition loop may
// stop before it reaches the end. Thickness values from the other cells serve to weed out short
// candidates.
void CTablePropertiesDetector::CollectCellsForRecognition(ITableOrientationExpert& expert,
                                                          const CTableOrientationRequest& request,
                                                          OxObj::CArray<CCellForRecognition>& out) const {
    // Integer division: a resolution of 300 gives a margin of 2, and below 150 it is 0.
    const int margin = request.objects->ExtractionResolution() / 150;
    const int objectSetId = request.objects->UniqueId();
    OxObj::CArray<CCellForRecognition> edge;
    OxObj::CArray<CCellForRecognition> inner;
    OxObj::CArray<CHistogramEntry> thickness;
    for (int i = 0; i < table->GetCellCount(); i++) {
        CFoundTableCell* cell = table->GetCell(i);
        // A cell decided by an earlier call on this detector is neither asked about again nor
        // counted in the thickness histogram.
        if (oriented.count(cell) != 0) {
            continue;
        }
        const CRectangularArea cellRect = ToArea(table->GetCellRect(*cell));
        const CRegionTextDirection answer =
                AskTextDirection(expert, Widened(cellRect, margin), cell->IsInverted(), objectSetId);
        // The default answer is horizontal with an empty rectangle and length 0, so a region
        // without any text found is no candidate.
        const bool candidate = !answer.horizontal && !answer.textRect.IsEmpty() && answer.textLength != 0;
        if (candidate) {
            // The text rectangle gets some margin but is cut back to the cell, so recognition
            // doesn't take in marks from the cell next to it.
            const CCellForRecognition record{
                    cell, CRectangularArea::IntersectionOf(Widened(answer.textRect, margin), cellRect),
                    answer.lineThickness, answer.textLength};
            (cell->Left == -1 || cell->Top == -1 ? edge : inner).Add(record);
        } else if (answer.lineThickness != -1 && answer.textLength != 0) {
            // Thickness is entered with the text length beside it. The -1 of an answer without a
            // measured thickness must stay out, as it would pull the median down.
            thickness.Add(CHistogramEntry{answer.lineThickness, answer.textLength});
        }
    }
    if (thickness.Size() > 0) {
        // Vertical text shorter than twice the usual line thickness is noise.
        const int t = CHistogram::GetMedian(thickness);
        for (OxObj::CArray<CCellForRecognition>* list : {&edge, &inner}) {
            // Running from the end keeps the indices still to be visited valid after DeleteAt.
            for (int k = list->Size() - 1; k >= 0; k--) {
                if ((*list)[k].textLength < 2 * t) {
                    list->DeleteAt(k);
                }
            }
        }
    }
    // The comparison must stay strict, as std::stable_sort requires; candidates of equal length
    // keep the table's cell order.
    const auto longestFirst = [](const CCellForRecognition& a, const CCellForRecognition& b) {
        return a.textLength > b.textLength;
    };
    std::stable_sort(edge.begin(), edge.end(), longestFirst);
    std::stable_sort(inner.begin(), inner.end(), longestFirst);
    // The edge cells go first whatever their length: a short one on the left or top edge is
    // recognized before the longest inner one.
    for (const CCellForRecognition& record : edge) {
        out.Add(record);
    }
    for (const CCellForRecognition& record : inner) {
        out.Add(record);
    }
}

// Recognizes the candidates in the given order and records what is found. Both early returns leave
// the remaining cells without an entry in oriented, and the caller's SetDefaultOrientation turns
// them into 0.
void CTablePropertiesDetector::DetectCellsOrientationByRecognition(
        ITableOrientationExpert& expert, const CTableOrientationRequest& request,
        const OxObj::CArray<CCellForRecognition>& cells) const {
    OxObj::CArray<int> candidates;
    candidates.Add(0);
    candidates.Add(1);
    candidates.Add(2);
    const int objectSetId = request.objects->UniqueId();
    int uprightRun = 0;
    int failureWeight = 0;
    int processed = 0;
    for (const CCellForRecognition& record : cells) {
        // Counted before the answer is known, so the failure test below includes the current cell.
        processed++;
        const CRegionOrientation answer =
                AskOrientation(expert, request, record.textRect, record.cell->IsInverted(), objectSetId, candidates);
        if (!answer.found) {
            failureWeight += 2;
            // Eight failures at the start stop the loop: weight 16 against 8 cells. Eight failures
            // among 16 cells don't, as 16 is not greater than 16, but a failing 17th cell makes it
            // 18 against 17.
            if (failureWeight >= failureWeightLimit && failureWeight > processed) {
                return;
            }
            continue;
        }
        SetOrientation(*record.cell, answer.orientation);
        // Four upright answers with no turned one between them end the loop. A failed recognition
        // skips this part, so it neither lengthens nor breaks the run.
        if (answer.orientation == 0) {
            if (++uprightRun >= uprightRunLimit) {
                return;
            }
        } else {
            uprightRun = 0;
        }
        // The code found is tried first from now on.
        int* position = std::find(candidates.begin(), candidates.end(), answer.orientation);
        if (position == candidates.end()) {
            candidates.Add(answer.orientation);
        } else if (position != candidates.begin()) {
            // A swap, not a shift: from 0, 1, 2 an answer of 2 gives 2, 1, 0, and a following
            // answer of 1 gives 1, 2, 0. Neighbouring headings often share a direction, so the
            // next try starts with the latest one.
            std::swap(*position, candidates[0]);
        }
    }
}
