/*
 * Cuts the PDF file out of a raw print job and saves it under a free name made from the job's
 * title. PdfOfJob yields the bytes, OutputFolder a folder, and SaveJob takes both, naming the file
 * through BaseName and FreeName. No state is kept between calls; apart from BaseName, an empty
 * result means failure.
 */
#include "JobFiles.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace JobFiles {

namespace {

// How far into a job its PDF file may begin (behind a job-language header).
constexpr size_t pdfHeaderLimit = 4096;
// How many numbered names are tried before the job fails.
constexpr int maximumNumber = 9999;

// The first free name: NAME.pdf, then NAME(1).pdf and so on; empty when none is.
fs::path FreeName(const fs::path& folder, const std::string& base) {
    for (int number = 0; number <= maximumNumber; number++) {
        const fs::path candidate =
                folder / (base + (number == 0 ? std::string() : "(" + std::to_string(number) + ")") + ".pdf");
        std::error_code error;
        // On an error exists() gives false, so a folder that cannot be examined yields its first
        // candidate and the failure surfaces when SaveJob writes.
        if (!fs::exists(candidate, error)) {
            return candidate;
        }
    }
    return {};
}

} // namespace

std::string BaseName(const std::string& title) {
    std::string name = fs::path(title).filename().string();
    const size_t dot = name.rfind('.');
    // A leading dot starts no extension: "a/report.v2.txt" gives "report.v2", while ".profile"
    // stays whole.
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    for (char& c : name) {
        // Without the cast, a signed char would make UTF-8 bytes negative and turn them into '_'.
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) {
            c = '_';
        }
    }
    return name.empty() || name == "." || name == ".." ? std::string("document") : name;
}

std::string PdfOfJob(const std::string& job) {
    const size_t start = job.find("%PDF-");
    // The last marker counts, because an incrementally updated PDF holds one per revision.
    const size_t end = job.rfind("%%EOF");
    if (start == std::string::npos || start > pdfHeaderLimit || end == std::string::npos || end < start) {
        return {};
    }
    size_t stop = end + std::strlen("%%EOF");
    // Line ends after the marker stay; the first other byte, such as the ESC of an end sequence,
    // stops the copy.
    while (stop < job.size() && (job[stop] == '\r' || job[stop] == '\n')) {
        stop++;
    }
    return job.substr(start, stop - start);
}

fs::path OutputFolder(const passwd* account) {
    const char* chosen = std::getenv("CALVEX_PDF_OUTPUT_DIR");
    // A relative or empty value is passed over in favour of the home folder.
    if (chosen != nullptr && chosen[0] == '/') {
        return chosen;
    }
    if (account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/') {
        return fs::path(account->pw_dir) / "Documents";
    }
    return {};
}

fs::path SaveJob(const fs::path& folder, const std::string& title, const std::string& pdf, const passwd* owner,
                 std::string& error) {
    std::error_code failure;
    fs::create_directories(folder, failure);
    const fs::path target = FreeName(folder, BaseName(title));
    if (target.empty()) {
        error = "no free file name in " + folder.string();
        return {};
    }
    // Being in the same folder keeps the later rename within one file system; "a.pdf" is written
    // as ".a.pdf.part".
    const fs::path temporary = folder / ("." + target.filename().string() + ".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
        // Flushing brings out buffered write errors, such as a full disk, before the file gets its
        // final name.
        if (!out.flush()) {
            out.close();
            fs::remove(temporary, failure);
            error = "cannot write " + temporary.string();
            return {};
        }
    }
    // The file belongs to the job's user, as one printed by the user's own program.
    if (geteuid() == 0 && owner != nullptr && chown(temporary.c_str(), owner->pw_uid, owner->pw_gid) != 0) {
        std::fprintf(stderr, "WARNING: cannot give %s to %s\n", temporary.c_str(), owner->pw_name);
    }
    fs::rename(temporary, target, failure);
    if (failure) {
        fs::remove(temporary, failure);
        error = "cannot name the file " + target.string();
        return {};
    }
    return target;
}

} // namespace JobFiles
