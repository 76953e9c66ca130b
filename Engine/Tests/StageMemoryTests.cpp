// The recognise stage's memory set-up: a Leptonica image made once it ran
// (the recogniser's as much as ours) has its memory faulted in when it is
// made, so its rows are not first mapped to the system's page of zeros and
// copied on their first write, which interrupts the other cores of the
// process.
#include <gtest/gtest.h>

#include <leptonica/allheaders.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>

#include "StageMemory.h"

namespace EngineTesting {

namespace {

long MinorFaultsOfThisThread() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

size_t PageBytes() { return static_cast<size_t>(::sysconf(_SC_PAGESIZE)); }

// Reads, then writes, one byte of every memory page of the bytes.
void UseEveryPage(volatile unsigned char* data, size_t bytes) {
    unsigned sum = 0;
    for (size_t at = 0; at < bytes; at += PageBytes()) {
        sum += data[at];
    }
    for (size_t at = 0; at < bytes; at += PageBytes()) {
        data[at] = static_cast<unsigned char>(sum);
    }
}

// A grey image of rows about one memory page long that end in pad bits, so
// that Leptonica reads into nearly every memory page of it as it makes it;
// larger than any block the allocator takes from its arenas once the stage
// set it up, so it is mapped afresh.
const int imageWidth = 4001;
const int imageHeight = 4000;

} // namespace

TEST(StageMemory, ImagesMadeAfterTheSetUpFaultEachMemoryPageOnce) {
    Engine::SetUpStageMemory();
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "pixCreate" : "pixCreateNoInit");
        const long before = MinorFaultsOfThisThread();
        PIX* pix = cleared ? pixCreate(imageWidth, imageHeight, 8) : pixCreateNoInit(imageWidth, imageHeight, 8);
        ASSERT_NE(pix, nullptr);
        const size_t bytes = sizeof(l_uint32) * static_cast<size_t>(pixGetWpl(pix)) * pixGetHeight(pix);
        UseEveryPage(reinterpret_cast<volatile unsigned char*>(pixGetData(pix)), bytes);
        const long faults = MinorFaultsOfThisThread() - before;
        pixDestroy(&pix);
        // Memory first mapped to the page of zeros faults twice a page: on
        // Leptonica's read and again on the first write.
        const long pages = static_cast<long>(bytes / PageBytes());
        EXPECT_LT(faults, pages + pages / 4);
    }
}

TEST(StageMemory, WrittenMemoryIsFaultedInWritable) {
    Engine::SetUpStageMemory();
    const size_t bytes = 64u << 20; // mapped afresh, whatever the allocator's settings
    auto* memory = static_cast<unsigned char*>(Engine::WrittenImageMemory(bytes));
    ASSERT_NE(memory, nullptr);
    const long before = MinorFaultsOfThisThread();
    UseEveryPage(memory, bytes);
    EXPECT_LE(MinorFaultsOfThisThread() - before, 2);
    std::free(memory);
}

} // namespace EngineTesting
