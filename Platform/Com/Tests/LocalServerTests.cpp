#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ComTestFolders.h"
#include "Com/DispatchImpl.h"
#include "EmptyObjectFactory.h"
#include "Com/Com.h"
#include "TestIdentifiers.h"
#include "Win/ModuleFiles.h"
#include "Win/CodePages.h"

namespace {

using namespace std::chrono_literals;

// The registration of the test server; the marker folder has a space in its
// name, so the command must be split with its quotes.
const char16_t ServerScript[] = uR"(
HKCR
{
    Calvex.ComTestServer.1 = s 'Test server'
    {
        CLSID = s '{5B1C6F0E-3F7A-4C1D-9E57-6A1B2C3D4E01}'
    }
    NoRemove CLSID
    {
        ForceRemove {5B1C6F0E-3F7A-4C1D-9E57-6A1B2C3D4E01} = s 'Test server'
        {
            ProgID = s 'Calvex.ComTestServer.1'
            LocalServer32 = s '"%MODULE%" -Marker "%MARKER%"'
            val ThreadingModel = s 'Apartment'
        }
    }
}
)";

// Waits (bounded) for the server to write its marker file when it ends.
std::string WaitForMarker(const std::string& path) {
    auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        if (text.str().find('\n') != std::string::npos && text.str().back() == '\n') {
            return text.str();
        }
        std::this_thread::sleep_for(20ms);
    }
    return "<no marker>";
}

HRESULT Call(IDispatch* object, const char16_t* name, std::vector<VARIANT> arguments, VARIANT* result,
             WORD flags = DISPATCH_METHOD, EXCEPINFO* exception = nullptr) {
    HRESULT hr = Com::InvokeByName(object, name, flags, arguments, result, exception);
    for (VARIANT& argument : arguments) {
        VariantClear(&argument);
    }
    return hr;
}

VARIANT Names(std::initializer_list<std::u16string> names) {
    std::vector<std::u16string> list(names);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_ARRAY | VT_BSTR;
    value.parray = Com::MakeBStrArray(list.data(), list.size());
    return value;
}

class LocalServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        markerFolder = folders.Root() + "/marker folder";
        mkdir(markerFolder.c_str(), 0700);
        markerPath = markerFolder + "/marker.txt";
        Com::CRegistrar registrar;
        registrar.AddReplacement(u"MODULE", Win::Utf8ToUtf16(Win::GetProgramFolder() + "/ComTestServer"));
        registrar.AddReplacement(u"MARKER", Win::Utf8ToUtf16(markerPath));
        ASSERT_EQ(registrar.RegisterScript(ServerScript), S_OK);
    }
    void TearDown() override { CoUninitialize(); }

    // Creates the object by ProgID as a local server; the server is started.
    Com::CComPtr<IDispatch> CreateServerObject() {
        CLSID clsid = GUID_NULL;
        EXPECT_EQ(CLSIDFromProgID(ProgID_ComTestServer, &clsid), S_OK);
        Com::CComPtr<IDispatch> object;
        HRESULT hr =
                CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object));
        EXPECT_EQ(hr, S_OK) << std::hex << hr << " " << Win::Utf16ToUtf8(Com::TakeErrorDescription());
        return object;
    }

    std::string SocketPath() { return Com::LocalServerSocketPath(CLSID_ComTestServer); }

    CComTestFolders folders;
    std::string markerFolder;
    std::string markerPath;
};

TEST_F(LocalServerTest, CallsByNameAcrossProcessesUntilTheFinalRelease) {
    Com::CComPtr<IDispatch> server = CreateServerObject();
    ASSERT_FALSE(server.IsNull());

    Com::CVariant joined;
    ASSERT_EQ(Call(server, u"Join", {Names({u"/data/a.pdf", u"/data/b c.pdf"}), Com::MakeVariantBStr(u"|")}, &joined),
              S_OK);
    ASSERT_EQ(joined.vt, VT_BSTR);
    EXPECT_EQ(Com::BStrToString(joined.bstrVal), u"/data/a.pdf|/data/b c.pdf");

    // Error information and EXCEPINFO come back with the HRESULT.
    EXPECT_EQ(Call(server, u"Fail", {Com::MakeVariantBStr(u"No Bates profile")}, nullptr), E_FAIL);
    EXPECT_EQ(Com::TakeErrorDescription(), u"No Bates profile");
    EXPECT_EQ(Call(server, u"Join", {Com::MakeVariantI4(1), Com::MakeVariantBStr(u"|")}, nullptr), E_INVALIDARG);
    EXPECT_EQ(Com::TakeErrorDescription(), u"Join takes a one-dimensional array of texts");
    EXCEPINFO exception{};
    EXPECT_EQ(Call(server, u"Raise", {}, nullptr, DISPATCH_METHOD, &exception), DISP_E_EXCEPTION);
    EXPECT_EQ(exception.wCode, 1001);
    EXPECT_EQ(Com::BStrToString(exception.bstrDescription), u"Raised on request");
    EXPECT_EQ(Com::BStrToString(exception.bstrSource), u"ComTestServer");
    Com::ClearExcepInfo(exception);
    EXPECT_EQ(Call(server, u"NoSuchMethod", {}, nullptr), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(Call(server, u"Join", {Com::MakeVariantI4(1)}, nullptr), DISP_E_BADPARAMCOUNT);

    // Properties.
    EXPECT_EQ(Call(server, u"Flag", {Com::MakeVariantBool(true)}, nullptr, DISPATCH_PROPERTYPUT), S_OK);
    Com::CVariant flag;
    EXPECT_EQ(Call(server, u"Flag", {}, &flag, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(flag.vt, VT_BOOL);
    EXPECT_EQ(flag.boolVal, VARIANT_TRUE);

    // An object without IDispatch or a by-reference value does not cross; the
    // caller learns which argument.
    class CLocal : public IUnknown {
    public:
        HRESULT QueryInterface(REFIID, void** object) override {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
    } local;
    VARIANT unknown;
    VariantInit(&unknown);
    unknown.vt = VT_UNKNOWN;
    unknown.punkVal = &local;
    DISPPARAMS parameters = {&unknown, nullptr, 1, 0};
    UINT argumentError = 99;
    EXPECT_EQ(server->Invoke(TSM_Echo, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, nullptr, &argumentError),
              RPC_E_CLIENT_CANTMARSHAL_DATA);
    EXPECT_EQ(argumentError, 0u);
    EXPECT_FALSE(Com::TakeErrorDescription().empty());

    void* other = nullptr;
    EXPECT_EQ(server->QueryInterface(IID_IClassFactory, &other), E_NOINTERFACE);

    server.Release();
    EXPECT_EQ(WaitForMarker(markerPath), "Join:/data/a.pdf|/data/b c.pdf\nreleased\n");
    EXPECT_NE(access(SocketPath().c_str(), F_OK), 0) << "the server removes its socket when it ends";
}

// Leaves a socket file that nobody listens on, as a server that crashed would.
void LeaveStaleSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    close(fd);
}

TEST_F(LocalServerTest, ValuesRoundTrip) {
    LeaveStaleSocket(SocketPath());
    ASSERT_EQ(access(SocketPath().c_str(), F_OK), 0);
    Com::CComPtr<IDispatch> server = CreateServerObject();
    ASSERT_FALSE(server.IsNull());

    const char16_t withZero[] = {u'a', 0, u'\u00E9'};
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocStringLen(withZero, 3);
    VARIANT integer;
    VariantInit(&integer);
    integer.vt = VT_INT;
    integer.intVal = -7;
    VARIANT nullObject;
    VariantInit(&nullObject);
    nullObject.vt = VT_DISPATCH;
    SAFEARRAYBOUND bounds[] = {{2, 1}, {2, 0}};
    VARIANT grid;
    VariantInit(&grid);
    grid.vt = VT_ARRAY | VT_BSTR;
    grid.parray = SafeArrayCreate(VT_BSTR, 2, bounds);
    LONG at[] = {2, 1};
    BSTR cell = SysAllocString(u"cell");
    SafeArrayPutElement(grid.parray, at, cell);
    SysFreeString(cell);

    std::vector<VARIANT> values = {Com::MakeVariantI4(0x7FFFFFFF),
                                   Com::MakeVariantBool(false),
                                   Com::MakeVariantMissing(),
                                   text,
                                   integer,
                                   nullObject,
                                   grid,
                                   VARIANT{}};
    for (VARIANT& value : values) {
        Com::CVariant echoed;
        Com::CVariant sent(value);
        ASSERT_EQ(Call(server, u"Echo", {sent.Detach()}, &echoed), S_OK) << "vt " << value.vt;
        ASSERT_EQ(echoed.vt, value.vt);
        if (value.vt == VT_BSTR) {
            EXPECT_EQ(Com::BStrToString(echoed.bstrVal), std::u16string(withZero, 3));
        } else if (value.vt == (VT_ARRAY | VT_BSTR)) {
            EXPECT_EQ(SafeArrayGetDim(echoed.parray), 2u);
            LONG lower = 0;
            SafeArrayGetLBound(echoed.parray, 1, &lower);
            EXPECT_EQ(lower, 1);
            BSTR read = nullptr;
            SafeArrayGetElement(echoed.parray, at, &read);
            EXPECT_EQ(Com::BStrToString(read), u"cell");
            SysFreeString(read);
        } else if (value.vt == VT_DISPATCH) {
            EXPECT_EQ(echoed.pdispVal, nullptr);
        } else {
            EXPECT_EQ(echoed.lVal, value.lVal);
        }
        VariantClear(&value);
    }
    server.Release();
    EXPECT_EQ(WaitForMarker(markerPath), "released\n");
}

TEST_F(LocalServerTest, ServerCommandsThatDoNotServe) {
    const std::u16string key = u"CLSID\\" + Com::GuidToString(CLSID_ComTestServer) + u"\\LocalServer32";
    const std::u16string commands[] = {
            u"/bin/false",
            Win::Utf8ToUtf16(folders.Root()) + u"/no such server -Automation",
            u"ComTestServer -Marker x",
    };
    for (const std::u16string& command : commands) {
        Win::RegSetString(HKEY_CLASSES_ROOT, key, u"", command);
        Com::CComPtr<IDispatch> object;
        EXPECT_EQ(CoCreateInstance(CLSID_ComTestServer, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&object)),
                  CO_E_SERVER_EXEC_FAILURE)
                << Win::Utf16ToUtf8(command);
        EXPECT_FALSE(Com::TakeErrorDescription().empty());
    }
    const CLSID unregistered = {0x5B1C6F0E, 0x3F7A, 0x4C1D, {0x9E, 0x57, 0x6A, 0x1B, 0x2C, 0x3D, 0x4E, 0x7F}};
    Com::CComPtr<IDispatch> object;
    EXPECT_EQ(CoCreateInstance(unregistered, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_ComTestServer, nullptr, CLSCTX_LOCAL_SERVER, IID_IClassFactory,
                               reinterpret_cast<void**>(&object)),
              E_NOINTERFACE);
}

TEST_F(LocalServerTest, ClientsAtTheSameMomentAreAllServedByOneServer) {
    // Twenty clients find no server at once, as files handed over together
    // from a file manager: one server is started, every client's call is
    // carried out by it and answered.
    const std::u16string key = u"CLSID\\" + Com::GuidToString(CLSID_ComTestServer) + u"\\LocalServer32";
    Win::RegSetString(HKEY_CLASSES_ROOT, key, u"",
                      u"\"" + Win::Utf8ToUtf16(Win::GetProgramFolder() + "/ComTestServer") + u"\" -Marker \"" +
                              Win::Utf8ToUtf16(markerPath) + u"\" -UntilIdle");
    constexpr int clientCount = 20;
    std::vector<pid_t> clients;
    for (int i = 0; i < clientCount; i++) {
        const pid_t client = fork();
        ASSERT_GE(client, 0);
        if (client == 0) {
            // A client process: its exit code says whether its call was answered rightly.
            CoInitialize(nullptr);
            Com::CComPtr<IDispatch> object;
            HRESULT hr = CoCreateInstance(CLSID_ComTestServer, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                          reinterpret_cast<void**>(&object));
            Com::CVariant joined;
            if (SUCCEEDED(hr)) {
                hr = Call(object, u"Join",
                          {Names({u"client", Win::Utf8ToUtf16(std::to_string(i))}), Com::MakeVariantBStr(u"|")},
                          &joined);
            }
            const bool answered = SUCCEEDED(hr) && joined.vt == VT_BSTR &&
                                  Com::BStrToString(joined.bstrVal) == u"client|" + Win::Utf8ToUtf16(std::to_string(i));
            if (!answered) {
                std::fprintf(stderr, "client %d: 0x%08X %s\n", i, static_cast<unsigned>(hr),
                             Win::Utf16ToUtf8(Com::TakeErrorDescription()).c_str());
            }
            _exit(answered ? 0 : 1);
        }
        clients.push_back(client);
    }
    int answered = 0;
    for (const pid_t client : clients) {
        int status = 0;
        waitpid(client, &status, 0);
        answered += WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
    }
    EXPECT_EQ(answered, clientCount);
    const std::string journal = WaitForMarker(markerPath);
    for (int i = 0; i < clientCount; i++) {
        EXPECT_NE(journal.find("Join:client|" + std::to_string(i) + "\n"), std::string::npos) << journal;
    }
    std::ifstream starts(markerPath + ".starts");
    std::stringstream started;
    started << starts.rdbuf();
    EXPECT_EQ(started.str(), "started\n"); // one server for all
}

TEST_F(LocalServerTest, UnsafeSocketFolderIsRefused) {
    std::string folder = std::string(getenv("XDG_RUNTIME_DIR")) + "/calvex-com";
    mkdir(folder.c_str(), 0700);
    chmod(folder.c_str(), 0755);
    HRESULT hr = S_OK;
    EXPECT_EQ(Com::LocalServerSocketPath(CLSID_ComTestServer, &hr), "");
    EXPECT_EQ(hr, E_ACCESSDENIED);
    Com::CComPtr<IDispatch> object;
    EXPECT_EQ(CoCreateInstance(CLSID_ComTestServer, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(&object)),
              E_ACCESSDENIED);
    EXPECT_NE(Com::TakeErrorDescription().find(u"open to others"), std::u16string::npos);
    chmod(folder.c_str(), 0700);
}

TEST_F(LocalServerTest, ARuntimeFolderTooLongForASocketNameFallsBackToAPrivateOne) {
    const char* saved = getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = saved != nullptr ? saved : "";
    const std::string longRuntime = savedRuntime + "/" + std::string(90, 'r');
    mkdir(longRuntime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", longRuntime.c_str(), 1);
    // The private folder made in /tmp is kept in the cache folder, a fresh one here.
    setenv("XDG_CACHE_HOME", (folders.Root() + "/cache").c_str(), 1);
    HRESULT hr = E_FAIL;
    const std::string path = Com::LocalServerSocketPath(CLSID_ComTestServer, &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(path.rfind("/tmp/calvex-com-", 0), 0u) << path;
    // The server started by the call binds the same path, and the client finds it.
    Com::CComPtr<IDispatch> server = CreateServerObject();
    EXPECT_FALSE(server.IsNull());
    server.Release();
    EXPECT_EQ(WaitForMarker(markerPath), "released\n");
    setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    unsetenv("XDG_CACHE_HOME");
    rmdir((longRuntime + "/calvex-com").c_str());
    rmdir(longRuntime.c_str());
    std::error_code ignored;
    std::filesystem::remove_all(path.substr(0, path.rfind('/')), ignored);
}

// A plain connection to a socket path; -1 with errno on failure.
int ConnectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// What a forked child found when it tried to use the server as another user.
enum TForeignResult {
    FR_Served = 1,
    FR_CannotReach = 10,
    FR_Refused = 11,
    FR_Other = 12,
};

// In a child process: becomes the unprivileged user, connects and asks for an
// object; the exit code is a TForeignResult.
[[noreturn]] void TryAsForeignUser(const std::string& path) {
    const uid_t nobody = 65534;
    if (setgid(nobody) != 0 || setuid(nobody) != 0) {
        _exit(FR_Other);
    }
    int fd = ConnectTo(path);
    if (fd < 0) {
        _exit(errno == EACCES ? FR_CannotReach : FR_Other);
    }
    // A creation request for the test class (length, version, kind, CLSID).
    BYTE request[4 + 2 + 16] = {18, 0, 0, 0, 1, 1};
    std::memcpy(request + 6, &CLSID_ComTestServer, 16);
    send(fd, request, sizeof(request), MSG_NOSIGNAL);
    BYTE reply[64];
    ssize_t got = recv(fd, reply, sizeof(reply), MSG_WAITALL);
    if (got >= 10 && reply[5] == 0xFF) {
        DWORD hr = DWORD(reply[6]) | (DWORD(reply[7]) << 8) | (DWORD(reply[8]) << 16) | (DWORD(reply[9]) << 24);
        _exit(static_cast<HRESULT>(hr) == E_ACCESSDENIED ? FR_Refused : FR_Other);
    }
    _exit(got > 6 && reply[5] == 0x81 ? FR_Served : FR_Other);
}

int RunAsForeignUser(const std::string& path) {
    pid_t child = fork();
    if (child == 0) {
        TryAsForeignUser(path);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(LocalServerTest, ConnectionFromAnotherUserIsRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a client under another user id";
    }
    Com::CComPtr<IDispatch> server = CreateServerObject();
    ASSERT_FALSE(server.IsNull());
    std::string path = SocketPath();
    std::string runtime = getenv("XDG_RUNTIME_DIR");

    // The folders keep other users out.
    EXPECT_EQ(RunAsForeignUser(path), FR_CannotReach);

    // With the folders and the socket opened up, the server's peer check refuses.
    struct stat socketInfo {};
    stat(path.c_str(), &socketInfo);
    EXPECT_EQ(socketInfo.st_mode & 0777, 0600u);
    chmod(folders.Root().c_str(), 0711);
    chmod(runtime.c_str(), 0711);
    chmod((runtime + "/calvex-com").c_str(), 0711);
    chmod(path.c_str(), 0666);
    EXPECT_EQ(RunAsForeignUser(path), FR_Refused);
    chmod(path.c_str(), 0600);
    chmod((runtime + "/calvex-com").c_str(), 0700);
    chmod(runtime.c_str(), 0700);
    chmod(folders.Root().c_str(), 0700);

    // The refused attempts did not disturb the server.
    Com::CVariant joined;
    EXPECT_EQ(Call(server, u"Join", {Names({u"/x.pdf"}), Com::MakeVariantBStr(u",")}, &joined), S_OK);
    server.Release();
    EXPECT_EQ(WaitForMarker(markerPath), "Join:/x.pdf\nreleased\n");
}

// A raw connection to the live server, for messages no proxy would send.
class CRawConnection {
public:
    explicit CRawConnection(const std::string& path) : fd(ConnectTo(path)) {
        timeval timeout{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    }
    ~CRawConnection() {
        if (fd >= 0) {
            close(fd);
        }
    }
    bool Connected() const { return fd >= 0; }

    void Send(const std::vector<BYTE>& bytes) { send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void EndSending() { shutdown(fd, SHUT_WR); }

    // A frame of the given kind and payload (the length filled in unless given).
    static std::vector<BYTE> Frame(BYTE kind, const std::vector<BYTE>& payload, BYTE version = 2) {
        DWORD length = static_cast<DWORD>(payload.size() + 2);
        std::vector<BYTE> frame = {BYTE(length),       BYTE(length >> 8), BYTE(length >> 16),
                                   BYTE(length >> 24), version,           kind};
        frame.insert(frame.end(), payload.begin(), payload.end());
        return frame;
    }

    // The kind and HRESULT of the next reply; kind 0 when the connection closed.
    std::pair<BYTE, HRESULT> Reply() {
        BYTE header[6];
        if (recv(fd, header, 6, MSG_WAITALL) != 6) {
            return {0, S_OK};
        }
        DWORD length = DWORD(header[0]) | (DWORD(header[1]) << 8) | (DWORD(header[2]) << 16) | (DWORD(header[3]) << 24);
        std::vector<BYTE>& payload = lastPayload;
        payload.assign(length - 2, 0);
        if (recv(fd, payload.data(), payload.size(), MSG_WAITALL) != static_cast<ssize_t>(payload.size())) {
            return {0, S_OK};
        }
        DWORD hr = payload.size() >= 4 ? DWORD(payload[0]) | (DWORD(payload[1]) << 8) | (DWORD(payload[2]) << 16) |
                                                 (DWORD(payload[3]) << 24)
                                       : 0;
        return {header[5], static_cast<HRESULT>(hr)};
    }

    bool Closed() {
        BYTE byte;
        return recv(fd, &byte, 1, 0) == 0;
    }

    // The payload of the last reply.
    std::vector<BYTE> lastPayload;

private:
    int fd;
};

std::vector<BYTE> Bytes(std::initializer_list<DWORD> words) {
    std::vector<BYTE> bytes;
    for (DWORD word : words) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<BYTE>(word >> (8 * i)));
        }
    }
    return bytes;
}

std::vector<BYTE> ClassIdBytes() {
    std::vector<BYTE> bytes(16);
    const CLSID& id = CLSID_ComTestServer;
    bytes = Bytes({id.Data1});
    bytes.push_back(BYTE(id.Data2));
    bytes.push_back(BYTE(id.Data2 >> 8));
    bytes.push_back(BYTE(id.Data3));
    bytes.push_back(BYTE(id.Data3 >> 8));
    bytes.insert(bytes.end(), id.Data4, id.Data4 + 8);
    return bytes;
}

TEST_F(LocalServerTest, MalformedMessagesAreRejectedAndNeverCrashTheServer) {
    Com::CComPtr<IDispatch> server = CreateServerObject();
    ASSERT_FALSE(server.IsNull());
    std::string path = SocketPath();
    const BYTE errorKind = 0xFF;

    // Framing faults: an error reply, then the connection is closed.
    std::vector<std::vector<BYTE>> fatal = {
            std::vector<BYTE>(64, 0xA5),                 // garbage: a huge length
            {0xFF, 0xFF, 0xFF, 0x7F, 1, 3},              // longer than allowed
            {1, 0, 0, 0, 1},                             // shorter than a header allows
            CRawConnection::Frame(1, ClassIdBytes(), 9), // another protocol version
    };
    for (const std::vector<BYTE>& bytes : fatal) {
        CRawConnection raw(path);
        ASSERT_TRUE(raw.Connected());
        raw.Send(bytes);
        auto [kind, hr] = raw.Reply();
        EXPECT_EQ(kind, errorKind);
        EXPECT_EQ(hr, RPC_E_INVALID_DATAPACKET);
        EXPECT_TRUE(raw.Closed());
    }

    // A frame cut short: the server drops the connection when the client stops.
    {
        CRawConnection raw(path);
        std::vector<BYTE> frame = CRawConnection::Frame(1, ClassIdBytes());
        frame.resize(10);
        raw.Send(frame);
        raw.EndSending();
        EXPECT_TRUE(raw.Closed());
    }

    // Readable frames with bad contents: an error reply, the connection stays.
    {
        CRawConnection raw(path);
        std::vector<BYTE> shortId = ClassIdBytes();
        shortId.resize(9);
        const std::vector<BYTE> frames[] = {
                CRawConnection::Frame(3, Bytes({1, 0})), // a call before any object
                CRawConnection::Frame(1, shortId),       // a truncated class id
                CRawConnection::Frame(0x42, {}),         // an unknown kind
        };
        const HRESULT expected[] = {CO_E_OBJNOTCONNECTED, RPC_E_INVALID_DATAPACKET, RPC_E_INVALID_DATAPACKET};
        for (size_t i = 0; i < std::size(frames); ++i) {
            raw.Send(frames[i]);
            auto [kind, hr] = raw.Reply();
            EXPECT_EQ(kind, errorKind) << i;
            EXPECT_EQ(hr, expected[i]) << i;
        }
    }

    // The server still serves the proxy's client.
    Com::CVariant joined;
    EXPECT_EQ(Call(server, u"Join", {Names({u"/still.pdf"}), Com::MakeVariantBStr(u",")}, &joined), S_OK);

    // Bad contents that need an object on the connection.
    {
        CRawConnection raw(path);
        raw.Send(CRawConnection::Frame(1, ClassIdBytes()));
        auto [created, createdHr] = raw.Reply();
        ASSERT_EQ(created, 0x81);
        ASSERT_EQ(createdHr, S_OK);
        std::vector<BYTE> badType = Bytes({TSM_Echo, 0});
        badType.insert(badType.end(), {1, 0}); // flags: method
        auto rest = Bytes({1});
        badType.insert(badType.end(), rest.begin(), rest.end());
        badType.insert(badType.end(), {0xFF, 0x0F}); // a variant of an unknown type
        std::vector<BYTE> hugeArray = Bytes({TSM_Echo, 0});
        hugeArray.insert(hugeArray.end(), {1, 0, 1, 0, 0, 0, 0x08, 0x20, 2, 0});
        auto bounds = Bytes({0xFFFFFFFF, 0, 0xFFFFFFFF, 0}); // 2 dimensions of 4 billion texts
        hugeArray.insert(hugeArray.end(), bounds.begin(), bounds.end());
        const std::vector<BYTE> frames[] = {
                CRawConnection::Frame(3, badType),
                CRawConnection::Frame(3, hugeArray),
                CRawConnection::Frame(2, Bytes({0, 1, 0x7FFFFFFF})), // a name longer than the message
                CRawConnection::Frame(2, Bytes({0, 100000})),        // too many names
                CRawConnection::Frame(4, {1}),                       // a release with a payload
        };
        for (size_t i = 0; i < std::size(frames); ++i) {
            raw.Send(frames[i]);
            auto [kind, hr] = raw.Reply();
            EXPECT_EQ(kind, errorKind) << i;
            EXPECT_EQ(hr, RPC_E_INVALID_DATAPACKET) << i;
        }
        // A good look-up on the same connection still works.
        std::vector<BYTE> lookUp = Bytes({0, 1, 4});
        for (char16_t c : std::u16string(u"Echo")) {
            lookUp.insert(lookUp.end(), {BYTE(c), BYTE(c >> 8)});
        }
        raw.Send(CRawConnection::Frame(2, lookUp));
        auto [kind, hr] = raw.Reply();
        EXPECT_EQ(kind, 0x82);
        EXPECT_EQ(hr, S_OK);
        // Closing this connection releases its object: the server ends.
    }
    EXPECT_EQ(WaitForMarker(markerPath), "Join:/still.pdf\nreleased\n");

    // A client whose server has gone learns it from its next call.
    HRESULT late = Call(server, u"Join", {Names({u"/late.pdf"}), Com::MakeVariantBStr(u",")}, nullptr);
    EXPECT_TRUE(late == RPC_E_SERVER_DIED || late == RPC_E_DISCONNECTED) << std::hex << late;
    EXPECT_EQ(Call(server, u"Join", {Names({u"/later.pdf"}), Com::MakeVariantBStr(u",")}, nullptr), RPC_E_DISCONNECTED);
}

// An object of the test process that the server calls back: Take(text)
// records the text and answers it with "!"; with a server set, it first asks
// the server for its Flag (a call into the server while the server waits
// for this one).
const Com::CDispatchMember TakerMembers[] = {{u"Take", 1, DISPATCH_METHOD, 1, 1}};

class CTaker final : public Com::CDispatchImpl {
public:
    explicit CTaker(bool& released) : CDispatchImpl(IID_IDispatch, TakerMembers), released(released) {}
    IDispatch* server = nullptr;
    std::vector<std::u16string> taken;

protected:
    ~CTaker() override { released = true; }
    HRESULT InvokeMember(DISPID, WORD, const std::vector<VARIANT*>& arguments, VARIANT* result) override {
        std::u16string text;
        if (FAILED(ArgumentText(arguments[0], text))) {
            return DISP_E_TYPEMISMATCH;
        }
        taken.push_back(text);
        std::u16string answer = text + u"!";
        if (server != nullptr) {
            Com::CVariant flag;
            HRESULT hr = Call(server, u"Flag", {}, &flag, DISPATCH_PROPERTYGET);
            answer += SUCCEEDED(hr) && flag.vt == VT_BOOL && flag.boolVal != VARIANT_FALSE ? u" flag on" : u" no flag";
        }
        if (result != nullptr) {
            *result = Com::MakeVariantBStr(answer);
        }
        return S_OK;
    }

private:
    bool& released;
};

VARIANT ObjectArgument(IDispatch* object) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    value.pdispVal = object;
    object->AddRef();
    return value;
}

std::u16string Text(const VARIANT& value) { return value.vt == VT_BSTR ? Com::BStrToString(value.bstrVal) : u"<none>"; }

TEST_F(LocalServerTest, TheServerCallsBackOnAnObjectItIsGivenAndGivesItBack) {
    Com::CComPtr<IDispatch> server = CreateServerObject();
    ASSERT_FALSE(server.IsNull());
    ASSERT_EQ(Call(server, u"Flag", {Com::MakeVariantBool(true)}, nullptr, DISPATCH_PROPERTYPUT), S_OK);
    bool released = false;
    CTaker* taker = new CTaker(released);
    Com::CComPtr<IDispatch> held(taker);
    taker->server = server;

    // During the call: the server calls Take, which calls the server again.
    Com::CVariant answer;
    ASSERT_EQ(Call(server, u"CallBack", {ObjectArgument(held), Com::MakeVariantBStr(u"offer.pdf")}, &answer), S_OK)
            << Win::Utf16ToUtf8(Com::TakeErrorDescription());
    EXPECT_EQ(Text(answer), u"offer.pdf! flag on");
    EXPECT_EQ(taker->taken, std::vector<std::u16string>{u"offer.pdf"});
    EXPECT_FALSE(Com::HasObjectsHeldElsewhere()) << "the server gave the reference back with its reply";

    // Kept beyond the call: the server holds the object alive after its
    // owner let it go, and calls it later.
    taker->server = nullptr;
    ASSERT_EQ(Call(server, u"Keep", {ObjectArgument(held)}, nullptr), S_OK);
    EXPECT_TRUE(Com::HasObjectsHeldElsewhere());
    held.Release();
    EXPECT_FALSE(released);
    Com::CVariant later;
    ASSERT_EQ(Call(server, u"CallKept", {Com::MakeVariantBStr(u"later.pdf")}, &later), S_OK);
    EXPECT_EQ(Text(later), u"later.pdf!");
    EXPECT_EQ(taker->taken, (std::vector<std::u16string>{u"offer.pdf", u"later.pdf"}));
    ASSERT_EQ(Call(server, u"Drop", {}, nullptr), S_OK);
    EXPECT_TRUE(released) << "the server's release reaches the owner";
    EXPECT_FALSE(Com::HasObjectsHeldElsewhere());

    server.Release();
    EXPECT_EQ(WaitForMarker(markerPath), "Take:offer.pdf! flag on\nTake:later.pdf!\nreleased\n");
}

TEST_F(LocalServerTest, AServerWaitingOnOneConnectionServesTheSameClientsOtherConnection) {
    Com::CComPtr<IDispatch> first = CreateServerObject();
    Com::CComPtr<IDispatch> second = CreateServerObject(); // another connection to the same server
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    ASSERT_EQ(Call(second, u"Flag", {Com::MakeVariantBool(true)}, nullptr, DISPATCH_PROPERTYPUT), S_OK);
    bool released = false;
    CTaker* taker = new CTaker(released);
    Com::CComPtr<IDispatch> held(taker);
    taker->server = second;
    // The server calls Take on the first connection; while it waits for the
    // answer, Take asks the second object over the second connection.
    Com::CVariant answer;
    ASSERT_EQ(Call(first, u"CallBack", {ObjectArgument(held), Com::MakeVariantBStr(u"offer.pdf")}, &answer), S_OK)
            << Win::Utf16ToUtf8(Com::TakeErrorDescription());
    EXPECT_EQ(Text(answer), u"offer.pdf! flag on");
    taker->server = nullptr;
    held.Release();
    EXPECT_TRUE(released);
    second.Release();
    first.Release();
    EXPECT_EQ(WaitForMarker(markerPath), "Take:offer.pdf! flag on\nreleased\n");
}

TEST_F(LocalServerTest, ACallWithAnArgumentThatCannotBePassedGivesBackTheObjectsAmongItsArguments) {
    Com::CComPtr<IDispatch> server = CreateServerObject();
    ASSERT_FALSE(server.IsNull());
    bool released = false;
    Com::CComPtr<IDispatch> held(new CTaker(released));
    LONG number = 5;
    VARIANT byReference;
    VariantInit(&byReference);
    byReference.vt = VT_BYREF | VT_I4;
    byReference.plVal = &number;
    // Whichever way the arguments are written, one object goes before the
    // value that cannot be passed.
    EXPECT_EQ(Call(server, u"Echo", {ObjectArgument(held), byReference, ObjectArgument(held)}, nullptr),
              RPC_E_CLIENT_CANTMARSHAL_DATA);
    EXPECT_FALSE(Com::HasObjectsHeldElsewhere());
    held.Release();
    EXPECT_TRUE(released) << "the object was still held for the call that was never made";
    // The connection goes on.
    Com::CVariant echoed;
    EXPECT_EQ(Call(server, u"Echo", {Com::MakeVariantBStr(u"still")}, &echoed), S_OK);
    EXPECT_EQ(Text(echoed), u"still");
}

// Frames of a raw client that reach the server's objects by reference.
std::vector<BYTE> InvokeFrame(BYTE kind, DWORD target, DISPID member, const std::vector<std::vector<BYTE>>& arguments) {
    std::vector<BYTE> payload = Bytes({target});
    auto head = Bytes({static_cast<DWORD>(member), 0});
    payload.insert(payload.end(), head.begin(), head.end());
    payload.insert(payload.end(), {3, 0}); // a method or a property get
    auto count = Bytes({static_cast<DWORD>(arguments.size())});
    payload.insert(payload.end(), count.begin(), count.end());
    for (const std::vector<BYTE>& argument : arguments) {
        payload.insert(payload.end(), argument.begin(), argument.end());
    }
    auto named = Bytes({0});
    payload.insert(payload.end(), named.begin(), named.end());
    payload.push_back(1); // a result is wanted
    return CRawConnection::Frame(kind, payload);
}

// A VT_DISPATCH reference: owner 1 is the sender's object, 2 the receiver's.
std::vector<BYTE> Reference(BYTE owner, DWORD id) {
    std::vector<BYTE> value = {VT_DISPATCH, 0, owner};
    auto bytes = Bytes({id});
    value.insert(value.end(), bytes.begin(), bytes.end());
    return value;
}

TEST_F(LocalServerTest, ReferencesComeBackAsTheOwnersObjectsAndUnknownIdsAreRefused) {
    Com::CComPtr<IDispatch> server = CreateServerObject();
    ASSERT_FALSE(server.IsNull());

    // An object of the server, handed out and back.
    Com::CVariant child;
    ASSERT_EQ(Call(server, u"Give", {}, &child), S_OK);
    ASSERT_EQ(child.vt, VT_DISPATCH);
    Com::CVariant name;
    EXPECT_EQ(Call(child.pdispVal, u"Name", {}, &name, DISPATCH_PROPERTYGET), S_OK);
    EXPECT_EQ(Text(name), u"child");
    Com::CVariant mine;
    EXPECT_EQ(Call(server, u"IsMine", {ObjectArgument(child.pdispVal)}, &mine), S_OK);
    EXPECT_EQ(mine.boolVal, VARIANT_TRUE);
    bool released = false;
    Com::CComPtr<IDispatch> taker(new CTaker(released));
    Com::CVariant notMine;
    EXPECT_EQ(Call(server, u"IsMine", {ObjectArgument(taker)}, &notMine), S_OK);
    EXPECT_EQ(notMine.boolVal, VARIANT_FALSE);
    // The proxy answers what the object answers with its IDispatch, and the
    // interfaces its process declared dispatch interfaces that the object
    // answers with another pointer of its own; nothing more.
    void* asked = nullptr;
    const struct {
        const char* name;
        IID iid;
        HRESULT expected;
    } questions[] = {
            {"not the object's", IID_IClassFactory, E_NOINTERFACE},
            {"another pointer, no dispatch interface", IID_ISupportErrorInfo, E_NOINTERFACE},
            {"another IDispatch, undeclared", IID_ComTestUndeclaredFace, E_NOINTERFACE},
            {"another IDispatch, declared", IID_ComTestDeclaredFace, S_OK},
            {"the object's IDispatch", IID_IDispatch, S_OK},
    };
    for (const auto& question : questions) {
        SCOPED_TRACE(question.name);
        asked = nullptr;
        ASSERT_EQ(child.pdispVal->QueryInterface(question.iid, &asked), question.expected);
        if (question.expected != S_OK) {
            EXPECT_EQ(asked, nullptr);
            continue;
        }
        Com::CVariant answered;
        EXPECT_EQ(Call(static_cast<IDispatch*>(asked), u"Name", {}, &answered, DISPATCH_PROPERTYGET), S_OK);
        EXPECT_EQ(Text(answered), u"child");
        static_cast<IDispatch*>(asked)->Release();
    }
    // A proxy belongs to the thread that got it.
    HRESULT fromOtherThread = S_OK;
    std::thread([&] {
        Com::CVariant ignored;
        fromOtherThread = Call(child.pdispVal, u"Name", {}, &ignored, DISPATCH_PROPERTYGET);
    }).join();
    EXPECT_EQ(fromOtherThread, RPC_E_WRONG_THREAD);
    VariantClear(&child);

    // Raw clients: ids that are not in their connection's table.
    const std::string path = SocketPath();
    CRawConnection first(path);
    CRawConnection second(path);
    for (CRawConnection* raw : {&first, &second}) {
        raw->Send(CRawConnection::Frame(1, ClassIdBytes()));
        ASSERT_EQ(raw->Reply(), (std::pair<BYTE, HRESULT>{0x81, S_OK}));
    }
    first.Send(InvokeFrame(6, 1, TSM_Give, {}));
    ASSERT_EQ(first.Reply(), (std::pair<BYTE, HRESULT>{0x83, S_OK}));
    // S_OK, a result, VT_DISPATCH of the sender with id 2.
    const std::vector<BYTE> given = {0, 0, 0, 0, 1, VT_DISPATCH, 0, 1, 2, 0, 0, 0};
    ASSERT_GE(first.lastPayload.size(), given.size());
    EXPECT_TRUE(std::equal(given.begin(), given.end(), first.lastPayload.begin()));
    first.Send(InvokeFrame(6, 2, 1, {}));
    EXPECT_EQ(first.Reply(), (std::pair<BYTE, HRESULT>{0x83, S_OK}));

    const BYTE errorKind = 0xFF;
    // Another connection's id; an object handed back that was never given
    // out; a look-up on an unknown id.
    second.Send(InvokeFrame(6, 2, 1, {}));
    EXPECT_EQ(second.Reply(), (std::pair<BYTE, HRESULT>{errorKind, RPC_E_INVALID_OBJECT}));
    second.Send(InvokeFrame(6, 1, TSM_IsMine, {Reference(2, 2)}));
    EXPECT_EQ(second.Reply(), (std::pair<BYTE, HRESULT>{errorKind, RPC_E_INVALID_OBJECT}));
    std::vector<BYTE> lookUp = Bytes({77, 0, 1, 4});
    for (char16_t c : std::u16string(u"Name")) {
        lookUp.insert(lookUp.end(), {BYTE(c), BYTE(c >> 8)});
    }
    second.Send(CRawConnection::Frame(5, lookUp));
    EXPECT_EQ(second.Reply(), (std::pair<BYTE, HRESULT>{errorKind, RPC_E_INVALID_OBJECT}));
    // A released id is gone; a release of an unknown one has no answer and
    // harms nothing.
    first.Send(CRawConnection::Frame(7, Bytes({2})));
    first.Send(CRawConnection::Frame(7, Bytes({99})));
    first.Send(InvokeFrame(6, 2, 1, {}));
    EXPECT_EQ(first.Reply(), (std::pair<BYTE, HRESULT>{errorKind, RPC_E_INVALID_OBJECT}));

    // The connections still serve.
    Com::CVariant joined;
    EXPECT_EQ(Call(server, u"Join", {Names({u"/still.pdf"}), Com::MakeVariantBStr(u",")}, &joined), S_OK);
    server.Release();
    // Both children were released (the proxy's and the first raw
    // connection's) while the server ran.
    EXPECT_EQ(WaitForMarker(markerPath), "child released\nchild released\nJoin:/still.pdf\nreleased\n");
}

TEST_F(LocalServerTest, AConnectionThatDropsGivesBackEveryReferenceOnBothSides) {
    Com::CComPtr<IDispatch> server = CreateServerObject();
    ASSERT_FALSE(server.IsNull());
    bool released = false;
    {
        Com::CComPtr<IDispatch> taker(new CTaker(released));
        ASSERT_EQ(Call(server, u"Keep", {ObjectArgument(taker)}, nullptr), S_OK);
    }
    EXPECT_FALSE(released);

    // A client holding two objects of the server goes away without a
    // release: the server releases both; closing it ends the server, which
    // takes the connection to this process with it.
    {
        CRawConnection raw(SocketPath());
        raw.Send(CRawConnection::Frame(1, ClassIdBytes()));
        ASSERT_EQ(raw.Reply().second, S_OK);
        for (int i = 0; i < 2; ++i) {
            raw.Send(InvokeFrame(6, 1, TSM_Give, {}));
            ASSERT_EQ(raw.Reply(), (std::pair<BYTE, HRESULT>{0x83, S_OK}));
        }
    }
    EXPECT_EQ(WaitForMarker(markerPath), "child released\nchild released\nreleased\n");

    // This process learns it while serving: the object the server kept is
    // given back, and the server's proxy is disconnected.
    EXPECT_TRUE(Com::ServeUntil([&released] { return !released; }, 10000));
    EXPECT_TRUE(released);
    EXPECT_FALSE(Com::HasObjectsHeldElsewhere());
    EXPECT_EQ(Call(server, u"Join", {Names({u"/late.pdf"}), Com::MakeVariantBStr(u",")}, nullptr), RPC_E_DISCONNECTED);
}

// Serves a class object on a thread of its own, from a loop that is not
// ours: it watches the descriptor and calls ProcessPendingCalls.
class CServingThread {
public:
    CServingThread(IClassFactory& factory, DWORD flags) : loop([this, &factory, flags] { Run(factory, flags); }) {
        while (!ready) {
            std::this_thread::sleep_for(1ms);
        }
    }
    ~CServingThread() {
        stop = true;
        loop.join();
    }
    std::thread::id Id() const { return loop.get_id(); }

private:
    void Run(IClassFactory& factory, DWORD flags) {
        CoInitialize(nullptr);
        DWORD cookie = 0;
        EXPECT_EQ(Com::GetPendingCallsDescriptor(), -1);
        EXPECT_EQ(CoRegisterClassObject(CLSID_ComTestServer, &factory, CLSCTX_LOCAL_SERVER, flags, &cookie), S_OK);
        pollfd watched{Com::GetPendingCallsDescriptor(), POLLIN, 0};
        EXPECT_GE(watched.fd, 0);
        ready = true;
        while (!stop) {
            if (poll(&watched, 1, 20) > 0) {
                Com::ProcessPendingCalls();
            }
        }
        CoRevokeClassObject(cookie);
        CoUninitialize();
    }

    std::atomic<bool> ready = false;
    std::atomic<bool> stop = false;
    std::thread loop;
};

using CLoopFactory = ComTest::CEmptyObjectFactory;

TEST(LocalServerLoop, ServesOnTheRegisteringThread) {
    CComTestFolders folders;
    CLoopFactory factory;
    factory.fail = true;
    CServingThread server(factory, REGCLS_MULTIPLEUSE);
    for (int client = 0; client < 2; ++client) {
        CRawConnection raw(Com::LocalServerSocketPath(CLSID_ComTestServer));
        ASSERT_TRUE(raw.Connected());
        raw.Send(CRawConnection::Frame(1, ClassIdBytes()));
        auto [kind, hr] = raw.Reply();
        EXPECT_EQ(kind, 0x81);
        EXPECT_EQ(hr, E_OUTOFMEMORY);
    }
    EXPECT_EQ(factory.creatingThread, server.Id());
}

TEST(LocalServerLoop, SingleUseClassStopsListeningAfterOneCreation) {
    CComTestFolders folders;
    CLoopFactory factory;
    CServingThread server(factory, REGCLS_SINGLEUSE);
    std::string path = Com::LocalServerSocketPath(CLSID_ComTestServer);
    CRawConnection raw(path);
    raw.Send(CRawConnection::Frame(1, ClassIdBytes()));
    auto [kind, hr] = raw.Reply();
    EXPECT_EQ(kind, 0x81);
    EXPECT_EQ(hr, S_OK);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    CRawConnection second(path);
    EXPECT_FALSE(second.Connected());
}

// A client that sends frame after frame and never reads a reply, from a
// thread of its own: it stops when the server closes it, after a bounded
// number of frames or after a bounded time.
class CFlooder {
public:
    static constexpr int MaxFrames = 200000;
    static constexpr int FramesPerBatch = 100;

    explicit CFlooder(const std::string& path) : fd(ConnectTo(path)), loop([this] { Run(); }) {}
    ~CFlooder() {
        stop = true;
        loop.join();
        close(fd);
    }
    int FramesSent() const { return framesSent; }
    // Waits (bounded) until the server has closed the connection.
    bool WaitUntilClosed() {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!closedByServer && !finished && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        return closedByServer;
    }

private:
    void Run() {
        // Frames of an unknown kind: each is answered by an error reply.
        std::vector<BYTE> batch;
        for (int i = 0; i < FramesPerBatch; ++i) {
            std::vector<BYTE> frame = CRawConnection::Frame(0x42, {});
            batch.insert(batch.end(), frame.begin(), frame.end());
        }
        auto deadline = std::chrono::steady_clock::now() + 20s;
        size_t offset = 0;
        while (!stop && framesSent < MaxFrames && std::chrono::steady_clock::now() < deadline) {
            ssize_t sent = send(fd, batch.data() + offset, batch.size() - offset, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent > 0) {
                offset += static_cast<size_t>(sent);
                if (offset == batch.size()) {
                    offset = 0;
                    framesSent += FramesPerBatch;
                }
            } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                std::this_thread::sleep_for(1ms);
            } else {
                closedByServer = true;
                break;
            }
        }
        finished = true;
    }

    int fd;
    std::atomic<bool> stop = false;
    std::atomic<bool> finished = false;
    std::atomic<bool> closedByServer = false;
    std::atomic<int> framesSent = 0;
    std::thread loop;
};

TEST(LocalServerLoop, ClientThatNeverReadsDelaysNoOtherClient) {
    CComTestFolders folders;
    CLoopFactory factory;
    CServingThread server(factory, REGCLS_MULTIPLEUSE);
    const std::string path = Com::LocalServerSocketPath(CLSID_ComTestServer);
    CFlooder flooder(path);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (flooder.FramesSent() < 5000 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_GE(flooder.FramesSent(), 5000) << "the server stopped reading the flood";

    // Another client's calls are answered within a second each.
    CRawConnection caller(path);
    ASSERT_TRUE(caller.Connected());
    std::vector<BYTE> lookUp = Bytes({0, 1, 4});
    for (char16_t c : std::u16string(u"Echo")) {
        lookUp.insert(lookUp.end(), {BYTE(c), BYTE(c >> 8)});
    }
    const std::vector<BYTE> calls[] = {CRawConnection::Frame(1, ClassIdBytes()), CRawConnection::Frame(2, lookUp),
                                       CRawConnection::Frame(4, {})};
    const BYTE replies[] = {0x81, 0x82, 0x84};
    for (size_t i = 0; i < std::size(calls); ++i) {
        auto start = std::chrono::steady_clock::now();
        caller.Send(calls[i]);
        auto [kind, hr] = caller.Reply();
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(kind, replies[i]) << i;
        EXPECT_LT(took, 1s) << i;
    }

    // The flooder's replies piled up until the server closed it.
    EXPECT_TRUE(flooder.WaitUntilClosed());
}

} // namespace
