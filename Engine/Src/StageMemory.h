// The memory of the recognise stage's page-sized buffers, set up once a
// process before any worker starts: the allocator's arenas and the size from
// which it maps a block of its own (so that a long run's peak does not grow
// with its page count), and the memory of every Leptonica image, the
// recogniser's included.
//
// A mapped block is the system's shared page of zeros until it is written.
// Leptonica reads the last word of every row of a new image before it writes
// it, so each memory page of a large image is first mapped to the page of
// zeros and then copied on the write; with workers on several cores each such
// copy interrupts every other core that runs the process, to drop the old
// mapping there. An image's memory written before Leptonica sees it is faulted
// in once, by its own thread, and interrupts no other core.
#pragma once

#include <cstddef>

namespace Engine {

// Sets the allocator and Leptonica's image memory up, the first time only;
// arenas made already stay, no more are made. Raises nothing.
void SetUpStageMemory();

// bytes of the run time's heap with every memory page of them written
// (their contents otherwise undefined), or null when there is no memory:
// Leptonica's image allocator once SetUpStageMemory ran. Freed by free.
void* WrittenImageMemory(size_t bytes);

} // namespace Engine
