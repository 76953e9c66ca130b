// The launcher's command line.
#include "LauncherCommandLine.h"

namespace Launcher {

std::u16string QuoteArgument(const std::u16string& argument) {
    if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string::npos) {
        return argument;
    }
    std::u16string quoted = u"\"";
    size_t backslashes = 0;
    for (char16_t c : argument) {
        if (c == u'\\') {
            backslashes++;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped.
        quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        quoted += c;
    }
    // Before the closing quote the backslashes are doubled.
    quoted.append(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

std::u16string MainProgramParameters(const std::vector<std::u16string>& arguments) {
    std::u16string parameters;
    for (const std::u16string& argument : arguments) {
        if (!parameters.empty()) {
            parameters += u' ';
        }
        parameters += QuoteArgument(argument);
    }
    return parameters + u" -C";
}

} // namespace Launcher
