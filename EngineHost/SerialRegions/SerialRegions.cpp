// Parallel regions that OpenMP would run on a team of one thread, run here as
// a plain call on the calling thread.
//
// Tesseract's recogniser opens an OpenMP parallel region for every step of
// its networks (hundreds of thousands a page). Our recognition workers allow
// no active parallel level on their threads (CTesseractEngines), so each of
// these regions gets a team of one; the GNU runtime still builds and ends a
// team for it, and its closing barrier wakes the team with a system call,
// even when nobody can be waiting. On a virtual machine that call is dear:
// about a tenth of a conversion's processor time went into it.
//
// The program exports the four entry points Tesseract calls, and the two
// queries of the thread's place in its team, ahead of the runtime. A region
// that may not be active on this thread (its active level has reached the
// thread's limit: exactly when the runtime would give it a team of one) runs
// here on the caller; any other region goes on to the runtime itself, found
// with RTLD_NEXT, so a thread that asks for parallel teams still gets them.
#include <dlfcn.h>

namespace {

// The current serial region of this thread: how deep they nest, and for a
// region of sections, the next section and their number (sections count from
// 1; 0 means none left).
struct CSerialRegion {
    int depth = 0;
    bool sections = false;
    unsigned nextSection = 0;
    unsigned sectionCount = 0;
};

thread_local CSerialRegion serialRegion;

// The runtime's own definition of an entry point (the next one after this
// program's); null where no runtime is loaded.
template <typename TFunction>
TFunction* RuntimeFunction(const char* name) {
    return reinterpret_cast<TFunction*>(::dlsym(RTLD_NEXT, name));
}

using TLevelQuery = int();

// Whether a region opened now would get a team of one: the runtime allows no
// more active levels on this thread (or there is no runtime at all).
bool RegionMayNotBeActive() {
    static TLevelQuery* const activeLevel = RuntimeFunction<TLevelQuery>("omp_get_active_level");
    static TLevelQuery* const maxActiveLevels = RuntimeFunction<TLevelQuery>("omp_get_max_active_levels");
    return serialRegion.depth > 0 || activeLevel == nullptr || maxActiveLevels == nullptr ||
           activeLevel() >= maxActiveLevels();
}

// Runs a region's body on this thread, as the only member of its team.
void RunSerially(void (*body)(void*), void* data, bool sections, unsigned sectionCount) {
    const CSerialRegion outer = serialRegion;
    serialRegion.depth = outer.depth + 1;
    serialRegion.sections = sections;
    serialRegion.nextSection = 1;
    serialRegion.sectionCount = sectionCount;
    body(data);
    serialRegion = outer;
}

} // namespace

extern "C" {

using TParallel = void(void (*)(void*), void*, unsigned, unsigned);
using TParallelSections = void(void (*)(void*), void*, unsigned, unsigned, unsigned);
using TSectionsNext = unsigned();
using TSectionsEnd = void();

__attribute__((visibility("default"))) void GOMP_parallel(void (*body)(void*), void* data, unsigned threads,
                                                          unsigned flags) {
    static TParallel* const runtime = RuntimeFunction<TParallel>("GOMP_parallel");
    if (runtime == nullptr || RegionMayNotBeActive()) {
        RunSerially(body, data, false, 0);
        return;
    }
    runtime(body, data, threads, flags);
}

__attribute__((visibility("default"))) void GOMP_parallel_sections(void (*body)(void*), void* data, unsigned threads,
                                                                   unsigned count, unsigned flags) {
    static TParallelSections* const runtime = RuntimeFunction<TParallelSections>("GOMP_parallel_sections");
    if (runtime == nullptr || RegionMayNotBeActive()) {
        RunSerially(body, data, true, count);
        return;
    }
    runtime(body, data, threads, count, flags);
}

// The next section of the region for this thread: in a serial region every
// section in order, then 0.
__attribute__((visibility("default"))) unsigned GOMP_sections_next() {
    if (serialRegion.depth > 0 && serialRegion.sections) {
        return serialRegion.nextSection <= serialRegion.sectionCount ? serialRegion.nextSection++ : 0;
    }
    static TSectionsNext* const runtime = RuntimeFunction<TSectionsNext>("GOMP_sections_next");
    return runtime != nullptr ? runtime() : 0;
}

// The end of a region's sections: nothing to wait for in a serial region.
__attribute__((visibility("default"))) void GOMP_sections_end_nowait() {
    if (serialRegion.depth > 0 && serialRegion.sections) {
        return;
    }
    static TSectionsEnd* const runtime = RuntimeFunction<TSectionsEnd>("GOMP_sections_end_nowait");
    if (runtime != nullptr) {
        runtime();
    }
}

__attribute__((visibility("default"))) int omp_get_thread_num() {
    if (serialRegion.depth > 0) {
        return 0;
    }
    static TLevelQuery* const runtime = RuntimeFunction<TLevelQuery>("omp_get_thread_num");
    return runtime != nullptr ? runtime() : 0;
}

__attribute__((visibility("default"))) int omp_get_num_threads() {
    if (serialRegion.depth > 0) {
        return 1;
    }
    static TLevelQuery* const runtime = RuntimeFunction<TLevelQuery>("omp_get_num_threads");
    return runtime != nullptr ? runtime() : 1;
}

} // extern "C"
