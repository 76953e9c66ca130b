// The user's country from the POSIX locale settings.
#include "Win/Country.h"

#include <cstdlib>
#include <cstring>

#include "Win/Errors.h"

namespace {

// One row of the country table. The strings are literals, so pointers to rows and their codes stay
// valid for the whole run.
struct TCountry {
    const char* alpha2;
    const char* alpha3;
    // Doubles as the GEOID: GetUserGeoID returns it and GetGeoInfoW looks it up again.
    int number;
};

// ISO 3166-1: two-letter code, three-letter code and numeric code, sorted by
// the two-letter code.
const TCountry countries[] = {
        {"AD", "AND", 20},  {"AE", "ARE", 784}, {"AF", "AFG", 4},   {"AG", "ATG", 28},  {"AI", "AIA", 660},
        {"AL", "ALB", 8},   {"AM", "ARM", 51},  {"AO", "AGO", 24},  {"AQ", "ATA", 10},  {"AR", "ARG", 32},
        {"AS", "ASM", 16},  {"AT", "AUT", 40},  {"AU", "AUS", 36},  {"AW", "ABW", 533}, {"AX", "ALA", 248},
        {"AZ", "AZE", 31},  {"BA", "BIH", 70},  {"BB", "BRB", 52},  {"BD", "BGD", 50},  {"BE", "BEL", 56},
        {"BF", "BFA", 854}, {"BG", "BGR", 100}, {"BH", "BHR", 48},  {"BI", "BDI", 108}, {"BJ", "BEN", 204},
        {"BL", "BLM", 652}, {"BM", "BMU", 60},  {"BN", "BRN", 96},  {"BO", "BOL", 68},  {"BQ", "BES", 535},
        {"BR", "BRA", 76},  {"BS", "BHS", 44},  {"BT", "BTN", 64},  {"BV", "BVT", 74},  {"BW", "BWA", 72},
        {"BY", "BLR", 112}, {"BZ", "BLZ", 84},  {"CA", "CAN", 124}, {"CC", "CCK", 166}, {"CD", "COD", 180},
        {"CF", "CAF", 140}, {"CG", "COG", 178}, {"CH", "CHE", 756}, {"CI", "CIV", 384}, {"CK", "COK", 184},
        {"CL", "CHL", 152}, {"CM", "CMR", 120}, {"CN", "CHN", 156}, {"CO", "COL", 170}, {"CR", "CRI", 188},
        {"CU", "CUB", 192}, {"CV", "CPV", 132}, {"CW", "CUW", 531}, {"CX", "CXR", 162}, {"CY", "CYP", 196},
        {"CZ", "CZE", 203}, {"DE", "DEU", 276}, {"DJ", "DJI", 262}, {"DK", "DNK", 208}, {"DM", "DMA", 212},
        {"DO", "DOM", 214}, {"DZ", "DZA", 12},  {"EC", "ECU", 218}, {"EE", "EST", 233}, {"EG", "EGY", 818},
        {"EH", "ESH", 732}, {"ER", "ERI", 232}, {"ES", "ESP", 724}, {"ET", "ETH", 231}, {"FI", "FIN", 246},
        {"FJ", "FJI", 242}, {"FK", "FLK", 238}, {"FM", "FSM", 583}, {"FO", "FRO", 234}, {"FR", "FRA", 250},
        {"GA", "GAB", 266}, {"GB", "GBR", 826}, {"GD", "GRD", 308}, {"GE", "GEO", 268}, {"GF", "GUF", 254},
        {"GG", "GGY", 831}, {"GH", "GHA", 288}, {"GI", "GIB", 292}, {"GL", "GRL", 304}, {"GM", "GMB", 270},
        {"GN", "GIN", 324}, {"GP", "GLP", 312}, {"GQ", "GNQ", 226}, {"GR", "GRC", 300}, {"GS", "SGS", 239},
        {"GT", "GTM", 320}, {"GU", "GUM", 316}, {"GW", "GNB", 624}, {"GY", "GUY", 328}, {"HK", "HKG", 344},
        {"HM", "HMD", 334}, {"HN", "HND", 340}, {"HR", "HRV", 191}, {"HT", "HTI", 332}, {"HU", "HUN", 348},
        {"ID", "IDN", 360}, {"IE", "IRL", 372}, {"IL", "ISR", 376}, {"IM", "IMN", 833}, {"IN", "IND", 356},
        {"IO", "IOT", 86},  {"IQ", "IRQ", 368}, {"IR", "IRN", 364}, {"IS", "ISL", 352}, {"IT", "ITA", 380},
        {"JE", "JEY", 832}, {"JM", "JAM", 388}, {"JO", "JOR", 400}, {"JP", "JPN", 392}, {"KE", "KEN", 404},
        {"KG", "KGZ", 417}, {"KH", "KHM", 116}, {"KI", "KIR", 296}, {"KM", "COM", 174}, {"KN", "KNA", 659},
        {"KP", "PRK", 408}, {"KR", "KOR", 410}, {"KW", "KWT", 414}, {"KY", "CYM", 136}, {"KZ", "KAZ", 398},
        {"LA", "LAO", 418}, {"LB", "LBN", 422}, {"LC", "LCA", 662}, {"LI", "LIE", 438}, {"LK", "LKA", 144},
        {"LR", "LBR", 430}, {"LS", "LSO", 426}, {"LT", "LTU", 440}, {"LU", "LUX", 442}, {"LV", "LVA", 428},
        {"LY", "LBY", 434}, {"MA", "MAR", 504}, {"MC", "MCO", 492}, {"MD", "MDA", 498}, {"ME", "MNE", 499},
        {"MF", "MAF", 663}, {"MG", "MDG", 450}, {"MH", "MHL", 584}, {"MK", "MKD", 807}, {"ML", "MLI", 466},
        {"MM", "MMR", 104}, {"MN", "MNG", 496}, {"MO", "MAC", 446}, {"MP", "MNP", 580}, {"MQ", "MTQ", 474},
        {"MR", "MRT", 478}, {"MS", "MSR", 500}, {"MT", "MLT", 470}, {"MU", "MUS", 480}, {"MV", "MDV", 462},
        {"MW", "MWI", 454}, {"MX", "MEX", 484}, {"MY", "MYS", 458}, {"MZ", "MOZ", 508}, {"NA", "NAM", 516},
        {"NC", "NCL", 540}, {"NE", "NER", 562}, {"NF", "NFK", 574}, {"NG", "NGA", 566}, {"NI", "NIC", 558},
        {"NL", "NLD", 528}, {"NO", "NOR", 578}, {"NP", "NPL", 524}, {"NR", "NRU", 520}, {"NU", "NIU", 570},
        {"NZ", "NZL", 554}, {"OM", "OMN", 512}, {"PA", "PAN", 591}, {"PE", "PER", 604}, {"PF", "PYF", 258},
        {"PG", "PNG", 598}, {"PH", "PHL", 608}, {"PK", "PAK", 586}, {"PL", "POL", 616}, {"PM", "SPM", 666},
        {"PN", "PCN", 612}, {"PR", "PRI", 630}, {"PS", "PSE", 275}, {"PT", "PRT", 620}, {"PW", "PLW", 585},
        {"PY", "PRY", 600}, {"QA", "QAT", 634}, {"RE", "REU", 638}, {"RO", "ROU", 642}, {"RS", "SRB", 688},
        {"RU", "RUS", 643}, {"RW", "RWA", 646}, {"SA", "SAU", 682}, {"SB", "SLB", 90},  {"SC", "SYC", 690},
        {"SD", "SDN", 729}, {"SE", "SWE", 752}, {"SG", "SGP", 702}, {"SH", "SHN", 654}, {"SI", "SVN", 705},
        {"SJ", "SJM", 744}, {"SK", "SVK", 703}, {"SL", "SLE", 694}, {"SM", "SMR", 674}, {"SN", "SEN", 686},
        {"SO", "SOM", 706}, {"SR", "SUR", 740}, {"SS", "SSD", 728}, {"ST", "STP", 678}, {"SV", "SLV", 222},
        {"SX", "SXM", 534}, {"SY", "SYR", 760}, {"SZ", "SWZ", 748}, {"TC", "TCA", 796}, {"TD", "TCD", 148},
        {"TF", "ATF", 260}, {"TG", "TGO", 768}, {"TH", "THA", 764}, {"TJ", "TJK", 762}, {"TK", "TKL", 772},
        {"TL", "TLS", 626}, {"TM", "TKM", 795}, {"TN", "TUN", 788}, {"TO", "TON", 776}, {"TR", "TUR", 792},
        {"TT", "TTO", 780}, {"TV", "TUV", 798}, {"TW", "TWN", 158}, {"TZ", "TZA", 834}, {"UA", "UKR", 804},
        {"UG", "UGA", 800}, {"UM", "UMI", 581}, {"US", "USA", 840}, {"UY", "URY", 858}, {"UZ", "UZB", 860},
        {"VA", "VAT", 336}, {"VC", "VCT", 670}, {"VE", "VEN", 862}, {"VG", "VGB", 92},  {"VI", "VIR", 850},
        {"VN", "VNM", 704}, {"VU", "VUT", 548}, {"WF", "WLF", 876}, {"WS", "WSM", 882}, {"YE", "YEM", 887},
        {"YT", "MYT", 175}, {"ZA", "ZAF", 710}, {"ZM", "ZMB", 894}, {"ZW", "ZWE", 716},
};

// The usual country of a language when the locale names no territory.
struct TLanguageCountry {
    // Lower case, as in locale names; GetLocaleInfoW compares it exactly.
    const char* language;
    // Must occur in the countries table, since GetLocaleInfoW finds the row through
    // CountryOfAlpha2.
    const char* alpha2;
};

// Consulted by GetLocaleInfoW only, after the territory of the locale name has led to no country.
// A language stands here once, so the order of the entries does not matter.
const TLanguageCountry languageCountries[] = {
        {"af", "ZA"}, {"ar", "SA"}, {"az", "AZ"}, {"be", "BY"}, {"bg", "BG"}, {"ca", "ES"}, {"cs", "CZ"}, {"da", "DK"},
        {"de", "DE"}, {"el", "GR"}, {"en", "US"}, {"es", "ES"}, {"et", "EE"}, {"eu", "ES"}, {"fa", "IR"}, {"fi", "FI"},
        {"fr", "FR"}, {"he", "IL"}, {"hi", "IN"}, {"hr", "HR"}, {"hu", "HU"}, {"hy", "AM"}, {"id", "ID"}, {"is", "IS"},
        {"it", "IT"}, {"ja", "JP"}, {"ka", "GE"}, {"kk", "KZ"}, {"ko", "KR"}, {"lt", "LT"}, {"lv", "LV"}, {"mk", "MK"},
        {"ms", "MY"}, {"nb", "NO"}, {"nl", "NL"}, {"nn", "NO"}, {"no", "NO"}, {"pl", "PL"}, {"pt", "BR"}, {"ro", "RO"},
        {"ru", "RU"}, {"sk", "SK"}, {"sl", "SI"}, {"sq", "AL"}, {"sr", "RS"}, {"sv", "SE"}, {"th", "TH"}, {"tr", "TR"},
        {"tt", "RU"}, {"uk", "UA"}, {"ur", "PK"}, {"vi", "VN"}, {"zh", "CN"},
};

// Returns the raw name, such as "de_AT.UTF-8", or an empty string when none of the variables is
// set.
std::string UserLocaleName() {
    // The order is the POSIX precedence: LC_ALL overrides the single category, and LANG is the
    // fallback.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset, so the search goes on to the next one.
        if (value && *value) {
            return value;
        }
    }
    return {};
}

// language[_TERRITORY][.codeset][@modifier] without codeset and modifier.
std::string LocaleBase(const std::string& name) { return name.substr(0, name.find_first_of(".@")); }

// Compares exactly, so code must be in upper case; TerritoryOfLocaleName delivers it that way. An
// empty code matches no row and gives null.
const TCountry* CountryOfAlpha2(const std::string& code) {
    for (const TCountry& country : countries) {
        if (code == country.alpha2) {
            return &country;
        }
    }
    return nullptr;
}

// Scans the whole table, because the rows are sorted by the two-letter code and not by number.
const TCountry* CountryOfNumber(GEOID number) {
    for (const TCountry& country : countries) {
        if (country.number == number) {
            return &country;
        }
    }
    return nullptr;
}

// Copies text with its ending 0 under the size rules of the locale calls.
int CopyResult(const char* text, LPWSTR data, int size) {
    // The count includes the ending 0: "USA" needs 4 units and "US" needs 3.
    const int needed = static_cast<int>(std::strlen(text)) + 1;
    // A size query is answered before data is looked at, so data may be null here. Callers have
    // already refused a negative size.
    if (size == 0) {
        return needed;
    }
    // Nothing is truncated: a buffer of 3 units for "USA" fails and stays unwritten.
    if (size < needed || data == nullptr) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (int i = 0; i < needed; i++) {
        // Widening unit by unit is enough because the codes are ASCII. The step through unsigned
        // char keeps a negative char from being sign-extended.
        data[i] = static_cast<WCHAR>(static_cast<unsigned char>(text[i]));
    }
    return needed;
}

} // namespace

// Uses the territory of the locale name alone: "en_US.UTF-8" gives "US" and 840. Names without a
// territory, such as "C" or "de", give GEOID_NOT_AVAILABLE, as there is no fallback by language
// like the one in GetLocaleInfoW.
GEOID GetUserGeoID(GEOCLASS geoClass) {
    if (geoClass != GEOCLASS_NATION) {
        return GEOID_NOT_AVAILABLE;
    }
    const TCountry* country = CountryOfAlpha2(Win::TerritoryOfLocaleName(UserLocaleName()));
    return country ? country->number : GEOID_NOT_AVAILABLE;
}

// Turns a number from GetUserGeoID back into a code: 276 gives "DE" for GEO_ISO2 and "DEU" for
// GEO_ISO3. The result counts the ending 0, and 0 means failure.
int GetGeoInfoW(GEOID location, GEOTYPE type, LPWSTR data, int size, WORD language) {
    const TCountry* country = CountryOfNumber(location);
    // An unknown number, GEOID_NOT_AVAILABLE included if no row carries it, is reported as an
    // invalid parameter.
    if (!country || (type != GEO_ISO2 && type != GEO_ISO3) || size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CopyResult(type == GEO_ISO2 ? country->alpha2 : country->alpha3, data, size);
}

// Answers one question only, the three-letter country code of the user's locale. It tries the
// territory first, then the plain POSIX locales, then the language, and the first country found
// wins.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size) {
    if (locale != LOCALE_USER_DEFAULT || type != LOCALE_SABBREVCTRYNAME || size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string name = UserLocaleName();
    const std::string base = LocaleBase(name);
    const TCountry* country = CountryOfAlpha2(Win::TerritoryOfLocaleName(name));
    // An unset locale and the "C" and "POSIX" locales name neither language nor territory and
    // count as US. The base is compared, so "C.UTF-8" is covered as well.
    if (!country && (base.empty() || base == "C" || base == "POSIX")) {
        country = CountryOfAlpha2("US");
    }
    // Reached for a name without a territory and for one whose territory is not in the table: both
    // "de" and "de_XX" end at "DE" and give "DEU".
    if (!country) {
        // Without a separator the search returns npos, and substr then keeps the whole base.
        const std::string language = base.substr(0, base.find_first_of("_-"));
        for (const TLanguageCountry& entry : languageCountries) {
            if (language == entry.language) {
                country = CountryOfAlpha2(entry.alpha2);
            }
        }
    }
    // Neither the territory nor the language is known. The error differs from that for bad
    // arguments, so a caller can tell the two apart.
    if (!country) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    return CopyResult(country->alpha3, data, size);
}

namespace Win {

// Takes the part behind the first "_" or "-" and raises it to upper case: "de_at@euro" becomes
// "AT". The result is not checked against the country table; callers do that by looking it up.
std::string TerritoryOfLocaleName(const std::string& name) {
    // The codeset has to go first, or the "-" in "C.UTF-8" would be taken for the separator and
    // "8" for a territory.
    const std::string base = LocaleBase(name);
    const size_t separator = base.find_first_of("_-");
    if (separator == std::string::npos) {
        return {};
    }
    std::string territory = base.substr(separator + 1);
    for (char& c : territory) {
        // Raises ASCII letters only and by hand, so the result does not depend on the C locale of
        // the process.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return territory;
}

} // namespace Win
