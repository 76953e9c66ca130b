// calvex-create-standin RECORD: the test's stand-in for the main program's
// automation server, registered as its local server. Its Create(names,
// destination) writes one line into RECORD, "Create DESTINATION PATH
// DISPLAY", as the program would open its Create window for PATH on that
// display; it serves until no client has come for a while.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Com/Com.h"
#include "Com/DispatchImpl.h"
#include "StaticClassFactory.h"
#include "Win/CodePages.h"

namespace {

// The main program's integration class and interface, and Create's dispatch id.
constexpr CLSID integrationClass = {0xCB102396, 0x1553, 0x44aa, {0x8F, 0x59, 0x47, 0x46, 0xB1, 0x1B, 0xFA, 0x63}};
constexpr IID integrationInterface = {0x869DBFEC, 0xB087, 0x43A5, {0x88, 0x46, 0x07, 0x98, 0x85, 0x80, 0x65, 0x32}};
constexpr DISPID createMember = 6;
// Long beside the moment the job program takes to call once it connected.
constexpr int idleMs = 2000;

std::string record;

const Com::CDispatchMember integrationMembers[] = {{u"Create", createMember, DISPATCH_METHOD, 2, 2}};

class CIntegration final : public Com::CDispatchImpl {
public:
    CIntegration() : CDispatchImpl(integrationInterface, integrationMembers) {}

protected:
    HRESULT InvokeMember(DISPID, WORD, const std::vector<VARIANT*>& arguments, VARIANT*) override {
        const VARIANT& names = Value(arguments[0]);
        std::vector<std::u16string> paths;
        std::u16string destination;
        if (names.vt != (VT_ARRAY | VT_BSTR) || !Com::ReadBStrArray(names.parray, paths) || paths.size() != 1 ||
            FAILED(ArgumentText(arguments[1], destination))) {
            return E_INVALIDARG;
        }
        const char* display = std::getenv("DISPLAY");
        std::FILE* file = std::fopen(record.c_str(), "a");
        if (file == nullptr) {
            return E_FAIL;
        }
        std::fprintf(file, "Create %s %s %s\n", Win::Utf16ToUtf8(destination).c_str(),
                     Win::Utf16ToUtf8(paths[0]).c_str(), display != nullptr ? display : "(none)");
        return std::fclose(file) == 0 ? S_OK : E_FAIL;
    }
};

class CFactory final : public ComTest::CStaticClassFactory {
public:
    HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override {
        return CreateObject<CIntegration>(iid, object);
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: calvex-create-standin RECORD\n");
        return 2;
    }
    record = argv[1];
    CoInitialize(nullptr);
    static CFactory factory;
    DWORD cookie = 0;
    if (FAILED(CoRegisterClassObject(integrationClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie))) {
        return 3;
    }
    Com::ServeUntilIdle(idleMs);
    CoRevokeClassObject(cookie);
    CoUninitialize();
    return 0;
}
