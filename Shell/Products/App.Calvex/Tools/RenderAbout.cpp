// render-about: draws the program's About dialog as it shows it (product
// name, build and part number filled in), offscreen, into a PNG picture.
//
//     render-about <picture.png>
//
// The picture is written beside its final name and renamed into place.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "Runs/Application/HelpSupport.h"
#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "OxObj/ResourceInfo.h"
#include "Base/Application/StartupMessages.h"
#include "Tools/ToolRun.h"
#include "Tesk/App.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/QtAccess.h"
#include "Win/ModuleFiles.h"

// Qt after the library's headers: its keyword macros would change their code.
#include <QImage>
#include <QString>
#include <QWidget>

OXOBJ_MODULE(nullptr, nullptr)

namespace {

int Fail(const std::string& text) {
    std::fprintf(stderr, "render-about: %s\n", text.c_str());
    return 1;
}

int Render(const std::filesystem::path& picture) {
    for (const char* name : {"Res.Shared.Calvex", "Res.Calvex0"}) {
        OxObj::AddResourceModule(
                OxObj::CUnicodeString::FromUtf8(Win::GetProgramFolder() + "/" + Win::ModuleFileName(name)));
    }
    Tesk::EnsureApplication();
    CAboutDialog dialog;
    if (!dialog.Create(nullptr)) {
        return Fail("cannot make the About dialog");
    }
    dialog.ShowWindow(SW_SHOW);
    Tesk::PumpMessages();
    QWidget* window = Tesk::GetWidget(dialog.GetSafeHwnd());
    if (window == nullptr) {
        return Fail("cannot draw the About dialog");
    }
    const std::filesystem::path temporary = picture.string() + ".part";
    if (!window->grab().toImage().save(QString::fromStdString(temporary.string()), "PNG")) {
        std::filesystem::remove(temporary);
        return Fail("cannot write " + temporary.string());
    }
    std::error_code code;
    std::filesystem::rename(temporary, picture, code);
    if (code) {
        std::filesystem::remove(temporary);
        return Fail("cannot rename " + temporary.string() + ": " + code.message());
    }
    std::printf("%s\n", picture.string().c_str());
    dialog.DestroyWindow();
    Tesk::PumpMessages();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return Fail("usage: render-about <picture.png>");
    }
    return RunWithLibrary([&] { return Render(argv[1]); });
}
