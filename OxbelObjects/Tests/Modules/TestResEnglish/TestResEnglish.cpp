// A resource module of a test language family: it names its language and
// carries a file error, a message every family carries and one no message
// object uses.
#include "Win/Version.h"

#include "../ResourceExports/TestResourceExports.h"

CALVEX_VERSION_INFO("FileDescription=resource dll", "FileVersion=1.0.0.1");

namespace {

const CTestMessage testMessages[] = {
        {u"CURRENT_LANGUAGE_NAME", u"Test English"},
        {u"ERR_FILE_NOT_FOUND", u"File %0 not found"},
        {u"TEST_EMPTY_TEXT", u""},
        {u"TEST_SHARED_MESSAGE", u"from the English module"},
        {u"TEST_UNUSED_MESSAGE", u"nobody asks for this"},
};
const int testMessageCount = sizeof testMessages / sizeof testMessages[0];

} // namespace
