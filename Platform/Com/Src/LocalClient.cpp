#include "LocalClient.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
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
#include "Socket.h"
#include "Win/Registry.h"
#include "Win/Threads.h"
#include "Win/Unicode.h"
#include "Wire.h"

extern char** environ;

namespace Com {

namespace {

constexpr auto ServerStartTimeout = std::chrono::seconds(10);
constexpr auto ConnectRetryPause = std::chrono::milliseconds(20);
// A server that does not confirm the final release in this time is left alone.
constexpr int ReleaseReplyTimeoutSeconds = 5;

std::mutex childrenLock;
std::vector<pid_t> startedServers;

HRESULT Fail(HRESULT hr, const std::u16string& description) {
    SetErrorText(description, u"COM");
    return hr;
}

// Reads a reply frame; an Error frame becomes its HRESULT with its text as
// error information.
HRESULT ReceiveReply(int fd, BYTE expectedKind, std::vector<BYTE>& payload) {
    BYTE kind = 0;
    HRESULT hr = ReceiveFrame(fd, kind, payload);
    if (FAILED(hr)) {
        return Fail(hr, hr == RPC_E_SERVER_DIED ? u"The server went away during the call"
                                                : u"The server sent a message that cannot be read");
    }
    if (kind == Wire::MK_Error) {
        Wire::CReader reader(payload.data(), payload.size());
        LONG code = 0;
        std::u16string description;
        bool isNull = false;
        if (!reader.GetInt(code) || !reader.GetText(description, isNull) || SUCCEEDED(code)) {
            return Fail(RPC_E_INVALID_DATAPACKET, u"The server sent an error that cannot be read");
        }
        return Fail(code, description);
    }
    if (kind != expectedKind) {
        return Fail(RPC_E_INVALID_DATAPACKET, u"The server answered with another message");
    }
    return S_OK;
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

// The IDispatch of an object in a local server; one connection per object.
class CDispatchProxy final : public TSingleInterfaceObject<IDispatch> {
public:
    explicit CDispatchProxy(int fd) : TSingleInterfaceObject(IID_IDispatch), fd(fd) {}

    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        return S_OK;
    }

    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
        if (info != nullptr) {
            *info = nullptr;
        }
        return DISP_E_BADINDEX;
    }

    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override {
        if (!(iid == IID_NULL)) {
            return DISP_E_UNKNOWNINTERFACE;
        }
        if (count == 0) {
            return S_OK;
        }
        if (names == nullptr || ids == nullptr) {
            return E_POINTER;
        }
        if (count > Wire::MaxNames) {
            return E_INVALIDARG;
        }
        Wire::CWriter request(Wire::MK_GetIDsOfNames);
        request.Put32(lcid);
        request.Put32(count);
        for (UINT i = 0; i < count; ++i) {
            if (names[i] == nullptr) {
                return E_POINTER;
            }
            request.PutText(std::u16string(names[i]));
        }
        std::vector<BYTE> payload;
        HRESULT hr = Call(request, Wire::MK_Reply | Wire::MK_GetIDsOfNames, payload);
        if (FAILED(hr)) {
            return hr;
        }
        Wire::CReader reader(payload.data(), payload.size());
        LONG result = 0;
        DWORD returned = 0;
        bool ok = reader.GetInt(result) && reader.Get32(returned) && returned == count;
        for (UINT i = 0; ok && i < count; ++i) {
            ok = reader.GetInt(ids[i]);
        }
        if (!ok || !reader.AtEnd()) {
            return Fail(RPC_E_INVALID_DATAPACKET, u"The server's answer cannot be read");
        }
        return result;
    }

    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                   EXCEPINFO* exception, UINT* argumentError) override {
        if (!(iid == IID_NULL)) {
            return DISP_E_UNKNOWNINTERFACE;
        }
        if (parameters == nullptr) {
            return E_POINTER;
        }
        if ((parameters->cArgs > 0 && parameters->rgvarg == nullptr) || parameters->cNamedArgs > parameters->cArgs ||
            (parameters->cNamedArgs > 0 && parameters->rgdispidNamedArgs == nullptr)) {
            return E_INVALIDARG;
        }
        if (parameters->cArgs > Wire::MaxArguments) {
            return DISP_E_BADPARAMCOUNT;
        }
        Wire::CWriter request(Wire::MK_Invoke);
        request.Put32(static_cast<DWORD>(id));
        request.Put32(lcid);
        request.Put16(flags);
        request.Put32(parameters->cArgs);
        for (UINT i = 0; i < parameters->cArgs; ++i) {
            if (!request.PutVariant(parameters->rgvarg[i])) {
                if (argumentError != nullptr) {
                    *argumentError = i;
                }
                return Fail(RPC_E_CLIENT_CANTMARSHAL_DATA,
                            u"An argument of this type cannot be passed to another process "
                            u"(interface pointers and references are not carried)");
            }
        }
        request.Put32(parameters->cNamedArgs);
        for (UINT i = 0; i < parameters->cNamedArgs; ++i) {
            request.Put32(static_cast<DWORD>(parameters->rgdispidNamedArgs[i]));
        }
        request.Put8(result != nullptr ? 1 : 0);
        std::vector<BYTE> payload;
        HRESULT hr = Call(request, Wire::MK_Reply | Wire::MK_Invoke, payload);
        if (FAILED(hr)) {
            return hr;
        }

        Wire::CReader reader(payload.data(), payload.size());
        LONG callResult = 0;
        BYTE hasResult = 0;
        Com::CVariant value;
        DWORD errorIndex = 0;
        EXCEPINFO info{};
        bool ok = reader.GetInt(callResult) && reader.Get8(hasResult) && (hasResult == 0 || reader.GetVariant(value)) &&
                  reader.Get32(errorIndex) && reader.GetExcepInfo(exception != nullptr ? &info : nullptr) &&
                  reader.GetErrorInfo() && reader.AtEnd();
        if (!ok) {
            ClearExcepInfo(info);
            return Fail(RPC_E_INVALID_DATAPACKET, u"The server's answer cannot be read");
        }
        if (result != nullptr) {
            VariantInit(result);
            if (hasResult != 0) {
                *result = value.Detach();
            }
        }
        if (exception != nullptr) {
            *exception = info;
        }
        if (argumentError != nullptr && FAILED(callResult)) {
            *argumentError = errorIndex;
        }
        return callResult;
    }

private:
    ~CDispatchProxy() override {
        std::lock_guard<std::mutex> hold(lock);
        if (!broken) {
            // The final release reaches the server, which may end with it.
            Wire::CWriter request(Wire::MK_Release);
            std::vector<BYTE> payload;
            timeval timeout{ReleaseReplyTimeoutSeconds, 0};
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
            if (SendAll(fd, request.Finish())) {
                BYTE kind = 0;
                ReceiveFrame(fd, kind, payload);
            }
        }
        close(fd);
    }

    HRESULT Call(Wire::CWriter& request, BYTE replyKind, std::vector<BYTE>& payload) {
        std::lock_guard<std::mutex> hold(lock);
        if (broken) {
            return Fail(RPC_E_DISCONNECTED, u"The server of the object has gone away");
        }
        if (!SendAll(fd, request.Finish())) {
            broken = true;
            return Fail(RPC_E_SERVER_DIED, u"The server of the object has gone away");
        }
        HRESULT hr = ReceiveReply(fd, replyKind, payload);
        if (hr == RPC_E_SERVER_DIED || hr == RPC_E_INVALID_DATAPACKET) {
            broken = true;
        }
        return hr;
    }

    int fd;
    std::mutex lock;
    bool broken = false;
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
    int error = posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ);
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

// A connection to the server of clsid, starting it when none listens.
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
        pid_t child = 0;
        hr = StartServer(clsid, child);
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
    // A server that is just ending may drop the connection; the second attempt
    // starts a new one.
    HRESULT hr = S_OK;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = -1;
        hr = ConnectToServer(clsid, fd);
        if (FAILED(hr)) {
            return hr;
        }
        CDescriptor connection(fd);
        Wire::CWriter request(Wire::MK_CreateInstance);
        request.PutGuid(clsid);
        std::vector<BYTE> payload;
        if (!SendAll(fd, request.Finish())) {
            hr = RPC_E_SERVER_DIED;
            continue;
        }
        hr = ReceiveReply(fd, Wire::MK_Reply | Wire::MK_CreateInstance, payload);
        if (hr == RPC_E_SERVER_DIED) {
            continue;
        }
        if (FAILED(hr)) {
            return hr;
        }
        Wire::CReader reader(payload.data(), payload.size());
        LONG created = 0;
        if (!reader.GetInt(created) || !reader.GetErrorInfo() || !reader.AtEnd()) {
            return Fail(RPC_E_INVALID_DATAPACKET, u"The server's answer cannot be read");
        }
        if (FAILED(created)) {
            return created;
        }
        CDispatchProxy* proxy = new (std::nothrow) CDispatchProxy(connection.Release());
        if (proxy == nullptr) {
            return E_OUTOFMEMORY;
        }
        *object = static_cast<IDispatch*>(proxy);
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
