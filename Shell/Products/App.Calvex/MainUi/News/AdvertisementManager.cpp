#include "MainUi/News/AdvertisementManager.h"

#include <algorithm>
#include <cstdlib>

#include "MainUi/News/AdvertisementMessages.h"
#include "OxObj/Exception.h"
#include "OxObj/File.h"
#include "OxObj/FileSystem.h"
#include "OxObj/ResourceInfo.h"
#include "OxObj/Setup.h"
#include "SharedToolset/FileLog.h"
#include "SharedToolset/SharedFileAccess.h"
#include "Base/Application/StartupSettings.h"
#include "Base/Application/RegisteredNames.h"
#include "MainUi/News/WebLinks.h"
#include "Win/ResourceData.h"
#include "Win/SystemTime.h"

namespace {

CAdvertisementManager* instance = nullptr;

constexpr int downloadTimeout = 120000;
constexpr int dayMilliseconds = 86400000;
constexpr int sixHoursMilliseconds = 21600000;

OxObj::CUnicodeString LanguageCode() { return OxObj::CUnicodeString::Format(u"%d", OxObj::GetCurrentLanguageCode()); }

OxObj::CSetup<OxObj::CUnicodeString> WorkedIdsSetting() {
    return OxObj::CSetup<OxObj::CUnicodeString>(u"Advertising",
                                                OxObj::CUnicodeString(u"WorkedOneTime") + LanguageCode(),
                                                OxObj::CUnicodeString(), OxObj::ST_User);
}

// The lock file held exclusively while the messages file is read or written.
class CNewsLock {
public:
    CNewsLock() {
        CSharedFileAccess access(5000, 100, 4000);
        access.Open(file, CAdvertisementManager::GetMessagesFilePath() + u".lock",
                    OxObj::FileMode::ReadWrite | OxObj::FileMode::ShareExclusive | OxObj::FileMode::Create |
                            OxObj::FileMode::NoTruncate,
                    0x80);
    }

private:
    OxObj::CFile file;
};

// The bytes of the default messages document of the resource modules.
void WriteDefaultMessagesFile(const OxObj::CUnicodeString& path) {
    HMODULE module = OxObj::FindResourceW(u"#151", u"RT_BINARY");
    HRSRC resource = module != nullptr ? ::FindResourceW(module, u"#151", u"RT_BINARY") : nullptr;
    const DWORD size = ::SizeofResource(module, resource);
    const void* bytes = resource != nullptr ? ::LockResource(::LoadResource(module, resource)) : nullptr;
    if (resource == nullptr || size < 1 || bytes == nullptr) {
        OX_INTERNAL_ERROR();
        return;
    }
    OxObj::CFile file(path, OxObj::FileMode::Write | OxObj::FileMode::ShareExclusive | OxObj::FileMode::Create);
    file.Write(bytes, static_cast<int>(size));
    file.Close();
}

} // namespace

UINT GetBannerLayoutMessage() {
    static const UINT message = RegisterWindowMessageW(u"{1f55fa85-32ee-4bec-9f4c-92ba3b4f6a96}");
    return message;
}

CAdvertisementManager::CAdvertisementManager() {
    if (instance != nullptr) {
        OX_INTERNAL_ERROR();
        return;
    }
    instance = this;
}

CAdvertisementManager::~CAdvertisementManager() {
    Stop();
    if (instance != this) {
        OX_INTERNAL_ERROR();
        return;
    }
    instance = nullptr;
}

CAdvertisementManager& CAdvertisementManager::Instance() {
    if (instance == nullptr) {
        OX_INTERNAL_ERROR();
    }
    return *instance;
}

bool CAdvertisementManager::HasInstance() { return instance != nullptr; }

OxObj::CUnicodeString CAdvertisementManager::GetMessagesFilePath() {
    OxObj::CUnicodeString folder = OxObj::FileSystem::GetApplicationDataPath(OxObj::FileSystem::ADPT_Roaming);
    return OxObj::FileSystem::JoinPath(folder,
                                       OxObj::CUnicodeString(u"ZentuAdvertisingMessages") + LanguageCode() + u".xml");
}

void CAdvertisementManager::Initialize() {
    if (processor != nullptr || finder != nullptr) {
        OX_INTERNAL_ERROR();
        return;
    }
    try {
        processor =
                OxObj::CreateObject<OxbelUI::IXMLAdvertisementProcessor>(OxbelUI::XMLAdvertisementProcessorClassName);
        finder = OxObj::CreateObject<OxbelUI::INewAdvertisementMessageFinder>(
                OxbelUI::NewAdvertisementMessageFinderClassName);
        if (processor == nullptr || finder == nullptr) {
            OX_INTERNAL_ERROR();
        }
        const OxObj::CUnicodeString folder = OxObj::FileSystem::GetDrivePath(GetMessagesFilePath());
        if (!OxObj::FileSystem::AccessDir(folder)) {
            OxObj::FileSystem::CreateDir(folder);
        }
        CNewsLock lock;
        LoadStore();
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
        Release();
        return;
    }
    workedIds = ParseWorkedIds(WorkedIdsSetting().Get());
    Publish(false);
}

void CAdvertisementManager::LoadStore() {
    const OxObj::CUnicodeString path = GetMessagesFilePath();
    if (!OxObj::FileSystem::Exists(path)) {
        WriteDefaultMessagesFile(path);
    }
    try {
        processor->Load(path, store);
    } catch (OxObj::CException* exception) {
        GetTraceLog() << exception->GetErrorText() << u"\r\n";
        exception->Delete();
        store = OxbelUI::CAdvertisementStore();
    }
}

void CAdvertisementManager::Release() {
    processor = nullptr;
    finder = nullptr;
    workedIds.clear();
    store = OxbelUI::CAdvertisementStore();
}

bool CAdvertisementManager::HasNewMessage() const {
    if (finder == nullptr) {
        OX_INTERNAL_ERROR();
        return false;
    }
    return finder->HasNewMessage();
}

void CAdvertisementManager::Publish(bool reset) {
    const std::vector<OxbelUI::CAdvertisementMessage> offered = GetOfferedMessages(store, workedIds);
    if (reset) {
        finder->Reset();
    }
    finder->SetMessages(offered);
}

void CAdvertisementManager::AddWorkedId(int id) {
    for (int known : workedIds) {
        if (known == id) {
            return;
        }
    }
    workedIds.push_back(id);
}

void CAdvertisementManager::Enable(bool on, int maxDelaySeconds) {
    if (on == enabled) {
        return;
    }
    enabled = on;
    if (!on) {
        Stop();
        return;
    }
    std::srand(static_cast<unsigned>(GetTickCount()));
    const long long r = std::rand() % 32768;
    const int delay = static_cast<int>(static_cast<long long>(std::max(0, maxDelaySeconds)) * 1000 * r / 32767);
    if (delay == 0) {
        StartDownload();
    } else {
        SetTimeout(delay);
    }
}

void CAdvertisementManager::Stop() {
    SetTimeout(0);
    downloader.Cancel();
    if (notifyWindow.IsWindow()) {
        notifyWindow.DestroyWindow();
    }
}

void CAdvertisementManager::OnTimer() {
    if (enabled) {
        StartDownload();
    }
}

void CAdvertisementManager::StartDownload() {
    if (downloader.IsRunning()) {
        return;
    }
    if (!notifyWindow.IsWindow()) {
        notifyWindow.Create(u"AdvertisementDownloadFinished", u"", WS_POPUP, RECT{0, 0, 0, 0});
    }
    downloader.Start(notifyWindow, BuildNewsAddress(store.LastMessageId, store.LastDeletedId), u"xml", downloadTimeout);
}

LRESULT CAdvertisementManager::CDownloadFinshedNotifyWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    static const UINT finished = RegisterWindowMessageW(DownloadFinishedMessageName);
    if (message == finished) {
        manager.OnDownloadFinished(wParam == 1);
        return 0;
    }
    return CWindow::WindowProc(message, wParam, lParam);
}

void CAdvertisementManager::OnDownloadFinished(bool success) {
    if (!notifyWindow.IsWindow()) {
        OX_INTERNAL_ERROR();
        return;
    }
    notifyWindow.DestroyWindow();
    int interval = 0;
    if (success) {
        Merge(downloader.GetResult());
        interval = StartupSettings::SuccessAdvInterval.Get();
        interval = interval == 0 ? dayMilliseconds : interval;
    } else {
        interval = StartupSettings::UnsuccessAdvInterval.Get();
        interval = interval == 0 ? sixHoursMilliseconds : interval;
    }
    SetTimeout(std::max(0, interval));
}

void CAdvertisementManager::Merge(const OxObj::CUnicodeString& text) {
    if (!IsReady()) {
        return;
    }
    OxbelUI::CAdvertisementStore downloaded;
    try {
        const OxObj::CUnicodeString path = OxObj::TempFile::New(u"news");
        OxObj::CFile::WriteANSIText(path, text, 65001);
        try {
            processor->Load(path, downloaded);
        } catch (OxObj::CException* exception) {
            GetTraceLog() << exception->GetErrorText() << u"\r\n";
            exception->Delete();
            downloaded = OxbelUI::CAdvertisementStore();
        }
        OxObj::TempFile::Delete(path);
    } catch (OxObj::CException* exception) {
        GetTraceLog() << exception->GetErrorText() << u"\r\n";
        exception->Delete();
        return;
    }
    MergeAdvertisementStore(store, downloaded);
    // The reset makes the finder forget what it has shown: those messages
    // are read, so the banner does not offer them a second time.
    MarkShownRead();
    Publish(true);
}

void CAdvertisementManager::MarkShownRead() {
    const std::vector<int> shown = finder->GetShownIds();
    for (OxbelUI::CAdvertisementMessage& message : store.Messages) {
        if (std::find(shown.begin(), shown.end(), message.Id) != shown.end()) {
            message.Read = 1;
        }
    }
}

void CAdvertisementManager::SaveStore() {
    const OxObj::CUnicodeString path = GetMessagesFilePath();
    if (store.Messages.empty()) {
        OxObj::FileSystem::RemoveIgnoreErrors(path);
    } else {
        try {
            processor->Save(path, store);
        } catch (OxObj::CException* exception) {
            OxObj::Warning(exception);
            exception->Delete();
        }
    }
    WorkedIdsSetting().Set(FormatWorkedIds(workedIds));
    finder->Reset();
}

void CAdvertisementManager::Shutdown() {
    if (!IsReady()) {
        OX_INTERNAL_ERROR();
        return;
    }
    Stop();
    enabled = false;
    MarkShownRead();
    try {
        CNewsLock lock;
        SaveStore();
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
    }
    Release();
}

// ---- the banner callback ----

bool CBannerPaneCallbackImpl::IsValid(int id) const {
    return CAdvertisementManager::HasInstance() && IsValidMessageId(CAdvertisementManager::Instance().GetStore(), id);
}

void CBannerPaneCallbackImpl::CopyFromStore(int id) {
    for (const OxbelUI::CAdvertisementMessage& message : CAdvertisementManager::Instance().GetStore().Messages) {
        if (message.Id == id) {
            current = message;
            return;
        }
    }
}

void CBannerPaneCallbackImpl::PostLayout() const {
    if (notify != nullptr) {
        ::PostMessageW(notify, GetBannerLayoutMessage(), 0, 0);
    }
}

void CBannerPaneCallbackImpl::OnClick() {
    const OxObj::CUnicodeString link = GetOpenableLink(current);
    if (!link.IsEmpty()) {
        OpenWebAddress(link);
    }
    if (IsValid(current.Id) && current.Once) {
        CAdvertisementManager::Instance().AddWorkedId(current.Id);
    }
}

bool CBannerPaneCallbackImpl::HasPrevious() {
    for (int i = index - 1; i >= 0; --i) {
        if (IsValid(history[static_cast<size_t>(i)])) {
            return true;
        }
    }
    return false;
}

bool CBannerPaneCallbackImpl::CanShowPrevious() {
    return HasPrevious() && CAdvertisementManager::Instance().GetFinder()->GetMessageCount() > 1;
}

void CBannerPaneCallbackImpl::ShowPrevious(OxObj::CUnicodeString& heading, OxObj::CUnicodeString& body) {
    if (!HasPrevious()) {
        OX_INTERNAL_ERROR();
        return;
    }
    do {
        --index;
    } while (!IsValid(history[static_cast<size_t>(index)]));
    CopyFromStore(history[static_cast<size_t>(index)]);
    heading = current.Heading;
    body = current.Body;
    PostLayout();
}

bool CBannerPaneCallbackImpl::HasNext() {
    if (!CAdvertisementManager::HasInstance() || !CAdvertisementManager::Instance().IsReady()) {
        return false;
    }
    for (size_t i = static_cast<size_t>(index + 1); i < history.size(); ++i) {
        if (IsValid(history[i])) {
            return true;
        }
    }
    return CAdvertisementManager::Instance().HasNewMessage();
}

bool CBannerPaneCallbackImpl::CanShowNext() {
    return HasNext() && CAdvertisementManager::Instance().GetFinder()->GetMessageCount() > 1;
}

void CBannerPaneCallbackImpl::ShowNext(OxObj::CUnicodeString& heading, OxObj::CUnicodeString& body) {
    if (!HasNext()) {
        OX_INTERNAL_ERROR();
        return;
    }
    ++index;
    while (static_cast<size_t>(index) < history.size() && !IsValid(history[static_cast<size_t>(index)])) {
        ++index;
    }
    if (static_cast<size_t>(index) < history.size()) {
        CopyFromStore(history[static_cast<size_t>(index)]);
    } else {
        current = CAdvertisementManager::Instance().GetFinder()->GetNextMessage();
        history.push_back(current.Id);
        index = static_cast<int>(history.size()) - 1;
    }
    heading = current.Heading;
    body = current.Body;
    PostLayout();
}
