// "Image.PdfReader" on poppler: documents and pages of PDF files.
#pragma once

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
