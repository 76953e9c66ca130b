/*
 * Keeps a batch's pages in order, with each page's index equal to its position in the array. Calls
 * that take a list of pages check the whole list before changing anything, and a page is detached
 * before the array drops it.
 */
#include "BatchPages.h"

#include <algorithm>

#include "OxObj/Exception.h"

namespace Engine {

IBatchPage* CBatchPages::GetAt(int index) {
    if (index < 0 || index >= GetCount()) {
        OX_INTERNAL_ERROR();
        return nullptr;
    }
    return pages[index].Get();
}

void CBatchPages::Add(OxObj::CPtr<CBatchPage> page) {
    // The count before the push is the new page's position: a fourth page gets index 3.
    page->SetIndex(GetCount());
    pages.push_back(std::move(page));
}

void CBatchPages::Remove(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& removed) {
    // Every page must be one of ours before anything is removed.
    for (const OxObj::CPtr<IBatchPage>& page : removed) {
        const bool ours = std::any_of(pages.begin(), pages.end(), [&](const OxObj::CPtr<CBatchPage>& held) {
            return static_cast<IBatchPage*>(held.Get()) == page.Get();
        });
        if (!ours) {
            OX_INTERNAL_ERROR();
            return;
        }
    }
    for (const OxObj::CPtr<IBatchPage>& page : removed) {
        auto found = std::find_if(pages.begin(), pages.end(), [&](const OxObj::CPtr<CBatchPage>& held) {
            return static_cast<IBatchPage*>(held.Get()) == page.Get();
        });
        // A page listed twice passes the check above but is already gone the second time, so it is
        // skipped.
        if (found != pages.end()) {
            (*found)->Detach();
            pages.erase(found);
        }
    }
    // Removing pages 1 and 3 of five leaves old 0, 2 and 4 as 0, 1 and 2.
    Renumber();
}

void CBatchPages::RemoveAreas(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& chosen, DWORD flags) {
    // Every page must be one of ours before any area goes.
    std::vector<CBatchPage*> found;
    for (const OxObj::CPtr<IBatchPage>& page : chosen) {
        auto held = std::find_if(pages.begin(), pages.end(), [&](const OxObj::CPtr<CBatchPage>& ours) {
            return static_cast<IBatchPage*>(ours.Get()) == page.Get();
        });
        // The flags are tested once per page, so an empty list does nothing whatever they are.
        if (flags != RAF_All || held == pages.end()) {
            OX_INTERNAL_ERROR();
            return;
        }
        found.push_back(held->Get());
    }
    for (CBatchPage* page : found) {
        Engine::RemoveAreas(*page->RenderPage());
    }
}

void CBatchPages::RemoveAll() {
    for (OxObj::CPtr<CBatchPage>& page : pages) {
        // Other references may keep a page alive after the clear, so its owner is cut first.
        page->Detach();
    }
    pages.clear();
}

void CBatchPages::Renumber() {
    for (size_t i = 0; i < pages.size(); i++) {
        pages[i]->SetIndex(static_cast<int>(i));
    }
}

} // namespace Engine
