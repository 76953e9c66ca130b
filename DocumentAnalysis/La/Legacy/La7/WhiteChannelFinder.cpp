/*
 * Finds tall white channels between the text lines of a block, the candidates for column gaps. The
 * constructor builds its own lines from clones of the block's objects and moves them to an origin
 * at 0, 0. FindWhiteChannels sweeps the page columns, lets CRunLabeller connect the white runs
 * into components, joins components that follow each other, and turns the result from the
 * transposed frame back into the page frame. Filters for size, nesting, shape and text at the
 * sides then delete weak channels, and the rest is shifted back to page coordinates. The order
 * matters, since the filters expect the page frame with the shifted origin.
 */
#include "Legacy/La7/WhiteChannelFinder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/GlobalContextScope.h"
#include "Legacy/La7/La7LineBuilder.h"

namespace LA7 {

namespace {

using OxObj::rational;

constexpr std::uint32_t ChainBit = 0x80;
constexpr std::uint32_t UnfinishedBit = 0x8000;
constexpr std::uint32_t WordMask = 0x1200;
constexpr std::uint32_t LineMask = 0x2400;
constexpr std::uint32_t HorizontalRuleBit = 0x4;
constexpr std::uint32_t AllSeparatorKinds = 0x3000003c;
constexpr std::uint32_t SuppliedBit = 0x40000000;
// The lines that count as text beside a channel.
constexpr std::uint32_t SideTextMask = 0x400 | 0x2000 | 0x4000 | 0x400000;

COldImageObject& Old(CImageObject* object) { return *static_cast<COldImageObject*>(object); }
const COldImageObject& Old(const CImageObject* object) { return *static_cast<const COldImageObject*>(object); }

void Shift(CImageObject& o, int dx, int dy) {
    o.SetRect(CRectangularArea(o.left + dx, o.top + dy, o.right + dx, o.bottom + dy));
}

rational Max(const rational& a, const rational& b) { return a < b ? b : a; }

// A white run of one column in the transposed frame: rows [start, end).
struct CRun {
    int start;
    int end;
};

// One connected white area while the columns are scanned, in the transposed frame:
// left and right are page rows, top and bottom page columns.
struct CComponent {
    // Index of the component this one was merged into; -1 marks a root.
    int parent = -1;
    // Cleared once the counts have been absorbed by a root, so that they are neither absorbed nor
    // output twice.
    bool live = true;
    bool started = false;
    CRectangularArea rect;
    CComponentStatistics statistics;
};

// A labelled run of the latest column, kept for comparison with the runs of the next one.
struct CEntry {
    int start;
    int end;
    int component;
};

// Connects white runs column by column. Columns must arrive in ascending order and the runs of
// each in ascending rows, because just the previous column is remembered and both run lists are
// walked in step.
class CRunLabeller {
public:
    explicit CRunLabeller(int tolerance) : tolerance(tolerance) {}

    void LabelColumn(int x, const std::vector<CRun>& runs);
    std::vector<CComponent>& Components() { return components; }

private:
    int tolerance;
    std::vector<CComponent> components;
    std::vector<CEntry> previous;
    std::vector<int> mergedThisColumn;

    int Root(int c) const {
        while (components[c].parent >= 0) {
            c = components[c].parent;
        }
        return c;
    }
    // Hands out an index and not a reference, because growing the vector moves the components.
    int NewComponent() {
        components.emplace_back();
        return static_cast<int>(components.size()) - 1;
    }
    void AddRun(int c, int x, const CRun& run, int overlap);
    void Absorb(int root, int absorbed);
};

void CRunLabeller::AddRun(int c, int x, const CRun& run, int overlap) {
    CComponent& component = components[c];
    if (!component.started) {
        component.rect = CRectangularArea(run.start, x, run.end, x + 1);
        component.started = true;
    } else {
        component.rect.left = static_cast<std::int16_t>(std::min<int>(component.rect.left, run.start));
        component.rect.right = static_cast<std::int16_t>(std::max<int>(component.rect.right, run.end));
        component.rect.bottom = static_cast<std::int16_t>(x + 1);
    }
    CComponentStatistics& s = component.statistics;
    s.blackPixels += run.end - run.start;
    s.horizontalRuns += 1;
    // Counts the rows where white begins anew: a run of 40 rows that shares 30 with the previous
    // column adds 10.
    s.verticalRuns += (run.end - run.start) - overlap;
    s.maximum = static_cast<std::int16_t>(std::max(static_cast<int>(s.maximum), run.end - run.start));
}

void CRunLabeller::Absorb(int root, int absorbed) {
    CComponent& into = components[root];
    CComponent& from = components[absorbed];
    into.rect = CRectangularArea::UnionOf(into.rect, from.rect);
    into.statistics.Merge(from.statistics);
    from.live = false;
}

void CRunLabeller::LabelColumn(int x, const std::vector<CRun>& runs) {
    std::vector<CEntry> current;
    mergedThisColumn.clear();
    size_t p = 0;
    for (const CRun& run : runs) {
        // A previous run that ends above this one also ends above all later runs, so p need not go
        // back. The scan below uses its own index, because one previous run may touch several new
        // ones.
        while (p < previous.size() && previous[p].end < run.start) {
            p++;
        }
        int component = -1;
        int overlap = 0;
        for (size_t q = p; q < previous.size() && previous[q].start <= run.end; q++) {
            const CEntry& entry = previous[q];
            // Both ends must stay within the tolerance, so a channel whose extent jumps starts a
            // new component. With a tolerance of 20, run 110-315 continues 100-300, but 100-330
            // does not. JoinStackedComponents later bridges such jumps.
            if (!(std::abs(entry.end - run.end) < tolerance && std::abs(entry.start - run.start) < tolerance)) {
                continue;
            }
            if (component < 0) {
                component = entry.component;
                overlap = std::min(run.end, entry.end) - std::max(run.start, entry.start);
                continue;
            }
            overlap += std::min(run.end, entry.end) - entry.start;
            const int r = Root(component);
            const int r2 = Root(entry.component);
            // Here a second previous run continues into the same run. Different roots are linked,
            // with the counts moved later; equal roots mean the area met itself again, which
            // fourthCount records.
            if (r2 != r) {
                components[r2].parent = r;
                mergedThisColumn.push_back(r2);
            } else {
                components[r].statistics.fourthCount++;
            }
        }
        if (component < 0) {
            component = NewComponent();
            overlap = 0;
        }
        AddRun(component, x, run, overlap);
        current.push_back({run.start, run.end, component});
    }
    // Absorption waits for the end of the column, because a later run may still have been added to
    // a component that an earlier run had linked. The entries are redirected to their roots first,
    // so the next column does not add to an absorbed component.
    if (!mergedThisColumn.empty()) {
        for (CEntry& entry : current) {
            entry.component = Root(entry.component);
        }
        std::vector<std::pair<int, int>> absorptions;
        for (const int c : mergedThisColumn) {
            // The root is looked up after all links are made, so each absorbed component goes
            // straight to its final root and the order of absorption does not matter.
            absorptions.emplace_back(Root(c), c);
        }
        for (const auto& [root, absorbed] : absorptions) {
            if (components[absorbed].live) {
                Absorb(root, absorbed);
            }
        }
    }
    previous.swap(current);
}

// The lines covering a column, ordered by top (a new line after equal tops).
void InsertByTop(std::vector<const CImageObject*>& active, const CImageObject* line) {
    auto at = std::upper_bound(active.begin(), active.end(), line,
                               [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; });
    active.insert(at, line);
}

} // namespace

CWhiteChannelFinder::CWhiteChannelFinder(const CRXYCBlock& block, int mode)
    : ch(block.charHeight), lg(block.lineGap), wg(block.wordGap), mode(mode) {
    BuildLines(block);
}

void CWhiteChannelFinder::BuildLines(const CRXYCBlock& block) {
    // Works on clones, so the line builder and the deletions below leave the block's objects
    // alone.
    CloneObjectsOfClass(block.objects, lines, ChainBit | UnfinishedBit);
    CLineBuilderParameters params;
    params.lineReach = ScaleByResolution(1, 4);
    params.alignmentRatio = rational(6, 10);
    params.lineAlignmentRatio = rational(5, 10);
    params.markReachFactor = rational(3, 4);
    int limit = std::max({params.wordGapLimit, Pitch() / 2, 3 * ch / 5, 7 * wg / 8, lg});
    // The ratio is at least one half. With limit 21 and ch 20 it is 21/21 = 1 for a leaf and 63/84
    // = 3/4 otherwise. The + 1 keeps the denominator positive for a character height of 0.
    rational ratio = mode == WhiteChannelsOfLeaf ? Max(rational(1, 2), rational(limit, ch + 1))
                                                 : Max(rational(1, 2), rational(3 * limit, 4 * (ch + 1)));
    // A regular column tolerates gaps half as large again, so its words join into lines more
    // readily: limit 21 becomes 31 and ratio 1 becomes 3/2.
    if (block.IsRegularColumn()) {
        limit = 3 * limit / 2;
        ratio = rational(static_cast<std::int64_t>(ratio.numerator) * 3,
                         static_cast<std::int64_t>(ratio.denominator) * 2);
    }
    params.wordGapLimit = limit;
    params.wordGapRatio = ratio;
    const CImageObjectList noRules;
    CLineBuilder(lines, block.separators, noRules, params).Build();

    CImageObject* o = lines.First();
    while (o != nullptr) {
        CImageObject* following = CImageObjectList::Next(o);
        const CImageObjectClassBits bits = Old(o).ClassBits();
        // Drops specks and tall blobs. With ch 30 an object needs a longer side of 15 and, unless
        // unfinished, a height of 10. One 150 high and 200 wide exceeds 120 in height and is less
        // than twice as wide as high, so it stays only as a line.
        const bool keep = bits.HasAny(WordMask | UnfinishedBit) && o->MaxSide() >= ch / 2 &&
                          (bits.HasAny(UnfinishedBit) || o->Height() >= ch / 3) &&
                          (bits.HasAny(LineMask) || o->Height() <= 4 * ch || o->Width() >= 2 * o->Height());
        if (!keep) {
            delete o;
        }
        o = following;
    }
    if (mode == WhiteChannelsOfLeaf) {
        // Horizontal rules stand in the way of channels like text does.
        const int shortening = ch / 2;
        for (const CImageObject* s = block.separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
            if (!Old(s).ClassBits().HasAny(HorizontalRuleBit)) {
                continue;
            }
            COldImageObject* obstacle = new COldImageObject(s->Rect());
            obstacle->ClassBitsForUpdate() = Old(s).ClassBits();
            obstacle->SetStatistics(Old(s).Statistics());
            const int newLeft = obstacle->left + shortening;
            // A rule shorter than the two shortenings would turn inside out; it shrinks to zero
            // width instead.
            const int newRight = std::max(newLeft, obstacle->right - shortening);
            obstacle->SetRect(
                    CRectangularArea(newLeft, obstacle->top, newRight, std::max(obstacle->top, obstacle->bottom)));
            lines.AddLast(obstacle);
        }
    }
    // Taken after the rules are added, so they lie inside the scanned area too. The sweep starts
    // at column 0 and row 0, and FindWhiteChannels adds the origin back at the end.
    origin = BoundingRectOfClass(lines, AllClassBits);
    for (CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        Shift(*line, -origin.left, -origin.top);
    }
}

void CWhiteChannelFinder::LabelWhiteRuns(CImageObjectList& output) {
    std::vector<const CImageObject*> byLeft;
    for (const CImageObject* line = lines.First(); line != nullptr; line = CImageObjectList::Next(line)) {
        byLeft.push_back(line);
    }
    std::stable_sort(byLeft.begin(), byLeft.end(),
                     [](const CImageObject* a, const CImageObject* b) { return a->left < b->left; });
    const int w = Width();
    const int h = Height();
    const int leastRun = LeastRun();
    CRunLabeller labeller(ch);
    std::vector<const CImageObject*> active;
    // Before any line is active the whole height is white.
    std::vector<CRun> runs{{0, h}};
    size_t next = 0;
    for (int x = 0; x < w; x++) {
        bool changed = false;
        int smallestRight = active.empty() ? x : active.front()->right;
        for (const CImageObject* line : active) {
            smallestRight = std::min<int>(smallestRight, line->right);
        }
        if (!active.empty() && smallestRight < x) {
            std::erase_if(active, [x](const CImageObject* line) { return line->right < x; });
            changed = true;
        }
        while (next < byLeft.size() && byLeft[next]->left <= x) {
            InsertByTop(active, byLeft[next++]);
            changed = true;
        }
        // The runs depend on the active lines alone, so they are rebuilt when that set changes and
        // reused for the columns between.
        if (changed) {
            runs.clear();
            // Works because the active lines are ordered by top. With a height of 500, a least run
            // of 50 and lines at rows 100-120 and 200-220, the runs are 0-100, 120-200 and
            // 220-500. The maximum below keeps a short line beside a taller one from pulling the
            // bottom back up.
            int lowestBottom = 0;
            for (const CImageObject* line : active) {
                if (line->top - lowestBottom > leastRun) {
                    runs.push_back({lowestBottom, line->top});
                }
                lowestBottom = std::max<int>(lowestBottom, line->bottom);
            }
            if (h - lowestBottom > leastRun) {
                runs.push_back({lowestBottom, h});
            }
        }
        labeller.LabelColumn(x, runs);
    }
    for (const CComponent& component : labeller.Components()) {
        if (!component.live || !component.started) {
            continue;
        }
        COldImageObject* channel = new COldImageObject(component.rect);
        channel->SetStatistics(component.statistics);
        output.AddLast(channel);
    }
    // TextSidesFilter walks the lines downwards with a cursor, and the obstacles were appended at
    // the end of the list.
    SortObjectsByTopLeft(lines);
}

// Still in the transposed frame, a touches b when b begins in the page column where a ends. The
// joined channel covers the columns of both and the rows they share: rows 100-400 over columns
// 50-60 and rows 120-380 over columns 60-70 give rows 120-380 over columns 50-70. Here b is
// covered and deleted, while the taller a stays as a channel of its own.
void CWhiteChannelFinder::JoinStackedComponents(CImageObjectList& output) const {
    const int leastRun = LeastRun();
    for (CImageObject* a = output.First(); a != nullptr; a = CImageObjectList::Next(a)) {
        CImageObject* b = CImageObjectList::Next(a);
        while (b != nullptr && b->top <= a->bottom) {
            CImageObject* following = CImageObjectList::Next(b);
            if (a->left + leastRun < b->right && b->left < a->right - leastRun && b->top == a->bottom) {
                COldImageObject* joined = new COldImageObject(
                        CRectangularArea(std::max(a->left, b->left), a->top, std::min(a->right, b->right), b->bottom));
                joined->ClassBitsForUpdate() = CImageObjectClassBits(WhiteChannelClass);
                // Placed after a, with the same top, the joined channel keeps the list ordered and
                // is visited later as a itself, so longer chains can grow.
                output.InsertAfter(a, joined);
                if (joined->left <= a->left && a->right <= joined->right) {
                    delete a;
                    a = joined;
                }
                if (joined->left <= b->left && b->right <= joined->right) {
                    // The joined channel stands somewhere before b, so b has a predecessor.
                    CImageObject* before = CImageObjectList::Prev(b);
                    delete b;
                    following = CImageObjectList::Next(before);
                }
            }
            b = following;
        }
    }
}

void CWhiteChannelFinder::SizeFilter(CImageObjectList& output) const {
    const int a = TestSessionParamsFlag() ? 4 * ch : wg;
    CImageObject* g = output.First();
    while (g != nullptr) {
        CImageObject* following = CImageObjectList::Next(g);
        if (g->Width() < a / 3 || g->Height() < LeastRun()) {
            delete g;
        }
        g = following;
    }
}

// When one channel lies within another that is more than twice as wide, the narrow one goes. The
// sides may stick out by 2 pixels and the ends by m, which is 40 for ch 20 and lg 10. A narrow
// channel that runs nearly the full height, up to m, survives.
void CWhiteChannelFinder::NestedFilter(CImageObjectList& output) const {
    const int m = 3 * ch / 2 + lg;
    const int h = Height();
    CImageObject* g = output.First();
    while (g != nullptr) {
        CImageObject* nextOuter = CImageObjectList::Next(g);
        bool deletedOuter = false;
        CImageObject* g2 = CImageObjectList::Next(g);
        while (g2 != nullptr && g2->top < g->bottom - m) {
            CImageObject* following = CImageObjectList::Next(g2);
            if (g->left - 2 <= g2->left && g2->right <= g->right + 2 && 2 * g2->Width() < g->Width()) {
                if (g->top - m <= g2->top && g2->bottom <= g->bottom + m && g2->Height() + m < h) {
                    if (nextOuter == g2) {
                        nextOuter = following;
                    }
                    delete g2;
                }
            } else if (g2->left - 2 <= g->left && g->right <= g2->right + 2 && 2 * g->Width() < g2->Width()) {
                if (g2->top - m <= g->top && g->bottom <= g2->bottom + m && g->Height() + m < h) {
                    // The successor is read before the deletion, as g's links are gone afterwards.
                    nextOuter = CImageObjectList::Next(g);
                    delete g;
                    deletedOuter = true;
                    break;
                }
            }
            g2 = following;
        }
        g = deletedOuter ? nextOuter : CImageObjectList::Next(g);
    }
}

void CWhiteChannelFinder::ShapeFilter(CImageObjectList& output) const {
    const int a = TestSessionParamsFlag() ? 3 * ch : wg;
    CImageObject* g = output.First();
    while (g != nullptr) {
        CImageObject* following = CImageObjectList::Next(g);
        // Channels at column 0 or at the full width border the text on one side only, so they are
        // margins. They are deleted here, after NestedFilter, and so have already been able to
        // remove channels nested in them. The area is computed in 64 bits.
        const bool badShape = 2 * g->Width() > g->Height() || g->left == 0 || g->right == Width() ||
                              g->Width() < a / 2 ||
                              static_cast<std::int64_t>(g->Width()) * g->Height() < 3LL * Pitch() * wg;
        if (badShape) {
            delete g;
        }
        g = following;
    }
}

void CWhiteChannelFinder::TextSidesFilter(CImageObjectList& output) const {
    const int k = Pitch();
    const CImageObject* cursor = lines.First();
    CImageObject* g = output.First();
    while (g != nullptr && cursor != nullptr) {
        CImageObject* following = CImageObjectList::Next(g);
        // The channels are ordered by top, so a line that ends above this one also ends above
        // those that follow, and the cursor can stay advanced.
        while (cursor != nullptr && cursor->bottom < g->top) {
            cursor = CImageObjectList::Next(cursor);
        }
        // With wg 16 and a channel 20 wide, a tall one looks min(36, 48) = 36 pixels to each side,
        // a shorter one max(20, 32) = 32.
        const int reach = g->Height() > 8 * k ? std::min(g->Width() + wg, 3 * wg) : std::max<int>(g->Width(), 2 * wg);
        std::int64_t leftSum = 0;
        std::int64_t rightSum = 0;
        for (const CImageObject* o = cursor; o != nullptr && o->top < g->bottom; o = CImageObjectList::Next(o)) {
            const CImageObjectClassBits bits = Old(o).ClassBits();
            const bool text = bits.HasAny(SideTextMask) || (bits.HasAll(SuppliedBit) && bits.HasAll(WordMask));
            if (!text || !(g->left - reach < o->right && o->left < g->right + reach && g->top + ch / 2 < o->bottom &&
                           o->top < g->bottom - ch / 2)) {
                continue;
            }
            ((o->left + o->right) / 2 < (g->left + g->right) / 2 ? leftSum : rightSum) += o->Height() + lg;
        }
        // The line gap is added to each height, so closely set lines sum to about the length they
        // cover: ten lines of 20 with lg 10 give 300.
        const std::int64_t larger = std::max(leftSum, rightSum);
        const std::int64_t total = leftSum + rightSum;
        const int gh = g->Height();
        // For a Pitch() of 30 and a channel 300 high, the first test asks for 100 on one side or
        // 150 on both together. The others are stricter with short or narrow channels: with wg 16,
        // one 9 wide and 300 high needs 225 on one side.
        const bool weak = (larger < std::max(gh / 3, 3 * k) && total < std::max(gh / 2, 4 * k)) ||
                          (gh < 6 * k && g->Width() < 2 * wg && larger < std::max(4 * gh / 5, 7 * k / 2)) ||
                          (gh < 12 * k && g->Width() < 5 * wg / 8 && larger < std::max(3 * gh / 4, 4 * k));
        if (weak) {
            delete g;
        }
        g = following;
    }
}

void CWhiteChannelFinder::FindWhiteChannels(CImageObjectList& output) {
    if (lines.IsEmpty() || Width() <= 0 || Height() <= 0) {
        return;
    }
    CImageObjectList channels;
    LabelWhiteRuns(channels);
    SortObjectsByTopLeft(channels);
    JoinStackedComponents(channels);
    // From here on width and height have their page meaning, which the filters rely on.
    for (CImageObject* g = channels.First(); g != nullptr; g = CImageObjectList::Next(g)) {
        Old(g).Transpose();
        Old(g).ClassBitsForUpdate() = CImageObjectClassBits(WhiteChannelClass);
    }
    // The rules have served as obstacles to the white runs and are removed before the lines are
    // used as text beside the channels.
    CImageObject* line = lines.First();
    while (line != nullptr) {
        CImageObject* following = CImageObjectList::Next(line);
        if (Old(line).ClassBits().HasAny(AllSeparatorKinds)) {
            delete line;
        }
        line = following;
    }
    SizeFilter(channels);
    // Transposing changed what top means, and the next filters stop early on that order.
    SortObjectsByTopLeft(channels);
    NestedFilter(channels);
    ShapeFilter(channels);
    TextSidesFilter(channels);
    // Comes last, because ShapeFilter compares the edges with 0 and Width().
    for (CImageObject* g = channels.First(); g != nullptr; g = CImageObjectList::Next(g)) {
        Shift(*g, origin.left, origin.top);
    }
    output.AddListLast(channels);
}

} // namespace LA7
