// The process-wide operator new and operator delete: every allocation of the
// process goes through doAlloc, every release through doFree. Alignments
// above the block header's 16 bytes get an aligned block of their own under
// a marker manager that knows how to release it.
#include <cstdlib>
#include <new>

#include "OxObj/Exception.h"
#include "OxObj/Memory.h"

namespace {

// Releases over-aligned blocks: the header in front of the block holds this
// manager and the start of the aligned allocation.
class CAlignedBlockManager : public OxObj::IMemoryManager {
public:
    constexpr CAlignedBlockManager() = default;
    void* Alloc(size_t) override { return nullptr; }
    void Free(void* header) override { std::free(static_cast<void**>(header)[1]); }
};

union CAlignedBlockManagerStorage {
    constexpr CAlignedBlockManagerStorage() : manager() {}
    ~CAlignedBlockManagerStorage() {}
    CAlignedBlockManager manager;
};
constinit CAlignedBlockManagerStorage alignedBlockManager;

void* AllocAligned(size_t size, std::align_val_t alignment) {
    size_t align = static_cast<size_t>(alignment);
    if (align <= OxObj::MemoryBlockHeaderSize) {
        return OxObj::doAlloc(size);
    }
    if (size > SIZE_MAX - 2 * align) {
        OxObj::ThrowMemoryException();
    }
    // One alignment step in front of the block holds the header.
    size_t total = (size + align + align - 1) / align * align;
    unsigned char* start = static_cast<unsigned char*>(std::aligned_alloc(align, total));
    if (!start) {
        OxObj::ThrowMemoryException();
    }
    unsigned char* block = start + align;
    void** header = reinterpret_cast<void**>(block - OxObj::MemoryBlockHeaderSize);
    header[0] = &alignedBlockManager.manager;
    header[1] = start;
    return block;
}

template <class Allocate>
void* AllocNoThrow(Allocate allocate) noexcept {
    try {
        return allocate();
    } catch (OxObj::CException* exception) {
        OxObj::CException::Delete(exception);
        return nullptr;
    }
}

} // namespace

void* operator new(size_t size) { return OxObj::doAlloc(size); }

void* operator new[](size_t size) { return OxObj::doAlloc(size); }

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return AllocNoThrow([size] { return OxObj::doAlloc(size); });
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return AllocNoThrow([size] { return OxObj::doAlloc(size); });
}

void* operator new(size_t size, std::align_val_t alignment) { return AllocAligned(size, alignment); }

void* operator new[](size_t size, std::align_val_t alignment) { return AllocAligned(size, alignment); }

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocNoThrow([size, alignment] { return AllocAligned(size, alignment); });
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return AllocNoThrow([size, alignment] { return AllocAligned(size, alignment); });
}

void operator delete(void* block) noexcept { OxObj::doFree(block); }

void operator delete[](void* block) noexcept { OxObj::doFree(block); }

void operator delete(void* block, size_t) noexcept { OxObj::doFree(block); }

void operator delete[](void* block, size_t) noexcept { OxObj::doFree(block); }

void operator delete(void* block, const std::nothrow_t&) noexcept { OxObj::doFree(block); }

void operator delete[](void* block, const std::nothrow_t&) noexcept { OxObj::doFree(block); }

void operator delete(void* block, std::align_val_t) noexcept { OxObj::doFree(block); }

void operator delete[](void* block, std::align_val_t) noexcept { OxObj::doFree(block); }

void operator delete(void* block, size_t, std::align_val_t) noexcept { OxObj::doFree(block); }

void operator delete[](void* block, size_t, std::align_val_t) noexcept { OxObj::doFree(block); }

void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { OxObj::doFree(block); }

void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { OxObj::doFree(block); }
