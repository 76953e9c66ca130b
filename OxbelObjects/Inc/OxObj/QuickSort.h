// The library's in-place sort. It is not stable, and results elsewhere depend
// on the order in which it leaves equal elements, so the procedure is fixed:
// middle element as pivot, an explicit stack of 32 pending parts with the
// smaller part sorted first, and a selection sort for parts of 8 elements or
// fewer. No recursion, no allocation.
#pragma once

#include <utility>

namespace OxObj {

// Sorts count items so that before(a, b) holds for no a placed after b;
// before(a, b) says whether a comes before b.
template <class T, class Less>
void QuickSort(T* items, int count, Less before) {
    using std::swap;
    const int selectionSortLimit = 8;
    const int stackSize = 32;
    if (count < 2) {
        return;
    }
    struct CPart {
        int start;
        int count;
    };
    CPart pending[stackSize];
    int pendingCount = 0;

    T* part = items;
    int n = count;
    for (;;) {
        if (n > selectionSortLimit) {
            // Partition around the middle element, kept at the front while scanning.
            swap(part[0], part[n / 2]);
            int i = 1;
            int j = n - 1;
            for (;;) {
                while (i <= j && before(part[i], part[0])) {
                    i++;
                }
                while (before(part[0], part[j])) {
                    j--;
                }
                if (i > j) {
                    break;
                }
                swap(part[i], part[j]);
                i++;
                j--;
            }
            swap(part[0], part[j]);

            // The larger side waits on the stack; the smaller is sorted next.
            int leftCount = j;
            int rightStart = j + 1;
            int rightCount = n - j - 1;
            int start = static_cast<int>(part - items);
            CPart larger;
            CPart smaller;
            if (leftCount > rightCount || leftCount == rightCount) {
                larger = CPart{start, leftCount};
                smaller = CPart{start + rightStart, rightCount};
            } else {
                larger = CPart{start + rightStart, rightCount};
                smaller = CPart{start, leftCount};
            }
            if (larger.count >= 2) {
                pending[pendingCount++] = larger;
            }
            if (smaller.count >= 2) {
                part = items + smaller.start;
                n = smaller.count;
                continue;
            }
        } else {
            // Selection sort: the element that sorts last among positions
            // 0..last goes to last; of equal elements the one nearest the
            // position stays there.
            for (int last = n - 1; last >= 1; last--) {
                int chosen = last;
                for (int k = last - 1; k >= 0; k--) {
                    if (before(part[chosen], part[k])) {
                        chosen = k;
                    }
                }
                if (chosen != last) {
                    swap(part[chosen], part[last]);
                }
            }
        }
        if (pendingCount == 0) {
            return;
        }
        pendingCount--;
        part = items + pending[pendingCount].start;
        n = pending[pendingCount].count;
    }
}

// Sorts with operator<.
template <class T>
void QuickSort(T* items, int count) {
    QuickSort(items, count, [](const T& a, const T& b) { return a < b; });
}

} // namespace OxObj
