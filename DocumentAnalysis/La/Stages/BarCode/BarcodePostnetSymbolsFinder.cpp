/*
 * Picks bar-shaped components from a page and joins neighbouring ones into postal symbols. Each
 * component is tested as it stands and turned a quarter, and the bars that pass go to one list per
 * direction. BuildSymbols wraps every bar in a symbol of its own, lets the builder join them and
 * passes on clones of those with enough bars. Bars of turned symbols are transposed before the
 * joining and the results transposed back, so the joining rules need to know only symbols running
 * from left to right.
 */
#include "Stages/BarCode/BarcodePostnetSymbolsFinder.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Core/Objects/AbstractObjectBuilder.h"
#include "Core/Objects/SimpleImageObject.h"
#include "OxObj/Exception.h"

namespace {

// Symbols of this many bars or fewer are not handed on.
constexpr size_t fewestBarsOfSymbol = 5;

// A symbol in the making: the rectangles of its bars and one image object covering them. The bars
// are never empty and stay in left order, so the front and back are the ends that the builder
// compares with neighbours.
class CPosnetSymbolObject : public OxObj::CListNode<CPosnetSymbolObject> {
public:
    // Merging changes the image object, so the symbol works on a clone and the caller's bar stays
    // as it is.
    explicit CPosnetSymbolObject(const CImageObject& bar) : image(bar.Clone(false)) { bars.push_back(bar.Rect()); }

    // Takes in the other's bars (kept in left order) and its image object.
    void Merge(CPosnetSymbolObject& other) {
        bars.insert(bars.end(), other.bars.begin(), other.bars.end());
        // The other symbol may lie on either side or between the bars, so appending alone would
        // break the left order.
        std::stable_sort(bars.begin(), bars.end(),
                         [](const CRectangularArea& a, const CRectangularArea& b) { return a.left < b.left; });
        // The release gives up the other's ownership to the call that deletes the object. The
        // other symbol has no image from here on and is fit only for deletion.
        image->AbsorbAndDelete(other.image.release());
    }

    std::vector<CRectangularArea> bars;
    std::unique_ptr<CImageObject> image;
};
using CSymbolList = OxObj::CList<CPosnetSymbolObject>;

bool AreInOneBand(const CRectangularArea& a, const CRectangularArea& b, int margin) {
    // Two bars fall out of the band only when both edges differ too much, so short and tall bars
    // on one baseline stay together: tops 10 and 30 with both bottoms at 50 pass at a margin of 8.
    return !(std::abs(b.top - a.top) > margin && std::abs(b.bottom - a.bottom) > margin);
}

class CPosnetSymbolBuilder : public CAbstractObjectBuilder<CPosnetSymbolObject> {
public:
    explicit CPosnetSymbolBuilder(CSymbolList& list) : CAbstractObjectBuilder<CPosnetSymbolObject>(list) {}

    bool IsSeed(const CPosnetSymbolObject*) const override { return true; }

    bool IsInForwardRange(const CPosnetSymbolObject* node, const CPosnetSymbolObject* next) const override {
        const CRectangularArea& q = node->bars.back();
        const CRectangularArea& p = next->bars.front();
        // The range depends on the band, not on horizontal distance. Bars 4 and 3 wide may differ
        // by 8 pixels at the top or the bottom.
        return AreInOneBand(q, p, 2 * std::max(p.Width(), q.Width()));
    }
    bool IsInBackwardRange(const CPosnetSymbolObject* node, const CPosnetSymbolObject* previous) const override {
        const CRectangularArea& q = node->bars.front();
        const CRectangularArea& p = previous->bars.back();
        return AreInOneBand(q, p, 2 * std::max(p.Width(), q.Width()));
    }

    bool TryMerge(CPosnetSymbolObject*& node, CPosnetSymbolObject* other) override {
        if (!ShouldMerge(*node, *other)) {
            return false;
        }
        // The node survives whichever symbol lies further left; Merge restores the order of the
        // bars.
        node->Merge(*other);
        delete other;
        return true;
    }

private:
    static bool ShouldMerge(const CPosnetSymbolObject& node, const CPosnetSymbolObject& other) {
        // The list is sorted by top first, so the other symbol can lie on either side and both
        // pairs of facing ends are tried.
        if (AreAdjacentPostalBars(other.bars.back(), node.bars.front()) ||
            AreAdjacentPostalBars(node.bars.back(), other.bars.front())) {
            return true;
        }
        const CRectangularArea& p = node.image->Rect();
        const CRectangularArea& q = other.image->Rect();
        // This margin comes from the widths of whole symbols, not of bars, and widens as they
        // grow: widths 60 and 100 give 200.
        const int margin = 2 * std::max(p.Width(), q.Width());
        const int smaller = std::min(p.Height(), q.Height());
        const int larger = std::max(p.Height(), q.Height());
        const bool oneContainsOther =
                (p.left <= q.left && q.right <= p.right) || (q.left <= p.left && p.right <= q.right);
        if (AreInOneBand(p, q, margin) && 3 * smaller >= larger && oneContainsOther) {
            return true;
        }
        const int topShift = std::abs(p.top - q.top);
        const int bottomShift = std::abs(p.bottom - q.bottom);
        if (topShift > margin && bottomShift > margin) {
            return false;
        }
        const int gap = std::max(q.left - p.right, p.left - q.right);
        // Separate parts may also join across a clear gap up to the smaller height. With heights
        // 20 and 24 and edge shifts of 4 and 0, a gap of 15 joins and 21 does not; overlapping
        // parts have a negative gap and fail here.
        return smaller >= std::max(bottomShift, topShift) && gap > 0 && gap <= smaller;
    }
};

// One symbol per bar, sorted by top then left, joined; the symbols of more
// than five bars go to the output as clones of their image objects.
void BuildSymbols(CImageObjectList& bars, CImageObjectList& output) {
    if (!output.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("BarcodePostnetSymbolsFinder", 280);
        return;
    }
    std::vector<CPosnetSymbolObject*> symbols;
    for (const CImageObject* bar = bars.First(); bar != nullptr; bar = CImageObjectList::Next(bar)) {
        symbols.push_back(new CPosnetSymbolObject(*bar));
    }
    // The symbols are ordered before they enter the list, because this builder, unlike the other
    // locators' builders, does not sort in its constructor.
    std::stable_sort(symbols.begin(), symbols.end(), [](const CPosnetSymbolObject* a, const CPosnetSymbolObject* b) {
        const CRectangularArea& ra = a->image->Rect();
        const CRectangularArea& rb = b->image->Rect();
        return ra.top != rb.top ? ra.top < rb.top : ra.left < rb.left;
    });
    CSymbolList list;
    for (CPosnetSymbolObject* symbol : symbols) {
        list.AddLast(symbol);
    }
    CPosnetSymbolBuilder builder(list);
    builder.Build();
    for (const CPosnetSymbolObject* symbol = list.First(); symbol != nullptr; symbol = CSymbolList::Next(symbol)) {
        if (symbol->bars.size() > fewestBarsOfSymbol) {
            output.AddLast(symbol->image->Clone(false));
        }
    }
    // Frees the symbols with the image objects they hold; the output has clones of its own.
    list.DeleteAll();
}

void TransposeAll(CImageObjectList& list) {
    // The turned copies are complete before the originals are deleted, and they keep the list's
    // order.
    CImageObjectList transposed;
    for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        transposed.AddLast(object->Clone(true));
    }
    list.DeleteAll();
    list.AddListLast(transposed);
}

} // namespace

bool IsPostalBar(const CRectangularArea& rect, const CComponentStatistics& statistics) {
    const std::int64_t w = rect.Width();
    const std::int64_t h = rect.Height();
    // For a bar 4 wide the height must be 8 to 36. The last test limits the vertical runs to five
    // for every three columns, so 6 pass (20 against 18) and 7 do not (20 against 21).
    return h >= 2 * w && h <= 9 * w && statistics.fourthCount <= 0 && statistics.horizontalRuns == h &&
           statistics.blackPixels >= (h * w) / 2 && 5 * w >= 3 * std::int64_t(statistics.verticalRuns);
}

bool AreAdjacentPostalBars(const CRectangularArea& a, const CRectangularArea& b) {
    const int wa = a.Width();
    const int wb = b.Width();
    if (!AreInOneBand(a, b, 2 * std::max(wa, wb))) {
        return false;
    }
    // Widths may differ by a factor of two and heights by three, which leaves room for short and
    // tall bars in one symbol.
    if (2 * std::min(wa, wb) < std::max(wa, wb) ||
        3 * std::min(a.Height(), b.Height()) < std::max(a.Height(), b.Height())) {
        return false;
    }
    // Taken from both sides, so the order of the two bars does not matter. Widths 3 and 4 allow
    // gaps from 2 to 12; overlapping bars give a negative gap and fail.
    const int gap = std::max(a.left - b.right, b.left - a.right);
    return 2 * gap >= std::min(wa, wb) && gap <= 3 * std::max(wa, wb);
}

void FindPostalSymbols(const CConnectedComponentList& components, CImageObjectList& horizontal,
                       CImageObjectList& vertical) {
    if (!horizontal.IsEmpty() || !vertical.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("BarcodePostnetSymbolsFinder", 264);
        return;
    }
    CImageObjectList horizontalBars;
    CImageObjectList verticalBars;
    for (const CConnectedComponentList::CNode* node = components.First(); node != nullptr; node = node->next) {
        std::unique_ptr<CSimpleImageObject> bar(CSimpleImageObject::CreateFromComponents(*node));
        if (IsPostalBar(bar->Rect(), bar->Statistics())) {
            horizontalBars.AddLast(bar->Clone(false));
        }
        // The run counts depend on the direction, so the statistics are read from the turned
        // clone. A non-empty bar cannot pass both tests, as it would have to be twice as tall as
        // wide and twice as wide as tall.
        std::unique_ptr<CImageObject> turned(bar->Clone(true));
        if (IsPostalBar(turned->Rect(), static_cast<const CSimpleImageObject&>(*turned).Statistics())) {
            verticalBars.AddLast(bar->Clone(false));
        }
    }
    BuildSymbols(horizontalBars, horizontal);
    // The bars were stored in page coordinates; they are turned for the joining, and the symbols
    // are turned back after it.
    TransposeAll(verticalBars);
    BuildSymbols(verticalBars, vertical);
    TransposeAll(vertical);
    horizontalBars.DeleteAll();
    verticalBars.DeleteAll();
}
