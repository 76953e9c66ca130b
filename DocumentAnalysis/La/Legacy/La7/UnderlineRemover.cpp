/*
 * Deletes horizontal rules that serve as underlines. Run takes each rule within the width limit,
 * asks HasVerticalRuleNextTo whether it forms a corner, and compares its width with the words that
 * WidthOfWordsOver sums up. Both helpers stop early, which relies on the separators and the
 * objects being ordered by top.
 */
#include "Legacy/La7/UnderlineRemover.h"

#include <algorithm>

#include "OxObj/Exception.h"

namespace LA7 {

namespace {

constexpr std::uint32_t HorizontalRule = ClassBit2;
constexpr std::uint32_t VerticalRule = ClassBit3;
constexpr std::uint32_t Word = ClassBit9;

const COldImageObject& Old(const CImageObject* object) {
    const COldImageObject* old = dynamic_cast<const COldImageObject*>(object);
    if (old == nullptr) {
        OX_INTERNAL_ERROR();
    }
    return *old;
}

// A vertical rule close enough to the end of the horizontal rule u to form a corner
// with it: within twice its own width across and twice u's height along.
bool IsNextTo(const COldImageObject& vertical, const COldImageObject& u) {
    return vertical.ClassBits().HasAll(VerticalRule) && u.left - 2 * vertical.Width() < vertical.right &&
           vertical.left < 2 * vertical.Width() + u.right && u.top - 2 * u.Height() < vertical.bottom &&
           vertical.top < 2 * u.Height() + u.bottom;
}

bool HasVerticalRuleNextTo(const CImageObjectList& separators, const COldImageObject& u) {
    // Backwards the walk goes to the start of the list, because a tall vertical rule may begin far
    // above and still reach u. Forwards it can stop, as IsNextTo accepts tops less than two
    // heights below u.
    for (const CImageObject* s = CImageObjectList::Prev(&u); s != nullptr; s = CImageObjectList::Prev(s)) {
        if (IsNextTo(Old(s), u)) {
            return true;
        }
    }
    for (const CImageObject* s = CImageObjectList::Next(&u); s != nullptr; s = CImageObjectList::Next(s)) {
        if (s->top > u.bottom + 4 * u.Height()) {
            break;
        }
        if (IsNextTo(Old(s), u)) {
            return true;
        }
    }
    return false;
}

} // namespace

int CUnderlineRemover::WidthOfWordsOver(const COldImageObject& rule) const {
    int width = 0;
    for (const CImageObject* object = objects.First(); object != nullptr && object->top <= rule.top;
         object = CImageObjectList::Next(object)) {
        const COldImageObject& o = Old(object);
        if (!o.ClassBits().HasAny(Word)) {
            continue;
        }
        // Most of a word must lie over the rule: for a word 40 wide and a rule 200 wide the margin
        // is min(100, 30) = 30. A word wider than the rule is measured by half the rule instead.
        const int margin = std::min(rule.Width() / 2, 3 * o.Width() / 4);
        if (o.left + margin < rule.right && rule.left < o.right - margin && o.top - 2 < rule.bottom &&
            rule.top < o.bottom + 2) {
            width += o.Width();
        }
    }
    return width;
}

void CUnderlineRemover::Run(CImageObjectList& separators, int widthLimit) {
    CImageObject* object = separators.First();
    while (object != nullptr) {
        CImageObject* next = CImageObjectList::Next(object);
        const COldImageObject& u = Old(object);
        // A rule 100 wide goes when the words over it sum to more than 80; one without words
        // stays.
        if (u.ClassBits().HasAll(HorizontalRule) && u.Width() <= widthLimit && !HasVerticalRuleNextTo(separators, u) &&
            4 * u.Width() < 5 * WidthOfWordsOver(u)) {
            delete object;
        }
        object = next;
    }
}

} // namespace LA7
