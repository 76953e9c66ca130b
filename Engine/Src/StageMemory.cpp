#include "StageMemory.h"

#include <leptonica/allheaders.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace Engine {

namespace {

// The allocator's arenas the process may have. A thread that allocates while
// another holds its arena moves to another arena, or makes one, and every
// arena keeps the page-sized buffers freed in it for its own later use: with
// the allocator's default (eight arenas a core) a long run's workers come to
// use more and more arenas, and its peak memory grows with its page count
// (and with the machine's load). Shared arenas cost the workers no time
// measurably: a page's work is far longer than its allocations.
const int allocatorArenas = 2;
// The size from which the allocator maps a buffer of its own for each block
// and gives it back to the system when it is freed. The allocator's default
// rises to the largest block freed so far, so that after the first page
// image is freed every later page's images and working buffers come from the
// arenas, which cannot give back a free stretch with a live block above it:
// the memory kept free there grows with the pages that pass through. A fixed
// size keeps the page images (a grey page at 200 dpi is more than this) out
// of the arenas; smaller blocks stay there, where they cost no system call.
const int allocatorMappedBlockBytes = 4 * 1024 * 1024;

} // namespace

void* WrittenImageMemory(size_t bytes) {
    auto* memory = static_cast<unsigned char*>(std::malloc(bytes));
    if (memory == nullptr) {
        return nullptr;
    }
    // One byte a memory page is enough to have each page faulted in
    // writable; Leptonica clears or fills what it needs itself.
    static const size_t pageBytes = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    for (size_t at = 0; at < bytes; at += pageBytes) {
        memory[at] = 0;
    }
    return memory;
}

void SetUpStageMemory() {
    static std::once_flag setUp;
    std::call_once(setUp, [] {
        ::mallopt(M_ARENA_MAX, allocatorArenas);
        ::mallopt(M_MMAP_THRESHOLD, allocatorMappedBlockBytes);
        // An image made before is freed by the same free.
        ::setPixMemoryManager(&WrittenImageMemory, [](void* memory) { std::free(memory); });
    });
}

} // namespace Engine
