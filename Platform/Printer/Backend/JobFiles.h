// The files of the printer queue's jobs: the PDF file inside a job, the
// documents folder of its user and a free file name there after the job's
// title. Shared by the queue's backend and its job program.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

struct passwd;

namespace JobFiles {

// The job's title as a file name: its last path part without an extension,
// "document" when nothing is left.
std::string BaseName(const std::string& title);

// The PDF file of a job: printer descriptions of PDF printers wrap it in
// printer job language (a "@PJL ENTER LANGUAGE = PDF" header and an end
// sequence), which is cut away; empty when the job holds no PDF file.
std::string PdfOfJob(const std::string& job);

// Where the jobs of the user are saved: the folder CALVEX_PDF_OUTPUT_DIR
// names (set by cupsd's SetEnv), else "Documents" in the user's home; empty
// when the user has no home.
std::filesystem::path OutputFolder(const passwd* account);

// Saves the PDF file as the first free name after the title in the folder
// (NAME.pdf, NAME(1).pdf, ...), written whole before it is named; the owner
// gets it when owner is not null and this process runs as root. The saved
// path, or empty with the reason in error.
std::filesystem::path SaveJob(const std::filesystem::path& folder, const std::string& title, const std::string& pdf,
                              const passwd* owner, std::string& error);

} // namespace JobFiles
