// The export of the language-neutral module that finds a binary resource by
// type and name, as the platform's resource calls do: a type or name below
// 0x10000 given as a pointer value is a number, a text "#123" is the number
// 123, any other text is compared without regard to ASCII case.
#include "MessageTable.h"

#include <cstdint>

#define RESOURCE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool SameText(const char16_t* a, const char16_t* b) {
    for (; Upper(*a) == Upper(*b); a++, b++) {
        if (*a == 0) {
            return true;
        }
    }
    return false;
}

// Splits an identifier into its number (-1 when it is a text) or text.
int NumberOf(const char16_t* identifier) {
    auto value = reinterpret_cast<std::uintptr_t>(identifier);
    if (value < 0x10000) {
        return static_cast<int>(value);
    }
    if (identifier[0] != u'#' || identifier[1] == 0) {
        return -1;
    }
    long number = 0;
    for (const char16_t* c = identifier + 1; *c; c++) {
        if (*c < u'0' || *c > u'9' || number > 0xFFFF) {
            return -1;
        }
        number = number * 10 + (*c - u'0');
    }
    return number <= 0xFFFF ? static_cast<int>(number) : -1;
}

bool Matches(int number, const char16_t* text, int wantedNumber, const char16_t* wanted) {
    if (wantedNumber >= 0) {
        return text == nullptr && number == wantedNumber;
    }
    return text != nullptr && SameText(text, wanted);
}

} // namespace

// The bytes of the resource and their count in size (when given); null and
// size 0 when the module has no such resource or an identifier is null.
RESOURCE_EXPORT const void* OxFindResource(const char16_t* type, const char16_t* name, unsigned* size) {
    if (size) {
        *size = 0;
    }
    if (!type || !name) {
        return nullptr;
    }
    const int typeNumber = NumberOf(type);
    const int nameNumber = NumberOf(name);
    for (int i = 0; i < Res::resourceCount; i++) {
        const Res::TResourceEntry& entry = Res::resourceTable[i];
        if (Matches(entry.typeNumber, entry.typeName, typeNumber, type) &&
            Matches(entry.nameNumber, entry.name, nameNumber, name)) {
            if (size) {
                *size = entry.size;
            }
            return entry.data;
        }
    }
    return nullptr;
}
