// The check, made at the end of the library's start-up, that the running
// base library is the one the library was built for.
#pragma once

// The base library version this library is built for.
inline constexpr int RequiredOxbelObjectsVersion = 904;

// A static object of the module's start-up: another version is an internal
// error ("OxbelObjStatic" 117), which inside the static part sets the error
// flag, so that the module's load is refused.
class COxbelObjectsVersionCheck {
public:
    // Checks the running base library.
    COxbelObjectsVersionCheck();
    // Checks the version a base library reports.
    explicit COxbelObjectsVersionCheck(int reportedVersion);
};
