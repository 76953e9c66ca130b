// Per-thread state of the library start-up and error reporting.
#pragma once

namespace OxObj {

struct CThreadRecord {
    // An error could not be thrown and was shown instead; stays set.
    bool errorFlag = false;
    // Inside a module's static part.
    bool inStaticPart = false;
    // The report guard's flags: an exception is being raised; a report box is open.
    bool raising = false;
    bool showingBox = false;
    // How many times the error flag was set.
    int errorFlagCount = 0;
};

// The calling thread's record, zeroed at its first use.
CThreadRecord& GetThreadRecord();

} // namespace OxObj
