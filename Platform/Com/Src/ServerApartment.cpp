/*
 * Gives a thread the objects of other processes, and other processes its own, as IDispatch calls
 * in frames over Unix sockets. One epoll loop per thread, Process, accepts connections, reads
 * input, handles one whole frame of each connection in turn and closes those marked closing. Call
 * sends a request and waits for its reply while still serving calls that come in, so the loop
 * nests; the busy mark keeps a connection in use from being read or closed by an inner loop. Each
 * connection counts the objects it has given out and the proxies it holds. The free functions at
 * the end run the calling thread's loop.
 */
#include "ServerApartment.h"

#include <atomic>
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
#include <fcntl.h>
#include <unistd.h>

#include "Com/ComPtr.h"
#include "Com/ErrorInfo.h"
#include "Com/Runtime.h"
#include "FileLock.h"
#include "RemoteObject.h"
#include "Socket.h"
#include "Win/CodePages.h"
#include "Wire.h"

namespace Com {

namespace {

// More connections than this at once are refused: they can only come from a
// program of the same user that misbehaves.
constexpr size_t MaxConnections = 256;
// A burst of clients (many files handed over at once from a file manager)
// connects at the same moment: each waits in the queue until accepted.
constexpr int ListenBacklog = 128;
// Another server of the class holds the bind lock only while it binds.
constexpr auto BindLockTimeout = std::chrono::milliseconds(2000);
// Replies a client has not read yet, beyond the one in flight that a proxy's
// call waits for: a client that lets more pile up sends faster than it reads
// and is closed, so that it holds up no one.
constexpr size_t MaxQueuedReplyBytes = 1024 * 1024;
// Bytes read from a socket at a time.
constexpr size_t ReceiveChunkSize = 64 * 1024;
// A local server that does not confirm the release of the created object in
// this time is left alone.
constexpr int ReleaseReplyTimeoutMs = 5000;

// Each thread owns at most one apartment, which is destroyed by DestroyCurrent or when the thread
// ends. Its maps carry no lock, so it is to be used from its own thread.
thread_local std::unique_ptr<CServerApartment> currentApartment;
// Points to a record on the stack of the innermost HandleInvoke of this thread, so it is valid
// only while that call runs; null outside any call.
thread_local CServerApartment::CCurrentInvoke* currentInvoke = nullptr;
// Atomic because apartments are made on several threads. It is raised before it is read, so the
// first apartment gets 1. A deferred reply can tell by the serial which apartment its call came
// through.
std::atomic<std::uint64_t> apartmentSerials{0};

std::mutex hookLock;
std::function<void()> clientReleaseHook;

// Shared by all threads of the process, unlike the apartments, hence the lock.
std::mutex dispatchInterfacesLock;
std::vector<IID> dispatchInterfaces;

bool IsDispatchInterface(REFIID iid) {
    std::lock_guard<std::mutex> hold(dispatchInterfacesLock);
    for (const IID& known : dispatchInterfaces) {
        if (known == iid) {
            return true;
        }
    }
    return false;
}

// Whether two interface pointers belong to one object: their IUnknowns are
// the same pointer.
bool SameIdentity(IUnknown* first, IUnknown* second) {
    // Each successful query adds a reference, which is given back below whatever the comparison
    // says. If the first query fails, the second is not made and its pointer stays null.
    IUnknown* one = nullptr;
    IUnknown* other = nullptr;
    const bool same = SUCCEEDED(first->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&one))) &&
                      SUCCEEDED(second->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&other))) &&
                      one != nullptr && one == other;
    if (one != nullptr) {
        one->Release();
    }
    if (other != nullptr) {
        other->Release();
    }
    return same;
}

// The hook is copied under the lock and run outside it, so a hook that calls SetClientReleaseHook
// does not block on the lock its own caller holds.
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

// Sets the thread's error text and hands the code back, so that a failing path can do both in its
// return statement.
HRESULT FailWith(HRESULT hr, const std::u16string& description) {
    SetErrorText(description, u"COM");
    return hr;
}

// The result of a reply frame: an Error frame becomes its HRESULT with its
// text as error information.
HRESULT ReadReply(BYTE kind, BYTE expectedKind, const std::vector<BYTE>& payload) {
    if (kind == Wire::MK_Error) {
        Wire::CReader reader(payload.data(), payload.size());
        LONG code = 0;
        std::u16string description;
        bool isNull = false;
        // A success code inside an error frame counts as unreadable too: passed on as it is, it
        // would make the caller take a failed call for one that worked.
        if (!reader.GetInt(code) || !reader.GetText(description, isNull) || SUCCEEDED(code)) {
            return FailWith(RPC_E_INVALID_DATAPACKET, u"The other process sent an error that cannot be read");
        }
        return FailWith(code, description);
    }
    if (kind != expectedKind) {
        return FailWith(RPC_E_INVALID_DATAPACKET, u"The other process answered with another message");
    }
    return S_OK;
}

// The variants of one call: owned, cleared when the call is over.
struct CVariantList {
    std::vector<VARIANT> items;
    ~CVariantList() { Clear(); }
    void Clear() {
        for (VARIANT& item : items) {
            VariantClear(&item);
        }
        items.clear();
    }
};

// The thread's error information after a failed call, or null.
IErrorInfo* TakeErrorInfo(HRESULT hr) {
    // GetErrorInfo hands over the thread's error object and clears it. After a success, whatever
    // was left there does not belong to the call and is dropped. The caller must release a pointer
    // that is not null.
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

// Binds and listens on the socket file. The descriptor reaches listenFd only on success; on a
// failure listenFd is left as it was.
HRESULT BindListener(const std::string& path, int& listenFd) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The terminating zero must fit as well, as the copy below takes size() + 1 bytes. With the
    // 108 bytes Linux has for sun_path, a path of 107 bytes passes and one of 108 is refused.
    if (path.size() >= sizeof(address.sun_path)) {
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    CDescriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0) {
        return HRESULT_FROM_WIN32(Win::Win32ErrorFromErrno(errno));
    }
    // Servers of the class starting at once bind one after the other: one
    // never takes for stale the socket of another that is bound but does
    // not listen yet.
    CFileLock binding(path + ".bind");
    if (!binding.Take(BindLockTimeout)) {
        return HRESULT_FROM_WIN32(Win::Win32ErrorFromErrno(errno));
    }
    if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        if (errno != EADDRINUSE) {
            return HRESULT_FROM_WIN32(Win::Win32ErrorFromErrno(errno));
        }
        // A socket file is there: a live server of the class, or one left behind.
        int probe = ConnectSocket(path);
        // Something accepts connections at this path, so the class is already served and its file
        // must stay. The probe is closed at once; to that server it is a client that left without
        // asking for anything.
        if (probe >= 0) {
            close(probe);
            return CO_E_OBJISREG;
        }
        // Nobody answered, so the file was left behind. It has to go before bind can succeed,
        // since bind never reuses an existing file. The second attempt is the last one.
        unlink(path.c_str());
        if (bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            return HRESULT_FROM_WIN32(Win::Win32ErrorFromErrno(errno));
        }
    }
    // Done before listen: until then connecting is refused, so no connection is made while the
    // file still has the mode bind gave it.
    chmod(path.c_str(), 0600);
    if (listen(fd.Get(), ListenBacklog) != 0) {
        unlink(path.c_str());
        return HRESULT_FROM_WIN32(Win::Win32ErrorFromErrno(errno));
    }
    listenFd = fd.Release();
    return S_OK;
}

} // namespace

// Adding an IID twice changes nothing. The list only grows, and HandleQueryInterface consults it
// when an object answers with a pointer other than its IDispatch.
void RegisterDispatchInterface(REFIID iid) {
    std::lock_guard<std::mutex> hold(dispatchInterfacesLock);
    for (const IID& known : dispatchInterfaces) {
        if (known == iid) {
            return;
        }
    }
    dispatchInterfaces.push_back(iid);
}

// Replaces the hook set before; an empty function turns it off, because CallClientReleaseHook
// tests for that.
void SetClientReleaseHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> hold(hookLock);
    clientReleaseHook = std::move(hook);
}

// Returns the apartment of the calling thread, or null if there is none and create is false. An
// apartment whose epoll descriptor could not be made is thrown away instead of stored, so a later
// call tries again.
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

// The reset empties the pointer before it deletes the apartment, so an object released by the
// destructor that asks for Current(false) gets null, not an apartment half torn down.
void CServerApartment::DestroyCurrent() { currentApartment.reset(); }

CServerApartment::CServerApartment() : serial(++apartmentSerials) { pollFd = epoll_create1(EPOLL_CLOEXEC); }

CServerApartment::~CServerApartment() {
    // Releasing an exported object can run code that comes back into this apartment. Each
    // connection therefore leaves the map before its objects are released, and the loop starts
    // from begin() each time instead of keeping an iterator. The release hook is not called here.
    while (!connections.empty()) {
        std::unique_ptr<CConnection> connection = std::move(connections.begin()->second);
        connections.erase(connections.begin());
        close(connection->fd);
        ReleaseExports(*connection, false);
    }
    // StopListening erases the entry, which moves the loop on. It also takes the socket out of the
    // epoll set, so pollFd is closed only after this.
    while (!listeners.empty()) {
        StopListening(listeners.begin()->first);
    }
    if (pollFd >= 0) {
        close(pollFd);
    }
}

// Opens the socket of the class and adds it to the loop. The reference to classObject is taken
// after the last step that can fail, so no error path has one to give back; StopListening releases
// it.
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
    // Device and inode identify the file just made. StopListening compares them to tell it from a
    // file that another server has since put at the same path.
    struct stat info {};
    stat(path.c_str(), &info);
    auto listener =
            std::make_unique<CListener>(CListener{fd, clsid, classObject, singleUse, path, info.st_dev, info.st_ino});
    // Listeners and connections draw their ids from one counter, so the number stored in an epoll
    // event belongs to one or the other, and Process can tell which by looking it up.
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

// An unknown id is ignored, so stopping twice does no harm. The class object is released last,
// when the entry, the socket and the file are already dealt with, because its Release may run code
// of the object.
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

// Runs one round: events, then at most one frame for each connection, then closing. The result
// counts what was handled; 0 means there was nothing to do, which ends the loop in
// ProcessPendingCalls. A negative timeout waits without limit.
int CServerApartment::Process(int timeoutMs) {
    bool framesWaiting = false;
    // Frames already read into memory cause no epoll event. If a client sends three frames that
    // arrive in one chunk, the first round handles one and the next must not sleep while the other
    // two lie in the input.
    for (auto& [id, connection] : connections) {
        framesWaiting = framesWaiting || (!connection->busy && !connection->closing && HasWholeFrame(*connection));
    }
    epoll_event events[32];
    // On an error, such as an interrupting signal, count is -1 and the event loop below is
    // skipped, but frames already in memory are still handled. Events beyond 32 are reported by
    // the next round.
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
        // Sending comes first: if it fails, it marks the connection closing and the read below is
        // left out.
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
    // nextId only goes up, so the id of a connection closed in the meantime finds nothing rather
    // than a newer connection.
    for (int id : ids) {
        auto found = connections.find(id);
        if (found == connections.end() || found->second->busy || found->second->closing) {
            continue;
        }
        CConnection& connection = *found->second;
        if (HasWholeFrame(connection)) {
            // While busy is set, neither a nested Process nor CloseWhenIdle closes this
            // connection, so the reference stays valid through HandleFrame whatever the called
            // object does.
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
        // The peer has ended its side and every whole frame has been handled. With two frames left
        // at the end of input, the first round handles one and keeps the connection, the second
        // handles the other and marks it. A partial frame is dropped.
        if (connection.inputEnded && !connection.closing && !HasWholeFrame(connection)) {
            connection.closing = true;
        }
    }
    // Closing destroys the connection, so it waits until the passes above are done with their
    // references. A busy one is left for the outer loop that uses it.
    for (int id : ids) {
        auto found = connections.find(id);
        if (found != connections.end() && (found->second->closing || IsIdleClient(*found->second)) &&
            !found->second->busy) {
            Close(id);
            ++handled;
        }
    }
    return handled;
}

// The id must be that of a listener, as Process has checked: operator[] would insert a null entry
// for any other. The loop takes every waiting client and ends when accept4 reports that none is
// left.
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
        // The map also holds connections added by AddClientConnection, so they use up the same
        // limit. With 256 entries the next client is refused.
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
        // HandleCreateInstance compares against this later: a connection creates only the class
        // whose socket it came in through, even if the listener has gone by then.
        connection->clsid = listener.clsid;
        connection->watched = EPOLLIN;
        // The references object is built on the connection itself. The connection lives on the
        // heap and only its pointer moves into the map, so its address does not change.
        connection->references = std::make_unique<CReferences>(*this, *connection);
        connections[id] = std::move(connection);
    }
}

// Takes over a connected socket whose other end serves objects to this thread. The descriptor
// belongs to the apartment from here on: on a failure it is closed and 0 is returned, so the
// caller must not close it again.
int CServerApartment::AddClientConnection(int fd) {
    int flags = fcntl(fd, F_GETFL);
    int id = nextId++;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = static_cast<std::uint64_t>(id);
    // The flags already set are kept and O_NONBLOCK is added; the loop must never block on a
    // single connection.
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || epoll_ctl(pollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
        close(fd);
        return 0;
    }
    auto connection = std::make_unique<CConnection>();
    connection->id = id;
    connection->fd = fd;
    connection->clsid = GUID_NULL;
    connection->isClient = true;
    connection->watched = EPOLLIN;
    connection->references = std::make_unique<CReferences>(*this, *connection);
    connections[id] = std::move(connection);
    return id;
}

// Reads at most one chunk and returns. Bytes left in the socket are reported again by the next
// epoll_wait, as the sockets are watched level-triggered.
void CServerApartment::Receive(CConnection& connection) {
    // A whole frame waiting is handled first: the input never holds more
    // than one frame and one chunk, however fast the client sends.
    if (HasWholeFrame(connection) || connection.closing || connection.inputEnded) {
        return;
    }
    std::vector<BYTE>& input = connection.input;
    // Handled frames are cut off here, not in HandleFrame, which only moves the offset. With 300
    // bytes of input of which 200 are consumed, the last 100 move to the front and the offset
    // becomes 0. Pointers into the input do not survive this.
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
            // Takes EPOLLIN out of the watched events: a socket at its end stays readable, so
            // epoll_wait would return at once every time.
            Watch(connection);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            connection.closing = true;
        }
        return;
    }
}

// More than a question: a bad length or version sends an error and marks the connection closing.
// After a wrong length nobody can tell where the next frame starts, so the input cannot be used
// further.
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
    // The version byte comes right after the length field, and there is nothing to look at yet.
    if (available == Wire::LengthFieldSize) {
        return false;
    }
    if (frame[4] != Wire::WireVersion) {
        SendError(connection, RPC_E_INVALID_DATAPACKET, u"A message of an unknown protocol version");
        connection.closing = true;
        return false;
    }
    // The length counts the payload only. A frame with a payload of 100 bytes is whole once
    // HeaderSize + 100 bytes are there.
    return available >= Wire::HeaderSize + length;
}

// To be called only after HasWholeFrame returned true, which is why the length is not checked
// again. Both callers set busy first.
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

// Sends one request to its handler. False makes HandleFrame close the connection. A payload that
// cannot be read is answered with an error and true instead, because the frame boundaries are
// still known and the next frame can be handled.
bool CServerApartment::Handle(CConnection& connection, BYTE kind, const BYTE* payload, size_t length) {
    Wire::CReader reader(payload, length);
    // The kinds that carry no object id are for the object the connection was opened to create, so
    // its id is the default; the "Of" kinds replace it from the payload.
    DWORD target = Wire::CreatedObjectId;
    switch (kind) {
    case Wire::MK_CreateInstance:
        if (connection.isClient) {
            SendError(connection, CLASS_E_CLASSNOTAVAILABLE, u"No class is served on this connection");
            return true;
        }
        return HandleCreateInstance(connection, payload, length);
    case Wire::MK_GetIDsOfNames:
    case Wire::MK_Invoke:
    case Wire::MK_Release:
        break;
    case Wire::MK_GetIDsOfNamesOf:
    case Wire::MK_InvokeOf:
    case Wire::MK_QueryInterfaceOf:
        if (!reader.Get32(target)) {
            SendError(connection, RPC_E_INVALID_DATAPACKET, u"A message without the object it is for");
            return true;
        }
        break;
    case Wire::MK_ReleaseOf:
        // Nothing answers a release: a bad one is only dropped.
        if (reader.Get32(target) && reader.AtEnd()) {
            ReleaseExport(connection, target);
        }
        return true;
    default:
        SendError(connection, RPC_E_INVALID_DATAPACKET, u"A message of an unknown kind");
        return true;
    }
    auto found = connection.exports.find(target);
    if (found == connection.exports.end()) {
        if (kind == Wire::MK_GetIDsOfNames || kind == Wire::MK_Invoke || kind == Wire::MK_Release) {
            SendError(connection, CO_E_OBJNOTCONNECTED, u"No object was created on this connection");
        } else {
            SendError(connection, RPC_E_INVALID_OBJECT, u"The message is for an object this connection does not hold");
        }
        return true;
    }
    // The object stays alive through the call even if the call releases the
    // other side's last reference to it.
    Com::CComPtr<IDispatch> object(found->second.object);
    switch (kind) {
    case Wire::MK_GetIDsOfNames:
    case Wire::MK_GetIDsOfNamesOf:
        return HandleGetIDsOfNames(connection, object, reader);
    case Wire::MK_Invoke:
    case Wire::MK_InvokeOf:
        return HandleInvoke(connection, object, reader);
    case Wire::MK_QueryInterfaceOf:
        return HandleQueryInterface(connection, object, reader);
    default: {
        if (!reader.AtEnd()) {
            SendError(connection, RPC_E_INVALID_DATAPACKET, u"A release message with a payload");
            return true;
        }
        // This may release the last object, but CloseWhenIdle leaves a busy connection alone, so
        // the connection is still there to answer on. The reply goes out after the release, which
        // lets the other side rely on it.
        ReleaseExport(connection, target);
        Wire::CWriter reply(Wire::MK_Reply | Wire::MK_Release);
        reply.Put32(static_cast<DWORD>(S_OK));
        SendReply(connection, reply.Finish());
        return true;
    }
    }
}

bool CServerApartment::HandleCreateInstance(CConnection& connection, const BYTE* payload, size_t length) {
    Wire::CReader reader(payload, length);
    CLSID clsid{};
    if (!reader.GetGuid(clsid) || !reader.AtEnd()) {
        SendError(connection, RPC_E_INVALID_DATAPACKET, u"A creation message that cannot be read");
        return true;
    }
    // The counter moves with the first object given out. A creation that failed leaves it where it
    // was, so the client may try again on the same connection.
    if (connection.nextExportId != Wire::CreatedObjectId) {
        SendError(connection, RPC_E_INVALID_DATAPACKET, u"An object was already created on this connection");
        return true;
    }
    CListener* listener = nullptr;
    for (auto& [id, candidate] : listeners) {
        // Both comparisons are needed: in a server of classes A and B, a client that came in
        // through the socket of A and asks for B finds no listener and gets
        // CLASS_E_CLASSNOTAVAILABLE.
        if (candidate->clsid == clsid && candidate->clsid == connection.clsid) {
            listener = candidate.get();
        }
    }
    if (listener == nullptr && clsid == connection.clsid) {
        // Accepted just before the class was revoked: the client asks a new server.
        SendError(connection, CO_E_SERVER_STOPPING, u"The local server is ending");
        return true;
    }
    HRESULT hr = CLASS_E_CLASSNOTAVAILABLE;
    IErrorInfo* info = nullptr;
    if (listener != nullptr) {
        // Clears what an earlier call left on the thread, so that the information taken below
        // stems from this creation.
        SetErrorInfo(0, nullptr);
        IClassFactory* factory = nullptr;
        hr = listener->classObject->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory));
        if (SUCCEEDED(hr)) {
            IDispatch* created = nullptr;
            hr = factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&created));
            factory->Release();
            // A factory that reports success without an object would have Export call AddRef on a
            // null pointer.
            if (SUCCEEDED(hr) && created == nullptr) {
                hr = E_NOINTERFACE;
            }
            if (SUCCEEDED(hr)) {
                // The first object of the connection: its id is CreatedObjectId.
                BYTE owner = Wire::RO_Null;
                DWORD id = 0;
                // Export takes its own reference, so the one from CreateInstance is given back
                // right after. The id is not sent in the reply: both sides know it as
                // CreatedObjectId.
                connection.references->Export(created, owner, id);
                created->Release();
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
        // The listener's id is found by its address. The loop must end after StopListening, which
        // erases the very entry the loop stands on.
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

bool CServerApartment::HandleGetIDsOfNames(CConnection& connection, IDispatch* object, Wire::CReader& reader) {
    DWORD lcid = 0;
    DWORD count = 0;
    std::vector<std::u16string> names;
    // The count is checked against its limit before anything is sized by it, so a bad number costs
    // no memory.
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
    // The pointers are collected once names is complete: a vector that grows moves its strings,
    // and a short string keeps its characters inside itself, so earlier pointers would dangle.
    std::vector<LPOLESTR> pointers;
    for (std::u16string& name : names) {
        pointers.push_back(name.data());
    }
    // Filled beforehand, so the reply has a defined id for each name even when the object fails
    // without writing any. For two names the reply is the result, the number 2 and two ids.
    std::vector<DISPID> ids(count, DISPID_UNKNOWN);
    HRESULT hr = object->GetIDsOfNames(IID_NULL, pointers.data(), count, lcid, ids.data());
    Wire::CWriter reply(Wire::MK_Reply | Wire::MK_GetIDsOfNames);
    reply.Put32(static_cast<DWORD>(hr));
    reply.Put32(count);
    for (DISPID id : ids) {
        reply.Put32(static_cast<DWORD>(id));
    }
    SendReply(connection, reply.Finish());
    return true;
}

// Reads the call, runs it on the object and replies, unless the object takes the call over to
// answer later. Nothing of the object runs before the whole message has been read and checked.
bool CServerApartment::HandleInvoke(CConnection& connection, IDispatch* object, Wire::CReader& reader) {
    LONG dispid = 0;
    DWORD lcid = 0;
    WORD flags = 0;
    DWORD argumentCount = 0;
    DWORD namedCount = 0;
    BYTE wantResult = 0;
    // Owns the arguments from the moment each is read, so a message that breaks off at the third
    // still has the first two cleared on return.
    CVariantList arguments;
    std::vector<DISPID> named;
    bool ok = reader.GetInt(dispid) && reader.Get32(lcid) && reader.Get16(flags) && reader.Get32(argumentCount) &&
              argumentCount <= Wire::MaxArguments;
    CReferences& references = *connection.references;
    // Import sets this mark while the arguments are read. It is reset first, so that the choice
    // between the two errors below depends on this message alone.
    references.unknownId = false;
    for (DWORD i = 0; ok && i < argumentCount; ++i) {
        // The new entry is zeroed, which is VT_EMPTY, so clearing it is harmless even if reading
        // the variant fails.
        arguments.items.emplace_back();
        ok = reader.GetVariant(arguments.items.back(), &references);
    }
    ok = ok && reader.Get32(namedCount) && namedCount <= argumentCount;
    for (DWORD i = 0; ok && i < namedCount; ++i) {
        LONG id = 0;
        ok = reader.GetInt(id);
        named.push_back(id);
    }
    ok = ok && reader.Get8(wantResult) && wantResult <= 1 && reader.AtEnd();
    if (!ok) {
        if (references.unknownId) {
            SendError(connection, RPC_E_INVALID_OBJECT,
                      u"An argument of the call is an object this connection does not hold");
        } else {
            SendError(connection, RPC_E_INVALID_DATAPACKET, u"A call message that cannot be read");
        }
        return true;
    }
    DISPPARAMS parameters = {arguments.items.data(), named.data(), argumentCount, namedCount};
    Com::CVariant result;
    EXCEPINFO exception{};
    UINT argumentError = 0;
    SetErrorInfo(0, nullptr);
    // Lets the object find out, through CurrentInvoke, whose call it is in. The record lies on
    // this stack frame: to answer later, the object has to keep the ids, not the pointer.
    CCurrentInvoke invoke{serial, connection.id, wantResult != 0};
    CCurrentInvoke* outer = currentInvoke;
    currentInvoke = &invoke;
    HRESULT hr = object->Invoke(dispid, IID_NULL, lcid, flags, &parameters, wantResult != 0 ? &result : nullptr,
                                &exception, &argumentError);
    // Puts back the record of the call further out. If this Invoke came in while another was
    // waiting, that one becomes current again.
    currentInvoke = outer;
    // By COM convention an object may leave its exception texts to this function. It exists only
    // in this process, so it has to run before the texts are written into the reply.
    if (hr == DISP_E_EXCEPTION && exception.pfnDeferredFillIn != nullptr) {
        exception.pfnDeferredFillIn(&exception);
    }
    IErrorInfo* info = TakeErrorInfo(hr);
    if (invoke.taken) {
        // The object answers later: what it returned now goes nowhere.
        if (info != nullptr) {
            info->Release();
        }
        ClearExcepInfo(exception);
        return true;
    }
    // References among the arguments are given back before the reply, so
    // that the caller has them back when its call returns.
    const std::vector<BYTE> frame = InvokeReply(connection, hr, wantResult != 0, result, argumentError,
                                                hr == DISP_E_EXCEPTION ? &exception : nullptr, info);
    ClearExcepInfo(exception);
    arguments.Clear();
    SendReply(connection, frame);
    return true;
}

// Builds the reply to an Invoke, both for a direct answer and for a deferred one. Takes over the
// caller's reference to info.
std::vector<BYTE> CServerApartment::InvokeReply(CConnection& connection, HRESULT hr, bool wantResult,
                                                const VARIANT& result, UINT argumentError, const EXCEPINFO* exception,
                                                IErrorInfo* info) {
    Wire::CWriter reply(Wire::MK_Reply | Wire::MK_Invoke);
    Wire::CWriter resultPart(0);
    // The result is written once: a reference in it is given out once.
    bool resultFits = !wantResult || resultPart.PutVariant(result, connection.references.get());
    if (!resultFits) {
        // Takes the place of whatever the call returned, even a success, since the caller would
        // otherwise miss the result it asked for. The object's exception and error information
        // give way to the new text.
        hr = RPC_E_SERVER_CANTMARSHAL_DATA;
        exception = nullptr;
        if (info != nullptr) {
            info->Release();
        }
        SetErrorText(u"The result of the call cannot be passed to another process", u"COM");
        GetErrorInfo(0, &info);
    }
    reply.Put32(static_cast<DWORD>(hr));
    // This byte tells the reader whether a result follows. It is 0 both when none was wanted and
    // when it could not be passed on.
    reply.Put8(wantResult && resultFits ? 1 : 0);
    if (wantResult && resultFits) {
        reply.PutPayloadOf(resultPart);
    }
    reply.Put32(argumentError);
    reply.PutExcepInfo(exception);
    reply.PutErrorInfo(info);
    if (info != nullptr) {
        info->Release();
    }
    return reply.Finish();
}

CServerApartment::CCurrentInvoke* CServerApartment::CurrentInvoke() { return currentInvoke; }

bool CServerApartment::IsConnected(int connectionId) const {
    auto found = connections.find(connectionId);
    if (found == connections.end() || found->second->closing || found->second->inputEnded) {
        return false;
    }
    // A peer that closed its side shows a hang-up before this loop read the end.
    pollfd watched{found->second->fd, POLLRDHUP, 0};
    // With a timeout of 0 this never waits. No event, or only other events, means still connected.
    return poll(&watched, 1, 0) == 0 || (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0;
}

// Answers an Invoke that the object had taken over. The description is used for a failure only. If
// a result was wanted, it is an empty variant.
void CServerApartment::SendDeferredReply(int connectionId, HRESULT hr, bool wantResult,
                                         const std::u16string& description) {
    auto found = connections.find(connectionId);
    if (found == connections.end()) {
        return; // the caller has gone: nobody waits for the reply
    }
    IErrorInfo* info = nullptr;
    if (FAILED(hr)) {
        SetErrorText(description, u"COM");
        GetErrorInfo(0, &info);
    }
    Com::CVariant empty;
    SendReply(*found->second, InvokeReply(*found->second, hr, wantResult, empty, 0, nullptr, info));
}

bool CServerApartment::HandleQueryInterface(CConnection& connection, IDispatch* object, Wire::CReader& reader) {
    IID iid{};
    if (!reader.GetGuid(iid) || !reader.AtEnd()) {
        SendError(connection, RPC_E_INVALID_DATAPACKET, u"An interface question that cannot be read");
        return true;
    }
    // A proxy is reached through IDispatch only, so it can stand for an
    // interface only where the object gives its IDispatch for it (a dual
    // interface of the object itself) or where the interface is declared a
    // dispatch interface and the answer is the same object. An answer that took no reference is
    // a pointer meant for the object's own process (a class's private
    // identity), never one to stand for.
    const ULONG before = object->AddRef();
    object->Release();
    IUnknown* asked = nullptr;
    HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(&asked));
    if (SUCCEEDED(hr) && asked != nullptr) {
        const ULONG after = object->AddRef();
        object->Release();
        const bool counted = after == before + 1;
        if (!counted ||
            (asked != static_cast<IUnknown*>(object) && !(IsDispatchInterface(iid) && SameIdentity(asked, object)))) {
            hr = E_NOINTERFACE;
        }
        // Only a reference that was really taken is given back; releasing an uncounted pointer
        // would take one that belongs to somebody else.
        if (counted) {
            asked->Release();
        }
    } else if (SUCCEEDED(hr)) {
        hr = E_NOINTERFACE;
    }
    Wire::CWriter reply(Wire::MK_Reply | Wire::MK_QueryInterfaceOf);
    reply.Put32(static_cast<DWORD>(hr));
    SendReply(connection, reply.Finish());
    return true;
}

// Notes the ids given out while a message is written, so that TakeBack can undo them. An object
// that goes back to its owner raised no count here and is not noted.
bool CNotedReferences::Export(IDispatch* object, BYTE& owner, DWORD& id) {
    if (!references->Export(object, owner, id)) {
        return false;
    }
    if (owner == Wire::RO_Sender) {
        given.push_back(id);
    }
    return true;
}

// Lowers the count once for each entry, so an object given out twice in one message has to be in
// the list twice.
void CServerApartment::TakeBack(int connectionId, const std::vector<DWORD>& ids) {
    auto found = connections.find(connectionId);
    if (found == connections.end()) {
        return;
    }
    for (DWORD id : ids) {
        ReleaseExport(*found->second, id);
    }
}

bool CServerApartment::CReferences::Export(IDispatch* object, BYTE& owner, DWORD& id) {
    // A proxy of this connection goes back to its owner as the owner's own.
    DWORD remoteId = 0;
    if (IsRemoteObjectOf(object, apartment, connection.id, remoteId)) {
        owner = Wire::RO_Receiver;
        id = remoteId;
        return true;
    }
    owner = Wire::RO_Sender;
    // An object has one id per connection, however often it is given out. Sent twice, it has a
    // count of 2, and the other side has to release it twice before it is let go.
    for (auto& [known, entry] : connection.exports) {
        if (entry.object == object) {
            ++entry.count;
            id = known;
            return true;
        }
    }
    id = connection.nextExportId++;
    // One reference stands for the whole entry, whatever its count; ReleaseExport and
    // ReleaseExports give back exactly that one.
    object->AddRef();
    connection.exports[id] = CExport{object, 1};
    return true;
}

// The owner is named from the sender's view: RO_Receiver means an object of this process, which is
// looked up among those given out. In both cases the caller gets a reference of its own; an
// unknown id gives null and sets unknownId.
IDispatch* CServerApartment::CReferences::Import(BYTE owner, DWORD id) {
    if (owner == Wire::RO_Receiver) {
        auto found = connection.exports.find(id);
        if (found == connection.exports.end()) {
            unknownId = true;
            return nullptr;
        }
        found->second.object->AddRef();
        return found->second.object;
    }
    IDispatch* proxy = CreateRemoteObject(apartment, connection.id, id);
    if (proxy != nullptr) {
        // Counted so that a client connection stays open as long as a proxy uses it; ReleaseProxy
        // lowers it again.
        ++connection.proxies;
    }
    return proxy;
}

// Takes back one count; an unknown id is ignored. At 0 the entry is erased before the object is
// released, so code run by that Release no longer finds it.
void CServerApartment::ReleaseExport(CConnection& connection, DWORD id) {
    auto found = connection.exports.find(id);
    if (found == connection.exports.end()) {
        return;
    }
    if (--found->second.count > 0) {
        return;
    }
    IDispatch* object = found->second.object;
    connection.exports.erase(found);
    object->Release();
    if (connection.exports.empty()) {
        // The hook is for objects held by clients of this server. On a connection this thread
        // opened as a client, the last release only decides whether to close it.
        if (!connection.isClient) {
            CallClientReleaseHook();
        }
        CloseWhenIdle(connection);
    }
}

void CServerApartment::ReleaseExports(CConnection& connection, bool notify) {
    if (connection.exports.empty()) {
        return;
    }
    // The entries are moved out first, so that code run by a Release finds the connection holding
    // nothing. The clear is there because a moved-from map has no guaranteed content.
    std::map<DWORD, CExport> held = std::move(connection.exports);
    connection.exports.clear();
    for (auto& [id, entry] : held) {
        entry.object->Release();
    }
    if (notify && !connection.isClient) {
        CallClientReleaseHook();
    }
}

// A client connection is still needed while either side holds an object of the other: proxies
// counts theirs here, exports ours there.
bool CServerApartment::IsIdleClient(const CConnection& connection) {
    return connection.isClient && connection.proxies == 0 && connection.exports.empty();
}

void CServerApartment::CloseWhenIdle(CConnection& connection) {
    // A connection in a call is closed by the loop after it.
    if (IsIdleClient(connection) && !connection.busy) {
        Close(connection.id);
    }
}

// The connection owns the returned object, so the pointer must not be kept beyond its closing.
// Null for an unknown id.
Wire::IReferences* CServerApartment::References(int connectionId) {
    auto found = connections.find(connectionId);
    return found == connections.end() ? nullptr : found->second->references.get();
}

// Called for a proxy that is going away: tells the owner to release the object and closes the
// client connection if nothing uses it any more. If the connection has already gone, there is
// nobody to tell.
void CServerApartment::ReleaseProxy(int connectionId, DWORD id) {
    auto found = connections.find(connectionId);
    if (found == connections.end()) {
        return;
    }
    CConnection& connection = *found->second;
    if (connection.proxies > 0) {
        --connection.proxies;
    }
    if (!connection.closing && !connection.inputEnded) {
        if (connection.isClient && id == Wire::CreatedObjectId) {
            // The release of the created object is confirmed: the server may
            // end with it, and whoever waits for that can rely on it.
            Wire::CWriter request(Wire::MK_Release);
            std::vector<BYTE> payload;
            Call(connectionId, request, Wire::MK_Reply | Wire::MK_Release, payload, ReleaseReplyTimeoutMs);
            // A failure of this call is of no interest to whoever released the proxy, so its error
            // information is cleared from the thread.
            SetErrorInfo(0, nullptr);
        } else {
            Wire::CWriter request(Wire::MK_ReleaseOf);
            request.Put32(id);
            const std::vector<BYTE>& frame = request.Finish();
            // Queued directly instead of through SendReply, so the limit for unread replies does
            // not apply to a release.
            connection.output.push_back(frame);
            connection.queuedBytes += frame.size();
            Flush(connection);
        }
    }
    // Looked up again because serving other calls during Call may have closed the connection and
    // left the reference dangling.
    found = connections.find(connectionId);
    if (found != connections.end()) {
        CloseWhenIdle(*found->second);
    }
}

bool CServerApartment::HasClients() const {
    for (const auto& [id, connection] : connections) {
        if (!connection->isClient && !connection->closing && !connection->inputEnded) {
            return true;
        }
    }
    return false;
}

// Unlike HasClients, this also counts connections on which this thread is the client: an object
// passed as an argument to a server is held elsewhere too.
bool CServerApartment::HasObjectsHeldElsewhere() const {
    for (const auto& [id, connection] : connections) {
        if (!connection->exports.empty() && !connection->closing && !connection->inputEnded) {
            return true;
        }
    }
    return false;
}

// Sends the whole queue, waiting for room as needed. False means the connection broke or the time
// ran out; in the second case part of a frame may already be out, and Call then marks the
// connection closing.
bool CServerApartment::FlushAll(CConnection& connection, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (true) {
        Flush(connection);
        if (connection.closing) {
            return false;
        }
        if (connection.output.empty()) {
            return true;
        }
        int wait = -1;
        if (timeoutMs >= 0) {
            wait = static_cast<int>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (wait <= 0) {
                return false;
            }
        }
        pollfd writable{connection.fd, POLLOUT, 0};
        if (poll(&writable, 1, wait) < 0 && errno != EINTR) {
            connection.closing = true;
            return false;
        }
    }
}

// Sends a request and returns when its reply is there, the connection fails or the time is over.
// Meanwhile it serves requests from the other side, so any object of this thread may be called
// before it returns.
HRESULT CServerApartment::Call(int connectionId, Wire::CWriter& request, BYTE replyKind, std::vector<BYTE>& payload,
                               int timeoutMs) {
    auto found = connections.find(connectionId);
    if (found == connections.end() || found->second->closing || found->second->inputEnded) {
        return FailWith(RPC_E_DISCONNECTED, u"The process of the object has gone away");
    }
    CConnection& connection = *found->second;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    // Time left for poll: -1 for no limit, 0 once it is over. With a timeout of 5000 ms, 3800 are
    // left after 1200.
    auto left = [&]() -> int {
        if (timeoutMs < 0) {
            return -1;
        }
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return ms <= 0 ? 0 : static_cast<int>(ms);
    };
    // The loop of this thread reads the connection no more until the reply
    // is here; requests that come first are served from here.
    const bool wasBusy = connection.busy;
    connection.busy = true;
    const std::vector<BYTE>& frame = request.Finish();
    connection.output.push_back(frame);
    connection.queuedBytes += frame.size();
    HRESULT hr = S_OK;
    while (true) {
        // Done in every turn, because serving a request below may have queued a reply that did not
        // go out whole.
        if (!FlushAll(connection, left())) {
            connection.closing = true;
            hr = FailWith(RPC_E_SERVER_DIED, u"The process of the object went away during the call");
            break;
        }
        if (HasWholeFrame(connection)) {
            const BYTE* start = connection.input.data() + connection.consumed;
            size_t length = 0;
            Wire::FrameLength(start, length);
            const BYTE kind = start[5];
            // The other side calls back before it answers. It waits for that call itself, so the
            // request is handled at once; our reply can only come afterwards.
            if ((kind & Wire::MK_Reply) == 0) {
                HandleFrame(connection);
                continue;
            }
            payload.assign(start + Wire::HeaderSize, start + Wire::HeaderSize + length);
            connection.consumed += Wire::HeaderSize + length;
            hr = ReadReply(kind, replyKind, payload);
            // A reply that makes no sense leaves the two sides out of step, so the connection is
            // given up. An ordinary error from the object leaves it usable.
            if (hr == RPC_E_INVALID_DATAPACKET) {
                connection.closing = true;
            }
            break;
        }
        if (connection.closing) {
            hr = FailWith(RPC_E_INVALID_DATAPACKET, u"The other process sent a message that cannot be read");
            break;
        }
        if (connection.inputEnded) {
            connection.closing = true;
            hr = FailWith(RPC_E_SERVER_DIED, u"The process of the object went away during the call");
            break;
        }
        const int wait = left();
        if (wait == 0) {
            hr = FailWith(RPC_E_SERVER_DIED, u"The process of the object did not answer in time");
            // Replies carry no call number: one that came late would be taken for the answer to
            // the next request, so the connection cannot be used again.
            connection.closing = true;
            break;
        }
        if (WaitDuringCall(connection, wait)) {
            Receive(connection);
        }
    }
    connection.busy = wasBusy;
    return hr;
}

bool CServerApartment::WaitDuringCall(CConnection& connection, int timeoutMs) {
    // This connection, then every other one that is not itself waiting further
    // up the stack, and the listeners: a client that calls in on another
    // connection while this call waits is served, or the two would wait on
    // each other.
    std::vector<pollfd> watched{{connection.fd, POLLIN, 0}};
    bool othersWaiting = false;
    for (auto& [id, other] : connections) {
        if (other.get() == &connection || other->busy || other->closing) {
            continue;
        }
        othersWaiting = othersWaiting || HasWholeFrame(*other);
        // An entry with no events is still worth watching: poll reports a hang-up or an error
        // without being asked.
        const short events = static_cast<short>(other->inputEnded ? 0 : POLLIN) |
                             static_cast<short>(other->output.empty() ? 0 : POLLOUT);
        watched.push_back({other->fd, events, 0});
    }
    for (auto& [id, listener] : listeners) {
        watched.push_back({listener->fd, POLLIN, 0});
    }
    const int ready = poll(watched.data(), watched.size(), othersWaiting ? 0 : timeoutMs);
    bool othersReady = othersWaiting;
    for (size_t i = 1; ready > 0 && i < watched.size(); ++i) {
        othersReady = othersReady || watched[i].revents != 0;
    }
    if (othersReady) {
        // Call has marked its own connection busy, so this round leaves it alone and serves the
        // others only.
        Process(0);
    }
    return ready > 0 && watched[0].revents != 0;
}

void CServerApartment::Close(int connectionId) {
    auto found = connections.find(connectionId);
    if (found == connections.end()) {
        return;
    }
    // Out of the map first, so that code run by the releases below no longer finds it. The local
    // pointer keeps the connection alive until the end; references to it held by a caller are
    // dangling afterwards.
    std::unique_ptr<CConnection> connection = std::move(found->second);
    connections.erase(found);
    epoll_ctl(pollFd, EPOLL_CTL_DEL, connection->fd, nullptr);
    close(connection->fd);
    // A peer that vanished without releasing what it held has released it.
    ReleaseExports(*connection, true);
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
        // MSG_NOSIGNAL turns a write to a closed socket into an error return; without it SIGPIPE
        // would by default end the process.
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
        // The offset keeps the place within the first frame. If 60 of 100 bytes go out, sent is 60
        // and the next attempt sends the other 40; only then does the frame leave the queue.
        connection.sent += static_cast<size_t>(sent);
        connection.queuedBytes -= static_cast<size_t>(sent);
        if (connection.sent == first.size()) {
            connection.output.pop_front();
            connection.sent = 0;
        }
    }
    Watch(connection);
}

// EPOLLOUT is watched only while output is waiting: a socket with room is always writable and
// would wake the loop without end. The last set is remembered, so that epoll_ctl is called only
// for a change.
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

// For a program with its own event loop: the descriptor becomes readable when a socket needs
// attention, and ProcessPendingCalls is then to be called. It is -1 if the thread has no
// apartment.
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
    // Repeated until a round finds nothing. Frames already read into memory do not make the
    // descriptor readable, so stopping early could leave them lying until other input arrives.
    while (int handled = apartment->Process(0)) {
        total += handled;
    }
    return total;
}

bool HasObjectsHeldElsewhere() {
    CServerApartment* apartment = CServerApartment::Current(false);
    return apartment != nullptr && apartment->HasObjectsHeldElsewhere();
}

void ServeUntilIdle(int idleMs) {
    ServeUntilIdle(idleMs, [] { return true; });
}

// True means the thread was idle for idleMs or has no apartment; false means keepGoing asked to
// stop. keepGoing is asked between rounds only, so a change in it may be noticed only when Process
// returns.
bool ServeUntilIdle(int idleMs, const std::function<bool()>& keepGoing) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastBusy = Clock::now();
    while (true) {
        if (!keepGoing()) {
            return false;
        }
        CServerApartment* apartment = CServerApartment::Current(false);
        if (apartment == nullptr) {
            return true; // nothing registered, nothing to serve
        }
        if (apartment->HasClients() || apartment->HasObjectsHeldElsewhere()) {
            lastBusy = Clock::now();
        }
        // The idle time runs from the last turn that saw a client or an object held elsewhere.
        // With idleMs at 3000 and that turn 1200 ms ago, Process waits for 1800 at most.
        const auto left =
                idleMs - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastBusy).count();
        if (left <= 0) {
            return true;
        }
        apartment->Process(static_cast<int>(left));
    }
}

// True means keepGoing ended the wait, false that the time ran out first. A negative timeout sets
// no limit. keepGoing is asked before the time, so a condition met in the last round still counts.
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
        // Looked up in every turn, since a call handled in the last round may have destroyed the
        // apartment or created one.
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
