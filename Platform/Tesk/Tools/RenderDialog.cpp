// render-dialog: draws one dialog of a resource module as the window library
// makes it, offscreen, into a PNG picture, so that a person can look at a
// dialog of any language at the desktop's font or at a larger one.
//
//     render-dialog <resource module> <dialog name> <picture.png> [--font-scale <factor>]
//
// The module is a path, or a module name looked up in the program folder
// ("Res.Calvex2"). A pane (a child template) is drawn in a bare host window.
// The picture is written beside its final name and renamed into place.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "Tesk/App.h"
#include "Tesk/Dialog.h"
#include "Tesk/DialogTemplate.h"
#include "Tesk/MessageLoop.h"
#include "Tesk/QtAccess.h"
#include "Win/ModuleFiles.h"

namespace {

using TGetTemplateSet = const Tesk::CTemplateSet* (*)();

// Factors beyond these make no dialog a person would read.
constexpr double minFontScale = 0.5;
constexpr double maxFontScale = 4.0;

int Fail(const std::string& text) {
    std::fprintf(stderr, "render-dialog: %s\n", text.c_str());
    return 1;
}

std::string ModulePath(const std::string& module) {
    if (module.find('/') != std::string::npos) {
        return module;
    }
    return Win::GetProgramFolder() + "/" + Win::ModuleFileName(module);
}

bool ParseScale(const char* text, double& scale) {
    char* end = nullptr;
    scale = std::strtod(text, &end);
    return end != text && *end == 0 && scale >= minFontScale && scale <= maxFontScale;
}

// Writes the picture under a temporary name in the target folder, then
// renames it, so that a failed write leaves any earlier picture as it was.
bool SavePicture(const QImage& picture, const std::filesystem::path& file, std::string& error) {
    const std::filesystem::path temporary = file.string() + ".part";
    if (!picture.save(QString::fromStdString(temporary.string()), "PNG")) {
        error = "cannot write " + temporary.string();
        std::filesystem::remove(temporary);
        return false;
    }
    std::error_code code;
    std::filesystem::rename(temporary, file, code);
    if (code) {
        error = "cannot rename " + temporary.string() + " to " + file.string() + ": " + code.message();
        std::filesystem::remove(temporary);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    double scale = 1.0;
    if (argc == 6 && std::string(argv[4]) == "--font-scale") {
        if (!ParseScale(argv[5], scale)) {
            return Fail(std::string("the font scale must be a number from 0.5 to 4: ") + argv[5]);
        }
    } else if (argc != 4) {
        return Fail("usage: render-dialog <resource module> <dialog name> <picture.png> [--font-scale <factor>]");
    }
    const std::string path = ModulePath(argv[1]);
    const std::u16string name = QString::fromUtf8(argv[2]).toStdU16String();
    const std::filesystem::path picture = argv[3];

    HMODULE module = Win::LoadLibraryPath(path);
    if (module == nullptr) {
        return Fail("cannot load " + path + ": " + Win::LastLoadErrorText());
    }
    auto getSet = reinterpret_cast<TGetTemplateSet>(Win::GetProcAddress(module, "OxGetTemplateSet"));
    if (getSet == nullptr || getSet() == nullptr) {
        return Fail(path + " carries no dialog templates");
    }
    const Tesk::CTemplateSet* set = getSet();
    Tesk::AddTemplateSet(set);
    Tesk::EnsureApplication();
    if (scale != 1.0) {
        QFont font = QApplication::font();
        font.setPointSizeF(font.pointSizeF() * scale);
        QApplication::setFont(font);
    }

    const Tesk::CDialogTemplate* dialogTemplate = Tesk::FindDialogTemplate(name);
    if (dialogTemplate == nullptr) {
        return Fail(path + " has no dialog " + argv[2]);
    }
    // A pane is shown in a bare window of the dialog's own size.
    const Tesk::CDialogTemplate hostTemplate = {u"Host",
                                                u"",
                                                dialogTemplate->FontName,
                                                dialogTemplate->FontPointSize,
                                                0,
                                                0,
                                                dialogTemplate->Width,
                                                dialogTemplate->Height,
                                                WS_POPUP,
                                                0,
                                                nullptr,
                                                0};
    Tesk::CDialog host(hostTemplate);
    const bool pane = (dialogTemplate->Style & WS_CHILD) != 0;
    if (pane && !host.Create(nullptr)) {
        return Fail("cannot make the host window of the pane");
    }
    Tesk::CDialog dialog(*dialogTemplate);
    if (!dialog.Create(pane ? host.GetSafeHwnd() : nullptr)) {
        return Fail(std::string("cannot make the dialog ") + argv[2]);
    }
    if (pane) {
        host.ShowWindow(SW_SHOW);
    }
    dialog.ShowWindow(SW_SHOW);
    Tesk::PumpMessages();
    QWidget* window = Tesk::GetWidget(pane ? host.GetSafeHwnd() : dialog.GetSafeHwnd());
    std::string error;
    if (window == nullptr || !SavePicture(window->grab().toImage(), picture, error)) {
        return Fail(error.empty() ? "cannot draw the dialog" : error);
    }
    std::printf("%s\n", picture.string().c_str());
    dialog.DestroyWindow();
    host.DestroyWindow();
    Tesk::PumpMessages();
    Tesk::RemoveTemplateSet(set);
    return 0;
}
