#include "EngineSettings.h"

#include <algorithm>

#include "OxObj/Module.h"
#include "OxObj/Setup.h"

namespace Engine {

namespace {

const int defaultPageCacheSize = 4;
// A page of a document renders in well under a second; a minute is far
// beyond any real page and ends a page that would render for ever.
const int defaultPageRenderSeconds = 60;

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

} // namespace Engine
