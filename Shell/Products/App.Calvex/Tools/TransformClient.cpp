// calvex-transform: hands files to the main program's automation server as
// the context-menu extension does: creates "PDFCalvex3.CalvexIntegration.1"
// as a local server, calls Transform with the paths and the destination
// ("MSWord", "MSExcel", "Acrobat") by name and releases the object. The call
// returns when the server has carried the conversion out; a file it left out
// (protected, missing, failed) fails the call with the reason, which goes to
// standard error.
//
//   calvex-transform <destination> <file>...
//
// Exit codes: 0 when every result was written, 1 when the call failed, 2 for
// a bad command line.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Com/Com.h"
#include "Win/CodePages.h"

namespace {

// The failure's text: the error information the failed call left, then the
// code.
int Fail(const char* step, HRESULT hr, const EXCEPINFO* exception = nullptr) {
    std::u16string text;
    if (exception != nullptr && exception->bstrDescription != nullptr) {
        text = exception->bstrDescription;
    } else {
        IErrorInfo* info = nullptr;
        if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
            BSTR description = nullptr;
            if (SUCCEEDED(info->GetDescription(&description)) && description != nullptr) {
                text = description;
                SysFreeString(description);
            }
            info->Release();
        }
    }
    const std::string shown = text.empty() ? std::string() : Win::Utf16ToUtf8(text) + " ";
    std::fprintf(stderr, "calvex-transform: %s failed: %s(0x%08X)\n", step, shown.c_str(), static_cast<unsigned>(hr));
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
        if (FAILED(hr)) {
            Fail("Transform", hr, &exception);
        }
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    } else {
        Fail("finding Transform on the server", hr);
    }
    integration->Release();
    CoUninitialize();
    return FAILED(hr) ? 1 : 0;
}
