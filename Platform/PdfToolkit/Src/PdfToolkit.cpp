// The toolkit's documents on qpdf.
#include "PdfToolkit/PdfToolkit.h"
#include "PdfToolkit/QpdfFile.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Win/CodePages.h"
#include "Win/ReplacementFile.h"
#include "Win/TerminationCleanup.h"

namespace {

// The longest password the encryption takes; a longer one would be cut.
constexpr size_t maximumPasswordBytes = 127;

// State behind one handle. Security, permissions and information entries are kept apart from pdf
// and reach it only during a write, so reading another file into the same handle does not reset
// them.
struct CDocument {
    std::shared_ptr<QPDF> pdf;
    // The file of a read waiting for its password.
    std::string pendingPath;
    // While this is set, pdf is still the document from before the read. Writing, counting and
    // inserting pages refuse until a password is accepted or another read succeeds.
    bool passwordPending = false;
    // Sources whose pages were copied in: their stream data is read at the write.
    std::vector<std::shared_ptr<QPDF>> sources;
    // False until PXCp_EnableSecurity succeeds. Together with securityEnabled it gives three cases
    // at the write: keep the encryption as read, write without encryption, or encrypt anew.
    bool securitySet = false;
    bool securityEnabled = false;
    std::string openPassword;
    std::string permissionsPassword;
    // All bits set: until PXCp_SetPermissions is called, an encrypted write allows every
    // operation.
    std::uint32_t permissions = 0xFFFFFFFF;
    // Keyed by name without the leading slash. A key with an empty value is an order to remove the
    // entry, so whether the key is present matters as well as its value.
    std::map<std::string, std::u16string> info;
};

// Guards the handle map and the last handle, not what is inside a document: Find gives the lock up
// before its caller uses the pointer.
std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}
std::map<PXCPDocument, std::unique_ptr<CDocument>>& Documents() {
    static std::map<PXCPDocument, std::unique_ptr<CDocument>> documents;
    return documents;
}
PXCPDocument& LastHandle() {
    static PXCPDocument last = 0;
    return last;
}

// The document of a handle; null for an unknown one. Only the calling thread
// uses a handle, so the document stays valid after the lookup.
CDocument* Find(PXCPDocument handle) {
    std::lock_guard<std::mutex> guard(Lock());
    auto found = Documents().find(handle);
    return found == Documents().end() ? nullptr : found->second.get();
}

// Replacing backslashes after the conversion cannot damage a character, because bytes below 0x80
// never occur inside a multi-byte UTF-8 sequence.
std::string SystemPath(const char16_t* path) {
    std::string text = Win::Utf16ToUtf8(path);
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    return text;
}

std::shared_ptr<QPDF> NewPdf() {
    auto pdf = std::make_shared<QPDF>();
    // Without this qpdf prints its warnings about damaged files to the error stream.
    pdf->setSuppressWarnings(true);
    return pdf;
}

// The result code of a qpdf failure.
PXCPResult CodeOf(const QPDFExc& error) {
    // PXCp_ReadDocumentW catches the password error itself and answers PS_ERR_DocEncrypted, so
    // this mapping serves the attempt made in PXCp_CheckPassword.
    switch (error.getErrorCode()) {
    case qpdf_e_password:
        return PS_ERR_WrongPassword;
    case qpdf_e_system:
        return PS_ERR_IONOTINITALIZED;
    case qpdf_e_unsupported:
        return PS_ERR_UnknowCryptFlt;
    case qpdf_e_damaged_pdf:
        return PS_ERR_INVALID_FILE_FORMAT;
    case qpdf_e_pages:
        return DPro_Err_Internal;
    default:
        return PS_ERR_INTERNAL;
    }
}

// Runs a qpdf operation, mapping its failures onto result codes.
template <class F>
PXCPResult Guarded(F operation, PXCPResult otherFailure = PS_ERR_INTERNAL) {
    // The handlers go from special to general. All the caught types derive from std::exception, so
    // that handler must stay last or it would swallow the more exact codes.
    try {
        return operation();
    } catch (const QPDFExc& error) {
        return CodeOf(error);
    } catch (const QPDFSystemError&) {
        return PS_ERR_IONOTINITALIZED;
    } catch (const std::bad_alloc&) {
        return PXC_ERR_MEMALLOC;
    } catch (const std::exception&) {
        return otherFailure;
    }
}

// Checks the shape of the text: each lead byte must be followed by the number of trailing bytes it
// announces. Empty text passes.
bool IsUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the number of trailing bytes: 0x41 gives 0, 0xC3 (>>
        // 5 is 0x6) gives 1, 0xE2 (>> 4 is 0xE) gives 2. A stray 0x80 matches no pattern and gives
        // -1.
        const int trailing = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // The negative case is tested first, since -1 would wrap in the unsigned sum. The sum
        // catches a sequence cut off at the end: a lone 0xC3 has i + trailing = 1 and size 1, so
        // it is refused.
        if (trailing < 0 || i + trailing >= text.size()) {
            return false;
        }
        for (int k = 1; k <= trailing; k++) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += trailing + 1;
    }
    return true;
}

// The reference is to qpdf's own page list, which changes when pages are added. Code that adds
// pages must fetch it again or work on a copy.
const std::vector<QPDFObjectHandle>& PagesOf(CDocument& document) { return document.pdf->getAllPages(); }

// The failure of the calling thread's last write.
std::string& WriteErrorText() {
    thread_local std::string text;
    return text;
}

// Merges the stored entries into the trailer's /Info and leaves its other entries alone. The map
// is not emptied, so a second write applies the same entries again.
void WriteInfo(CDocument& document) {
    if (document.info.empty()) {
        return;
    }
    QPDFObjectHandle trailer = document.pdf->getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        // The PDF format wants /Info in the trailer to be an indirect reference, so a new
        // dictionary is made an object of its own first.
        info = document.pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    for (const auto& [name, value] : document.info) {
        if (value.empty()) {
            info.removeKey("/" + name);
        } else {
            info.replaceKey("/" + name, QPDFObjectHandle::newUnicodeString(Win::Utf16ToUtf8(value)));
        }
    }
}

// Runs as the configure step of WritePdfFile, after the output is set and before the write starts,
// the time at which the writer still takes encryption settings.
void ApplySecurity(CDocument& document, QPDFWriter& writer) {
    if (!document.securitySet) {
        return; // as read: an encrypted file stays encrypted with its own passwords
    }
    // qpdf carries the encryption of the source file over by default. Turning that off is what
    // makes a write with security disabled come out unencrypted.
    writer.setPreserveEncryption(false);
    if (!document.securityEnabled) {
        return;
    }
    const std::uint32_t mask = document.permissions;
    // The basic print bit decides first: mask 0x804 gives full printing, 0x4 low resolution, and
    // 0x800 alone none.
    const qpdf_r3_print_e print = (mask & PXCP_PermPrint) == 0       ? qpdf_r3p_none
                                  : (mask & PXCP_PermPrintHigh) != 0 ? qpdf_r3p_full
                                                                     : qpdf_r3p_low;
    // Without a permissions password the open password guards the
    // permissions too: an empty one would open the file for anybody.
    const std::string& owner =
            document.permissionsPassword.empty() ? document.openPassword : document.permissionsPassword;
    // The permissions are positional bool arguments, so swapping two of them would compile and
    // silently grant the wrong right. The last argument has the metadata encrypted too.
    writer.setR6EncryptionParameters(document.openPassword.c_str(), owner.c_str(), (mask & PXCP_PermAccessibility) != 0,
                                     (mask & PXCP_PermExtract) != 0, (mask & PXCP_PermAssemble) != 0,
                                     (mask & PXCP_PermAnnotate) != 0, (mask & PXCP_PermFillForms) != 0,
                                     (mask & PXCP_PermModify) != 0, print, true);
}

} // namespace

PXCPResult PXCp_CreateDocument(PXCPDocument* handle) {
    if (handle == nullptr) {
        return PXC_ERR_INV_ARG;
    }
    return Guarded([&] {
        auto document = std::make_unique<CDocument>();
        document->pdf = NewPdf();
        // Gives the new document a valid catalogue and an empty page tree, so pages can be counted
        // and inserted without any file having been read.
        document->pdf->emptyPDF();
        std::lock_guard<std::mutex> guard(Lock());
        PXCPDocument next = LastHandle() + 1;
        // Skips 0 and handles still in use. After 0xFFFFFFFF the sum wraps to 0, and the search
        // goes on from 1. The first handle ever given is 1.
        while (next == 0 || Documents().count(next) != 0) {
            next++;
        }
        LastHandle() = next;
        Documents()[next] = std::move(document);
        *handle = next;
        return 0;
    });
}

PXCPResult PXCp_Delete(PXCPDocument handle) {
    // Declared outside the locked block so that the document is destroyed after the lock is
    // released; freeing a large file then does not hold up other threads.
    std::unique_ptr<CDocument> document;
    {
        std::lock_guard<std::mutex> guard(Lock());
        auto found = Documents().find(handle);
        if (found == Documents().end()) {
            return PXC_ERR_INV_ARG;
        }
        document = std::move(found->second);
        Documents().erase(found);
    }
    return 0;
}

PXCPResult PXCp_ReadDocumentW(PXCPDocument handle, const char16_t* path, std::int32_t) {
    CDocument* document = Find(handle);
    if (document == nullptr || path == nullptr) {
        return PXC_ERR_INV_ARG;
    }
    return Guarded([&]() -> PXCPResult {
        const std::string file = SystemPath(path);
        // Each read fills a fresh QPDF, which replaces the document's own only after everything
        // has succeeded. A failed read leaves the former document in place.
        auto pdf = NewPdf();
        try {
            // The empty password is tried at once, so a file that is encrypted but has no open
            // password is read without asking.
            PdfToolkit::ProcessPdfFile(*pdf, file, "");
        } catch (const QPDFExc& error) {
            if (error.getErrorCode() != qpdf_e_password) {
                throw;
            }
            document->pendingPath = file;
            document->passwordPending = true;
            return PS_ERR_DocEncrypted;
        }
        // Copies inherited attributes such as /Rotate onto each page. PXCp_PageGetRotate looks
        // only at the page itself and would otherwise miss a rotation set higher in the page tree.
        pdf->pushInheritedAttributesToPage();
        document->pdf = pdf;
        document->passwordPending = false;
        return 0;
    });
}

PXCPResult PXCp_CheckPassword(PXCPDocument handle, const char* password, std::int32_t length) {
    CDocument* document = Find(handle);
    if (document == nullptr || length < 0 || (password == nullptr && length > 0)) {
        return PXC_ERR_INV_ARG;
    }
    if (!document->passwordPending) {
        return PS_ERR_DocNotRead;
    }
    // The length was checked as not negative, so the cast cannot turn it into a huge size; a null
    // password gets here only with length 0.
    const std::string text(password == nullptr ? "" : password, static_cast<size_t>(length));
    if (text.empty()) {
        return PS_ERR_NoPassword;
    }
    return Guarded([&]() -> PXCPResult {
        auto pdf = NewPdf();
        // Reads the file again from the start with the password. A wrong one throws before
        // passwordPending is cleared, so the caller may try again.
        PdfToolkit::ProcessPdfFile(*pdf, document->pendingPath, text.c_str());
        pdf->pushInheritedAttributesToPage();
        document->pdf = pdf;
        document->passwordPending = false;
        return 0;
    });
}

PXCPResult PXCp_FinishReadDocument(PXCPDocument handle, std::int32_t) {
    CDocument* document = Find(handle);
    if (document == nullptr) {
        return PXC_ERR_INV_ARG;
    }
    // The reading itself was done by PXCp_CheckPassword; this only reports whether a password is
    // still awaited, and gives 0 when none was needed.
    return document->passwordPending ? PS_ERR_DocNotRead : 0;
}

PXCPResult PXCp_SetCallBack(PXCPDocument handle, void* callback, void*) {
    if (Find(handle) == nullptr || callback != nullptr) {
        return PXC_ERR_INV_ARG;
    }
    return 0;
}

PXCPResult PXCp_WriteDocumentW(PXCPDocument handle, const char16_t* path, std::int32_t, std::int32_t) {
    CDocument* document = Find(handle);
    if (document == nullptr || path == nullptr || *path == 0) {
        return PXC_ERR_INV_ARG;
    }
    if (document->passwordPending) {
        return PS_ERR_DocNotRead;
    }
    const std::string target = SystemPath(path);
    WriteErrorText().clear();
    // Lives outside the guarded operation because its error text is still needed after that
    // operation has failed or thrown.
    Win::CReplacementFile file(target);
    const PXCPResult result = Guarded([&]() -> PXCPResult {
        if (!file.Ready()) {
            return PS_ERR_IONOTINITALIZED;
        }
        // Comes after the Ready() check, so a target that cannot be written leaves the document's
        // /Info untouched.
        WriteInfo(*document);
        return PdfToolkit::WritePdfFile(*document->pdf, file, target,
                                        [&](QPDFWriter& writer) { ApplySecurity(*document, writer); })
                       ? 0
                       : PS_ERR_IONOTINITALIZED;
    });
    if (result < 0) {
        // The temporary goes with the file object; the target stays as it was.
        WriteErrorText() = file.ErrorText();
    }
    return result;
}

PXCPResult PXCp_GetPagesCount(PXCPDocument handle, std::int32_t* count) {
    CDocument* document = Find(handle);
    if (document == nullptr || count == nullptr) {
        return PXC_ERR_INV_ARG;
    }
    if (document->passwordPending) {
        return DPro_Err_DocNotRead;
    }
    return Guarded([&] {
        *count = static_cast<std::int32_t>(PagesOf(*document).size());
        return 0;
    });
}

PXCPResult PXCp_PageGetRotate(PXCPDocument handle, std::int32_t page, std::int32_t* angle) {
    CDocument* document = Find(handle);
    if (document == nullptr || angle == nullptr) {
        return PXC_ERR_INV_ARG;
    }
    return Guarded([&]() -> PXCPResult {
        const auto& pages = PagesOf(*document);
        if (page < 0 || static_cast<size_t>(page) >= pages.size()) {
            return DPro_Err_WrongPageNumber;
        }
        QPDFObjectHandle pageObject = pages[static_cast<size_t>(page)];
        // A missing or non-integer /Rotate counts as 0.
        QPDFObjectHandle rotate = pageObject.getKey("/Rotate");
        *angle = rotate.isInteger() ? rotate.getIntValueAsInt() : 0;
        return 0;
    });
}

PXCPResult PXCp_PageSetRotate(PXCPDocument handle, std::int32_t page, std::int32_t angle) {
    CDocument* document = Find(handle);
    // Negative multiples pass and are stored as given: -90 % 90 is 0, while 45 is refused.
    if (document == nullptr || angle % 90 != 0) {
        return PXC_ERR_INV_ARG;
    }
    return Guarded([&]() -> PXCPResult {
        const auto& pages = PagesOf(*document);
        if (page < 0 || static_cast<size_t>(page) >= pages.size()) {
            return DPro_Err_WrongPageNumber;
        }
        // The handle is a copy but refers to the same page object, so replacing the key changes
        // the document's page.
        QPDFObjectHandle target = pages[static_cast<size_t>(page)];
        target.replaceKey("/Rotate", QPDFObjectHandle::newInteger(angle));
        return 0;
    });
}

PXCPResult PXCp_EnableSecurity(PXCPDocument handle, bool enable, const char* openPassword,
                               const char* permissionsPassword) {
    CDocument* document = Find(handle);
    if (document == nullptr) {
        return PXC_ERR_INV_ARG;
    }
    const std::string open = openPassword == nullptr ? "" : openPassword;
    const std::string permissions = permissionsPassword == nullptr ? "" : permissionsPassword;
    // Both passwords are checked before anything is stored, so a refused call leaves the earlier
    // security settings in force.
    for (const std::string* password : {&open, &permissions}) {
        if (password->size() > maximumPasswordBytes || !IsUtf8(*password)) {
            return PXC_ERR_INV_ARG;
        }
    }
    document->securitySet = true;
    document->securityEnabled = enable;
    document->openPassword = open;
    document->permissionsPassword = permissions;
    return 0;
}

PXCPResult PXCp_SetPermissions(PXCPDocument handle, std::int32_t level, std::uint32_t mask) {
    CDocument* document = Find(handle);
    if (document == nullptr || level != 128) {
        return PXC_ERR_INV_ARG;
    }
    // Only stored here; the mask has an effect when a write encrypts with security enabled.
    document->permissions = mask;
    return 0;
}

PXCPResult PXCp_InsertPagesTo(PXCPDocument sourceHandle, PXCPDocument targetHandle, const PXCPPageRange* ranges,
                              std::int32_t rangeCount, std::int32_t) {
    CDocument* source = Find(sourceHandle);
    CDocument* target = Find(targetHandle);
    if (source == nullptr || target == nullptr || source == target || ranges == nullptr || rangeCount < 1) {
        return PXC_ERR_INV_ARG;
    }
    if (source->passwordPending || target->passwordPending) {
        return DPro_Err_DocNotRead;
    }
    return Guarded([&]() -> PXCPResult {
        // A copy of the handles, so the list of source pages stays fixed while the target is
        // changed.
        const std::vector<QPDFObjectHandle> sourcePages = PagesOf(*source);
        // All ranges are checked before the first page is copied: one wrong range refuses the
        // whole call and leaves the target unchanged.
        for (int r = 0; r < rangeCount; r++) {
            const PXCPPageRange& range = ranges[r];
            const auto count = static_cast<std::int32_t>(sourcePages.size());
            const std::int32_t targetCount = static_cast<std::int32_t>(PagesOf(*target).size());
            if (range.StartPage < 0 || range.EndPage < range.StartPage || range.EndPage >= count ||
                range.InsertBefore < -1 || range.InsertBefore > targetCount) {
                return DPro_Err_WrongPageNumber;
            }
        }
        // Ranges are applied in turn to the target as it then stands, not to its first numbering.
        // Of two ranges with InsertBefore 0, the pages of the second end up ahead of those of the
        // first.
        for (int r = 0; r < rangeCount; r++) {
            const PXCPPageRange& range = ranges[r];
            std::int32_t before = range.InsertBefore;
            for (std::int32_t p = range.StartPage; p <= range.EndPage; p++) {
                // Fetched again for each page because the insertion before it has changed the
                // list.
                const auto& pages = PagesOf(*target);
                if (before < 0 || before >= static_cast<std::int32_t>(pages.size())) {
                    target->pdf->addPage(sourcePages[static_cast<size_t>(p)], false);
                } else {
                    target->pdf->addPageAt(sourcePages[static_cast<size_t>(p)], true,
                                           pages[static_cast<size_t>(before)]);
                    // Moves past the page just inserted to keep the source order. With
                    // InsertBefore 1 in a target of three pages, the first copy becomes page 1 and
                    // the next goes before page 2, directly behind it.
                    before++;
                }
            }
        }
        target->sources.push_back(source->pdf);
        // Pages the source had itself received from other documents still read their streams from
        // those, so they must be kept alive as well.
        for (const auto& kept : source->sources) {
            target->sources.push_back(kept);
        }
        return 0;
    });
}

PXCPResult PXCp_SetDocumentInfo(PXCPDocument handle, const char16_t* name, const char16_t* value) {
    CDocument* document = Find(handle);
    if (document == nullptr || name == nullptr || *name == 0) {
        return PXC_ERR_INV_ARG;
    }
    const std::string key = Win::Utf16ToUtf8(name);
    // The name becomes a PDF key behind a slash, so only ASCII letters are accepted; spaces or
    // delimiters never reach the dictionary.
    for (char c : key) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
            return PXC_ERR_INV_ARG;
        }
    }
    // A null value is stored as an empty one and so also removes the entry at the next write.
    document->info[key] = value == nullptr ? std::u16string() : std::u16string(value);
    return 0;
}

PXCPResult PXCp_GetDocumentInfo(PXCPDocument handle, const char16_t* name, std::u16string& value) {
    CDocument* document = Find(handle);
    if (document == nullptr || name == nullptr || *name == 0) {
        return PXC_ERR_INV_ARG;
    }
    const std::string key = Win::Utf16ToUtf8(name);
    auto set = document->info.find(key);
    // A stored entry wins over the one in the file, even when empty: a removal that is still to be
    // written already reads as empty.
    if (set != document->info.end()) {
        value = set->second;
        return 0;
    }
    return Guarded([&] {
        QPDFObjectHandle info = document->pdf->getTrailer().getKey("/Info");
        QPDFObjectHandle entry = info.isDictionary() ? info.getKey("/" + key) : QPDFObjectHandle::newNull();
        value = entry.isString() ? Win::Utf8ToUtf16(entry.getUTF8Value()) : std::u16string();
        return 0;
    });
}

std::string PdfToolkit::LastWriteError() { return WriteErrorText(); }

int PdfToolkit::LiveDocumentCount() {
    std::lock_guard<std::mutex> guard(Lock());
    return static_cast<int>(Documents().size());
}
