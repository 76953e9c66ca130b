// The automation wire frames: the input is the byte stream of one client
// connection to a live local server of this process (which decodes and
// answers its requests), and the same bytes read as the server's replies the
// way a client decodes them.
//
// The client never reads its replies. Faults: a crash or sanitizer report; a
// server that waits on the client (a pass of its loop that takes seconds
// holds up every other client).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

#include "Com/Com.h"
#include "FuzzCheck.h"
#include "Socket.h"
#include "Wire.h"

namespace {

const CLSID fuzzClass = {0x5B1C6F0E, 0x3F7A, 0x4C1D, {0x9E, 0x57, 0x6A, 0x1B, 0x2C, 0x3D, 0x4E, 0xF0}};

const Com::CDispatchMember fuzzMembers[] = {
        {u"Echo", 1, DISPATCH_METHOD, 1, 1},
        {u"Flag", 2, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, 0, 1},
};

// Echo gives its argument back (so results of every type are written);
// Flag keeps a value.
class CFuzzObject final : public Com::CDispatchImpl {
public:
    CFuzzObject() : CDispatchImpl(IID_IDispatch, fuzzMembers) {}

protected:
    HRESULT InvokeMember(DISPID id, WORD kind, const std::vector<VARIANT*>& arguments, VARIANT* result) override {
        if (id == 1) {
            return result == nullptr ? S_OK : VariantCopy(result, &Value(arguments[0]));
        }
        if (kind == DISPATCH_PROPERTYPUT) {
            return VariantCopy(&flag, &Value(arguments[0]));
        }
        return result == nullptr ? S_OK : VariantCopy(result, &flag);
    }
    ~CFuzzObject() override { VariantClear(&flag); }

private:
    VARIANT flag{};
};

class CFuzzFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override {
        Com::CComPtr<IDispatch> created(new CFuzzObject);
        return created->QueryInterface(iid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

// The private folder of the run, removed when the program ends.
std::string privateRoot;

// The server's socket, set up once in the private folder.
const std::string& ServerSocket() {
    static const std::string path = [] {
        char pattern[] = "/tmp/calvex-fuzz-com-XXXXXX";
        std::string root = mkdtemp(pattern);
        privateRoot = root;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(privateRoot, ignored);
        });
        setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
        setenv("CALVEX_REGISTRY_DIR", root.c_str(), 1);
        CoInitialize(nullptr);
        static CFuzzFactory factory;
        DWORD cookie = 0;
        FUZZ_CHECK(CoRegisterClassObject(fuzzClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK,
                   "the server cannot listen");
        return Com::LocalServerSocketPath(fuzzClass);
    }();
    return path;
}

// Watches the passes of the server's loop: one that has run for two
// seconds is a server waiting on its client, which holds up every other
// client. The time is counted by the watchdog's own ticks, each worth at most
// a tenth of a second, so that a process the machine leaves waiting (a loaded
// machine stops every thread at once) is not taken for a waiting server.
constexpr long long maxPassMs = 2000;
constexpr long long tickMs = 50;
constexpr long long maxTickMs = 100;

class CWatchdog {
public:
    CWatchdog() {
        std::thread([this] {
            long long last = Now();
            while (true) {
                std::this_thread::sleep_for(std::chrono::milliseconds(tickMs));
                const long long now = Now();
                liveMs += std::min(now - last, maxTickMs);
                last = now;
                const long long started = passStarted.load();
                FUZZ_CHECK(started < 0 || liveMs - started < maxPassMs,
                           "the server waited on one client, holding up every other");
            }
        }).detach();
    }
    void Begin() { passStarted = liveMs.load(); }
    void End() { passStarted = -1; }

private:
    static long long Now() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
    }
    std::atomic<long long> liveMs = 0;
    std::atomic<long long> passStarted = -1;
};

// One pass of the server's loop, watched.
int Serve() {
    static CWatchdog watchdog;
    watchdog.Begin();
    int handled = Com::ProcessPendingCalls();
    watchdog.End();
    return handled;
}

void SendToServer(const std::uint8_t* data, std::size_t size) {
    int fd = Com::ConnectSocket(ServerSocket());
    FUZZ_CHECK(fd >= 0, "no connection to the server");
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    Serve();
    std::size_t sent = 0;
    int idlePasses = 0;
    // Until everything is sent, the server closed the connection or it takes
    // no more (its input is bounded while frames wait).
    while (sent < size && idlePasses < 3) {
        ssize_t written = send(fd, data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            break;
        }
        sent += written > 0 ? static_cast<std::size_t>(written) : 0;
        const bool progress = Serve() > 0 || written > 0;
        idlePasses = progress ? 0 : idlePasses + 1;
    }
    shutdown(fd, SHUT_WR);
    Serve();
    close(fd);
    Serve();
}

// Every frame's payload read as each kind of reply.
void DecodeAsReplies(const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    size_t length = 0;
    while (size - at >= Com::Wire::HeaderSize && Com::Wire::FrameLength(data + at, length) &&
           size - at - Com::Wire::HeaderSize >= length) {
        const BYTE* payload = data + at + Com::Wire::HeaderSize;
        at += Com::Wire::HeaderSize + length;

        LONG code = 0;
        DWORD count = 0;
        BYTE flag = 0;
        std::u16string text;
        bool isNull = false;
        Com::Wire::CReader error(payload, length);
        error.GetInt(code) && error.GetText(text, isNull) && error.AtEnd();

        Com::Wire::CReader created(payload, length);
        created.GetInt(code) && created.GetErrorInfo() && created.AtEnd();
        SetErrorInfo(0, nullptr);

        Com::Wire::CReader names(payload, length);
        if (names.GetInt(code) && names.Get32(count)) {
            for (DWORD i = 0; i < count && names.GetInt(code); i++) {
            }
        }

        Com::Wire::CReader call(payload, length);
        VARIANT value;
        VariantInit(&value);
        EXCEPINFO exception{};
        call.GetInt(code) && call.Get8(flag) && (flag == 0 || call.GetVariant(value)) && call.Get32(count) &&
                call.GetExcepInfo(&exception) && call.GetErrorInfo() && call.AtEnd();
        VariantClear(&value);
        Com::ClearExcepInfo(exception);
        SetErrorInfo(0, nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SendToServer(data, size);
    DecodeAsReplies(data, size);
    return 0;
}
