// The formats of the office suite's own (DOC, XLS, PPT, PPTX) through
// LibreOffice's converter: `soffice --headless --convert-to`, started with an
// argument vector (no shell), in its own process group, under a time limit,
// handing the document to one instance of the converter kept running for the
// whole run on a private profile. The caller's stop ends it.
#pragma once

#include <string>

#include "ExportProgress.h"

namespace Engine::Export {

class COfficeConverter {
public:
    // The converter found on PATH ("soffice", then "libreoffice"); empty when none.
    static std::string Find();

    // Converts source into the format of extension ("doc", "xls", "ppt",
    // "pptx") inside workFolder (the converter's output, profile and
    // temporary files go there); produced is the whole result file. Errors
    // name shownTarget (the file the user asked for). outputFilter names the
    // converter's export filter (empty: the one of the extension). Returns
    // false when progress asked to stop. No converter:
    // ERR_ENGINE_EXPORT_CONVERTER_MISSING; a failure, a time-out, no result
    // or an empty or cut one: ERR_ENGINE_EXPORT_CONVERTER_FAILED.
    static bool Convert(const std::string& source, const std::string& extension, const std::string& outputFilter,
                        const std::string& workFolder, const std::string& shownTarget, CExportProgress& progress,
                        std::string& produced);

    // Starts the converter kept for the run ahead of its first conversion,
    // without waiting for it: a run that will convert has the converter's
    // start (seconds) go by while it still recognises its pages. Nothing
    // when no converter is installed or one runs already; a start that fails
    // is tried again, and reported, by the first conversion.
    static void StartKeptConverter();

    // Ends the converter kept for the run and removes its profile; the next
    // conversion starts a fresh one. The process's end does the same.
    static void EndKeptConverter();

    // The longest a conversion of a small source may take (a larger one gets
    // more time with its size); for tests.
    static void SetTimeLimit(int seconds);
};

} // namespace Engine::Export
