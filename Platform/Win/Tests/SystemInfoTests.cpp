// Tests of the system version record, the user's country and the lookups of
// binary resources and loaded modules.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstdlib>
#include <string>

#include "ScopedEnvironment.h"
#include "Win/Country.h"
#include "Win/Errors.h"
#include "Win/ModuleFiles.h"
#include "Win/ResourceData.h"
#include "Win/SystemVersion.h"

namespace {

// The user's locale for one test.
class CUserLocale : public CScopedEnvironment {
public:
    // LC_ALL outranks LC_MESSAGES and LANG, so the given name decides whatever else the
    // environment holds.
    explicit CUserLocale(const char* name) : CScopedEnvironment("LC_ALL", name) {}
};

// A failed lookup comes back as an empty string, which matches no expected code. Eight units leave
// room for the three letters of an ISO3 code and the terminator.
std::u16string GeoText(GEOID nation, GEOTYPE type) {
    WCHAR text[8] = {};
    return GetGeoInfoW(nation, type, text, 8, 0) > 0 ? std::u16string(text) : std::u16string();
}

// The failure marker has eight characters, while the buffer holds at most seven and a terminator,
// so no real abbreviation can be mistaken for it.
std::u16string LocaleCountry() {
    WCHAR text[8] = {};
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVCTRYNAME, text, 8) > 0 ? std::u16string(text)
                                                                                    : std::u16string(u"<failed>");
}

} // namespace

TEST(SystemVersion, KernelReleaseNumbers) {
    struct Case {
        const char* release;
        DWORD major, minor, build;
    };
    // Each number ends at the first character that is not a digit, so "5.10.0-23-cloud-amd64"
    // gives build 0 and not 23. Parts that are missing count as 0, and a release that starts with
    // a letter gives three zeros.
    const Case cases[] = {
            {"6.1.12-amd64", 6, 1, 12}, {"5.10.0-23-cloud-amd64", 5, 10, 0},
            {"6.18", 6, 18, 0},         {"4", 4, 0, 0},
            {"rc1", 0, 0, 0},           {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting from 99 shows that the parser writes all three numbers, also where the result
        // is 0.
        DWORD major = 99, minor = 99, build = 99;
        Win::ParseKernelRelease(c.release, major, minor, build);
        EXPECT_EQ(major, c.major) << c.release;
        EXPECT_EQ(minor, c.minor) << c.release;
        EXPECT_EQ(build, c.build) << c.release;
    }
}

TEST(SystemVersion, DistributionNameFromOsRelease) {
    // PRETTY_NAME wins although NAME stands before it, and the quotes are taken off.
    EXPECT_EQ(Win::OsReleaseName("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(Win::OsReleaseName("NAME=Fedora\n"), "Fedora");
    EXPECT_EQ(Win::OsReleaseName("ID=x\n"), "");
}

TEST(SystemVersion, BothRecordSizesAreFilledAndOthersRefused) {
    utsname system{};
    ASSERT_EQ(uname(&system), 0);
    DWORD major = 0, minor = 0, build = 0;
    // The expected numbers come from the running kernel through the parser tested above, so the
    // test holds on any machine.
    Win::ParseKernelRelease(system.release, major, minor, build);

    OSVERSIONINFOEXW extended{};
    // The size tells the call which of the two records it got, so it has to be set before the
    // call.
    extended.dwOSVersionInfoSize = sizeof(extended);
    ASSERT_TRUE(GetVersionExW(&extended));
    EXPECT_EQ(extended.dwMajorVersion, major);
    EXPECT_EQ(extended.dwMinorVersion, minor);
    EXPECT_EQ(extended.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(extended.wProductType, VER_NT_WORKSTATION);

    OSVERSIONINFOW plain{};
    plain.dwOSVersionInfoSize = sizeof(plain);
    ASSERT_TRUE(GetVersionExW(&plain));
    EXPECT_EQ(plain.dwMajorVersion, major);
    // Five DWORDs and 128 two-byte characters make 20 + 256 = 276. This holds only while WCHAR has
    // 16 bits.
    EXPECT_EQ(plain.dwOSVersionInfoSize, 276u);

    OSVERSIONINFOW wrong{};
    // 100 is the size of neither record.
    wrong.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExW(&wrong));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Country, TerritoryOfLocaleNames) {
    EXPECT_EQ(Win::TerritoryOfLocaleName("de_AT.UTF-8"), "AT");
    EXPECT_EQ(Win::TerritoryOfLocaleName("sr_RS@latin"), "RS");
    // A hyphen separates as well as an underscore, and the territory comes back in capitals.
    EXPECT_EQ(Win::TerritoryOfLocaleName("pt-br"), "BR");
    EXPECT_EQ(Win::TerritoryOfLocaleName("de"), "");
    // What follows the dot is the character set and must not be taken for a territory.
    EXPECT_EQ(Win::TerritoryOfLocaleName("C.UTF-8"), "");
}

TEST(Country, NationOfTheUserLocaleAndItsCodes) {
    CUserLocale locale("de_AT.UTF-8");
    const GEOID nation = GetUserGeoID(GEOCLASS_NATION);
    // Nations are numbered by the ISO 3166 numeric codes: 40 is Austria, and 124 in the next test
    // is Canada.
    EXPECT_EQ(nation, 40);
    EXPECT_EQ(GeoText(nation, GEO_ISO2), u"AT");
    EXPECT_EQ(GeoText(nation, GEO_ISO3), u"AUT");
    EXPECT_EQ(GetUserGeoID(1), GEOID_NOT_AVAILABLE);

    // The size rules: 0 asks for the length, a short buffer fails.
    EXPECT_EQ(GetGeoInfoW(nation, GEO_ISO2, nullptr, 0, 0), 3);
    WCHAR shortText[2];
    // Two units would hold "AT" but not its terminator, one less than the length of 3 reported
    // above.
    EXPECT_EQ(GetGeoInfoW(nation, GEO_ISO2, shortText, 2, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The buffer is too short here as well, but the unknown nation is what gets reported.
    EXPECT_EQ(GetGeoInfoW(12345, GEO_ISO2, shortText, 2, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Country, LocaleCountryWithAndWithoutTerritory) {
    struct Case {
        const char* locale;
        GEOID nation;
        const char16_t* abbreviation;
    };
    // A name without a territory has no nation, yet its language still yields a country: "de"
    // gives DEU and "pt" gives BRA. The C locale counts as American English, and only an unknown
    // language fails.
    const Case cases[] = {
            {"fr_CA.UTF-8", 124, u"CAN"},        {"de", GEOID_NOT_AVAILABLE, u"DEU"},
            {"C", GEOID_NOT_AVAILABLE, u"USA"},  {"C.UTF-8", GEOID_NOT_AVAILABLE, u"USA"},
            {"pt", GEOID_NOT_AVAILABLE, u"BRA"}, {"xx", GEOID_NOT_AVAILABLE, u"<failed>"},
    };
    for (const Case& c : cases) {
        // The object needs a name: an unnamed one would be gone before the two lookups below.
        CUserLocale locale(c.locale);
        EXPECT_EQ(GetUserGeoID(GEOCLASS_NATION), c.nation) << c.locale;
        EXPECT_EQ(LocaleCountry(), c.abbreviation) << c.locale;
    }
}

TEST(ResourceData, ModulesWithoutBinaryResourcesAnswerNull) {
    EXPECT_EQ(FindResourceW(Win::GetExecutableModule(), MakeIntResource(1), MakeIntResource(256)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    // A null module gets the same answer as the program's own handle.
    EXPECT_EQ(FindResourceW(nullptr, MakeIntResource(1), MakeIntResource(256)), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}

TEST(ResourceData, LoadedModuleByName) {
    // The address of a function inside the library gives its handle without using a name, an
    // independent value to compare the lookups by name with.
    HMODULE win = Win::GetModuleOfAddress(reinterpret_cast<const void*>(&GetLastError));
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"Win"), win);
    // The name is accepted with and without its ending, and both give the same handle.
    EXPECT_EQ(GetModuleHandleW(u"Win.so"), win);
    EXPECT_EQ(GetModuleHandleW(u"NoSuchModule"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}
