// The rendered pages a batch keeps: the most recently used few.
#pragma once

#include <deque>

#include "OxObj/Object.h"

namespace Engine {

class CBatchPage;

// Most recent first. When a page joins beyond the capacity, the least
// recently used page is told to let its image go (CBatchPage::ReleasePage).
class CPageCache {
public:
    // Marks the page as just used; releases the pages beyond the capacity.
    void Touch(CBatchPage* page, int capacity);
    // Drops the page from the cache without releasing it (the page goes).
    void Forget(const CBatchPage* page);
    // Releases every page held.
    void Clear();
    int GetCount() const { return static_cast<int>(pages.size()); }

private:
    std::deque<OxObj::CPtr<CBatchPage>> pages;
};

} // namespace Engine
