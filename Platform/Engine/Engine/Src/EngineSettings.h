// The engine's settings, under the section "Engine" of the user's settings.
#pragma once

#include "PageRenderDevice.h"

namespace Engine {

// "PageCacheSize": how many rendered pages a batch keeps for a view or the
// next stage to ask for again (at least 1; default 4).
int PageCacheSize();
// "PageRenderSeconds": how long one page may take to render (default 60;
// 0 means no limit), with the page's image budget: the limits of every
// page render.
CRenderLimits PageRenderLimits();

} // namespace Engine
