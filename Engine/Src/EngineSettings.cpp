#include "EngineSettings.h"

#include <algorithm>
#include <sched.h>

#include "OxObj/Module.h"
#include "OxObj/Setup.h"

namespace Engine {

namespace {

const int defaultPageCacheSize = 4;
// A page of a document renders in well under a second; a minute is far
// beyond any real page and ends a page that would render for ever.
const int defaultPageRenderSeconds = 60;
// By default the stage has a worker for every core the process may run on.
const int defaultRecognitionWorkers = 0;

// The user's value; the default in a process whose program has not started
// the base library (it has no user settings root then).
int ValueOf(const OxObj::CCacheSetup<int>& setting, int defaultValue) {
    return OxObj::IsLibraryInitialized() ? setting.Get() : defaultValue;
}

} // namespace

int PageCacheSize() {
    static OxObj::CCacheSetup<int> setting(u"Engine", u"PageCacheSize", defaultPageCacheSize, OxObj::ST_User);
    return std::max(1, ValueOf(setting, defaultPageCacheSize));
}

CRenderLimits PageRenderLimits() {
    static OxObj::CCacheSetup<int> setting(u"Engine", u"PageRenderSeconds", defaultPageRenderSeconds, OxObj::ST_User);
    CRenderLimits limits;
    limits.timeLimit = std::chrono::seconds(std::max(0, ValueOf(setting, defaultPageRenderSeconds)));
    return limits;
}

int UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof(cores), &cores) != 0) {
        return 1;
    }
    return std::max(1, CPU_COUNT(&cores));
}

int RecognitionWorkers() {
    int workers = defaultRecognitionWorkers;
    if (OxObj::IsLibraryInitialized()) {
        // Not cached: a change applies to the next run.
        workers = OxObj::CSetup<int>(u"Engine", u"RecognitionWorkers", defaultRecognitionWorkers, OxObj::ST_User).Get();
    }
    // Not fewer when other processes keep cores busy: the workers then get
    // their share of those cores from the scheduler, where a count cut to the
    // idle cores would leave the run one core (one worker) on a busy machine.
    return workers > 0 ? workers : UsableCores();
}

namespace {

// A boolean setting of the engine's section, false before the base library
// is set up. Not cached: a change applies to the next run.
bool EngineSwitch(const char16_t* name) {
    return OxObj::IsLibraryInitialized() && OxObj::CSetup<bool>(u"Engine", name, false, OxObj::ST_User).Get();
}

} // namespace

bool RecognizeBarcodes() { return EngineSwitch(u"RecognizeBarcodes"); }

bool LegacyBlocksOnly() { return EngineSwitch(u"LegacyBlocksOnly"); }

bool LiftTextFromPictures() { return EngineSwitch(u"LiftTextFromPictures"); }

} // namespace Engine
