// Command-bar families: the categories a categories list names.
#include "Categories.h"

#include "OxObj/Exception.h"

CCategories::CCategories(LPCWSTR name)
    : listName(name)
{
    if (listName.IsNull())
        OX_INTERNAL_ERROR_AT("Categories", 27);
}

void CCategories::Load(const IResourceSource& source)
{
    categories.clear();
    DWORD size = 0;
    const BYTE* data = source.Load(listName.Get(), ResourceTypeCategoriesList, size);
    if (data == nullptr || size == 0) {
        OX_INTERNAL_ERROR_AT("Categories", 41);
        return;
    }
    int left = static_cast<int>(size);
    while (left > 0) {
        categories.push_back(std::make_unique<CCategory>(CResourceName(CResourceNameOrId(data, left))));
        categories.back()->Load(source);
    }
}

const CCategory& CCategories::GetCategory(int index) const
{
    OX_ASSERT(index >= 0 && index < GetCount());
    return *categories[static_cast<size_t>(index)];
}

CCategory& CCategories::GetCategory(int index)
{
    OX_ASSERT(index >= 0 && index < GetCount());
    return *categories[static_cast<size_t>(index)];
}
