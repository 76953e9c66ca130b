// calvex-office: opens a document in its office program of this system (which
// loads the COM add-ins the registry lists for it), lists the program's own
// toolbars and their buttons, and on request moves a toolbar or clicks a
// button, as a user of the program would. While another program holds
// objects the clicks handed to it, it stays open and serves their calls.
// A click whose add-in showed an error box ends the program with 1.
//
//   calvex-office DOCUMENT [--move TOOLBAR LEFT TOP] [--cursor POSITION]
//                 [--envelope] [--mail-item MESSAGE]
//                 [--click TAG-OR-CAPTION]... [--faces FOLDER] [--text]
//
// The listing shows each button's face (its size); --faces writes the faces
// into the folder as TAG.pam pictures.
// --envelope shows the word processor's e-mail envelope over its document;
// --mail-item opens the message of a message file in the word processor as
// the e-mail it edits in the mail program's window.
// --cursor puts the word processor's cursor before the character at that
// position (0 is the start of the document); --text prints the document's
// text once everything else is done, a line per paragraph.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <cstdlib>

#include <chrono>
#include <thread>

#include "Com/Com.h"
#include "Office/OfficeHost.h"
#include "Tesk/MessageLoop.h"
#include "Win/ConsoleBox.h"
#include "Win/CodePages.h"

namespace {

void PrintToolbars(IDispatch* application) {
    for (const Office::CToolbar& toolbar : Office::ListToolbars(application)) {
        std::printf("toolbar \"%s\" %s position %ld at %ld, %ld\n", Win::Utf16ToUtf8(toolbar.Name).c_str(),
                    toolbar.Visible ? "shown" : "hidden", static_cast<long>(toolbar.Position),
                    static_cast<long>(toolbar.Left), static_cast<long>(toolbar.Top));
        for (const Office::CToolbarButton& button : toolbar.Buttons) {
            std::printf("  button %s \"%s\" (%s)", Win::Utf16ToUtf8(button.Tag).c_str(),
                        Win::Utf16ToUtf8(button.Caption).c_str(), Win::Utf16ToUtf8(button.Tooltip).c_str());
            if (!button.Face.Pixels.empty()) {
                std::printf(" face %ldx%ld", static_cast<long>(button.Face.Width),
                            static_cast<long>(button.Face.Height));
            } else if (button.HasFace) {
                std::printf(" face pasted");
            }
            std::printf("\n");
        }
    }
}

// Writes every button's face into the folder as TAG.pam (a Netpbm picture
// with alpha); false when one cannot be written.
bool WriteFaces(IDispatch* application, const std::string& folder) {
    for (const Office::CToolbar& toolbar : Office::ListToolbars(application)) {
        for (const Office::CToolbarButton& button : toolbar.Buttons) {
            const Office::CButtonFace& face = button.Face;
            if (face.Pixels.empty()) {
                continue;
            }
            const std::string path = folder + "/" + Win::Utf16ToUtf8(button.Tag) + ".pam";
            std::FILE* file = std::fopen(path.c_str(), "wb");
            if (file == nullptr) {
                std::fprintf(stderr, "calvex-office: %s cannot be written\n", path.c_str());
                return false;
            }
            std::fprintf(file, "P7\nWIDTH %ld\nHEIGHT %ld\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                         static_cast<long>(face.Width), static_cast<long>(face.Height));
            for (const std::uint32_t argb : face.Pixels) {
                const unsigned char pixel[4] = {static_cast<unsigned char>(argb >> 16),
                                                static_cast<unsigned char>(argb >> 8), static_cast<unsigned char>(argb),
                                                static_cast<unsigned char>(argb >> 24)};
                std::fwrite(pixel, 1, sizeof(pixel), file);
            }
            if (std::fclose(file) != 0) {
                std::fprintf(stderr, "calvex-office: %s cannot be written\n", path.c_str());
                return false;
            }
            std::printf("face %s\n", path.c_str());
        }
    }
    return true;
}

// How long the add-ins get to follow what the program shows (they look 100 ms
// after each change, and again after a failed attempt).
constexpr std::chrono::milliseconds settleTime(400);

// Runs the program's loop for a moment, so that the add-ins' timers fire.
void Settle() {
    const auto end = std::chrono::steady_clock::now() + settleTime;
    while (std::chrono::steady_clock::now() < end) {
        Tesk::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int Usage() {
    std::fprintf(stderr, "usage: calvex-office DOCUMENT [--move TOOLBAR LEFT TOP] [--cursor POSITION]\n"
                         "                     [--envelope] [--mail-item MESSAGE]\n"
                         "                     [--click TAG-OR-CAPTION]... [--faces FOLDER] [--text]\n");
    return 2;
}

// The document's text, a line per paragraph; false when it has none to give.
bool PrintText(IDispatch* document) {
    Com::CVariant content;
    Com::CVariant text;
    if (FAILED(Com::InvokeByName(document, u"Content", DISPATCH_PROPERTYGET, {}, &content)) ||
        content.vt != VT_DISPATCH ||
        FAILED(Com::InvokeByName(content.pdispVal, u"Text", DISPATCH_PROPERTYGET, {}, &text)) || text.vt != VT_BSTR) {
        return false;
    }
    std::u16string lines = Com::BStrToString(text.bstrVal);
    for (char16_t& c : lines) {
        if (c == u'\r') {
            c = u'\n';
        }
    }
    std::fputs(Win::Utf16ToUtf8(lines).c_str(), stdout);
    std::fflush(stdout);
    return true;
}

// Puts the cursor of the word processor's active document at the position.
bool PutCursor(IDispatch* application, LONG position) {
    Com::CVariant selection;
    if (FAILED(Com::InvokeByName(application, u"Selection", DISPATCH_PROPERTYGET, {}, &selection)) ||
        selection.vt != VT_DISPATCH || selection.pdispVal == nullptr) {
        return false;
    }
    Com::CVariant at(Com::MakeVariantI4(position));
    return SUCCEEDED(Com::InvokeByName(selection.pdispVal, u"SetRange", DISPATCH_METHOD, {at, at}, nullptr));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') {
        return Usage();
    }
    CoInitialize(nullptr);
    int status = 0;
    {
        Office::COfficeHost host;
        Com::CComPtr<IDispatch> document;
        const HRESULT hr = host.OpenDocument(Win::Utf8ToUtf16(argv[1]), document);
        if (FAILED(hr)) {
            std::fprintf(stderr, "calvex-office: %s\n", Win::Utf16ToUtf8(Com::TakeErrorDescription()).c_str());
            CoUninitialize();
            return 1;
        }
        Com::CComPtr<IDispatch> application = host.Application(Office::ProgramOfFile(Win::Utf8ToUtf16(argv[1])));
        Settle();
        PrintToolbars(application);
        bool printText = false;
        for (int i = 2; i < argc && status == 0; i++) {
            if (std::strcmp(argv[i], "--click") == 0 && i + 1 < argc) {
                const std::string button = argv[++i];
                // The add-in tells its user of a failure in an error box,
                // also when the click itself went through.
                const unsigned long failuresBefore = Win::StopBoxesShown();
                if (!Office::ClickButton(application, Win::Utf8ToUtf16(button))) {
                    std::fprintf(stderr, "calvex-office: no button \"%s\"\n", button.c_str());
                    status = 1;
                } else if (Win::StopBoxesShown() != failuresBefore) {
                    std::printf("clicked %s\n", button.c_str());
                    std::fprintf(stderr, "calvex-office: the button \"%s\" reported a failure\n", button.c_str());
                    status = 1;
                } else {
                    std::printf("clicked %s\n", button.c_str());
                }
            } else if (std::strcmp(argv[i], "--cursor") == 0 && i + 1 < argc) {
                char* end = nullptr;
                const long position = std::strtol(argv[++i], &end, 10);
                if (end == argv[i] || *end != 0 || position < 0 || !PutCursor(application, position)) {
                    std::fprintf(stderr, "calvex-office: the cursor cannot be put at \"%s\"\n", argv[i]);
                    status = 1;
                }
            } else if (std::strcmp(argv[i], "--faces") == 0 && i + 1 < argc) {
                if (!WriteFaces(application, argv[++i])) {
                    status = 1;
                }
            } else if (std::strcmp(argv[i], "--envelope") == 0) {
                host.ShowEnvelope(true);
                Settle();
            } else if (std::strcmp(argv[i], "--mail-item") == 0 && i + 1 < argc) {
                Com::CComPtr<IDispatch> edited;
                if (FAILED(host.OpenMailItem(Win::Utf8ToUtf16(argv[++i]), edited))) {
                    std::fprintf(stderr, "calvex-office: %s\n", Win::Utf16ToUtf8(Com::TakeErrorDescription()).c_str());
                    status = 1;
                    break;
                }
                application = host.Application(Office::OP_WordProcessor);
                Settle();
            } else if (std::strcmp(argv[i], "--text") == 0) {
                printText = true;
            } else if (std::strcmp(argv[i], "--move") == 0 && i + 3 < argc) {
                Com::CVariant bars;
                Com::InvokeByName(application, u"CommandBars", DISPATCH_PROPERTYGET, {}, &bars);
                Com::CVariant bar;
                Com::CVariant name(Com::MakeVariantBStr(Win::Utf8ToUtf16(argv[i + 1])));
                if (bars.vt != VT_DISPATCH ||
                    FAILED(Com::InvokeByName(bars.pdispVal, u"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {name},
                                             &bar))) {
                    std::fprintf(stderr, "calvex-office: no toolbar \"%s\"\n", argv[i + 1]);
                    status = 1;
                    break;
                }
                const struct {
                    const char16_t* name;
                    LONG value;
                } moves[] = {{u"Position", 4}, {u"Left", std::atoi(argv[i + 2])}, {u"Top", std::atoi(argv[i + 3])}};
                for (const auto& move : moves) {
                    Com::CVariant value(Com::MakeVariantI4(move.value));
                    Com::InvokeByName(bar.pdispVal, move.name, DISPATCH_PROPERTYPUT, {value}, nullptr);
                }
                i += 3;
            } else {
                status = Usage();
            }
        }
        if (argc > 2) {
            PrintToolbars(application);
        }
        // A button may have handed this program's objects (a message's
        // attachments, a document) to the main program in another process:
        // the office program stays open and answers its calls until it lets
        // them go or ends.
        if (Com::HasObjectsHeldElsewhere()) {
            std::printf("serving the objects another program holds\n");
            std::fflush(stdout);
            Com::ServeUntil([] { return Com::HasObjectsHeldElsewhere(); }, -1);
        }
        if (printText && !PrintText(document)) {
            std::fprintf(stderr, "calvex-office: the document has no text to show\n");
            status = status == 0 ? 1 : status;
        }
    }
    CoUninitialize();
    return status;
}
