// What a user sees of a result file: the document converted to PDF by
// LibreOffice (headless, with a profile of its own in the output folder) and
// each page of that PDF drawn as a PNG by pdftoppm. PDF results are drawn
// as they are. The tests read the page count and the words' places from the
// PDF; a developer looks at the PNG files.
#pragma once

#include <string>
#include <vector>

namespace EngineTesting {

struct CRenderedResult {
    std::string Pdf;               // the rendered PDF (the result itself when it is one)
    int PageCount = 0;             // its pages
    std::vector<std::string> Pngs; // one per page, in order
    std::string Error;             // empty when the result was rendered
};

class CResultRenderer {
public:
    // Renders document into folder (created when missing) at the resolution
    // (dots per inch) of the PNG files. A missing program or a failed
    // conversion is told in Error.
    static CRenderedResult Render(const std::string& document, const std::string& folder, int resolution = 50);

    // Whether the programs the rendering needs are installed (soffice only
    // for documents that are not PDF).
    static bool CanRender(const std::string& document);

    // Whether a program of that name is on PATH.
    static bool HasProgram(const std::string& name);

    // Runs a program with its arguments (no shell), its standard output
    // returned (its errors dropped); status is its exit code, or -1 when it
    // could not run.
    static std::string Run(const std::vector<std::string>& arguments, int& status);
};

} // namespace EngineTesting
