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
// "RecognitionWorkers": how many pages the recognise stage works on at once,
// each on its own thread (0 or less, the default: as many as the cores this
// process may run on, UsableCores). Read anew by every stage run.
int RecognitionWorkers();
// "RecognizeBarcodes": whether a conversion looks for barcodes on its pages
// and keeps their values (default false). Read anew by every stage run.
bool RecognizeBarcodes();
// "LegacyBlocksOnly": whether a conversion has the layout library find the
// blocks of its pages with the legacy block analysis alone instead of
// letting every page model compete (default false). Read anew by every
// stage run.
bool LegacyBlocksOnly();
// "LiftTextFromPictures": whether a conversion has the layout analysis take
// the text it finds inside pictures (a poster's lines on a photograph) out
// as text of its own instead of leaving it in the picture (default false).
// Read anew by every stage run.
bool LiftTextFromPictures();
// The number of cores this process may run on (its CPU affinity; at least 1).
int UsableCores();

} // namespace Engine
