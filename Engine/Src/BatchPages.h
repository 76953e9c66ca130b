// The page list of a batch, numbered in order.
#pragma once

#include <vector>

#include "BatchPage.h"
#include "Engine/Batch.h"

namespace Engine {

class CBatchPages : public IBatchPages, public OxObj::CObject {
public:
    int GetCount() const override { return static_cast<int>(pages.size()); }
    IBatchPage* GetAt(int index) override;
    void Remove(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages) override;
    void RemoveAreas(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, DWORD flags) override;

    void Add(OxObj::CPtr<CBatchPage> page);
    void RemoveAll();
    // Public, so code outside can change the list without Renumber, which is private. Remove and
    // RemoveAreas name their parameter pages too; a definition that keeps that name reaches this
    // list as this->pages.
    std::vector<OxObj::CPtr<CBatchPage>> pages;

private:
    void Renumber();
};

} // namespace Engine
