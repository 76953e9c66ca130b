// The PDF reader's password questions put to the add-images callback.
#pragma once

#include <string>

#include "Engine/Callbacks.h"

namespace Engine {

// Answers the reader's password questions from the add-images callback. A
// callback that gives the same wrong password again would be asked forever:
// the file is given up instead.
struct CPasswordQuestion {
    IBatchAddImagesCallback* callback;
    OxObj::CUnicodeString path;
    std::string previous;
    bool repeated = false;
};

// The reader's password question: false when the callback gives up, or
// repeats a password that was already refused (then `repeated` is set).
bool AskAddImagesCallback(void* context, int attempt, std::string& password);

} // namespace Engine
