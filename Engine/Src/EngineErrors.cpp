/*
 * Defines the error objects that the engine raises by name, and a helper that shortens a path for
 * their messages. Each object carries its own identifier as text, a number and a message whose %0,
 * %1 and %2 stand for arguments in that order. The header's extern declarations give these
 * constants external linkage; without that include, a const at namespace scope would be private to
 * this unit.
 */
#include "EngineErrors.h"

namespace Engine {

const OxObj::CError ERR_ENGINE_NOT_PDF_FILE(u"ERR_ENGINE_NOT_PDF_FILE", 1, u"%0 is not a valid PDF file.");
const OxObj::CError ERR_ENGINE_CANT_ACCESS_PDF_FILE(
        u"ERR_ENGINE_CANT_ACCESS_PDF_FILE", 1,
        u"Cannot access the PDF file %0. The file may have been deleted or is inaccessible.");
const OxObj::CError ERR_ENGINE_PDF_PASSWORD_REQUIRED(u"ERR_ENGINE_PDF_PASSWORD_REQUIRED", 1,
                                                     u"The file '%0' is password-protected.");
const OxObj::CError ERR_ENGINE_PDF_WRONG_PASSWORD(u"ERR_ENGINE_PDF_WRONG_PASSWORD", 1,
                                                  u"The password of the file '%0' is not correct.");
const OxObj::CError ERR_ENGINE_PDF_RENDER_FAILED(u"ERR_ENGINE_PDF_RENDER_FAILED", 2,
                                                 u"Page %1 of the file '%0' cannot be rendered.");
const OxObj::CError ERR_ENGINE_PDF_PAGE_TOO_LARGE(u"ERR_ENGINE_PDF_PAGE_TOO_LARGE", 1,
                                                  u"Page %1 of the file '%0' is too large to convert.");
const OxObj::CError ERR_ENGINE_PDF_IMAGE_TOO_LARGE(
        u"ERR_ENGINE_PDF_IMAGE_TOO_LARGE", 1,
        u"Page %1 of the file '%0' holds images larger than their data or than a page can hold.");
const OxObj::CError ERR_ENGINE_PDF_RENDER_TIME_LIMIT(u"ERR_ENGINE_PDF_RENDER_TIME_LIMIT", 1,
                                                     u"Page %1 of the file '%0' takes too long to render.");
const OxObj::CError
        ERR_ENGINE_PDF_DRAWING_TOO_LARGE(u"ERR_ENGINE_PDF_DRAWING_TOO_LARGE", 1,
                                         u"Page %1 of the file '%0' draws more objects than a page can hold.");
// The order of the arguments matters here: with a.pdf, 10 and 7 the text says that 'a.pdf' claims
// 10 pages but holds 7.
const OxObj::CError
        ERR_ENGINE_PDF_PAGES_MISSING(u"ERR_ENGINE_PDF_PAGES_MISSING", 1,
                                     u"The file '%0' claims %1 pages but holds %2; the pages it holds were added.");
const OxObj::CError ERR_ENGINE_UNSAFE_FOLDER(u"ERR_ENGINE_UNSAFE_FOLDER", 2, u"The folder %0 cannot be used: %1.");
const OxObj::CError ERR_ENGINE_PAGE_NOT_TURNED(u"ERR_ENGINE_PAGE_NOT_TURNED", 1,
                                               u"Page %1 of the file '%0' could not be turned.");

// Cuts after the last slash: "/in/a.pdf" gives "a.pdf", a path without a slash comes back whole,
// and one that ends in a slash gives an empty name. Searching the UTF-8 bytes cannot split a
// character, since no multi-byte sequence contains the byte of '/'.
OxObj::CUnicodeString FileNameOf(const OxObj::CUnicodeString& path) {
    const std::string text = path.ToUtf8();
    const size_t slash = text.find_last_of('/');
    return OxObj::CUnicodeString::FromUtf8(slash == std::string::npos ? text : text.substr(slash + 1));
}

} // namespace Engine
