// The chooser of the PDF attachments of an e-mail message: one list entry
// per attachment, in name order; Open (or a double click) takes the marked one.
#pragma once

#include "MainUi/OpenDialog/MailAttachmentHolder.h"
#include "Tesk/Dialog.h"
#include "Tesk/ImageList.h"

class CPDFAttachmentsDialog : public Tesk::CDialog {
public:
    static constexpr int ListId = 1190;

    // The attachments are borrowed and must outlive the dialog.
    explicit CPDFAttachmentsDialog(const CPdfAttachments& attachments);
    ~CPDFAttachmentsDialog() override;

    // The index of the chosen attachment once the dialog ended with OK; -1 before.
    int GetChosenIndex() const { return chosenIndex; }

    bool OnInitDialog(HWND focus) override;
    void DoDataExchange(Tesk::CDataExchange& exchange) override;
    void DoUpdateUI() override;
    // Open: takes the marked attachment; without a mark the dialog stays open.
    void OnOK() override;

protected:
    bool OnNotify(const NMHDR& header, LRESULT& result) override;

private:
    // The marked entry of the list, or -1.
    int MarkedItem() const;

    const CPdfAttachments& attachments;
    int chosenIndex = -1;
    // The entries' picture, the dialog's own.
    HIMAGELIST pictures = nullptr;
};
