// A PDF file through the PDF toolkit as the program's page work uses it: read
// (an encrypted file with the password the harness knows), its first pages
// turned and copied into a new document with its information, that document
// written and read back; encrypted with the password when the file was, for
// one encrypted input in eight (the strongest encryption's key derivation
// costs more than the rest of an input, and the reading of every encrypted
// input already makes one; which inputs write encrypted follows from their
// bytes, so a saved input replays the same way; the encrypted seed is one).
//
// Faults: a crash or sanitizer report; a page count below zero; pages copied
// that are not all in the new document; a written document that reads back
// with another page count or turn, or not at all; a document left alive.
#include <algorithm>
#include <string>

#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "PdfToolkit/PdfToolkit.h"

namespace {

// The pages of a file the harness works on: the toolkit's faults show on a
// few, and a file that claims thousands costs no more.
const std::int32_t pagesWorked = 4;
// The password of the harness's encrypted files (the seeds' own password).
const char* const password = "calvex";
const std::int32_t strongestEncryption = 128;

// One encrypted input in this many is written back encrypted.
const std::uint32_t encryptedWriteEvery = 8;

// Whether the input's written copy is encrypted (when the input was): a
// hash of its bytes picks one input in encryptedWriteEvery.
bool WritesEncrypted(const std::uint8_t* data, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; i++) {
        hash = (hash ^ data[i]) * 16777619u;
    }
    return hash % encryptedWriteEvery == 0;
}

std::u16string PathOf(const std::string& path) { return std::u16string(path.begin(), path.end()); }

// Reads the file into the document, with the password when it asks for one
// (encrypted tells whether it did); false when it cannot be read.
bool Read(PXCPDocument document, const std::u16string& path, bool* encrypted = nullptr) {
    const PXCPResult read = PXCp_ReadDocumentW(document, path.c_str(), 0);
    if (encrypted != nullptr) {
        *encrypted = read == PS_ERR_DocEncrypted;
    }
    if (read != PS_ERR_DocEncrypted) {
        return read >= 0;
    }
    return PXCp_CheckPassword(document, password,
                              static_cast<std::int32_t>(std::char_traits<char>::length(password))) >= 0 &&
           PXCp_FinishReadDocument(document, 0) >= 0;
}

std::int32_t PageCount(PXCPDocument document) {
    std::int32_t count = -1;
    FUZZ_CHECK(PXCp_GetPagesCount(document, &count) >= 0 && count >= 0, "a read document has no page count");
    return count;
}

// Copies the first pages, turned a quarter each, into a new document; its
// handle (0 when the copy failed).
PXCPDocument CopyFirstPages(PXCPDocument source, std::int32_t count) {
    for (std::int32_t page = 0; page < count; page++) {
        std::int32_t angle = 0;
        if (PXCp_PageGetRotate(source, page, &angle) >= 0 && angle % 90 == 0) {
            PXCp_PageSetRotate(source, page, (angle + 90) % 360);
        }
    }
    PXCPDocument target = 0;
    FUZZ_CHECK(PXCp_CreateDocument(&target) >= 0, "a new document cannot be made");
    const PXCPPageRange range{0, count - 1, -1, 0};
    if (PXCp_InsertPagesTo(source, target, &range, 1, 0) < 0) {
        PXCp_Delete(target);
        return 0;
    }
    FUZZ_CHECK(PageCount(target) == count, "copied pages are missing from the new document");
    std::u16string title;
    PXCp_GetDocumentInfo(source, u"Title", title);
    PXCp_SetDocumentInfo(target, u"Title", title.c_str());
    PXCp_SetDocumentInfo(target, u"Producer", u"Calvex");
    return target;
}

// Writes the document (encrypted or not) and reads it back, with its
// password when encrypted.
void WriteAndReadBack(PXCPDocument document, std::int32_t count, bool encrypted) {
    PXCp_EnableSecurity(document, encrypted, password, "owner");
    PXCp_SetPermissions(document, strongestEncryption, PXCP_PermPrint | PXCP_PermExtract);
    const std::u16string written = PathOf(FuzzFolder() + "/written.pdf");
    if (PXCp_WriteDocumentW(document, written.c_str(), 2, 1) < 0) {
        return;
    }
    PXCPDocument again = 0;
    PXCp_CreateDocument(&again);
    FUZZ_CHECK(Read(again, written), "a written document cannot be read back");
    FUZZ_CHECK(PageCount(again) == count, "a written document reads back with another page count");
    for (std::int32_t page = 0; page < count; page++) {
        std::int32_t before = 0;
        std::int32_t after = 0;
        PXCp_PageGetRotate(document, page, &before);
        PXCp_PageGetRotate(again, page, &after);
        FUZZ_CHECK(before == after, "a written page reads back with another turn");
    }
    PXCp_Delete(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string path = PathOf(WriteFuzzInput("input.pdf", data, size));
    PXCPDocument document = 0;
    FUZZ_CHECK(PXCp_CreateDocument(&document) >= 0, "a new document cannot be made");
    bool encrypted = false;
    if (Read(document, path, &encrypted)) {
        const std::int32_t count = std::min(PageCount(document), pagesWorked);
        if (count > 0) {
            const PXCPDocument copy = CopyFirstPages(document, count);
            PXCp_Delete(document);
            document = 0;
            if (copy != 0) {
                WriteAndReadBack(copy, count, encrypted && WritesEncrypted(data, size));
                PXCp_Delete(copy);
            }
        }
    }
    if (document != 0) {
        PXCp_Delete(document);
    }
    FUZZ_CHECK(PdfToolkit::LiveDocumentCount() == 0, "a document was left alive");
    return 0;
}
