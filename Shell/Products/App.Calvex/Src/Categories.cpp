// Command-bar families: the categories a categories list names.
#include "Categories.h"

#include "OxObj/Exception.h"

CCategories::CCategories(LPCWSTR name) : listName(name) {
    if (listName.IsNull()) {
        OX_INTERNAL_ERROR_AT("Categories", 27);
    }
}

// Clearing first makes a repeated Load replace the family. It destroys the earlier categories, so
// references handed out by GetCategory end here.
void CCategories::Load(const IResourceSource& source) {
    categories.clear();
    int left = 0;
    const BYTE* data = LoadResourceFields(source, listName.Get(), ResourceTypeCategoriesList, left, "Categories", 41);
    if (data == nullptr) {
        return;
    }
    // Building each CResourceNameOrId moves data on and lowers left past one field, which is what
    // ends the loop. The category joins the list before its own Load runs.
    while (left > 0) {
        categories.push_back(std::make_unique<CCategory>(CResourceName(CResourceNameOrId(data, left))));
        categories.back()->Load(source);
    }
}

const CCategory& CCategories::GetCategory(int index) const {
    OX_ASSERT(index >= 0 && index < GetCount());
    return *categories[static_cast<size_t>(index)];
}

CCategory& CCategories::GetCategory(int index) {
    OX_ASSERT(index >= 0 && index < GetCount());
    return *categories[static_cast<size_t>(index)];
}
