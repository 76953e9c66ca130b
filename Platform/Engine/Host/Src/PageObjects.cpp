/*
 * Gives each new page text block its own run collection.
 */
#include "EngineHost/PageObjects.h"

#include "HostLayout.h"

namespace EngineHost {

CPageTextBlock::CPageTextBlock() : runs(new CObjectCollection) {}

} // namespace EngineHost
