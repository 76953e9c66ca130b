// QuickSort reproduces one fixed procedure, since callers depend on the order
// it leaves equal elements in. A plain recursive statement of the same
// procedure serves as the reference: the order in which parts are sorted does
// not change the result, only the stack depth.

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "OxObj/QuickSort.h"

namespace {

struct CItem {
    int key;
    int id;
};

bool KeyBefore(const CItem& a, const CItem& b) { return a.key < b.key; }

void ReferenceSelectionSort(std::vector<CItem>& v, int start, int count) {
    for (int last = start + count - 1; last > start; last--) {
        int best = last;
        for (int k = last - 1; k >= start; k--) {
            if (KeyBefore(v[best], v[k])) {
                best = k; // only a strictly greater element replaces the one nearer the position
            }
        }
        std::swap(v[best], v[last]);
    }
}

void ReferenceSort(std::vector<CItem>& v, int start, int count) {
    if (count < 2) {
        return;
    }
    if (count <= 8) {
        ReferenceSelectionSort(v, start, count);
        return;
    }
    std::swap(v[start], v[start + count / 2]);
    const CItem pivot = v[start];
    int i = start + 1;
    int j = start + count - 1;
    while (i <= j) {
        while (i <= j && KeyBefore(v[i], pivot)) {
            i++;
        }
        while (KeyBefore(pivot, v[j])) {
            j--;
        }
        if (i <= j) {
            std::swap(v[i], v[j]);
            i++;
            j--;
        }
    }
    std::swap(v[start], v[j]);
    ReferenceSort(v, start, j - start);
    ReferenceSort(v, j + 1, start + count - j - 1);
}

std::vector<int> IdsOf(const std::vector<CItem>& items) {
    std::vector<int> ids;
    for (const CItem& item : items) {
        ids.push_back(item.id);
    }
    return ids;
}

std::vector<CItem> ItemsOf(const std::vector<int>& keys) {
    std::vector<CItem> items;
    for (int i = 0; i < static_cast<int>(keys.size()); i++) {
        items.push_back(CItem{keys[i], i});
    }
    return items;
}

} // namespace

TEST(QuickSort, MatchesTheReferenceProcedureOnRandomArraysWithTies) {
    std::mt19937 random(12345);
    for (int round = 0; round < 400; round++) {
        int count = static_cast<int>(random() % 300);
        int distinct = 1 + static_cast<int>(random() % 12); // few keys: many ties
        std::vector<int> keys;
        for (int i = 0; i < count; i++) {
            keys.push_back(static_cast<int>(random() % distinct));
        }
        std::vector<CItem> sorted = ItemsOf(keys);
        std::vector<CItem> expected = sorted;
        OxObj::QuickSort(sorted.data(), count, KeyBefore);
        ReferenceSort(expected, 0, count);
        ASSERT_EQ(IdsOf(sorted), IdsOf(expected)) << "round " << round << ", " << count << " items";
        for (int i = 1; i < count; i++) {
            ASSERT_LE(sorted[i - 1].key, sorted[i].key);
        }
    }
}

TEST(QuickSort, SmallPartsUseTheSelectionSortOnly) {
    struct Case {
        std::vector<int> keys;
        std::vector<int> ids;
    };
    const Case cases[] = {
            {{}, {}},
            {{1}, {0}},
            {{2, 1}, {1, 0}},
            {{1, 1, 1}, {0, 1, 2}},       // equal elements stay where they are
            {{1, 0, 1}, {1, 0, 2}},       // the 1 nearest the end keeps the end
            {{2, 1, 2, 0}, {3, 1, 0, 2}}, // the later 2 takes the end, the earlier one the place before it
            {{5, 4, 3, 2, 1, 0, 9, 8}, {5, 4, 3, 2, 1, 0, 7, 6}},
    };
    for (const Case& c : cases) {
        std::vector<CItem> items = ItemsOf(c.keys);
        int comparisons = 0;
        OxObj::QuickSort(items.data(), static_cast<int>(items.size()), [&](const CItem& a, const CItem& b) {
            comparisons++;
            return KeyBefore(a, b);
        });
        EXPECT_EQ(IdsOf(items), c.ids);
        int n = static_cast<int>(c.keys.size());
        EXPECT_EQ(comparisons, n * (n - 1) / 2) << "a selection sort compares every pair once";
    }
}

TEST(QuickSort, NineElementsArePartitionedOnce) {
    // The middle element (index 4) is the pivot; both sides are then at most 8.
    std::vector<CItem> items = ItemsOf({8, 3, 6, 1, 5, 7, 2, 4, 0});
    std::vector<CItem> expected = items;
    int comparisons = 0;
    OxObj::QuickSort(items.data(), 9, [&](const CItem& a, const CItem& b) {
        comparisons++;
        return KeyBefore(a, b);
    });
    ReferenceSort(expected, 0, 9);
    // 9 comparisons partition around the 5; selection sorts of 5 and 3 elements add 10 and 3.
    EXPECT_EQ(comparisons, 22);
    EXPECT_EQ(IdsOf(items), IdsOf(expected));
    EXPECT_EQ(IdsOf(items), (std::vector<int>{8, 3, 6, 1, 7, 4, 2, 5, 0}));
}
