// Turning a job's source file into a PDF file (the spool file).
#pragma once

#include <atomic>
#include <string>

namespace Printer::Detail {

struct CRenderResult {
    unsigned long Failure = 0; // a TJobFailure; 0 when the spool file was written
    std::string Text;          // what went wrong, for the user
};

struct CRenderRequest {
    std::string Source;     // absolute path
    std::string SpoolFile;  // where the PDF goes
    std::string WorkFolder; // private folder of the job (tool profiles)
    bool PdfA = false;      // ask the converter for PDF/A where it can write it
    // The office suite's output format ("docx", "txt:Text", ...); empty: PDF.
    std::string OfficeFormat;
    int TimeLimitSeconds = 300;
    // A web page may load remote resources (also when the printer's setting allows it).
    bool AllowRemote = false;
};

CRenderResult RenderSource(const CRenderRequest& request, const std::atomic<bool>& stop);
// Converts the source with the office suite into request.OfficeFormat, written to SpoolFile.
CRenderResult ConvertDocument(const CRenderRequest& request, const std::atomic<bool>& stop);

// Draws a text file onto A4 pages (see CTextReader for how it is read,
// CTextLayout for how it is laid out); a failure says what went wrong.
CRenderResult DrawTextFile(const std::string& source, const std::string& target, const std::atomic<bool>& stop);
// Draws a PNG picture onto an A4 page, scaled to fit inside the margins.
CRenderResult DrawPngFile(const std::string& source, const std::string& target);

} // namespace Printer::Detail
