// Fetches one web page in the background of the user-interface thread and
// hands back the inner content of the first element with a given tag name.
// The page is read over HTTPS with its certificate checked, is at most
// MaxDownloadSize bytes, runs no script and is parsed as XML with external
// entities and network access off. The caller learns the outcome from the
// registered message DownloadFinishedMessageName posted to its window
// (wParam 1 success, 0 failure).
#pragma once

#include <memory>
#include <string>

#include "OxObj/UnicodeString.h"
#include "SharedToolset/Timer.h"
#include "Tesk/WinUser.h"

class CAsyncDownloader : public CTimer {
public:
    static constexpr size_t MaxDownloadSize = 1024 * 1024;

    CAsyncDownloader();
    ~CAsyncDownloader() override;

    // The tag name and the address must not be empty and no download may be
    // running (internal errors). An address that is not https:// fails at
    // once (the failure is posted). A time-out above 0 ends the download
    // with a failure after that many milliseconds.
    void Start(HWND notify, const OxObj::CUnicodeString& address, const OxObj::CUnicodeString& tagName,
               int timeoutMilliseconds);
    // The inner content of the element; internal error while it is empty.
    const OxObj::CUnicodeString& GetResult() const;
    // Ends a running download without a notification.
    void Cancel();
    bool IsRunning() const;

    // The inner content of the first element named tag in the XML text;
    // empty when the text is no XML or holds no such element.
    static std::string ExtractElement(const std::string& xml, const std::string& tag);

    // The authorities a server's certificate is checked against: the
    // system's (an empty path, the default) or those of one PEM file, as a
    // test's own authority. The checks themselves always stay on.
    static void SetTrustedCertificates(const std::string& pemPath);

protected:
    void OnTimer() override;

private:
    struct CTransfer;

    void Finish(bool success);

    std::unique_ptr<CTransfer> transfer;
    OxObj::CUnicodeString result;
    std::string tagName;
    OxObj::CUnicodeString address;
    HWND notify = nullptr;
    DWORD deadline = 0;
};
