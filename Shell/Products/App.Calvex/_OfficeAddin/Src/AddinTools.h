// The add-in library's module bookkeeping and the calls by name it makes.
#pragma once

#include "SharedToolset/DispatchCalls.h"

namespace AddinTools = DispatchCalls;

// The module lock count: every live add-in object and every LockServer(TRUE) holds one unit.
LONG& AddinModuleLocks();
