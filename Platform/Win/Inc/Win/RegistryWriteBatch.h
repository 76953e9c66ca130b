// A scope whose registry changes are written once, at its end: many values
// stored together cost one write of each hive they change, or none when
// they leave its text as it was.
#pragma once

#include "Win/Registry.h"

namespace Win {

class CRegistryWriteBatch {
public:
    CRegistryWriteBatch() { BeginRegistryWriteBatch(); }
    ~CRegistryWriteBatch() {
        if (!ended) {
            EndRegistryWriteBatch();
        }
    }
    CRegistryWriteBatch(const CRegistryWriteBatch&) = delete;
    CRegistryWriteBatch& operator=(const CRegistryWriteBatch&) = delete;

    // Ends the scope now; the first error of the hives' writes.
    LONG End() {
        ended = true;
        return EndRegistryWriteBatch();
    }

private:
    bool ended = false;
};

} // namespace Win
