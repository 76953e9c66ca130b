// The per-kind counter of object identifiers. Each kind of object that needs
// ids owns one thread-local generator; every analysis session resets all of
// its thread's to 0, so ids are 0, 1, 2 ... per kind and unique within one
// call, whatever calls run on other threads at the same time.
#pragma once

#include "Core/Session/SelfRegisterListNode.h"

// The id to hand out for counter, which then advances by one. A counter that
// would overflow is an internal error ("UniqueIdGenerator" 50) and stays as it is.
int TakeUniqueId(int& counter);

class CUniqueIdGenerator : public CSelfRegisterListNode {
public:
    // Starts at 0 and joins its thread's list of generators.
    CUniqueIdGenerator() = default;

    // The next id of the kind (see TakeUniqueId).
    int GetNextId() { return TakeUniqueId(counter); }

    // Sets the counter of every generator in the list back to 0.
    static void ResetAll();

private:
    int counter = 0;
};
