// The base library's message boxes while the main window is up: questions
// and error messages show as boxes of the window library over the program's
// windows, for the user to answer, where they would otherwise be written to
// the standard error and answered with their default button (the
// unsaved-changes question when the window closes, a conversion refused
// because its output is locked).
#pragma once

#include "OxObj/Exception.h"
#include "OxObj/MessageHandlers.h"

class CWindowMessageBoxes {
public:
    // The boxes are the window library's from now until destruction, for
    // every thread without a message handler of its own.
    CWindowMessageBoxes();
    ~CWindowMessageBoxes();
    CWindowMessageBoxes(const CWindowMessageBoxes&) = delete;
    CWindowMessageBoxes& operator=(const CWindowMessageBoxes&) = delete;

private:
    OxObj::TMessageBoxHandler previous;
    OxObj::CMessageHandlerSwitcher boxes;
};
