// calvex-transform: hands files to the main program's automation server as
// the context-menu extension does: creates "PDFCalvex3.CalvexIntegration.1"
// as a local server, calls Transform with the paths and the destination
// ("MSWord", "MSExcel", "Acrobat") by name and releases the object; the
// server then converts the files on its own.
//
//   calvex-transform <destination> <file>...
//
// Exit codes: 0 when the call was taken, 1 when it failed, 2 for a bad command line.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Com/Com.h"
#include "Win/Unicode.h"

namespace {

int Fail(const char* step, HRESULT hr) {
    std::fprintf(stderr, "calvex-transform: %s failed: 0x%08X\n", step, static_cast<unsigned>(hr));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: calvex-transform <MSWord|MSExcel|Acrobat> <file>...\n");
        return 2;
    }
    CoInitialize(nullptr);
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(u"PDFCalvex3.CalvexIntegration.1", &clsid);
    if (FAILED(hr)) {
        return Fail("finding the registered server (run Calvex -Install first)", hr);
    }
    IDispatch* integration = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&integration));
    if (FAILED(hr)) {
        return Fail("starting the server", hr);
    }
    std::u16string name = u"Transform";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    hr = integration->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (SUCCEEDED(hr)) {
        std::vector<std::u16string> paths;
        for (int i = 2; i < argc; i++) {
            std::error_code ignored;
            const std::filesystem::path absolute = std::filesystem::absolute(argv[i], ignored);
            paths.push_back(Win::Utf8ToUtf16(absolute.string()));
        }
        VARIANT arguments[2];
        // Arguments go last first.
        arguments[1].vt = VT_ARRAY | VT_BSTR;
        arguments[1].parray = Com::MakeBStrArray(paths.data(), paths.size());
        arguments[0] = Com::MakeVariantBStr(Win::Utf8ToUtf16(argv[1]));
        DISPPARAMS parameters{arguments, nullptr, 2, 0};
        EXCEPINFO exception{};
        hr = integration->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &parameters, nullptr, &exception, nullptr);
        VariantClear(&arguments[0]);
        VariantClear(&arguments[1]);
    }
    integration->Release();
    CoUninitialize();
    return FAILED(hr) ? Fail("Transform", hr) : 0;
}
