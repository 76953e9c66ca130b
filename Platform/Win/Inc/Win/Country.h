// The user's country: the nation of the user's locale as a geographical
// identifier, its ISO 3166 codes, and the locale's abbreviated country name.
// The user's locale is the first of LC_ALL, LC_MESSAGES and LANG that is set,
// as for the user's language.
#pragma once

#include <string>

#include "Win/Types.h"

using GEOID = LONG;
using GEOCLASS = DWORD;
using GEOTYPE = DWORD;
using LCID = DWORD;
using LCTYPE = DWORD;

constexpr GEOID GEOID_NOT_AVAILABLE = -1;
constexpr GEOCLASS GEOCLASS_NATION = 16;
constexpr GEOTYPE GEO_ISO2 = 4;
constexpr GEOTYPE GEO_ISO3 = 5;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCTYPE LOCALE_SABBREVCTRYNAME = 0x0007;

// The nation of the user's locale (its ISO 3166 numeric code);
// GEOID_NOT_AVAILABLE when the locale names no known territory or the class
// is not GEOCLASS_NATION.
GEOID GetUserGeoID(GEOCLASS geoClass);

// The two-letter (GEO_ISO2) or three-letter (GEO_ISO3) code of a nation into
// data; returns the units written with the ending 0, or with size 0 the units
// needed. 0 on failure: ERROR_INVALID_PARAMETER for an unknown nation or type,
// ERROR_INSUFFICIENT_BUFFER when size is too small. The language is ignored.
int GetGeoInfoW(GEOID location, GEOTYPE type, LPWSTR data, int size, WORD language);

// LOCALE_SABBREVCTRYNAME of LOCALE_USER_DEFAULT: the three-letter code of the
// locale's territory, else of its language's usual country ("USA" for "C"
// and "POSIX"). The same size rules as GetGeoInfoW; ERROR_INVALID_PARAMETER
// for another locale or type, ERROR_INVALID_DATA when the locale gives no
// country.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);

namespace Win {

// The territory of a locale name such as "de_AT.UTF-8" ("AT"); empty when it
// names none.
std::string TerritoryOfLocaleName(const std::string& name);

} // namespace Win
