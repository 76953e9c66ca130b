/*
 * Takes large initial letters out of the blocks' object lists, holds them while other work goes
 * on, and later makes each a part of a text block or returns it. Collect tests objects by size,
 * ink and neighbours and detaches those that pass; Attach looks in the letter's own block for a
 * text block that fits. Between the two calls the candidate list is the only holder of the
 * letters, so the blocks must outlive the finder, whose destructor puts back what is still held.
 */
#include "Legacy/La7Cuts/DropCapFinder.h"

#include <algorithm>
#include <cstdint>

#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/ImagePar.h"
#include "OxObj/Exception.h"

namespace LA7 {

namespace {

constexpr const char* SourceName = "DropCap";
constexpr std::uint32_t TextMask = 0x1200;
constexpr std::uint32_t InvertedBit = 0x800000;
constexpr std::uint32_t PictureLikeBit = 0x800;

// The line height of a text block; its own height for a block without the measures.
int LineHeightOf(const COldImageObject& block) {
    const CImageParagraph* paragraph = dynamic_cast<const CImageParagraph*>(&block);
    return paragraph != nullptr ? paragraph->LineHeight() : block.Height();
}

} // namespace

CDropCapFinder::CDropCapFinder(CRXYCBlock* rootBlock) : root(rootBlock) {
    if (root == nullptr) {
        OX_INTERNAL_ERROR_AT(SourceName, 70);
    }
}

CDropCapFinder::~CDropCapFinder() {
    // Held letters are in no list, so without this step they would be lost. After Attach the
    // vector is empty and nothing is put back twice.
    for (const CCandidate& c : candidates) {
        c.block->objects.AddLast(c.object);
        SortObjectsByTopLeft(c.block->objects);
    }
}

void CDropCapFinder::Collect(bool rootOnly) {
    if (root == nullptr) {
        return;
    }
    if (rootOnly) {
        CollectFrom(*root);
        return;
    }
    // Every leaf, in tree order.
    std::vector<CRXYCBlock*> stack{root};
    while (!stack.empty()) {
        CRXYCBlock* block = stack.back();
        stack.pop_back();
        if (!block->HasChildren()) {
            CollectFrom(*block);
            continue;
        }
        // Pushed from last to first so that the first child is popped first, which gives tree
        // order.
        for (CRXYCBlock* child = block->Last(); child != nullptr; child = child->Prev()) {
            stack.push_back(child);
        }
    }
}

void CDropCapFinder::CollectFrom(CRXYCBlock& block) {
    SortObjectsByTopLeft(block.objects);
    CImageObject* next = nullptr;
    for (CImageObject* o = block.objects.First(); o != nullptr; o = next) {
        // The successor is read before Detach takes the object out of the list.
        next = CImageObjectList::Next(o);
        COldImageObject* object = static_cast<COldImageObject*>(o);
        if (IsDropCapCandidate(*object, block)) {
            object->Detach();
            candidates.push_back({object, &block});
        }
    }
}

bool CDropCapFinder::IsDropCapCandidate(const COldImageObject& o, const CRXYCBlock& block) {
    const int c = block.charHeight;
    const int g = block.lineGap;
    const std::int64_t h = o.Height();
    const std::int64_t w = o.Width();
    // The least height is half the line gap plus one and a half character heights: c = 20 and g =
    // 10 ask for 35 pixels.
    if (o.ClassBits().HasAll(InvertedBit) || h < g / 2 + 3 * c / 2) {
        return false;
    }
    const CComponentStatistics& s = o.Statistics();
    const std::int64_t px = s.blackPixels;
    const std::int64_t rr = s.horizontalRuns;
    const std::int64_t cr = s.verticalRuns;
    const std::int64_t maxSide = std::max(h, w);
    // Ink must fill between 1/10 and 4/5 of the rectangle: a 40 by 40 letter needs more than 160
    // and fewer than 1280 black pixels. The run limits, relative to the longer side, turn away
    // objects broken into many strokes. The wider shapes allowed by the second alternative must
    // also be taller than 35/22 of a character height.
    const bool letterShape = o.ClassBits().HasAny(TextMask) &&
                             (7 * w < 16 * h || (13 * h >= 5 * w && 35 * c < 22 * h)) && h * w < 10 * px &&
                             5 * px < 4 * h * w && 8 * rr < 27 * maxSide && cr < 3 * maxSide && rr + cr < 5 * maxSide;
    const bool solidShape = o.ClassBits().HasAny(PictureLikeBit) && 3 * w < 2 * h && o.left >= block.left &&
                            o.top >= block.top && 10 * px >= 7 * h * w;
    if (!letterShape && !solidShape) {
        return false;
    }
    for (const CImageObject* t = block.objects.First(); t != nullptr; t = CImageObjectList::Next(t)) {
        const COldImageObject& text = *static_cast<const COldImageObject*>(t);
        if (&text == &o || !text.ClassBits().HasAny(TextMask)) {
            continue;
        }
        // Relies on the top-left order set by CollectFrom: later text starts even lower.
        if (text.top > o.bottom) {
            break;
        }
        // Text level with the object rules it out unless the object is at least 8/7 as tall:
        // beside text of 35 pixels, 39 fails and 40 passes. Low text starting to its left also
        // rules it out, as an initial letter has nothing before it.
        if (text.top < o.bottom && o.top < text.bottom &&
            (7 * o.Height() < 8 * text.Height() || (text.left < o.left && text.Height() < 2 * c))) {
            return false;
        }
    }
    return true;
}

bool CDropCapFinder::AttachTo(COldImageObject* q, CRXYCBlock& block) {
    SortObjectsByTopLeft(block.objects);
    for (CImageObject* o = block.objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        COldImageObject& p = *static_cast<COldImageObject*>(o);
        if (!p.ClassBits().HasAll(TextBlockBit)) {
            continue;
        }
        const int lh = LineHeightOf(p);
        if (q->bottom < p.top) {
            break;
        }
        // The block needs more than two lines, and the letter must reach below the first line,
        // start above the last and measure at least 10/7 of a line: 29 pixels for lines of 20. It
        // may stick out to the left by a third of its longer side or one line height, whichever is
        // more.
        if (!(p.Height() > 2 * lh && p.left < q->right && q->left < p.right && q->bottom > p.top + lh &&
              q->top < p.bottom - lh && 7 * q->Height() >= 10 * lh &&
              p.left - q->left <= std::max(q->MaxSide() / 3, lh))) {
            continue;
        }
        const std::int64_t thicker =
                static_cast<std::int64_t>(p.Statistics().blackPixels) * q->Statistics().horizontalRuns;
        const std::int64_t thinner =
                static_cast<std::int64_t>(p.Statistics().horizontalRuns) * q->Statistics().blackPixels;
        // The cross products compare mean row runs without division: the letter's strokes must be
        // wider than the block's.
        if (q->MaxSide() >= q->left - p.left && thicker < thinner) {
            p.SetRect(CRectangularArea::UnionOf(p.Rect(), q->Rect()));
            CComponentStatistics sum = p.Statistics();
            sum.Merge(q->Statistics());
            p.SetStatistics(sum);
            // The letter is detached at this point, so the part list can take it; rectangle and
            // statistics were extended first to include it.
            p.Parts().AddLast(q);
            SortObjectsByTopLeft(p.Parts());
            return true;
        }
    }
    return false;
}

void CDropCapFinder::Attach() {
    std::vector<CCandidate> held;
    // Emptying the member first keeps the destructor from returning letters that now belong to a
    // text block.
    held.swap(candidates);
    for (const CCandidate& c : held) {
        if (!AttachTo(c.object, *c.block)) {
            c.block->objects.AddLast(c.object);
            SortObjectsByTopLeft(c.block->objects);
        }
    }
}

} // namespace LA7
