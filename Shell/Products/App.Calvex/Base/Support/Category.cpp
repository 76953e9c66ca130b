// Command categories: commands, texts and the image lists of their pictures.
#include "Base/Support/Category.h"

#include "Base/Support/CommandsSet.h"
#include "OxObj/Exception.h"
#include "Base/Support/ResourceHelpers.h"

namespace {

// The list flags of strips added with a mask: device-dependent colour.
constexpr UINT maskedListFlags = ILC_COLORDDB | ILC_MASK;
// A strip without a mask keeps its own alpha channel.
constexpr UINT alphaListFlags = ILC_COLOR32;
// The transparent colour of low-colour strips.
constexpr COLORREF buttonGrey = RGB(192, 192, 192);

// A bitmap of a strip, given back when the strip has been added.
class CStripBitmap {
public:
    CStripBitmap(const IResourceSource& source, const CResourceName& name, UINT flags) {
        DWORD size = 0;
        const BYTE* data = source.Load(name.Get(), ResourceTypeBitmap, size);
        bitmap = Tesk::LoadBitmapData(data, size, flags);
        BITMAP info{};
        if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) != static_cast<int>(sizeof(info))) {
            OX_INTERNAL_ERROR();
            return;
        }
        width = info.bmWidth;
        height = info.bmHeight;
    }
    ~CStripBitmap() {
        if (bitmap != nullptr) {
            DeleteObject(bitmap);
        }
    }
    CStripBitmap(const CStripBitmap&) = delete;
    CStripBitmap& operator=(const CStripBitmap&) = delete;

    HBITMAP Get() const { return bitmap; }
    int Width() const { return width; }
    int Height() const { return height; }

private:
    HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
};

// An empty image list for a strip of one picture per command: the strip's
// width must be a multiple of the number of commands (an internal error at
// the given line otherwise).
HIMAGELIST CreateStripList(const CStripBitmap& strip, int commandCount, UINT flags, int line) {
    if (commandCount <= 0 || strip.Width() <= 0 || strip.Width() % commandCount != 0) {
        OX_INTERNAL_ERROR_AT("Category", line);
        return nullptr;
    }
    HIMAGELIST list = ImageList_Create(strip.Width() / commandCount, strip.Height(), flags, 0, 1);
    if (list == nullptr) {
        OX_INTERNAL_ERROR();
    }
    return list;
}

// The window library answers the index of the first picture added.
void CheckAdded(int firstIndex) {
    if (firstIndex != 0) {
        OX_INTERNAL_ERROR();
    }
}

bool IsNone(const CResourceNameOrId& field) { return field.IsId() && field.GetId() == 0; }

void DestroyList(HIMAGELIST& list) {
    if (list != nullptr) {
        ImageList_Destroy(list);
    }
    list = nullptr;
}

} // namespace

CCommand::CCommand(int commandId, int index) : id(commandId), imageIndex(index) {
    GetCommandTexts(static_cast<UINT>(commandId), caption, tooltip, description);
}

CCategory::CCategory(const CResourceName& name) : resourceName(name) {
    if (resourceName.IsNull()) {
        OX_INTERNAL_ERROR_AT("Category", 81);
    }
}

CCategory::~CCategory() {
    DestroyList(normalImages);
    DestroyList(disabledImages);
    DestroyList(lowColourImages);
}

const CCommand& CCategory::GetCommand(int index) const {
    OX_ASSERT(index >= 0 && index < GetCommandCount());
    return *commands[static_cast<size_t>(index)];
}

CCommand& CCategory::GetCommand(int index) {
    OX_ASSERT(index >= 0 && index < GetCommandCount());
    return *commands[static_cast<size_t>(index)];
}

void CCategory::Load(const IResourceSource& source) {
    commands.clear();
    DestroyList(normalImages);
    DestroyList(disabledImages);
    DestroyList(lowColourImages);

    int left = 0;
    const BYTE* data = LoadResourceFields(source, resourceName.Get(), ResourceTypeCategory, left, "Category", 96);
    if (data == nullptr) {
        return;
    }
    name = CResourceNameOrId(data, left).GetText();
    const CResourceNameOrId colour(data, left);
    const CResourceNameOrId mask(data, left);
    const CResourceNameOrId grey(data, left);
    const CResourceNameOrId lowColour(data, left);
    while (left > 0) {
        ReadCommands(CResourceName(CResourceNameOrId(data, left)), source);
    }
    const int count = GetCommandCount();

    if (IsNone(mask)) {
        const CStripBitmap strip(source, CResourceName(colour), LR_CREATEDIBSECTION);
        normalImages = CreateStripList(strip, count, alphaListFlags, 26);
        CheckAdded(ImageList_Add(normalImages, strip.Get(), nullptr));
    } else {
        const CStripBitmap strip(source, CResourceName(colour), LR_DEFAULTCOLOR);
        const CStripBitmap maskStrip(source, CResourceName(mask), LR_DEFAULTCOLOR);
        if (strip.Width() != maskStrip.Width() || strip.Height() != maskStrip.Height()) {
            OX_INTERNAL_ERROR_AT("Category", 25);
            return;
        }
        normalImages = CreateStripList(strip, count, maskedListFlags, 39);
        CheckAdded(ImageList_Add(normalImages, strip.Get(), maskStrip.Get()));
    }
    if (!IsNone(grey)) {
        const CStripBitmap strip(source, CResourceName(grey), LR_LOADMAP3DCOLORS);
        disabledImages = CreateStripList(strip, count, maskedListFlags, 53);
        CheckAdded(ImageList_AddMasked(disabledImages, strip.Get(), GetSysColor(COLOR_BTNFACE)));
    }
    const CStripBitmap strip(source, CResourceName(lowColour), LR_DEFAULTCOLOR);
    lowColourImages = CreateStripList(strip, count, maskedListFlags, 66);
    CheckAdded(ImageList_AddMasked(lowColourImages, strip.Get(), buttonGrey));
}

// Every identifier of a command list named by a category is a command; its
// picture is the next one of the strips.
void CCategory::ReadCommands(const CResourceName& listName, const IResourceSource& source) {
    const CCommandsSet list(listName, source);
    for (int id : list.GetIds()) {
        if (id == 0) {
            OX_INTERNAL_ERROR();
            return;
        }
        commands.push_back(std::make_unique<CCommand>(id, GetCommandCount()));
    }
}
