#include "MainUi/OpenDialog/ImagePreviewCtrl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "Base/Controls/Layout/OxbelWindowTools.h"
#include "Base/Application/StartupMessages.h"
#include "Tesk/Paint.h"
#include "Win/Errors.h"

namespace {

const char* const sourceName = "Ui\\OpenDialog\\ImagePreviewCtrl";

constexpr UINT_PTR renderTimer = 1;
constexpr UINT renderDelay = 75;

constexpr int renderRequested = 0x1;
constexpr int timerRunning = 0x2;
constexpr int sizeChanged = 0x4;

constexpr UINT scrollBarId = 1;

RECT ToRect(const OxObj::CRect& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

OxObj::CRect Shrunk(const OxObj::CRect& rect, int by) {
    return OxObj::CRect(rect.left + by, rect.top + by, rect.right - by, rect.bottom - by);
}

// A one-pixel frame around the rectangle.
void FrameOutside(Tesk::CPainter& painter, const OxObj::CRect& rect, COLORREF colour) {
    OxObj::CArray<OxObj::CRect> pieces;
    GetRectsOutside(Shrunk(rect, -1), rect, pieces);
    for (int i = 0; i < pieces.GetSize(); ++i) {
        painter.FillRect(ToRect(pieces[i]), colour);
    }
}

// The colour a sixteenth of the way from the background to the text colour.
COLORREF PlaceholderColour(COLORREF background, COLORREF text) {
    auto channel = [](int from, int to) { return static_cast<BYTE>(from + (((to - from) * 4112) >> 16)); };
    return RGB(channel(GetRValue(background), GetRValue(text)), channel(GetGValue(background), GetGValue(text)),
               channel(GetBValue(background), GetBValue(text)));
}

void PutLittleEndian(std::vector<unsigned char>& bytes, size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        bytes[at + static_cast<size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// A bitmap of 24-bit rows (blue, green, red, rows padded to 4 bytes, the top
// row first), made through the bytes of a top-down bitmap file.
HBITMAP MakeBitmap(int width, int height, const std::vector<unsigned char>& rows) {
    const size_t headerSize = 14 + 40;
    std::vector<unsigned char> file(headerSize + rows.size(), 0);
    file[0] = 'B';
    file[1] = 'M';
    PutLittleEndian(file, 2, static_cast<std::uint32_t>(file.size()), 4);
    PutLittleEndian(file, 10, static_cast<std::uint32_t>(headerSize), 4);
    PutLittleEndian(file, 14, 40, 4);
    PutLittleEndian(file, 18, static_cast<std::uint32_t>(width), 4);
    PutLittleEndian(file, 22, static_cast<std::uint32_t>(-height), 4);
    PutLittleEndian(file, 26, 1, 2);
    PutLittleEndian(file, 28, 24, 2);
    PutLittleEndian(file, 34, static_cast<std::uint32_t>(rows.size()), 4);
    std::memcpy(file.data() + headerSize, rows.data(), rows.size());
    return Tesk::LoadBitmapData(file.data(), static_cast<DWORD>(file.size()), LR_CREATEDIBSECTION);
}

int RowBytes(int width) { return (3 * width + 3) & ~3; }

} // namespace

CImagePreviewCtrl::CImagePreviewCtrl() : CDialog(u"IDD_CV_EMPTY_DIALOG") {}

CImagePreviewCtrl::~CImagePreviewCtrl() {
    if (IsWindow()) {
        DestroyWindow();
    }
    DropPages();
}

bool CImagePreviewCtrl::Create(HWND parent, const RECT& rect) {
    placement = rect;
    if (!CDialog::Create(parent)) {
        return false;
    }
    Tesk::SetPaintHandler(GetSafeHwnd(), [this](Tesk::CPainter& painter) { Paint(painter); });
    ShowWindow(SW_SHOW);
    return true;
}

bool CImagePreviewCtrl::OnInitDialog(HWND focus) {
    ::SetLastError(0);
    MoveWindow(placement, true);
    const RECT client = GetClientRect();
    const int width = ::GetSystemMetrics(SM_CXVSCROLL);
    scrollBar.Create(SBS_VERT, RECT{client.right - width, client.top, client.right, client.bottom}, GetSafeHwnd(),
                     scrollBarId);
    return CDialog::OnInitDialog(focus);
}

bool CImagePreviewCtrl::HasFile() const { return !creator.GetFileName().IsEmpty(); }

bool CImagePreviewCtrl::HasPicture(int page) const {
    return page >= 0 && page < GetPageCount() && pages[static_cast<size_t>(page)].Image >= 0;
}

int CImagePreviewCtrl::GetPictureCount() const { return pictures != nullptr ? ImageList_GetImageCount(pictures) : 0; }

OxObj::CUnicodeString CImagePreviewCtrl::GetPageLabel() const {
    return MSG_CV_NUMBER_COUNT_PAGES_DELIMETER.SubstParam(OxObj::CUnicodeString::Format(u"%d", currentPage + 1),
                                                          OxObj::CUnicodeString::Format(u"%d", GetPageCount()));
}

OxObj::CRect CImagePreviewCtrl::GetPagesRect() const {
    const RECT client = GetClientRect();
    OxObj::CRect rect(client.left, client.top, client.right, client.bottom);
    if (scrollBar.IsWindow() && scrollBar.IsWindowVisible()) {
        rect.right -= ::GetSystemMetrics(SM_CXVSCROLL);
    }
    return rect;
}

OxObj::CSize CImagePreviewCtrl::GetCellSize() const {
    const OxObj::CRect cellRect = Shrunk(GetPagesRect(), 3);
    return OxObj::CSize(std::max(1, cellRect.Width()), std::max(1, cellRect.Height()));
}

void CImagePreviewCtrl::Invalidate() {
    if (IsWindow()) {
        ::InvalidateRect(GetSafeHwnd(), nullptr, FALSE);
    }
}

void CImagePreviewCtrl::MakePages() {
    if (pictures != nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 408);
        return;
    }
    pages.assign(static_cast<size_t>(creator.GetPageCount()), CPageEntry());
    cell = GetCellSize();
    pictures = ImageList_Create(static_cast<int>(cell.cx), static_cast<int>(cell.cy), ILC_COLOR24 | ILC_MASK, 0, 1);
}

void CImagePreviewCtrl::DropPages() {
    if (pictures != nullptr) {
        ImageList_Destroy(pictures);
        pictures = nullptr;
    }
    pages.clear();
}

bool CImagePreviewCtrl::Load(const OxObj::CUnicodeString& path) {
    Clear();
    OxObj::CUnicodeString error;
    if (!creator.Open(path, error)) {
        SetWindowText(std::u16string(error.View()));
        Invalidate();
        return false;
    }
    try {
        // The bar takes its place before the pictures' size is measured.
        if (scrollBar.IsWindow()) {
            scrollBar.ShowWindow(creator.GetPageCount() > 1 ? SW_SHOW : SW_HIDE);
        }
        MakePages();
        currentPage = 0;
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
        return false;
    }
    StartTimer();
    UpdateScrollBar();
    Invalidate();
    return true;
}

void CImagePreviewCtrl::ShowMessage(const OxObj::CUnicodeString& text) {
    Clear();
    if (IsWindow()) {
        SetWindowText(std::u16string(text.View()));
    }
    Invalidate();
}

void CImagePreviewCtrl::Clear() {
    creator.Close();
    currentPage = -1;
    DropPages();
    StopTimer();
    flags = 0;
    UpdateScrollBar();
    Invalidate();
}

void CImagePreviewCtrl::UpdateScrollBar() {
    if (!scrollBar.IsWindow()) {
        return;
    }
    if (scrollBar.GetParent() != GetSafeHwnd()) {
        OX_INTERNAL_ERROR_AT(sourceName, 383);
        return;
    }
    const bool shown = HasFile() && GetPageCount() > 1;
    Tesk::CScrollBarState state;
    state.Max = shown ? GetPageCount() - 1 : 0;
    state.Page = 1;
    state.Pos = 0;
    scrollBar.SetState(state);
    scrollBar.ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

void CImagePreviewCtrl::StartTimer() {
    if (IsWindow()) {
        SetTimer(renderTimer, renderDelay);
        flags |= timerRunning;
    }
}

void CImagePreviewCtrl::StopTimer() {
    if ((flags & timerRunning) != 0) {
        if (IsWindow()) {
            KillTimer(renderTimer);
        }
        flags &= ~timerRunning;
    }
}

void CImagePreviewCtrl::OnTimer(UINT_PTR id) {
    CDialog::OnTimer(id);
    if (id == renderTimer) {
        StopTimer();
        flags |= renderRequested;
    }
}

void CImagePreviewCtrl::SetCurrentPage(int page) {
    if (page == currentPage) {
        return;
    }
    if (page < 0 || page >= GetPageCount()) {
        OX_INTERNAL_ERROR_AT(sourceName, 129);
        return;
    }
    currentPage = page;
    StopTimer();
    flags &= ~renderRequested;
    Invalidate();
}

void CImagePreviewCtrl::OnIdleUpdate() {
    if (!IsWindow()) {
        return;
    }
    if (HasFile() && !OxObj::FileSystem::Exists(creator.GetFileName())) {
        ShowMessage(MSG_CV_CANT_ACCESS_FILE.GetText(creator.GetFileName()));
        return;
    }
    if ((flags & sizeChanged) != 0) {
        flags &= ~sizeChanged;
        if (HasFile()) {
            DropPages();
            MakePages();
            StartTimer();
        }
    }
    if ((flags & renderRequested) != 0) {
        flags &= ~renderRequested;
        if (HasFile() && IsWindowEnabled()) {
            RenderCurrentPage();
        }
    }
}

void CImagePreviewCtrl::RenderCurrentPage() {
    if (currentPage < 0 || HasPicture(currentPage)) {
        return;
    }
    try {
        const CPreviewPicture picture = creator.CreatePreviewBitmap(currentPage, cell);
        if (picture.Size.cx <= 0 || picture.Size.cy <= 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 633);
        } else {
            const int index = AddPicture(picture);
            CPageEntry& entry = pages[static_cast<size_t>(currentPage)];
            entry.Width = static_cast<int>(picture.Size.cx);
            entry.Height = static_cast<int>(picture.Size.cy);
            entry.Image = index;
        }
    } catch (OxObj::CException* exception) {
        // The page keeps its placeholder; the text shows once the document is forgotten.
        SetWindowText(std::u16string(exception->GetErrorText().View()));
        exception->Delete();
    }
    Invalidate();
}

int CImagePreviewCtrl::AddPicture(const CPreviewPicture& picture) {
    if (picture.Size.cx > cell.cx || picture.Size.cy > cell.cy) {
        OX_INTERNAL_ERROR_AT(sourceName, 645);
        return -1;
    }
    // The picture centred in a cell-sized bitmap; the mask is black over it, white elsewhere.
    const int cellWidth = static_cast<int>(cell.cx);
    const int cellHeight = static_cast<int>(cell.cy);
    const int left = (cellWidth - static_cast<int>(picture.Size.cx)) / 2;
    const int top = (cellHeight - static_cast<int>(picture.Size.cy)) / 2;
    const int cellRow = RowBytes(cellWidth);
    std::vector<unsigned char> image(static_cast<size_t>(cellRow) * cellHeight, 255);
    std::vector<unsigned char> mask(image.size(), 255);
    for (int y = 0; y < picture.Size.cy; ++y) {
        const unsigned char* from = picture.Pixels.data() + static_cast<size_t>(y) * picture.RowBytes();
        const size_t at = static_cast<size_t>(top + y) * cellRow + 3 * static_cast<size_t>(left);
        std::memcpy(image.data() + at, from, 3 * static_cast<size_t>(picture.Size.cx));
        std::memset(mask.data() + at, 0, 3 * static_cast<size_t>(picture.Size.cx));
    }
    HBITMAP imageBitmap = MakeBitmap(cellWidth, cellHeight, image);
    HBITMAP maskBitmap = MakeBitmap(cellWidth, cellHeight, mask);
    const int index =
            imageBitmap != nullptr && maskBitmap != nullptr ? ImageList_Add(pictures, imageBitmap, maskBitmap) : -1;
    DeleteObject(imageBitmap);
    DeleteObject(maskBitmap);
    if (index < 0) {
        OxObj::GenerateCheck(ERR_CV_CANT_ACCESS_PDF_FILE);
    }
    return index;
}

void CImagePreviewCtrl::Scroll(WORD code, int trackPosition) {
    if (!HasFile()) {
        return;
    }
    if (scrollBar.IsWindow() && scrollBar.GetPos() != currentPage) {
        OX_INTERNAL_ERROR_AT(sourceName, 290);
    }
    int page = currentPage;
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
        --page;
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        ++page;
        break;
    case SB_THUMBTRACK:
        page = trackPosition;
        break;
    case SB_TOP:
        page = 0;
        break;
    case SB_BOTTOM:
        page = GetPageCount() - 1;
        break;
    default:
        return;
    }
    if (page >= 0 && page < GetPageCount()) {
        SetCurrentPage(page);
        if (scrollBar.IsWindow()) {
            scrollBar.SetPos(page);
        }
    }
}

bool CImagePreviewCtrl::PreTranslateMessage(MSG& message) {
    if (message.message != WM_KEYDOWN || message.hwnd != GetSafeHwnd() || !HasFile()) {
        return CDialog::PreTranslateMessage(message);
    }
    switch (message.wParam) {
    case VK_PRIOR:
        Scroll(SB_PAGEUP, 0);
        return true;
    case VK_NEXT:
        Scroll(SB_PAGEDOWN, 0);
        return true;
    case VK_END:
        Scroll(SB_BOTTOM, 0);
        return true;
    case VK_HOME:
        Scroll(SB_TOP, 0);
        return true;
    case VK_LEFT:
    case VK_UP:
        Scroll(SB_LINEUP, 0);
        return true;
    case VK_RIGHT:
    case VK_DOWN:
        Scroll(SB_LINEDOWN, 0);
        return true;
    default:
        return CDialog::PreTranslateMessage(message);
    }
}

LRESULT CImagePreviewCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE: {
        const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
        if (scrollBar.IsWindow()) {
            const RECT client = GetClientRect();
            const int width = ::GetSystemMetrics(SM_CXVSCROLL);
            scrollBar.MoveWindow(RECT{client.right - width, client.top, client.right, client.bottom});
        }
        flags |= sizeChanged;
        Invalidate();
        return result;
    }
    case WM_VSCROLL:
        if (reinterpret_cast<HWND>(lParam) == scrollBar.GetSafeHwnd()) {
            Scroll(LOWORD(wParam), HIWORD(wParam));
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: {
        const int distance = static_cast<short>(HIWORD(wParam));
        if (HasFile() && distance != 0) {
            const int page = currentPage + (distance < 0 ? 1 : -1);
            if (page >= 0 && page < GetPageCount()) {
                SetCurrentPage(page);
                if (scrollBar.IsWindow()) {
                    scrollBar.SetPos(page);
                }
            }
        }
        return 0;
    }
    case WM_LBUTTONDOWN:
        // A click takes the keyboard focus while a document shows.
        if (HasFile()) {
            ::SetFocus(GetSafeHwnd());
        }
        return 0;
    case WM_DESTROY:
        Clear();
        break;
    default:
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CImagePreviewCtrl::Paint(Tesk::CPainter& painter) {
    const RECT client = GetClientRect();
    OxObj::CRect rect = GetPagesRect();
    if (client.right <= client.left || client.bottom <= client.top) {
        return;
    }
    DrawBorder(painter, rect);
    if (IsEnabledWithParents() && currentPage >= 0) {
        try {
            DrawPageArea(painter, rect);
            return;
        } catch (OxObj::CException* exception) {
            const OxObj::CUnicodeString text = exception->GetErrorText();
            exception->Delete();
            ShowMessage(text);
        }
    }
    DrawMessage(painter, rect);
}

void CImagePreviewCtrl::DrawBorder(Tesk::CPainter& painter, OxObj::CRect& rect) const {
    // An etched edge: a shadow line with a light line inside it.
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = GetSysColor(COLOR_3DLIGHT);
    FrameOutside(painter, Shrunk(rect, 1), shadow);
    FrameOutside(painter, Shrunk(rect, 2), light);
    rect = Shrunk(rect, 2);
}

void CImagePreviewCtrl::DrawPageArea(Tesk::CPainter& painter, OxObj::CRect rect) {
    const bool enabled = IsEnabledWithParents();
    painter.FillRect(ToRect(rect), GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    rect = Shrunk(rect, 2);
    DrawPage(painter, rect);
    DrawLabel(painter, rect);
}

void CImagePreviewCtrl::DrawPage(Tesk::CPainter& painter, const OxObj::CRect& rect) {
    const bool enabled = IsEnabledWithParents();
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const CPageEntry& entry = pages[static_cast<size_t>(currentPage)];
    if (entry.Image >= 0) {
        const OxObj::CRect inner = Shrunk(rect, 1);
        OxObj::CRect cellRect;
        AlignRect(inner, cell, cellRect, AR_CENTER | AR_VCENTER | AR_NOCLIP);
        painter.DrawImage(pictures, entry.Image, cellRect.left, cellRect.top, ToRect(inner), !enabled,
                          GetSysColor(COLOR_BTNFACE));
        OxObj::CRect shown;
        AlignRect(cellRect, OxObj::CSize(entry.Width, entry.Height), shown, AR_CENTER | AR_VCENTER | AR_NOCLIP);
        FrameOutside(painter, shown, shadow);
        return;
    }
    const OxObj::CSize size = creator.GetPreviewSize(currentPage, cell);
    OxObj::CRect placed;
    AlignRect(rect, size, placed, AR_CENTER | AR_VCENTER);
    const COLORREF background = GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    painter.FillRect(ToRect(placed), PlaceholderColour(background, GetSysColor(COLOR_WINDOWTEXT)));
    FrameOutside(painter, placed, shadow);
    if ((flags & timerRunning) == 0 && (flags & renderRequested) == 0) {
        StartTimer();
    }
}

void CImagePreviewCtrl::DrawLabel(Tesk::CPainter& painter, const OxObj::CRect& rect) {
    const OxObj::CUnicodeString widest = OxObj::CUnicodeString(u"9999") +
                                         MSG_CV_NUMBER_COUNT_PAGES_DELIMETER.UnicodeStr() +
                                         OxObj::CUnicodeString(u"19999");
    const SIZE measure = painter.MeasureText(std::u16string(widest.View()));
    OxObj::CRect box;
    AlignRect(rect, OxObj::CSize(measure.cx + 2, measure.cy + 2), box, AR_CENTER | AR_BOTTOM);
    box = OxObj::CRect(box.left, box.top - 3, box.right, box.bottom - 3);
    const OxObj::CRect inside = Shrunk(box, 1);
    painter.FillRect(ToRect(inside), GetSysColor(COLOR_WINDOW));
    painter.DrawText(std::u16string(GetPageLabel().View()), ToRect(inside),
                     DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, GetSysColor(COLOR_WINDOWTEXT));
    FrameOutside(painter, inside, GetSysColor(COLOR_BTNSHADOW));
}

void CImagePreviewCtrl::DrawMessage(Tesk::CPainter& painter, const OxObj::CRect& rect) const {
    const bool enabled = IsEnabledWithParents();
    painter.FillRect(ToRect(rect), GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    const std::u16string text = GetWindowText();
    if (text.empty()) {
        return;
    }
    const int height = painter.MeasureTextHeight(text, rect.Width(), DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    const int top = rect.top + (rect.Height() - height) / 2;
    painter.DrawText(text, RECT{rect.left, top, rect.right, top + height}, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX,
                     GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
}
