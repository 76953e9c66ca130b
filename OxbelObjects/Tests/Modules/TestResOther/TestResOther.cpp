// A resource module without a language name, carrying the shared message of
// the test families with a text of its own.
#include "Win/Version.h"

#include "../ResourceExports/TestResourceExports.h"

CALVEX_VERSION_INFO("FileDescription=Resource DLL", "FileVersion=1.0.0.2");

namespace {

const CTestMessage testMessages[] = {
        {u"TEST_OTHER_ONLY", u"only in the other module"},
        {u"TEST_SHARED_MESSAGE", u"from the other module"},
        {u"TEST_UNUSED_MESSAGE", u"also unused"},
};
const int testMessageCount = sizeof testMessages / sizeof testMessages[0];

} // namespace
