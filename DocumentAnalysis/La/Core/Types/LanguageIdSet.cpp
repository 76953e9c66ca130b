/*
 * Turns a text of language words into a set of ids. The constructor cuts the text at white space
 * and passes each word to AddWord, which chooses between every language, a family and a single
 * language. All three routes end in Add.
 */
#include "Core/Types/LanguageIdSet.h"

#include "Lingotab/LanguageIds.h"
#include "OxObj/Array.h"
#include "OxObj/Exception.h"
#include "OxObj/UnicodeString.h"

namespace {

bool IsAllLanguagesWord(const char* word) {
    const char allLanguages[] = "@all";
    int i = 0;
    for (; word[i] != 0 && allLanguages[i] != 0; i++) {
        const char lower = (word[i] >= 'A' && word[i] <= 'Z') ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
        if (lower != allLanguages[i]) {
            return false;
        }
    }
    // Both texts must end together: "@al" and "@allx" get through the loop and are rejected here.
    return word[i] == 0 && allLanguages[i] == 0;
}

} // namespace

CLanguageIdSet::CLanguageIdSet(const char* text) {
    if (text == nullptr) {
        OX_INTERNAL_ERROR();
        return;
    }
    OxObj::CInlineBufferArray<char, 32> word;
    const char* position = text;
    for (;;) {
        while (*position != 0 && OxObj::IsSpace(*position)) {
            position++;
        }
        if (*position == 0) {
            break;
        }
        word.Empty();
        while (*position != 0 && !OxObj::IsSpace(*position)) {
            word.Add(*position++);
        }
        // AddWord reads a zero-terminated string, so the terminator is stored as part of the
        // array.
        word.Add(0);
        AddWord(word.Ptr());
    }
}

void CLanguageIdSet::AddWord(const char* word) {
    // Must come before the test for "@", which would otherwise look up "all" as a language name.
    if (IsAllLanguagesWord(word)) {
        AddAll();
    } else if (word[0] == '@') {
        AddPrimaryLanguage(Languages::GetId(word + 1));
    } else {
        Add(Languages::GetId(word));
    }
}

void CLanguageIdSet::Add(std::uint16_t id) { ids.Add(id); }

void CLanguageIdSet::AddAll() {
    OxObj::CArray<Languages::TLanguageId> valid;
    Languages::GetValidIds(valid);
    for (const Languages::TLanguageId id : valid) {
        Add(id);
    }
}

void CLanguageIdSet::AddPrimaryLanguage(std::uint16_t id) {
    if (!Languages::IsValidId(id)) {
        OX_INTERNAL_ERROR();
        return;
    }
    // The given id may itself be a regional variant; comparing primaries brings in its whole
    // family.
    const Languages::TLanguageId primary = Languages::GetPrimaryLanguage(id);
    OxObj::CArray<Languages::TLanguageId> valid;
    Languages::GetValidIds(valid);
    for (const Languages::TLanguageId candidate : valid) {
        if (Languages::GetPrimaryLanguage(candidate) == primary) {
            Add(candidate);
        }
    }
}
