// Language ids from POSIX locale names.
#include "Win/Locale.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// Translates between POSIX locale names and Windows language ids through one constant table. Going
// to an id, the name is cut into language, territory and modifier, and the matching row supplies
// the primary and sub-language numbers. Going back, the territory pairs are searched first and the
// row's home territory is the fallback. The user's language comes from environment variables, the
// system's from configuration files with the user's as fallback.
struct TLanguage {
    const char* code; // ISO 639 language code
    WORD primary;
    WORD defaultSub;
    const char* territories; // "XX=n" pairs: the sub-language of a territory
    const char* home;        // the territory of the default sub-language
};

// Codes are unique but primary numbers are not: "nb", "no" and "nn" share 0x14, "hr" and "sr"
// share 0x1A. Row order therefore matters for the way back, where "nb" wins over "no" for 0x0414.
const TLanguage languages[] = {
        {"ar", 0x01, 1, "SA=1 IQ=2 EG=3", "SA"},
        {"bg", 0x02, 1, "", "BG"},
        {"ca", 0x03, 1, "", "ES"},
        {"zh", 0x04, 2, "TW=1 CN=2 HK=3 SG=4 MO=5", "CN"},
        {"cs", 0x05, 1, "", "CZ"},
        {"da", 0x06, 1, "", "DK"},
        {"de", 0x07, 1, "DE=1 CH=2 AT=3 LU=4 LI=5", "DE"},
        {"el", 0x08, 1, "", "GR"},
        {"en", 0x09, 1, "US=1 GB=2 AU=3 CA=4 NZ=5 IE=6 ZA=7", "US"},
        {"es", 0x0A, 3, "ES=3 MX=2", "ES"},
        {"fi", 0x0B, 1, "", "FI"},
        {"fr", 0x0C, 1, "FR=1 BE=2 CA=3 CH=4 LU=5", "FR"},
        {"he", 0x0D, 1, "", "IL"},
        {"hu", 0x0E, 1, "", "HU"},
        {"is", 0x0F, 1, "", "IS"},
        {"it", 0x10, 1, "IT=1 CH=2", "IT"},
        {"ja", 0x11, 1, "", "JP"},
        {"ko", 0x12, 1, "", "KR"},
        {"nl", 0x13, 1, "NL=1 BE=2", "NL"},
        {"nb", 0x14, 1, "", "NO"},
        {"no", 0x14, 1, "", "NO"},
        {"nn", 0x14, 2, "", "NO"},
        {"pl", 0x15, 1, "", "PL"},
        {"pt", 0x16, 1, "BR=1 PT=2", "BR"},
        {"ro", 0x18, 1, "", "RO"},
        {"ru", 0x19, 1, "", "RU"},
        {"hr", 0x1A, 1, "", "HR"},
        {"sr", 0x1A, 3, "", "RS"},
        {"sk", 0x1B, 1, "", "SK"},
        {"sq", 0x1C, 1, "", "AL"},
        {"sv", 0x1D, 1, "SE=1 FI=2", "SE"},
        {"th", 0x1E, 1, "", "TH"},
        {"tr", 0x1F, 1, "", "TR"},
        {"ur", 0x20, 1, "", "PK"},
        {"id", 0x21, 1, "", "ID"},
        {"uk", 0x22, 1, "", "UA"},
        {"be", 0x23, 1, "", "BY"},
        {"sl", 0x24, 1, "", "SI"},
        {"et", 0x25, 1, "", "EE"},
        {"lv", 0x26, 1, "", "LV"},
        {"lt", 0x27, 1, "", "LT"},
        {"fa", 0x29, 1, "", "IR"},
        {"vi", 0x2A, 1, "", "VN"},
        {"hy", 0x2B, 1, "", "AM"},
        {"az", 0x2C, 1, "", "AZ"},
        {"eu", 0x2D, 1, "", "ES"},
        {"mk", 0x2F, 1, "", "MK"},
        {"af", 0x36, 1, "", "ZA"},
        {"ka", 0x37, 1, "", "GE"},
        {"hi", 0x39, 1, "", "IN"},
        {"ms", 0x3E, 1, "", "MY"},
        {"kk", 0x3F, 1, "", "KZ"},
        {"tt", 0x44, 1, "", "RU"},
};

const LANGID englishUnitedStates = 0x0409;
// Primary 0 with sub-language 1, returned for a language the table does not have.
const LANGID neutralDefault = 0x0400;

WORD TerritorySub(const TLanguage& language, const std::string& territory) {
    // An empty territory would make the key "=", which matches inside the first pair and reads a
    // wrong number.
    if (territory.size() != 2) {
        return language.defaultSub;
    }
    std::string key = territory + "=";
    const char* found = std::strstr(language.territories, key.c_str());
    // Skips the two letters and the "="; atoi then stops at the blank. "CA" in the "en" row gives
    // 4, while the unlisted "IN" gives the default 1.
    return found ? static_cast<WORD>(std::atoi(found + 3)) : language.defaultSub;
}

// A variable set to an empty text counts as unset, so the next one is tried.
std::string FirstSetting(std::initializer_list<const char*> variables) {
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            return value;
        }
    }
    return {};
}

// Returns the value of the first line starting with "LANG=", even if it is empty. A file that
// cannot be opened yields no lines and so an empty result.
std::string LangOfFile(const char* path) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.compare(0, 5, "LANG=") != 0) {
            continue;
        }
        std::string value = line.substr(5);
        // Quotes are removed only as a matching pair; the size check keeps a lone quote from
        // counting as both ends.
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return {};
}

} // namespace

// The list order is the POSIX precedence, with LC_ALL overriding the rest. With none set, the
// empty name leads to 0x0409.
LANGID GetUserDefaultLangID() { return Win::LanguageIdFromLocaleName(FirstSetting({"LC_ALL", "LC_MESSAGES", "LANG"})); }

LANGID GetSystemDefaultLangID() {
    for (const char* path : {"/etc/locale.conf", "/etc/default/locale"}) {
        std::string lang = LangOfFile(path);
        if (!lang.empty()) {
            return Win::LanguageIdFromLocaleName(lang);
        }
    }
    return GetUserDefaultLangID();
}

namespace Win {

LANGID LanguageIdFromLocaleName(const std::string& name) {
    // language[_TERRITORY][.codeset][@modifier]
    std::string modifier;
    std::string rest = name;
    // The modifier must be taken off before the codeset: in "sr_RS.UTF-8@latin" cutting at the dot
    // first would lose "latin".
    size_t at = rest.find('@');
    if (at != std::string::npos) {
        modifier = rest.substr(at + 1), rest.resize(at);
    }
    size_t dot = rest.find('.');
    if (dot != std::string::npos) {
        rest.resize(dot);
    }
    if (rest.empty() || rest == "C" || rest == "POSIX") {
        return englishUnitedStates;
    }
    // A hyphen is accepted too, so "pt-PT" gives 0x0816 just as "pt_PT" does.
    size_t underscore = rest.find_first_of("_-");
    std::string code = rest.substr(0, underscore);
    std::string territory = underscore == std::string::npos ? "" : rest.substr(underscore + 1);
    for (const TLanguage& language : languages) {
        if (code != language.code) {
            continue;
        }
        WORD sub = TerritorySub(language, territory);
        // The modifier, not the territory, selects Latin script: "sr_RS" gives 0x0C1A and
        // "sr_RS@latin" 0x081A.
        if (code == "sr" && modifier == "latin") {
            sub = 2;
        }
        // The sub-language sits above the ten bits of the primary number: "en_GB" gives 2 and
        // 0x09, hence 0x0809.
        return MAKELANGID(language.primary, sub);
    }
    return neutralDefault;
}

std::string LocaleNameFromLanguageId(LANGID id) {
    const WORD primary = PRIMARYLANGID(id);
    const WORD sub = SUBLANGID(id);
    const TLanguage* chosen = nullptr;
    std::string territory;
    for (const TLanguage& language : languages) {
        if (language.primary != primary) {
            continue;
        }
        // The territory whose sub-language this is ("GB=2" for 0x0809).
        for (const char* pair = language.territories; *pair != 0;) {
            const char* end = std::strchr(pair, ' ');
            const std::string entry(pair, end ? end - pair : std::strlen(pair));
            // The length check ensures a digit follows "XX=" before the number is read.
            if (entry.size() > 3 && std::atoi(entry.c_str() + 3) == sub) {
                return std::string(language.code) + "_" + entry.substr(0, 2);
            }
            pair = end ? end + 1 : pair + entry.size();
        }
        // The first row with this primary is kept unless a later one has the wanted sub-language
        // as its default. For 0x0C1A "hr" is chosen first, then replaced by "sr", whose default is
        // 3.
        if (chosen == nullptr || (language.defaultSub == sub && chosen->defaultSub != sub)) {
            chosen = &language;
        }
    }
    // An unknown primary number gives an empty name.
    if (chosen == nullptr) {
        return std::string();
    }
    // No row has 2 as its default for 0x1A, so without this case 0x081A would come out as "hr_HR".
    if (primary == 0x1A && sub == 2) {
        return "sr_RS@latin";
    }
    return std::string(chosen->code) + "_" + chosen->home;
}

} // namespace Win
