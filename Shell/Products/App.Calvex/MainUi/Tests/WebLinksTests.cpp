// The maker's web addresses: how fields join an address, what is escaped,
// and which texts count as web addresses that may be opened.
#include <gtest/gtest.h>

#include "TestSupport/AppTestSupport.h"
#include "Base/Support/EnvironmentTexts.h"
#include "SharedToolset/UrlText.h"
#include "MainUi/News/WebLinks.h"

namespace {

using OxObj::CUnicodeString;

// The joining sign depends on the address: a question mark if it has none, an ampersand if fields
// are there already, nothing after a bare trailing question mark. Surplus ampersands at the seam
// shrink to one. An empty pair leaves the address as it is, and an empty address gives the pair
// alone.
TEST(WebLinksTest, FieldsJoinTheAddress) {
    struct Case {
        const char16_t* Address;
        const char16_t* Pair;
        const char16_t* Expected;
    } cases[] = {
            {u"https://a.example/r", u"Product=PDFCalvex", u"https://a.example/r?Product=PDFCalvex"},
            {u"https://a.example/r?", u"Product=PDFCalvex", u"https://a.example/r?Product=PDFCalvex"},
            {u"https://a.example/r?x=1&&", u"&&y=2", u"https://a.example/r?x=1&y=2"},
            {u"https://a.example/r?x=1", u"", u"https://a.example/r?x=1"},
            {u"", u"y=2", u"y=2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddQueryField(c.Address, c.Pair), CUnicodeString(c.Expected)) << CUnicodeString(c.Address).ToUtf8();
    }
}

TEST(WebLinksTest, LinksCarryTheProductFieldsAndOnlyPagesATarget) {
    // Hyphen and dot are escaped too, which is why the version further down reads
    // 9%2E0%2E102%2E46. Other characters are escaped byte by byte in UTF-8, so one letter can give
    // two escapes.
    EXPECT_EQ(EscapeUrlText(u"a b-c.d"), CUnicodeString(u"a%20b%2Dc%2Ed"));
    EXPECT_EQ(EscapeUrlText(u"ä"), CUnicodeString(u"%C3%A4"));

    const CUnicodeString link = BuildLinkQuery(u"https://a.example/r?", u"Support");
    const std::string text = link.ToUtf8();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("https://a.example/r?Product=PDFCalvex&Version=9%2E0%2E102%2E46&Language=", 0), 0u) << text;
    // Region and platform differ between machines, so the expected text is built from the same
    // functions.
    EXPECT_NE(text.find("&Region=" + EscapeUrlText(GetUserCountryCode()).ToUtf8() + "&"), std::string::npos) << text;
    EXPECT_NE(text.find("&Platform=" + EscapeUrlText(GetSystemVersionText()).ToUtf8() + "&Target=Support"),
              std::string::npos)
            << text;
    EXPECT_NE(BuildInternetLink(ILK_Feedback).ToUtf8().find("&Target=Feedback"), std::string::npos);
    EXPECT_TRUE(AppTest::RaisesInternalError([] { GetLinkTargetName(4); }));

    const std::string news = BuildNewsAddress(17, 3).ToUtf8();
    EXPECT_EQ(news.find("Target="), std::string::npos) << news;
    EXPECT_NE(news.find("&LastId=17&LastDeleteId=3"), std::string::npos) << news;
    EXPECT_TRUE(IsWebAddress(CUnicodeString::FromUtf8(news)));
}

// The refused rows each break one part of the form: the scheme, an empty host, a user part before
// the host, white space, characters a host name may not have, or a port that is empty or too
// large. A leading space is not trimmed away.
TEST(WebLinksTest, OnlyAbsoluteHttpAddressesAreWebAddresses) {
    struct Case {
        const char16_t* Address;
        bool Web;
    } cases[] = {
            {u"https://www.zentu.com/offer?id=3#top", true},
            {u"HTTP://127.0.0.1:8080/news", true},
            {u"http://example.com", true},
            {u"file:///etc/passwd", false},
            {u"javascript:alert(1)", false},
            {u"mailto:someone@example.com", false},
            {u"/usr/bin/xterm", false},
            {u"--help", false},
            {u"https://", false},
            {u"https:///path", false},
            {u"https://trusted.example@evil.example/", false},
            {u"https://example.com/a b", false},
            {u"https://example.com/\nx", false},
            {u"https://exa_mple.com/", false},
            {u"https://example.com:/", false},
            {u"https://example.com:99999999/", false},
            {u"https://-x.example/", false},
            {u" https://example.com/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsWebAddress(c.Address), c.Web) << CUnicodeString(c.Address).ToUtf8();
    }
}

// An unsuitable address raises an ordinary exception, whereas an empty one counts as an internal
// error. The flag stays false if nothing is thrown.
TEST(WebLinksTest, AnythingButAWebAddressIsRefusedBeforeAnythingStarts) {
    bool refused = false;
    try {
        OpenWebAddress(u"file:///etc/passwd");
    } catch (OxObj::CException* exception) {
        // The type is tested before Delete, after which the object may not be used.
        refused = dynamic_cast<OxObj::CInternalError*>(exception) == nullptr;
        exception->Delete();
    }
    EXPECT_TRUE(refused);
    EXPECT_TRUE(AppTest::RaisesInternalError([] { OpenWebAddress(u""); }));
}

} // namespace
