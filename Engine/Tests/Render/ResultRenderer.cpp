/*
 * Renders a document by running programs in a chain: soffice makes a PDF unless the document is
 * one, pdfinfo counts its pages and pdftoppm draws them. Each step needs the PDF settled before
 * it, so the first failure fills Error and ends the render. Run starts each program and returns
 * its output and exit code; the steps share nothing but the files in the output folder.
 */
#include "ResultRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace EngineTesting {

// Tries the PATH folders in order, skipping empty entries. With PATH unset there is no folder to
// try and the answer is false.
bool CResultRenderer::HasProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

namespace {

bool IsPdf(const std::string& document) {
    std::string extension = std::filesystem::path(document).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    return extension == ".pdf";
}

} // namespace

std::string CResultRenderer::Run(const std::vector<std::string>& arguments, int& status) {
    // Stays -1 on the early returns, so a caller that tests for 0 sees them as failures.
    status = -1;
    int output[2];
    if (arguments.empty() || pipe(output) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these out in order: the pipe must become its standard output before the
    // pipe's own descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a writing end, read never reports the end of the output and the loop
    // below would hang.
    close(output[1]);
    std::string text;
    if (spawned == 0) {
        char buffer[4096];
        ssize_t got;
        while ((got = read(output[0], buffer, sizeof(buffer))) > 0) {
            text.append(buffer, static_cast<size_t>(got));
        }
    }
    close(output[0]);
    if (spawned != 0) {
        return {};
    }
    int raw = 0;
    // Waiting comes after the output is drained: a child blocked on a full pipe would never exit.
    // A child killed by a signal leaves -1.
    waitpid(child, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return text;
}

bool CResultRenderer::CanRender(const std::string& document) {
    return HasProgram("pdftoppm") && HasProgram("pdfinfo") && (IsPdf(document) || HasProgram("soffice"));
}

CRenderedResult CResultRenderer::Render(const std::string& document, const std::string& folder, int resolution) {
    CRenderedResult result;
    if (!CanRender(document)) {
        result.Error = "soffice, pdfinfo or pdftoppm is not installed";
        return result;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The profile is passed as a file URL, which needs an absolute path.
    const std::filesystem::path out = std::filesystem::absolute(folder);
    int status = 0;
    if (IsPdf(document)) {
        result.Pdf = document;
    } else {
        // A profile of its own: a LibreOffice already running for the user
        // would otherwise take the conversion over and ignore the arguments.
        const std::string profile = "file://" + (out / "profile").string();
        Run({"soffice", "-env:UserInstallation=" + profile, "--headless", "--norestore", "--convert-to", "pdf",
             "--outdir", out.string(), document},
            status);
        result.Pdf = (out / std::filesystem::path(document).stem()).string() + ".pdf";
        // An exit code of 0 alone does not prove that a PDF was written.
        if (status != 0 || !std::filesystem::exists(result.Pdf)) {
            result.Error = "LibreOffice did not convert " + document;
            return result;
        }
    }
    const std::string info = Run({"pdfinfo", result.Pdf}, status);
    std::smatch pages;
    if (status != 0 || !std::regex_search(info, pages, std::regex("Pages:\\s+([0-9]+)"))) {
        result.Error = "pdfinfo cannot read " + result.Pdf;
        return result;
    }
    result.PageCount = std::stoi(pages[1].str());
    const std::string prefix = (out / std::filesystem::path(document).stem()).string() + "-page";
    Run({"pdftoppm", "-r", std::to_string(resolution), "-png", result.Pdf, prefix}, status);
    if (status != 0) {
        result.Error = "pdftoppm cannot draw " + result.Pdf;
        return result;
    }
    // pdftoppm numbers the pages with as many digits as the last one needs.
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        const std::string name = entry.path().string();
        if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".png") {
            result.Pngs.push_back(name);
        }
    }
    // The folder is listed in no set order; with equal digit counts, text order is page order, so
    // -02 comes before -10.
    std::sort(result.Pngs.begin(), result.Pngs.end());
    return result;
}

} // namespace EngineTesting
