// The named errors of the export.
#pragma once

#include "OxObj/Messages.h"

namespace Engine::Export {

extern const OxObj::CError ERR_ENGINE_EXPORT_WRITE_FAILED;      // %0 the file, %1 the reason
extern const OxObj::CError ERR_ENGINE_EXPORT_FORMAT_UNKNOWN;    // %0 the format code
extern const OxObj::CError ERR_ENGINE_EXPORT_CONVERTER_MISSING; // %0 the format's extension
extern const OxObj::CError ERR_ENGINE_EXPORT_CONVERTER_FAILED;  // %0 the file, %1 the reason
extern const OxObj::CError ERR_ENGINE_EXPORT_NO_SOURCE_PDF;     // %0 the page number
extern const OxObj::CError ERR_ENGINE_EXPORT_PDF_FAILED;        // %0 the file, %1 the reason
extern const OxObj::CError ERR_ENGINE_EXPORT_NOT_REPLACED;      // %0 the file

// Raises the check error; never returns (where the base library shows the
// error in a box instead of throwing, the user exception follows).
[[noreturn]] void RaiseExportError(const OxObj::CError& error, const OxObj::CUnicodeString& p0 = {},
                                   const OxObj::CUnicodeString& p1 = {});

} // namespace Engine::Export
