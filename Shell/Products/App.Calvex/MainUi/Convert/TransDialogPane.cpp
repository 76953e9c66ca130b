/*
 * Keeps the pictures shared by the option panes and the behaviour those panes have in common. Each
 * pane raises a counter when constructed and lowers it when destroyed; the first request for a
 * picture loads the whole set from the resources, and the last pane to go frees it. The picture
 * controls hold only the address of a set entry, so the image they draw lasts no longer than the
 * set. Commands travel from a pane up its parents to the window at the top.
 */
#include "MainUi/Convert/TransDialogPane.h"

#include "OxObj/Exception.h"
#include "Base/Support/ResourceSource.h"
#include "Tesk/DialogTemplate.h"
#include "Tesk/OwnerDraw.h"

#include <array>

namespace {

// The pictures' resources in the order of the set: kept layout, text flow,
// kept layout with pictures, text flow with pictures, then the source page.
constexpr std::array<int, 5> pictureResources = {104, 102, 105, 103, 101};
constexpr int enabledCount = static_cast<int>(pictureResources.size());
constexpr int sourceEntry = 4;
// The transparent background of the resource pictures.
constexpr COLORREF pictureBackground = RGB(192, 192, 192);

struct CPictureSet {
    std::array<CPaneBitmap, 2 * enabledCount> Entries;
    bool Made = false;
};

// The set is never moved, so an entry keeps its address through release and reloading; the picture
// controls rely on this when they compare pictures by address.
CPictureSet& Pictures() {
    static CPictureSet set;
    return set;
}

// Panes constructed and not yet destroyed. Pictures are made only while this is above zero,
// because the last pane's destructor is what frees them.
int livePanes = 0;

CPaneBitmap LoadPicture(int resource) {
    // A name such as #104 is the Windows notation for an integer resource identifier.
    const std::u16string name = u"#" + std::u16string(OxObj::CUnicodeString::Format(u"%d", resource).View());
    DWORD size = 0;
    const BYTE* data = ResourceModules().Load(name.c_str(), ResourceTypeBitmap, size);
    HBITMAP bitmap = Tesk::LoadBitmapData(data, size, LR_CREATEDIBSECTION);
    BITMAP info{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) != static_cast<int>(sizeof(info))) {
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
        OX_INTERNAL_ERROR();
        return {};
    }
    CPaneBitmap picture;
    picture.Width = info.bmWidth;
    picture.Height = info.bmHeight;
    picture.List = ImageList_Create(info.bmWidth, info.bmHeight, ILC_COLOR24 | ILC_MASK, 1, 0);
    // The list is new, so the first image added has to get index 0; a failure gives -1. The list
    // copies the pixels, so the bitmap can be deleted right after.
    const bool added = picture.List != nullptr && ImageList_AddMasked(picture.List, bitmap, pictureBackground) == 0;
    DeleteObject(bitmap);
    if (!added) {
        ImageList_Destroy(picture.List);
        OX_INTERNAL_ERROR();
        return {};
    }
    return picture;
}

void MakePictures() {
    CPictureSet& set = Pictures();
    if (set.Made) {
        OX_INTERNAL_ERROR();
        return;
    }
    for (int i = 0; i < enabledCount; ++i) {
        set.Entries[i] = LoadPicture(pictureResources[i]);
        set.Entries[i + enabledCount] = set.Entries[i];
        set.Entries[i + enabledCount].Disabled = true;
    }
    set.Made = true;
}

void ReleasePictures() {
    CPictureSet& set = Pictures();
    if (!set.Made) {
        return;
    }
    // A disabled entry shares its enabled entry's list.
    for (int i = 0; i < enabledCount; ++i) {
        ImageList_Destroy(set.Entries[i].List);
    }
    // Made is reset together with the handles, so a pane created later loads the set afresh.
    set = CPictureSet();
}

} // namespace

CTransDialogPane::CTransDialogPane(const std::u16string& templateName) : CLocateDialogPane(templateName) {
    ++livePanes;
}

CTransDialogPane::~CTransDialogPane() {
    // The members of a derived pane, picture controls included, are destroyed before this base
    // destructor runs, so the last pane's controls are gone when the lists are freed.
    if (--livePanes == 0) {
        ReleasePictures();
    }
}

LRESULT CTransDialogPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CLocateDialogPane::WindowProc(message, wParam, lParam);
    if (message == WM_SIZE && controls.GetCount() > 0) {
        controls.Layout();
    }
    return result;
}

const CPaneBitmap& CTransDialogPane::GetPreviewBitmap(int index) {
    static const CPaneBitmap none;
    if (index < 0 || index >= 2 * enabledCount || livePanes == 0) {
        OX_INTERNAL_ERROR();
        return none;
    }
    // The pictures are read from the resource modules when first asked for.
    if (!Pictures().Made) {
        MakePictures();
    }
    return Pictures().Entries[index];
}

const CPaneBitmap& CTransDialogPane::GetResultBitmap(bool flow, bool pictures, bool disabled) {
    // Text flow adds 1, pictures add 2 and the disabled look adds 5: text flow with pictures,
    // disabled, is 1 + 2 + 5 = 8, the twin of entry 3.
    return GetPreviewBitmap((flow ? 1 : 0) + (pictures ? 2 : 0) + (disabled ? enabledCount : 0));
}

const CPaneBitmap& CTransDialogPane::GetSourceBitmap(bool disabled) {
    return GetPreviewBitmap(sourceEntry + (disabled ? enabledCount : 0));
}

HWND GetPaneCommandWindow(HWND pane) {
    HWND window = pane;
    // GetParent also gives the owner of a popup window, so the climb goes on from an owned popup
    // to its owner.
    while (HWND parent = ::GetParent(window)) {
        window = parent;
    }
    return window;
}

void PostPaneCommand(HWND pane, WORD command) { ::PostMessageW(GetPaneCommandWindow(pane), WM_COMMAND, command, 0); }

CPaneBitmapStatic::~CPaneBitmapStatic() {
    if (IsWindow()) {
        Tesk::SetPaintHandler(m_hWnd, nullptr);
    }
}

bool CPaneBitmapStatic::Create(HWND parent, int x, int y, int id, const CPaneBitmap& bitmap) {
    const DWORD style = WS_CHILD | WS_VISIBLE | SS_NOTIFY | SS_BITMAP;
    const RECT place{x, y, x + bitmap.Width, y + bitmap.Height};
    if (!CreateControlWindow(Tesk::StaticClass, u"", style, 0, place, parent, static_cast<UINT>(id))) {
        return false;
    }
    shown = &bitmap;
    // The handler captures this object, so the object must stay where it is while the window
    // lives; the destructor takes the handler off again.
    return Tesk::SetPaintHandler(m_hWnd, [this](Tesk::CPainter& painter) { Paint(painter); });
}

void CPaneBitmapStatic::SetBitmap(const CPaneBitmap& bitmap) {
    if (shown == &bitmap) {
        return;
    }
    shown = &bitmap;
    if (IsWindow()) {
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

LRESULT CPaneBitmapStatic::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONUP) {
        ::SendMessageW(GetParent(), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), STN_CLICKED),
                       reinterpret_cast<LPARAM>(m_hWnd));
        return 0;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

void CPaneBitmapStatic::Paint(Tesk::CPainter& painter) const {
    const RECT client = GetClientRect();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Filled first, because the masked parts of the picture are transparent; without a picture the
    // plain face colour is all that shows.
    painter.FillRect(client, face);
    if (shown != nullptr && shown->List != nullptr) {
        painter.DrawImage(shown->List, 0, 0, 0, client, shown->Disabled, face);
    }
}
