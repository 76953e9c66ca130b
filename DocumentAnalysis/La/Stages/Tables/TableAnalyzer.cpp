/*
 * Divides a table area into rows, columns and cells and picks the best of the candidate
 * structures. PrepareTableLines comes first: it builds the text lines, drops unusable ones and
 * indexes the rest in a map. A CTableAnalyzer made on those lines measures the text height and
 * gathers separators. Analyze answers from a shared cache if enabled, or through Compute, which
 * extracts split points, lets the generators named by a mask propose structures, and has
 * RateStructures assign text, reject and compare. Without a usable structure the caller gets null
 * or, on request, a single cell of minimum quality.
 */
#include "Stages/Tables/TableAnalyzer.h"

#include <algorithm>
#include <vector>

#include "Export/RoundingDivisions.h"
#include "Host/BinaryAttributes.h"
#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Core/Objects/LineImageObject.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Session/AnalysisCache.h"
#include "Stages/Tables/Generators/DigitBodyTableStructureGenerator.h"
#include "Stages/Tables/Generators/ExplicitSeparatorsTableStructureGenerator.h"
#include "Stages/Tables/Generators/GeneralTableStructureGenerator.h"
#include "Stages/Tables/HorzTableSplitPointExtractor.h"
#include "Stages/Tables/Generators/SingleLineTableStructureGenerator.h"
#include "Stages/Tables/TableConnections.h"
#include "Stages/Tables/TableLinesCutter.h"
#include "Stages/Tables/TableStructureComparator.h"
#include "Stages/Tables/TableTextLines.h"
#include "Stages/Tables/VertTableSplitPointExtractor.h"

namespace {

// A plainly ruled grid this good and this large needs no other generator.
const int earlyAcceptanceQuality = 768;
// Compute compares strictly, so early acceptance takes at least five horizontal split lines and,
// by the constant below, three vertical ones. Borders are held apart from these lines and do not
// count.
const int earlyAcceptanceRowLines = 4;
const int earlyAcceptanceColumnLines = 2;
// Filled areas are objects of poor letter likeness, long in one direction.
const int filledObjectClassQuality = 256;
// With the factor 6, an object 10 pixels high counts as long when its horizontalRuns exceed 60.
const int filledObjectElongation = 6;

const std::uint32_t ruledTablesOnly = 0x4;
const std::uint32_t singleLineTablesOnly = 0x1;
// A text line of light letters on a dark ground.
const std::uint32_t lightOnDarkLine = 0x1;

// One remembered answer of Analyze. Whether early acceptance was allowed is not part of the key;
// Analyze reads that from the flags of the stored structure instead.
class CTableStructureCacheEntry : public OxObj::CFastObject {
public:
    // This id, the rectangle, the mask and the fallback switch form the key; FindCacheEntry
    // demands equality in all four.
    int objectsId;
    CRectangularArea rect;
    int mask;
    bool fallback;
    // May be null: that a table yielded no structure is remembered too, and saves running the
    // generators again.
    CTableStructurePtr structure;
};

// A linear search that returns the first entry with an equal key, or null. Callers must check that
// the cache is enabled, since a disabled one is reported as an internal error.
CTableStructureCacheEntry* FindCacheEntry(int objectsId, const CRectangularArea& rect, int mask, bool fallback) {
    CAnalysisCache& cache = GetTableAnalyzerCache();
    if (!cache.IsEnabled()) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    for (int i = 0; i < cache.GetEntryCount(); i++) {
        // The unchecked cast holds only as long as this cache is given nothing but
        // CTableStructureCacheEntry objects.
        auto* entry = static_cast<CTableStructureCacheEntry*>(cache.GetEntry(i));
        if (entry->objectsId == objectsId && entry->rect == rect && entry->mask == mask &&
            entry->fallback == fallback) {
            return entry;
        }
    }
    return nullptr;
}

// Appends without clearing the output, so that callers can gather from several lists into one
// array. The objects stay in their list; the array just points at them.
void CollectMeeting(CImageObjectList& list, const CRectangularArea& rect, OxObj::CArray<CImageObject*>& out) {
    for (CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (object->Intersects(rect)) {
            out.Add(object);
        }
    }
}

int Along(const CImageObject& line) { return line.IsVertical() ? line.Height() : line.Width(); }
int Across(const CImageObject& line) { return line.IsVertical() ? line.Width() : line.Height(); }

// An object that is not a CLineImageObject counts as one word, which keeps it clear of the test
// for lines of more than two words.
int WordCount(const CImageObject& line) {
    const auto* l = dynamic_cast<const CLineImageObject*>(&line);
    return l != nullptr ? l->Words.Size() : 1;
}

// Moves the lines for which the test holds to the target list, in order.
template <class TTest>
void MoveLinesIf(CImageObjectList& lines, CImageObjectList& target, TTest test) {
    CImageObject* next = nullptr;
    for (CImageObject* line = lines.First(); line != nullptr; line = next) {
        // The successor is read before the line is detached, because detaching and adding to the
        // target list changes its links.
        next = CImageObjectList::Next(line);
        if (test(*line)) {
            line->Detach();
            target.AddLast(line);
        }
    }
}

// Tells whether a line lies less than h away, straight beside, above or below the fragment. The
// map search takes a square neighbourhood, so its finds are tested again and lines that are merely
// diagonal to the fragment do not count.
bool HasNearbyLine(int h, const CImageObject& fragment, const CObjectsMap<CImageObject>& map) {
    CRectangularArea around = fragment.Rect();
    around.Inflate(h, h);
    OxObj::CArray<CImageObject*> near;
    map.FindObjects(around.ToRect(), near);
    for (const CImageObject* line : near) {
        const bool overlapsVertically = line->top < fragment.bottom && fragment.top < line->bottom;
        const bool overlapsHorizontally = line->left < fragment.right && fragment.left < line->right;
        // With h = 20 and a fragment starting at x = 100, a line on the same height that ends at
        // 85 is near, since 80 < 85; one that ends at 80 is not.
        if ((overlapsVertically && fragment.left - h < line->right && line->left < fragment.right + h) ||
            (overlapsHorizontally && fragment.top - h < line->bottom && line->top < fragment.bottom + h)) {
            return true;
        }
    }
    return false;
}

// The index of the last line whose position is at or before the coordinate; -1 when none.
int FindLastLineAtOrBefore(const CSplitLineArray& lines, int coordinate) {
    // The lines must be sorted by position. Those before low are at or before the coordinate and
    // those from high on are past it. For positions 10, 20, 30 and coordinate 20 the search ends
    // with low = 2 and gives 1; for coordinate 5 it gives -1.
    int low = 0;
    int high = lines.Size();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (lines[middle]->Position() <= coordinate) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low - 1;
}

bool IsRuledLine(const CSplitLine* line) {
    // A missing line passes, so a table that is open at a side can still count as ruled. A line
    // that is present must be explicit and must not be white.
    return line == nullptr || ((line->Point->Flags & SPK_Explicit) != 0 && (line->Point->Flags & SPK_White) == 0);
}

// The letters of text turned by a quarter turn come out of the line builder as a
// stack of short lines, a letter or two each, which the row search would read as
// rows of text. Where the letters, built again to run downwards, join into words
// across several of those lines, and no other line reaches into the downward line,
// the stacked lines become one vertical line holding their words.
void JoinTurnedLetterLines(int resolution, CImageObjectList& lines) {
    // The line finder is a connected function that may be absent; the lines then stay as they were
    // built.
    const auto findDownwardLines = TableConnections().findDownwardLines;
    if (findDownwardLines == nullptr || lines.IsEmpty()) {
        return;
    }
    OxObj::CArray<CImageObject*> all;
    for (CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        all.Add(line);
    }
    OxObj::CArray<CDownwardLine> downward;
    findDownwardLines(all, resolution, downward);
    // The horizontal lines in list order, their rectangles and shades side by
    // side: every downward line is tested against all of them, and the walk
    // over the list's nodes would fetch each node again. A joined line is
    // vertical and a stacked line is taken out once joined, so the joins
    // below never add a line to this walk.
    struct CAcross {
        CRectangularArea rect;
        CImageObject* line;
        bool inverted;
    };
    std::vector<CAcross> across;
    across.reserve(static_cast<size_t>(all.Size()));
    for (CImageObject* line : all) {
        if (!line->IsVertical()) {
            across.push_back({line->Rect(), line, (line->Flags() & lightOnDarkLine) != 0});
        }
    }
    for (const CDownwardLine& turned : downward) {
        if (turned.rect.Height() < 2 * turned.rect.Width()) {
            continue;
        }
        CRectangularArea around = turned.rect;
        around.Inflate(1, 1);
        OxObj::CArray<CImageObject*> stacked;
        bool crossed = false;
        for (CAcross& entry : across) {
            // A null line marks an entry already joined into an earlier downward line. Light and
            // dark text are kept apart, so a line of the other shade neither joins nor blocks.
            if (entry.line == nullptr || entry.inverted != turned.inverted || !entry.rect.Intersects(turned.rect)) {
                continue;
            }
            if (dynamic_cast<CLineImageObject*>(entry.line) == nullptr) {
                crossed = true;
                continue;
            }
            // Containment is tested against the rectangle grown by one pixel, so a stacked line
            // may stick out by that much. One that reaches further belongs to something else and
            // rules out the whole join.
            if (around.ContainsWithTolerance(entry.rect, 0, 0)) {
                stacked.Add(entry.line);
            } else {
                crossed = true;
            }
        }
        // Letters that stand apart (a column of one-figure rows) rebuild into a word
        // each: no stack of turned letters.
        if (crossed || stacked.Size() < 2 || turned.words >= stacked.Size()) {
            continue;
        }
        // The map of downward text needs its words from top to bottom, and the lines were gathered
        // in list order.
        OxObj::QuickSort(stacked.Ptr(), stacked.Size(),
                         [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; });
        CLineImageObject* joined = CLineImageObject::Create();
        CRectangularArea rect;
        for (CImageObject* line : stacked) {
            for (CImageObject* word : dynamic_cast<CLineImageObject*>(line)->Words) {
                joined->Words.Add(word);
            }
            rect.Union(rect, line->Rect());
            // The entry must be cleared before the line is deleted, otherwise a later downward
            // line would read a freed object.
            for (CAcross& entry : across) {
                if (entry.line == line) {
                    entry.line = nullptr;
                }
            }
            // By now the words have been added to the joined line and the rectangle has been
            // taken, so the old line can leave the list and be destroyed.
            line->Detach();
            delete line;
        }
        joined->SetRect(rect);
        joined->SetFlags(ImageObjectVerticalFlag | (turned.inverted ? lightOnDarkLine : 0));
        lines.AddLast(joined);
    }
}

} // namespace

// Turns the attribute bits into a set of generator kinds. A null object, or one without binary
// attributes, gives the word 0 and thus the full set. The bit for ruled tables is tested first and
// wins when both bits are set.
int GetTableGeneratorMask(OxObj::IObject* tableFlags, bool singleLineAllowed) {
    const auto* attributes = dynamic_cast<const IBinaryAttributes*>(tableFlags);
    const std::uint32_t word = attributes != nullptr ? attributes->GetAttributes() : 0;
    if ((word & ruledTablesOnly) != 0) {
        return static_cast<int>(TableStructureKind::ExplicitSeparators);
    }
    if ((word & singleLineTablesOnly) != 0 && !singleLineAllowed) {
        return static_cast<int>(TableStructureKind::SingleLine);
    }
    return AllTableStructureKinds;
}

// Averages the heights of good lines inside the table, weighted by line length so that long text
// outweighs short scraps. Returns -1 when no line qualifies, so the result is either -1 or
// positive, and the analyzer relies on that.
int GetMeanLineHeight(int resolution, const CImageObjectList& lines, const CRectangularArea& table) {
    const int least = PointsToPixels(4, resolution);
    std::int64_t weighted = 0;
    std::int64_t weights = 0;
    for (const CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (!table.ContainsWithTolerance(*line, 0, 0) || !IsGoodSingleWordLine(*line) || line->Height() < least) {
            continue;
        }
        const int weight = line->IsVertical() ? line->Height() : line->Width();
        weighted += static_cast<std::int64_t>(line->Height()) * weight;
        weights += weight;
    }
    if (weights == 0) {
        return -1;
    }
    const int mean = static_cast<int>((2 * weighted + weights) / (2 * weights));
    return mean == 0 ? -1 : mean;
}

// Sifts the lines in steps, from tests that need no text height to those that do. Rejected lines
// move to the additional list; nothing is deleted here. Small fragments are judged last, against
// the lines that survived the other tests.
void SeparateUnusableLines(CImageObjectList& lines, CImageObjectList& additional, int resolution, int h) {
    const int shortest = PointsToPixels(2, resolution);
    MoveLinesIf(lines, additional, [shortest](const CImageObject& line) { return Along(line) < shortest; });
    // Lines of more than two words squeezed shorter than their words or than their own
    // height are not text; a line of one or two words may be narrower than tall: a
    // single figure or letter in a narrow column.
    MoveLinesIf(lines, additional, [h](const CImageObject& line) {
        const int words = WordCount(line);
        // With h = 20, a line of five words is moved when it is shorter than 25 pixels, because 4
        // * 25 = 20 * 5. For an unknown height of -1 the first comparison cannot hold and just the
        // second one counts.
        return words > 2 && (Along(line) * 4 < h * words || Along(line) < Across(line));
    });
    // The tests below measure against the text height and mean nothing without it.
    if (h <= 0) {
        return;
    }
    MoveLinesIf(lines, additional, [h](const CImageObject& line) {
        // With h = 20, a line thicker than 60 is moved, and so is one thicker than 30 whose length
        // is under two thirds of its thickness.
        return Across(line) > 3 * h || (Across(line) > 3 * h / 2 && 3 * Along(line) < 2 * Across(line));
    });
    CImageObjectList fragments;
    // With h = 20 a fragment is shorter than 13 and thinner than 6, the thirds being cut to whole
    // pixels. It may be a dot or dash of real text, so its surroundings decide.
    MoveLinesIf(lines, fragments,
                [h](const CImageObject& line) { return Along(line) < 2 * h / 3 && Across(line) < h / 3; });
    // If nothing has been rejected so far, the fragments go back untested. The map holds just the
    // remaining lines, so fragments cannot vouch for one another.
    if (!additional.IsEmpty() && !fragments.IsEmpty()) {
        CRectangularArea all;
        CObjectsMap<CImageObject> map;
        for (CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
            all.Union(all, line->Rect());
            map.AddObject(line);
        }
        if (!all.IsEmpty()) {
            map.Build(all.ToRect());
            MoveLinesIf(fragments, additional,
                        [&](const CImageObject& fragment) { return !HasNearbyLine(h, fragment, map); });
        } else {
            // No proper line is left that a fragment could belong to, so the fragments are
            // rejected together.
            additional.AddListLast(fragments);
        }
    }
    // Fragments that were kept return at the end of the list, so the order of lines may differ
    // from before the call.
    lines.AddListLast(fragments);
}

// Fills the line list and the map that CTableAnalyzer works on. The map must not be built yet on
// entry. The additional list comes back empty, and anything the caller had in it is destroyed.
void PrepareTableLines(const CRectangularArea& table, CExtractedImageObjects& objects, CImageObjectList& lines,
                       CImageObjectList& additional, CObjectsMap<CImageObject>& linesMap) {
    const int resolution = objects.ExtractionResolution();
    OxObj::CArray<CImageObject*> words;
    CollectMeeting(objects.Objects(), table, words);
    CollectMeeting(objects.WhiteObjects(), table, words);
    OxObj::CArray<CImageObject*> anchors;
    for (CImageObjectList* list : {static_cast<CImageObjectList*>(&objects.BlackSeparators()),
                                   static_cast<CImageObjectList*>(&objects.DottedSeparators()),
                                   static_cast<CImageObjectList*>(&objects.GradientSeparators()),
                                   static_cast<CImageObjectList*>(&objects.WhiteSeparators())}) {
        CollectMeeting(*list, table, anchors);
    }
    // The edges of inverted zones act as anchors too. These objects belong to this local list,
    // while the anchor array just points at them, so the list must live until the lines are built.
    CImageObjectList frameAnchors;
    for (const CImageObject* zone = objects.InvertedZones().First(); zone != nullptr;
         zone = CImageObjectList::Next(zone)) {
        const CRectangularArea& r = zone->Rect();
        // Four strips one pixel thick, in the order left, top, right, bottom; the even indices are
        // therefore the vertical ones.
        const CRectangularArea sides[4] = {{r.left, r.top, r.left + 1, r.bottom},
                                           {r.left, r.top, r.right, r.top + 1},
                                           {r.right - 1, r.top, r.right, r.bottom},
                                           {r.left, r.bottom - 1, r.right, r.bottom}};
        for (int side = 0; side < 4; side++) {
            auto* anchor = new CAnchorImageObject(sides[side]);
            if (side % 2 == 0) {
                anchor->SetFlags(ImageObjectVerticalFlag);
            }
            frameAnchors.AddLast(anchor);
        }
    }
    CollectMeeting(frameAnchors, table, anchors);
    if (TableConnections().buildTableLines != nullptr) {
        TableConnections().buildTableLines(resolution, lines, words, anchors);
    }
    // Joining comes before measuring and sifting: otherwise the short letter lines would enter the
    // mean height and could be thrown out before they are put together.
    JoinTurnedLetterLines(resolution, lines);
    const int h = GetMeanLineHeight(resolution, lines, table);
    SeparateUnusableLines(lines, additional, resolution, h);
    // The map is filled after this point, so it holds no pointers to the deleted lines.
    additional.DeleteAll();
    if (linesMap.IsBuilt()) {
        OX_INTERNAL_ERROR_AT("ObjectsMap", 92);
        return;
    }
    for (CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        linesMap.AddObject(line);
    }
    linesMap.Build(table.ToRect());
}

// Until the cache is enabled, Analyze computes its answer anew on each call.
void BeginTableStructureCache() { GetTableAnalyzerCache().Enable(); }

void EndTableStructureCache() { GetTableAnalyzerCache().Clear(); }

int GetTableStructureCacheSize() { return GetTableAnalyzerCache().GetEntryCount(); }

// Decides whether a rectangle is part of a drawn line rather than text beside it. Shrunk by t on
// its sides, it must lie within the split point, and explicit intervals must cover at least half
// of its length along the line.
bool LiesOnSplitLine(const CSplitPoint& point, int t, const CRectangularArea& rect) {
    CRectangularArea shrunk = rect;
    shrunk.Inflate(-t, -t);
    if (!point.BoundingRect.ContainsWithTolerance(shrunk, 0, 0)) {
        return false;
    }
    const bool alongX = point.IsHorizontal;
    const int start = alongX ? rect.left : rect.top;
    const int end = alongX ? rect.right : rect.bottom;
    const int needed = static_cast<int>(OxObj::rational(end - start, 2));
    int covered = 0;
    for (const CSplitInterval& interval : point.Intervals) {
        if ((interval.flags & SPK_Explicit) == 0) {
            continue;
        }
        // Intervals are clipped to the rectangle. For one from 100 to 140, needing 20, the
        // intervals 90 to 110 and 125 to 200 add 10 and 15, and 25 is enough.
        const int from = std::max(start, alongX ? int(interval.rect.left) : int(interval.rect.top));
        const int to = std::min(end, alongX ? int(interval.rect.right) : int(interval.rect.bottom));
        covered += std::max(0, to - from);
    }
    return covered >= needed;
}

// Requires at least one line or border in both directions, since absent borders pass the line test
// and a structure without lines would otherwise count as ruled.
bool IsFullyRuled(const CTableStructure& structure) {
    const bool hasRows =
            structure.GetTopBorder() || structure.GetBottomBorder() || !structure.GetHorzSplitLines().IsEmpty();
    const bool hasColumns =
            structure.GetLeftBorder() || structure.GetRightBorder() || !structure.GetVertSplitLines().IsEmpty();
    if (!hasRows || !hasColumns) {
        return false;
    }
    for (const CSplitLine* border : {structure.GetLeftBorder(), structure.GetTopBorder(), structure.GetRightBorder(),
                                     structure.GetBottomBorder()}) {
        if (!IsRuledLine(border)) {
            return false;
        }
    }
    for (const CSplitLineArray* lines : {&structure.GetHorzSplitLines(), &structure.GetVertSplitLines()}) {
        for (const CSplitLine* line : *lines) {
            if (!IsRuledLine(line)) {
                return false;
            }
        }
    }
    return true;
}

// Expects the lines to be prepared already. For an empty table the text height stays at -1, which
// later sends Compute straight to the fallback.
CTableAnalyzer::CTableAnalyzer(const CRectangularArea& tableRect, CExtractedImageObjects& objectsIn, bool modeFlagIn,
                               CImageObjectList& linesIn, CImageObjectList& additionalIn,
                               const CObjectsMap<CImageObject>& linesMapIn)
    : table(tableRect), objects(objectsIn), lines(linesIn), additional(additionalIn), linesMap(linesMapIn),
      resolution(objectsIn.ExtractionResolution()), modeFlag(modeFlagIn), textHeight(-1) {
    if (table.IsEmpty()) {
        OX_INTERNAL_ERROR();
        return;
    }
    textHeight = GetMeanLineHeight(resolution, lines, table);
    if (textHeight > 0 && TableConnections().extractWhiteSeparators != nullptr) {
        OxObj::CArray<CImageObject*> textLines;
        CollectMeeting(lines, table, textLines);
        OxObj::QuickSort(textLines.Ptr(), textLines.Size(),
                         [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
        // Vertical separators that cross the table are passed as obstacles to the search for white
        // gaps between the text lines.
        OxObj::CArray<CImageObject*> obstacles;
        for (CImageObjectList* list : {static_cast<CImageObjectList*>(&objects.BlackSeparators()),
                                       static_cast<CImageObjectList*>(&objects.DottedSeparators()),
                                       static_cast<CImageObjectList*>(&objects.GradientSeparators())}) {
            for (CImageObject* object = list->First(); object != nullptr; object = CImageObjectList::Next(object)) {
                if (object->IsVertical() && object->Intersects(table)) {
                    obstacles.Add(object);
                }
            }
        }
        TableConnections().extractWhiteSeparators(textLines, obstacles, resolution, textHeight, whiteSeparators);
    }
    CollectMeeting(objects.BlackSeparators(), table, separators);
    CollectMeeting(objects.DottedSeparators(), table, separators);
    CollectMeeting(objects.GradientSeparators(), table, separators);
    // White separators come from the search above, not from the white ones stored with the page
    // objects. The array points into that member list, which must stay unchanged while it is in
    // use.
    CollectMeeting(whiteSeparators, table, separators);
}

bool CTableAnalyzer::IsBetterStructure(const CTableStructure& a, const CTableStructure& b) {
    return CTableStructureComparator().IsBetter(a, b);
}

// Looks up the table by its key before computing. A stored answer that was accepted early serves
// just those callers that allow early acceptance; a complete answer, or a stored null, serves
// both.
CTableStructurePtr CTableAnalyzer::Analyze(int generatorMask, bool fallback, bool earlyAcceptance) {
    CAnalysisCache& cache = GetTableAnalyzerCache();
    if (!cache.IsEnabled()) {
        return Compute(generatorMask, fallback, earlyAcceptance);
    }
    CTableStructureCacheEntry* entry = FindCacheEntry(objects.UniqueId(), table, generatorMask, fallback);
    if (entry != nullptr) {
        if (earlyAcceptance || !entry->structure || (entry->structure->Flags & TSF_AcceptedEarly) == 0) {
            return entry->structure;
        }
        // An early answer is not enough here: all generators run, and the answer replaces it.
        CTableStructurePtr structure = Compute(generatorMask, fallback, earlyAcceptance);
        // The entry is looked up afresh instead of trusting a pointer held across the whole
        // computation.
        entry = FindCacheEntry(objects.UniqueId(), table, generatorMask, fallback);
        if (entry == nullptr) {
            OX_INTERNAL_ERROR();
            return structure;
        }
        entry->structure = structure;
        return structure;
    }
    CTableStructurePtr structure = Compute(generatorMask, fallback, earlyAcceptance);
    auto* added = new CTableStructureCacheEntry;
    added->objectsId = objects.UniqueId();
    added->rect = table;
    added->mask = generatorMask;
    added->fallback = fallback;
    added->structure = structure;
    cache.Add(added);
    return structure;
}

// The answer when no structure can be proposed: null, or one cell over the whole table if the
// caller asked for it. Minimum quality puts it at the bottom of the scale.
CTableStructurePtr CTableAnalyzer::Fallback(bool fallback) const {
    if (!fallback) {
        return CTableStructurePtr();
    }
    // Without a measured height, 6 points stand in for it, which is 25 pixels at 300 dots per
    // inch.
    const int h = textHeight == -1 ? PointsToPixels(6, resolution) : textHeight;
    CTableStructurePtr structure = MakeSingleCellStructure(table, lines, additional, h);
    if (!structure) {
        OX_INTERNAL_ERROR();
        return structure;
    }
    structure->TotalQuality = CQuality::Minimum;
    return structure;
}

// Lets an object stick out of the table a little. The excess of both sides is added up: at 300
// dots per inch and a text height of 40 the limit is 26, so 10 above and 16 below still fit, but
// 10 and 17 do not.
bool CTableAnalyzer::FitsTable(const CImageObject& object) const {
    if (table.ContainsWithTolerance(object, 0, 0)) {
        return true;
    }
    const int t = std::min(textHeight, PointsToPixels(6, resolution) + 1);
    const int outsideHeight = object.Height() - CRectangularArea::IntersectionOf(object, table).Height();
    const int outsideWidth = object.Width() - CRectangularArea::IntersectionOf(object, table).Width();
    return outsideHeight <= t && outsideWidth <= t;
}

// Finds stretches of rows or columns that are filled with dark objects. Candidates are projected
// on one axis, sorted, merged across small gaps and then checked for how densely they fill the
// area. Needs a positive text height.
void CTableAnalyzer::FindFilledBands(const CRectangularArea& area, bool rows, CTableBandArray& bands) {
    bands.SetSize(0);
    if (!objects.IsObjectsMapBuilt()) {
        objects.BuildObjectsMap();
    }
    OxObj::CArray<CImageObject*> found;
    objects.FindObjectsInRect(table, found);
    for (const CImageObject* object : found) {
        const auto* simple = dynamic_cast<const CSimpleImageObject*>(object);
        if (simple == nullptr || simple->GetLetterQuality() > filledObjectClassQuality ||
            !(simple->Statistics().horizontalRuns > filledObjectElongation * object->Height() ||
              simple->Statistics().verticalRuns > filledObjectElongation * object->Width()) ||
            !FitsTable(*object)) {
            continue;
        }
        bands.Add(rows ? CTableBand{object->top, object->bottom} : CTableBand{object->left, object->right});
    }
    OxObj::QuickSort(bands.Ptr(), bands.Size(), [](const CTableBand& a, const CTableBand& b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    // Going backwards keeps the indices still to be visited valid after a deletion. With a text
    // height of 30, bands up to 20 pixels apart are merged.
    for (int i = bands.Size() - 1; i > 0; i--) {
        if (bands[i].start <= bands[i - 1].end + 2 * textHeight / 3) {
            bands[i - 1].end = std::max(bands[i - 1].end, bands[i].end);
            bands.DeleteAt(i);
        }
    }
    for (int i = bands.Size() - 1; i >= 0; i--) {
        const CRectangularArea band = rows ? CRectangularArea(area.left, bands[i].start, area.right, bands[i].end)
                                           : CRectangularArea(bands[i].start, area.top, bands[i].end, area.bottom);
        OxObj::CArray<CImageObject*> inside;
        objects.FindObjectsInRect(band, inside);
        std::int64_t covered = 0;
        std::int64_t dark = 0;
        for (const CImageObject* object : inside) {
            const int overlap = object->GetIntersectionArea(band);
            covered += overlap;
            if (GetClassQuality(*object) < filledObjectClassQuality) {
                dark += overlap;
            }
        }
        const std::int64_t area64 = band.Area();
        // More than 15/16 of the band must be covered by objects and more than 3/4 by those of low
        // class quality. For an area of 1600 that means above 1500 and above 1200. The 64-bit sums
        // leave room for the factors.
        if (!(16 * covered > 15 * area64 && 4 * dark > 3 * area64)) {
            bands.DeleteAt(i);
        }
    }
}

// Runs the whole search for one table. Both sets of split points are extracted once and shared by
// the generators, and best carries over from one generator to the next.
CTableStructurePtr CTableAnalyzer::Compute(int generatorMask, bool fallback, bool earlyAcceptance) {
    if (textHeight <= 0) {
        return Fallback(fallback);
    }
    CRectangularArea objectsRect;
    for (const CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        if (line->Intersects(table)) {
            objectsRect.Union(objectsRect, line->Rect());
        }
    }
    for (const CImageObject* separator : separators) {
        // White separators are gaps, not content, so they must not widen the rectangle in which
        // split points are sought.
        if (separator->Kind() != IOK_WhiteSeparator) {
            objectsRect.Union(objectsRect, separator->Rect());
        }
    }
    objectsRect = CRectangularArea::IntersectionOf(objectsRect, table);
    if (objectsRect.IsEmpty()) {
        return Fallback(fallback);
    }
    CTableBandArray rowBands;
    CTableBandArray columnBands;
    if (modeFlag) {
        FindFilledBands(objectsRect, true, rowBands);
        FindFilledBands(objectsRect, false, columnBands);
    }
    const bool explicitOnly = generatorMask == static_cast<int>(TableStructureKind::ExplicitSeparators);
    CSplitPointArray horz;
    CHorzTableSplitPointExtractor(objectsRect, objects, linesMap, separators, resolution, textHeight)
            .Extract(explicitOnly, horz);
    // A split point that spans a whole filled band is the fill itself and not a boundary between
    // rows, so it is removed. A band from 100 to 140 gives the zone 102 to 138; bands of up to
    // four pixels leave an empty zone and remove nothing.
    for (int i = horz.Size() - 1; i >= 0; i--) {
        for (const CTableBand& band : rowBands) {
            const CRectangularArea zone(table.left - 1, band.start + 2, table.right + 1, band.end - 2);
            if (!zone.IsEmpty() && horz[i]->BoundingRect.ContainsWithTolerance(zone, 0, 0)) {
                horz.DeleteAt(i);
                break;
            }
        }
    }
    CSplitPointArray vert;
    CVertTableSplitPointExtractor(objectsRect, objects, lines, separators, resolution, textHeight)
            .Extract(explicitOnly, vert);
    for (int i = vert.Size() - 1; i >= 0; i--) {
        for (const CTableBand& band : columnBands) {
            const CRectangularArea zone(band.start + 2, table.top - 1, band.end - 2, table.bottom + 1);
            if (!zone.IsEmpty() && vert[i]->BoundingRect.ContainsWithTolerance(zone, 0, 0)) {
                vert.DeleteAt(i);
                break;
            }
        }
    }

    CTableStructurePtr best;
    const auto run = [&](CTableStructureGenerator&& generator) {
        CTableStructureArray proposed;
        generator.Generate(horz, vert, proposed);
        RateStructures(proposed, best);
    };
    const auto wanted = [generatorMask](TableStructureKind kind) {
        return (generatorMask & static_cast<int>(kind)) != 0;
    };
    if (wanted(TableStructureKind::ExplicitSeparators)) {
        run(CExplicitSeparatorsTableStructureGenerator(objectsRect, objects, rowBands, columnBands, lines, additional,
                                                       textHeight));
        // This check sits right after the ruled generator, so that acceptance saves the other
        // generators. The flag tells Analyze that the answer did not compete with them.
        if (earlyAcceptance && best && (best->Flags & TSF_FullyRuled) != 0 && (best->Flags & TSF_SingleRowCells) != 0 &&
            best->TotalQuality > CQuality::Level(earlyAcceptanceQuality) && !best->HasMergedCells() &&
            best->GetHorzSplitLines().Size() > earlyAcceptanceRowLines &&
            best->GetVertSplitLines().Size() > earlyAcceptanceColumnLines) {
            best->Flags |= TSF_AcceptedEarly;
            return best;
        }
    }
    if (wanted(TableStructureKind::SingleLine)) {
        run(CSingleLineTableStructureGenerator(objectsRect, objects, rowBands, columnBands, lines, additional,
                                               textHeight));
    }
    if (wanted(TableStructureKind::DigitBody)) {
        run(CDigitBodyTableStructureGenerator(objectsRect, objects, rowBands, columnBands, lines, additional,
                                              textHeight));
    }
    if (wanted(TableStructureKind::General)) {
        run(CGeneralTableStructureGenerator(objectsRect, objects, rowBands, columnBands, lines, additional,
                                            textHeight));
    }
    return best ? best : Fallback(fallback);
}

// Gives the proposed structures their text, sets their flags anew, drops those that break the rule
// of their kind and keeps the best. An earlier best stays unless a new one is found better.
void CTableAnalyzer::RateStructures(CTableStructureArray& structures, CTableStructurePtr& best) {
    for (const CTableStructurePtr& structure : structures) {
        CTableStructure& s = *structure;
        // Text comes first because AssignToRows marks the frame and body rectangles stale, and the
        // check for single-row cells below reads the body rectangle.
        AssignText(s);
        s.Flags &= ~(TSF_FullyRuled | TSF_SingleRowCells);
        if (IsFullyRuled(s)) {
            s.Flags |= TSF_FullyRuled;
        }
        if (HasSingleRowCells(s)) {
            s.Flags |= TSF_SingleRowCells;
        }
        // A ruled proposal must be ruled throughout, a single-line one must have one row of text
        // per body cell, and a two-column one must have exactly one vertical split line.
        if ((s.GetKind() == TableStructureKind::ExplicitSeparators && (s.Flags & TSF_FullyRuled) == 0) ||
            (s.GetKind() == TableStructureKind::SingleLine && (s.Flags & TSF_SingleRowCells) == 0) ||
            (s.GetKind() == TableStructureKind::TwoTextColumns && s.GetVertSplitLines().Size() != 1)) {
            continue;
        }
        const auto rate = TableConnections().rateStructure;
        // Without a connected rating function the survivors get the same maximum quality, and the
        // comparator has to decide by other means.
        s.TotalQuality = rate != nullptr ? rate(s, modeFlag) : CQuality(CQuality::Maximum);
        s.CachedBodyRect();
        if (!best || IsBetterStructure(s, *best)) {
            best = structure;
        }
    }
}

// Row is the index of the last horizontal line at or above the rectangle's top, or -1 when there
// is none, in which case the top border is tried first. The bottom border is tried once the lines
// run out.
bool CTableAnalyzer::IsOnRowLine(const CTableStructure& structure, int row, const CRectangularArea& rect) const {
    // The tolerance grows with the text: 0 below a height of 8, 1 below 16 and 2 from there on.
    const int t = std::min(2, textHeight / 8);
    if (row == -1) {
        if (structure.GetTopBorder() != nullptr && LiesOnSplitLine(*structure.GetTopBorder()->Point, t, rect)) {
            return true;
        }
        row = 0;
    }
    const CSplitLineArray& lines = structure.GetHorzSplitLines();
    for (int i = row; i < lines.Size(); i++) {
        // Lines are sorted, so the first one beyond the top ends the search. With t = 2 and a top
        // of 100, a line at 102 is still tested and one at 103 is not.
        if (lines[i]->Position() - t > rect.top) {
            return false;
        }
        if (LiesOnSplitLine(*lines[i]->Point, t, rect)) {
            return true;
        }
    }
    return structure.GetBottomBorder() != nullptr && LiesOnSplitLine(*structure.GetBottomBorder()->Point, t, rect);
}

// The counterpart of IsOnRowLine for columns: the same walk over the vertical lines, with the left
// and right borders in place of top and bottom.
bool CTableAnalyzer::IsOnColumnLine(const CTableStructure& structure, int column, const CRectangularArea& rect) const {
    const int t = std::min(2, textHeight / 8);
    if (column == -1) {
        if (structure.GetLeftBorder() != nullptr && LiesOnSplitLine(*structure.GetLeftBorder()->Point, t, rect)) {
            return true;
        }
        column = 0;
    }
    const CSplitLineArray& lines = structure.GetVertSplitLines();
    for (int i = column; i < lines.Size(); i++) {
        if (lines[i]->Position() - t > rect.left) {
            return false;
        }
        if (LiesOnSplitLine(*lines[i]->Point, t, rect)) {
            return true;
        }
    }
    return structure.GetRightBorder() != nullptr && LiesOnSplitLine(*structure.GetRightBorder()->Point, t, rect);
}

namespace {

// Offers the rectangle to a list of cells sorted by left.
void OfferToCells(const OxObj::CArray<CTableCell*>& cells, const CRectangularArea& rect, const CImageObject* object,
                  int limit) {
    if (cells.IsEmpty()) {
        return;
    }
    int low = 0;
    int high = cells.Size();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (cells[middle]->left <= rect.left) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // Starts at the last cell whose left edge is at or before the rectangle's, or at the first
    // cell if there is none.
    const int first = std::max(0, low - 1);
    for (int i = first; i < cells.Size(); i++) {
        CTableCell* cell = cells[i];
        // The starting cell is exempt, since it may end before the rectangle begins while the next
        // one still overlaps it. After that, the first cell without horizontal overlap ends the
        // walk.
        if (i > first && !(cell->left < rect.right && rect.left < cell->right)) {
            break;
        }
        // A cell takes the rectangle if it holds it whole or holds more than half of the limit.
        // For a limit of 400 the shared area must exceed 200. Without an object just containment
        // counts.
        if (cell->ContainsWithTolerance(rect, 0, 0) ||
            (object != nullptr &&
             2 * object->GetIntersectionArea(static_cast<const CRectangularArea&>(*cell)) > limit)) {
            cell->ContentRect.Union(cell->ContentRect, rect);
        }
    }
}

} // namespace

// Offers the rectangle to the cells its rows can reach instead of to the whole table. Needs at
// least one horizontal line. For lines at 50, 100, 150 and a rectangle from 90 to 110, row is 0,
// and the cells after the lines at 50 and 100 are offered it.
void CTableAnalyzer::AssignToRows(CTableStructure& structure, int row, const CRectangularArea& rect,
                                  const CImageObject* object, int limit) {
    const CSplitLineArray& lines = structure.GetHorzSplitLines();
    if (lines.IsEmpty()) {
        OX_INTERNAL_ERROR();
        return;
    }
    structure.FrameRectValid = false;
    structure.BodyRectValid = false;
    if (row == -1) {
        OfferToCells(lines[0]->CellsBefore, rect, object, limit);
        row = 0;
    }
    OfferToCells(lines[row]->CellsCrossing, rect, object, limit);
    for (int i = row; i < lines.Size() && lines[i]->Position() <= rect.bottom; i++) {
        OfferToCells(lines[i]->CellsAfter, rect, object, limit);
    }
}

// Grows the content rectangles of the cells by the word objects in the table. Specks and pieces of
// the split lines themselves are left out, so that drawn rules do not pass for text.
void CTableAnalyzer::AssignText(CTableStructure& structure) {
    structure.FrameRectValid = false;
    if (!objects.IsObjectsMapBuilt()) {
        objects.BuildObjectsMap();
    }
    OxObj::CArray<CImageObject*> found;
    objects.FindObjectsInRect(table, found);
    const CRectangularArea& tableRect = table;
    for (const CImageObject* object : found) {
        const CRectangularArea& r = object->Rect();
        // With a text height of 24, an object is a speck when it is narrower than 6 and lower than
        // 16; both must hold, so a thin upright letter is kept.
        if (!r.Intersects(tableRect) || (r.Width() * 4 < textHeight && r.Height() * 3 < 2 * textHeight) ||
            AsWordObject(object) == nullptr) {
            continue;
        }
        const int row = FindLastLineAtOrBefore(structure.GetHorzSplitLines(), r.top);
        const int column = FindLastLineAtOrBefore(structure.GetVertSplitLines(), r.left);
        if (IsOnRowLine(structure, row, r) || IsOnColumnLine(structure, column, r)) {
            continue;
        }
        // An object larger than the table is measured by the table's area, as no cell could hold
        // half of it otherwise.
        const int limit = std::min(object->GetArea(), tableRect.Area());
        if (!structure.GetHorzSplitLines().IsEmpty()) {
            AssignToRows(structure, row, r, object, limit);
            continue;
        }
        // Without horizontal lines there are no cell lists to search by row, so the cells are
        // tested one after another.
        CTableCellsStructure& cells = structure.GetCells();
        for (CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
            if (cell->ContainsWithTolerance(r, 0, 0) ||
                2 * object->GetIntersectionArea(static_cast<const CRectangularArea&>(*cell)) > limit) {
                cell->ContentRect.Union(cell->ContentRect, r);
            }
        }
    }
}

// Checks that no cell inside the body holds two lines of text one above the other. Cells outside
// the body are not judged, and a cell without plausible lines passes.
bool CTableAnalyzer::HasSingleRowCells(CTableStructure& structure) const {
    const CRectangularArea body = structure.CachedBodyRect();
    const CTableCellsStructure& cells = structure.GetCells();
    for (const CTableCell* cell = cells.GetFirstCell(); cell != nullptr; cell = cells.GetNextCell(cell)) {
        if (!body.ContainsWithTolerance(*cell, 0, 0)) {
            continue;
        }
        OxObj::CArray<CRectangularArea> rects;
        for (const CImageObject* object : cell->Objects) {
            if (IsPlausibleTableLine(*object, textHeight) &&
                cell->ContainsWithTolerance(GetLineReferenceBand(*object), 0, 0)) {
                rects.Add(object->Rect());
            }
        }
        // Sorting by top lets the united rectangle grow without gaps. Taken in the order 10 to 20,
        // 40 to 50, 15 to 45, the second would look like a new row although the third bridges
        // them.
        OxObj::QuickSort(rects.Ptr(), rects.Size(),
                         [](const CRectangularArea& a, const CRectangularArea& b) { return a.top < b.top; });
        CRectangularArea united;
        for (const CRectangularArea& rect : rects) {
            // Rectangles from 10 to 30 and 25 to 45 overlap in height and count as one row; a
            // third that starts at 45 merely touches them and makes a second row.
            if (!united.IsEmpty() && !(united.top < rect.bottom && rect.top < united.bottom)) {
                return false;
            }
            united.Union(united, rect);
        }
    }
    return true;
}
