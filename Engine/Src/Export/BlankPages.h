// What the writers make of a page of white paper, made once for each page
// size: such pages convert alike, so a run over thousands of blank pages
// renders and reads one of each size, not every one of them.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include "BatchPage.h"

namespace Engine::Export {

template <class TMade>
class CBlankPages {
public:
    // What was made of a blank page of the page's size and resolution, when
    // the page is white paper (CBatchPage::IsBlankPaper) and one such was made.
    std::optional<TMade> Find(IBatchPage* page) const {
        const std::optional<TKey> key = KeyOf(page);
        if (!key) {
            return std::nullopt;
        }
        std::lock_guard<std::mutex> guard(lock);
        const auto found = made.find(*key);
        return found != made.end() ? std::optional<TMade>(found->second) : std::nullopt;
    }
    // Keeps what was made of the page when it is white paper.
    void Keep(IBatchPage* page, const TMade& result) {
        if (const std::optional<TKey> key = KeyOf(page)) {
            std::lock_guard<std::mutex> guard(lock);
            made.emplace(*key, result);
        }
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
    mutable std::mutex lock;
    std::map<TKey, TMade> made;
};

} // namespace Engine::Export
