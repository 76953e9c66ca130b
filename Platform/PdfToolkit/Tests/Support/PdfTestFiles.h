// PDF files for tests, drawn with cairo, and the command-line tools (qpdf,
// pdfinfo, pdftotext) that look at what a test wrote.
#pragma once

#include <string>
#include <vector>

namespace PdfTestFiles {

// Writes a PDF with one A4 page per text, each text drawn on its page.
void WritePdf(const std::string& path, const std::vector<std::string>& pageTexts);

// Writes a one-page PDF with the text above a photograph-like colour
// picture of the given pixels, drawn widthInches wide (its resolution is
// pixels over inches); with alpha the picture carries a soft mask.
void WritePdfWithPicture(const std::string& path, const std::string& text, int pixelsWide, int pixelsHigh,
                         double widthInches, bool alpha = false);

// Writes that picture (without the soft mask) as a PNG file.
void WritePngPicture(const std::string& path, int pixelsWide, int pixelsHigh);

// Writes a PDF of the objects given as their text between "N 0 obj" and
// "endobj" (numbered from 1; object 1 is the catalogue), with its cross
// references, so a test can draw what cairo does not write. With
// sizeKeyDamaged the trailer's /Size key is spelled /S:ize, as a damaged file
// may have it (a reader rebuilds such a file's trailer).
void WriteObjectsPdf(const std::string& path, const std::vector<std::string>& objects, bool sizeKeyDamaged = false);

// A one-page file of a small grey picture, drawn 1 inch wide, whose trailer
// key /Size is damaged (see WriteObjectsPdf).
void WritePdfWithDamagedSizeKey(const std::string& path);

// A picture as pdfimages -list shows it.
struct CListedPicture {
    std::string Type; // "image", "smask", "stencil"
    int Width = 0;
    int Height = 0;
    std::string Color; // "rgb", "gray", "index", ...
    int Bits = 0;
    std::string Encoding; // "jpeg", "image" (Flate), ...
    int XResolution = 0;  // pixels per inch on the page
};
std::vector<CListedPicture> Pictures(const std::string& path);

// Runs the program (found on PATH) with the arguments, standard input from
// /dev/null; the exit code (-1 when it could not run) and its standard output.
int Run(const std::vector<std::string>& arguments, std::string* output = nullptr);

// pdftotext's text of the file ("-" when it fails); with a password given
// as the open password.
std::string TextOf(const std::string& path, const std::string& password = {});
// A field of pdfinfo's answer ("Pages", "Title", "Author", "Encrypted"),
// without the label; empty when absent.
std::string InfoField(const std::string& path, const std::string& field, const std::string& password = {});
// qpdf --check passes.
bool PassesCheck(const std::string& path, const std::string& password = {});
// qpdf --requires-password: true when the file needs a password to open.
bool RequiresPassword(const std::string& path);
// qpdf --show-encryption's answer.
std::string ShowEncryption(const std::string& path, const std::string& password = {});
// The /Rotate of every page as pdfinfo shows it.
std::vector<int> Rotations(const std::string& path, const std::string& password = {});

} // namespace PdfTestFiles
