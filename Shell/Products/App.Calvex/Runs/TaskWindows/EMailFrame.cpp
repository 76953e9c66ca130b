/*
 * Turns the source into a temporary PDF and passes it to the mail support as an attachment. OK has
 * two roles: without a source it starts the task, and with one it runs Send. Send checks the
 * recipients, hides the window, prints into a private folder, adds a Bates pass when that is
 * enabled, and calls SendMail. The temporary folder is a local of Send, so the mail call has to be
 * done with the attachment before Send returns.
 */
#include "Runs/TaskWindows/EMailFrame.h"

#include "Base/Support/MAPISupport.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Messages.h"
#include "Runs/PrintProcessor/PrintProcessor.h"
#include "Options/Settings/ShellSettings.h"
#include "Base/Application/StartupMessages.h"
#include "Runs/TaskWindows/TaskFiles.h"
#include "Runs/TaskWindows/TaskRequest.h"

using OxObj::CUnicodeString;

namespace {

constexpr int emailHeaderIcon = 150;
constexpr UINT errorIcon = 0x10;
// The name of the PDF while it waits for the mail program.
const WCHAR* const temporaryPdfName = u"p3e.pdf";

const OxObj::CMessage MSG_CV_EMAIL_BAD_RECIPIENT(
        u"MSG_CV_EMAIL_BAD_RECIPIENT", 1,
        u"'%0' is not an e-mail address. Please correct it in To (several addresses are separated by commas).");
const OxObj::CMessage MSG_CV_EMAIL_NO_RECIPIENT(u"MSG_CV_EMAIL_NO_RECIPIENT", 0,
                                                u"The message has no recipient, and only the mail server was left to "
                                                u"send it. Please type the recipient's e-mail address in To.");
const OxObj::CMessage MSG_CV_EMAIL_KEPT(u"MSG_CV_EMAIL_KEPT", 1,
                                        u"The message was kept in '%0'; you can send it from your mail program.");

} // namespace

CEMailFrame::CEMailFrame() : CSourceFrame(u"IDD_CV_EMAIL", emailHeaderIcon, PPM_NoSaveAs | PPM_Bates) {}

void CEMailFrame::UpdateTexts() {
    // Without a source the OK button carries the caption of the open dialog, matching what OnOK
    // does in that state.
    if (source.IsEmpty()) {
        SetDlgItemText(IDOK, MSG_CV_PRINT_OPEN_DIALOG_CAPTION.UnicodeStr().Ptr());
        return;
    }
    SetDlgItemText(IDOK, GetOkText().Ptr());
    ShowSourceInCaption(source);
}

void CEMailFrame::OnOK() {
    if (source.IsEmpty()) {
        StartTask();
        return;
    }
    RunOkStep([this] { return Send(); });
}

bool CEMailFrame::CheckRecipients() {
    OxObj::CArray<CUnicodeString> addresses;
    CUnicodeString wrong;
    // The split addresses serve only this check; SendMail reads the To box again and passes on its
    // whole text.
    if (CMAPISupport::SplitAddresses(GetDlgItemText(RecipientsId).c_str(), addresses, wrong)) {
        return true;
    }
    OxObj::MessageBoxW(MSG_CV_EMAIL_BAD_RECIPIENT.SubstParam(wrong), errorIcon);
    ::SetFocus(GetDlgItem(RecipientsId));
    return false;
}

bool CEMailFrame::Send() {
    // Done while the window is still visible, so that the focus can return to the To box, and
    // before any time goes into printing.
    if (!CheckRecipients()) {
        return false;
    }
    ShowWindow(SW_HIDE);
    // Every file of the step lives in this folder and goes with it.
    CPrivateTempFolder folder;
    CPrintProcessor processor;
    CPrintRequest request = MakePrintRequest(printPane);
    request.SourceName = source;
    const bool bates = GetShellSettings().EnableBatesStamping;
    // Both calls come before the printing, so anything they raise ends the step before a PDF is
    // made. The passwords are compared while the request still holds them.
    if (bates) {
        CheckDifferentPasswords(request);
        GetCurrentBatesProfile();
    }
    // The copy takes the temporary path and may lose its passwords, while the request keeps them
    // for ApplyBatesPass to secure the final file.
    CPrintRequest printed = request;
    printed.OutputPath = folder.NewFile(temporaryPdfName);
    if (bates) {
        // Stamped before it is secured; the stamped, secured PDF is a second file.
        printed.OpenPassword = OxObj::CString();
        printed.PermissionsPassword = OxObj::CString();
    }
    IDispatch* document = GetSourceObject();
    bool done = processor.Process(printed, document);
    // The reference from GetSourceObject belongs to this method and may be null.
    if (document != nullptr) {
        document->Release();
    }
    CUnicodeString errorText = processor.GetErrorText();
    if (!done && errorText.IsEmpty()) {
        return true; // not saved by the user's choice: the window closes
    }
    // Without Bates numbers the printed file itself is sent. With them the attachment becomes the
    // output of the second pass, whose failure is reported like one of the printing.
    CUnicodeString attachment = printed.OutputPath;
    if (done && bates) {
        attachment = folder.NewFile(temporaryPdfName);
        done = ApplyBatesPass(printed.OutputPath, request, attachment, errorText);
    }
    if (!done) {
        ShowPrintFailure(source, errorText);
        return false;
    }
    // A message that nothing could send fails the task; the window comes back.
    if (!SendMail(attachment)) {
        ShowWindow(SW_SHOW);
        return false;
    }
    return true;
}

bool CEMailFrame::SendMail(const CUnicodeString& pdf) {
    // For a source report.docx the attachment and the subject show report.pdf instead of the
    // temporary name, while the note text names report.docx.
    CUnicodeString shownName = OxObj::FileSystem::GetNameExt(source);
    OxObj::FileSystem::ReplaceExt(shownName, u"pdf");
    CMailRequest mail;
    mail.Subject = MSG_CV_EMAIL_SUBJECT.SubstParam(shownName);
    mail.NoteText = MSG_CV_EMAIL_TEXT.SubstParam(OxObj::FileSystem::GetNameExt(source));
    mail.Paths.Add(pdf);
    mail.DisplayNames.Add(shownName);
    mail.RecipientAddress = GetDlgItemText(RecipientsId).c_str();
    CMAPISupport sender(false);
    const int result = sender.SendFiles(mail);
    // Only these two results count as failure; with any other one the window may close.
    if (result != CMAPISupport::SR_Failed && result != CMAPISupport::SR_NoRecipient) {
        return true;
    }
    CUnicodeString text = result == CMAPISupport::SR_NoRecipient ? MSG_CV_EMAIL_NO_RECIPIENT.UnicodeStr()
                                                                 : MSG_CV_CANT_SEND_MAIL.UnicodeStr();
    if (!sender.GetKeptMessage().IsEmpty()) {
        text += u"\n\n";
        text += MSG_CV_EMAIL_KEPT.SubstParam(sender.GetKeptMessage());
    }
    OxObj::MessageBoxW(text, errorIcon);
    return false;
}
