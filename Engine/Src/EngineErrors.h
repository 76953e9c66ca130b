// The engine's named check errors.
#pragma once

#include "OxObj/Messages.h"

namespace Engine {

extern const OxObj::CError ERR_ENGINE_NOT_PDF_FILE;          // %0 the file
extern const OxObj::CError ERR_ENGINE_CANT_ACCESS_PDF_FILE;  // %0 the file
extern const OxObj::CError ERR_ENGINE_PDF_PASSWORD_REQUIRED; // %0 the file
extern const OxObj::CError ERR_ENGINE_PDF_WRONG_PASSWORD;    // %0 the file
extern const OxObj::CError ERR_ENGINE_PDF_RENDER_FAILED;     // %0 the file, %1 the page number
extern const OxObj::CError ERR_ENGINE_PDF_PAGE_TOO_LARGE;    // %0 the file, %1 the page number
extern const OxObj::CError ERR_ENGINE_PDF_IMAGE_TOO_LARGE;   // %0 the file, %1 the page number
extern const OxObj::CError ERR_ENGINE_PDF_RENDER_TIME_LIMIT; // %0 the file, %1 the page number
extern const OxObj::CError ERR_ENGINE_PDF_DRAWING_TOO_LARGE; // %0 the file, %1 the page number
extern const OxObj::CError ERR_ENGINE_PDF_PAGES_MISSING;     // %0 the file, %1 the pages claimed, %2 the pages held
extern const OxObj::CError ERR_ENGINE_UNSAFE_FOLDER;         // %0 the folder, %1 the reason
extern const OxObj::CError ERR_ENGINE_PAGE_NOT_TURNED;       // %0 the file, %1 the page number

// The file name with extension of a path (for messages).
OxObj::CUnicodeString FileNameOf(const OxObj::CUnicodeString& path);

} // namespace Engine
