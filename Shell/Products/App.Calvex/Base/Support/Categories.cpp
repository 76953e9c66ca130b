// Command-bar families: the categories a categories list names.
#include "Base/Support/Categories.h"

#include "OxObj/Exception.h"

CCategories::CCategories(LPCWSTR name) : listName(name) {
    if (listName.IsNull()) {
        OX_INTERNAL_ERROR_AT("Categories", 27);
    }
}

// Each field of the list names one category, which is loaded in place. The loop ends because
// reading a field moves data forward and lowers left.
void CCategories::Load(const IResourceSource& source) {
    categories.clear();
    int left = 0;
    const BYTE* data = LoadResourceFields(source, listName.Get(), ResourceTypeCategoriesList, left, "Categories", 41);
    if (data == nullptr) {
        return;
    }
    while (left > 0) {
        categories.push_back(std::make_unique<CCategory>(CResourceName(CResourceNameOrId(data, left))));
        categories.back()->Load(source);
    }
    // BuildCommandIndex insists on an empty index.
    commandIndex.clear();
    BuildCommandIndex();
}

void CCategories::BuildCommandIndex() {
    if (!commandIndex.empty()) {
        OX_INTERNAL_ERROR_AT("Categories", 140);
    }
    for (int i = 0; i < GetCount(); ++i) {
        CCategory& category = *categories[static_cast<size_t>(i)];
        for (int c = 0; c < category.GetCommandCount(); ++c) {
            CCommand& command = category.GetCommand(c);
            // emplace keeps an existing entry, so an id found in categories 0 and 2 is indexed
            // under 0. The index stores plain pointers into the categories and has to be rebuilt
            // whenever they change.
            commandIndex.emplace(command.GetId(), CIndexEntry{&command, i});
        }
    }
}

// For an unknown id categoryIndex is left untouched, so callers must test the returned pointer
// first.
CCommand* CCategories::FindCommand(int id, int* categoryIndex) const {
    const auto found = commandIndex.find(id);
    if (found == commandIndex.end()) {
        return nullptr;
    }
    if (categoryIndex != nullptr) {
        *categoryIndex = found->second.CategoryIndex;
    }
    return found->second.Command;
}

void CCategories::MarkAsControls(std::initializer_list<int> ids) {
    for (int id : ids) {
        if (CCommand* command = FindCommand(id)) {
            // Adds the flag to those already set. The ids are looked up in the index, so this has
            // an effect only after Load.
            command->SetFlags(command->GetFlags() | CCommand::FlagControl);
        }
    }
}

SIZE CCategories::GetPictureSize() const {
    if (categories.empty()) {
        OX_INTERNAL_ERROR_AT("Categories", 110);
    }
    int width = 0;
    int height = 0;
    // The first category's normal pictures stand for the whole family; sizes of the others are not
    // compared.
    ImageList_GetIconSize(categories.front()->GetNormalImageList(), &width, &height);
    return SIZE{width, height};
}

const CCategory& CCategories::GetCategory(int index) const {
    OX_ASSERT(index >= 0 && index < GetCount());
    return *categories[static_cast<size_t>(index)];
}

CCategory& CCategories::GetCategory(int index) {
    OX_ASSERT(index >= 0 && index < GetCount());
    return *categories[static_cast<size_t>(index)];
}
