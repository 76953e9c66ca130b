// Reading a PDF file into a qpdf document, and writing one out, for every
// part of the program that works on PDF files with qpdf.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class QPDF;
class QPDFWriter;

namespace Win {
class CReplacementFile;
}

namespace PdfToolkit {

// The largest file read whole into memory (see ProcessPdfFile).
constexpr std::int64_t wholeFileReadLimit = 64LL << 20;

// Reads the PDF file at path into pdf, with its password when it has one
// (null or empty for none); throws what QPDF::processFile throws. qpdf's own
// file reader asks for the file position and seeks before every read it
// makes, hundreds of system calls for one small file: a regular file up to
// wholeFileReadLimit is read in one go and parsed from memory (the document
// keeps the bytes as long as it lives), a larger one from the file, so that
// memory does not grow with the file.
void ProcessPdfFile(QPDF& pdf, const std::string& path, const char* password = nullptr);

// Writes pdf with qpdf into file, the replacement of target (it must be
// Ready()), with the writer's options set by configure, and commits it only
// when what was written opens again as a sound PDF file: its cross
// references and trailer read without repair. A document read from a
// damaged file has a trailer qpdf rebuilt; its /Size is given back before
// the write (qpdf writes the trailer's keys it finds, and a file without
// /Size is damaged again). False, with file.ErrorText(), when the file is
// not written or not sound: the target is then untouched. Throws what
// QPDFWriter throws.
bool WritePdfFile(QPDF& pdf, Win::CReplacementFile& file, const std::string& target,
                  const std::function<void(QPDFWriter&)>& configure = nullptr);

} // namespace PdfToolkit
