/*
 * Merges working copies of text fragments, then builds each finished word from the original
 * fragments. WordOf makes a copy in which vertical lines lie horizontally, Build sorts the copies
 * of one direction by top, and CWordMerger joins those whose MergeQuality is high enough. A merged
 * copy holds just a united rectangle, a size and pointers to its fragments; MakeWord goes back to
 * these for the real edges, line values and text. The fragments are pointed to, not copied, so the
 * vector given to the constructor must stay alive and unchanged while Build runs.
 */
#include "Stages/ObjectLayer/XTextWordBuilder.h"

#include <algorithm>
#include <cstdlib>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"

namespace {

const char* const sourceName = "XTextWordBuilder";

using CWord = CXTextWordBuilder::CWord;

// Words merge when the product of their agreement across and their gap quality
// reaches this level.
constexpr int mergeLevel = 512;

// The working word of a fragment: the line values replace the edges they stand
// for, and vertical lines are transposed.
CWord* WordOf(const CXTextFragment& fragment) {
    const CXTextObject& f = fragment.object;
    auto* word = new CWord;
    word->direction = f.Direction();
    word->left = f.Left();
    word->top = f.Top();
    word->right = f.Right();
    word->bottom = f.Bottom();
    word->leftReal = f.IsLeftReal();
    word->topReal = f.IsTopReal();
    word->rightReal = f.IsRightReal();
    word->bottomReal = f.IsBottomReal();
    const bool ascender = f.IsAscenderKnown() && f.Ascender() >= 0;
    const bool baseline = f.IsBaselineKnown() && f.Baseline() >= 0;
    auto replace = [](bool known, int value, int& edge, bool& real) {
        if (known) {
            edge = value;
            real = true;
        }
    };
    // Directions 1 and 3 have their line values on the left and right edges, so this must happen
    // before the transposition, while the edges still hold page coordinates.
    switch (word->direction) {
    case 0:
        replace(ascender, f.Ascender(), word->top, word->topReal);
        replace(baseline, f.Baseline(), word->bottom, word->bottomReal);
        break;
    case 1:
        replace(ascender, f.Ascender(), word->right, word->rightReal);
        replace(baseline, f.Baseline(), word->left, word->leftReal);
        break;
    case 2:
        replace(baseline, f.Baseline(), word->top, word->topReal);
        replace(ascender, f.Ascender(), word->bottom, word->bottomReal);
        break;
    case 3:
        replace(ascender, f.Ascender(), word->left, word->leftReal);
        replace(baseline, f.Baseline(), word->right, word->rightReal);
        break;
    default:
        break;
    }
    // After the swap left and right measure along the line, top and bottom across it. A direction
    // 1 fragment with left 50, top 100, right 70, bottom 300 becomes left 100, top 50, right 300,
    // bottom 70.
    if (word->direction == 1 || word->direction == 3) {
        std::swap(word->left, word->top);
        std::swap(word->right, word->bottom);
        std::swap(word->leftReal, word->topReal);
        std::swap(word->rightReal, word->bottomReal);
    }
    // Without a size the extent across the line stands in. This has to follow the swap; before it,
    // bottom - top of a vertical line would be its length.
    word->size = f.Size() >= 0 ? f.Size() : word->bottom - word->top;
    word->fragments.push_back(&fragment);
    return word;
}

// Agreement of two edges t apart for words of size s: full up to s / 6, none from 2s.
int EdgeAgreement(int t, int s) {
    if (6 * t <= s) {
        return 1024;
    }
    if (t >= 2 * s) {
        return 0;
    }
    // Falls linearly between the two limits. For s = 24, t = 4 still gives 1024, t = 16 gives 1024
    // * 192 / 264 = 744 and t = 48 gives 0.
    return static_cast<int>(1024LL * (12 * s - 6 * t) / (11 * s));
}

// The gap quality: the trapezoid -s/6, -s/12, s/8, s/4 (in 24ths of s).
int GapQuality(int gap, int s) {
    // Scaling the gap by 24 keeps the limits whole numbers. For s = 24, gaps from -2 to 3 give
    // 1024, a gap of 4 gives 682, and gaps of -4 or 6 give 0. The caller must pass a positive s,
    // or the limits lose their order and the divisors can be 0.
    const long long x = 24LL * gap;
    const long long a = -4LL * s;
    const long long b = -2LL * s;
    const long long c = 3LL * s;
    const long long d = 6LL * s;
    if (x <= a || x >= d) {
        return 0;
    }
    if (x < b) {
        return static_cast<int>(1024 * (x - a) / (b - a));
    }
    if (x <= c) {
        return 1024;
    }
    return static_cast<int>(1024 * (d - x) / (d - c));
}

// Fragments of one run were parted by a separating character, so they must not be rejoined however
// close they lie. A merged word keeps all its fragments, so this also stops two pieces of one run
// from meeting through a third fragment.
bool ShareRun(const CWord& a, const CWord& b) {
    for (const CXTextFragment* f : a.fragments) {
        for (const CXTextFragment* g : b.fragments) {
            if (f->runId == g->runId) {
                return true;
            }
        }
    }
    return false;
}

// Expects a list of one direction sorted by top, and keeps it sorted by top through each merge.
class CWordMerger : public CAbstractObjectBuilder<CWord> {
public:
    explicit CWordMerger(OxObj::CList<CWord>& list) : CAbstractObjectBuilder<CWord>(list) {}

    bool IsSeed(const CWord*) const override { return true; }
    // With the list sorted by top, once a word fails this test the words after it fail too.
    bool IsInForwardRange(const CWord* seed, const CWord* next) const override { return next->top < seed->bottom; }
    bool IsInBackwardRange(const CWord* seed, const CWord* previous) const override {
        return seed->top < previous->bottom;
    }
    bool TryMerge(CWord*& seed, CWord* other) override {
        if (seed->direction != other->direction) {
            OX_INTERNAL_ERROR_AT(sourceName, 503);
            return false;
        }
        if (ShareRun(*seed, *other) || CXTextWordBuilder::MergeQuality(*seed, *other) < mergeLevel) {
            return false;
        }
        // The united word takes the smaller top, so the seed moves to the place of the other word
        // to keep the list sorted. This must come before the edges are united, which would
        // overwrite the seed's old top.
        if (other->top < seed->top) {
            seed->Detach();
            List().InsertBefore(other, seed);
        }
        UniteEdge(seed->left, seed->leftReal, other->left, other->leftReal, true);
        UniteEdge(seed->top, seed->topReal, other->top, other->topReal, true);
        UniteEdge(seed->right, seed->rightReal, other->right, other->rightReal, false);
        UniteEdge(seed->bottom, seed->bottomReal, other->bottom, other->bottomReal, false);
        seed->size = std::max(seed->size, other->size);
        seed->fragments.insert(seed->fragments.end(), other->fragments.begin(), other->fragments.end());
        // The other word is gone after a successful merge; its pointer must not be used again. Its
        // fragments live on, as the word holds only pointers to them.
        other->Detach();
        delete other;
        return true;
    }

private:
    static void UniteEdge(int& edge, bool& real, int other, bool otherReal, bool smaller) {
        // Equality is handled first because the comparison below would take an equal value for a
        // larger one when smaller is false. Otherwise the outer edge wins and brings its own real
        // mark with it.
        if (edge == other) {
            real = real || otherReal;
        } else if ((other < edge) == smaller) {
            edge = other;
            real = otherReal;
        }
    }
};

// The rule for baseline, ascender and size: the values of the fragments that have
// one, weighed by their widths; the known ones alone unless the others are wider.
struct CValueChoice {
    bool set = false;
    int value = -1;
    // True when the value rests on known values alone; MakeWord uses it to decide whether the size
    // counts as known.
    bool fromKnownOnly = false;
};

// The getter returns the value and reports through its second argument whether it is known; a
// negative value means none. The last two arguments are the codes of the internal errors raised
// here.
template <class TGet>
CValueChoice ChooseValue(const std::vector<const CXTextFragment*>& fragments, int wordWidth, bool vertical, TGet get,
                         int zeroWidthLine, int unsetLine) {
    std::vector<const CXTextFragment*> known;
    std::vector<const CXTextFragment*> other;
    long long knownWidth = 0;
    long long otherWidth = 0;
    for (const CXTextFragment* f : fragments) {
        bool isKnown = false;
        if (get(f->object, isKnown) < 0) {
            continue;
        }
        const CRectangularArea r = f->object.GetRect();
        const int width = vertical ? r.Height() : r.Width();
        (isKnown ? known : other).push_back(f);
        (isKnown ? knownWidth : otherWidth) += width;
    }
    std::vector<const CXTextFragment*> group = known;
    long long total = knownWidth;
    CValueChoice choice;
    // On equal widths both groups count, and the known values stay first in the group, which
    // matters for ties below.
    if (otherWidth >= knownWidth) {
        group.insert(group.end(), other.begin(), other.end());
        total += otherWidth;
    } else {
        choice.fromKnownOnly = true;
    }
    // The fragments with a value must cover more than half of the word's length: for a word 100
    // long, a total of 50 gives no value and 51 does.
    if (group.empty() || wordWidth >= 2 * total) {
        return CValueChoice();
    }
    // Guards the division below; a total of 0 gets this far only when wordWidth is negative.
    if (total == 0) {
        OX_INTERNAL_ERROR_AT(sourceName, zeroWidthLine);
        return CValueChoice();
    }
    long long sum = 0;
    for (const CXTextFragment* f : group) {
        bool isKnown = false;
        const int value = get(f->object, isKnown);
        if (value < 0) {
            OX_INTERNAL_ERROR_AT(sourceName, unsetLine);
            return CValueChoice();
        }
        const CRectangularArea r = f->object.GetRect();
        sum += static_cast<long long>(value) * (vertical ? r.Height() : r.Width());
    }
    // The weighted mean, rounded to the nearest integer. Values 100 over width 30 and 103 over
    // width 10 give 4030 / 40 = 100.75, so 101.
    const long long mean = sum >= 0 ? (2 * sum + total) / (2 * total) : -((-2 * sum + total) / (2 * total));
    long long bestDistance = -1;
    // The result is a value some fragment really has, not the mean: with a mean of 101, 100 is
    // chosen over 103. On equal distance the earlier fragment wins, so a known value beats an
    // unknown one.
    for (const CXTextFragment* f : group) {
        bool isKnown = false;
        const int value = get(f->object, isKnown);
        const long long distance = std::llabs(value - mean);
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            choice.value = value;
        }
    }
    choice.set = true;
    return choice;
}

} // namespace

// Multiplies the agreement of the tops, that of the bottoms and the gap quality, so one bad factor
// is enough to prevent a merge. With s = 24, tops 16 apart, equal bottoms and a gap of 4 the
// result is 744 * 682 / 1024 = 495, just below mergeLevel. The smaller size sets the tolerances.
int CXTextWordBuilder::MergeQuality(const CWord& a, const CWord& b) {
    const int s = std::min(a.size, b.size);
    if (s <= 0) {
        return 0;
    }
    const int across =
            EdgeAgreement(std::abs(a.top - b.top), s) * EdgeAgreement(std::abs(a.bottom - b.bottom), s) / 1024;
    // Either word may come first on the line, so both orders are tried and the better one counts.
    const int gap = std::max(GapQuality(b.left - a.right, s), GapQuality(a.left - b.right, s));
    return across * gap / 1024;
}

void CXTextWordBuilder::Build(std::vector<std::unique_ptr<CXTextObject>>& words) {
    OxObj::CList<CWord> all;
    for (const CXTextFragment& fragment : fragments) {
        CWord* word = WordOf(fragment);
        // The test sees the edges after the line values replaced them. A fragment dropped here
        // adds no word and its text does not reach the output.
        if (word->IsEmpty()) {
            delete word;
            continue;
        }
        all.AddLast(word);
    }
    for (const int direction : {0, 2, 1, 3}) {
        OxObj::CList<CWord> list;
        for (CWord* word = all.First(); word != nullptr;) {
            // Taken before Detach, which removes the word from the list being walked.
            CWord* next = OxObj::CList<CWord>::Next(word);
            if (word->direction == direction) {
                word->Detach();
                list.AddLast(word);
            }
            word = next;
        }
        // The merger relies on this order by top.
        OxObj::SortListByComparator(list, [](const CWord* a, const CWord* b) {
            return a->top != b->top ? a->top < b->top : a->left < b->left;
        });
        CWordMerger(list).Build();
        // Words are made from the original fragments, so the transposed coordinates never reach
        // the output.
        for (CWord* word = list.First(); word != nullptr; word = OxObj::CList<CWord>::Next(word)) {
            words.push_back(MakeWord(word->fragments));
        }
        list.DeleteAll();
    }
    // Words whose direction is none of the four are still here; each becomes a word of its own.
    for (CWord* word = all.First(); word != nullptr; word = OxObj::CList<CWord>::Next(word)) {
        words.push_back(MakeWord(word->fragments));
    }
    all.DeleteAll();
}

std::unique_ptr<CXTextObject> CXTextWordBuilder::MakeWord(const std::vector<const CXTextFragment*>& parts) {
    std::unique_ptr<CXTextObject> word(new CXTextObject);
    if (parts.empty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 33);
        return word;
    }
    bool verticalWriting = true;
    for (const CXTextFragment* f : parts) {
        word->RunIds.push_back(f->runId);
        // One fragment in another mode is enough to make the whole word not vertical.
        verticalWriting = verticalWriting && f->modeValue == 1;
    }
    word->SetVerticalWritingMode(verticalWriting);

    // Per edge the extreme coordinate; on equal coordinates any real mark counts.
    struct CEdge {
        int value;
        bool real;
    };
    // Here -1 marks an edge not yet set; without that test no larger coordinate could replace it
    // as left or top.
    CEdge edges[4] = {{-1, false}, {-1, false}, {-1, false}, {-1, false}};
    const int direction = parts.front()->object.Direction();
    bool directionKnown = false;
    for (const CXTextFragment* f : parts) {
        const CXTextObject& o = f->object;
        if (o.Direction() != direction) {
            OX_INTERNAL_ERROR_AT(sourceName, 99);
            return word;
        }
        directionKnown = directionKnown || o.IsDirectionKnown();
        const CEdge own[4] = {{o.Left(), o.IsLeftReal()},
                              {o.Top(), o.IsTopReal()},
                              {o.Right(), o.IsRightReal()},
                              {o.Bottom(), o.IsBottomReal()}};
        for (int e = 0; e < 4; e++) {
            const bool smaller = e < 2;
            if (edges[e].value == -1 || (smaller ? own[e].value < edges[e].value : own[e].value > edges[e].value)) {
                edges[e] = own[e];
            } else if (own[e].value == edges[e].value) {
                edges[e].real = edges[e].real || own[e].real;
            }
        }
    }
    word->SetLeft(edges[0].value, edges[0].real);
    word->SetTop(edges[1].value, edges[1].real);
    word->SetRight(edges[2].value, edges[2].real);
    word->SetBottom(edges[3].value, edges[3].real);
    word->SetDirection(direction, directionKnown);

    const bool vertical = direction == 1 || direction == 3;
    const CRectangularArea rect = word->GetRect();
    // The length along the line in page coordinates, the same measure ChooseValue uses as the
    // weight of a fragment.
    const int wordWidth = vertical ? rect.Height() : rect.Width();
    const CValueChoice baseline = ChooseValue(
            parts, wordWidth, vertical,
            [](const CXTextObject& o, bool& known) {
                known = o.IsBaselineKnown();
                return o.Baseline();
            },
            128, 133);
    const CValueChoice ascender = ChooseValue(
            parts, wordWidth, vertical,
            [](const CXTextObject& o, bool& known) {
                known = o.IsAscenderKnown();
                return o.Ascender();
            },
            222, 227);
    const CValueChoice size = ChooseValue(
            parts, wordWidth, vertical,
            [](const CXTextObject& o, bool& known) {
                known = o.IsSizeKnown();
                return o.Size();
            },
            330, 335);
    if (baseline.set) {
        word->SetBaseline(baseline.value, true);
    }
    if (ascender.set) {
        word->SetAscender(ascender.value, true);
    }
    if (size.set) {
        word->SetSize(size.value, size.fromKnownOnly);
    }
    // Baseline and ascender are chosen separately and may come from different fragments, so they
    // can contradict each other. In direction 0, baseline 200 and ascender 170 give a height of 30
    // and stay; if the height is not positive, both are cleared.
    if (baseline.set && ascender.set) {
        const int height =
                (direction == 0 || direction == 3) ? baseline.value - ascender.value : ascender.value - baseline.value;
        if (height <= 0) {
            word->SetBaseline(CXObject::Unset, false);
            word->SetAscender(CXObject::Unset, false);
        }
    }

    std::vector<const CXTextFragment*> ordered = parts;
    // The parts come in merge order, which need not be reading order. Direction 4 has no reading
    // order to sort by and keeps the given one.
    if (direction != 4) {
        std::stable_sort(ordered.begin(), ordered.end(), [direction](const CXTextFragment* a, const CXTextFragment* b) {
            switch (direction) {
            case 0:
                return a->object.Left() < b->object.Left();
            case 1:
                return a->object.Top() < b->object.Top();
            case 2:
                return a->object.Right() > b->object.Right();
            default:
                return a->object.Bottom() > b->object.Bottom();
            }
        });
    }
    // The parts are joined without a space, since they are pieces of one word; a single unreliable
    // part makes the whole text unreliable.
    std::u16string text;
    bool reliable = true;
    for (const CXTextFragment* f : ordered) {
        const OxObj::CUnicodeString& part = f->object.Text();
        text.append(part.Ptr(), part.Length());
        reliable = reliable && f->object.IsTextReliable();
    }
    word->SetText(OxObj::CUnicodeString(text.c_str(), static_cast<int>(text.size())));
    word->SetTextReliable(reliable);
    return word;
}
