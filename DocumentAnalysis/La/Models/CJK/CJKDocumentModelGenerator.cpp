/*
 * Divides a page among nested layout searches and joins one answer from each into a single
 * instance. Initialize works in a fixed order: table rectangles, the block page that refers to
 * them, then the text lines, whose elongations choose between one search over the whole page and a
 * cut into horizontal and vertical records. Records are plain geometry in page coordinates; a
 * vertical one is turned just before its child is made. Children on one store share its list of
 * white separators, so each child keeps its own set and lends it to the store while its search
 * starts or proposes.
 */
#include "Models/CJK/CJKDocumentModelGenerator.h"

#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "OxObj/Exception.h"
#include "Stages/BlockSplitting/CJKRXYCSplitter.h"
#include "Stages/CJK/CJKLineBuilder.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Stages/TableFinder/TableObjectExtractor.h"

namespace {

const char* const sourceName = "CJKDocumentModelGenerator";

// The body models of a nested search of one block.
const std::uint32_t blockModels = LA7Blocks | OnePicture | MultyColumn | SingleColumn;
// The mode flags a nested search of the turned page adds.
const std::uint32_t turnedModeFlags = 0x110;
// The mode flag that lets the table finder look for tables without rules.
const std::uint32_t tableModeFlag = 0x200;

// The comparisons are strict, so rectangles that merely share an edge do not overlap: right = 50
// against left = 50 gives false.
bool Overlaps(const CRectangularArea& a, const CRectangularArea& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The rectangle test is a quick filter and the region decides, so a rectangle lying in the notch
// of an L-shaped record does not meet it. The exclusion of self goes by address: it must point
// into the same vector, and null excludes nothing.
bool MeetsOtherRecords(const std::vector<CCJKDocumentModelGenerator::CChildRecord>& others,
                       const CRectangularArea& rect, const CCJKDocumentModelGenerator::CChildRecord* self) {
    for (const CCJKDocumentModelGenerator::CChildRecord& other : others) {
        if (&other != self && Overlaps(other.Rect, rect) && other.Region.IntersectsRect(rect.ToRect())) {
            return true;
        }
    }
    return false;
}

// Puts the white separators of a child into the object set of its page and takes
// them back when the scope ends, also when an exception passes.
class CWhiteSeparatorsLent {
public:
    // Both arguments are kept as references, so the child and its store must outlive the scope.
    CWhiteSeparatorsLent(CImageObjectList& own, CImagesAndObjectsStore& store)
        : own(own), set(store.GetExtractedObjects().WhiteSeparators()) {
        MoveObjects(own, set);
    }
    // Moves back the list as it stands at the end of the scope, so separators the nested search
    // added in the meantime go to the child as well.
    ~CWhiteSeparatorsLent() { MoveObjects(set, own); }
    CWhiteSeparatorsLent(const CWhiteSeparatorsLent&) = delete;
    CWhiteSeparatorsLent& operator=(const CWhiteSeparatorsLent&) = delete;

private:
    CImageObjectList& own;
    CImageObjectList& set;
};

} // namespace

// Each generator is destroyed before its separators move, so no nested search is left that could
// still look at them. The store pointers of the children do not own anything; the turned store is
// still alive here because members are destroyed after this body has run.
CCJKDocumentModelGenerator::~CCJKDocumentModelGenerator() {
    // The white separators belong to the object sets they were found in.
    for (auto* children : {&horizontalChildren, &verticalChildren}) {
        for (std::unique_ptr<CChild>& child : *children) {
            child->generator.reset();
            if (child->store != nullptr && !child->store->ExtractedObjects.IsNull()) {
                MoveObjects(child->whiteSeparators, child->store->GetExtractedObjects().WhiteSeparators());
            } else {
                // Without an object set there is no list to take the separators back, so they are
                // deleted here.
                child->whiteSeparators.DeleteAll();
            }
        }
    }
    horizontalLines.DeleteAll();
    verticalLines.DeleteAll();
}

// Vertical lines inside a table are added to the horizontal side, so a table full of upright lines
// makes a vertical page less likely. With s = 1280, a = 10 is enough (128 * 10 = 1280), while a =
// 9 is not (1152).
bool CCJKDocumentModelGenerator::IsVerticalTextPage(const CImageObjectList& horizontal,
                                                    const CImageObjectList& vertical,
                                                    const OxObj::CArray<CRectangularArea>& tables) {
    long long s = 0;
    for (const CImageObject* line = horizontal.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (line->Height() > 0) {
            // Whole division per line: 300 by 40 adds 7, and a line higher than wide adds 0. The
            // check above keeps a zero height out of the division.
            s += line->Width() / line->Height();
        }
    }
    if (vertical.First() == nullptr) {
        return false;
    }
    long long a = 0;
    for (const CImageObject* line = vertical.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (line->Width() <= 0) {
            continue;
        }
        const long long v = line->Height() / line->Width();
        bool inTable = false;
        for (const CRectangularArea& table : tables) {
            inTable = inTable || table.ContainsWithTolerance(line->Rect(), 0, 0);
        }
        (inTable ? s : a) += v;
    }
    // Without the test for zero, a page where both sums are 0 would pass as vertical, since 0 >=
    // 0.
    return a != 0 && 128 * a >= s;
}

// Walks from the last record down and joins record i into an earlier record j. The union is stored
// in slot j, which the outer loop reaches later, so a joined record can join again: 2 goes into 1,
// then 1 into 0. Records are only marked as removed during the walk, which keeps the indexes
// valid, and are dropped at the end.
void CCJKDocumentModelGenerator::MergeChildren(std::vector<CChildRecord>& records,
                                               const std::vector<CChildRecord>& others) {
    const int count = static_cast<int>(records.size());
    std::vector<bool> removed(count, false);
    for (int i = count - 1; i >= 0; i--) {
        if (removed[i]) {
            continue;
        }
        for (int j = i - 1; j >= 0; j--) {
            if (removed[j]) {
                continue;
            }
            std::vector<bool> taken(count, false);
            taken[i] = true;
            taken[j] = true;
            CRectangularArea u;
            u.Union(records[i].Rect, records[j].Rect);
            // Repeats until a pass adds nothing, because each record taken widens the union and
            // may bring it over one already passed. If u ends at 30, a record from 25 to 50 widens
            // it to 50, and only then does a record from 45 to 60 overlap. A record is taken at
            // most once, so the loop ends.
            for (bool grown = true; grown;) {
                grown = false;
                for (int k = 0; k < count; k++) {
                    if (!taken[k] && !removed[k] && Overlaps(records[k].Rect, u)) {
                        taken[k] = true;
                        u.Union(u, records[k].Rect);
                        grown = true;
                    }
                }
            }
            // The check comes after the growth, since the grown union may reach a block of the
            // other direction that the first pair did not. A refused union changes no record, and
            // the next j is tried.
            if (MeetsOtherRecords(others, u, nullptr)) {
                continue;
            }
            // Slot j survives as the carrier of the union; record i and whatever the growth took
            // are marked as removed.
            for (int k = 0; k < count; k++) {
                if (taken[k] && k != j) {
                    removed[k] = true;
                }
            }
            records[j].Rect = u;
            // The region becomes the full rectangle, including space that belonged to none of the
            // joined records. The check against the others was made on this same rectangle, so it
            // stays clear of them.
            records[j].Region = Rgn::CRegion(u.ToRect());
            if (!removed[i]) {
                OX_INTERNAL_ERROR_AT(sourceName, 291);
            }
            break;
        }
    }
    std::vector<CChildRecord> kept;
    for (int k = 0; k < count; k++) {
        if (!removed[k]) {
            kept.push_back(records[k]);
        }
    }
    records = std::move(kept);
}

// Only the rectangles are kept. The extractor hands over table objects by raw pointer, and they
// are deleted here once copied.
void CCJKDocumentModelGenerator::ExtractTableRects() {
    tableRects.Empty();
    CDocumentModelContext& context = Context();
    CTableObjectExtractor extractor(context.Region, *context.Store, OxObj::CArray<Rgn::CRegion>(), false, false,
                                    context.HasMode(tableModeFlag));
    CTableObjectArray tables;
    extractor.Extract(tables);
    for (CTableDocumentModelObject* table : tables) {
        tableRects.Add(static_cast<const CRectangularArea&>(*table));
        delete table;
    }
}

void CCJKDocumentModelGenerator::BuildCJKLines() {
    CRXYCBlock& root = *ownPage->Root();
    root.UpdateRegion();
    CCJKLineBuilder builder(Context().GetObjects(), root.HorizontalObjects(), root.VerticalObjects(), root.GetRegion(),
                            horizontalLines, verticalLines);
    builder.BuildLines();
}

// Does its work once: a second call finds the store and returns at once. A false return sends
// Initialize to the search over the whole page. The request may be null, in which case no
// preprocessing data is passed and both flags are false.
bool CCJKDocumentModelGenerator::PrepareTurnedPage() {
    if (!turned.Store.IsNull()) {
        return true;
    }
    CDocumentModelContext& context = Context();
    IDocumentModelRequest* request = context.Request;
    PrepareRequestImagesAndObjects(*context.Store, Rgn::CRegion(context.Store->PageRect),
                                   request != nullptr ? request->GetPreprocessingData() : nullptr,
                                   request != nullptr && request->IsProcessingFlag80000Set(),
                                   request != nullptr && request->UsesLegacyBlocksOnly(), turned);
    return !turned.Store.IsNull() && !turned.Store->ExtractedObjects.IsNull();
}

// Reads the turned store without a check, so it may be called only after PrepareTurnedPage has
// returned true.
OxObj::CRect CCJKDocumentModelGenerator::TurnedObjectsPage() const {
    const CRectangularArea& rect = turned.Store->GetExtractedObjects().PageRect();
    return OxObj::CRect(0, 0, rect.Width(), rect.Height());
}

void CCJKDocumentModelGenerator::Initialize() {
    CDocumentModelContext& context = Context();
    if (!context.IsCJK()) {
        OX_INTERNAL_ERROR_AT(sourceName, 140);
        return;
    }
    // The table rectangles must be filled first, because the page built next receives their
    // address.
    ExtractTableRects();
    ownPage = new CRXYCPage(context.Region, context.Store, &tableRects);
    BuildCJKLines();
    // The order of the two tests matters: the turned page is prepared only when the lines call for
    // it.
    if (!IsVerticalTextPage(horizontalLines, verticalLines, tableRects) || !PrepareTurnedPage()) {
        CreateWholePageLayout();
        return;
    }
    turnedRegion = context.Region;
    RotateRegionQuarterTurn(TurnedObjectsPage(), turnedRegion);
    std::unique_ptr<CRXYCCoverage> coverage(
            GetCJKCoverage(*ownPage, *turned.Store, horizontalLines, verticalLines, OxObj::CArray<CRectangularArea>()));
    std::vector<CChildRecord> horizontalRecords;
    std::vector<CChildRecord> verticalRecords;
    // Rectangles and regions are copied out of the blocks, so the records remain valid after the
    // coverage is released. A block that is neither horizontal nor vertical gives no record.
    for (int i = 0; i < coverage->GetBlockCount(); i++) {
        CRXYCBlock& block = *coverage->GetBlock(i);
        block.UpdateRegion();
        CChildRecord record{block.Rect(), block.GetRegion()};
        if (block.IsHorizontal()) {
            horizontalRecords.push_back(record);
        } else if (block.IsVertical()) {
            verticalRecords.push_back(record);
        }
    }
    coverage.reset();
    if (verticalRecords.empty()) {
        CreateWholePageLayout();
        return;
    }
    // A single vertical block with nothing beside it is read over the whole turned region, not
    // just over its own rectangle.
    if (verticalRecords.size() == 1 && horizontalRecords.empty()) {
        CreateVerticalChildLayout(turnedRegion);
        return;
    }
    // The second call sees the horizontal records as already joined, so vertical records cannot be
    // joined across the enlarged rectangles.
    MergeChildren(horizontalRecords, verticalRecords);
    MergeChildren(verticalRecords, horizontalRecords);
    // A copy taken after joining and before extending. Each record is therefore tested against the
    // joined regions of its neighbours, whichever of them was extended first.
    std::vector<CChildRecord> all(verticalRecords);
    all.insert(all.end(), horizontalRecords.begin(), horizontalRecords.end());
    for (CChildRecord& record : horizontalRecords) {
        ExtendChildBySeparators(record, all);
        CreateHorizontalChildLayout(record.Region);
    }
    for (CChildRecord& record : verticalRecords) {
        ExtendChildBySeparators(record, all);
        Rgn::CRegion region = record.Region;
        // The separators were added in page coordinates, so the region is turned only now, then
        // clipped to the turned form of the region to be read.
        RotateRegionQuarterTurn(TurnedObjectsPage(), region);
        Rgn::CRegion inside;
        Rgn::Intersect(inside, region, turnedRegion);
        CreateVerticalChildLayout(inside);
    }
}

// Adds to the region of a record the black and dotted separators that belong to it, even where
// they stick out of its rectangle. Separators are first filtered one by one, then gathered into
// groups whose rectangles are added, and the result is clipped to the region of the context.
void CCJKDocumentModelGenerator::ExtendChildBySeparators(CChildRecord& record, const std::vector<CChildRecord>& all) {
    CExtractedImageObjects& objects = Context().GetObjects();
    if (!objects.IsObjectsMapBuilt()) {
        objects.BuildObjectsMap();
    }
    OxObj::CArray<CImageObject*> found;
    objects.FindObjectsInRect(record.Rect, found);
    // The record is not itself an element of the vector, so its copy there is found by an equal
    // rectangle. Without it, the record would count as its own neighbour and refuse the separators
    // lying in it.
    const CChildRecord* self = nullptr;
    for (const CChildRecord& candidate : all) {
        if (candidate.Rect == record.Rect) {
            self = &candidate;
        }
    }
    OxObj::CArray<CRectangularArea> kept;
    for (int i = found.Size() - 1; i >= 0; i--) {
        const CImageObject& separator = *found[i];
        if (separator.Kind() != IOK_BlackSeparator && separator.Kind() != IOK_DottedSeparator) {
            continue;
        }
        const bool vertical = separator.IsVertical();
        const CRectangularArea& rect = separator.Rect();
        // Checks the position across the separator: a vertical one must lie between the left and
        // right edges of the record, a horizontal one between its top and bottom.
        const bool within = vertical ? rect.left >= record.Rect.left && rect.right <= record.Rect.right
                                     : rect.top >= record.Rect.top && rect.bottom <= record.Rect.bottom;
        const int length = vertical ? rect.Height() : rect.Width();
        const int overlap =
                vertical ? record.Rect.GetVerticalOverlap(rect, 0) : record.Rect.GetHorizontalOverlap(rect, 0);
        // Along its length a separator may stick out by about a quarter: one 200 long needs an
        // overlap of 150. The same share of its area must lie in the region itself, so 4 by 200 =
        // 800 needs 600, which rules out one that crosses a notch of the region.
        if (!within || overlap < length * 3 / 4 || !record.Region.IntersectsRect(rect.ToRect()) ||
            record.Region.IntersectionAreaWithRect(rect.ToRect()) < rect.Area() * 3 / 4 ||
            MeetsOtherRecords(all, rect, self)) {
            continue;
        }
        kept.Add(rect);
    }
    // Each separator joins the first group whose union with it stays clear of the other records,
    // otherwise it starts a group. Joining brings the space between the separators into the region
    // too.
    OxObj::CArray<CRectangularArea> groups;
    for (const CRectangularArea& rect : kept) {
        bool joined = false;
        for (CRectangularArea& group : groups) {
            CRectangularArea u;
            u.Union(group, rect);
            if (!MeetsOtherRecords(all, u, self)) {
                group = u;
                joined = true;
                break;
            }
        }
        if (!joined) {
            groups.Add(rect);
        }
    }
    Rgn::CRegion extended = record.Region;
    for (const CRectangularArea& group : groups) {
        extended.AddRect(group.ToRect());
    }
    Rgn::Intersect(record.Region, extended, Context().Region);
}

// The separators already in the set are put aside while those of this region are extracted, then
// put back, so the child receives just the new ones. The child returned has no generator yet; the
// caller must set it before StartChild.
std::unique_ptr<CCJKDocumentModelGenerator::CChild> CCJKDocumentModelGenerator::MakeChild(CImagesAndObjectsStore& store,
                                                                                          const Rgn::CRegion& region) {
    auto child = std::make_unique<CChild>();
    child->store = &store;
    CExtractedImageObjects& set = store.GetExtractedObjects();
    CImageObjectList& list = set.WhiteSeparators();
    CImageObjectList earlier;
    MoveObjects(list, earlier);
    CImageObjectsExtractor extractor(&store.GetImageView());
    extractor.CJKText = true;
    extractor.ExtractWhiteSeparators(region, set);
    MoveObjects(list, child->whiteSeparators);
    MoveObjects(earlier, list);
    return child;
}

void CCJKDocumentModelGenerator::StartChild(CChild& child, const CDocumentModelContext& context) {
    CWhiteSeparatorsLent lent(child.whiteSeparators, *child.store);
    child.generator->InitOnce(context, nullptr);
}

// The context is passed on unchanged, with its allowed models. The child is filed as horizontal,
// so its blocks are later taken over without being turned.
void CCJKDocumentModelGenerator::CreateWholePageLayout() {
    std::unique_ptr<CChild> child = MakeChild(*Context().Store, Context().Region);
    child->generator = std::make_unique<CLayoutDocumentModelGenerator>();
    StartChild(*child, Context());
    horizontalChildren.push_back(std::move(child));
}

// Works on a copy of the context, so the narrower region and model mask do not reach the parent.
void CCJKDocumentModelGenerator::CreateHorizontalChildLayout(const Rgn::CRegion& region) {
    CDocumentModelContext nested = Context();
    nested.SetRegion(region);
    nested.AllowedModels = blockModels;
    std::unique_ptr<CChild> child = MakeChild(*nested.Store, region);
    child->generator = std::make_unique<CLayoutDocumentModelGenerator>(nested.Page);
    StartChild(*child, nested);
    horizontalChildren.push_back(std::move(child));
}

// The region must already be in turned coordinates. Page and store of the copied context describe
// the unturned page, so one is cleared and the other replaced.
void CCJKDocumentModelGenerator::CreateVerticalChildLayout(const Rgn::CRegion& region) {
    CDocumentModelContext nested = Context();
    nested.SetRegion(region);
    nested.Page = nullptr;
    nested.AllowedModels = blockModels;
    nested.ModeFlags |= turnedModeFlags;
    nested.Store = turned.Store.Get();
    std::unique_ptr<CChild> child = MakeChild(*nested.Store, region);
    child->generator = std::make_unique<CLayoutDocumentModelGenerator>();
    StartChild(*child, nested);
    verticalChildren.push_back(std::move(child));
}

CDocumentModelInstancePtr CCJKDocumentModelGenerator::AskChild(CChild& child) {
    CWhiteSeparatorsLent lent(child.whiteSeparators, *child.store);
    return child.generator->GetNextInstance();
}

// Asks each child once and leaves out those that answer null. An instance is returned even if none
// answered; with no children to weigh, its quality is the minimum.
CDocumentModelInstancePtr CCJKDocumentModelGenerator::GenerateNextInstance() {
    if (!Context().IsCJK()) {
        OX_INTERNAL_ERROR_AT(sourceName, 327);
        return CDocumentModelInstancePtr();
    }
    OxObj::CArray<CDocumentModelInstancePtr> horizontal;
    OxObj::CArray<CDocumentModelInstancePtr> vertical;
    for (std::unique_ptr<CChild>& child : horizontalChildren) {
        CDocumentModelInstancePtr instance = AskChild(*child);
        if (!instance.IsNull()) {
            horizontal.Add(instance);
        }
    }
    for (std::unique_ptr<CChild>& child : verticalChildren) {
        CDocumentModelInstancePtr instance = AskChild(*child);
        if (!instance.IsNull()) {
            vertical.Add(instance);
        }
    }
    // The turned store is null if no turned page was prepared. The instance needs it only for
    // vertical children, and these exist only after that preparation succeeded.
    CDocumentModelInstancePtr result(new CCJKDocumentModelInstance(Context().Region, Context().Store, horizontal,
                                                                   vertical, Context().Store, turned.Store.Get()));
    Stop();
    return result;
}

// The largest bound among the children, or the minimum without children. A child is listed only
// after StartChild, so its generator is set here.
CQuality CCJKDocumentModelGenerator::GetQualityUpperBound() const {
    CQuality bound(CQuality::Minimum);
    for (const auto* children : {&horizontalChildren, &verticalChildren}) {
        for (const std::unique_ptr<CChild>& child : *children) {
            const CQuality value = child->generator->CurrentUpperBound();
            if (value > bound) {
                bound = value;
            }
        }
    }
    return bound;
}

// Makes a new generator on each call, which is needed because a generator holds the children of
// one page and stops after one proposal.
void RegisterCJKDocumentModel() {
    RegisterDocumentModelGenerator(CJK, []() -> CDocumentModelGenerator* { return new CCJKDocumentModelGenerator; });
}
