// The maker's news in the main window: the manager keeps the known messages
// in a per-language XML file of the user's application data (shared by the
// program's processes through a lock file), downloads new ones in the
// background at long intervals, and serves the banner through the banner
// callback. One manager per process.
#pragma once

#include <vector>

#include "Base/Support/AsyncDownloader.h"
#include "OxObj/Object.h"
#include "OxbelUI/Banner.h"
#include "OxbelUI/News.h"
#include "SharedToolset/Timer.h"
#include "Tesk/Window.h"

class CAdvertisementManager : public CTimer {
public:
    // Registers the process's instance (a second one is an internal error).
    CAdvertisementManager();
    ~CAdvertisementManager() override;

    // The registered instance (internal error when none).
    static CAdvertisementManager& Instance();
    static bool HasInstance();

    // Creates the XML reader and the message finder and loads the messages
    // file (the default document first when there is none), under the lock.
    // A failure is reported as a warning and leaves the manager not ready.
    void Initialize();
    bool IsReady() const { return processor != nullptr && finder != nullptr; }
    // Whether the finder has a message to offer (internal error when not ready).
    bool HasNewMessage() const;
    // Switching on arms the first download after a random delay of up to
    // the seconds (0: at once); switching off stops the timer and the download.
    void Enable(bool on, int maxDelaySeconds);
    // Marks the shown messages read and saves the store under the lock
    // (internal error when not ready), then releases everything.
    void Shutdown();

    // For the banner callback.
    const OxbelUI::CAdvertisementStore& GetStore() const { return store; }
    OxbelUI::INewAdvertisementMessageFinder* GetFinder() const { return finder.Get(); }
    void AddWorkedId(int id);
    const std::vector<int>& GetWorkedIds() const { return workedIds; }
    bool IsDownloading() const { return downloader.IsRunning(); }

    // "ZentuAdvertisingMessages<language>.xml" in the product's application data.
    static OxObj::CUnicodeString GetMessagesFilePath();

protected:
    void OnTimer() override;

private:
    class CDownloadFinshedNotifyWindow : public Tesk::CWindow {
    public:
        explicit CDownloadFinshedNotifyWindow(CAdvertisementManager& manager) : manager(manager) {}
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    private:
        CAdvertisementManager& manager;
    };

    void Release();
    void Stop();
    void Publish(bool reset);
    // Sets the read flag of the messages the finder has shown.
    void MarkShownRead();
    void LoadStore();
    void SaveStore();
    void StartDownload();
    void OnDownloadFinished(bool success);
    void Merge(const OxObj::CUnicodeString& text);

    CAsyncDownloader downloader;
    OxObj::CPtr<OxbelUI::IXMLAdvertisementProcessor> processor;
    OxObj::CPtr<OxbelUI::INewAdvertisementMessageFinder> finder;
    OxbelUI::CAdvertisementStore store;
    std::vector<int> workedIds;
    bool enabled = false;
    CDownloadFinshedNotifyWindow notifyWindow{*this};
};

// What the banner asks of the program: the messages of the manager in the
// order shown since the program started, and a click on one.
class CBannerPaneCallbackImpl : public OxbelUI::IBannerPaneCallback {
public:
    // The window told (with the banner's layout message) after a message change.
    void SetNotifyWindow(HWND window) { notify = window; }

    void OnClick() override;
    bool HasPrevious() override;
    bool CanShowPrevious() override;
    void ShowPrevious(OxObj::CUnicodeString& heading, OxObj::CUnicodeString& body) override;
    bool HasNext() override;
    bool CanShowNext() override;
    void ShowNext(OxObj::CUnicodeString& heading, OxObj::CUnicodeString& body) override;

    const OxbelUI::CAdvertisementMessage& GetCurrentMessage() const { return current; }

private:
    bool IsValid(int id) const;
    void CopyFromStore(int id);
    void PostLayout() const;

    HWND notify = nullptr;
    std::vector<int> history;
    int index = -1;
    OxbelUI::CAdvertisementMessage current;
};

// The registered message "{1f55fa85-32ee-4bec-9f4c-92ba3b4f6a96}": the tips
// pane lays the banner out again.
UINT GetBannerLayoutMessage();
