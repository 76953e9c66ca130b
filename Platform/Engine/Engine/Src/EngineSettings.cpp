#include "EngineSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "OxObj/Module.h"
#include "OxObj/Setup.h"

namespace Engine {

namespace {

const int defaultPageCacheSize = 4;
// A page of a document renders in well under a second; a minute is far
// beyond any real page and ends a page that would render for ever.
const int defaultPageRenderSeconds = 60;
// By default the stage follows the cores other processes leave free.
const int defaultRecognitionWorkers = 0;
// How long the load of other processes is watched before a stage that
// follows the free cores starts: a few ticks of the kernel's clock.
const std::chrono::milliseconds loadSampleInterval(200);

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
    if (workers > 0) {
        return workers;
    }
    const long machineCores = ::sysconf(_SC_NPROCESSORS_ONLN);
    return FreeCoreWorkers(UsableCores(), machineCores > 0 ? static_cast<int>(machineCores) : UsableCores(),
                           CoresBusyElsewhere(loadSampleInterval));
}

bool RecognizeBarcodes() {
    // Not cached: a change applies to the next run.
    return OxObj::IsLibraryInitialized() &&
           OxObj::CSetup<bool>(u"Engine", u"RecognizeBarcodes", false, OxObj::ST_User).Get();
}

bool LegacyBlocksOnly() {
    // Not cached: a change applies to the next run.
    return OxObj::IsLibraryInitialized() &&
           OxObj::CSetup<bool>(u"Engine", u"LegacyBlocksOnly", false, OxObj::ST_User).Get();
}

int FreeCoreWorkers(int usableCores, int machineCores, double busyElsewhere) {
    const int free = machineCores - static_cast<int>(std::lround(std::max(0.0, busyElsewhere)));
    return std::max(1, std::min(usableCores, free));
}

double CoresBusyElsewhere(std::chrono::milliseconds interval) {
    const auto sample = [](long long& machineBusy, long long& ownBusy) {
        // The first line of /proc/stat: the ticks of every core, per kind.
        std::ifstream stat("/proc/stat");
        std::string label;
        long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
        stat >> label >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
        machineBusy = user + nice + system + irq + softirq;
        // This process's user and system ticks: fields 14 and 15, after the
        // command name in parentheses (which may hold spaces).
        std::ifstream self("/proc/self/stat");
        std::string line;
        std::getline(self, line);
        const size_t end = line.rfind(')');
        std::istringstream fields(end == std::string::npos ? std::string() : line.substr(end + 2));
        std::string field;
        long long own = 0;
        for (int i = 3; i <= 15 && fields >> field; i++) {
            if (i >= 14) {
                own += std::atoll(field.c_str());
            }
        }
        ownBusy = own;
        return static_cast<bool>(stat) && label == "cpu" && end != std::string::npos;
    };
    long long machineBefore = 0, ownBefore = 0, machineAfter = 0, ownAfter = 0;
    const auto start = std::chrono::steady_clock::now();
    if (!sample(machineBefore, ownBefore)) {
        return 0;
    }
    std::this_thread::sleep_for(interval);
    if (!sample(machineAfter, ownAfter)) {
        return 0;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (seconds <= 0 || ticksPerSecond <= 0) {
        return 0;
    }
    const long long others = (machineAfter - machineBefore) - (ownAfter - ownBefore);
    return std::max(0.0, static_cast<double>(others) / ticksPerSecond / seconds);
}

} // namespace Engine
