// The version block of the test program: its messages are shown as boxes
// (the tests install a recording box), whatever its output is.
#include "Win/Version.h"

CALVEX_VERSION_INFO("FileDescription=Base library tests", "MessageHandler=MESSAGEBOX");
