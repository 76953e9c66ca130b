// Command-line splitting and switch tests.
#include "OxObj/CommandLine.h"

#include "OxObj/WideText.h"

namespace OxObj {

namespace {

// The code splits a command line into the program and its arguments and tests whether an argument
// is a switch. The helpers read zero-terminated text from a pointer, append to a string and return
// where they stopped, and ParseCommandLine chains them.
bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t'; }

// The program: quotes only group, backslashes stay as they are.
const WCHAR* ParseProgram(const WCHAR* p, CUnicodeString& arg) {
    bool inQuotes = false;
    for (; *p && (inQuotes || !IsBlank(*p)); p++) {
        if (*p == u'"') {
            inQuotes = !inQuotes;
        } else {
            arg += *p;
        }
    }
    return p;
}

// Backslashes are special only before a quote: each pair gives one, and an odd one left over makes
// the quote literal. Three and a quote give one backslash and a quote; two and a quote give one
// backslash and switch quoting. Inside quotes, a doubled quote gives one quote and quoting goes
// on.
const WCHAR* ParseArgument(const WCHAR* p, CUnicodeString& arg) {
    bool inQuotes = false;
    while (*p) {
        int backslashes = 0;
        while (*p == u'\\') {
            backslashes++;
            p++;
        }
        if (*p == u'"') {
            for (int i = 0; i < backslashes / 2; i++) {
                arg += u'\\';
            }
            if (backslashes % 2 == 1) {
                arg += u'"';
                p++;
            } else if (inQuotes && p[1] == u'"') {
                arg += u'"';
                p += 2;
            } else {
                inQuotes = !inQuotes;
                p++;
            }
            continue;
        }
        // Written before the end test, so trailing backslashes are kept.
        for (int i = 0; i < backslashes; i++) {
            arg += u'\\';
        }
        if (!*p || (IsBlank(*p) && !inQuotes)) {
            break;
        }
        arg += *p++;
    }
    return p;
}

const WCHAR* SkipBlanks(const WCHAR* p) {
    while (IsBlank(*p)) {
        p++;
    }
    return p;
}

} // namespace

void ParseCommandLine(const WCHAR* commandLine, CArray<CUnicodeString>& args) {
    // Cleared first, so null or blank input gives an empty list.
    args.DeleteAll();
    if (!commandLine) {
        return;
    }
    const WCHAR* p = SkipBlanks(commandLine);
    if (!*p) {
        return;
    }
    CUnicodeString program;
    p = ParseProgram(p, program);
    args.Add(program);
    // Each round starts on a non-blank character and so moves forward. An empty pair of quotes
    // still adds an empty argument.
    for (p = SkipBlanks(p); *p; p = SkipBlanks(p)) {
        CUnicodeString arg;
        p = ParseArgument(p, arg);
        args.Add(arg);
    }
}

// Without a name any switch matches. A negative length compares the whole text; otherwise only the
// first characters count, so "output" with length 3 accepts -out and /OUTFILE.
bool IsSwitch(const CUnicodeString& arg, const WCHAR* name, int length) {
    if (arg.Length() < 2 || (arg[0] != u'-' && arg[0] != u'/')) {
        return false;
    }
    if (!name) {
        return true;
    }
    const WCHAR* text = arg.Ptr() + 1;
    if (length < 0) {
        return WideCompareNoCase(text, name) == 0;
    }
    return arg.Length() - 1 >= length && WideLength(name) >= length && WideCompareNoCase(text, name, length) == 0;
}

} // namespace OxObj
