#include "SourceRenderer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ToolRunner.h"
#include "Win/ChildProcess.h"
#include "Win/SpecialFolders.h"
#include "Printer/VirtualPrinter.h"

namespace Printer::Detail {

namespace {

constexpr double pageWidth = 595.0; // A4 in points
constexpr double pageHeight = 842.0;
constexpr double margin = 56.0;
constexpr double fontSize = 10.0;
constexpr double lineHeight = 12.5;
constexpr int tabWidth = 8;

std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

void AppendUtf8(std::u32string::value_type c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The file's characters.
std::u32string DecodeText(const std::string& bytes) {
    std::u32string text;
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        const bool little = byte(0) == 0xFF;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            char32_t unit = little ? (byte(i) | byte(i + 1) << 8) : (byte(i) << 8 | byte(i + 1));
            if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
                const char32_t low = little ? (byte(i + 2) | byte(i + 3) << 8) : (byte(i + 2) << 8 | byte(i + 3));
                if (low >= 0xDC00 && low < 0xE000) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            text += unit;
        }
        return text;
    }
    size_t i = bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF ? 3 : 0;
    while (i < bytes.size()) {
        const unsigned char c = byte(i);
        const int trailing = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        bool valid = trailing >= 0 && i + trailing < bytes.size();
        char32_t value = trailing == 0 ? c : trailing == 1 ? (c & 0x1F) : trailing == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; valid && k <= trailing; k++) {
            valid = (byte(i + k) & 0xC0) == 0x80;
            value = value << 6 | (byte(i + k) & 0x3F);
        }
        if (valid) {
            text += value;
            i += trailing + 1;
        } else {
            text += static_cast<char32_t>(c); // Latin-1
            i++;
        }
    }
    return text;
}

// The lines of each page, wrapped at the given number of characters.
std::vector<std::vector<std::string>> LayOut(const std::u32string& text, size_t columns, size_t rows) {
    std::vector<std::vector<std::string>> pages(1);
    std::string line;
    size_t width = 0;
    const auto endLine = [&] {
        if (pages.back().size() >= rows) {
            pages.emplace_back();
        }
        pages.back().push_back(line);
        line.clear();
        width = 0;
    };
    for (size_t i = 0; i < text.size(); i++) {
        const char32_t c = text[i];
        if (c == U'\r') {
            if (i + 1 < text.size() && text[i + 1] == U'\n') {
                continue;
            }
            endLine();
        } else if (c == U'\n') {
            endLine();
        } else if (c == U'\f') {
            if (!line.empty()) {
                endLine();
            }
            pages.emplace_back();
        } else if (c == U'\t') {
            do {
                line += ' ';
                width++;
            } while (width % tabWidth != 0 && width < columns);
        } else {
            if (width >= columns) {
                endLine();
            }
            AppendUtf8(c < 0x20 || c == 0x7F ? U' ' : c, line);
            width++;
        }
    }
    if (!line.empty()) {
        endLine();
    }
    return pages;
}

bool Finished(cairo_surface_t* surface, cairo_t* context) {
    cairo_destroy(context);
    cairo_surface_finish(surface);
    const bool done = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return done;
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
    const std::vector<std::string> arguments = {office,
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
    const TToolResult result = RunTool(arguments, {"HOME=" + request.WorkFolder}, request.TimeLimitSeconds, stop);
    if (result != TR_Done) {
        return ToolFailure(result, "LibreOffice", request.TimeLimitSeconds);
    }
    const std::string produced = outFolder + "/" + std::filesystem::path(request.Source).stem().string() + "." +
                                 format.substr(0, format.find(':'));
    std::error_code error;
    std::filesystem::rename(produced, request.SpoolFile, error);
    if (error && std::filesystem::exists(produced)) {
        // The target lies on another file system than the work folder.
        error.clear();
        std::filesystem::copy_file(produced, request.SpoolFile, std::filesystem::copy_options::overwrite_existing,
                                   error);
    }
    if (error) {
        return Failure(JF_ConversionFailed, "LibreOffice wrote no " + format.substr(0, format.find(':')) + " file.");
    }
    return {};
}

CRenderResult PrintWithBrowser(const CRenderRequest& request, const std::atomic<bool>& stop) {
    std::string browser = FindTool("chromium");
    if (browser.empty()) {
        browser = FindTool("chromium-browser");
    }
    if (browser.empty()) {
        // The office suite's web import prints the page where no browser is installed.
        return ConvertWithOffice(request, true, stop);
    }
    const std::vector<std::string> arguments = {browser,
                                                "--headless",
                                                "--disable-gpu",
                                                "--no-first-run",
                                                "--disable-extensions",
                                                "--user-data-dir=" + request.WorkFolder + "/browser-profile",
                                                "--no-pdf-header-footer",
                                                "--print-to-pdf=" + request.SpoolFile,
                                                Win::FileUrl(request.Source)};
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

bool DrawTextFile(const std::string& source, const std::string& target) {
    std::ifstream file(source, std::ios::binary);
    if (!file) {
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    cairo_surface_t* surface = cairo_pdf_surface_create(target.c_str(), pageWidth, pageHeight);
    cairo_t* context = cairo_create(surface);
    cairo_select_font_face(context, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(context, fontSize);
    cairo_text_extents_t extents{};
    cairo_text_extents(context, "M", &extents);
    const double advance = extents.x_advance > 0 ? extents.x_advance : fontSize * 0.6;
    const auto columns = static_cast<size_t>((pageWidth - 2 * margin) / advance);
    const auto rows = static_cast<size_t>((pageHeight - 2 * margin) / lineHeight);
    for (const std::vector<std::string>& page : LayOut(DecodeText(bytes), columns, rows)) {
        double y = margin + fontSize;
        for (const std::string& line : page) {
            cairo_move_to(context, margin, y);
            cairo_show_text(context, line.c_str());
            y += lineHeight;
        }
        cairo_show_page(context);
    }
    return Finished(surface, context);
}

bool DrawPngFile(const std::string& source, const std::string& target) {
    cairo_surface_t* picture = cairo_image_surface_create_from_png(source.c_str());
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        return false;
    }
    const double width = cairo_image_surface_get_width(picture);
    const double height = cairo_image_surface_get_height(picture);
    cairo_surface_t* surface = cairo_pdf_surface_create(target.c_str(), pageWidth, pageHeight);
    cairo_t* context = cairo_create(surface);
    const double scale = std::min({1.0, (pageWidth - 2 * margin) / width, (pageHeight - 2 * margin) / height});
    cairo_translate(context, (pageWidth - width * scale) / 2, margin);
    cairo_scale(context, scale, scale);
    cairo_set_source_surface(context, picture, 0, 0);
    cairo_paint(context);
    cairo_show_page(context);
    cairo_surface_destroy(picture);
    return Finished(surface, context);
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
        return DrawTextFile(request.Source, request.SpoolFile)
                       ? CRenderResult{}
                       : Failure(JF_ConversionFailed, "The text file " + request.Source + " cannot be printed.");
    }
    if (extension == ".png") {
        return DrawPngFile(request.Source, request.SpoolFile)
                       ? CRenderResult{}
                       : Failure(JF_ConversionFailed, "The picture " + request.Source + " cannot be printed.");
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
