/*
 * Wraps the PDF toolkit's handle-based calls in a document class and turns negative result codes
 * into raised errors. A checked result goes through CheckXChangeResult, which finds the code in
 * one table, takes the message object at the same index and picks the error by family. Reading,
 * changing and writing work on one toolkit handle, which the destructor ends even when an error is
 * raised on the way. CheckPdfOpenPassword runs the same read sequence as CXChangeDocument::Read,
 * but repeats the password step with the user's answers instead of raising an error.
 */
#include "Runs/PrintProcessor/XChangeSDK.h"

#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "Runs/PrintProcessor/PasswordPrompt.h"
#include "Base/Application/StartupMessages.h"

namespace {

// Selects the title error in CheckXChangeResult, so a new family needs a branch there too; without
// one it is reported under the PXC title.
enum TSdkFamily { SF_PXC, SF_DPro, SF_PS };

// Code is unsigned because the listed values have the top bit set; as a PXCPResult the same bits
// are a negative number.
struct CSdkCode {
    std::uint32_t Code;
    const WCHAR* Message;
    TSdkFamily Family;
};

// FindCode searches by exact value, so rows may stand in any order. Their positions still matter
// within one run, because sdkMessages holds its objects at the same indexes. Adding a row here is
// enough, as the message objects are built from the table.
const CSdkCode sdkCodes[] = {
        {0x82040001U, u"MSG_CV_SDK_PXC_ERR_INV_ARG", SF_PXC},
        {0x82040011U, u"MSG_CV_SDK_PXC_ERR_INTERNAL", SF_PXC},
        {0x820401F4U, u"MSG_CV_SDK_PXC_ERR_USER_BREAK", SF_PXC},
        {0x820403E8U, u"MSG_CV_SDK_PXC_ERR_MEMALLOC", SF_PXC},
        {0x820404B0U, u"MSG_CV_SDK_PXC_ERR_NOTIMPL", SF_PXC},
        {0x82042710U, u"MSG_CV_SDK_PXC_ERR_NOT_INITIALIZED", SF_PXC},
        {0x82042711U, u"MSG_CV_SDK_PXC_ERR_BAD_SPEC_VERSION", SF_PXC},
        {0x82042712U, u"MSG_CV_SDK_PXC_ERR_INVALIDIMAGEFORMAT", SF_PXC},
        {0x82042713U, u"MSG_CV_SDK_PXC_ERR_IMAGE_CLOSED", SF_PXC},
        {0x82042714U, u"MSG_CV_SDK_PXC_ERR_METAPARSE", SF_PXC},
        {0x82042715U, u"MSG_CV_SDK_PXC_ERR_NOMETAFILE", SF_PXC},
        {0x82042716U, u"MSG_CV_SDK_PXC_ERR_INVOBJ", SF_PXC},
        {0x82042717U, u"MSG_CV_SDK_PXC_ERR_NOPATH", SF_PXC},
        {0x82042718U, u"MSG_CV_SDK_PXC_ERR_NOTEXT", SF_PXC},
        {0x82042719U, u"MSG_CV_SDK_PXC_ERR_TEXT", SF_PXC},
        {0x8204271AU, u"MSG_CV_SDK_PXC_ERR_NOSTATE", SF_PXC},
        {0x8204271BU, u"MSG_CV_SDK_PXC_ERR_INVALIDFONT", SF_PXC},
        {0x8204271CU, u"MSG_CV_SDK_PXC_ERR_INCOMPATIBLEFONT", SF_PXC},
        {0x8204271DU, u"MSG_CV_SDK_PXC_ERR_INVALIDFONTNAME", SF_PXC},
        {0x8204271EU, u"MSG_CV_SDK_PXC_ERR_INVALIDFONTNUM", SF_PXC},
        {0x8204271FU, u"MSG_CV_SDK_PXC_ERR_ATM_INVALIDFONT", SF_PXC},
        {0x82042720U, u"MSG_CV_SDK_PXC_ERR_ATM_INVALIDFONTNAME", SF_PXC},
        {0x82042721U, u"MSG_CV_SDK_PXC_ERR_INVALIDFONTDATA", SF_PXC},
        {0x82042722U, u"MSG_CV_SDK_PXC_ERR_ALREADY_HAS_DC", SF_PXC},
        {0x82042723U, u"MSG_CV_SDK_PXC_ERR_HAS_NO_DC", SF_PXC},
        {0x82080001U, u"MSG_CV_SDK_DPro_ERR_INVARG", SF_DPro},
        {0x820804B0U, u"MSG_CV_SDK_DPro_ERR_NOTIMPL", SF_DPro},
        {0x82082710U, u"MSG_CV_SDK_DPro_Err_DocNotRead", SF_DPro},
        {0x82082711U, u"MSG_CV_SDK_DPro_Err_WrongPageNumber", SF_DPro},
        {0x82082712U, u"MSG_CV_SDK_DPro_Err_DocHasNoPages", SF_DPro},
        {0x82082713U, u"MSG_CV_SDK_DPro_Err_DocAlreadyRead", SF_DPro},
        {0x82082714U, u"MSG_CV_SDK_DPro_Err_Internal", SF_DPro},
        {0x82082715U, u"MSG_CV_SDK_DPro_Err_DocHasNoBookmarks", SF_DPro},
        {0x82082716U, u"MSG_CV_SDK_DPro_Err_InvalidBMHandler", SF_DPro},
        {0x82082717U, u"MSG_CV_SDK_DPro_Err_BMItemNotPresent", SF_DPro},
        {0x82082718U, u"MSG_CV_SDK_DPro_Err_InvalidDestType", SF_DPro},
        {0x82082719U, u"MSG_CV_SDK_DPro_Err_InvalidDestiation", SF_DPro},
        {0x8208271AU, u"MSG_CV_SDK_DPro_Err_InvalidReadSeq", SF_DPro},
        {0x8208271BU, u"MSG_CV_SDK_DPro_Err_InvalidImageObj", SF_DPro},
        {0x8208271CU, u"MSG_CV_SDK_DPro_Err_InvalidImageNumber", SF_DPro},
        {0x8208271DU, u"MSG_CV_SDK_DPro_Err_InvalidImageFormat", SF_DPro},
        {0x8208271EU, u"MSG_CV_SDK_DPro_Err_WatermarkProcess", SF_DPro},
        {0x8208271FU, u"MSG_CV_SDK_DPro_Err_InvalidChunkIndex", SF_DPro},
        {0x82082720U, u"MSG_CV_SDK_DPro_Err_InvalidVarType", SF_DPro},
        {0x82082721U, u"MSG_CV_SDK_DPro_Err_InvalidIndex", SF_DPro},
        {0x82082722U, u"MSG_CV_SDK_DPro_Err_InvalidPageObj", SF_DPro},
        {0x82082723U, u"MSG_CV_SDK_DPro_Err_InvalidContent", SF_DPro},
        {0x82082724U, u"MSG_CV_SDK_DPro_Err_LibMissImage", SF_DPro},
        {0x82082725U, u"MSG_CV_SDK_DPro_Err_InvalidFont", SF_DPro},
        {0x82082726U, u"MSG_CV_SDK_DPro_Err_InvalidObj", SF_DPro},
        {0x82082727U, u"MSG_CV_SDK_DPro_Err_LibMissPdfXchange", SF_DPro},
        {0x82082728U, u"MSG_CV_SDK_DPro_Err_UnableToResolveDest", SF_DPro},
        {0x82082729U, u"MSG_CV_SDK_DPro_Err_InvalidOutlineItem", SF_DPro},
        {0x8208272AU, u"MSG_CV_SDK_DPro_Err_InvalidThread", SF_DPro},
        {0x8208272BU, u"MSG_CV_SDK_DPro_Err_ObjHasStream", SF_DPro},
        {0x8208272CU, u"MSG_CV_SDK_DPro_Err_InvalidSaveOpts", SF_DPro},
        {0x8208272DU, u"MSG_CV_SDK_DPro_Err_AnnotationProcess", SF_DPro},
        {0xC20801F4U, u"MSG_CV_SDK_DPro_ERR_USER_BREAK", SF_DPro},
        {0xC20803E8U, u"MSG_CV_SDK_DPro_ERR_MEMALLOC", SF_DPro},
        {0x820F0001U, u"MSG_CV_SDK_PS_ERR_INVALID_ARG", SF_PS},
        {0x820F0002U, u"MSG_CV_SDK_PS_ERR_INVALID_FILE_FORMAT", SF_PS},
        {0x820F0011U, u"MSG_CV_SDK_PS_ERR_INTERNAL", SF_PS},
        {0x820F01F4U, u"MSG_CV_SDK_PS_ERR_USER_BREAK", SF_PS},
        {0x820F03E8U, u"MSG_CV_SDK_PS_ERR_MEMALLOC", SF_PS},
        {0x820F04B0U, u"MSG_CV_SDK_PS_ERR_NOTIMPLEMENTED", SF_PS},
        {0x820F2710U, u"MSG_CV_SDK_PS_ERR_UnsupportedDecodeFilter", SF_PS},
        {0x820F2711U, u"MSG_CV_SDK_PS_ERR_UnsupportedPredictor", SF_PS},
        {0x820F2712U, u"MSG_CV_SDK_PS_ERR_InavidInBufferSize", SF_PS},
        {0x820F2716U, u"MSG_CV_SDK_PS_ERR_REQUIRED_PROP_NOT_SET", SF_PS},
        {0x820F2717U, u"MSG_CV_SDK_PS_ERR_INVALID_PROP_TYPE", SF_PS},
        {0x820F2718U, u"MSG_CV_SDK_PS_ERR_INVALID_PROP_VALUE", SF_PS},
        {0x820F2719U, u"MSG_CV_SDK_PS_ERR_INVALID_OBJECT_NUM", SF_PS},
        {0x820F271CU, u"MSG_CV_SDK_PS_ERR_INVALID_PS_OPERATOR", SF_PS},
        {0x820F271DU, u"MSG_CV_SDK_PS_ERR_NOT_ENOUGH_DATA_IN_STREAM", SF_PS},
        {0x820F271EU, u"MSG_CV_SDK_PS_ERR_INVALID_COLORSPACE", SF_PS},
        {0x820F271FU, u"MSG_CV_SDK_PS_ERR_INVALIDACROFORM", SF_PS},
        {0x820F2720U, u"MSG_CV_SDK_PS_ERR_INVALIDFORMFIELD", SF_PS},
        {0x820F2773U, u"MSG_CV_SDK_PS_ERR_INVALID_FONT_STRUCTURE", SF_PS},
        {0x820F2774U, u"MSG_CV_SDK_PS_ERR_UNSUPPORTED_FONT_TYPE", SF_PS},
        {0x820F2787U, u"MSG_CV_SDK_PS_ERR_UNKNOWN_OPERATOR", SF_PS},
        {0x820F2788U, u"MSG_CV_SDK_PS_ERR_INVALID_CONTENT_STATE", SF_PS},
        {0x820F27A5U, u"MSG_CV_SDK_PS_ERR_TokenParseError", SF_PS},
        {0x820F27A7U, u"MSG_CV_SDK_PS_ERR_IONOTINITALIZED", SF_PS},
        {0x820F27A8U, u"MSG_CV_SDK_PS_ERR_NoPassword", SF_PS},
        {0x820F27A9U, u"MSG_CV_SDK_PS_ERR_UnknowCryptFlt", SF_PS},
        {0x820F27AAU, u"MSG_CV_SDK_PS_ERR_WrongPassword", SF_PS},
        {0x820F27ABU, u"MSG_CV_SDK_PS_ERR_InvlaidObjStruct", SF_PS},
        {0x820F27ACU, u"MSG_CV_SDK_PS_ERR_WrongEncryptDict", SF_PS},
        {0x820F27ADU, u"MSG_CV_SDK_PS_ERR_DocEncrypted", SF_PS},
        {0x820F27AEU, u"MSG_CV_SDK_PS_ERR_DocNOTEncrypted", SF_PS},
        {0x820F27AFU, u"MSG_CV_SDK_PS_ERR_WrongObjStream", SF_PS},
        {0x820F27B0U, u"MSG_CV_SDK_PS_ERR_WrongTrailer", SF_PS},
        {0x820F27B1U, u"MSG_CV_SDK_PS_ERR_WrongXRef", SF_PS},
        {0x820F27B2U, u"MSG_CV_SDK_PS_ERR_WrongDecodeParms", SF_PS},
        {0x820F27B3U, u"MSG_CV_SDK_PS_ERR_XRefNotFounded", SF_PS},
        {0x820F27B4U, u"MSG_CV_SDK_PS_ERR_DocAlreadyRead", SF_PS},
        {0x820F27B5U, u"MSG_CV_SDK_PS_ERR_DocNotRead", SF_PS},
        {0x820F27B6U, u"MSG_CV_SDK_PS_ERR_WrongObjNum", SF_PS},
        {0x820F27B7U, u"MSG_CV_SDK_PS_ERR_InvalidFilterIndex", SF_PS},
        {0x820F27B8U, u"MSG_CV_SDK_PS_ERR_InvalidStreamOffset", SF_PS},
};

// The code's message objects, in the order of the table.
class CSdkMessages {
public:
    // Adds exactly one object for each row and skips none, which is what lets an index from
    // FindCode serve both the table and this list. The table stands above the global object in
    // this file, so it is ready when this constructor runs at program start.
    CSdkMessages() {
        for (const CSdkCode& code : sdkCodes) {
            messages.Add(new OxObj::CMessage(code.Message, 0));
        }
    }
    // The array holds plain pointers and this class owns them, which is also why copying is ruled
    // out: two copies would delete the same messages.
    ~CSdkMessages() {
        for (OxObj::CMessage* message : messages) {
            delete message;
        }
    }
    CSdkMessages(const CSdkMessages&) = delete;
    CSdkMessages& operator=(const CSdkMessages&) = delete;
    // Does no range check of its own; the caller must have turned away the -1 of FindCode first.
    const OxObj::CMessage& operator[](int index) const { return *messages[index]; }

private:
    OxObj::CArray<OxObj::CMessage*> messages;
};
const CSdkMessages sdkMessages;
// Carries its own text, unlike the messages of the table, which are built from a name alone.
const OxObj::CMessage MSG_CV_SDK_UNKNOWN_ERROR(u"MSG_CV_SDK_UNKNOWN_ERROR", 0, u"Unknown error");

// The cast makes the negative result comparable with the table: the result with the bits
// 0x820F27AA matches the WrongPassword row of the PS family. A code that is not listed gives -1,
// and so does zero, so both callers test for a negative index before using it.
int FindCode(PXCPResult code) {
    for (int i = 0; i < static_cast<int>(std::size(sdkCodes)); i++) {
        if (sdkCodes[i].Code == static_cast<std::uint32_t>(code)) {
            return i;
        }
    }
    return -1;
}

// Line numbers of the toolkit wrapper's internal errors.
constexpr int readWithoutDocumentLine = 57;
constexpr int securityWithoutDocumentLine = 73;
constexpr int writeWithoutDocumentLine = 95;

// Catches use after Release, which sets the handle to zero. The line number is the caller's
// constant, so the report tells Read (57), SetSecurity (73) and Write (95) apart, and it does not
// shift when code here moves.
void RequireHandle(PXCPDocument handle, int line) {
    if (handle == 0) {
        OX_INTERNAL_ERROR_AT("XChangeSDK", line);
    }
}

} // namespace

const OxObj::CError ERR_CV_TEXT_AS_GIVEN(u"ERR_CV_EMPTY", 1, u"%0");

// Only looks the name up and raises nothing. The pointer refers to static data, so the caller must
// not free it. A success code is not in the table and therefore gives the unknown name as well.
const WCHAR* XChangeMessageName(PXCPResult code) {
    const int index = FindCode(code);
    return index < 0 ? MSG_CV_SDK_UNKNOWN_ERROR.GetName() : sdkCodes[index].Message;
}

// Lets zero and positive results through unchanged, so a call can be wrapped in place and its
// value still used. For 0x820F27AA the error is the PS title with the WrongPassword message and
// those hexadecimal digits as its two arguments.
PXCPResult CheckXChangeResult(PXCPResult code) {
    if (code >= 0) {
        return code;
    }
    const int index = FindCode(code);
    const OxObj::CUnicodeString text =
            index < 0 ? MSG_CV_SDK_UNKNOWN_ERROR.UnicodeStr() : sdkMessages[index].UnicodeStr();
    // Without the cast to unsigned the number would be negative and its digits would not match the
    // table.
    const OxObj::CUnicodeString hex = OxObj::UnicodeStr(static_cast<unsigned>(code), 16);
    // A code that is not listed has no family, so it is reported under the PXC title with the
    // unknown text; the hexadecimal code is then what identifies it.
    const TSdkFamily family = index < 0 ? SF_PXC : sdkCodes[index].Family;
    const OxObj::CError& error = family == SF_PS     ? ERR_CV_SDK_TITLE_PS
                                 : family == SF_DPro ? ERR_CV_SDK_TITLE_DPro
                                                     : ERR_CV_SDK_TITLE_PXC;
    OxObj::GenerateCheck(error, text, hex);
    return code;
}

// The flags are restrictions while the mask holds permissions, so each test adds its bits when the
// flag is clear. With flags 0x2 only 0x100 is left out and the mask is 0xE3C; with flags 0xF it is
// 0. Other flag bits are ignored.
std::uint32_t PermissionMask(int flags) {
    std::uint32_t mask = 0;
    if ((flags & 0x4) == 0) {
        mask |= 0x804;
    }
    // Editing covers changing the content, the comments' layer and the
    // pages themselves (assembly), as the printer's own levels do.
    if ((flags & 0x1) == 0) {
        mask |= 0x428;
    }
    if ((flags & 0x8) == 0) {
        mask |= 0x230;
    }
    if ((flags & 0x2) == 0) {
        mask |= 0x100;
    }
    return mask;
}

// The remainder keeps the sign of the angle, so for multiples of 90 it lies between -270 and 270.
// Adding 450 (a full turn and 90) or 270 (a full turn less 90) keeps the sum from going below zero
// before the last remainder. Clockwise, 270 gives 720 and so 0, and -90 gives 360 and so 0; the
// other way, 0 gives 270 and -270 gives 0.
int QuarterTurn(int angle, bool clockwise) { return (angle % 360 + (clockwise ? 450 : 270)) % 360; }

CXChangeDocument::CXChangeDocument() { CheckXChangeResult(PXCp_CreateDocument(&handle)); }

// The password is used only when the toolkit answers that the document is encrypted; for an
// unprotected file it is ignored.
void CXChangeDocument::Read(const OxObj::CUnicodeString& path, const OxObj::CString& password) {
    RequireHandle(handle, readWithoutDocumentLine);
    PXCPResult result = PXCp_ReadDocumentW(handle, path.Ptr(), 0);
    // This answer is a request for the password, not yet a failure. The password has to be
    // accepted before the read can be finished, and the result of the finish then replaces the
    // first one for the check below.
    if (result == PS_ERR_DocEncrypted) {
        CheckXChangeResult(PXCp_CheckPassword(handle, password.Ptr(), password.GetLength()));
        result = PXCp_FinishReadDocument(handle, 0);
    }
    CheckXChangeResult(result);
    CheckXChangeResult(PXCp_SetCallBack(handle, nullptr, nullptr));
}

void CXChangeDocument::Write(const OxObj::CUnicodeString& path) {
    RequireHandle(handle, writeWithoutDocumentLine);
    const PXCPResult result = PXCp_WriteDocumentW(handle, path.Ptr(), 2, 1);
    // A file that could not be written (a full disk, a folder without
    // access) is named with its reason, not reported as a damaged PDF.
    const std::string reason = result < 0 ? PdfToolkit::LastWriteError() : std::string();
    if (!reason.empty()) {
        OxObj::GenerateCheck(ERR_CV_TEXT_AS_GIVEN, OxObj::CUnicodeString::FromUtf8(reason + "."));
    }
    // Reached by a failure without a reason, which is then reported by its toolkit code.
    CheckXChangeResult(result);
}

int CXChangeDocument::GetPageCount() {
    std::int32_t count = 0;
    CheckXChangeResult(PXCp_GetPagesCount(handle, &count));
    return count;
}

bool CXChangeDocument::RotatePage(bool clockwise, int page) {
    std::int32_t angle = 0;
    CheckXChangeResult(PXCp_PageGetRotate(handle, page, &angle));
    // QuarterTurn relies on multiples of 90, so the page is turned away before anything is set. An
    // angle of 45 returns false, while -90 and 450 are accepted and come back within 0 to 270.
    if (angle % 90 != 0) {
        return false;
    }
    CheckXChangeResult(PXCp_PageSetRotate(handle, page, QuarterTurn(angle, clockwise)));
    return true;
}

void CXChangeDocument::SetSecurity(const OxObj::CString& openPassword, const OxObj::CString& permissionsPassword,
                                   int flags) {
    RequireHandle(handle, securityWithoutDocumentLine);
    // One password of either kind is enough to switch the security on.
    const bool enabled = !openPassword.IsEmpty() || !permissionsPassword.IsEmpty();
    CheckXChangeResult(PXCp_EnableSecurity(handle, enabled, openPassword.Ptr(), permissionsPassword.Ptr()));
    CheckXChangeResult(PXCp_SetPermissions(handle, 128, PermissionMask(flags)));
}

// The source is a document of its own that lives only for this call; its destructor releases it
// also when the reading or the insertion raises an error.
void CXChangeDocument::AppendPages(const OxObj::CUnicodeString& sourcePath, const OxObj::CString& sourcePassword) {
    CXChangeDocument source;
    source.Read(sourcePath, sourcePassword);
    const int count = source.GetPageCount();
    // Pages count from 0 and the last one is included, so a source of 3 pages is given as 0 to 2.
    const PXCPPageRange range{0, count - 1, -1, 0};
    CheckXChangeResult(PXCp_InsertPagesTo(source.handle, handle, &range, 1, 0));
}

// Setting the handle to zero lets the destructor run after an explicit call without deleting
// twice. The result of the deletion is not checked, because an error raised inside the destructor
// would end the program.
void CXChangeDocument::Release() {
    if (handle != 0) {
        PXCp_Delete(handle);
        handle = 0;
    }
}

// Reads into a document that is thrown away, so the caller gains only the answer and the password.
// After true for a protected file, password holds the one that was accepted, ready for Read or
// AppendPages; for an unprotected file it is left as it came in.
bool CheckPdfOpenPassword(const OxObj::CUnicodeString& path, HWND parent, OxObj::CString& password) {
    CXChangeDocument document;
    const PXCPResult read = PXCp_ReadDocumentW(document.Handle(), path.Ptr(), 0);
    if (read != PS_ERR_DocEncrypted) {
        CheckXChangeResult(read);
        return true;
    }
    // The caller's password is tried before the user is asked, so a correct one brings up no
    // question. This is also the only place where an empty password is tried, since an empty
    // answer below means giving up.
    PXCPResult check = PXCp_CheckPassword(document.Handle(), password.Ptr(), password.GetLength());
    while (check < 0) {
        password = CGetPasswordDialog::AskPassword(parent, path, false);
        if (password.IsEmpty()) {
            return false;
        }
        check = PXCp_CheckPassword(document.Handle(), password.Ptr(), password.GetLength());
    }
    // Accepting the password does not complete the read; an error in the rest of the file shows up
    // only here and is raised instead of returning true.
    CheckXChangeResult(PXCp_FinishReadDocument(document.Handle(), 0));
    return true;
}
