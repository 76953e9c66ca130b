// A library with the exports of a resource module whose version block does
// not say "Resource DLL": it must never be taken as one.
#include "Win/Version.h"

#include "../ResourceExports/TestResourceExports.h"

CALVEX_VERSION_INFO("FileDescription=Resource DLL helper", "FileVersion=1.0.0.3");

namespace {

const CTestMessage testMessages[] = {
        {u"CURRENT_LANGUAGE_NAME", u"Impostor"},
        {u"ERR_FILE_NOT_FOUND", u"must never be shown"},
};
const int testMessageCount = sizeof testMessages / sizeof testMessages[0];

} // namespace
