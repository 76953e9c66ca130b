// Reading a PDF file into a qpdf document, for every part of the program
// that works on PDF files with qpdf.
#pragma once

#include <cstdint>
#include <string>

class QPDF;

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

} // namespace PdfToolkit
