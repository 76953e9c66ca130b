// calvex-waiting-printer OUTPUT: a program whose printer "PDF Calvex 3.0"
// waits for a job, as the print processor's printer holder does while
// another program prints: the printer saves to OUTPUT, and every event it
// raises is printed as a line ("Start", "Spooled", "Saved FILE", "Completed
// CODE", "Failed TEXT"). "waiting" is printed once the printer waits. Ends
// after Completed (0 when the file was saved) or after the wait limit (2).
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "Com/BStr.h"
#include "Com/Variant.h"
#include "Printer/VirtualPrinter.h"
#include "Win/CodePages.h"

namespace {

// How long the printer waits for the test's job.
constexpr auto waitLimit = std::chrono::seconds(120);
constexpr auto deliveryPause = std::chrono::milliseconds(20);

std::string TextOf(const Com::CVariant& value) {
    return value.vt == VT_BSTR ? Win::Utf16ToUtf8(Com::BStrToString(value.bstrVal)) : std::string();
}

class CEventPrinter : public Printer::IPrinterEvents {
public:
    HRESULT Invoke(DISPID event, const std::vector<Com::CVariant>& arguments) override {
        switch (event) {
        case Printer::EventStart:
            std::printf("Start\n");
            break;
        case Printer::EventSpooled:
            std::printf("Spooled\n");
            break;
        case Printer::EventSaved:
            saved = true;
            std::printf("Saved %s\n", arguments.empty() ? "" : TextOf(arguments[0]).c_str());
            break;
        case Printer::EventFailed:
            std::printf("Failed %s\n", arguments.empty() ? "" : TextOf(arguments[0]).c_str());
            break;
        case Printer::EventCompleted:
            completed = true;
            std::printf("Completed %lu\n", arguments.size() < 2 ? 0UL : static_cast<unsigned long>(arguments[1].ulVal));
            break;
        default:
            std::printf("Event %ld\n", static_cast<long>(event));
        }
        std::fflush(stdout);
        return S_OK;
    }
    bool saved = false;
    bool completed = false;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: calvex-waiting-printer OUTPUT\n");
        return 2;
    }
    std::shared_ptr<Printer::IPrinterControl> control;
    std::shared_ptr<Printer::IVirtualPrinter> printer;
    if (FAILED(Printer::CreatePrinterControl(Printer::ControlProgId, control)) ||
        FAILED(control->Printer(u"", Printer::PdfPrinterName, u"", u"", printer))) {
        std::fprintf(stderr, "no printer\n");
        return 2;
    }
    Com::CVariant file(Com::MakeVariantBStr(Win::Utf8ToUtf16(argv[1])));
    CEventPrinter events;
    DWORD cookie = 0;
    if (FAILED(printer->ResetOptions()) || FAILED(printer->SetOption(u"Save.File", file)) ||
        FAILED(printer->ApplyOptions(0)) || FAILED(printer->Advise(&events, &cookie))) {
        std::fprintf(stderr, "the printer cannot be set up\n");
        return 2;
    }
    std::printf("waiting\n");
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + waitLimit;
    while (!events.completed && std::chrono::steady_clock::now() < end) {
        if (!printer->DeliverEvents()) {
            std::this_thread::sleep_for(deliveryPause);
        }
    }
    printer->Unadvise(cookie);
    return events.completed ? (events.saved ? 0 : 1) : 2;
}
