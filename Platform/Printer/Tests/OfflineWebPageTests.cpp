/*
 * Checks how references in a local web page are resolved and how a page is copied so that it loads
 * nothing from outside its own folder, with remote resources as an option. GoogleTest builds a new
 * fixture for each test, and SetUp fills its folder before the test body runs. Some tests pass
 * references straight to OfflineReference; others send HTML through Cleaned, which writes a page,
 * has WriteOfflineWebPage copy it and returns the copy's text to be searched. Expected addresses
 * come from Canonical.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "OfflineWebPage.h"
#include "TestFolder.h"
#include "Win/ChildProcess.h"

namespace {

using Printer::Detail::OfflineReference;
using Printer::Detail::WriteOfflineWebPage;

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, and a byte above 0x7F can be negative in a plain char.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// A page folder inside the test folder, with a picture in it, one in a
// folder below it, one beside it (outside) and a link that leads outside.
class OfflinePage : public ::testing::Test {
protected:
    void SetUp() override {
        // The folders have to exist first, since an std::ofstream does not create them and would
        // fail without an exception.
        std::filesystem::create_directories(page + "/pictures");
        for (const std::string& name : {page + "/logo.png", page + "/pictures/a b.png", outside}) {
            std::ofstream(name) << "picture";
        }
        // By its name the link lies inside the page folder; only resolving it shows that it leads
        // out.
        std::filesystem::create_symlink(outside, page + "/link.png");
    }
    // Resolves symbolic links in the path, so an expected address still matches when the test
    // folder itself is reached through one.
    std::string Canonical(const std::string& path) const {
        return Win::FileUrl(std::filesystem::weakly_canonical(path).string());
    }
    // Each call overwrites page.html, so a test may call it repeatedly. The temporary stream
    // closes at the end of its statement, which puts the HTML on disk before the copy is made.
    // EXPECT_TRUE is used because ASSERT_TRUE cannot return from a function with a result; after a
    // failure the caller still gets whatever can be read.
    std::string Cleaned(const std::string& html, bool allowRemote = false) {
        std::ofstream(page + "/page.html") << html;
        std::string failure;
        EXPECT_TRUE(WriteOfflineWebPage(page + "/page.html", folder / "copy.html", allowRemote, failure)) << failure;
        std::ifstream copy(folder / "copy.html");
        return std::string((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
    }
    // Must stay ahead of page and outside: members are initialised in order of declaration, and
    // both paths are built from it.
    CTestFolder folder;
    const std::string page = folder / "page";
    const std::string outside = folder / "secret.png";
};

TEST_F(OfflinePage, ReferencesAreKeptOnlyInsideThePageFolder) {
    // Some entries leave the folder only once resolved: in "missing/../../secret.png" the first
    // ".." cancels "missing" and the second climbs out of the page folder, to the file beside it.
    // "%2e%2e" is ".." once decoded, and "." is the page folder itself, which is no file to load.
    struct {
        std::string reference;
        std::string kept; // "" removed; "=" kept as it is; else the file below the page folder
    } const cases[] = {
            {"logo.png", "logo.png"},
            {"./pictures/a%20b.png", "pictures/a b.png"},
            {"pictures/../logo.png?x=1#top", "logo.png"},
            {" \tlogo.\npng ", "logo.png"},
            {"pictures\\a b.png", "pictures/a b.png"},
            {"../secret.png", ""},
            {"%2e%2e/secret.png", ""},
            {"link.png", ""}, // a symbolic link to a file outside
            {"missing/../../secret.png", ""},
            {".", ""},
            {"http://127.0.0.1/bug.png", ""},
            {"HTTPS://example.org/bug.png", ""},
            {"//example.org/bug.png", ""},
            {"\\\\example.org\\bug.png", ""},
            {"file://server/share/x.png", ""},
            {"javascript:alert(1)", ""},
            {"ftp://example.org/x.png", ""},
            {"data:image/png;base64,AAAA", "="},
            {"", ""},
    };
    for (const auto& test : cases) {
        // For example, "pictures/a b.png" becomes the canonical file URL of that file below the
        // page folder, while "=" expects the data URL back unchanged.
        const std::string expected = test.kept.empty()  ? std::string()
                                     : test.kept == "=" ? test.reference
                                                        : Canonical(page + "/" + test.kept);
        EXPECT_EQ(OfflineReference(test.reference, page, false), expected) << test.reference;
    }
    // Absolute file names and file URLs follow the same rule.
    EXPECT_EQ(OfflineReference(Win::FileUrl(page + "/logo.png") + "#part", page, false),
              Canonical(page + "/logo.png") + "#part");
    // The host "localhost" means this machine, so the file is accepted, unlike the one on "server"
    // in the table.
    EXPECT_EQ(OfflineReference("file://localhost" + page + "/logo.png", page, false), Canonical(page + "/logo.png"));
    EXPECT_EQ(OfflineReference(Win::FileUrl(outside), page, false), "");
    // This path begins with the page folder's own name, so comparing the unresolved text would not
    // be enough.
    EXPECT_EQ(OfflineReference(page + "/../secret.png", page, false), "");
    // The setting lets remote resources through, never local files outside.
    EXPECT_EQ(OfflineReference("https://example.org/a.png", page, true), "https://example.org/a.png");
    EXPECT_EQ(OfflineReference(Win::FileUrl(outside), page, true), "");
}

TEST_F(OfflinePage, EveryLoadingPlaceOfThePageIsCleaned) {
    // The sheet mixes a local picture, a remote one and an import, to show that linked CSS is
    // cleaned by the same rules as the page.
    std::ofstream(page + "/site.css") << "body { background: url(logo.png) } h1 { background: url('http://w.test/c') }"
                                         " @import url(other.css);";
    const std::string copy = Cleaned(
            "<html><head><base href='http://w.test/'><meta http-equiv='Refresh' content='0; url=http://w.test/r'>"
            "<link rel='stylesheet' href='site.css'><link rel='stylesheet' href='http://w.test/s.css'>"
            "<link rel='icon' href='http://w.test/i.ico'>"
            "<style>p { background: URL( \"http://w.test/p\" ) } @import 'http://w.test/i.css'; "
            "q { background: url(pictures/a%20b.png) }</style>"
            "<script src='http://w.test/s.js'></script><script>fetch('http://w.test/f')</script></head>"
            "<body background='http://w.test/b' onload=\"new Image().src='http://w.test/o'\">"
            "<img src='logo.png' srcset='http://w.test/2x.png 2x, pictures/a%20b.png 3x'>"
            "<img src='../secret.png'><img src='" +
            Win::FileUrl(outside) +
            "'>"
            "<video poster='http://w.test/v' src='http://w.test/v.mp4'></video>"
            "<iframe src='inner.html'></iframe><iframe srcdoc='<img src=http://w.test/d>'></iframe>"
            "<object data='http://w.test/o.swf'></object><embed src='http://w.test/e'>"
            "<svg><image xlink:href='http://w.test/x'/></svg>"
            "<div style='background-image: url(http://w.test/d)'>Kept text</div>"
            "<div style='background: u\\72l(http://w.test/e)'>Escaped</div>"
            "<a href='http://w.test/link'>A link</a></body></html>");
    // The plain link comes last in the page, so any remote address that survived before it would
    // be found first and make the positions differ.
    EXPECT_EQ(copy.find("w.test/"), copy.find("w.test/link")) << copy; // only the plain link stays
    EXPECT_EQ(copy.find("secret"), std::string::npos) << copy;
    EXPECT_EQ(copy.find("<script"), std::string::npos) << copy;
    // The frame's address is relative, so the search for the remote host above would not notice
    // it.
    EXPECT_EQ(copy.find("inner.html"), std::string::npos) << copy;
    // In CSS "\72" is an escaped "r", which makes "u\72l(" another spelling of "url(".
    EXPECT_EQ(copy.find("\\72"), std::string::npos) << copy;
    EXPECT_NE(copy.find("Kept text"), std::string::npos) << copy;
    EXPECT_NE(copy.find("<img src=\"" + Canonical(page + "/logo.png") + "\""), std::string::npos) << copy;
    // Of the two candidates only the local one remains, and it keeps its "3x" descriptor.
    EXPECT_NE(copy.find("srcset=\"" + Canonical(page + "/pictures/a b.png") + " 3x\""), std::string::npos) << copy;
    // The local style sheet is in the page, its own picture resolved and kept.
    EXPECT_NE(copy.find("body { background: url(\"" + Canonical(page + "/logo.png") + "\")"), std::string::npos)
            << copy;
    EXPECT_EQ(copy.find("other.css"), std::string::npos) << copy;
    EXPECT_NE(copy.find("url(\"" + Canonical(page + "/pictures/a b.png") + "\")"), std::string::npos) << copy;
}

TEST_F(OfflinePage, AStyleSheetCannotEndItsStyleElementInTheCopy) {
    // The sheet's text is placed inside a style element of the copy, where "</style>" would end
    // that element and turn the rest into a live image tag.
    std::ofstream(page + "/bad.css") << "p {} </style><img src=http://w.test/x>";
    const std::string copy = Cleaned("<html><head><link rel=stylesheet href=bad.css></head><body>Text</body></html>");
    EXPECT_EQ(copy.find("w.test"), std::string::npos) << copy;
    EXPECT_NE(copy.find("Text"), std::string::npos) << copy;
}

TEST_F(OfflinePage, RemoteResourcesStayWhenAllowed) {
    // With remote resources allowed, the second rule's address stays, but the first still points
    // at a local file outside the page folder and has to go.
    std::ofstream(page + "/site.css") << "p { background: url(../secret.png) } q { background: url(http://w.test/q) }";
    const std::string copy = Cleaned("<html><head><link rel=stylesheet href=site.css></head><body>"
                                     "<img src='http://w.test/a.png'><img src='../secret.png'></body></html>",
                                     true);
    EXPECT_NE(copy.find("http://w.test/a.png"), std::string::npos) << copy;
    EXPECT_NE(copy.find("http://w.test/q"), std::string::npos) << copy;
    EXPECT_EQ(copy.find("secret"), std::string::npos) << copy;
}

TEST_F(OfflinePage, TheTextKeepsItsCharacters) {
    // UTF-8 without a declaration, and a declared single-byte code page: the copy is UTF-8.
    EXPECT_NE(Cleaned("<html><body><p>caf\xC3\xA9 \xE2\x82\xAC</p></body></html>").find("caf\xC3\xA9 \xE2\x82\xAC"),
              std::string::npos);
    // The same text in windows-1252: byte E9 is "é" and 80 is "€", which in UTF-8 become C3 A9 and
    // E2 82 AC.
    const std::string declared =
            Cleaned("<html><head><meta charset='windows-1252'></head><body><p>caf\xE9 \x80</p></body></html>");
    EXPECT_NE(declared.find("caf\xC3\xA9 \xE2\x82\xAC"), std::string::npos) << declared;
    // The old declaration must not survive, or a reader would take the two UTF-8 bytes of "é" for
    // two separate characters.
    EXPECT_EQ(Lower(declared).find("windows-1252"), std::string::npos) << declared;
    EXPECT_NE(Lower(declared).find("charset=utf-8"), std::string::npos) << declared;
}

TEST_F(OfflinePage, AMissingPageIsAnError) {
    std::string failure;
    // No test creates none.html, so the call has to return false and name the file in its message.
    EXPECT_FALSE(WriteOfflineWebPage(page + "/none.html", folder / "copy.html", false, failure));
    EXPECT_NE(failure.find("none.html"), std::string::npos);
}

} // namespace
