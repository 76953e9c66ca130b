/*
 * Keeps recently used pages in a deque, newest at the front, and has the pages that fall off the
 * back release their images. Touch and Clear first move those pages into a local deque and call
 * ReleasePage after the guard's scope has ended, so a release does not run under the lock.
 */
#include "PageCache.h"

#include <algorithm>

#include "BatchPage.h"

namespace Engine {

void CPageCache::Touch(CBatchPage* page, int capacity) {
    std::deque<OxObj::CPtr<CBatchPage>> dropped;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Taking the page out first keeps it in the deque once: touching A in B, A gives A, B.
        pages.erase(std::remove_if(pages.begin(), pages.end(),
                                   [&](const OxObj::CPtr<CBatchPage>& held) { return held.Get() == page; }),
                    pages.end());
        pages.emplace_front(page);
        // Capacity 0 drops even the page just added.
        while (static_cast<int>(pages.size()) > capacity) {
            dropped.push_back(pages.back());
            pages.pop_back();
        }
    }
    for (OxObj::CPtr<CBatchPage>& oldest : dropped) {
        oldest->ReleasePage();
    }
}

void CPageCache::Forget(const CBatchPage* page) {
    std::lock_guard<std::mutex> guard(lock);
    pages.erase(std::remove_if(pages.begin(), pages.end(),
                               [&](const OxObj::CPtr<CBatchPage>& held) { return held.Get() == page; }),
                pages.end());
}

void CPageCache::Clear() {
    std::deque<OxObj::CPtr<CBatchPage>> held;
    {
        std::lock_guard<std::mutex> guard(lock);
        held.swap(pages);
    }
    for (OxObj::CPtr<CBatchPage>& page : held) {
        page->ReleasePage();
    }
}

} // namespace Engine
