#include "PageCache.h"

#include <algorithm>

#include "BatchPage.h"

namespace Engine {

void CPageCache::Touch(CBatchPage* page, int capacity) {
    std::deque<OxObj::CPtr<CBatchPage>> dropped;
    {
        std::lock_guard<std::mutex> guard(lock);
        pages.erase(std::remove_if(pages.begin(), pages.end(),
                                   [&](const OxObj::CPtr<CBatchPage>& held) { return held.Get() == page; }),
                    pages.end());
        pages.emplace_front(page);
        // The least recently used pages go, but not those a stage is working
        // on or the program holds locked (the page it shows): such a page
        // would refuse to let its image go, so it stays held and is let go
        // later, once it is free, and pages worked on in parallel never keep
        // their images for good.
        int excess = static_cast<int>(pages.size()) - capacity;
        for (auto held = pages.end(); excess > 0 && held != pages.begin();) {
            --held;
            if (!(*held)->IsInWork() && !(*held)->IsLocked()) {
                dropped.push_back(*held);
                held = pages.erase(held);
                excess--;
            }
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
