#pragma once

// Runs a call that must raise an internal error and tells under which source name it
// was raised ("" when it raised none).

#include <string>

#include "OxObj/Exception.h"

template <class TCall>
std::string InternalErrorSourceOf(TCall call) {
    try {
        call();
    } catch (OxObj::CInternalError* error) {
        const std::string source = error->SourceName().ToUtf8();
        error->Delete();
        return source.empty() ? std::string("?") : source;
    }
    return std::string();
}
