// The command categories of one command-bar family, read from a categories
// list resource: one category resource per field of the list.
#pragma once

#include <memory>
#include <vector>

#include "Category.h"
#include "ResourceSource.h"

class CCategories {
public:
    // The family of that categories-list resource, not read yet; a null name
    // is an internal error.
    explicit CCategories(LPCWSTR listName);
    CCategories(const CCategories&) = delete;
    CCategories& operator=(const CCategories&) = delete;

    // Reads the list and every category it names; a missing or empty list
    // and every error of a category are internal errors.
    void Load(const IResourceSource& source = ResourceModules());

    int GetCount() const { return static_cast<int>(categories.size()); }
    // Category index of the family (an internal error outside the list).
    const CCategory& GetCategory(int index) const;
    CCategory& GetCategory(int index);

private:
    CResourceName listName;
    std::vector<std::unique_ptr<CCategory>> categories;
};
