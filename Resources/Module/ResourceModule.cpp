// The exports of a resource module: message names to string ids, the names
// by position, the format version, the string of an id and the templates. Constant data only:
// any thread may call at any time.
#include "MessageTable.h"

#define RESOURCE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const int messageSystemVersion = 200;

// Compares two names code unit by code unit as unsigned 16-bit values.
int CompareNames(const char16_t* a, const char16_t* b) {
    for (;; a++, b++) {
        if (*a != *b) {
            return *a < *b ? -1 : 1;
        }
        if (*a == 0) {
            return 0;
        }
    }
}

} // namespace

// The string id of the named message; 0 when the table has no such name.
RESOURCE_EXPORT int GetResourceID(const char16_t* name) {
    int low = 0;
    int high = Res::messageCount - 1;
    if (!name || high < 0) {
        return 0;
    }
    while (low <= high) {
        int middle = (low + high) / 2;
        int order = CompareNames(name, Res::messageTable[middle].name);
        if (order == 0) {
            return Res::messageTable[middle].id;
        }
        if (order < 0) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return 0;
}

// The number of messages in the table.
RESOURCE_EXPORT int NumberOfMessages() { return Res::messageCount; }

// The name at a position 0 .. NumberOfMessages() - 1; null for any other
// index, so that a caller's wrong index reads nothing outside the table.
RESOURCE_EXPORT const char16_t* GetMessageName(int index) {
    if (index < 0 || index >= Res::messageCount) {
        return nullptr;
    }
    return Res::messageTable[index].name;
}

// The version of this module format.
RESOURCE_EXPORT int GetMessageSystemVersion() { return messageSystemVersion; }

// The string resource of an id, ended by 0: a message text or a command
// string; null when the module has none.
RESOURCE_EXPORT const char16_t* OxGetStringResource(unsigned id) {
    unsigned position = id - static_cast<unsigned>(Res::firstMessageId);
    if (id >= static_cast<unsigned>(Res::firstMessageId) && position < static_cast<unsigned>(Res::messageCount)) {
        return Res::messageTexts[position];
    }
    int low = 0;
    int high = Res::commandStringCount - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        unsigned middleId = static_cast<unsigned>(Res::commandStrings[middle].id);
        if (middleId == id) {
            return Res::commandStrings[middle].text;
        }
        if (id < middleId) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return nullptr;
}

// The dialogs, menus and accelerator tables of the module, for the window
// library's template search.
RESOURCE_EXPORT const Tesk::CTemplateSet* OxGetTemplateSet() { return &Res::templateSet; }
