/*
 * Starts each text block with a new run collection of its own.
 */
#include "EngineHost/PageObjectsImpl.h"

#include "HostLayout.h"

namespace EngineHost {

CPageTextBlock::CPageTextBlock() : runs(new CObjectCollection) {}

} // namespace EngineHost
