// "Image.PdfReader": opens PDF files and renders their pages; asks for a
// password through the caller's callback.
#pragma once

#include "Engine/Slots.h"
#include "OxObj/AnsiString.h"
#include "OxObj/Geometry.h"
#include "OxObj/Object.h"
#include "OxObj/Rational.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

namespace Image {

// The caller's answer to the reader's password question. permissions asks
// for the permissions password instead of the open password; attempt counts
// the questions of one open from 0 (a wrong answer is asked again).
class IPDFPasswordCallback : public virtual OxObj::IObject {
public:
    // slot 0: the form the reader calls; true with the password, false to give up.
    virtual bool GetPassword(OxObj::CUnicodeString& password, bool permissions, int attempt) = 0;
    // slot 1: the same question with an 8-bit answer.
    virtual bool QueryPassword(OxObj::CString& password, bool permissions, int attempt) = 0;
};

// Pixel formats of IPDFPage rendering (the value 7 of the callers).
enum TPdfPixelFormat {
    PPF_RGB24 = 7 // 3 bytes red, green, blue; rows padded to 4 bytes; top row first
};

class IPDFPage : public virtual OxObj::IObject {
public:
    // slot 0: the page box in points: left, top, right, bottom.
    virtual void GetBox(OxObj::rational box[4]) const = 0;
    // slot 1: the pixel rectangle at a resolution (rotation honoured), at (0, 0).
    virtual OxObj::CRect GetPixelRect(OxObj::rational resolution) const = 0;
    // slot 2: the bytes a render of rect needs (reserved is 1, format PPF_RGB24).
    virtual size_t GetBufferSize(OxObj::rational resolution, const OxObj::CRect& rect, int reserved,
                                 int format) const = 0;
    // slot 3: renders rect into buffer; returns the bytes needed (nothing is
    // written when size is smaller). A failed render is the check error
    // ERR_ENGINE_PDF_RENDER_FAILED.
    virtual size_t Render(OxObj::rational resolution, int reserved, const OxObj::CRect& rect, BYTE* buffer, size_t size,
                          int format) = 0;
    virtual int GetIndex() const = 0; // slot 4: 0-based in its document
};

class IPDFDocument : public virtual OxObj::IObject {
public:
    virtual OxObj::CUnicodeString GetPath() const = 0; // slot 0
    virtual int GetPageCount() const = 0;              // slot 1
    // slot 2: the page at a 0-based index (out of range: internal error).
    virtual void GetPage(int index, OxObj::CPtr<IPDFPage>& out) = 0;
    virtual bool WasEncrypted() const = 0; // slot 3: a password was needed
};

class IPDFReader : public virtual OxObj::IObject {
public:
    virtual bool IsFilePDF(const OxObj::CUnicodeString& path) = 0;   // slot 0: the file starts as a PDF does
    virtual int GetPageCount(const OxObj::CUnicodeString& path) = 0; // slot 1: opens without a password question
    virtual bool Prepare() = 0;                                      // slot 2: readies the renderer; true
    ENGINE_RESERVED_SLOT(3)
    // slot 4: opens a PDF. A file that is not a readable PDF is the check
    // error ERR_ENGINE_NOT_PDF_FILE, a missing one ERR_ENGINE_CANT_ACCESS_PDF_FILE.
    // A protected file asks the callback (none: no question) until a password
    // opens it; a false answer or no callback is the check error
    // ERR_ENGINE_PDF_PASSWORD_REQUIRED; more than 20 wrong answers ERR_ENGINE_PDF_WRONG_PASSWORD.
    virtual void Open(OxObj::CPtr<IPDFDocument>& out, const OxObj::CUnicodeString& path,
                      IPDFPasswordCallback* callback) = 0;
};

} // namespace Image
