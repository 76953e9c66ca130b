// The file drop: the selected files' full paths in one global memory block
// (a count in two units, then each name with its ending null, then one more
// null), and the data object that
// hands a copy of the block to whoever asks for CF_HDROP.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "Shell/ShellExtension.h"
#include "Win/Errors.h"

namespace {

// A global memory block: its size before the bytes.
struct CGlobalBlock {
    size_t size;
    unsigned char bytes[1];
};

// One malloc holds the header and the bytes; offsetof leaves the one declared element out of the
// sum. The handle is the start of the block, so callers reach the bytes through GlobalLock.
HGLOBAL GlobalAllocate(size_t size) {
    auto* block = static_cast<CGlobalBlock*>(std::malloc(offsetof(CGlobalBlock, bytes) + size));
    if (block == nullptr) {
        return nullptr;
    }
    block->size = size;
    std::memset(block->bytes, 0, size);
    return block;
}

// The count goes low half first: 70000 paths give the units 4464 and 1. The paths /a and /bc give
// 2, 0, "/a", null, "/bc", null, null, ten units together.
std::u16string BuildDrop(const std::vector<std::u16string>& paths) {
    std::u16string drop;
    drop.push_back(static_cast<char16_t>(paths.size() & 0xFFFF));
    drop.push_back(static_cast<char16_t>(paths.size() >> 16));
    for (const std::u16string& path : paths) {
        drop += path;
        drop.push_back(u'\0');
    }
    drop.push_back(u'\0');
    return drop;
}

// The block is built once in the constructor and not changed later, so GetData can copy from it at
// any time. The private destructor leaves Release as the way to end the object.
class CFileDropObject final : public IDataObject {
public:
    explicit CFileDropObject(const std::vector<std::u16string>& paths) : drop(BuildDrop(paths)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (iid == IID_IUnknown || iid == IID_IDataObject) {
            *object = static_cast<IDataObject*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        // The result of the decrement is kept in a local because the member is gone after the
        // delete.
        const ULONG left = --references;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT GetData(const FORMATETC* format, STGMEDIUM* medium) override {
        if (format == nullptr || medium == nullptr) {
            return E_INVALIDARG;
        }
        // tymed is a mask of the media the caller accepts, so its bit is tested instead of the
        // whole value.
        if (format->cfFormat != CF_HDROP || (format->tymed & TYMED_HGLOBAL) == 0 ||
            format->dwAspect != DVASPECT_CONTENT) {
            return DV_E_FORMATETC;
        }
        const size_t size = drop.size() * sizeof(char16_t);
        HGLOBAL memory = GlobalAllocate(size);
        if (memory == nullptr) {
            return E_OUTOFMEMORY;
        }
        std::memcpy(GlobalLock(memory), drop.data(), size);
        GlobalUnlock(memory);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = memory;
        // With no owner named, the memory belongs to the caller, and ReleaseStgMedium frees it
        // directly.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }

private:
    ~CFileDropObject() = default;
    std::atomic<ULONG> references{1};
    std::u16string drop;
};

} // namespace

void* GlobalLock(HGLOBAL memory) { return memory == nullptr ? nullptr : static_cast<CGlobalBlock*>(memory)->bytes; }

BOOL GlobalUnlock(HGLOBAL memory) { return FALSE; }

HGLOBAL GlobalFree(HGLOBAL memory) {
    std::free(memory);
    return nullptr;
}

void ReleaseStgMedium(STGMEDIUM* medium) {
    if (medium == nullptr) {
        return;
    }
    // A named owner is released in place of freeing the memory here. The fields are cleared
    // afterwards, so a second call on the same medium does nothing.
    if (medium->pUnkForRelease != nullptr) {
        medium->pUnkForRelease->Release();
    } else if (medium->tymed == TYMED_HGLOBAL) {
        GlobalFree(medium->hGlobal);
    }
    medium->tymed = TYMED_NULL;
    medium->hGlobal = nullptr;
    medium->pUnkForRelease = nullptr;
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size) {
    if (drop == nullptr) {
        return 0;
    }
    const auto* units = static_cast<const char16_t*>(drop);
    const UINT count = static_cast<UINT>(units[0]) | (static_cast<UINT>(units[1]) << 16);
    if (index == 0xFFFFFFFFu) {
        return count;
    }
    if (index >= count) {
        return 0;
    }
    const char16_t* name = units + 2;
    // Names have no index table, so the earlier ones are stepped over, ending null included.
    for (UINT i = 0; i < index; i++) {
        name += std::char_traits<char16_t>::length(name) + 1;
    }
    const UINT nameLength = static_cast<UINT>(std::char_traits<char16_t>::length(name));
    if (buffer == nullptr) {
        return nameLength;
    }
    // Checked before the subtraction below, where size - 1 would wrap round to the largest UINT. A
    // size of 4 copies at most 3 units and returns 3 for a longer name.
    if (size == 0) {
        return 0;
    }
    const UINT copied = std::min(nameLength, size - 1);
    std::memcpy(buffer, name, copied * sizeof(char16_t));
    buffer[copied] = u'\0';
    return copied;
}

IDataObject* Shell::CreateFileDropObject(const std::vector<std::u16string>& paths) {
    return new CFileDropObject(paths);
}
