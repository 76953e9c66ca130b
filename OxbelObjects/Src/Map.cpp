// Hash sizes and the error reports of the hash containers.

#include "OxObj/Map.h"

#include "OxObj/Exception.h"

namespace OxObj {

namespace {

// Primes near successive powers of two, each about twice the one before.
const int hashSizes[] = {31,      53,       97,       193,      389,       769,       1543,      3079,      6151,
                         12289,   24593,    49157,    98317,    196613,    393241,    786433,    1572869,   3145739,
                         6291469, 12582917, 25165843, 50331653, 100663319, 201326611, 402653189, 805306457, 1610612741};

} // namespace

int UpperPrimeNumber(int n) {
    for (int size : hashSizes) {
        if (size > n) {
            return size;
        }
    }
    OX_INTERNAL_ERROR_AT("HashTable", 72);
    return hashSizes[sizeof(hashSizes) / sizeof(hashSizes[0]) - 1];
}

void HashKeyNotFoundError() { OX_INTERNAL_ERROR(); }

} // namespace OxObj
