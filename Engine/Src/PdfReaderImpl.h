// "Image.PdfReader" on poppler: documents and pages of PDF files.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include "Engine/PdfReader.h"

namespace Engine {

// Opens a PDF, asking for a password through ask (attempt from 0; false
// gives up). Raises the check errors of IPDFReader::Open. password, when
// given, receives the password that opened the file (empty: none was needed).
using TPasswordQuestion = bool (*)(void* context, int attempt, std::string& password);
std::shared_ptr<poppler::document> OpenPopplerDocument(const std::string& path, TPasswordQuestion ask, void* context,
                                                       bool& encrypted, std::string* password = nullptr);

// Whether path is a regular file that begins as a PDF (see IsReadablePdf);
// raises ERR_ENGINE_CANT_ACCESS_PDF_FILE or ERR_ENGINE_NOT_PDF_FILE when it is
// not (false where errors cannot be thrown).
bool CheckPdfPath(const std::string& path);

// Opens a protected file: asks for passwords through ask (attempt from 0)
// and tries each with unlock (true: it opened the file) until one opens it.
// Raises ERR_ENGINE_PDF_PASSWORD_REQUIRED when ask gives up and
// ERR_ENGINE_PDF_WRONG_PASSWORD after too many wrong answers (false where
// errors cannot be thrown). opened, when given, receives the password.
bool UnlockWithQuestions(const OxObj::CUnicodeString& name, TPasswordQuestion ask, void* context,
                         const std::function<bool(const std::string&)>& unlock, std::string* opened);

class CPdfDocument : public Image::IPDFDocument, public OxObj::CObject {
public:
    CPdfDocument(const OxObj::CUnicodeString& path, std::shared_ptr<poppler::document> document, bool encrypted);
    OxObj::CUnicodeString GetPath() const override { return path; }
    int GetPageCount() const override;
    void GetPage(int index, OxObj::CPtr<Image::IPDFPage>& out) override;
    bool WasEncrypted() const override { return encrypted; }

private:
    OxObj::CUnicodeString path;
    std::shared_ptr<poppler::document> document;
    bool encrypted;
};

class CPdfPage : public Image::IPDFPage, public OxObj::CObject {
public:
    CPdfPage(const OxObj::CUnicodeString& path, std::shared_ptr<poppler::document> document, int index);
    void GetBox(OxObj::rational box[4]) const override;
    OxObj::CRect GetPixelRect(OxObj::rational resolution) const override;
    size_t GetBufferSize(OxObj::rational resolution, const OxObj::CRect& rect, int reserved, int format) const override;
    size_t Render(OxObj::rational resolution, int reserved, const OxObj::CRect& rect, BYTE* buffer, size_t size,
                  int format) override;
    int GetIndex() const override { return index; }
    // False when poppler has no such page (the check error was raised or shown).
    bool IsValid() const { return page != nullptr; }

private:
    OxObj::CUnicodeString path;
    std::shared_ptr<poppler::document> document;
    std::unique_ptr<poppler::page> page;
    int index;
};

class CPdfReader : public Image::IPDFReader, public OxObj::CObject {
public:
    bool IsFilePDF(const OxObj::CUnicodeString& path) override;
    int GetPageCount(const OxObj::CUnicodeString& path) override;
    bool Prepare() override;
    ENGINE_RESERVED_BODY(3)
    void Open(OxObj::CPtr<Image::IPDFDocument>& out, const OxObj::CUnicodeString& path,
              Image::IPDFPasswordCallback* callback) override;
};

// Whether the file begins with "%PDF-" within its first kilobyte and poppler
// can read it (a protected file counts as readable).
bool IsReadablePdf(const std::string& path);

// The pixel size of a page at a resolution, its rotation honoured.
OxObj::CSize PagePixelSize(const poppler::page& page, double resolution);

} // namespace Engine
