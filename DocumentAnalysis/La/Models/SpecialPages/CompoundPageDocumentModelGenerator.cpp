/*
 * Searches best first for a way to cut the page into parts and read each one. GenerateNextInstance
 * seeds one root area and calls Step until it yields an instance; a Step takes the pending state
 * with the highest key, examines one undecided area or reads one leaf, and puts the state back.
 * The areas of a state are all examined before its search phase begins, and only a state whose
 * leaves all have readings becomes a compound instance. Initialize must run first, as its
 * page-wide text sizes are the fallback for areas without measurements. Nested readings are shared
 * between states through a cache.
 */
#include "Models/SpecialPages/CompoundPageDocumentModelGenerator.h"

#include <algorithm>
#include <memory>

#include "Export/RoundingDivisions.h"
#include "Models/Search/InvertedLayoutDocumentModelGenerator.h"
#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "OxObj/Exception.h"
#include "OxObj/Map.h"
#include "Stages/ResultCreation/GarbageRXYCBlocksRemover.h"
#include "UnSup/Histogram.h"

namespace {

const char* const areaSource = "CompoundPageArea";
const char* const sourceName = "CompoundPageDocumentModelGenerator";

// The most states kept after a step.
constexpr size_t maxPendingStates = 32;

// The bucket of a nested-search key.
size_t CacheBucket(const CRectangularArea& rect, int threshold, bool inverted, std::uint32_t mask, size_t buckets) {
    // The threshold and the inverted flag are summed, so for one rectangle and mask a normal
    // search at 513 and an inverted one at 512 share a bucket; the lookup must therefore compare
    // every key field itself.
    const std::uint32_t value = static_cast<std::uint32_t>(rect.right * rect.bottom + rect.left * rect.top) ^
                                static_cast<std::uint32_t>(threshold + (inverted ? 1 : 0)) ^ mask;
    return static_cast<size_t>(value % buckets);
}

// The columns the ink of the area stands in side by side, each apart from the next by
// at least the gutter: the captions under a row of pictures, not one line of text.
// Empty when the ink makes fewer than two such columns.
// The objects, not the coverage's blocks: captions that run on to a second line make a
// band whose cuts between them are too short to be sure, and the coverage keeps the row
// one block.
std::vector<std::pair<int, int>> InkColumnsOfARow(const CRXYCCoverage* coverage, const Rgn::CRegion& region,
                                                  int gutter) {
    if (coverage == nullptr || gutter <= 0) {
        return {};
    }
    std::vector<std::pair<int, int>> spans;
    for (int i = 0; i < coverage->GetBlockCount(); i++) {
        const CRXYCBlock* block = coverage->GetBlock(i);
        for (const OxObj::CArray<CImageObject*>* objects : {&block->HorizontalObjects(), &block->VerticalObjects()}) {
            for (const CImageObject* object : *objects) {
                // An object that is only partly inside the region still enters with its full
                // width, so a column may reach past the region's sides.
                if (region.IntersectsRect(object->Rect().ToRect())) {
                    spans.emplace_back(object->left, object->right);
                }
            }
        }
    }
    // With the spans in order of their left edges, one pass is enough: each span has to be
    // compared with the last column only.
    std::sort(spans.begin(), spans.end());
    // The columns the ink makes, each from its first object to where the next one
    // starts twice the gutter or more away: the gutter is a text size, and the spaces
    // between the words of a line reach it. A column narrower than the gutter is a
    // speck or a dot beside the text, no caption.
    std::vector<std::pair<int, int>> columns;
    // With a gutter of 30, the spans 0-100, 140-200 and 270-350 give two columns: 140 is below 100
    // + 60 and joins the first, while 270 reaches 200 + 60 and opens the second.
    for (const auto& [left, right] : spans) {
        if (columns.empty() || left >= columns.back().second + 2 * gutter) {
            columns.emplace_back(left, right);
        } else {
            columns.back().second = std::max(columns.back().second, right);
        }
    }
    // The width test waits until the grouping is done, since a single narrow object may be one
    // letter of a wide column.
    std::erase_if(columns, [gutter](const auto& column) { return column.second - column.first < gutter; });
    if (columns.size() < 2) {
        columns.clear();
    }
    return columns;
}

// Whether other parts of the page stand both above and below the area: a row of
// captions lies between its pictures and what follows, a running title at the top or
// the foot of the page.
bool LiesBetweenParts(const CCompoundPageDocumentModelGenerator::CPageArea& area) {
    const OxObj::CRect band = area.Region().GetBoundingRect();
    bool above = false;
    bool below = false;
    // The climb compares the area with the siblings of each of its ancestors too, so the part
    // above and the part below may come from different levels of the tree. A root has no parent
    // and gives false.
    for (const auto* node = &area; node->Parent() != nullptr; node = node->Parent()) {
        for (const auto* other = node->Parent()->First(); other != nullptr; other = other->Next()) {
            if (other == node || other->Region().IsEmpty()) {
                continue;
            }
            const OxObj::CRect rect = other->Region().GetBoundingRect();
            above = above || rect.bottom <= band.top;
            below = below || rect.top >= band.bottom;
        }
    }
    return above && below;
}

} // namespace

// ---------------------------------------------------------------------------
// The page-area tree

CCompoundPageDocumentModelGenerator::CPageArea::CPageArea(const Rgn::CRegion& region, int kind)
    : region(region), kind(kind) {}

// The area owns its coverage but not the blocks listed as garbage, which are not deleted here.
CCompoundPageDocumentModelGenerator::CPageArea::~CPageArea() { delete coverage; }

void CCompoundPageDocumentModelGenerator::CPageArea::CheckChangeable() const {
    // An attached reading was made for the region and kind as they stood, so the setters report an
    // error once there is one.
    if (!instance.IsNull()) {
        OX_INTERNAL_ERROR_AT(areaSource, 40);
    }
}

void CCompoundPageDocumentModelGenerator::CPageArea::SetRegion(const Rgn::CRegion& value) {
    CheckChangeable();
    region = value;
}

void CCompoundPageDocumentModelGenerator::CPageArea::SetCoverage(CRXYCCoverage* value) {
    CheckChangeable();
    // Setting the coverage the area already holds must not delete it, hence the comparison first.
    if (value != coverage) {
        delete coverage;
        coverage = value;
    }
}

void CCompoundPageDocumentModelGenerator::CPageArea::SetGarbageBlocks(const OxObj::CArray<CRXYCBlock*>& blocks) {
    CheckChangeable();
    garbageBlocks = blocks;
}

void CCompoundPageDocumentModelGenerator::CPageArea::SetKind(int value) {
    CheckChangeable();
    kind = value;
}

void CCompoundPageDocumentModelGenerator::CPageArea::SetInstance(CDocumentModelInstance* value) {
    // A null or second reading is refused and the first one stays, so a leaf's quality cannot
    // change once it has counted in the key.
    if (!instance.IsNull() || !value) {
        OX_INTERNAL_ERROR_AT(areaSource, 44);
        return;
    }
    instance = value;
}

CCompoundPageDocumentModelGenerator::CPageArea* CCompoundPageDocumentModelGenerator::CPageArea::NextInPreOrder() const {
    if (CPageArea* child = First()) {
        return child;
    }
    // Without a child the walk climbs until this node or an ancestor has a next sibling. It does
    // not stop at the subtree it began in, so starting inside a tree covers all the rest of that
    // tree.
    for (const CPageArea* node = this; node; node = node->Parent()) {
        if (CPageArea* sibling = node->Next()) {
            return sibling;
        }
    }
    return nullptr;
}

void CCompoundPageDocumentModelGenerator::CPageArea::CollectLeaves(std::vector<CPageArea*>& leaves) {
    // An area without children is its own only leaf, which also holds for a root that was never
    // cut.
    if (!HasChildren()) {
        leaves.push_back(this);
        return;
    }
    for (CPageArea* child = First(); child; child = child->Next()) {
        child->CollectLeaves(leaves);
    }
}

CQuality CCompoundPageDocumentModelGenerator::CPageArea::GetQualityBound() const {
    std::vector<CPageArea*> leaves;
    const_cast<CPageArea*>(this)->CollectLeaves(leaves);
    OxObj::CArray<CWeightedQuality> pairs;
    for (CPageArea* leaf : leaves) {
        // A read leaf weighs by the region of its reading, which can differ from the leaf's own.
        // With a reading of 800 over area 300 and an unread leaf of area 100, the bound is (800 *
        // 300 + 1024 * 100) / 400 = 856.
        if (CDocumentModelInstance* reading = leaf->Instance()) {
            pairs.Add(CWeightedQuality{reading->GetQuality(), reading->GetRegion().Area()});
        } else {
            pairs.Add(CWeightedQuality{CQuality::Maximum, leaf->Region().Area()});
        }
    }
    // A mean needs some positive weight; when all areas are empty the bound stays at the maximum.
    bool weighted = false;
    for (const CWeightedQuality& pair : pairs) {
        weighted = weighted || pair.weight > 0;
    }
    return weighted ? CQuality::WeightedMean(pairs) : CQuality(CQuality::Maximum);
}

// Unread leaves count as maximum, so the key tends to fall as readings arrive, and another pending
// state can then overtake this one at the next step.
CQuality CCompoundPageDocumentModelGenerator::CPageArea::GetKey() const {
    return CQuality::Combine(GetQualityBound(), 8, SplitQuality, 1);
}

namespace {

using CPageArea = CCompoundPageDocumentModelGenerator::CPageArea;

// Copies the node's children below the copy, in order.
void CopyChildren(const CPageArea& source, CPageArea& copy) {
    for (const CPageArea* child = source.First(); child; child = child->Next()) {
        // The kind goes in through the constructor and the reading follows, because SetKind
        // reports an error once a reading is attached.
        auto* copied = new CPageArea(child->Region(), child->Kind());
        if (child->Instance()) {
            copied->SetInstance(child->Instance());
        }
        copy.AddLast(copied);
        CopyChildren(*child, *copied);
    }
}

} // namespace

CCompoundPageDocumentModelGenerator::CPageArea*
CCompoundPageDocumentModelGenerator::CPageArea::FindCorresponding(const CPageArea& root, CPageArea& copyRoot,
                                                                  const CPageArea* node) {
    if (!node) {
        return nullptr;
    }
    const CPageArea* a = &root;
    CPageArea* b = &copyRoot;
    // The two walks move together, and comparing whether both nodes have children catches a
    // difference in shape before the walks drift apart. Only the stretch up to the wanted node is
    // checked.
    while (a) {
        if (!b || a->HasChildren() != b->HasChildren()) {
            OX_INTERNAL_ERROR_AT(areaSource, 150);
            return nullptr;
        }
        if (a == node) {
            return b;
        }
        a = a->NextInPreOrder();
        b = b->NextInPreOrder();
    }
    OX_INTERNAL_ERROR_AT(areaSource, 158);
    return nullptr;
}

CCompoundPageDocumentModelGenerator::CPageArea* CCompoundPageDocumentModelGenerator::CPageArea::CopyState() const {
    auto* copy = new CPageArea(region, kind);
    if (instance.Get()) {
        copy->SetInstance(instance.Get());
    }
    CopyChildren(*this, *copy);
    copy->SplitQuality = SplitQuality;
    // The cursors must point into the copy, as the original state may be deleted while the copy is
    // still pending. They can be looked up only now that the children are copied.
    copy->PartitionCursor = FindCorresponding(*this, *copy, PartitionCursor);
    copy->SearchCursor = FindCorresponding(*this, *copy, SearchCursor);
    return copy;
}

// ---------------------------------------------------------------------------
// The generator

CCompoundPageDocumentModelGenerator::CCompoundPageDocumentModelGenerator() = default;

CCompoundPageDocumentModelGenerator::~CCompoundPageDocumentModelGenerator() {
    cacheIndex.clear();
    cache.clear();
    // A search may be given up before its states are used up; those still pending belong to the
    // generator.
    for (CPageArea* state : pending) {
        delete state;
    }
}

void CCompoundPageDocumentModelGenerator::MedianSizes(const OxObj::CArray<CRXYCBlock*>& blocks, int default1,
                                                      int default2, int& s1, int& s2, bool spacingOfMost) {
    OxObj::CArray<CHistogramEntry> first;
    OxObj::CArray<CHistogramEntry> second;
    long long spaced = 0;
    long long unspaced = 0;
    for (CRXYCBlock* block : blocks) {
        // The weight is the part of the block's region inside the rectangle of its objects, so
        // white margins do not count. A block without any such area is left out of both medians.
        const int weight = block->GetRegion().IntersectionAreaWithRect(block->ObjectsRect().ToRect());
        if (weight <= 0) {
            continue;
        }
        if (block->MedianObjectHeight() != -1) {
            first.Add(CHistogramEntry{block->MedianObjectHeight(), weight});
        }
        // A statistic of -1 means the block has none. A block with a height but no gap counts as
        // unspaced, and one with neither counts on no side.
        if (block->GapAcrossLines() != -1) {
            second.Add(CHistogramEntry{block->GapAcrossLines(), weight});
            spaced += weight;
        } else if (block->MedianObjectHeight() != -1) {
            unspaced += weight;
        }
    }
    s1 = first.IsEmpty() ? default1 : CHistogram::GetMedian(first);
    // With spacingOfMost, a spaced weight of 300 against an unspaced 500 gives the default, while
    // equal weights still give the measured median.
    s2 = second.IsEmpty() || (spacingOfMost && spaced < unspaced) ? default2 : CHistogram::GetMedian(second);
}

void CCompoundPageDocumentModelGenerator::AreaSizes(const CPageArea& area, int& s1, int& s2) const {
    OxObj::CArray<CRXYCBlock*> blocks;
    if (CRXYCCoverage* coverage = area.Coverage()) {
        for (int i = 0; i < coverage->GetBlockCount(); i++) {
            blocks.Add(coverage->GetBlock(i));
        }
    }
    // The page-wide sizes serve as defaults, so an area without coverage or countable blocks gets
    // the values that Initialize found.
    MedianSizes(blocks, firstSize, secondSize, s1, s2);
}

CRXYCCoverage* CCompoundPageDocumentModelGenerator::TakeCleanCoverage(const Rgn::CRegion& region, CQuality strength,
                                                                      OxObj::CArray<CRXYCBlock*>& garbage) {
    CDocumentModelContext& context = Context();
    CRXYCCoverage* coverage = GetBlockTreeCoverage(context.Page, region, strength);
    if (!coverage) {
        return nullptr;
    }
    CGarbageRXYCBlocksRemover remover(*coverage, GetResolution(), context.IsCJK(), context.HasMode(0x100));
    // The region is narrowed on a copy of the context, which leaves the generator's own context on
    // the whole page region. The weak blocks end up in garbage, and the caller must delete the
    // returned coverage or hand it to an area.
    CDocumentModelContext area = context;
    area.SetRegion(region);
    remover.RemoveWeakBlocks(area, CQuality::Level(512), garbage);
    return coverage;
}

void CCompoundPageDocumentModelGenerator::Initialize() {
    const int resolution = GetResolution();
    const int default1 = FractionOfPointsToPixels(12, 1, resolution);
    const int default2 = FractionOfPointsToPixels(8, 1, resolution);
    // The members get their defaults before anything can return early, so later steps find usable
    // sizes even without a page or a coverage.
    firstSize = default1;
    secondSize = default2;
    if (!Context().Page) {
        return;
    }
    OxObj::CArray<CRXYCBlock*> garbage;
    CRXYCCoverage* coverage = TakeCleanCoverage(Context().Region, CQuality::Level(512), garbage);
    if (!coverage) {
        OX_INTERNAL_ERROR_AT(sourceName, 230);
        return;
    }
    OxObj::CArray<CRXYCBlock*> blocks;
    for (int i = 0; i < coverage->GetBlockCount(); i++) {
        blocks.Add(coverage->GetBlock(i));
    }
    MedianSizes(blocks, default1, default2, firstSize, secondSize);
    // Only the two medians are kept; the root area takes its own coverage later, at another
    // strength.
    delete coverage;
}

CQuality CCompoundPageDocumentModelGenerator::GetQualityUpperBound() const {
    if (!started) {
        return CQuality::Maximum;
    }
    // With no state left after the start the bound falls to the minimum, which tells the caller
    // that nothing more can come.
    CQuality best = CQuality::Minimum;
    for (const CPageArea* state : pending) {
        best = std::max<int>(best, state->GetKey());
    }
    return best;
}

CDocumentModelInstancePtr CCompoundPageDocumentModelGenerator::GenerateNextInstance() {
    if (!started) {
        // The root is undecided and both cursors stand on it, so the first step examines the whole
        // region.
        auto* root = new CPageArea(Context().Region);
        root->PartitionCursor = root;
        root->SearchCursor = root;
        pending.push_back(root);
        started = true;
    }
    while (!pending.empty()) {
        // A null result from Step means only that one unit of work is done or a state was dropped;
        // the search is over when no state is pending. Pending states survive the return, so the
        // next call goes on from there.
        CDocumentModelInstancePtr instance = Step();
        if (!instance.IsNull()) {
            return instance;
        }
    }
    return CDocumentModelInstancePtr();
}

CDocumentModelInstancePtr CCompoundPageDocumentModelGenerator::Step() {
    std::vector<std::pair<int, CPageArea*>> keyed;
    for (CPageArea* state : pending) {
        // Each key is computed once here, as it walks all leaves of the state and would otherwise
        // be recomputed for every comparison of the sort.
        keyed.emplace_back(state ? static_cast<int>(state->GetKey()) : 0, state);
    }
    // The sort is ascending, so the best state is at the back. Being stable, it lets the state
    // pushed last win among equal keys.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    pending.clear();
    for (const auto& entry : keyed) {
        pending.push_back(entry.second);
    }
    CPageArea* state = pending.back();
    pending.pop_back();
    if (!state) {
        OX_INTERNAL_ERROR_AT(sourceName, 280);
        return CDocumentModelInstancePtr();
    }
    // The front holds the lowest keys, so the weakest states go first. The state in hand is
    // already out of the list and does not count towards the limit.
    while (pending.size() > maxPendingStates) {
        delete pending.front();
        pending.erase(pending.begin());
    }

    // The partition phase.
    while (state->PartitionCursor && state->PartitionCursor->Kind() != AK_Undecided) {
        // Decided areas are passed over, such as the row parts that FinishArea creates with their
        // kind already set.
        state->PartitionCursor = state->PartitionCursor->NextInPreOrder();
    }
    if (CPageArea* area = state->PartitionCursor) {
        std::vector<CPageArea*> extra;
        // An area that gets no coverage cannot be judged, so the whole state is given up, not just
        // the area.
        if (!PartitionArea(*area, *state, extra)) {
            delete state;
            return CDocumentModelInstancePtr();
        }
        FinishArea(*area);
        // The alternatives go in before the state itself, so at equal keys the next step continues
        // with this state.
        pending.insert(pending.end(), extra.begin(), extra.end());
        // The cursor moves only after the cut, so that it enters the new children and they are
        // examined in turn.
        state->PartitionCursor = area->NextInPreOrder();
        pending.push_back(state);
        return CDocumentModelInstancePtr();
    }

    // The search phase.
    if (!state->HasChildren()) {
        // A root still without children was never cut, and one-part pages are left to other
        // models.
        delete state;
        return CDocumentModelInstancePtr();
    }
    while (state->SearchCursor && state->SearchCursor->HasChildren()) {
        state->SearchCursor = state->SearchCursor->NextInPreOrder();
    }
    if (CPageArea* leaf = state->SearchCursor) {
        // A leaf can arrive with a reading already attached, for instance in a copied state; it is
        // then kept and no search is made.
        if (!leaf->Instance()) {
            if (leaf->Kind() == AK_Undecided) {
                OX_INTERNAL_ERROR_AT(sourceName, 318);
            }
            CDocumentModelInstancePtr reading = SearchArea(*leaf);
            // One unreadable part rules out the whole state, because a compound needs a reading
            // for each of its leaves.
            if (reading.IsNull()) {
                delete state;
                return CDocumentModelInstancePtr();
            }
            leaf->SetInstance(reading.Get());
        }
        state->SearchCursor = leaf->NextInPreOrder();
        pending.push_back(state);
        return CDocumentModelInstancePtr();
    }

    // Both phases are over: the state becomes an instance.
    std::vector<CPageArea*> leaves;
    state->CollectLeaves(leaves);
    std::vector<CDocumentModelInstance*> parts;
    for (CPageArea* leaf : leaves) {
        if (!leaf->Instance()) {
            OX_INTERNAL_ERROR_AT(sourceName, 340);
            delete state;
            return CDocumentModelInstancePtr();
        }
        parts.push_back(leaf->Instance());
    }
    CDocumentModelInstancePtr result;
    // A tree can have children and still only one leaf, which makes no compound. The list holds
    // bare pointers, so the instance is built while the leaves still hold their readings.
    if (parts.size() >= 2) {
        const CQuality quality = CalculateCompoundQuality(parts);
        result = new CCompoundPageInstance(Context().Region, Context().Store, parts, quality);
    }
    delete state;
    return result;
}

void CCompoundPageDocumentModelGenerator::FinishArea(CPageArea& area) {
    if (area.HasChildren()) {
        area.SetKind(AK_Split);
        return;
    }
    OxObj::CArray<CHistogramEntry> sizes;
    if (CRXYCCoverage* coverage = area.Coverage()) {
        for (int i = 0; i < coverage->GetBlockCount(); i++) {
            CRXYCBlock* block = coverage->GetBlock(i);
            // Blocks that have no height statistic or do not touch the region say nothing about
            // this area's text size.
            if (block->MedianObjectHeight() == -1 || !area.Region().IntersectsRect(block->Rect().ToRect())) {
                continue;
            }
            const int weight = block->GetRegion().IntersectionAreaWithRect(block->ObjectsRect().ToRect());
            if (weight > 0) {
                sizes.Add(CHistogramEntry{block->MedianObjectHeight(), weight});
            }
        }
    }
    const int median = sizes.IsEmpty() ? -1 : CHistogram::GetMedian(sizes);
    const OxObj::CRect bounds = area.Region().GetBoundingRect();
    // With a median height of 20, an area 100 high is a body and one 99 high is low. Without a
    // median the area cannot be called low and counts as a body.
    if (median == -1 || bounds.Height() >= 5 * median) {
        area.SetKind(AK_Body);
        return;
    }
    // A row of captions under pictures side by side is a low band whose lines, read as one
    // column, run from one caption into the next: each of its columns of ink is a part of
    // its own, parted in the middle of the white between them.
    const std::vector<std::pair<int, int>> columns =
            LiesBetweenParts(area) ? InkColumnsOfARow(area.Coverage(), area.Region(), firstSize)
                                   : std::vector<std::pair<int, int>>();
    // This covers both a low area at the edge of the page and one whose ink forms a single column.
    if (columns.empty()) {
        area.SetKind(AK_LowBody);
        return;
    }
    for (size_t i = 0; i < columns.size(); i++) {
        // The outer parts reach to the area's edges, so no strip is lost. For bounds 0-400 and
        // columns 10-100, 180-260 and 330-390, the cuts fall at 140 and 295.
        const int left = i == 0 ? bounds.left : (columns[i - 1].second + columns[i].first) / 2;
        const int right = i + 1 == columns.size() ? bounds.right : (columns[i].second + columns[i + 1].first) / 2;
        Rgn::CRegion part;
        // Intersecting with the region keeps its shape where it is not a plain rectangle.
        Rgn::Intersect(part, area.Region(), Rgn::CRegion(OxObj::CRect(left, bounds.top, right, bounds.bottom)));
        area.AddLast(new CPageArea(part, AK_RowPart));
    }
    area.SetKind(AK_Split);
}

bool CCompoundPageDocumentModelGenerator::PartitionArea(CPageArea& area, CPageArea& root,
                                                        std::vector<CPageArea*>& newStates) {
    if (area.Kind() != AK_Undecided || area.HasChildren()) {
        OX_INTERNAL_ERROR_AT(sourceName, 385);
        return false;
    }
    if (!Context().Page) {
        return false;
    }
    OxObj::CArray<CRXYCBlock*> garbage;
    CRXYCCoverage* coverage = TakeCleanCoverage(area.Region(), CQuality::Level(768), garbage);
    if (!coverage) {
        return false;
    }
    // The coverage must be attached before the cuts are tried, since FinishArea also measures the
    // area through it afterwards.
    area.SetCoverage(coverage);
    area.SetGarbageBlocks(garbage);
    if (SplitOffInvertedAreas(area)) {
        return true;
    }
    if (SplitIntoSections(area, root, newStates)) {
        return true;
    }
    // The result is not needed: an area that no cut fits is still examined successfully, and
    // FinishArea gives it a kind from its height. False is kept for areas that could not be
    // examined.
    if (&area == &root) {
        SplitOffSideColumns(area, root, newStates);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Nested searches

CDocumentModelInstancePtr CCompoundPageDocumentModelGenerator::SearchArea(CPageArea& area) {
    const std::uint32_t contextMask = Context().AllowedModels;
    if (!Context().Region.Contains(area.Region())) {
        OX_INTERNAL_ERROR_AT(sourceName, 420);
        return CDocumentModelInstancePtr();
    }
    if (area.Kind() == AK_Inverted) {
        // A compound search over the very region it came from would start itself again without
        // end; demanding a different region inside the context's makes every nested one smaller.
        if (area.Region().IsEqual(Context().Region)) {
            OX_INTERNAL_ERROR_AT(sourceName, 425);
            return CDocumentModelInstancePtr();
        }
        // The compound bit is added after the masking, so a light-on-dark part may be cut again
        // even when the context does not allow that model.
        return RunNestedSearch(area.Region(), true, (0x40001380u & contextMask) | CompoundPage, CQuality::Level(512));
    }
    if (area.Kind() == AK_LowBody || area.Kind() == AK_RowPart) {
        // Low areas are first read as one column, at a higher threshold than the 512 used for the
        // other kinds.
        CDocumentModelInstancePtr line =
                RunNestedSearch(area.Region(), false, SingleColumn & contextMask, CQuality::Level(614));
        // A caption of a row that does not read as one column is read as any band is:
        // failing, it would fail the whole page's reading.
        if (!line.IsNull() || area.Kind() == AK_LowBody) {
            return line;
        }
    }
    return RunNestedSearch(area.Region(), false, 0x40001300u & contextMask, CQuality::Level(512));
}

CDocumentModelInstancePtr CCompoundPageDocumentModelGenerator::RunNestedSearch(const Rgn::CRegion& region,
                                                                               bool inverted, std::uint32_t mask,
                                                                               CQuality threshold) {
    const CRectangularArea rect = CRectangularArea::FromRect(region.GetBoundingRect());
    const auto hash = [&](size_t buckets) { return CacheBucket(rect, threshold, inverted, mask, buckets); };
    const auto matches = [&](const CCacheEntry& entry) {
        // Regions of different shape can share a bounding rectangle, so the region itself is
        // compared as well as the rectangle.
        return entry.rect == rect && entry.inverted == inverted && entry.mask == mask &&
               entry.threshold == static_cast<int>(threshold) && entry.region.IsEqual(region);
    };
    nestedSearchRequests++;
    if (!cacheIndex.empty()) {
        // The index is empty until the first result is stored, and the bucket count is a divisor,
        // hence the check before this lookup.
        for (const int index : cacheIndex[hash(cacheIndex.size())]) {
            if (matches(cache[index])) {
                return cache[index].result;
            }
        }
    }

    CDocumentModelContext nested = Context();
    nested.SetRegion(region);
    nested.AllowedModels = mask;
    CDocumentModelInstancePtr result;
    {
        std::unique_ptr<COrDocumentModelGenerator> search;
        if (inverted) {
            // An inverted search runs without the page, while the normal one is given it in its
            // constructor.
            nested.Page = nullptr;
            search = std::make_unique<CInvertedLayoutDocumentModelGenerator>();
        } else {
            search = std::make_unique<CLayoutDocumentModelGenerator>(nested.Page);
        }
        nestedSearchCount++;
        search->InitOnce(nested, nullptr);
        result = search->TakeReading(threshold);
    }

    CCacheEntry entry;
    entry.rect = rect;
    entry.region = region;
    entry.mask = mask;
    entry.threshold = threshold;
    entry.inverted = inverted;
    // A null result is stored too, so a region that cannot be read is searched only once however
    // many states contain it.
    entry.result = result;
    cache.push_back(std::move(entry));
    if (cacheIndex.empty()) {
        cacheIndex.resize(OxObj::UpperPrimeNumber(30));
    }
    // The index grows once there are more entries than buckets. The buckets hold positions in the
    // cache, not pointers, because the vector may move its entries as it grows.
    if (cache.size() > cacheIndex.size()) {
        const size_t size = OxObj::UpperPrimeNumber(static_cast<int>(cacheIndex.size()));
        cacheIndex.assign(size, {});
        // A bucket number depends on the bucket count, so the older entries are all filed anew.
        // The newest is left out here, as the line after this block files it in either case.
        for (size_t i = 0; i + 1 < cache.size(); i++) {
            const CCacheEntry& kept = cache[i];
            cacheIndex[CacheBucket(kept.rect, kept.threshold, kept.inverted, kept.mask, size)].push_back(
                    static_cast<int>(i));
        }
    }
    cacheIndex[hash(cacheIndex.size())].push_back(static_cast<int>(cache.size() - 1));
    return result;
}

void RegisterCompoundPageDocumentModel() {
    // The factory makes a new generator on each call, since one generator carries the pending
    // states and cached readings of a single search.
    RegisterDocumentModelGenerator(
            CompoundPage, []() -> CDocumentModelGenerator* { return new CCompoundPageDocumentModelGenerator; });
}
