// The news from the maker's service to the banner of the conversion pane:
// a local HTTPS server (its certificate made for the test and trusted by
// this test's downloads only) serves the news; they show in the banner once,
// also after the same news come again and in the next run; a malformed and
// an oversized answer add nothing.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MainUi/News/AdvertisementManager.h"
#include "TestSupport/AppTestSupport.h"
#include "MainUi/Convert/ConvertOptionsPane.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Setup.h"
#include "PdfTestFiles.h"
#include "TestSupport/ProgramResourceModules.h"
#include "SharedToolset/Timer.h"
#include "Options/Settings/ShellSettings.h"
#include "Tesk/App.h"
#include "Tesk/MessageLoop.h"

namespace {

using OxObj::CUnicodeString;

// An HTTPS server on 127.0.0.1 that answers every request with the next of
// its bodies (the last one again when they run out) and counts the requests.
class CNewsServer {
public:
    CNewsServer(const std::string& certificate, const std::string& key) {
        context = SSL_CTX_new(TLS_server_method());
        if (SSL_CTX_use_certificate_file(context, certificate.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_use_PrivateKey_file(context, key.c_str(), SSL_FILETYPE_PEM) != 1) {
            ADD_FAILURE() << "the test certificate does not load";
        }
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener, 4);
        socklen_t length = sizeof(address);
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread = std::thread([this] { Serve(); });
    }
    ~CNewsServer() {
        stop = true;
        thread.join();
        close(listener);
        SSL_CTX_free(context);
    }

    int GetPort() const { return port; }
    int GetRequests() const { return requests; }
    std::string GetLastRequestLine() {
        std::lock_guard<std::mutex> lock(mutex);
        return lastRequestLine;
    }
    void SetBodies(std::vector<std::string> next) {
        std::lock_guard<std::mutex> lock(mutex);
        bodies = std::move(next);
    }

private:
    void Serve() {
        // A client that hangs up on an answer (an oversized one, say) makes the
        // next write fail with EPIPE; blocked here, the signal that comes with
        // it does not end the test program.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        while (!stop) {
            pollfd waiting{listener, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0) {
                continue;
            }
            const int connection = accept(listener, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            // A small send buffer: an answer the client gives up on is still
            // being written when the client closes, as on a loaded machine.
            const int sendBuffer = 4096;
            setsockopt(connection, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof(sendBuffer));
            SSL* ssl = SSL_new(context);
            SSL_set_fd(ssl, connection);
            if (SSL_accept(ssl) == 1) {
                Answer(ssl);
            }
            SSL_shutdown(ssl);
            SSL_free(ssl);
            close(connection);
        }
    }
    void Answer(SSL* ssl) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const int read = SSL_read(ssl, buffer, sizeof(buffer));
            if (read <= 0) {
                return;
            }
            request.append(buffer, static_cast<size_t>(read));
        }
        std::string body;
        {
            std::lock_guard<std::mutex> lock(mutex);
            lastRequestLine = request.substr(0, request.find("\r\n"));
            if (!bodies.empty()) {
                body = bodies.front();
                if (bodies.size() > 1) {
                    bodies.erase(bodies.begin());
                }
            }
        }
        ++requests;
        const std::string answer =
                "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body;
        for (size_t sent = 0; sent < answer.size();) {
            const int written = SSL_write(ssl, answer.data() + sent, static_cast<int>(answer.size() - sent));
            if (written <= 0) {
                return;
            }
            sent += static_cast<size_t>(written);
        }
    }

    SSL_CTX* context = nullptr;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> requests{0};
    std::mutex mutex;
    std::vector<std::string> bodies;
    std::string lastRequestLine;
    std::thread thread;
};

std::string NewsPage(int lastId, const std::string& messages) {
    return "<page><xml><advertisement><messages id=\"" + std::to_string(lastId) + "\">" + messages +
           "</messages><messages_to_delete id=\"0\"></messages_to_delete></advertisement></xml></page>";
}

const std::string oneMessage =
        NewsPage(3, "<message id=\"3\"><heading>Version 2 is out</heading><body>Faster recognition of tables.</body>"
                    "<link>https://www.zentu.example/new</link></message>");

class NewsBannerTest : public AppTest::CProgramResourceModulesTest {
protected:
    void SetUp() override {
        AppTest::CProgramResourceModulesTest::SetUp();
        Tesk::EnsureApplication();
        Tesk::ResetMessageQueue();
        OxObj::FileSystem::SetApplicationDataPath(OxObj::FileSystem::ADPT_Roaming,
                                                  CUnicodeString::FromUtf8(folder.Path() + "/appdata"));
        // A throwaway authority for 127.0.0.1, trusted by this test's downloads only.
        const std::string certificate = folder.Path() + "/server.pem";
        const std::string key = folder.Path() + "/server.key";
        ASSERT_EQ(PdfTestFiles::Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                     "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key, "-out", certificate,
                                     "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}),
                  0);
        CAsyncDownloader::SetTrustedCertificates(certificate);
        server = std::make_unique<CNewsServer>(certificate, key);
        newsAddress.Set(CUnicodeString::FromUtf8("https://127.0.0.1:" + std::to_string(server->GetPort()) +
                                                 "/calvex/news.xml"));
        ASSERT_TRUE(host.Create(u"NewsBannerTest", u"", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 800}));
    }
    void TearDown() override {
        host.DestroyWindow();
        server.reset();
        CAsyncDownloader::SetTrustedCertificates("");
        newsAddress.RemoveValue();
        OxObj::FileSystem::SetApplicationDataPath(OxObj::FileSystem::ADPT_Roaming, CUnicodeString());
        Tesk::ResetMessageQueue();
        AppTest::CProgramResourceModulesTest::TearDown();
    }

    // One download from switching on to its end (messages and timers run).
    bool Download(CAdvertisementManager& manager) {
        const int before = server->GetRequests();
        manager.Enable(false, 0);
        manager.Enable(true, 0);
        for (int i = 0; i < 500; ++i) {
            Tesk::PumpMessages();
            ProcessDueTimers();
            if (!manager.IsDownloading() && server->GetRequests() > before) {
                Tesk::PumpMessages();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    AppTest::CTempFolder folder;
    CShellSettings shell;
    std::unique_ptr<CNewsServer> server;
    OxObj::CSetup<CUnicodeString> newsAddress{u"Links", u"NewsAddress", CUnicodeString(), OxObj::ST_Machine};
    Tesk::CWindow host;
};

TEST_F(NewsBannerTest, ServedNewsAppearInTheBannerOnce) {
    server->SetBodies({oneMessage});
    {
        CAdvertisementManager manager;
        manager.Initialize();
        ASSERT_TRUE(manager.IsReady());
        // No messages file yet: the default document was written and holds nothing.
        EXPECT_TRUE(OxObj::FileSystem::Exists(CAdvertisementManager::GetMessagesFilePath()));
        EXPECT_FALSE(manager.HasNewMessage());

        CConvertOptionsPane pane;
        ASSERT_TRUE(pane.CreatePane(host));
        pane.ShowWindow(SW_SHOW);
        ASSERT_TRUE(::IsWindowVisible(pane.GetSafeHwnd()));
        CTipsOptionsPane& tips = pane.GetTipsPane();
        EXPECT_FALSE(::IsWindowVisible(tips.GetSafeHwnd()));

        ASSERT_TRUE(Download(manager));
        EXPECT_NE(server->GetLastRequestLine().find("GET /calvex/news.xml?"), std::string::npos)
                << server->GetLastRequestLine();
        ASSERT_TRUE(manager.HasNewMessage());
        pane.StartBanner();
        EXPECT_TRUE(pane.IsBannerStarted());
        EXPECT_TRUE(::IsWindowVisible(tips.GetSafeHwnd()));
        EXPECT_EQ(tips.GetBanner().GetHeading(), CUnicodeString(u"Version 2 is out"));
        EXPECT_EQ(tips.GetBanner().GetBody(), CUnicodeString(u"Faster recognition of tables."));
        EXPECT_GT(tips.GetBanner().GetHeight(150), 20);
        EXPECT_FALSE(tips.GetCallback().HasNext());
        EXPECT_FALSE(tips.GetCallback().CanShowPrevious());

        // The same news again: nothing new to show.
        ASSERT_TRUE(Download(manager));
        EXPECT_FALSE(manager.HasNewMessage());
        EXPECT_FALSE(tips.GetCallback().HasNext());
        EXPECT_EQ(manager.GetStore().Messages.size(), 1u);

        // A malformed and an oversized answer add nothing either.
        server->SetBodies(
                {"<page><xml><advertisement><messages id=\"9\"><message id=\"9\">",
                 NewsPage(9, "<message id=\"9\"><body>" + std::string(2 * 1024 * 1024, 'x') + "</body></message>")});
        ASSERT_TRUE(Download(manager));
        ASSERT_TRUE(Download(manager));
        EXPECT_EQ(manager.GetStore().Messages.size(), 1u);
        EXPECT_EQ(manager.GetStore().LastMessageId, 3);
        EXPECT_FALSE(manager.HasNewMessage());

        manager.Shutdown();
        EXPECT_FALSE(manager.IsReady());
    }
    // The next run knows the message as read: the banner is not started for it.
    CAdvertisementManager next;
    next.Initialize();
    ASSERT_TRUE(next.IsReady());
    ASSERT_EQ(next.GetStore().Messages.size(), 1u);
    EXPECT_EQ(next.GetStore().Messages[0].Read, 1);
    EXPECT_FALSE(next.HasNewMessage());
    next.Shutdown();
}

} // namespace
