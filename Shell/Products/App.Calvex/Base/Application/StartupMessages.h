// The main program's messages and errors by name, built before the main routine.
#pragma once

#include "OxObj/Messages.h"
#include "Base/Application/StartupMessageList.h"

#define CALVEX_DECLARE_MESSAGE(name, parameters) extern const OxObj::CMessage name;
#define CALVEX_DECLARE_ERROR(name, parameters) extern const OxObj::CError name;
CALVEX_STARTUP_MESSAGES(CALVEX_DECLARE_MESSAGE, CALVEX_DECLARE_ERROR)
#undef CALVEX_DECLARE_MESSAGE
#undef CALVEX_DECLARE_ERROR

// One row per message object of the program, in declaration order.
struct CStartupMessageRow {
    const OxObj::CMessage* Message;
    bool IsError;
};
const CStartupMessageRow* GetStartupMessages(int& count);
