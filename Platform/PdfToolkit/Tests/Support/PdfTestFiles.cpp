/*
 * Makes the PDF files the tests start from and reads back what they wrote. Files are either drawn
 * with cairo or put together byte by byte where cairo offers no way, and these writers throw when
 * they fail. The readers start qpdf or a poppler tool through one shared function, which collects
 * the tool's output and exit code, and then pick values out of the text. They do not throw when a
 * tool fails but return an empty or false answer, or "-" for text, which the test's own check then
 * catches.
 */
#include "PdfTestFiles.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace PdfTestFiles {

void WritePdf(const std::string& path, const std::vector<std::string>& pageTexts) {
    // The page size is in points of 1/72 inch: 595 by 842 is A4.
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595, 842);
    cairo_t* context = cairo_create(surface);
    for (const std::string& text : pageTexts) {
        cairo_select_font_face(context, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(context, 24);
        // The text starts 1 inch from the left with its baseline 2 inches below the top, as cairo
        // counts y downwards.
        cairo_move_to(context, 72, 144);
        cairo_show_text(context, text.c_str());
        cairo_show_page(context);
    }
    cairo_destroy(context);
    // Finishing writes the rest of the file, so errors may appear only now. The status has to be
    // read after this and before the surface is destroyed.
    cairo_surface_finish(surface);
    const bool failed = cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (failed) {
        throw std::runtime_error("cannot write " + path);
    }
}

namespace {
// Smooth colour waves with a little grain: the kind of picture JPEG is made for.
cairo_surface_t* Photograph(int pixelsWide, int pixelsHigh, bool alpha) {
    // The caller owns the returned surface. Both formats use 32 bits a pixel, so one loop fills
    // either.
    cairo_surface_t* picture =
            cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, pixelsWide, pixelsHigh);
    cairo_surface_flush(picture);
    unsigned char* pixels = cairo_image_surface_get_data(picture);
    // The stride is in bytes and may exceed 4 times the width, so each row is located by bytes
    // before the cast to pixels.
    const int stride = cairo_image_surface_get_stride(picture);
    // A fixed start gives the same grain on every run, so the pictures are reproducible.
    unsigned grain = 12345;
    for (int y = 0; y < pixelsHigh; y++) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < pixelsWide; x++) {
            grain = grain * 1103515245u + 12345u;
            // Gives -4 to 4: the remainder is 0 to 8. The upper bits are used because the low bits
            // of such a generator repeat quickly.
            const int noise = static_cast<int>((grain >> 16) % 9) - 4;
            const auto channel = [&](double phase) {
                // The wave lies between 27.5 and 227.5, so with the grain the value stays within
                // 23 to 231; the clamp matters if these numbers are changed.
                const double wave = 127.5 + 100 * std::sin(x * 0.013 + phase) * std::cos(y * 0.011 - phase);
                return static_cast<std::uint32_t>(std::clamp(static_cast<int>(wave) + noise, 0, 255));
            };
            // With alpha the left half is opaque and the right half about half transparent, so the
            // mask is not uniform.
            const std::uint32_t opacity = alpha ? (x < pixelsWide / 2 ? 255u : 128u) : 255u;
            // Cairo expects colours already multiplied by their opacity: 200 at opacity 128 is
            // stored as 200 * 128 / 255 = 100.
            const auto premultiplied = [&](std::uint32_t value) { return value * opacity / 255; };
            row[x] = opacity << 24 | premultiplied(channel(0)) << 16 | premultiplied(channel(1.7)) << 8 |
                     premultiplied(channel(3.1));
        }
    }
    // Tells cairo that the pixels were changed directly; without it cairo may go on using an older
    // copy.
    cairo_surface_mark_dirty(picture);
    return picture;
}
} // namespace

void WritePngPicture(const std::string& path, int pixelsWide, int pixelsHigh) {
    cairo_surface_t* picture = Photograph(pixelsWide, pixelsHigh, false);
    const cairo_status_t written = cairo_surface_write_to_png(picture, path.c_str());
    // Destroyed before the status is tested, so the picture is freed on the throwing path too.
    cairo_surface_destroy(picture);
    if (written != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot write " + path);
    }
}

void WritePdfWithPicture(const std::string& path, const std::string& text, int pixelsWide, int pixelsHigh,
                         double widthInches, bool alpha) {
    cairo_surface_t* picture = Photograph(pixelsWide, pixelsHigh, alpha);
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), 595, 842);
    cairo_t* context = cairo_create(surface);
    cairo_select_font_face(context, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(context, 18);
    cairo_move_to(context, 72, 90);
    cairo_show_text(context, text.c_str());
    // Points per pixel: 400 pixels over 4 inches give 4 * 72 / 400 = 0.72, which pdfimages lists
    // as 100 pixels per inch. The height uses the same factor, so 300 pixels become 216 points.
    const double scale = widthInches * 72.0 / pixelsWide;
    // Moved before scaling, so that 72 and 120 are points on the page; after the scaling they
    // would count in picture pixels.
    cairo_translate(context, 72, 120);
    cairo_scale(context, scale, scale);
    cairo_set_source_surface(context, picture, 0, 0);
    cairo_paint(context);
    cairo_show_page(context);
    cairo_destroy(context);
    cairo_surface_destroy(picture);
    cairo_surface_finish(surface);
    const bool failed = cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (failed) {
        throw std::runtime_error("cannot write " + path);
    }
}

void WriteObjectsPdf(const std::string& path, const std::vector<std::string>& objects, bool sizeKeyDamaged) {
    std::string file = "%PDF-1.5\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); i++) {
        // The file is built in memory, so its length is the byte offset of the next object. The
        // heading takes 9 bytes, which puts object 1 at offset 9.
        offsets.push_back(file.size());
        file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t table = file.size();
    // The table has one entry more than there are objects, because object 0 heads the list of free
    // entries.
    file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[24];
        // A cross reference entry must be exactly 20 bytes, since readers compute its position.
        // The blank before the line end makes up that length, and with the closing zero the text
        // needs 21 of the 24 bytes.
        std::snprintf(entry, sizeof(entry), "%010zu 00000 n \n", offset);
        file += entry;
    }
    file += "trailer\n<< " + std::string(sizeKeyDamaged ? "/S:ize " : "/Size ") + std::to_string(objects.size() + 1) +
            " /Root 1 0 R >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    std::ofstream written(path, std::ios::binary);
    written << file;
    if (!written) {
        throw std::runtime_error("cannot write " + path);
    }
}

void WritePdfWithDamagedSizeKey(const std::string& path) {
    // 64 * 64 grey samples of one byte make 4096 bytes, the /Length given for the picture below;
    // change them together.
    const std::string samples(64 * 64, '\x80');
    // References such as 3 0 R count places in this list from 1, so the order of the objects
    // matters. The drawing commands are 30 bytes long, as their /Length says, and 72 points make
    // the picture 1 inch wide.
    WriteObjectsPdf(path,
                    {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Im1 5 0 R >> >> "
                     "/Contents 4 0 R >>",
                     "<< /Length 30 >>\nstream\nq 72 0 0 72 10 10 cm /Im1 Do Q\nendstream",
                     "<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray "
                     "/BitsPerComponent 8 /Length 4096 >>\nstream\n" +
                             samples + "\nendstream"},
                    true);
}

std::vector<CListedPicture> Pictures(const std::string& path) {
    std::string listing;
    std::vector<CListedPicture> pictures;
    if (Run({"pdfimages", "-list", path}, &listing) != 0) {
        return pictures;
    }
    std::istringstream lines(listing);
    std::string line;
    // Two heading lines, then: page num type width height color comp bpc enc interp object ID x-ppi ...
    for (int heading = 0; heading < 2 && std::getline(lines, line); heading++) {
    }
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        CListedPicture picture;
        std::string page, number, components, interpolate, object, generation;
        // The extraction stops at the first column that does not fit, and a line that did not
        // yield all the columns is left out. Columns of no interest go into strings just to step
        // over them.
        if (fields >> page >> number >> picture.Type >> picture.Width >> picture.Height >> picture.Color >>
            components >> picture.Bits >> picture.Encoding >> interpolate >> object >> generation >>
            picture.XResolution) {
            pictures.push_back(picture);
        }
    }
    return pictures;
}

// Needs at least the program's name. No shell is involved, so blanks and quotes in a path or
// password reach the program unchanged.
int Run(const std::vector<std::string>& arguments, std::string* output) {
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the program; the copy made for its standard output
    // does not inherit the flag and stays open.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The argument array needs writable strings, so copies are taken. They must stay alive and
    // unmoved until the program has been started.
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    // Returns an error number directly rather than setting errno. The result is examined later,
    // after the pipe has been closed.
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's own write end must go before the reading starts, or the loop below would never
    // see the end of the output.
    close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    // Reads to the end before waiting for the child: a program with more output than the pipe
    // holds would otherwise block while this process waits for it. An interrupted read is
    // repeated.
    while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0) {
            text.append(buffer, static_cast<size_t>(got));
        }
    }
    close(pipeEnds[0]);
    // With nothing started there is no child to wait for, and the loop above ended at once because
    // nobody held the write end.
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (output != nullptr) {
        *output = text;
    }
    // A program ended by a signal has no exit code and counts as -1, outside the 0 to 255 of a
    // normal exit. The output is handed over even when the code is not 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {
std::vector<std::string> WithPassword(std::vector<std::string> arguments, const std::string& option,
                                      const std::string& password) {
    if (!password.empty()) {
        // Goes directly after the program's name: qpdf --check file becomes qpdf --password=pw
        // --check file.
        arguments.insert(arguments.begin() + 1, option + password);
    }
    return arguments;
}
} // namespace

std::string TextOf(const std::string& path, const std::string& password) {
    // The closing "-" sends the text to standard output, where Run collects it.
    std::vector<std::string> arguments = {"pdftotext", "-q", path, "-"};
    if (!password.empty()) {
        // The word is offered as both owner and user password, so a test can pass either kind.
        arguments.insert(arguments.begin() + 1, {"-opw", password, "-upw", password});
    }
    std::string text;
    return Run(arguments, &text) == 0 ? text : "-";
}

std::string InfoField(const std::string& path, const std::string& field, const std::string& password) {
    std::vector<std::string> arguments = {"pdfinfo", path};
    if (!password.empty()) {
        arguments.insert(arguments.begin() + 1, {"-opw", password, "-upw", password});
    }
    std::string text;
    if (Run(arguments, &text) != 0) {
        return {};
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Compares at the start of the line alone. The colon belongs to the match, so asking for
        // "Page" does not find "Pages:".
        if (line.rfind(field + ":", 0) == 0) {
            // Skips the label, its colon and the padding: for "Pages:    2" the search starts at 6
            // and returns "2". A label with nothing after it gives an empty string.
            const size_t start = line.find_first_not_of(' ', field.size() + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    }
    return {};
}

bool PassesCheck(const std::string& path, const std::string& password) {
    // qpdf ends with 0 when it finds neither errors nor warnings. A file it has to repair gives a
    // warning and another code, so it does not pass here.
    return Run(WithPassword({"qpdf", "--check", path}, "--password=", password)) == 0;
}

// qpdf answers through its exit code, 0 meaning yes; every other code, also the -1 of a failed
// start, reads as no.
bool RequiresPassword(const std::string& path) { return Run({"qpdf", "--requires-password", path}) == 0; }

std::string ShowEncryption(const std::string& path, const std::string& password) {
    std::string text;
    Run(WithPassword({"qpdf", "--show-encryption", path}, "--password=", password), &text);
    return text;
}

std::vector<int> Rotations(const std::string& path, const std::string& password) {
    // A page range makes pdfinfo print lines for each page, and the high last page is cut to the
    // real count.
    std::vector<std::string> arguments = {"pdfinfo", "-f", "1", "-l", "100000", path};
    if (!password.empty()) {
        arguments.insert(arguments.begin() + 1, {"-opw", password, "-upw", password});
    }
    std::string text;
    std::vector<int> angles;
    if (Run(arguments, &text) != 0) {
        return angles;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.find(" rot:");
        // Picks lines such as "Page    1 rot:  90" and passes over the size lines. The number
        // starts 5 characters on, after " rot:", and stoi skips the blanks before it, giving 90.
        // The angles keep the order of the pages.
        if (line.rfind("Page", 0) == 0 && at != std::string::npos) {
            angles.push_back(std::stoi(line.substr(at + 5)));
        }
    }
    return angles;
}

} // namespace PdfTestFiles
