/*
 * Streams a cairo PDF drawing into a replacement file and commits that file only after the drawing
 * and its writes were checked. cairo hands its bytes to the static Write(), which reaches the
 * object through the closure. Finish() closes, asks Failure() and commits, in that order;
 * destruction alone closes without committing.
 */
#include "CairoPdfFile.h"

#include <cairo-pdf.h>

namespace Printer::Detail {

CCairoPdfFile::CCairoPdfFile(const std::string& target, double width, double height) : file(target) {
    // cairo passes this pointer to Write() until the surface is finished, so the object must stay
    // where it is.
    surface = cairo_pdf_surface_create_for_stream(&CCairoPdfFile::Write, this, width, height);
    context = cairo_create(surface);
}

CCairoPdfFile::~CCairoPdfFile() { Close(); }

cairo_status_t CCairoPdfFile::Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* pdf = static_cast<CCairoPdfFile*>(closure);
    return pdf->file.Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

std::string CCairoPdfFile::Failure() const {
    if (file.Error() != 0 || !file.Ready()) {
        return file.ErrorText();
    }
    if (!drawingFailure.empty()) {
        return drawingFailure;
    }
    const cairo_status_t status = context != nullptr ? cairo_status(context) : CAIRO_STATUS_SUCCESS;
    return status == CAIRO_STATUS_SUCCESS ? std::string() : cairo_status_to_string(status);
}

void CCairoPdfFile::Close() {
    if (context != nullptr) {
        // Read before cairo_destroy(), since Failure() cannot ask the context afterwards; the
        // first failure is kept.
        const cairo_status_t status = cairo_status(context);
        if (status != CAIRO_STATUS_SUCCESS && drawingFailure.empty()) {
            drawingFailure = cairo_status_to_string(status);
        }
        cairo_destroy(context);
        context = nullptr;
    }
    if (surface != nullptr) {
        cairo_surface_finish(surface); // writes the rest of the file
        const cairo_status_t status = cairo_surface_status(surface);
        if (status != CAIRO_STATUS_SUCCESS && drawingFailure.empty()) {
            drawingFailure = cairo_status_to_string(status);
        }
        cairo_surface_destroy(surface);
        surface = nullptr;
    }
}

bool CCairoPdfFile::Finish() {
    // Finishing the surface still writes, so Failure() is complete only after Close().
    Close();
    if (!Failure().empty()) {
        return false;
    }
    return file.Commit();
}

} // namespace Printer::Detail
