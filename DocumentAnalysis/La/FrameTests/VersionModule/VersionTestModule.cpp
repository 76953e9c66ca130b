// A module whose start-up ends, as that of LA.so does, with the library's
// check of the base library version, here over the version given when the
// module is built (LA_TEST_REPORTED_VERSION): it loads as LA.so would under
// a base library that reports that version.
#include "OxObj/Module.h"
#include "Core/Session/OxbelObjectsVersionCheck.h"

OXOBJ_MODULE(nullptr, nullptr)

namespace {

const COxbelObjectsVersionCheck versionCheck(LA_TEST_REPORTED_VERSION);

} // namespace
