/*
 * Shows the borrowed attachments in a list view sorted by name and returns the index of the marked
 * one. Each row carries its attachment's own index as item data, so the result does not depend on
 * the row's position. The OK button and a double click meet in OnOK, which insists on a marked
 * row; the Save step of the data exchange then copies the index into chosenIndex.
 */
#include "MainUi/OpenDialog/PDFAttachmentsDialog.h"

#include <algorithm>

#include "OxObj/Exception.h"
#include "Tesk/Controls.h"
#include "Tesk/DialogTemplate.h"
#include "Win/ResourceData.h"

namespace {

constexpr const char* sourceName = "Ui\\OpenDialog\\PDFAttachmentsDialog";

// The list control of the dialog, borrowed for one call.
class CAttachmentList : public Tesk::CListCtrl {
public:
    explicit CAttachmentList(const Tesk::CDialog& dialog) { Attach(dialog.GetDlgItem(CPDFAttachmentsDialog::ListId)); }
    // The control belongs to the dialog, so the wrapper lets go of it before its own base class is
    // destroyed.
    ~CAttachmentList() override { Detach(); }
};

// The picture of a PDF file beside each entry: bitmap 118 of the resource
// modules, grey transparent.
HIMAGELIST CreateEntryPictures() {
    unsigned size = 0;
    const void* data = Tesk::FindModuleResource(RT_BITMAP, u"#118", &size);
    HBITMAP bitmap = data != nullptr ? Tesk::LoadBitmapData(data, size, 0) : nullptr;
    BITMAP info{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) != sizeof info) {
        OX_INTERNAL_ERROR();
    }
    // The list takes its picture size from the bitmap, so the bitmap makes up exactly one picture,
    // number 0, which the rows refer to.
    HIMAGELIST list = ImageList_Create(info.bmWidth, info.bmHeight, ILC_COLOR16 | ILC_MASK, 1, 0);
    const int added = list != nullptr ? ImageList_AddMasked(list, bitmap, RGB(128, 128, 128)) : -1;
    DeleteObject(bitmap);
    // The first picture added gets index 0; -1 stands for a missing list as well as for a failed
    // addition.
    if (added != 0) {
        if (list != nullptr) {
            ImageList_Destroy(list);
        }
        OX_INTERNAL_ERROR();
    }
    return list;
}

} // namespace

CPDFAttachmentsDialog::CPDFAttachmentsDialog(const CPdfAttachments& attachments)
    : Tesk::CDialog(u"IDD_CV_ATTACNMENT_VIEWER"), attachments(attachments) {}

CPDFAttachmentsDialog::~CPDFAttachmentsDialog() {
    if (pictures != nullptr) {
        ImageList_Destroy(pictures);
    }
}

bool CPDFAttachmentsDialog::OnInitDialog(HWND focus) {
    // The list shows the names in ascending order, as a sorted list view does.
    CPdfAttachments sorted = attachments;
    // A stable sort keeps the message's order among names that differ at most in case: two entries
    // "a.pdf" with indexes 2 and 5 stay in that order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CPdfAttachment& a, const CPdfAttachment& b) { return a.Name.CompareNoCase(b.Name) < 0; });
    CAttachmentList list(*this);
    if (pictures == nullptr) {
        pictures = CreateEntryPictures();
    }
    list.SetImageList(pictures, Tesk::LVSIL_SMALL);
    for (const CPdfAttachment& attachment : sorted) {
        const int item = list.InsertItem(list.GetItemCount(), attachment.Name.Ptr(), 0);
        // The position returned by InsertItem is used, as a list view with a sorting style may put
        // the row elsewhere than asked.
        list.SetItemData(item, attachment.Index);
    }
    if (list.GetItemCount() > 0) {
        list.SetItemSelected(0, true);
    }
    return Tesk::CDialog::OnInitDialog(focus);
}

int CPDFAttachmentsDialog::MarkedItem() const {
    CAttachmentList list(*this);
    return list.GetNextSelectedItem();
}

void CPDFAttachmentsDialog::DoDataExchange(Tesk::CDataExchange& exchange) {
    Tesk::CDialog::DoDataExchange(exchange);
    if (exchange.Status == Tesk::UDS_Save) {
        const int marked = MarkedItem();
        // OnOK has already turned away an empty selection, so a Save step without a marked row
        // counts as an internal error and leaves chosenIndex unchanged.
        if (marked < 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 62);
            return;
        }
        CAttachmentList list(*this);
        const std::intptr_t index = list.GetItemData(marked);
        if (index == -1) {
            OX_INTERNAL_ERROR_AT(sourceName, 64);
            return;
        }
        chosenIndex = static_cast<int>(index);
    }
}

void CPDFAttachmentsDialog::OnOK() {
    if (MarkedItem() < 0) {
        // Nothing marked: the dialog stays open with the focus on the list.
        GotoDlgCtrl(GetDlgItem(ListId));
        return;
    }
    Tesk::CDialog::OnOK();
}

void CPDFAttachmentsDialog::DoUpdateUI() {
    Tesk::CDialog::DoUpdateUI();
    ::EnableWindow(GetDlgItem(IDOK), MarkedItem() >= 0);
}

bool CPDFAttachmentsDialog::OnNotify(const NMHDR& header, LRESULT& result) {
    if (header.idFrom == ListId && header.code == NM_DBLCLK) {
        // A double click on the empty part of the list arrives here too, which is why OnOK tests
        // the mark itself and does not rely on the disabled button.
        OnOK();
        result = 0;
        return true;
    }
    return Tesk::CDialog::OnNotify(header, result);
}
