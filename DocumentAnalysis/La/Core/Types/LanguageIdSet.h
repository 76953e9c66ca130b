#pragma once

// A set of recognition-language ids built from a text of words such as
// "@ChinesePRC @Japanese @Korean": "@ALL" (in any letter case) stands for every valid
// language, "@" followed by a name for every language that shares that language's
// primary language (a family with its regional variants), a plain name for that one
// language. Stages test a page's languages against such sets.

#include <cstdint>

#include "OxObj/Map.h"

class CLanguageIdSet {
public:
    // Builds the set from a zero-terminated text of words separated by white space.
    // A null text, and a name after "@" that names no valid language, are internal
    // errors; a plain name is added with whatever id the language table gives it.
    explicit CLanguageIdSet(const char* text);

    // Adds an id without a validity check.
    void Add(std::uint16_t id);
    // Adds every valid language id.
    void AddAll();
    // Adds every valid id whose primary language is that of the given id (the id
    // itself included). Internal error for an id that is not valid.
    void AddPrimaryLanguage(std::uint16_t id);

    bool Has(std::uint16_t id) const { return ids.Has(id); }
    int Count() const { return ids.Count(); }

private:
    static constexpr int sizeHint = 31;
    OxObj::CHashTable<std::uint16_t> ids{sizeHint};

    void AddWord(const char* word);
};
