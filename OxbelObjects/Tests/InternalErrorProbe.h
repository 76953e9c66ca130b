// Runs code that is expected to raise an internal error and tells where it
// was raised.
#pragma once

#include <string>

#include "OxObj/Exception.h"

namespace StringsTest {

struct CInternalErrorSeen {
    bool raised = false;
    std::u16string source;
    int line = 0;
};

template <class TAction>
CInternalErrorSeen ProbeInternalError(TAction action) {
    CInternalErrorSeen seen;
    try {
        action();
    } catch (OxObj::CInternalError* error) {
        seen.raised = true;
        seen.source = std::u16string(error->SourceName().View());
        seen.line = error->Line();
        error->Delete();
    }
    return seen;
}

} // namespace StringsTest
