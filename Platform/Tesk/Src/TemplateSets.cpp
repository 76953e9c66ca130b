/*
 * Registers template sets and finds dialogs, menus and accelerators in them. Sets are searched in
 * the order they were added and the first match wins, so an earlier set hides an equal name or
 * number in a later one. The list keeps bare pointers and results point into the sets' arrays, so
 * a set must outlive its registration and the use of its results.
 */
#include "Tesk/DialogTemplate.h"

#include <algorithm>
#include <vector>

namespace Tesk {

namespace {

std::vector<const CTemplateSet*>& Sets()
{
    static std::vector<const CTemplateSet*> sets;
    return sets;
}

// The comparison is exact, including case; an entry without a name matches nothing.
bool SameName(const WCHAR* name, const std::u16string& wanted)
{
    return name != nullptr && wanted == name;
}

} // namespace

void AddTemplateSet(const CTemplateSet* set)
{
    if (set != nullptr && std::find(Sets().begin(), Sets().end(), set) == Sets().end()) {
        Sets().push_back(set);
    }
}

void RemoveTemplateSet(const CTemplateSet* set)
{
    Sets().erase(std::remove(Sets().begin(), Sets().end(), set), Sets().end());
}

const CDialogTemplate* FindDialogTemplate(const std::u16string& name)
{
    for (const CTemplateSet* set : Sets()) {
        for (int i = 0; i < set->DialogCount; ++i) {
            if (SameName(set->Dialogs[i].Name, name)) {
                return &set->Dialogs[i];
            }
        }
    }
    return nullptr;
}

const CMenuTemplate* FindMenuTemplate(int number)
{
    for (const CTemplateSet* set : Sets()) {
        for (int i = 0; i < set->MenuCount; ++i) {
            if (set->Menus[i].Number == number) {
                return &set->Menus[i];
            }
        }
    }
    return nullptr;
}

const CAcceleratorTemplate* FindAcceleratorTemplate(const std::u16string& name)
{
    for (const CTemplateSet* set : Sets()) {
        for (int i = 0; i < set->AcceleratorCount; ++i) {
            if (SameName(set->Accelerators[i].Name, name)) {
                return &set->Accelerators[i];
            }
        }
    }
    return nullptr;
}

} // namespace Tesk
