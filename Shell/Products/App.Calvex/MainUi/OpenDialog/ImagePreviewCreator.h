// Small pictures of the pages of one PDF file for the open dialog's preview,
// and the password answers the program gives the engine's PDF reader.
//
// The creator never asks the user for a password: a protected file is
// refused with a message that says so.
#pragma once

#include <vector>

#include "Engine/PdfReader.h"
#include "OxObj/AnsiString.h"
#include "OxObj/Geometry.h"
#include "OxObj/Object.h"
#include "OxObj/UnicodeString.h"

// The base of the program's password answers: the reader's wide question is
// answered from the 8-bit answer of QueryPassword, which holds UTF-8 (the
// form PDF passwords are compared in), so no character of a password is lost
// to a code page.
class CPdfPasswordCallbackBase : public Image::IPDFPasswordCallback, public OxObj::CObject {
public:
    bool GetPassword(OxObj::CUnicodeString& password, bool permissions, int attempt) final;
};

// Gives no password and remembers that the reader asked for one.
class CHasPasswordCallback : public CPdfPasswordCallbackBase {
public:
    bool QueryPassword(OxObj::CString& password, bool permissions, int attempt) override;
    bool WasAsked() const { return asked; }

private:
    bool asked = false;
};

// A page picture: 3 bytes a pixel in the order blue, green, red, each row
// padded to a multiple of 4 bytes, the top row first.
struct CPreviewPicture {
    OxObj::CSize Size;
    std::vector<unsigned char> Pixels;

    int RowBytes() const { return (3 * Size.cx + 3) & ~3; }
};

class CImagePreviewCreator {
public:
    virtual ~CImagePreviewCreator();

    // Opens the file (closing the open one). True when it has a page; false
    // with the reason in error otherwise (the reason stays as it was for a
    // failure that is no check error, which is reported as a warning).
    // Never raises.
    bool Open(const OxObj::CUnicodeString& path, OxObj::CUnicodeString& error);
    void Close();
    // The open document's path; empty when none is open.
    OxObj::CUnicodeString GetFileName() const;
    // Internal error without a document (as every page operation).
    int GetPageCount() const;
    // The size of the picture CreatePreviewBitmap makes of the 0-based page
    // for the largest size in pixels.
    OxObj::CSize GetPreviewSize(int page, OxObj::CSize maximal) const;
    CPreviewPicture CreatePreviewBitmap(int page, OxObj::CSize maximal) const;

    // The resolution at which a page box (in points) fits the largest size:
    // the smaller of the two fill resolutions (the vertical one on a tie).
    static OxObj::rational FitResolution(OxObj::rational width, OxObj::rational height, OxObj::CSize maximal);

private:
    OxObj::CPtr<Image::IPDFPage> GetCheckedPage(int page) const;
    // The resolution and pixel rectangle of the page fitted into maximal.
    void FitPage(Image::IPDFPage& page, OxObj::CSize maximal, OxObj::rational& resolution, OxObj::CRect& rect) const;

    OxObj::CPtr<Image::IPDFDocument> document;
};
