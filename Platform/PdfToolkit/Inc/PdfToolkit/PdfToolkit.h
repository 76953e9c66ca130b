// The PDF toolkit: page-level work on existing PDF files (reading with a
// password, writing, counting and turning pages, security and permissions,
// copying all pages of one file behind those of another), backed by qpdf.
//
// Every call answers a signed 32-bit result: zero or positive on success,
// negative on failure. A failure code carries its family in the high half
// (0x8204 general, 0x8208 or 0xC208 document processing, 0x820F parsing and
// security) and a number in the low half; the codes are listed below.
// Documents are opaque handles made by PXCp_CreateDocument and ended by
// PXCp_Delete. Paths are UTF-16 and reach the file system as UTF-8.
// Passwords are byte strings holding UTF-8 text.
//
// Writes go to a temporary file beside the target, which replaces the target
// by rename only once complete: a failure or a kill meanwhile leaves the
// previous file whole.
#pragma once

#include <cstdint>
#include <string>

using PXCPResult = std::int32_t;
using PXCPDocument = std::uint32_t;

constexpr PXCPResult PXCPCode(std::uint32_t code) { return static_cast<PXCPResult>(code); }

// General family.
constexpr PXCPResult PXC_ERR_INV_ARG = PXCPCode(0x82040001);
constexpr PXCPResult PXC_ERR_INTERNAL = PXCPCode(0x82040011);
constexpr PXCPResult PXC_ERR_MEMALLOC = PXCPCode(0x820403E8);
constexpr PXCPResult PXC_ERR_NOT_INITIALIZED = PXCPCode(0x82042710);
// Document-processing family.
constexpr PXCPResult DPro_ERR_INVARG = PXCPCode(0x82080001);
constexpr PXCPResult DPro_Err_DocNotRead = PXCPCode(0x82082710);
constexpr PXCPResult DPro_Err_WrongPageNumber = PXCPCode(0x82082711);
constexpr PXCPResult DPro_Err_Internal = PXCPCode(0x82082714);
// Parsing and security family.
constexpr PXCPResult PS_ERR_INVALID_ARG = PXCPCode(0x820F0001);
constexpr PXCPResult PS_ERR_INVALID_FILE_FORMAT = PXCPCode(0x820F0002);
constexpr PXCPResult PS_ERR_INTERNAL = PXCPCode(0x820F0011);
constexpr PXCPResult PS_ERR_IONOTINITALIZED = PXCPCode(0x820F27A7);
constexpr PXCPResult PS_ERR_NoPassword = PXCPCode(0x820F27A8);
constexpr PXCPResult PS_ERR_UnknowCryptFlt = PXCPCode(0x820F27A9);
constexpr PXCPResult PS_ERR_WrongPassword = PXCPCode(0x820F27AA);
constexpr PXCPResult PS_ERR_WrongEncryptDict = PXCPCode(0x820F27AC);
// Answered by PXCp_ReadDocumentW when the document needs its open password.
constexpr PXCPResult PS_ERR_DocEncrypted = PXCPCode(0x820F27AD);
constexpr PXCPResult PS_ERR_WrongXRef = PXCPCode(0x820F27B1);
constexpr PXCPResult PS_ERR_DocAlreadyRead = PXCPCode(0x820F27B3);
constexpr PXCPResult PS_ERR_DocNotRead = PXCPCode(0x820F27B4);

// Pages given to PXCp_InsertPagesTo: first and last page (from 0) of the
// source, the target page they go before (-1: behind the last) and flags (0).
struct PXCPPageRange {
    std::int32_t StartPage;
    std::int32_t EndPage;
    std::int32_t InsertBefore;
    std::int32_t Flags;
};

// Permission bits of PXCp_SetPermissions' mask (a set bit allows).
constexpr std::uint32_t PXCP_PermPrint = 0x4;
constexpr std::uint32_t PXCP_PermModify = 0x8;
constexpr std::uint32_t PXCP_PermExtract = 0x10;
constexpr std::uint32_t PXCP_PermAnnotate = 0x20;
constexpr std::uint32_t PXCP_PermFillForms = 0x100;
constexpr std::uint32_t PXCP_PermAccessibility = 0x200;
constexpr std::uint32_t PXCP_PermAssemble = 0x400;
constexpr std::uint32_t PXCP_PermPrintHigh = 0x800;

// A new document without pages.
PXCPResult PXCp_CreateDocument(PXCPDocument* document);
// Ends the document and everything it keeps; the handle is invalid after.
PXCPResult PXCp_Delete(PXCPDocument document);

// Reads the file. PS_ERR_DocEncrypted when the file needs its open password:
// the read then goes on with PXCp_CheckPassword and PXCp_FinishReadDocument.
// A file that cannot be opened gives PS_ERR_IONOTINITALIZED, one that is no
// PDF or is damaged beyond repair PS_ERR_INVALID_FILE_FORMAT.
PXCPResult PXCp_ReadDocumentW(PXCPDocument document, const char16_t* path, std::int32_t flags);
// Tries the password on the file being read: PS_ERR_NoPassword for an empty
// and PS_ERR_WrongPassword for a wrong one; DocNotRead without a pending read.
PXCPResult PXCp_CheckPassword(PXCPDocument document, const char* password, std::int32_t length);
// Ends a read that needed a password; PS_ERR_DocNotRead while no password
// was accepted.
PXCPResult PXCp_FinishReadDocument(PXCPDocument document, std::int32_t flags);
// Progress callback of long operations; this toolkit reports none and
// accepts only a null callback.
PXCPResult PXCp_SetCallBack(PXCPDocument document, void* callback, void* data);

// Writes the document to path (which may be the file it was read from). The
// two arguments are the write mode (2: the whole file) and 1.
PXCPResult PXCp_WriteDocumentW(PXCPDocument document, const char16_t* path, std::int32_t mode, std::int32_t flags);

PXCPResult PXCp_GetPagesCount(PXCPDocument document, std::int32_t* count);
// The page's /Rotate in degrees (inherited values included); page from 0.
PXCPResult PXCp_PageGetRotate(PXCPDocument document, std::int32_t page, std::int32_t* angle);
PXCPResult PXCp_PageSetRotate(PXCPDocument document, std::int32_t page, std::int32_t angle);

// Security of the next write: with enable false the file is written without
// encryption; otherwise with the open (user) and permissions (owner)
// passwords, UTF-8 text of at most 127 bytes each (PXC_ERR_INV_ARG
// otherwise: nothing is cut or recoded behind the user's back).
PXCPResult PXCp_EnableSecurity(PXCPDocument document, bool enable, const char* openPassword,
                               const char* permissionsPassword);
// The allowed operations of the next encrypted write (PXCP_Perm bits); the
// level 128 asks for the strongest encryption the toolkit writes (AES with
// 256-bit keys). Kept also while security is off.
PXCPResult PXCp_SetPermissions(PXCPDocument document, std::int32_t level, std::uint32_t mask);

// Copies the source's pages of each range into the target before the
// range's InsertBefore page (-1: behind the last). Flags 1 and 0. The source
// may be deleted afterwards: the target keeps what it needs.
PXCPResult PXCp_InsertPagesTo(PXCPDocument source, PXCPDocument target, const PXCPPageRange* ranges,
                              std::int32_t rangeCount, std::int32_t flags);

// An entry of the document information written with the document ("Title",
// "Subject", "Author", "Keywords", "Creator", "Producer"); an empty value
// removes it.
PXCPResult PXCp_SetDocumentInfo(PXCPDocument document, const char16_t* name, const char16_t* value);
// The entry as the document will be written (empty when it has none).
PXCPResult PXCp_GetDocumentInfo(PXCPDocument document, const char16_t* name, std::u16string& value);

namespace PdfToolkit {
// Why the calling thread's last PXCp_WriteDocumentW failed, as
// "<file> cannot be written: <reason>"; empty after a success or when the
// document itself could not be written out.
std::string LastWriteError();
// The number of live documents (tests check that none is left).
int LiveDocumentCount();
} // namespace PdfToolkit
