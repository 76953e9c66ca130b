// The command categories of one command-bar family, read from a categories
// list resource: one category resource per field of the list.
#pragma once

#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Base/Support/Category.h"
#include "Base/Support/ResourceSource.h"

namespace Tesk {
class CWindow;
}

// Makes the window a toolbar shows for a command marked as a control.
class IControlFactory {
public:
    virtual ~IControlFactory() = default;
    // The control for the command, a child of the parent (the toolbar).
    virtual Tesk::CWindow* CreateControl(int commandId, HWND parent) = 0;
};

class CCategories {
public:
    // The family of that categories-list resource, not read yet; a null name
    // is an internal error.
    explicit CCategories(LPCWSTR listName);
    CCategories(const CCategories&) = delete;
    CCategories& operator=(const CCategories&) = delete;

    // Reads the list and every category it names and indexes their commands;
    // a missing or empty list and every error of a category are internal
    // errors.
    void Load(const IResourceSource& source = ResourceModules());
    // The command of that id and the index of its category, or null.
    CCommand* FindCommand(int id, int* categoryIndex = nullptr) const;
    // The picture size of the first category (internal error without one).
    SIZE GetPictureSize() const;
    void SetControlFactory(IControlFactory* factory) { controlFactory = factory; }
    // Marks the commands as controls (flag FlagControl); an id the family
    // does not have is skipped.
    void MarkAsControls(std::initializer_list<int> ids);
    IControlFactory* GetControlFactory() const { return controlFactory; }

    int GetCount() const { return static_cast<int>(categories.size()); }
    // Category index of the family (an internal error outside the list).
    const CCategory& GetCategory(int index) const;
    CCategory& GetCategory(int index);

private:
    struct CIndexEntry {
        CCommand* Command;
        int CategoryIndex;
    };
    void BuildCommandIndex();

    CResourceName listName;
    std::vector<std::unique_ptr<CCategory>> categories;
    IControlFactory* controlFactory = nullptr;
    std::unordered_map<int, CIndexEntry> commandIndex;
};
