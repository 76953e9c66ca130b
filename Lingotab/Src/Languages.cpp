/*
 * Answers questions about languages from one constant table whose rows join a name, a numeric id
 * and up to three lists of character ranges. A name is turned into an id by a search that ignores
 * ASCII letter case, and that id is what the other lookups take. Validity and alphabets are found
 * by searching the table for the id, while the primary language comes from arithmetic on the id
 * itself. The tables are never written, so no call depends on an earlier one.
 */
#include "Lingotab/LanguageIds.h"

#include <cstring>

namespace Languages {

namespace {

// Code-unit ranges of an alphabet, both ends included; the list ends with {0, 0}.
struct CRange {
    // A first of 0 ends the list whatever last holds, so a real range cannot start at character 0.
    WCHAR first;
    WCHAR last;
};

// Shared by the Latin-script languages; their own lists add just the letters beyond A to Z.
const CRange basicLatin[] = {{u'A', u'Z'}, {u'a', u'z'}, {0, 0}};
// Capital and small umlauts lie 0x20 apart in Latin-1, with other letters between them, so each
// needs its own range.
const CRange germanLetters[] = {{u'Ä', u'Ä'}, {u'Ö', u'Ö'}, {u'Ü', u'Ü'}, {u'ä', u'ä'},
                                {u'ö', u'ö'}, {u'ü', u'ü'}, {u'ß', u'ß'}, {0, 0}};
// Neighbouring code points are merged where the whole run is wanted: Æ to Ë also covers Ç, È, É
// and Ê. The capital Ÿ (0x0178) lies far from ÿ (0x00FF), hence its separate entry.
const CRange frenchLetters[] = {{u'À', u'À'}, {u'Â', u'Â'}, {u'Æ', u'Ë'}, {u'Î', u'Ï'}, {u'Ô', u'Ô'}, {u'Ù', u'Ù'},
                                {u'Û', u'Ü'}, {u'à', u'à'}, {u'â', u'â'}, {u'æ', u'ë'}, {u'î', u'ï'}, {u'ô', u'ô'},
                                {u'ù', u'ù'}, {u'û', u'ü'}, {u'ÿ', u'ÿ'}, {u'Œ', u'œ'}, {u'Ÿ', u'Ÿ'}, {0, 0}};
const CRange spanishLetters[] = {{u'Á', u'Á'}, {u'É', u'É'}, {u'Í', u'Í'}, {u'Ñ', u'Ñ'}, {u'Ó', u'Ó'},
                                 {u'Ú', u'Ú'}, {u'Ü', u'Ü'}, {u'á', u'á'}, {u'é', u'é'}, {u'í', u'í'},
                                 {u'ñ', u'ñ'}, {u'ó', u'ó'}, {u'ú', u'ú'}, {u'ü', u'ü'}, {0, 0}};
const CRange italianLetters[] = {{u'À', u'À'}, {u'È', u'É'}, {u'Ì', u'Í'}, {u'Î', u'Î'}, {u'Ò', u'Ó'}, {u'Ù', u'Ú'},
                                 {u'à', u'à'}, {u'è', u'é'}, {u'ì', u'î'}, {u'ò', u'ó'}, {u'ù', u'ú'}, {0, 0}};
const CRange dutchLetters[] = {{u'Á', u'Á'}, {u'Ä', u'Ä'}, {u'È', u'Ë'}, {u'Ï', u'Ï'}, {u'Ó', u'Ó'}, {u'Ö', u'Ö'},
                               {u'Ü', u'Ü'}, {u'á', u'á'}, {u'ä', u'ä'}, {u'è', u'ë'}, {u'ï', u'ï'}, {u'ó', u'ó'},
                               {u'ö', u'ö'}, {u'ü', u'ü'}, {u'Ĳ', u'ĳ'}, {0, 0}};
// А to я is one unbroken run of capitals and small letters (0x0410 to 0x044F); Ё (0x0401) and ё
// (0x0451) lie outside it and must be added.
const CRange cyrillicLetters[] = {{u'А', u'я'}, {u'Ё', u'Ё'}, {u'ё', u'ё'}, {0, 0}};
// From Ą on, the capital is directly followed by its small letter, so one range of two holds both
// cases; Ó and ó are Latin-1 letters and stand apart.
const CRange polishLetters[] = {{u'Ó', u'Ó'}, {u'ó', u'ó'}, {u'Ą', u'ą'}, {u'Ć', u'ć'}, {u'Ę', u'ę'}, {u'Ł', u'ł'},
                                {u'Ń', u'ń'}, {u'Ś', u'ś'}, {u'Ź', u'ź'}, {u'Ż', u'ż'}, {0, 0}};
const CRange czechLetters[] = {{u'Á', u'Á'}, {u'É', u'É'}, {u'Í', u'Í'}, {u'Ó', u'Ó'}, {u'Ú', u'Ú'}, {u'Ý', u'Ý'},
                               {u'á', u'á'}, {u'é', u'é'}, {u'í', u'í'}, {u'ó', u'ó'}, {u'ú', u'ú'}, {u'ý', u'ý'},
                               {u'Č', u'č'}, {u'Ď', u'ď'}, {u'Ě', u'ě'}, {u'Ň', u'ň'}, {u'Ř', u'ř'}, {u'Š', u'š'},
                               {u'Ť', u'ť'}, {u'Ů', u'ů'}, {u'Ž', u'ž'}, {0, 0}};
const CRange slovakLetters[] = {{u'Á', u'Á'}, {u'Ä', u'Ä'}, {u'É', u'É'}, {u'Í', u'Í'}, {u'Ó', u'Ô'}, {u'Ú', u'Ú'},
                                {u'Ý', u'Ý'}, {u'á', u'á'}, {u'ä', u'ä'}, {u'é', u'é'}, {u'í', u'í'}, {u'ó', u'ô'},
                                {u'ú', u'ú'}, {u'ý', u'ý'}, {u'Č', u'č'}, {u'Ď', u'ď'}, {u'Ĺ', u'ĺ'}, {u'Ľ', u'ľ'},
                                {u'Ň', u'ň'}, {u'Ŕ', u'ŕ'}, {u'Š', u'š'}, {u'Ť', u'ť'}, {u'Ž', u'ž'}, {0, 0}};
const CRange hungarianLetters[] = {{u'Á', u'Á'}, {u'É', u'É'}, {u'Í', u'Í'}, {u'Ó', u'Ó'}, {u'Ö', u'Ö'}, {u'Ú', u'Ú'},
                                   {u'Ü', u'Ü'}, {u'á', u'á'}, {u'é', u'é'}, {u'í', u'í'}, {u'ó', u'ó'}, {u'ö', u'ö'},
                                   {u'ú', u'ú'}, {u'ü', u'ü'}, {u'Ő', u'ő'}, {u'Ű', u'ű'}, {0, 0}};
// The gap between the first two ranges leaves out 0x0640, the tatweel, which stretches a word and
// is not a letter.
const CRange arabicLetters[] = {{0x0621, 0x063A}, {0x0641, 0x064A}, {0x0671, 0x06D3}, {0, 0}};
const CRange hebrewLetters[] = {{0x05D0, 0x05EA}, {0, 0}};
// The gap from 0x0E3B to 0x0E3F keeps out the baht sign, 0x0E3F.
const CRange thaiLetters[] = {{0x0E01, 0x0E3A}, {0x0E40, 0x0E4E}, {0, 0}};
// The last range holds the precomposed vowels with tone marks or dots, capitals and small letters
// alternating.
const CRange vietnameseLetters[] = {{u'À', u'Ã'}, {u'È', u'Ê'}, {u'Ì', u'Í'}, {u'Ò', u'Õ'},     {u'Ù', u'Ú'},
                                    {u'Ý', u'Ý'}, {u'à', u'ã'}, {u'è', u'ê'}, {u'ì', u'í'},     {u'ò', u'õ'},
                                    {u'ù', u'ú'}, {u'ý', u'ý'}, {u'Ă', u'ă'}, {u'Đ', u'đ'},     {u'Ĩ', u'ĩ'},
                                    {u'Ũ', u'ũ'}, {u'Ơ', u'ơ'}, {u'Ư', u'ư'}, {0x1EA0, 0x1EF9}, {0, 0}};
const CRange hanCharacters[] = {{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0, 0}};
// Hiragana, then katakana. The gaps leave out the separate voicing marks (0x3099 to 0x309C) and
// the katakana middle dot (0x30FB); the prolonged sound mark 0x30FC is included.
const CRange kanaCharacters[] = {{0x3041, 0x3096}, {0x309D, 0x309F}, {0x30A1, 0x30FA}, {0x30FC, 0x30FF}, {0, 0}};
// Conjoining jamo, compatibility jamo, then the precomposed syllables.
const CRange hangulCharacters[] = {{0x1100, 0x11FF}, {0x3131, 0x318E}, {0xAC00, 0xD7A3}, {0, 0}};

// A language: its name, its id (family x 16 + variant) and the ranges of its alphabet.
struct CLanguage {
    const char* name;
    TLanguageId id;
    // Slots a row does not fill are null through aggregate initialization, and GetAlphabet skips
    // them.
    const CRange* alphabet[3];
};

// The variant must stay within 0 to 15, or the id runs into the next family: Id(1, 16) would equal
// Id(2, 0), which is 32. Families start at 1 because Id(0, 0) is NoLanguage.
constexpr TLanguageId Id(int family, int variant) { return static_cast<TLanguageId>(family * 16 + variant); }

// Names and ids must be unique, since both searches stop at the first match. A family with
// variants also needs its variant 0 row, because GetPrimaryLanguage returns that id without
// looking it up.
const CLanguage languageTable[] = {
        {"English", Id(1, 0), {basicLatin}},
        {"EnglishUK", Id(1, 1), {basicLatin}},
        {"German", Id(2, 0), {basicLatin, germanLetters}},
        {"GermanSwiss", Id(2, 1), {basicLatin, germanLetters}},
        {"French", Id(3, 0), {basicLatin, frenchLetters}},
        {"FrenchCanadian", Id(3, 1), {basicLatin, frenchLetters}},
        {"Spanish", Id(4, 0), {basicLatin, spanishLetters}},
        {"Italian", Id(5, 0), {basicLatin, italianLetters}},
        {"Dutch", Id(6, 0), {basicLatin, dutchLetters}},
        {"DutchBelgian", Id(6, 1), {basicLatin, dutchLetters}},
        {"Russian", Id(7, 0), {cyrillicLetters}},
        {"Polish", Id(8, 0), {basicLatin, polishLetters}},
        {"Czech", Id(9, 0), {basicLatin, czechLetters}},
        {"Slovak", Id(10, 0), {basicLatin, slovakLetters}},
        {"Hungarian", Id(11, 0), {basicLatin, hungarianLetters}},
        {"Arabic", Id(12, 0), {arabicLetters}},
        {"ArabicEgypt", Id(12, 1), {arabicLetters}},
        {"ArabicMorocco", Id(12, 2), {arabicLetters}},
        {"Hebrew", Id(13, 0), {hebrewLetters}},
        {"Thai", Id(14, 0), {thaiLetters}},
        {"Vietnamese", Id(15, 0), {basicLatin, vietnameseLetters}},
        {"ChinesePRC", Id(16, 0), {hanCharacters}},
        {"ChineseTaiwan", Id(16, 1), {hanCharacters}},
        {"Japanese", Id(17, 0), {hanCharacters, kanaCharacters}},
        {"Korean", Id(18, 0), {hangulCharacters, hanCharacters}},
};

// The result points into the constant table, so it stays valid and is not to be freed.
const CLanguage* FindLanguage(TLanguageId id) {
    for (const CLanguage& language : languageTable) {
        if (language.id == id) {
            return &language;
        }
    }
    return nullptr;
}

// Folds A to Z by hand, so the result does not depend on the locale; other bytes must match
// exactly.
bool IsSameNameIgnoringCase(const char* a, const char* b) {
    for (; *a != 0 && *b != 0; a++, b++) {
        const char lowerA = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
        const char lowerB = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (lowerA != lowerB) {
            return false;
        }
    }
    // The loop also stops when one name is a prefix of the other; "English" against "EnglishUK"
    // fails here because only the first has ended.
    return *a == 0 && *b == 0;
}

} // namespace

TLanguageId GetId(const char* name) {
    if (name == nullptr) {
        return NoLanguage;
    }
    for (const CLanguage& language : languageTable) {
        if (IsSameNameIgnoringCase(language.name, name)) {
            return language.id;
        }
    }
    return NoLanguage;
}

bool IsValidId(TLanguageId id) { return FindLanguage(id) != nullptr; }

TLanguageId GetPrimaryLanguage(TLanguageId id) {
    if (!IsValidId(id)) {
        return NoLanguage;
    }
    // Dropping the remainder clears the variant: ArabicMorocco is 12 x 16 + 2 = 194, and 194 - 2 =
    // 192 is Arabic.
    return static_cast<TLanguageId>(id - id % 16);
}

void GetValidIds(OxObj::CArray<TLanguageId>& ids) {
    for (const CLanguage& language : languageTable) {
        ids.Add(language.id);
    }
}

OxObj::CUnicodeSet GetAlphabet(TLanguageId id) {
    OxObj::CUnicodeSet alphabet;
    const CLanguage* language = FindLanguage(id);
    if (language == nullptr) {
        return alphabet;
    }
    for (const CRange* ranges : language->alphabet) {
        // Advances a copy of the pointer, so the table is untouched. The null test must come
        // before the read of first, as unused slots are null.
        for (; ranges != nullptr && ranges->first != 0; ranges++) {
            alphabet.AddRange(ranges->first, ranges->last);
        }
    }
    return alphabet;
}

} // namespace Languages
