// calvex-print-job: a job of the printer queue "PDF-Calvex-3.0", run by the
// queue's backend as the job's user with the job's PDF file on its standard
// input. In this order:
//   1. a printer of a running program of the user that waits for a job (as
//      the print processor waits while another program prints) takes it and
//      raises its events there;
//   2. else, on the user's desktop session (the display the program's
//      windows noted), the program's automation server (started when none
//      runs) opens its Create window with the printed document, kept in the
//      user's private folder "calvex-printed";
//   3. else the job is saved into the user's documents folder.
// Exit code 0 when one of them took the job, 1 otherwise.
//
//   calvex-print-job TITLE < JOB.pdf
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include "Com/Com.h"
#include "JobFiles.h"
#include "Printer/PrintQueue.h"
#include "Win/CodePages.h"
#include "Win/PrivateFolder.h"
#include "Win/SessionDisplay.h"

namespace fs = std::filesystem;

namespace {

constexpr int jobTaken = 0;
constexpr int jobFailed = 1;

// Hands the document to the program's Create window; false when the
// program cannot be reached.
bool OpenCreateWindow(const fs::path& document) {
    CoInitialize(nullptr);
    CLSID clsid{};
    IDispatch* integration = nullptr;
    HRESULT hr = CLSIDFromProgID(u"PDFCalvex3.CalvexIntegration.1", &clsid);
    if (SUCCEEDED(hr)) {
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&integration));
    }
    if (SUCCEEDED(hr)) {
        const std::u16string path = Win::Utf8ToUtf16(document.string());
        VARIANT names;
        names.vt = VT_ARRAY | VT_BSTR;
        names.parray = Com::MakeBStrArray(&path, 1);
        VARIANT destination = Com::MakeVariantBStr(u"Create");
        hr = Com::InvokeByName(integration, u"Create", DISPATCH_METHOD, {names, destination}, nullptr);
        VariantClear(&names);
        VariantClear(&destination);
        integration->Release();
    }
    if (FAILED(hr)) {
        std::fprintf(stderr, "INFO: the program cannot be reached (0x%08x)\n", static_cast<unsigned>(hr));
    }
    CoUninitialize();
    return SUCCEEDED(hr);
}

// The Create window's road: the document kept privately, handed to the program.
bool HandToCreateWindow(const std::string& title, const std::string& pdf) {
    if (!Win::LoadSessionDisplay()) {
        std::fprintf(stderr, "INFO: no desktop session of the user is known\n");
        return false;
    }
    std::string error;
    const std::string folder = Win::PrivateFolder(Printer::PrintedJobsFolderName, 0, error);
    const fs::path kept = folder.empty() ? fs::path() : JobFiles::SaveJob(folder, title, pdf, nullptr, error);
    if (kept.empty()) {
        std::fprintf(stderr, "WARNING: %s\n", error.c_str());
        return false;
    }
    if (OpenCreateWindow(kept)) {
        std::fprintf(stderr, "INFO: the Create window opens %s\n", kept.c_str());
        return true;
    }
    std::error_code ignored;
    fs::remove(kept, ignored);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: calvex-print-job TITLE < JOB.pdf\n");
        return jobFailed;
    }
    const std::string title = argv[1];
    const std::string pdf =
            JobFiles::PdfOfJob(std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()));
    if (pdf.empty()) {
        std::fprintf(stderr, "ERROR: the job holds no PDF file\n");
        return jobFailed;
    }
    std::string failure;
    switch (Printer::HandToWaitingPrinter(title, pdf, failure)) {
    case Printer::QH_Taken:
        std::fprintf(stderr, "INFO: a waiting printer of the program took the job\n");
        return jobTaken;
    case Printer::QH_NoneWaiting:
        break;
    case Printer::QH_NotListening:
        if (!failure.empty()) {
            std::fprintf(stderr, "DEBUG: %s\n", failure.c_str());
        }
        break;
    }
    if (HandToCreateWindow(title, pdf)) {
        return jobTaken;
    }
    const fs::path folder = JobFiles::OutputFolder(getpwuid(getuid()));
    const fs::path saved = folder.empty() ? fs::path() : JobFiles::SaveJob(folder, title, pdf, nullptr, failure);
    if (saved.empty()) {
        std::fprintf(stderr, "ERROR: the job cannot be saved: %s\n", failure.c_str());
        return jobFailed;
    }
    std::fprintf(stderr, "INFO: saved %s\n", saved.c_str());
    return jobTaken;
}
