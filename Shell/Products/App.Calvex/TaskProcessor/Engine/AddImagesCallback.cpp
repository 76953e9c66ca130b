/*
 * Answers the engine while images are added to a batch. Progress and open errors are passed to the
 * log through CCallbackBase, and every page of a file is chosen. Password requests are served from
 * a list that runs parallel to the file list, with a set of answered indexes and a shrinking
 * budget as the state between calls.
 */
#include "TaskProcessor/Engine/AddImagesCallback.h"

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "Base/Application/StartupMessages.h"

const OxObj::CError ERR_CV_WRONG_STORED_PASSWORD(u"ERR_CV_WRONG_STORED_PASSWORD", 1,
                                                 u"The password given for the file %0 is not correct.");

namespace {

// Password requests allowed per stored password.
constexpr int requestsPerPassword = 20;

OxObj::CUnicodeString NameWithExtension(const OxObj::CUnicodeString& path) {
    return OxObj::FileSystem::GetNameExt(path);
}

} // namespace

// The budget covers all files together: three passwords allow 60 requests. Both lists are copied
// into members, so the caller's arrays need not outlive the callback.
CAddImagesCallback::CAddImagesCallback(IProcessContext* context_, const OxObj::CArray<OxObj::CUnicodeString>& files_,
                                       const OxObj::CArray<OxObj::CString>& passwords_)
    : CCallbackBase(context_), files(files_), passwords(passwords_), budget(requestsPerPassword * passwords_.Size()) {
    if (!passwords.IsEmpty() && passwords.Size() != files.Size()) {
        OX_INTERNAL_ERROR();
    }
}

OxObj::CUnicodeString CAddImagesCallback::GetStageTitle() const {
    return MSG_CV_OPEN_IMAGES_MESSAGE_TITLE.UnicodeStr();
}

// With 3 files done and 1 left this reports 75. When both counts are zero it reports 100, which
// also avoids dividing by zero.
void CAddImagesCallback::OnProgress(int filesDone, int filesLeft) {
    const int files = filesDone + filesLeft;
    ReportProgress(files == 0 ? 100 : filesDone * 100 / files);
}

// Passing false for stop marks the process as having logged an error, but not as failed; -1 binds
// the line to no page.
void CAddImagesCallback::OnError(const OxObj::CUnicodeString& path, int, const OxObj::CUnicodeString& text) {
    ErrorLine(MSG_CV_ADD_IMAGES_ERROR.SubstParam(NameWithExtension(path), text), false, -1);
}

int CAddImagesCallback::RequestPassword(const OxObj::CUnicodeString& path, OxObj::CString& password) {
    if (passwords.IsEmpty()) {
        return PA_NoAnswer;
    }
    // The budget bounds the requests even if the engine keeps asking.
    if (budget <= 0) {
        OX_INTERNAL_ERROR();
        return PA_NoAnswer;
    }
    budget--;
    for (int i = 0; i < files.Size(); i++) {
        if (OxObj::FileSystem::CmpNames(files[i], path) != 0) {
            continue;
        }
        // insert gives false in second when index i was already there, so the test and the record
        // are one step.
        if (!answered.insert(i).second) {
            // Giving the same password again would only be refused again.
            ErrorLine(ERR_CV_WRONG_STORED_PASSWORD.GetText(NameWithExtension(path)), false, -1);
            return PA_NoAnswer;
        }
        password = passwords[i];
        return PA_Given;
    }
    OX_INTERNAL_ERROR();
    return PA_NoAnswer;
}

// Sets bits 0 to pageCount - 1; a count of zero leaves the set untouched.
void CAddImagesCallback::ChoosePages(const OxObj::CUnicodeString&, int, int pageCount, OxObj::CDynamicBitSet& pages) {
    for (int i = 0; i < pageCount; i++) {
        pages.Set(i);
    }
}
