/*
 * Defines the export's error objects and the one function that raises them. Each definition pairs
 * an identifier with a message whose %0 and %1 are filled from the texts given to
 * RaiseExportError.
 */
#include "ExportErrors.h"

#include "OxObj/Exception.h"

namespace Engine::Export {

// The number after the identifier equals the count of placeholders in the message, 2 here for %0
// and %1, so rewording that adds or drops one must change it too.
const OxObj::CError ERR_ENGINE_EXPORT_WRITE_FAILED(u"ERR_ENGINE_EXPORT_WRITE_FAILED", 2,
                                                   u"The file %0 cannot be written: %1.");
const OxObj::CError ERR_ENGINE_EXPORT_FORMAT_UNKNOWN(u"ERR_ENGINE_EXPORT_FORMAT_UNKNOWN", 1,
                                                     u"The export format %0 is not known.");
const OxObj::CError ERR_ENGINE_EXPORT_CONVERTER_MISSING(
        u"ERR_ENGINE_EXPORT_CONVERTER_MISSING", 1,
        u"Saving as %0 needs the LibreOffice converter (soffice), which is not installed.");
const OxObj::CError ERR_ENGINE_EXPORT_CONVERTER_FAILED(u"ERR_ENGINE_EXPORT_CONVERTER_FAILED", 2,
                                                       u"The LibreOffice converter could not make %0: %1.");
const OxObj::CError ERR_ENGINE_EXPORT_NO_SOURCE_PDF(u"ERR_ENGINE_EXPORT_NO_SOURCE_PDF", 1,
                                                    u"Page %0 does not come from a PDF file, so it cannot keep its "
                                                    u"own content.");
const OxObj::CError ERR_ENGINE_EXPORT_PDF_FAILED(u"ERR_ENGINE_EXPORT_PDF_FAILED", 2,
                                                 u"The PDF file %0 cannot be made: %1.");
const OxObj::CError ERR_ENGINE_EXPORT_NOT_REPLACED(u"ERR_ENGINE_EXPORT_NOT_REPLACED", 1,
                                                   u"The file %0 exists and was not replaced.");

// Errors with one placeholder leave p1 at its empty default.
void RaiseExportError(const OxObj::CError& error, const OxObj::CUnicodeString& p0, const OxObj::CUnicodeString& p1) {
    OxObj::GenerateCheck(error, p0, p1);
    // Reached only if GenerateCheck returns; running off the end of a [[noreturn]] function would
    // be undefined behaviour.
    OxObj::ThrowUserException();
}

} // namespace Engine::Export
