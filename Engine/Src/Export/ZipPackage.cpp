/*
 * Collects named parts in memory and writes them as one ZIP archive through libzip, turning a
 * libzip failure into an export error that names the file the user asked for.
 */
#include "ZipPackage.h"

#include <zip.h>

#include "ExportErrors.h"

namespace Engine::Export {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
    RaiseExportError(ERR_ENGINE_EXPORT_WRITE_FAILED, OxObj::CUnicodeString::FromUtf8(path),
                     OxObj::CUnicodeString::FromUtf8(reason));
}

} // namespace

void CZipPackage::Add(const std::string& name, std::string content) { parts.emplace_back(name, std::move(content)); }

void CZipPackage::Write(const std::string& path, const std::string& shownPath) const {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        zip_error_t details;
        zip_error_init_with_code(&details, error);
        const std::string reason = zip_error_strerror(&details);
        zip_error_fini(&details);
        Fail(shownPath, reason);
    }
    for (const auto& [name, content] : parts) {
        // The buffers live in this object until zip_close has read them.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        // Once added, the source belongs to the archive; when adding fails it is still ours, so it
        // is freed here before the archive is discarded.
        if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            const std::string reason = zip_strerror(archive);
            if (source != nullptr) {
                zip_source_free(source);
            }
            zip_discard(archive);
            Fail(shownPath, reason);
        }
    }
    // libzip reads the buffers and writes the file only at this point. A failed close leaves the
    // archive open, so it must still be discarded, after its message is copied.
    if (zip_close(archive) != 0) {
        const std::string reason = zip_strerror(archive);
        zip_discard(archive);
        Fail(shownPath, reason);
    }
}

} // namespace Engine::Export
