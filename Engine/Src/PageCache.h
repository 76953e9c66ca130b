// The rendered pages a batch keeps: the most recently used few.
#pragma once

#include <deque>
#include <mutex>

#include "OxObj/Object.h"

namespace Engine {

class CBatchPage;

// Most recent first. When a page joins beyond the capacity, the least
// recently used page that no stage is working on and that is not locked is
// told to let its image go (CBatchPage::ReleasePage); pages in work or locked
// stay beyond the capacity, until a later page joins when they are free.
// Locked: the threads of a stage that works on pages in parallel render and
// touch their pages at the same time.
class CPageCache {
public:
    // Marks the page as just used; releases the pages beyond the capacity.
    void Touch(CBatchPage* page, int capacity);
    // Drops the page from the cache without releasing it (the page goes).
    void Forget(const CBatchPage* page);
    // Releases every page held.
    void Clear();
    int GetCount() const {
        std::lock_guard<std::mutex> guard(lock);
        return static_cast<int>(pages.size());
    }

private:
    mutable std::mutex lock;
    std::deque<OxObj::CPtr<CBatchPage>> pages;
};

} // namespace Engine
