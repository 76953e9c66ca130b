// What the writers make of a page of white paper, made once for each page
// size: such pages convert alike, so a run over thousands of blank pages
// renders and reads one of each size, not every one of them.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

#include "BatchPage.h"

namespace Engine::Export {

template <class TMade>
class CBlankPages {
public:
    // What is made of the page: make() called here, unless the page is white
    // paper (CBatchPage::IsBlankPaper) of a size and resolution already made,
    // which is then shared. While one thread makes a blank page of a size,
    // the others that meet one of that size wait for it, so that each size is
    // made once however many threads start on such pages at the same time;
    // when its make() fails, the next of them makes it.
    TMade MadeOf(IBatchPage* page, const std::function<TMade()>& make) {
        const std::optional<TKey> key = KeyOf(page);
        if (!key) {
            return make();
        }
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            if (const auto found = made.find(*key); found != made.end()) {
                return found->second;
            }
            if (making.insert(*key).second) {
                break;
            }
            madeOne.wait(guard);
        }
        guard.unlock();
        std::optional<TMade> result;
        try {
            result.emplace(make());
        } catch (...) {
            Ended(*key, nullptr);
            throw;
        }
        Ended(*key, &*result);
        return std::move(*result);
    }

    // Whether the page is white paper, whose results may be shared.
    static bool IsBlankPaper(IBatchPage* page) { return KeyOf(page).has_value(); }

private:
    using TKey = std::tuple<long, long, int>;
    static std::optional<TKey> KeyOf(IBatchPage* page) {
        const auto* own = dynamic_cast<const CBatchPage*>(page);
        if (own == nullptr || !own->IsBlankPaper()) {
            return std::nullopt;
        }
        const OxObj::CSize size = own->GetSize();
        return TKey(size.cx, size.cy, page->GetResolution());
    }
    // Ends the making of a size, keeping what was made when there is one.
    void Ended(const TKey& key, const TMade* result) {
        {
            std::lock_guard<std::mutex> guard(lock);
            making.erase(key);
            if (result != nullptr) {
                made.emplace(key, *result);
            }
        }
        madeOne.notify_all();
    }
    std::mutex lock;
    std::condition_variable madeOne;
    std::set<TKey> making;
    std::map<TKey, TMade> made;
};

} // namespace Engine::Export
