/*
 * Decides whether a block reads as one column by weighing the height of its vertical separators
 * against that of its text. Detect measures the obstacles among the block's objects, clones the
 * vertical separators and drops clones that are transparent, too small or too near the sides of
 * the text. CSeparatorGroupBuilder joins the remaining pieces, RemoveWeakSeparators deletes those
 * without enough text on both sides, and two comparisons give the answer. The walk that stops
 * early relies on the block's objects being ordered by top.
 */
#include "Legacy/La7/SingDet.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "Core/Objects/OldObjectLists.h"
#include "Core/Types/GlobalContext.h"
#include "Legacy/La7/La7LineBuilder.h"
#include "OxObj/Exception.h"

namespace LA7 {

namespace {

constexpr std::uint32_t SetAsideBit = 0x2;
constexpr std::uint32_t ChainBit = 0x80;
constexpr std::uint32_t InvertedBit = 0x800000;
constexpr std::uint32_t TextObjectMask = 0x1200;
constexpr std::uint32_t LineMask = 0x2400;
constexpr std::uint32_t SuppliedBit = 0x40000000;
constexpr std::uint32_t PictureBit = 0x1;
constexpr std::uint32_t VerticalSeparatorMask = 0x20000028;
constexpr std::uint32_t VerticalRuleBit = 0x8;
constexpr std::uint32_t SeparatorKindMask = 0x30;
constexpr std::uint32_t TransparentRuleBits = 0x8000000;

const COldImageObject& Old(const CImageObject* object) { return *static_cast<const COldImageObject*>(object); }

bool IsBlackRule(const CImageObject* s) { return Old(s).ClassBits().HasAny(VerticalRuleBit); }

// The rows [top, bottom) an object box collects.
struct CBox {
    int top = INT_MAX;
    int bottom = INT_MIN;
    void Add(const CImageObject& o) {
        top = std::min<int>(top, o.top);
        bottom = std::max<int>(bottom, o.bottom);
    }
    int Height() const { return bottom > top ? bottom - top : 0; }
};

} // namespace

// The reach is 75 pixels at 300 dpi. Sorting by left edge means that once one element fails the
// forward range test, those after it fail too.
CSeparatorGroupBuilder::CSeparatorGroupBuilder(CImageObjectList& list, int verticalTolerance)
    : CAbstractObjectBuilder<CImageObject>(list), reach(CGlobalContext::Current().resolution / 4),
      verticalTolerance(verticalTolerance) {
    SortObjectList(list, CompareByLeft);
}

bool CSeparatorGroupBuilder::TryMerge(CImageObject*& seed, CImageObject* element) {
    if (Old(seed).ClassBits().HasAll(InvertedBit) != Old(element).ClassBits().HasAll(InvertedBit)) {
        return false;
    }
    const bool meet = seed->left - reach <= element->right && element->left <= seed->right + reach &&
                      seed->top - verticalTolerance <= element->bottom &&
                      element->top <= seed->bottom + verticalTolerance;
    if (!meet) {
        return false;
    }
    seed->AbsorbAndDelete(element);
    return true;
}

bool CSeparatorGroupBuilder::IsInForwardRange(const CImageObject* seed, const CImageObject* element) const {
    return seed->right >= element->left - reach;
}

// Right edges are not sorted as left edges are, so this bound is looser than the merge test, twice
// the reach instead of once.
bool CSeparatorGroupBuilder::IsInBackwardRange(const CImageObject* seed, const CImageObject* element) const {
    return element->right + 2 * reach >= seed->left;
}

CSingleColumnDetector::CSingleColumnDetector(const CRXYCBlock* block) : block(block) {
    if (block == nullptr) {
        OX_INTERNAL_ERROR_AT("SingDet", 180);
    }
    bool thai = false;
    ReadSessionLanguages(cjk, thai);
}

// Outside CJK a text object must be a line, be supplied, or be more than four times as wide as
// high: at height 20 it needs a width above 80. Pictures count in both cases.
bool CSingleColumnDetector::TextLike(const COldImageObject& o) const {
    const CImageObjectClassBits bits = o.ClassBits();
    if (cjk) {
        if (bits.HasAny(TextObjectMask)) {
            return true;
        }
    } else if (bits.HasAny(LineMask) ||
               (bits.HasAny(TextObjectMask) && (bits.HasAll(SuppliedBit) || 4 * o.Height() < o.Width()))) {
        return true;
    }
    return bits.HasAny(PictureBit) && o.MinSide() > 3 * block->charHeight;
}

// Sweeps downwards with running as the last counted bottom, so lines side by side count once and
// gaps of up to four character heights count as covered. With a character height of 20, lines at
// rows 100-120 and 150-170 give 20 + 50 = 70; a next line at 300 lies beyond 170 + 80 and counts
// from its own top.
int CSingleColumnDetector::CoveredTextHeight() const {
    int covered = 0;
    int running = -32768;
    const int far = 4 * block->charHeight;
    for (const CImageObject* o = block->objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (!Old(o).ClassBits().HasAny(TextObjectMask) || !(3 * o->Height() < o->Width()) || o->bottom <= running) {
            continue;
        }
        const int start = o->top > running + far ? o->top : running;
        covered += o->bottom - start;
        running = o->bottom;
    }
    return covered;
}

// A separator other than a black rule stays when the text on each side spans more than three
// character heights, measured from topmost to bottommost object, gaps included.
void CSingleColumnDetector::RemoveWeakSeparators(CImageObjectList& candidates) const {
    const int ch = block->charHeight;
    CImageObject* s = candidates.First();
    while (s != nullptr) {
        CImageObject* following = CImageObjectList::Next(s);
        if (!IsBlackRule(s)) {
            CBox leftBox;
            CBox rightBox;
            for (const CImageObject* o = block->objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
                if (o->bottom <= s->top) {
                    continue;
                }
                if (o->top > s->bottom) {
                    break;
                }
                if (TextLike(Old(o)) && s->top + ch < o->bottom && o->top < s->bottom - ch) {
                    (s->left >= o->left ? leftBox : rightBox).Add(*o);
                    if (leftBox.Height() > 3 * ch && rightBox.Height() > 3 * ch) {
                        break;
                    }
                }
            }
            if (std::min(leftBox.Height(), rightBox.Height()) <= 3 * ch) {
                delete s;
            }
        }
        s = following;
    }
}

bool CSingleColumnDetector::Detect() {
    const int ch = block->charHeight;
    const int lg = block->lineGap;
    obstacleLength = 0;
    for (const CImageObject* o = block->objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        const CImageObjectClassBits bits = Old(o).ClassBits();
        if (bits.HasAny(SetAsideBit)) {
            continue;
        }
        // A chain object that is not inverted must exceed four character heights on its smaller
        // side to be an obstacle; others need to exceed one.
        const bool anyKind = !bits.HasAny(ChainBit) || bits.HasAll(InvertedBit);
        if (o->MinSide() > 4 * ch || (anyKind && o->MinSide() > ch)) {
            obstacleLength += o->MaxSide();
        }
    }
    CImageObjectList candidates;
    CloneObjectsOfClass(block->separators, candidates, VerticalSeparatorMask);

    CRectangularArea text = BoundingRectOfClass(block->objects, TextObjectMask);
    // A separator must stand at least four character heights inside the text. Text no wider than
    // eight collapses to its centre line, which rejects every separator that has a width.
    const int narrowing = 4 * ch;
    if (text.Width() > 2 * narrowing) {
        text.left = static_cast<std::int16_t>(text.left + narrowing);
        text.right = static_cast<std::int16_t>(text.right - narrowing);
    } else {
        text.left = text.right = static_cast<std::int16_t>((text.left + text.right) / 2);
    }
    const int w0 = std::max(3 * ch / 5, (ch + lg) / 2);
    // Long obstacles set the bound to 0, so height no longer matters. Otherwise, for ch 20, lg 10
    // and a block 1600 high, g is max(120, 200) = 200, and a separator 20 wide needs min(8 * 20,
    // 200) = 160 rows outside CJK.
    const int g = 8 * ch >= obstacleLength ? std::max(4 * (lg + ch), block->Height() / 8) : 0;
    const int k = cjk ? 6 : 8;
    const int m = cjk ? 2 : 1;
    CImageObject* c = candidates.First();
    while (c != nullptr) {
        CImageObject* following = CImageObjectList::Next(c);
        const CImageObjectClassBits bits = Old(c).ClassBits();
        const bool withinText = text.left <= c->left && c->right <= text.right;
        const bool sizable =
                !bits.HasAny(SeparatorKindMask) || (c->Height() >= std::min(k * c->Width(), g) && c->Width() >= w0 / m);
        if (bits.HasAll(TransparentRuleBits) || !withinText || !sizable) {
            delete c;
        }
        c = following;
    }
    if (!candidates.IsEmpty()) {
        for (const CImageObject* s = candidates.First(); s != nullptr; s = CImageObjectList::Next(s)) {
            if (IsBlackRule(s)) {
                obstacleLength += s->Height();
            }
        }
        CSeparatorGroupBuilder(candidates, 0).Build();
        SortObjectsByTopLeft(candidates);
        RemoveWeakSeparators(candidates);
    }
    // Both bounds shrink with the obstacles. With a total object height of 1000, obstacles of 100
    // and covered text of 800, a is 450 and the second bound 350, so separators of 300 pass. A
    // block without covered text fails even when no separator is left.
    const int a = (TotalHeightOfClass(block->objects, AllClassBits) - obstacleLength) / 2;
    const int b = TotalHeightOfClass(candidates, AllClassBits);
    if (b > a) {
        return false;
    }
    return b < (CoveredTextHeight() - obstacleLength) / 2;
}

} // namespace LA7
