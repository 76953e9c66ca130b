// The launcher's command line: its own arguments joined so that the main
// program receives each one unchanged, followed by the create-PDF switch.
#pragma once

#include <string>
#include <vector>

namespace Launcher {

// One argument quoted as the platform's programs split a command line: an
// argument without blanks or quotes stays as it is; any other is put in
// double quotes, with a backslash before each quote and the backslashes that
// precede a quote or the closing quote doubled.
std::u16string QuoteArgument(const std::u16string& argument);

// The arguments joined by blanks, then " -C" (also when there are none).
std::u16string MainProgramParameters(const std::vector<std::u16string>& arguments);

} // namespace Launcher
