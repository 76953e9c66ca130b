#include "PageCache.h"

#include <algorithm>

#include "BatchPage.h"

namespace Engine {

void CPageCache::Touch(CBatchPage* page, int capacity) {
    Forget(page);
    pages.emplace_front(page);
    while (static_cast<int>(pages.size()) > capacity) {
        OxObj::CPtr<CBatchPage> oldest = pages.back();
        pages.pop_back();
        oldest->ReleasePage();
    }
}

void CPageCache::Forget(const CBatchPage* page) {
    pages.erase(std::remove_if(pages.begin(), pages.end(),
                               [&](const OxObj::CPtr<CBatchPage>& held) { return held.Get() == page; }),
                pages.end());
}

void CPageCache::Clear() {
    std::deque<OxObj::CPtr<CBatchPage>> held;
    held.swap(pages);
    for (OxObj::CPtr<CBatchPage>& page : held) {
        page->ReleasePage();
    }
}

} // namespace Engine
