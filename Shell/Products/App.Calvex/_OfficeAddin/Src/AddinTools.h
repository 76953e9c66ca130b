// The add-in library's module bookkeeping and the calls by name it makes.
#pragma once

#include "SharedToolset/DispatchCalls.h"

namespace AddinTools = DispatchCalls;

// The module lock count: every live add-in object and every LockServer(TRUE) holds one unit.
LONG& AddinModuleLocks();

// Inside a catch block: reports the exception under way to the component log
// (with its text as error information) and deletes it; an exception of an
// unknown kind is logged as such. Nothing is thrown.
void ReportCurrentException();
