// The small page viewer of the open dialog's preview: one page of a PDF file
// at a time, fitted into the control, with its page label under it; the
// scroll bar, the wheel and the keys move through the pages.
//
// No picture is made while painting: a page first shows as a tinted
// placeholder of its size, a short timer then asks for its picture at the
// next idle step, and every picture made stays until the document changes or
// the control is resized, so paging back is instant. Without a document the
// control shows its window text (why a file cannot be previewed).
#pragma once

#include <memory>
#include <vector>

#include "MainUi/OpenDialog/ImagePreviewCreator.h"
#include "OxObj/Geometry.h"
#include "Tesk/Dialog.h"
#include "Tesk/ImageList.h"
#include "Tesk/ScrollBar.h"

namespace Tesk {
class CPainter;
}

class CImagePreviewCtrl : public Tesk::CDialog {
public:
    CImagePreviewCtrl();
    ~CImagePreviewCtrl() override;

    // Creates the control over the rectangle (parent client coordinates) as
    // a visible child of the parent.
    bool Create(HWND parent, const RECT& rect);
    // Shows the first page of the file, or the reason it cannot be read
    // (false then).
    bool Load(const OxObj::CUnicodeString& path);
    // Forgets the document and shows the text (nothing for an empty text).
    void ShowMessage(const OxObj::CUnicodeString& text);
    // Closes the document and forgets its pages and pictures.
    void Clear();
    bool HasFile() const;

    int GetCurrentPage() const { return currentPage; }
    int GetPageCount() const { return static_cast<int>(pages.size()); }
    // Whether the page has its picture, and how many pictures were made.
    bool HasPicture(int page) const;
    int GetPictureCount() const;
    // The page label: "2 of 5".
    OxObj::CUnicodeString GetPageLabel() const;
    // The size every picture is fitted into: the client area less 3 pixels a side.
    OxObj::CSize GetCellSize() const;
    // The scroll bar beside the pages (shown for more than one page).
    Tesk::CScrollBar& GetScrollBar() { return scrollBar; }
    void SetCurrentPage(int page);

    // The idle step: a deleted file, a changed size and a requested picture.
    void OnIdleUpdate();

    bool OnInitDialog(HWND focus) override;
    bool PreTranslateMessage(MSG& message) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnIdleUpdateCmdUI() override { OnIdleUpdate(); }

protected:
    void OnTimer(UINT_PTR id) override;

private:
    struct CPageEntry {
        int Width = 0;
        int Height = 0;
        int Image = -1;
    };

    void MakePages();
    void DropPages();
    void StartTimer();
    void StopTimer();
    void UpdateScrollBar();
    void Invalidate();
    // A scroll code applied to the current page.
    void Scroll(WORD code, int trackPosition);
    void RenderCurrentPage();
    int AddPicture(const CPreviewPicture& picture);
    OxObj::CRect GetPagesRect() const;

    void Paint(Tesk::CPainter& painter);
    void DrawBorder(Tesk::CPainter& painter, OxObj::CRect& rect) const;
    void DrawPageArea(Tesk::CPainter& painter, OxObj::CRect rect);
    void DrawPage(Tesk::CPainter& painter, const OxObj::CRect& rect);
    void DrawLabel(Tesk::CPainter& painter, const OxObj::CRect& rect);
    void DrawMessage(Tesk::CPainter& painter, const OxObj::CRect& rect) const;

    CImagePreviewCreator creator;
    HIMAGELIST pictures = nullptr;
    OxObj::CSize cell;
    std::vector<CPageEntry> pages;
    int currentPage = -1;
    int flags = 0;
    RECT placement{0, 0, 0, 0};
    Tesk::CScrollBar scrollBar;
};
