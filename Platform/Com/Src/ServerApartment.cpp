#include "ServerApartment.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "Com/ErrorInfo.h"
#include "Com/Runtime.h"
#include "Socket.h"
#include "Win/Unicode.h"
#include "Wire.h"

namespace Com {

namespace {

// More connections than this at once are refused: they can only come from a
// program of the same user that misbehaves.
constexpr size_t MaxConnections = 256;
constexpr int ListenBacklog = 16;
// Replies a client has not read yet, beyond the one in flight that a proxy's
// call waits for: a client that lets more pile up sends faster than it reads
// and is closed, so that it holds up no one.
constexpr size_t MaxQueuedReplyBytes = 1024 * 1024;
// Bytes read from a socket at a time.
constexpr size_t ReceiveChunkSize = 64 * 1024;

thread_local std::unique_ptr<CServerApartment> currentApartment;

std::mutex hookLock;
std::function<void()> clientReleaseHook;

void CallClientReleaseHook() {
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> hold(hookLock);
        hook = clientReleaseHook;
    }
    if (hook) {
        hook();
    }
}

// The variants of one call: owned, cleared when the call is over.
struct CVariantList {
    std::vector<VARIANT> items;
    ~CVariantList() {
        for (VARIANT& item : items) {
            VariantClear(&item);
        }
    }
};

// The thread's error information after a failed call, or null.
IErrorInfo* TakeErrorInfo(HRESULT hr) {
    IErrorInfo* info = nullptr;
    GetErrorInfo(0, &info);
    if (SUCCEEDED(hr) && info != nullptr) {
        info->Release();
        info = nullptr;
    }
    return info;
}

// An error for a connection that is refused at once: its socket is new and
// empty, so the frame goes out without waiting or is dropped.
void RefuseConnection(int fd, HRESULT hr, const std::u16string& description) {
    Wire::CWriter writer(Wire::MK_Error);
    writer.Put32(static_cast<DWORD>(hr));
    writer.PutText(description);
    const std::vector<BYTE>& frame = writer.Finish();
    ssize_t ignored = send(fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    static_cast<void>(ignored);
}

HRESULT BindListener(const std::string& path, int& listenFd) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    CDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0) {
        return HRESULT_FROM_WIN32(Win::Win32ErrorFromErrno(errno));
    }
    if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (errno != EADDRINUSE) {
            return HRESULT_FROM_WIN32(Win::Win32ErrorFromErrno(errno));
        }
        // A socket file is there: a live server of the class, or one left behind.
        int probe = ConnectSocket(path);
        if (probe >= 0) {
            close(probe);
            return CO_E_OBJISREG;
        }
        unlink(path.c_str());
        if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            return HRESULT_FROM_WIN32(Win::Win32ErrorFromErrno(errno));
        }
    }
    chmod(path.c_str(), 0600);
    if (listen(fd.Get(), ListenBacklog) != 0) {
        unlink(path.c_str());
        return HRESULT_FROM_WIN32(Win::Win32ErrorFromErrno(errno));
    }
    listenFd = fd.Release();
    return S_OK;
}

} // namespace

void SetClientReleaseHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> hold(hookLock);
    clientReleaseHook = std::move(hook);
}

CServerApartment* CServerApartment::Current(bool create) {
    if (!currentApartment && create) {
        std::unique_ptr<CServerApartment> apartment(new CServerApartment);
        if (apartment->pollFd < 0) {
            return nullptr;
        }
        currentApartment = std::move(apartment);
    }
    return currentApartment.get();
}

void CServerApartment::DestroyCurrent() { currentApartment.reset(); }

CServerApartment::CServerApartment() { pollFd = epoll_create1(EPOLL_CLOEXEC); }

CServerApartment::~CServerApartment() {
    while (!connections.empty()) {
        CConnection& connection = *connections.begin()->second;
        ReleaseObject(connection, false);
        close(connection.fd);
        connections.erase(connections.begin());
    }
    while (!listeners.empty()) {
        StopListening(listeners.begin()->first);
    }
    if (pollFd >= 0) {
        close(pollFd);
    }
}

HRESULT CServerApartment::Listen(REFCLSID clsid, IUnknown* classObject, bool singleUse, int& listenerId) {
    HRESULT hr = S_OK;
    std::string path = LocalServerSocketPath(clsid, &hr);
    if (path.empty()) {
        return hr;
    }
    int fd = -1;
    hr = BindListener(path, fd);
    if (FAILED(hr)) {
        return hr;
    }
    struct stat info {};
    stat(path.c_str(), &info);
    auto listener =
            std::make_unique<CListener>(CListener{fd, clsid, classObject, singleUse, path, info.st_dev, info.st_ino});
    int id = nextId++;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = static_cast<std::uint64_t>(id);
    if (epoll_ctl(pollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
        hr = HRESULT_FROM_WIN32(Win::Win32ErrorFromErrno(errno));
        close(fd);
        unlink(path.c_str());
        return hr;
    }
    classObject->AddRef();
    listeners[id] = std::move(listener);
    listenerId = id;
    return S_OK;
}

void CServerApartment::StopListening(int listenerId) {
    auto found = listeners.find(listenerId);
    if (found == listeners.end()) {
        return;
    }
    std::unique_ptr<CListener> listener = std::move(found->second);
    listeners.erase(found);
    epoll_ctl(pollFd, EPOLL_CTL_DEL, listener->fd, nullptr);
    close(listener->fd);
    // Remove the socket file only while it is still ours: a newer server of
    // the class may have replaced it.
    struct stat info {};
    if (stat(listener->path.c_str(), &info) == 0 && info.st_dev == listener->device && info.st_ino == listener->inode) {
        unlink(listener->path.c_str());
    }
    listener->classObject->Release();
}

int CServerApartment::Process(int timeoutMs) {
    bool framesWaiting = false;
    for (auto& [id, connection] : connections) {
        framesWaiting = framesWaiting || (!connection->busy && !connection->closing && HasWholeFrame(*connection));
    }
    epoll_event events[32];
    int count = epoll_wait(pollFd, events, 32, framesWaiting ? 0 : timeoutMs);
    int handled = 0;
    for (int i = 0; i < count; ++i) {
        int id = static_cast<int>(events[i].data.u64);
        if (listeners.count(id) != 0) {
            Accept(id);
            ++handled;
            continue;
        }
        auto found = connections.find(id);
        // A connection busy in a call further up the stack is read after it.
        if (found == connections.end() || found->second->busy || found->second->closing) {
            continue;
        }
        ++handled;
        CConnection& connection = *found->second;
        if ((events[i].events & EPOLLOUT) != 0) {
            Flush(connection);
        }
        if ((events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0 && !connection.closing) {
            Receive(connection);
        }
    }
    // One frame of each connection in turn; the map may change during a call
    // (a nested loop accepts and closes others), so it is looked up again.
    std::vector<int> ids;
    for (auto& [id, connection] : connections) {
        ids.push_back(id);
    }
    for (int id : ids) {
        auto found = connections.find(id);
        if (found == connections.end() || found->second->busy || found->second->closing) {
            continue;
        }
        CConnection& connection = *found->second;
        if (HasWholeFrame(connection)) {
            connection.busy = true;
            try {
                HandleFrame(connection);
            } catch (const std::bad_alloc&) {
                SendError(connection, E_OUTOFMEMORY, u"Out of memory while handling a call");
                connection.closing = true;
            }
            connection.busy = false;
            ++handled;
        }
        if (connection.inputEnded && !connection.closing && !HasWholeFrame(connection)) {
            connection.closing = true;
        }
    }
    for (int id : ids) {
        auto found = connections.find(id);
        if (found != connections.end() && found->second->closing && !found->second->busy) {
            Close(id);
            ++handled;
        }
    }
    return handled;
}

void CServerApartment::Accept(int listenerId) {
    CListener& listener = *listeners[listenerId];
    while (true) {
        int fd = accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (!PeerIsSameUser(fd)) {
            RefuseConnection(fd, E_ACCESSDENIED, u"Connection refused: the caller runs under another user");
            close(fd);
            continue;
        }
        if (connections.size() >= MaxConnections) {
            RefuseConnection(fd, E_OUTOFMEMORY, u"Too many connections");
            close(fd);
            continue;
        }
        int id = nextId++;
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = static_cast<std::uint64_t>(id);
        if (epoll_ctl(pollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
            close(fd);
            continue;
        }
        auto connection = std::make_unique<CConnection>();
        connection->id = id;
        connection->fd = fd;
        connection->clsid = listener.clsid;
        connection->watched = EPOLLIN;
        connections[id] = std::move(connection);
    }
}

void CServerApartment::Receive(CConnection& connection) {
    // A whole frame waiting is handled first: the input never holds more
    // than one frame and one chunk, however fast the client sends.
    if (HasWholeFrame(connection) || connection.closing || connection.inputEnded) {
        return;
    }
    std::vector<BYTE>& input = connection.input;
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(connection.consumed));
    connection.consumed = 0;
    // One chunk buffer for every connection, taken once: the input grows by
    // what arrived only.
    if (!receiveChunk) {
        receiveChunk.reset(new BYTE[ReceiveChunkSize]);
    }
    while (true) {
        ssize_t got = recv(connection.fd, receiveChunk.get(), ReceiveChunkSize, MSG_DONTWAIT);
        if (got > 0) {
            input.insert(input.end(), receiveChunk.get(), receiveChunk.get() + got);
            return;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got == 0) {
            // The frames already read are still answered.
            connection.inputEnded = true;
            Watch(connection);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            connection.closing = true;
        }
        return;
    }
}

bool CServerApartment::HasWholeFrame(CConnection& connection) {
    // The length and the version are checked as soon as they arrive, so a bad
    // frame is refused without waiting for the rest of it.
    const BYTE* frame = connection.input.data() + connection.consumed;
    const size_t available = connection.input.size() - connection.consumed;
    if (connection.closing || available < Wire::LengthFieldSize) {
        return false;
    }
    size_t length = 0;
    if (!Wire::FrameLength(frame, length)) {
        SendError(connection, RPC_E_INVALID_DATAPACKET, u"A message is shorter or longer than allowed");
        connection.closing = true;
        return false;
    }
    if (available == Wire::LengthFieldSize) {
        return false;
    }
    if (frame[4] != Wire::WireVersion) {
        SendError(connection, RPC_E_INVALID_DATAPACKET, u"A message of an unknown protocol version");
        connection.closing = true;
        return false;
    }
    return available >= Wire::HeaderSize + length;
}

void CServerApartment::HandleFrame(CConnection& connection) {
    const BYTE* start = connection.input.data() + connection.consumed;
    size_t length = 0;
    Wire::FrameLength(start, length);
    // The frame is taken out of the input first: the input of a busy
    // connection is not read, but its bytes must not be handled twice.
    std::vector<BYTE> frame(start, start + Wire::HeaderSize + length);
    connection.consumed += Wire::HeaderSize + length;
    if (!Handle(connection, frame[5], frame.data() + Wire::HeaderSize, length)) {
        connection.closing = true;
    }
}

bool CServerApartment::Handle(CConnection& connection, BYTE kind, const BYTE* payload, size_t length) {
    if (kind != Wire::MK_CreateInstance && connection.object == nullptr &&
        (kind == Wire::MK_GetIDsOfNames || kind == Wire::MK_Invoke || kind == Wire::MK_Release)) {
        SendError(connection, CO_E_OBJNOTCONNECTED, u"No object was created on this connection");
        return true;
    }
    switch (kind) {
    case Wire::MK_CreateInstance:
        return HandleCreateInstance(connection, payload, length);
    case Wire::MK_GetIDsOfNames:
        return HandleGetIDsOfNames(connection, payload, length);
    case Wire::MK_Invoke:
        return HandleInvoke(connection, payload, length);
    case Wire::MK_Release:
        return length == 0
                       ? HandleRelease(connection)
                       : (SendError(connection, RPC_E_INVALID_DATAPACKET, u"A release message with a payload"), true);
    default:
        SendError(connection, RPC_E_INVALID_DATAPACKET, u"A message of an unknown kind");
        return true;
    }
}

bool CServerApartment::HandleCreateInstance(CConnection& connection, const BYTE* payload, size_t length) {
    Wire::CReader reader(payload, length);
    CLSID clsid{};
    if (!reader.GetGuid(clsid) || !reader.AtEnd()) {
        SendError(connection, RPC_E_INVALID_DATAPACKET, u"A creation message that cannot be read");
        return true;
    }
    if (connection.object != nullptr) {
        SendError(connection, RPC_E_INVALID_DATAPACKET, u"An object was already created on this connection");
        return true;
    }
    CListener* listener = nullptr;
    for (auto& [id, candidate] : listeners) {
        if (candidate->clsid == clsid && candidate->clsid == connection.clsid) {
            listener = candidate.get();
        }
    }
    HRESULT hr = CLASS_E_CLASSNOTAVAILABLE;
    IErrorInfo* info = nullptr;
    if (listener != nullptr) {
        SetErrorInfo(0, nullptr);
        IClassFactory* factory = nullptr;
        hr = listener->classObject->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory));
        if (SUCCEEDED(hr)) {
            hr = factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&connection.object));
            factory->Release();
            if (FAILED(hr)) {
                connection.object = nullptr;
            }
        }
        info = TakeErrorInfo(hr);
    }
    Wire::CWriter reply(Wire::MK_Reply | Wire::MK_CreateInstance);
    reply.Put32(static_cast<DWORD>(hr));
    reply.PutErrorInfo(info);
    if (info != nullptr) {
        info->Release();
    }
    // A single-use class object has served its creation: no one else may
    // reach it, even while the reply is on its way.
    if (SUCCEEDED(hr) && listener != nullptr && listener->singleUse) {
        for (auto& [id, candidate] : listeners) {
            if (candidate.get() == listener) {
                StopListening(id);
                break;
            }
        }
    }
    SendReply(connection, reply.Finish());
    return true;
}

bool CServerApartment::HandleGetIDsOfNames(CConnection& connection, const BYTE* payload, size_t length) {
    Wire::CReader reader(payload, length);
    DWORD lcid = 0;
    DWORD count = 0;
    std::vector<std::u16string> names;
    bool ok = reader.Get32(lcid) && reader.Get32(count) && count >= 1 && count <= Wire::MaxNames;
    for (DWORD i = 0; ok && i < count; ++i) {
        std::u16string name;
        bool isNull = false;
        ok = reader.GetText(name, isNull) && !isNull;
        names.push_back(std::move(name));
    }
    if (!ok || !reader.AtEnd()) {
        SendError(connection, RPC_E_INVALID_DATAPACKET, u"A name look-up message that cannot be read");
        return true;
    }
    std::vector<LPOLESTR> pointers;
    for (std::u16string& name : names) {
        pointers.push_back(name.data());
    }
    std::vector<DISPID> ids(count, DISPID_UNKNOWN);
    HRESULT hr = connection.object->GetIDsOfNames(IID_NULL, pointers.data(), count, lcid, ids.data());
    Wire::CWriter reply(Wire::MK_Reply | Wire::MK_GetIDsOfNames);
    reply.Put32(static_cast<DWORD>(hr));
    reply.Put32(count);
    for (DISPID id : ids) {
        reply.Put32(static_cast<DWORD>(id));
    }
    SendReply(connection, reply.Finish());
    return true;
}

bool CServerApartment::HandleInvoke(CConnection& connection, const BYTE* payload, size_t length) {
    Wire::CReader reader(payload, length);
    LONG dispid = 0;
    DWORD lcid = 0;
    WORD flags = 0;
    DWORD argumentCount = 0;
    DWORD namedCount = 0;
    BYTE wantResult = 0;
    CVariantList arguments;
    std::vector<DISPID> named;
    bool ok = reader.GetInt(dispid) && reader.Get32(lcid) && reader.Get16(flags) && reader.Get32(argumentCount) &&
              argumentCount <= Wire::MaxArguments;
    for (DWORD i = 0; ok && i < argumentCount; ++i) {
        arguments.items.emplace_back();
        ok = reader.GetVariant(arguments.items.back());
    }
    ok = ok && reader.Get32(namedCount) && namedCount <= argumentCount;
    for (DWORD i = 0; ok && i < namedCount; ++i) {
        LONG id = 0;
        ok = reader.GetInt(id);
        named.push_back(id);
    }
    ok = ok && reader.Get8(wantResult) && wantResult <= 1 && reader.AtEnd();
    if (!ok) {
        SendError(connection, RPC_E_INVALID_DATAPACKET, u"A call message that cannot be read");
        return true;
    }
    DISPPARAMS parameters = {arguments.items.data(), named.data(), argumentCount, namedCount};
    Com::CVariant result;
    EXCEPINFO exception{};
    UINT argumentError = 0;
    SetErrorInfo(0, nullptr);
    HRESULT hr = connection.object->Invoke(dispid, IID_NULL, lcid, flags, &parameters,
                                           wantResult != 0 ? &result : nullptr, &exception, &argumentError);
    if (hr == DISP_E_EXCEPTION && exception.pfnDeferredFillIn != nullptr) {
        exception.pfnDeferredFillIn(&exception);
    }
    IErrorInfo* info = TakeErrorInfo(hr);

    Wire::CWriter reply(Wire::MK_Reply | Wire::MK_Invoke);
    Wire::CWriter resultPart(0);
    bool resultFits = wantResult == 0 || resultPart.PutVariant(result);
    if (!resultFits) {
        hr = RPC_E_SERVER_CANTMARSHAL_DATA;
        if (info != nullptr) {
            info->Release();
        }
        SetErrorText(u"The result of the call cannot be passed to another process", u"COM");
        GetErrorInfo(0, &info);
    }
    reply.Put32(static_cast<DWORD>(hr));
    reply.Put8(wantResult != 0 && resultFits ? 1 : 0);
    if (wantResult != 0 && resultFits) {
        reply.PutVariant(result);
    }
    reply.Put32(argumentError);
    reply.PutExcepInfo(hr == DISP_E_EXCEPTION ? &exception : nullptr);
    reply.PutErrorInfo(info);
    if (info != nullptr) {
        info->Release();
    }
    ClearExcepInfo(exception);
    SendReply(connection, reply.Finish());
    return true;
}

bool CServerApartment::HandleRelease(CConnection& connection) {
    IDispatch* object = connection.object;
    connection.object = nullptr;
    object->Release();
    Wire::CWriter reply(Wire::MK_Reply | Wire::MK_Release);
    reply.Put32(static_cast<DWORD>(S_OK));
    SendReply(connection, reply.Finish());
    CallClientReleaseHook();
    return true;
}

void CServerApartment::Close(int connectionId) {
    auto found = connections.find(connectionId);
    if (found == connections.end()) {
        return;
    }
    std::unique_ptr<CConnection> connection = std::move(found->second);
    connections.erase(found);
    epoll_ctl(pollFd, EPOLL_CTL_DEL, connection->fd, nullptr);
    close(connection->fd);
    // A client that vanished without releasing its object has released it.
    ReleaseObject(*connection, true);
}

void CServerApartment::ReleaseObject(CConnection& connection, bool notify) {
    if (connection.object == nullptr) {
        return;
    }
    IDispatch* object = connection.object;
    connection.object = nullptr;
    object->Release();
    if (notify) {
        CallClientReleaseHook();
    }
}

void CServerApartment::SendError(CConnection& connection, HRESULT hr, const std::u16string& description) {
    Wire::CWriter writer(Wire::MK_Error);
    writer.Put32(static_cast<DWORD>(hr));
    writer.PutText(description);
    SendReply(connection, writer.Finish());
}

void CServerApartment::SendReply(CConnection& connection, const std::vector<BYTE>& frame) {
    if (connection.closing) {
        return;
    }
    // One reply may always wait, whatever its size: it is the one a proxy
    // waits for.
    if (connection.queuedBytes > 0 && connection.queuedBytes + frame.size() > MaxQueuedReplyBytes) {
        connection.closing = true;
        return;
    }
    connection.output.push_back(frame);
    connection.queuedBytes += frame.size();
    Flush(connection);
}

void CServerApartment::Flush(CConnection& connection) {
    while (!connection.output.empty()) {
        const std::vector<BYTE>& first = connection.output.front();
        ssize_t sent = send(connection.fd, first.data() + connection.sent, first.size() - connection.sent,
                            MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        if (sent <= 0) {
            // The client went away: nothing it asked for can reach it.
            connection.closing = true;
            return;
        }
        connection.sent += static_cast<size_t>(sent);
        connection.queuedBytes -= static_cast<size_t>(sent);
        if (connection.sent == first.size()) {
            connection.output.pop_front();
            connection.sent = 0;
        }
    }
    Watch(connection);
}

void CServerApartment::Watch(CConnection& connection) {
    const std::uint32_t input = EPOLLIN;
    const std::uint32_t output = EPOLLOUT;
    std::uint32_t wanted = (connection.inputEnded ? 0 : input) | (connection.output.empty() ? 0 : output);
    if (wanted == connection.watched) {
        return;
    }
    epoll_event event{};
    event.events = wanted;
    event.data.u64 = static_cast<std::uint64_t>(connection.id);
    if (epoll_ctl(pollFd, EPOLL_CTL_MOD, connection.fd, &event) != 0) {
        connection.closing = true;
        return;
    }
    connection.watched = wanted;
}

int GetPendingCallsDescriptor() {
    CServerApartment* apartment = CServerApartment::Current(false);
    return apartment == nullptr ? -1 : apartment->Descriptor();
}

int ProcessPendingCalls() {
    CServerApartment* apartment = CServerApartment::Current(false);
    if (apartment == nullptr) {
        return 0;
    }
    int total = 0;
    while (int handled = apartment->Process(0)) {
        total += handled;
    }
    return total;
}

bool ServeUntil(const std::function<bool()>& keepGoing, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (keepGoing()) {
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                return false;
            }
            wait = static_cast<int>(left);
        }
        CServerApartment* apartment = CServerApartment::Current(false);
        if (apartment == nullptr) {
            // Nothing to serve on this thread: only the time can pass.
            poll(nullptr, 0, wait);
            continue;
        }
        apartment->Process(wait);
    }
    return true;
}

} // namespace Com
