/*
 * Checks at construction that the base library reports exactly version 904, so a newer 905 fails
 * like an older 903.
 */
#include "Core/Session/OxbelObjectsVersionCheck.h"

#include "OxObj/Exception.h"
#include "OxObj/Module.h"

COxbelObjectsVersionCheck::COxbelObjectsVersionCheck() : COxbelObjectsVersionCheck(OxObj::GetOxbelObjectsVersion()) {}

COxbelObjectsVersionCheck::COxbelObjectsVersionCheck(int reportedVersion) {
    if (reportedVersion != RequiredOxbelObjectsVersion) {
        OX_INTERNAL_ERROR_AT("OxbelObjStatic", 117);
    }
}
