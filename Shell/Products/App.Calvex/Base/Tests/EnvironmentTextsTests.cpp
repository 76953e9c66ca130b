// Tests of the country and system-version texts of the program's web addresses.
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <string>

#include "TestSupport/AppTestSupport.h"
#include "Base/Support/EnvironmentTexts.h"
#include "ScopedEnvironment.h"

namespace {

// The user's locale for one test.
class CLocaleSetting : public CScopedEnvironment {
public:
    explicit CLocaleSetting(const char* locale) : CScopedEnvironment("LC_ALL", locale) {}
};

} // namespace

TEST(EnvironmentTextsTest, CountryFromTheNationOrElseTheLocale) {
    struct Case {
        const char* locale;
        const char16_t* country;
    };
    // Without a territory there is no nation: the locale's abbreviated
    // country name (three letters) stands in.
    const Case cases[] = {{"de_AT.UTF-8", u"AT"}, {"en_GB", u"GB"}, {"de", u"DEU"}, {"C.UTF-8", u"USA"}};
    for (const Case& c : cases) {
        CLocaleSetting locale(c.locale);
        EXPECT_EQ(std::u16string(GetUserCountryCode().View()), c.country) << c.locale;
    }
    CLocaleSetting unknown("xx");
    EXPECT_TRUE(AppTest::RaisesInternalError([] { GetUserCountryCode(); }));
}

TEST(EnvironmentTextsTest, SystemVersionTextHasMajorAndMinor) {
    utsname system{};
    ASSERT_EQ(uname(&system), 0);
    const std::string release = system.release;
    const size_t second = release.find('.', release.find('.') + 1);
    const std::string expected = "Win" + release.substr(0, second);
    EXPECT_EQ(GetSystemVersionText().ToUtf8(), expected);
}
