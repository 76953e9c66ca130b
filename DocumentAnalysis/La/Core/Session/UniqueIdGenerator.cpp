/*
 * Hands out ids by post-increment, INT_MAX - 1 being the last before the error, and zeroes the
 * calling thread's counters.
 */
#include "Core/Session/UniqueIdGenerator.h"

#include <climits>

#include "OxObj/Exception.h"

int TakeUniqueId(int& counter) {
    if (counter == INT_MAX) {
        OX_INTERNAL_ERROR_AT("UniqueIdGenerator", 50);
        return counter;
    }
    return counter++;
}

void CUniqueIdGenerator::ResetAll() {
    for (CSelfRegisterListNode* node = First(); node != nullptr; node = node->Next()) {
        // The unchecked downcast relies on every node in the list being a generator.
        static_cast<CUniqueIdGenerator*>(node)->counter = 0;
    }
}
