// The downloader's page reading: the first element's inner content, no
// entity of the page reaching a file, and addresses other than HTTPS refused.
#include <gtest/gtest.h>

#include "Base/Support/AsyncDownloader.h"
#include "Tesk/App.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/Window.h"
#include "Base/Application/RegisteredNames.h"

namespace {

TEST(AsyncDownloaderTest, TheFirstElementOfTheTagGivesItsInnerContent) {
    struct Case {
        const char* xml;
        const char* expected;
    } cases[] = {
            {"<news><msg>First <b>bold</b></msg><msg>Second</msg></news>", "First <b>bold</b>"},
            {"<news><other>x</other></news>", ""},
            {"<news><msg/></news>", ""},
            {"not xml at all", ""},
            // An external entity stays unread: the parser neither expands nor loads it.
            {"<!DOCTYPE news [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]><news><msg>&secret;</msg></news>",
             "&secret;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CAsyncDownloader::ExtractElement(c.xml, "msg"), c.expected) << c.xml;
    }
}

TEST(AsyncDownloaderTest, AnAddressOtherThanHttpsFailsAtOnce) {
    Tesk::EnsureApplication();
    Tesk::ResetMessageQueue();
    Tesk::CWindow window;
    ASSERT_TRUE(window.Create(u"DownloadTest", u"", WS_POPUP, RECT{0, 0, 0, 0}));
    CAsyncDownloader downloader;
    downloader.Start(window, u"http://example.invalid/news.xml", u"msg", 0);
    EXPECT_FALSE(downloader.IsRunning());
    MSG message{};
    bool failed = false;
    const UINT finished = RegisterWindowMessageW(DownloadFinishedMessageName);
    while (Tesk::PeekMessage(message, window, finished, finished)) {
        failed = message.wParam == 0;
    }
    EXPECT_TRUE(failed);
    window.DestroyWindow();
    Tesk::ResetMessageQueue();
}

} // namespace
