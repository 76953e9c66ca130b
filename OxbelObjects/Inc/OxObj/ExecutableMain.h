// The entry of an executable built on the library.
#pragma once

#include <functional>

namespace OxObj {

// Attaches the executable (ending with -1 when one of its static
// initialisers failed), runs the main routine, reports a library exception
// that escapes it as a warning (the result is then -1), and enters the static
// part again for the static destructors. Returns the result for main.
int RunExecutable(const std::function<int()>& mainRoutine);

} // namespace OxObj
