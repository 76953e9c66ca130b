// Language ids from POSIX locale names.
#include "Win/Locale.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

struct TLanguage {
    const char* code; // ISO 639 language code
    WORD primary;
    WORD defaultSub;
    const char* territories; // "XX=n" pairs: the sub-language of a territory
};

const TLanguage languages[] = {
        {"ar", 0x01, 1, "SA=1 IQ=2 EG=3"},
        {"bg", 0x02, 1, ""},
        {"ca", 0x03, 1, ""},
        {"zh", 0x04, 2, "TW=1 CN=2 HK=3 SG=4 MO=5"},
        {"cs", 0x05, 1, ""},
        {"da", 0x06, 1, ""},
        {"de", 0x07, 1, "DE=1 CH=2 AT=3 LU=4 LI=5"},
        {"el", 0x08, 1, ""},
        {"en", 0x09, 1, "US=1 GB=2 AU=3 CA=4 NZ=5 IE=6 ZA=7"},
        {"es", 0x0A, 3, "ES=3 MX=2"},
        {"fi", 0x0B, 1, ""},
        {"fr", 0x0C, 1, "FR=1 BE=2 CA=3 CH=4 LU=5"},
        {"he", 0x0D, 1, ""},
        {"hu", 0x0E, 1, ""},
        {"is", 0x0F, 1, ""},
        {"it", 0x10, 1, "IT=1 CH=2"},
        {"ja", 0x11, 1, ""},
        {"ko", 0x12, 1, ""},
        {"nl", 0x13, 1, "NL=1 BE=2"},
        {"nb", 0x14, 1, ""},
        {"no", 0x14, 1, ""},
        {"nn", 0x14, 2, ""},
        {"pl", 0x15, 1, ""},
        {"pt", 0x16, 1, "BR=1 PT=2"},
        {"ro", 0x18, 1, ""},
        {"ru", 0x19, 1, ""},
        {"hr", 0x1A, 1, ""},
        {"sr", 0x1A, 3, ""},
        {"sk", 0x1B, 1, ""},
        {"sq", 0x1C, 1, ""},
        {"sv", 0x1D, 1, "SE=1 FI=2"},
        {"th", 0x1E, 1, ""},
        {"tr", 0x1F, 1, ""},
        {"ur", 0x20, 1, ""},
        {"id", 0x21, 1, ""},
        {"uk", 0x22, 1, ""},
        {"be", 0x23, 1, ""},
        {"sl", 0x24, 1, ""},
        {"et", 0x25, 1, ""},
        {"lv", 0x26, 1, ""},
        {"lt", 0x27, 1, ""},
        {"fa", 0x29, 1, ""},
        {"vi", 0x2A, 1, ""},
        {"hy", 0x2B, 1, ""},
        {"az", 0x2C, 1, ""},
        {"eu", 0x2D, 1, ""},
        {"mk", 0x2F, 1, ""},
        {"af", 0x36, 1, ""},
        {"ka", 0x37, 1, ""},
        {"hi", 0x39, 1, ""},
        {"ms", 0x3E, 1, ""},
        {"kk", 0x3F, 1, ""},
        {"tt", 0x44, 1, ""},
};

const LANGID englishUnitedStates = 0x0409;
const LANGID neutralDefault = 0x0400;

WORD TerritorySub(const TLanguage& language, const std::string& territory) {
    if (territory.size() != 2) {
        return language.defaultSub;
    }
    std::string key = territory + "=";
    const char* found = std::strstr(language.territories, key.c_str());
    return found ? static_cast<WORD>(std::atoi(found + 3)) : language.defaultSub;
}

std::string FirstSetting(std::initializer_list<const char*> variables) {
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            return value;
        }
    }
    return {};
}

std::string LangOfFile(const char* path) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.compare(0, 5, "LANG=") != 0) {
            continue;
        }
        std::string value = line.substr(5);
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return {};
}

} // namespace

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
    size_t underscore = rest.find_first_of("_-");
    std::string code = rest.substr(0, underscore);
    std::string territory = underscore == std::string::npos ? "" : rest.substr(underscore + 1);
    for (const TLanguage& language : languages) {
        if (code != language.code) {
            continue;
        }
        WORD sub = TerritorySub(language, territory);
        if (code == "sr" && modifier == "latin") {
            sub = 2;
        }
        return MAKELANGID(language.primary, sub);
    }
    return neutralDefault;
}

} // namespace Win
