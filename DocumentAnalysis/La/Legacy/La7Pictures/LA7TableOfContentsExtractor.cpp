/*
 * Finds stacks of dotted leaders on a page and replaces each, with the text around it, by one text
 * block. Run first builds hypotheses on clones, so the caller's lists stay untouched until Reject
 * has dropped the doubtful ones; after that only the region of a survivor matters, and MakeBlock
 * applies it to the real objects. Within BuildHypotheses the order is fixed: leaders are stacked,
 * text above and below is taken, then text beside, and last the overlapping regions are merged.
 * The object list must arrive sorted by top, because the picture test stops early.
 */
#include "Legacy/La7Pictures/LA7TableOfContentsExtractor.h"

#include <algorithm>

#include "Core/Objects/OldObjectLists.h"
#include "Legacy/La7/ImagePar.h"
#include "OxObj/Exception.h"

namespace LA7 {

namespace {

constexpr char SourceName[] = "LA7TableOfContentsExtractor";

constexpr std::uint32_t TextBlockClass = 0x40000;
constexpr std::uint32_t WordClasses = 0x1200;
constexpr std::uint32_t LineClasses = 0x2400;
constexpr std::uint32_t InvertedClass = 0x800000;
constexpr std::uint32_t DottedClass = 0x40;
constexpr std::uint32_t HorizontalSeparatorClasses = 0x10000014;
constexpr std::uint32_t VerticalRuleClass = 0x8;
constexpr std::uint32_t PlainRuleClasses = 0xc;
// Contains every bit of HorizontalSeparatorClasses but not the dotted bit, so a leader among a
// hypothesis's items is recognised by its horizontal bit.
constexpr std::uint32_t SeparatorClasses = 0x3000003c;
constexpr std::uint32_t PictureClass = 0x1;
constexpr std::uint32_t SuppliedClass = 0x40000000;
// A stack of leaders is a table of contents only with at least this many items.
constexpr int leastItems = 3;

CImageObjectClassBits ClassOf(const CImageObject* object) {
    return static_cast<const COldImageObject*>(object)->ClassBits();
}

bool Overlap(const CRectangularArea& a, const CRectangularArea& b) {
    // Strict comparisons fit the exclusive right and bottom edges: a rectangle ending at 10 does
    // not overlap one starting at 10.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool OverlapVertically(const CRectangularArea& a, const CRectangularArea& b) {
    return a.top < b.bottom && b.top < a.bottom;
}

// An object with only a line class is cloned as text but never taken into a hypothesis; MakeBlock
// still absorbs the real one if it overlaps the region.
bool IsTakenText(const CImageObject* object) { return ClassOf(object).HasAny(WordClasses | TextBlockClass); }

// A vertical rule that runs beside both the region and the object and across their union.
bool RuleCrosses(const CImageObjectList& separators, const CRectangularArea& region, const CRectangularArea& x) {
    // The union is tested because a rule in the gap touches neither side. With a region at
    // 100..300 and a word at 320..360, a rule at 310 lies inside 100..360 and separates them.
    const CRectangularArea joined = CRectangularArea::UnionOf(region, x);
    for (const CImageObject* s = separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (ClassOf(s).HasAny(VerticalRuleClass) && OverlapVertically(*s, x) && OverlapVertically(*s, region) &&
            Overlap(*s, joined)) {
            return true;
        }
    }
    return false;
}

// Some text item of the hypothesis lies on the leader's rows with a part of its own;
// an item without parts (a word the extraction made in one piece) is its own part.
bool TextOnSameRows(const CTableOfContentsHypothesis& hypothesis, const CImageObject& leader) {
    for (const CImageObject* p = hypothesis.items.First(); p != nullptr; p = CImageObjectList::Next(p)) {
        if (ClassOf(p).HasAny(SeparatorClasses) || !OverlapVertically(*p, leader)) {
            continue;
        }
        // A text block's rectangle can cover the leader's rows while none of its parts lies there,
        // so the parts decide.
        const CImageObjectList& parts = static_cast<const COldImageObject*>(p)->Parts();
        if (parts.IsEmpty()) {
            return true;
        }
        for (const CImageObject* part = parts.First(); part != nullptr; part = CImageObjectList::Next(part)) {
            if (OverlapVertically(*part, leader)) {
                return true;
            }
        }
    }
    return false;
}

void TakeInto(CTableOfContentsHypothesis& hypothesis, CImageObject* object) {
    object->Detach();
    // The region grows at once, so the next object in the same pass is already tested against the
    // larger region.
    hypothesis.region.Union(hypothesis.region, object->Rect());
    hypothesis.items.AddLast(object);
}

} // namespace

CTableOfContentsExtractor::CTableOfContentsExtractor(int characterHeight, int lineGap)
    : characterHeight(characterHeight), lineGap(lineGap) {
    // The height is the unit of every distance limit and must be positive. A zero gap is allowed
    // and selects limits based on the height alone.
    if (characterHeight <= 0) {
        OX_INTERNAL_ERROR_AT(SourceName, 190);
    }
    if (lineGap < 0) {
        OX_INTERNAL_ERROR_AT(SourceName, 191);
    }
}

void CTableOfContentsExtractor::Run(CImageObjectList& objects, CImageObjectList& separators) {
    THypotheses hypotheses;
    BuildHypotheses(objects, separators, hypotheses);
    // Going backwards keeps the indices still to be visited valid after an erase.
    for (size_t i = hypotheses.size(); i-- > 0;) {
        if (Reject(objects, separators, *hypotheses[i])) {
            hypotheses.erase(hypotheses.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (hypotheses.empty()) {
        return;
    }
    // New blocks are kept apart until all regions are done, so no MakeBlock call meets a block
    // made by an earlier one.
    CImageObjectList blocks;
    for (const auto& hypothesis : hypotheses) {
        blocks.AddLast(MakeBlock(objects, separators, hypothesis->region));
    }
    objects.AddListLast(blocks);
    SortObjectsByTopLeft(objects);
}

void CTableOfContentsExtractor::BuildHypotheses(const CImageObjectList& objects, const CImageObjectList& separators,
                                                THypotheses& hypotheses) const {
    CImageObjectList leaders;
    for (const CImageObject* s = separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (ClassOf(s).HasAny(DottedClass) && ClassOf(s).HasAny(HorizontalSeparatorClasses)) {
            leaders.AddLast(s->Clone(false));
        }
    }
    CImageObjectList text;
    for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (ClassOf(o).HasAny(TextBlockClass | WordClasses | LineClasses) && !ClassOf(o).HasAll(InvertedClass)) {
            text.AddLast(o->Clone(false));
        }
    }
    CImageObject* node = leaders.First();
    while (node != nullptr) {
        const std::vector<CImageObject*> stack = GrowStack(node);
        if (stack.size() < 2) {
            node = CImageObjectList::Next(node);
            continue;
        }
        // The stack leaves the list with node in it, so the walk resumes from the leader before
        // it. That one is not in the stack, since GrowStack looks only at later leaders.
        CImageObject* predecessor = CImageObjectList::Prev(node);
        auto hypothesis = std::make_unique<CTableOfContentsHypothesis>();
        for (CImageObject* leader : stack) {
            hypothesis->leaderExtent.Union(hypothesis->leaderExtent, leader->Rect());
            TakeInto(*hypothesis, leader);
        }
        hypotheses.push_back(std::move(hypothesis));
        node = predecessor != nullptr ? CImageObjectList::Next(predecessor) : leaders.First();
    }
    // At this point the items are leaders only, so three leaders are required; text cannot make up
    // the number. A stack of two is dropped before it can take any text away from the others.
    std::erase_if(hypotheses, [](const auto& h) { return h->items.NumberOfChildren() < leastItems; });
    for (const auto& hypothesis : hypotheses) {
        // Passes repeat until one takes nothing, because each item taken can bring further text
        // within reach. Text taken by one hypothesis is no longer available to the next.
        while (TakeTextAboveAndBelow(text, *hypothesis)) {
        }
    }
    for (const auto& hypothesis : hypotheses) {
        while (TakeTextBeside(text, separators, *hypothesis)) {
        }
    }
    MergeHypotheses(hypotheses);
}

std::vector<CImageObject*> CTableOfContentsExtractor::GrowStack(CImageObject* first) const {
    // A zero gap is treated like a gap of half the height. With height 20, a gap of 10 gives 4 *
    // 30 = 120 and a gap of 0 gives 6 * 20 = 120.
    const int reach = lineGap > 0 ? 4 * (lineGap + characterHeight) : 6 * characterHeight;
    std::vector<CImageObject*> stack{first};
    CRectangularArea extent = first->Rect();
    bool grew = true;
    while (grew) {
        grew = false;
        for (CImageObject* m = CImageObjectList::Next(first); m != nullptr; m = CImageObjectList::Next(m)) {
            if (std::find(stack.begin(), stack.end(), m) != stack.end()) {
                continue;
            }
            // A leader must share columns with the whole stack so far and be less than reach away
            // vertically. With reach 120 and the stack ending at 100, a top of 219 fits and 220
            // does not.
            if (m->left < extent.right && extent.left < m->right && m->top - reach < extent.bottom &&
                extent.top < m->bottom + reach) {
                stack.push_back(m);
                extent.Union(extent, m->Rect());
                grew = true;
                // The search restarts from the beginning, since the larger extent may now reach a
                // leader passed over earlier.
                break;
            }
        }
    }
    return stack;
}

bool CTableOfContentsExtractor::TakeTextAboveAndBelow(CImageObjectList& text,
                                                      CTableOfContentsHypothesis& hypothesis) const {
    // About one row: 30 pixels for height 20, both with a gap of 10 and with a gap of 0.
    const int reach = lineGap > 0 ? lineGap + characterHeight : 3 * characterHeight / 2;
    bool took = false;
    CImageObject* x = text.First();
    while (x != nullptr) {
        CImageObject* next = CImageObjectList::Next(x);
        const CRectangularArea& region = hypothesis.region;
        if (x->left < region.right && region.left < x->right && x->top - reach < region.bottom &&
            region.top < x->bottom + reach && IsTakenText(x)) {
            TakeInto(hypothesis, x);
            took = true;
        }
        x = next;
    }
    return took;
}

bool CTableOfContentsExtractor::TakeTextBeside(CImageObjectList& text, const CImageObjectList& separators,
                                               CTableOfContentsHypothesis& hypothesis) const {
    const int reach = 3 * characterHeight;
    // Distance is measured from the leaders, whose extent does not grow here, so words cannot
    // chain outwards as they do above and below. With height 20, a word must be less than 60
    // pixels from them.
    const CRectangularArea& leaders = hypothesis.leaderExtent;
    bool took = false;
    CImageObject* x = text.First();
    while (x != nullptr) {
        CImageObject* next = CImageObjectList::Next(x);
        if (x->left - reach < leaders.right && leaders.left < x->right + reach && x->top < leaders.bottom &&
            leaders.top < x->bottom && IsTakenText(x) && !RuleCrosses(separators, hypothesis.region, *x)) {
            TakeInto(hypothesis, x);
            took = true;
        }
        x = next;
    }
    return took;
}

// Overlapping regions are one table of contents.
void CTableOfContentsExtractor::MergeHypotheses(THypotheses& hypotheses) {
    size_t i = 0;
    while (i < hypotheses.size()) {
        bool merged = false;
        for (size_t j = hypotheses.size(); j-- > i + 1;) {
            if (!CRectangularArea::IntersectionOf(hypotheses[i]->region, hypotheses[j]->region).IsEmpty()) {
                CTableOfContentsHypothesis& target = *hypotheses[i];
                CTableOfContentsHypothesis& source = *hypotheses[j];
                // The items must move before the erase destroys their former owner. Leaders may
                // now follow text in the list, so items have to be told apart by class, as Reject
                // does.
                target.items.AddListLast(source.items);
                target.leaderExtent.Union(target.leaderExtent, source.leaderExtent);
                target.region.Union(target.region, source.region);
                hypotheses.erase(hypotheses.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
                break;
            }
        }
        // After a merge the same index is tried again, because the grown region may now meet a
        // later one it missed before.
        if (!merged) {
            i++;
        }
    }
}

bool CTableOfContentsExtractor::Reject(const CImageObjectList& objects, const CImageObjectList& separators,
                                       const CTableOfContentsHypothesis& hypothesis) const {
    const CRectangularArea& region = hypothesis.region;
    for (const CImageObject* s = separators.First(); s != nullptr; s = CImageObjectList::Next(s)) {
        if (ClassOf(s).HasAny(VerticalRuleClass) && Overlap(*s, region)) {
            return true;
        }
    }
    if (TextPictureCovers(objects, region) || hypothesis.items.IsEmpty()) {
        return true;
    }
    // The leaders must share a common stretch (give or take four character heights)
    // and at least one must carry text on its rows.
    int commonLeft = region.left;
    int commonRight = region.right;
    bool leaderWithText = false;
    for (const CImageObject* q = hypothesis.items.First(); q != nullptr; q = CImageObjectList::Next(q)) {
        if (!ClassOf(q).HasAny(SeparatorClasses)) {
            continue;
        }
        commonLeft = std::max<int>(commonLeft, q->left);
        commonRight = std::min<int>(commonRight, q->right);
        // With height 20, leaders at 100..300 and 360..500 have no common column but pass, as 300
        // + 80 is not below 360. If the second started at 390, the stack would be rejected.
        if (commonRight + 4 * characterHeight < commonLeft) {
            return true;
        }
        leaderWithText = leaderWithText || TextOnSameRows(hypothesis, *q);
    }
    return !leaderWithText;
}

// A supplied picture covering at least two character heights across and three down.
bool CTableOfContentsExtractor::TextPictureCovers(const CImageObjectList& objects,
                                                  const CRectangularArea& region) const {
    for (const CImageObject* o = objects.First(); o != nullptr; o = CImageObjectList::Next(o)) {
        if (!ClassOf(o).HasAll(PictureClass | SuppliedClass)) {
            continue;
        }
        // Relies on the sort by top: every later picture starts at least as low, so none can reach
        // the region.
        if (o->top >= region.bottom) {
            return false;
        }
        const int across = std::max(0, std::min<int>(o->right, region.right) - std::max<int>(o->left, region.left));
        const int down = std::max(0, std::min<int>(o->bottom, region.bottom) - std::max<int>(o->top, region.top));
        if (across >= 2 * characterHeight && down >= 3 * characterHeight) {
            return true;
        }
    }
    return false;
}

CImageObject* CTableOfContentsExtractor::MakeBlock(CImageObjectList& objects, CImageObjectList& separators,
                                                   const CRectangularArea& region) {
    // Shared edges count as contained. Rules must lie wholly inside to be deleted, while text
    // below needs only to overlap and is then absorbed whole, including any portion outside.
    const auto contains = [&](const CRectangularArea& r) {
        return region.left <= r.left && r.right <= region.right && region.top <= r.top && r.bottom <= region.bottom;
    };
    for (CImageObject* s = separators.First(); s != nullptr;) {
        CImageObject* next = CImageObjectList::Next(s);
        if (ClassOf(s).HasAny(PlainRuleClasses) && contains(*s)) {
            delete s;
        }
        s = next;
    }
    CImageObjectList work;
    for (CImageObject* o = objects.First(); o != nullptr;) {
        CImageObject* next = CImageObjectList::Next(o);
        if (ClassOf(o).HasAny(TextBlockClass | WordClasses | LineClasses) && !ClassOf(o).HasAll(InvertedClass) &&
            Overlap(*o, region)) {
            o->Detach();
            work.AddLast(o);
        }
        o = next;
    }
    auto* block = new CImageParagraph();
    work.AddLast(block);
    block->SetRect(region);
    for (CImageObject* x = work.First(); x != nullptr;) {
        CImageObject* next = CImageObjectList::Next(x);
        if (x != block) {
            // The block class is tested first, so an object that also has word or line bits is
            // absorbed as a block.
            if (ClassOf(x).HasAny(TextBlockClass)) {
                block->AbsorbBlock(x);
            } else {
                block->AbsorbLine(x);
            }
        }
        x = next;
    }
    // Detached so that the block outlives the local list; the caller takes it over.
    block->Detach();
    return block;
}

} // namespace LA7
