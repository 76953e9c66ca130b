// The PDF attachments of the e-mail message the office add-in's mail button
// handed over: the main window in its mail-attachment mode opens one of
// them instead of a file from disk. The holder lists the attachments whose
// names end in ".pdf", lets the user choose one when there is a choice,
// saves it into a temporary file and keeps that file while it is current.
#pragma once

#include <vector>

#include "Com/Com.h"
#include "OxObj/UnicodeString.h"
#include "Tesk/WinUser.h"

// One PDF attachment: its one-based index in the message's attachments and
// its file name as the mail program reports it, reduced to a bare file name.
struct CPdfAttachment {
    int Index = 0;
    OxObj::CUnicodeString Name;
};
// Keyed by index: two attachments of the same name stay two entries.
using CPdfAttachments = std::vector<CPdfAttachment>;

class CMailAttachmentHolder {
public:
    CMailAttachmentHolder() = default;
    virtual ~CMailAttachmentHolder();
    CMailAttachmentHolder(const CMailAttachmentHolder&) = delete;
    CMailAttachmentHolder& operator=(const CMailAttachmentHolder&) = delete;

    // Takes its own reference on the attachments collection (the mail
    // program's "Attachments" object) and counts its PDF attachments;
    // ERR_CV_INVALID_MAIL when there is none.
    void SetAttachments(IDispatch* attachments);
    // The temporary file holding the chosen PDF attachment, or an empty text
    // when the user cancelled the chooser. The chooser shows when there are
    // several PDF attachments, or always when forced (the Open command).
    OxObj::CUnicodeString GetAttachmentFile(bool forceChooser, HWND parent);
    // The bare file name of the attachment in the saved file.
    OxObj::CUnicodeString GetAttachmentName() const { return attachmentName; }
    int GetPdfCount() const { return pdfCount; }

protected:
    // Shows the chooser for the attachments, modally over the parent: the
    // chosen attachment's index, or -1 when the user did not confirm.
    virtual int ChooseAttachment(const CPdfAttachments& attachments, HWND parent);

private:
    // Raises ERR_CV_INVALID_MAIL without a collection, ERR_CV_CLOSE_ATTACHMENT
    // (and lets the collection go) when the mail program no longer answers.
    void CheckConnection();
    CPdfAttachments CollectPdfAttachments();

    Com::CComPtr<IDispatch> attachments;
    OxObj::CUnicodeString savedFile;
    OxObj::CUnicodeString attachmentName;
    int savedIndex = -1;
    int pdfCount = 0;
};
