#include "SourceRenderer.h"

#include <cairo.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "CairoPdfFile.h"
#include "OfflineWebPage.h"
#include "TextPages.h"
#include "ToolRunner.h"
#include "Win/ChildProcess.h"
#include "Win/Registry.h"
#include "Win/ReplacementFile.h"
#include "Win/SpecialFolders.h"
#include "Printer/VirtualPrinter.h"

namespace Printer::Detail {

namespace {

// The piece of a file copied at a time.
constexpr size_t copyBufferBytes = 1 << 16;
// The printer's settings key and its switch that lets a printed web page load
// remote resources (off when missing: a page prints from the local disk only).
constexpr const char16_t* printSettingsKey = u"Software\\Zentu\\PDFCalvex\\3.00\\Print";
constexpr const char16_t* allowRemoteResourcesValue = u"AllowRemoteResources";

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The office suite's user profile for the printer's conversions, in which
// no macro of a document runs. One is kept per user under the cache folder,
// so that a job does not pay the suite's first start each time; it is locked
// for the job, and a job running at the same time takes a fresh one in its
// work folder.
class COfficeProfile {
public:
    explicit COfficeProfile(const std::string& workFolder) {
        std::string cache;
        Win::GetSpecialFolderPath(CSIDL_INTERNET_CACHE, false, cache);
        const std::string kept = cache + "/calvex/printer-office-profile";
        std::error_code error;
        std::filesystem::create_directories(kept + "/user", error);
        if (!error && cache.rfind('/', 0) == 0) {
            lockDescriptor = open((kept + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (lockDescriptor >= 0 && flock(lockDescriptor, LOCK_EX | LOCK_NB) == 0) {
                path = kept;
            }
        }
        if (path.empty()) {
            path = workFolder + "/office-profile";
            std::filesystem::create_directories(path + "/user", error);
        }
        DisableMacros();
    }
    ~COfficeProfile() {
        if (lockDescriptor >= 0) {
            close(lockDescriptor); // releases the lock
        }
    }
    COfficeProfile(const COfficeProfile&) = delete;
    COfficeProfile& operator=(const COfficeProfile&) = delete;

    std::string Url() const { return Win::FileUrl(path); }

private:
    // Writes the settings that keep macros from running, unless the profile has them.
    void DisableMacros() const {
        const std::string settingsPath = path + "/user/registrymodifications.xcu";
        std::ifstream existing(settingsPath);
        const std::string settings((std::istreambuf_iterator<char>(existing)), std::istreambuf_iterator<char>());
        if (settings.find("DisableMacrosExecution") != std::string::npos) {
            return;
        }
        std::ofstream written(settingsPath, std::ios::trunc);
        written << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                   "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                   "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                   "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
                   "<prop oor:name=\"DisableMacrosExecution\" oor:op=\"fuse\"><value>true</value></prop></item>\n"
                   "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\">"
                   "<prop oor:name=\"MacroSecurityLevel\" oor:op=\"fuse\"><value>3</value></prop></item>\n"
                   "</oor:items>\n";
    }

    std::string path;
    int lockDescriptor = -1;
};

CRenderResult Failure(unsigned long code, const std::string& text) { return CRenderResult{code, text}; }

CRenderResult ToolFailure(TToolResult result, const std::string& tool, int limit) {
    switch (result) {
    case TR_TimeLimit:
        return Failure(JF_TimeLimit, tool + " did not finish within " + std::to_string(limit) + " seconds.");
    case TR_Stopped:
        return Failure(JF_Abandoned, "The job was abandoned.");
    default:
        return Failure(JF_ConversionFailed, tool + " could not convert the file.");
    }
}

const char* const officeExtensions[] = {".rtf", ".doc",  ".docx", ".odt", ".xls",  ".xlsx", ".ods",
                                        ".ppt", ".pptx", ".odp",  ".vsd", ".vsdx", ".odg"};
const char* const sheetExtensions[] = {".xls", ".xlsx", ".ods"};
const char* const slideExtensions[] = {".ppt", ".pptx", ".odp"};
const char* const drawingExtensions[] = {".vsd", ".vsdx", ".odg"};

template <size_t N>
bool IsOneOf(const std::string& extension, const char* const (&list)[N]) {
    return std::find(std::begin(list), std::end(list), extension) != std::end(list);
}

// The office suite's PDF export of the document's own module, which takes the export options.
std::string PdfExportFilter(const std::string& extension, bool web) {
    if (!web && IsOneOf(extension, sheetExtensions)) {
        return "calc_pdf_Export";
    }
    if (!web && IsOneOf(extension, slideExtensions)) {
        return "impress_pdf_Export";
    }
    if (!web && IsOneOf(extension, drawingExtensions)) {
        return "draw_pdf_Export";
    }
    return "writer_pdf_Export";
}

// Copies a file whole into place (the target lies on another file system
// than the work folder); the target stays as it was when the copy fails.
bool CopyWhole(const std::string& from, const std::string& to, std::string& failure) {
    std::ifstream in(from, std::ios::binary);
    Win::CReplacementFile out(to);
    std::vector<char> buffer(copyBufferBytes);
    while (in && out.Ready()) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (!out.Write(buffer.data(), static_cast<size_t>(in.gcount()))) {
            break;
        }
    }
    if (!in.eof()) {
        out.Fail(EIO); // the result could not be read to its end
    }
    if (!out.Commit()) {
        failure = out.ErrorText();
        return false;
    }
    return true;
}

bool RemoteResourcesAllowed() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, printSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LONG read =
            RegQueryValueExW(key, allowRemoteResourcesValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return read == ERROR_SUCCESS && type == REG_DWORD && size == sizeof(value) && value != 0;
}

// The command run without network access, in a network namespace of its own
// (only a loopback device, down), where the system lets a user make one; as
// it is elsewhere (containers refuse it), where the page's copy is what keeps it offline.
std::vector<std::string> WithoutNetwork(const std::vector<std::string>& arguments) {
    static const std::string unshare = [] {
        const std::atomic<bool> never{false};
        const std::string tool = FindTool("unshare");
        if (tool.empty() || RunTool({tool, "--net", "--map-current-user", "true"}, {}, 10, never) != TR_Done) {
            return std::string();
        }
        return tool;
    }();
    if (unshare.empty()) {
        return arguments;
    }
    std::vector<std::string> isolated = {unshare, "--net", "--map-current-user"};
    isolated.insert(isolated.end(), arguments.begin(), arguments.end());
    return isolated;
}

CRenderResult ConvertWithOffice(const CRenderRequest& request, bool web, const std::atomic<bool>& stop) {
    std::string office = FindTool("soffice");
    if (office.empty()) {
        office = FindTool("libreoffice");
    }
    if (office.empty()) {
        return Failure(JF_ToolMissing, "LibreOffice (soffice), which prints this kind of file, is not installed.");
    }
    const std::string extension = Lower(std::filesystem::path(request.Source).extension().string());
    std::string format = request.OfficeFormat;
    if (format.empty()) {
        // Pictures keep every pixel and are stored without loss: the
        // printer's own picture options decide how they are compressed. A
        // web page is opened as a text document: the web view's own PDF
        // export of a page opened without a window draws no text.
        format = "pdf:" + PdfExportFilter(extension, web) +
                 ":{\"UseLosslessCompression\":{\"type\":\"boolean\",\"value\":\"true\"},"
                 "\"ReduceImageResolution\":{\"type\":\"boolean\",\"value\":\"false\"}";
        if (request.PdfA) {
            format += ",\"SelectPdfVersion\":{\"type\":\"long\",\"value\":\"1\"}";
        }
        format += "}";
    }
    const std::string outFolder = request.WorkFolder + "/out";
    std::filesystem::create_directories(outFolder);
    const COfficeProfile profile(request.WorkFolder);
    std::vector<std::string> arguments = {office,
                                          "--headless",
                                          "--norestore",
                                          "--nologo",
                                          "--nolockcheck",
                                          "--nodefault",
                                          "-env:UserInstallation=" + profile.Url(),
                                          web ? "--infilter=HTML (StarWriter)" : "--nofirststartwizard",
                                          "--convert-to",
                                          format,
                                          "--outdir",
                                          outFolder,
                                          request.Source};
    if (web && !request.AllowRemote) {
        arguments = WithoutNetwork(arguments);
    }
    const TToolResult result = RunTool(arguments, {"HOME=" + request.WorkFolder}, request.TimeLimitSeconds, stop);
    if (result != TR_Done) {
        return ToolFailure(result, "LibreOffice", request.TimeLimitSeconds);
    }
    const std::string produced = outFolder + "/" + std::filesystem::path(request.Source).stem().string() + "." +
                                 format.substr(0, format.find(':'));
    std::error_code error;
    if (std::filesystem::file_size(produced, error) == 0 || error) {
        return Failure(JF_ConversionFailed, "LibreOffice wrote no " + format.substr(0, format.find(':')) + " file.");
    }
    std::filesystem::rename(produced, request.SpoolFile, error);
    std::string copyFailure;
    if (error && !CopyWhole(produced, request.SpoolFile, copyFailure)) {
        return Failure(JF_WriteFailed, "LibreOffice's result: " + copyFailure + ".");
    }
    return {};
}

// Prints a web page from a copy in the job's work folder that loads nothing
// remote and no local file outside the page's folder, unless the setting allows remote loads.
CRenderResult PrintWithBrowser(const CRenderRequest& original, const std::atomic<bool>& stop) {
    CRenderRequest request = original;
    request.AllowRemote = original.AllowRemote || RemoteResourcesAllowed();
    const std::string copyFolder = request.WorkFolder + "/web-page";
    std::error_code made;
    std::filesystem::create_directories(copyFolder, made);
    // The copy keeps the page's file name: the office suite names its result after it.
    request.Source = copyFolder + "/" + std::filesystem::path(original.Source).filename().string();
    std::string failure;
    if (made || !WriteOfflineWebPage(original.Source, request.Source, request.AllowRemote, failure)) {
        return Failure(JF_ConversionFailed,
                       failure.empty() ? "No copy of the web page can be made for printing." : failure);
    }
    std::string browser = FindTool("chromium");
    if (browser.empty()) {
        browser = FindTool("chromium-browser");
    }
    // The office suite's web import prints the page where no browser is installed, and for a
    // process run as root: the browser refuses to start there with its sandbox, and without it
    // would draw a page from outside with every right.
    if (browser.empty() || geteuid() == 0) {
        return ConvertWithOffice(request, true, stop);
    }
    std::vector<std::string> arguments = {browser,
                                          "--headless",
                                          "--disable-gpu",
                                          "--no-first-run",
                                          "--disable-extensions",
                                          "--user-data-dir=" + request.WorkFolder + "/browser-profile",
                                          "--no-pdf-header-footer",
                                          "--print-to-pdf=" + request.SpoolFile,
                                          Win::FileUrl(request.Source)};
    if (!request.AllowRemote) {
        arguments = WithoutNetwork(arguments);
    }
    const TToolResult result = RunTool(arguments, {"HOME=" + request.WorkFolder}, request.TimeLimitSeconds, stop);
    std::error_code error;
    if (result != TR_Done || !std::filesystem::exists(request.SpoolFile, error)) {
        return ToolFailure(result == TR_Done ? TR_Failed : result, "Chromium", request.TimeLimitSeconds);
    }
    return {};
}

} // namespace

CRenderResult ConvertDocument(const CRenderRequest& request, const std::atomic<bool>& stop) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(request.Source, error)) {
        return Failure(JF_UnsupportedSource, "The file " + request.Source + " cannot be read.");
    }
    return ConvertWithOffice(request, false, stop);
}

CRenderResult DrawTextFile(const std::string& source, const std::string& target, const std::atomic<bool>& stop) {
    std::ifstream file(source, std::ios::binary);
    if (!file) {
        return Failure(JF_UnsupportedSource, "The file " + source + " cannot be read.");
    }
    CCairoPdfFile pdf(target, pageWidth, pageHeight);
    const TTextPagesResult drawn =
            DrawTextPages(file, pdf.Context(), [&] { return pdf.Failure().empty() && !stop.load(); });
    if (drawn == TP_TooManyPages) {
        return Failure(JF_ConversionFailed, TooManyPagesText("The text file " + source));
    }
    if (stop.load()) {
        return Failure(JF_Abandoned, "The job was abandoned.");
    }
    if (drawn != TP_Drawn || !pdf.Finish()) {
        return Failure(JF_ConversionFailed, "The text file " + source + " cannot be printed: " + pdf.Failure() + ".");
    }
    return {};
}

CRenderResult DrawPngFile(const std::string& source, const std::string& target) {
    cairo_surface_t* picture = cairo_image_surface_create_from_png(source.c_str());
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        return Failure(JF_ConversionFailed, "The picture " + source + " cannot be printed.");
    }
    const double width = cairo_image_surface_get_width(picture);
    const double height = cairo_image_surface_get_height(picture);
    CCairoPdfFile pdf(target, pageWidth, pageHeight);
    cairo_t* context = pdf.Context();
    const double scale = std::min({1.0, (pageWidth - 2 * pageMargin) / width, (pageHeight - 2 * pageMargin) / height});
    cairo_translate(context, (pageWidth - width * scale) / 2, pageMargin);
    cairo_scale(context, scale, scale);
    cairo_set_source_surface(context, picture, 0, 0);
    cairo_paint(context);
    cairo_show_page(context);
    cairo_surface_destroy(picture);
    if (!pdf.Finish()) {
        return Failure(JF_ConversionFailed, "The picture " + source + " cannot be printed: " + pdf.Failure() + ".");
    }
    return {};
}

CRenderResult RenderSource(const CRenderRequest& request, const std::atomic<bool>& stop) {
    const std::string extension = Lower(std::filesystem::path(request.Source).extension().string());
    std::error_code error;
    if (!std::filesystem::is_regular_file(request.Source, error)) {
        return Failure(JF_UnsupportedSource, "The file " + request.Source + " cannot be read.");
    }
    if (extension == ".pdf") {
        std::filesystem::copy_file(request.Source, request.SpoolFile, error);
        return error ? Failure(JF_ConversionFailed, "The file " + request.Source + " cannot be read.")
                     : CRenderResult{};
    }
    if (extension == ".txt" || extension == ".text" || extension == ".log") {
        return DrawTextFile(request.Source, request.SpoolFile, stop);
    }
    if (extension == ".png") {
        return DrawPngFile(request.Source, request.SpoolFile);
    }
    if (extension == ".htm" || extension == ".html") {
        return PrintWithBrowser(request, stop);
    }
    if (IsOneOf(extension, officeExtensions)) {
        return ConvertWithOffice(request, false, stop);
    }
    return Failure(JF_UnsupportedSource, "Files of the type \"" + extension + "\" cannot be printed.");
}

} // namespace Printer::Detail
