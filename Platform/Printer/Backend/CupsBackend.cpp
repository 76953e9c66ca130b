// calvex: the CUPS backend of the printer queue "PDF-Calvex-3.0". The queue's
// filters hand it each job as a PDF file; it saves the file into the
// documents folder of the job's user ("Documents" in the user's home, or the
// folder CALVEX_PDF_OUTPUT_DIR names, which cupsd's SetEnv can set), named
// after the job's title, beside nothing it would overwrite.
//
//   calvex                                       lists the device (CUPS asks so)
//   calvex JOB USER TITLE COPIES OPTIONS [FILE]  saves the job (FILE or standard input)
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// The exit codes CUPS reads from a backend.
constexpr int backendOk = 0;
constexpr int backendFailed = 1;
// The arguments of a job: the program, job id, user, title, copies, options, [file].
constexpr int jobArguments = 6;
// How far into a job its PDF file may begin (behind a job-language header).
constexpr size_t pdfHeaderLimit = 4096;
// How many numbered names are tried before the job fails.
constexpr int maximumNumber = 9999;

const char* const deviceLine = "direct calvex:/ \"Zentu PDF Calvex 3.0\" \"Zentu PDF Calvex 3.0 (PDF files)\"";

int Fail(const std::string& text) {
    std::fprintf(stderr, "ERROR: %s\n", text.c_str());
    return backendFailed;
}

// The job's title as a file name: its last path part without an extension,
// "document" when nothing is left.
std::string BaseName(const std::string& title) {
    std::string name = fs::path(title).filename().string();
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    for (char& c : name) {
        if (c == '/' || static_cast<unsigned char>(c) < 0x20) {
            c = '_';
        }
    }
    return name.empty() || name == "." || name == ".." ? std::string("document") : name;
}

// The PDF file of a job: printer descriptions of PDF printers wrap it in
// printer job language (a "@PJL ENTER LANGUAGE = PDF" header and an end
// sequence), which is cut away; empty when the job holds no PDF file.
std::string PdfOfJob(const std::string& job) {
    const size_t start = job.find("%PDF-");
    const size_t end = job.rfind("%%EOF");
    if (start == std::string::npos || start > pdfHeaderLimit || end == std::string::npos || end < start) {
        return {};
    }
    size_t stop = end + std::strlen("%%EOF");
    while (stop < job.size() && (job[stop] == '\r' || job[stop] == '\n')) {
        stop++;
    }
    return job.substr(start, stop - start);
}

// The first free name: NAME.pdf, then NAME(1).pdf and so on; empty when none is.
fs::path FreeName(const fs::path& folder, const std::string& base) {
    for (int number = 0; number <= maximumNumber; number++) {
        const fs::path candidate =
                folder / (base + (number == 0 ? std::string() : "(" + std::to_string(number) + ")") + ".pdf");
        std::error_code error;
        if (!fs::exists(candidate, error)) {
            return candidate;
        }
    }
    return {};
}

int SaveJob(int argc, char** argv) {
    const std::string user = argv[2];
    const passwd* account = getpwnam(user.c_str());
    const char* chosen = std::getenv("CALVEX_PDF_OUTPUT_DIR");
    fs::path folder;
    if (chosen != nullptr && chosen[0] == '/') {
        folder = chosen;
    } else if (account != nullptr && account->pw_dir != nullptr) {
        folder = fs::path(account->pw_dir) / "Documents";
    } else {
        return Fail("the job's user " + user + " has no home folder");
    }
    std::ifstream file;
    if (argc > jobArguments) {
        file.open(argv[jobArguments], std::ios::binary);
        if (!file) {
            return Fail(std::string("cannot read the job file ") + argv[jobArguments]);
        }
    }
    std::istream& in = argc > jobArguments ? static_cast<std::istream&>(file) : std::cin;
    const std::string data =
            PdfOfJob(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    if (data.empty()) {
        return Fail("the job holds no PDF file: the queue needs a PDF printer description");
    }
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path target = FreeName(folder, BaseName(argv[3]));
    if (target.empty()) {
        return Fail("no free file name in " + folder.string());
    }
    const fs::path temporary = folder / ("." + target.filename().string() + ".part");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out.flush()) {
            out.close();
            fs::remove(temporary, error);
            return Fail("cannot write " + temporary.string());
        }
    }
    if (geteuid() == 0 && account != nullptr) {
        // The file belongs to the job's user, as one printed by the user's own program.
        if (chown(temporary.c_str(), account->pw_uid, account->pw_gid) != 0) {
            std::fprintf(stderr, "WARNING: cannot give %s to %s\n", temporary.c_str(), user.c_str());
        }
    }
    fs::rename(temporary, target, error);
    if (error) {
        fs::remove(temporary, error);
        return Fail("cannot name the file " + target.string());
    }
    std::fprintf(stderr, "INFO: saved %s\n", target.c_str());
    return backendOk;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        std::printf("%s\n", deviceLine);
        return backendOk;
    }
    if (argc < jobArguments || argc > jobArguments + 1) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
        return backendFailed;
    }
    return SaveJob(argc, argv);
}
