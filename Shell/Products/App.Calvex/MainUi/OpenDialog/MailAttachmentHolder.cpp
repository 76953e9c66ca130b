/*
 * Talks to the mail program by name through IDispatch and turns one PDF attachment of a message
 * into a temporary file. Each listing first tests the connection and then walks the collection;
 * the one-based indexes found there travel through the chooser and back to the saving step.
 * savedIndex and savedFile work as a cache of one entry, so asking again for the attachment
 * already saved returns the same file without a second save. A cancelled chooser ends in an empty
 * text, while trouble with the message is raised as a check.
 */
#include "MainUi/OpenDialog/MailAttachmentHolder.h"

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "MainUi/OpenDialog/PDFAttachmentsDialog.h"
#include "SharedToolset/DispatchCalls.h"
#include "Base/Application/StartupMessages.h"

using OxObj::CUnicodeString;
using namespace DispatchCalls;

namespace {

bool IsPdfAttachmentName(const CUnicodeString& name) {
    return OxObj::FileSystem::GetExt(name).CompareNoCase(u".pdf") == 0;
}

// The mail program's name for an attachment may carry folders of either
// system: only the last part is a file name the program may use.
CUnicodeString BareFileName(const CUnicodeString& name) {
    // For "in/out\a.pdf" start moves to 3 and then to 7, which leaves "a.pdf". A name without
    // separators comes back whole.
    int start = 0;
    for (int i = 0; i < name.GetLength(); i++) {
        if (name[i] == u'/' || name[i] == u'\\') {
            start = i + 1;
        }
    }
    return name.Mid(start);
}

Com::CComPtr<IDispatch> ItemAt(IDispatch* attachments, int index) {
    Com::CVariant item = Call(attachments, u"Item", {Long(index)});
    // An answer of another variant type becomes a null pointer, which both callers test for.
    return Com::CComPtr<IDispatch>(item.vt == VT_DISPATCH ? item.pdispVal : nullptr);
}

} // namespace

// The saved file stays: the document open in the window may still read it;
// the temporary files' clean-up at the process's end removes it.
CMailAttachmentHolder::~CMailAttachmentHolder() = default;

void CMailAttachmentHolder::SetAttachments(IDispatch* collection) {
    attachments = collection;
    pdfCount = static_cast<int>(CollectPdfAttachments().size());
    if (pdfCount < 1) {
        OxObj::GenerateCheck(ERR_CV_INVALID_MAIL);
    }
}

void CMailAttachmentHolder::CheckConnection() {
    if (attachments.IsNull()) {
        OxObj::GenerateCheck(ERR_CV_INVALID_MAIL);
    }
    Com::CComPtr<IDispatch> application;
    try {
        // This read is a probe: the value serves only the null test below, but the call fails once
        // the mail program no longer answers.
        application = GetObject(attachments, u"Application");
    } catch (OxObj::CException* exception) {
        // The mail program was closed or the message is gone.
        const CUnicodeString text = exception->GetErrorText();
        exception->Delete();
        // With the collection released, the next call stops at the null test above instead of
        // probing a dead connection again.
        attachments.Release();
        pdfCount = 0;
        OxObj::GenerateCheck(ERR_CV_CLOSE_ATTACHMENT, text);
    }
    if (application.IsNull()) {
        OxObj::GenerateCheck(ERR_CV_INVALID_MAIL);
    }
}

CPdfAttachments CMailAttachmentHolder::CollectPdfAttachments() {
    CheckConnection();
    CPdfAttachments found;
    // The count is read again at every step: the message may change meanwhile.
    for (int i = 1; i <= LongOf(Get(attachments, u"Count")); i++) {
        Com::CComPtr<IDispatch> item = ItemAt(attachments, i);
        if (item.IsNull()) {
            continue;
        }
        const CUnicodeString name = BareFileName(TextOf(Get(item, u"FileName")));
        if (IsPdfAttachmentName(name)) {
            // The index counts all attachments, not just the PDF ones: for a.doc, b.pdf and c.pdf
            // the list holds 2 and 3. ItemAt needs it in this form later.
            found.push_back({i, name});
        }
    }
    return found;
}

int CMailAttachmentHolder::ChooseAttachment(const CPdfAttachments& pdfAttachments, HWND parent) {
    CPDFAttachmentsDialog dialog(pdfAttachments);
    return dialog.DoModal(parent) == IDOK ? dialog.GetChosenIndex() : -1;
}

CUnicodeString CMailAttachmentHolder::GetAttachmentFile(bool forceChooser, HWND parent) {
    const CPdfAttachments found = CollectPdfAttachments();
    pdfCount = static_cast<int>(found.size());
    if (pdfCount < 1) {
        OxObj::GenerateCheck(ERR_CV_INVALID_MAIL);
    }
    int chosen = found[0].Index;
    if (found.size() > 1 || forceChooser) {
        chosen = ChooseAttachment(found, parent);
        if (chosen < 0) {
            return {};
        }
    }
    // chosen is not negative here and savedIndex starts at -1, so the first request cannot match.
    if (chosen == savedIndex) {
        return savedFile;
    }
    // The message may have changed while the modal chooser was open, so the index is measured
    // against the present count.
    if (chosen < 1 || chosen > LongOf(Get(attachments, u"Count"))) {
        OxObj::GenerateCheck(ERR_CV_CHANGED_MAIL);
    }
    Com::CComPtr<IDispatch> item = ItemAt(attachments, chosen);
    if (item.IsNull()) {
        OxObj::GenerateCheck(ERR_CV_CANT_SAVE_PDF_FROM_MAIL);
    }
    // The attachment goes into a new file, so a failed save leaves the former savedFile and
    // savedIndex as they were.
    const CUnicodeString file = OxObj::TempFile::New(u"sa2");
    bool saved = false;
    try {
        Call(item, u"SaveAsFile", {Text(file)});
        saved = true;
    } catch (OxObj::CException* exception) {
        // The failure is only noted here; removing the unfinished file and raising the check
        // follow outside the handler.
        exception->Delete();
    }
    if (!saved) {
        OxObj::TempFile::Delete(file);
        OxObj::GenerateCheck(ERR_CV_CANT_SAVE_PDF_FROM_MAIL);
    }
    if (!savedFile.IsEmpty()) {
        OxObj::TempFile::Delete(savedFile);
        savedFile.Empty();
    }
    savedIndex = chosen;
    attachmentName = BareFileName(TextOf(Get(item, u"FileName")));
    savedFile = file;
    return savedFile;
}
