#include "LocalClient.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Com/Dispatch.h"
#include "Com/ErrorInfo.h"
#include "Com/Runtime.h"
#include "FileLock.h"
#include "ServerApartment.h"
#include "Socket.h"
#include "Win/Registry.h"
#include "Win/Threads.h"
#include "Win/CodePages.h"
#include "Wire.h"

extern char** environ;

namespace Com {

namespace {

constexpr auto ServerStartTimeout = std::chrono::seconds(10);
constexpr auto ConnectRetryPause = std::chrono::milliseconds(20);
// A client waits behind one start of the server (the holder starts it and
// waits for its socket at most ServerStartTimeout), with room for the
// holder's own connection.
constexpr auto StartLockTimeout = ServerStartTimeout * 2;
// A server may end between a client's connection and its creation (its
// class just revoked); the next attempt starts a new server.
constexpr int CreateAttempts = 3;

std::mutex childrenLock;
std::vector<pid_t> startedServers;

HRESULT Fail(HRESULT hr, const std::u16string& description) {
    SetErrorText(description, u"COM");
    return hr;
}

// The IUnknown side of an object of this file that has one interface; it
// starts with one reference, and its final release deletes it.
template <class TInterface>
class TSingleInterfaceObject : public TInterface {
public:
    explicit TSingleInterfaceObject(REFIID ownInterface) : ownInterface(ownInterface) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == ownInterface) {
            *object = static_cast<TInterface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    ULONG AddRef() override { return InterlockedIncrement(&references); }

    ULONG Release() override {
        LONG left = InterlockedDecrement(&references);
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    virtual ~TSingleInterfaceObject() = default;

private:
    const IID ownInterface;
    volatile LONG references = 1;
};

// Splits a command at spaces; a double-quoted part may hold spaces.
std::vector<std::string> SplitCommand(const std::string& command) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (char c : command) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) {
                words.push_back(word);
            }
            word.clear();
            inWord = false;
        } else {
            word.push_back(c);
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(word);
    }
    return words;
}

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program and its arguments. An unquoted program path with spaces is
// found by joining words until they name an executable file.
std::vector<std::string> ServerArguments(const std::string& command) {
    std::vector<std::string> words = SplitCommand(command);
    if (words.empty() || IsExecutableFile(words[0]) || command.find('"') != std::string::npos) {
        return words;
    }
    std::string program = words[0];
    for (size_t i = 1; i < words.size(); ++i) {
        program += " " + words[i];
        if (IsExecutableFile(program)) {
            std::vector<std::string> result{program};
            result.insert(result.end(), words.begin() + static_cast<std::ptrdiff_t>(i) + 1, words.end());
            return result;
        }
    }
    return words;
}

HRESULT StartServer(REFCLSID clsid, pid_t& child) {
    std::u16string command;
    if (!Win::RegGetString(HKEY_CLASSES_ROOT, u"CLSID\\" + GuidToString(clsid) + u"\\LocalServer32", u"", command) ||
        command.empty()) {
        return Fail(REGDB_E_CLASSNOTREG, u"The class " + GuidToString(clsid) + u" has no local server registered");
    }
    std::vector<std::string> arguments = ServerArguments(Win::Utf16ToUtf8(command));
    if (arguments.empty() || arguments[0].empty() || arguments[0][0] != '/') {
        return Fail(CO_E_SERVER_EXEC_FAILURE, u"The local server command is not a full path: " + command);
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // The server serves every client of the user, so it runs in a session of
    // its own: a signal to the process group of the client that started it
    // (its time limit, Ctrl+C on its terminal) does not end it for the others,
    // and it has no terminal of one client to ask questions on. Nor does it
    // hold that client's standard streams: a pipe the client's caller reads
    // would stay open while the server lives, and a closed one would end it.
    // Its clients learn what they need through their calls.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    int error = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        return Fail(CO_E_SERVER_EXEC_FAILURE, u"The local server " + Win::Utf8ToUtf16(arguments[0]) +
                                                      u" cannot be started: " + Win::Utf8ToUtf16(std::strerror(error)));
    }
    std::lock_guard<std::mutex> hold(childrenLock);
    startedServers.push_back(child);
    return S_OK;
}

bool HasExited(pid_t child) {
    int status = 0;
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done != child) {
        return false;
    }
    std::lock_guard<std::mutex> hold(childrenLock);
    std::erase(startedServers, child);
    return true;
}

// Starts the server of clsid and waits until it listens on path.
HRESULT StartAndConnect(REFCLSID clsid, const std::string& path, int& fd) {
    pid_t child = 0;
    const HRESULT hr = StartServer(clsid, child);
    if (FAILED(hr)) {
        return hr;
    }
    auto deadline = std::chrono::steady_clock::now() + ServerStartTimeout;
    while ((fd = ConnectSocket(path)) < 0) {
        if (HasExited(child)) {
            return Fail(CO_E_SERVER_EXEC_FAILURE, u"The local server ended before it served the class");
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return Fail(CO_E_SERVER_EXEC_FAILURE, u"The local server did not register its class in time");
        }
        std::this_thread::sleep_for(ConnectRetryPause);
    }
    return S_OK;
}

// A connection to the server of clsid, starting it when none listens. The
// clients of a user start one server per class: the first that finds none
// starts it under the class's start lock and holds the lock until the
// server listens; the others wait for the lock and connect to that server.
HRESULT ConnectToServer(REFCLSID clsid, int& fd) {
    HRESULT hr = S_OK;
    std::string path = LocalServerSocketPath(clsid, &hr);
    if (path.empty()) {
        return hr;
    }
    fd = ConnectSocket(path);
    if (fd < 0) {
        if (errno != ENOENT && errno != ECONNREFUSED) {
            return Fail(HRESULT_FROM_WIN32(Win::Win32ErrorFromErrno(errno)),
                        u"The local server's socket cannot be reached: " + Win::Utf8ToUtf16(path));
        }
        CFileLock starting(path + ".start");
        if (!starting.Take(std::chrono::duration_cast<std::chrono::milliseconds>(StartLockTimeout))) {
            return Fail(CO_E_SERVER_EXEC_FAILURE,
                        u"The local server's start lock cannot be taken: " + Win::Utf8ToUtf16(std::strerror(errno)));
        }
        // Another client may have started the server while this one waited.
        fd = ConnectSocket(path);
        if (fd < 0) {
            hr = StartAndConnect(clsid, path, fd);
            if (FAILED(hr)) {
                return hr;
            }
        }
    }
    if (!PeerIsSameUser(fd)) {
        close(fd);
        fd = -1;
        return Fail(E_ACCESSDENIED, u"The local server runs under another user");
    }
    return S_OK;
}

class CRemoteClassFactory final : public TSingleInterfaceObject<IClassFactory> {
public:
    explicit CRemoteClassFactory(REFCLSID clsid) : TSingleInterfaceObject(IID_IClassFactory), clsid(clsid) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        return CreateRemoteInstance(clsid, iid, object);
    }
    // A server lock would need a connection of its own; the class object of
    // a local server is reached anew for every creation.
    HRESULT LockServer(BOOL lock) override { return E_NOTIMPL; }

private:
    ~CRemoteClassFactory() override = default;
    CLSID clsid;
};

} // namespace

HRESULT GetRemoteClassFactory(REFCLSID clsid, REFIID iid, void** object) {
    CRemoteClassFactory* factory = new (std::nothrow) CRemoteClassFactory(clsid);
    if (factory == nullptr) {
        return E_OUTOFMEMORY;
    }
    HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}

HRESULT CreateRemoteInstance(REFCLSID clsid, REFIID iid, void** object) {
    *object = nullptr;
    if (!(iid == IID_IUnknown) && !(iid == IID_IDispatch)) {
        return Fail(E_NOINTERFACE, u"An object in another process is reached through IDispatch only");
    }
    ReapServerProcesses();
    // A server that is just ending may drop the connection; a later attempt
    // starts a new one.
    HRESULT hr = S_OK;
    for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
        int fd = -1;
        hr = ConnectToServer(clsid, fd);
        if (FAILED(hr)) {
            return hr;
        }
        CServerApartment* apartment = CServerApartment::Current(true);
        if (apartment == nullptr) {
            close(fd);
            return Fail(E_OUTOFMEMORY, u"The connections of this thread cannot be watched");
        }
        const int connectionId = apartment->AddClientConnection(fd);
        if (connectionId == 0) {
            return Fail(E_OUTOFMEMORY, u"The connection to the local server cannot be watched");
        }
        Wire::CWriter request(Wire::MK_CreateInstance);
        request.PutGuid(clsid);
        std::vector<BYTE> payload;
        hr = apartment->Call(connectionId, request, Wire::MK_Reply | Wire::MK_CreateInstance, payload);
        if (hr == RPC_E_SERVER_DIED || hr == CO_E_SERVER_STOPPING) {
            apartment->Close(connectionId);
            continue;
        }
        IDispatch* proxy = nullptr;
        if (SUCCEEDED(hr)) {
            Wire::CReader reader(payload.data(), payload.size());
            LONG created = 0;
            if (!reader.GetInt(created) || !reader.GetErrorInfo() || !reader.AtEnd()) {
                hr = Fail(RPC_E_INVALID_DATAPACKET, u"The server's answer cannot be read");
            } else if (FAILED(created)) {
                hr = created;
            } else {
                proxy = apartment->References(connectionId)->Import(Wire::RO_Sender, Wire::CreatedObjectId);
                hr = proxy != nullptr ? S_OK : E_OUTOFMEMORY;
            }
        }
        if (FAILED(hr)) {
            apartment->Close(connectionId);
            return hr;
        }
        *object = proxy;
        return S_OK;
    }
    return hr;
}

void ReapServerProcesses() {
    std::vector<pid_t> children;
    {
        std::lock_guard<std::mutex> hold(childrenLock);
        children = startedServers;
    }
    for (pid_t child : children) {
        HasExited(child);
    }
}

} // namespace Com
