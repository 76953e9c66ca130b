// A module that loads: it reports its static initialiser, its entry routine,
// its start and end callbacks and its static destructor to the test program
// that loaded it. It carries a message table and strings of its own.
#include "OxObj/Module.h"

#include "../ResourceExports/TestResourceExports.h"

extern "C" __attribute__((weak)) void OxObjTestRecordEvent(const char* event);

namespace {

const CTestMessage testMessages[] = {
        {u"TEST_GOOD_MODULE_TEXT", u"from the good module itself"},
};
const int testMessageCount = sizeof testMessages / sizeof testMessages[0];

void Record(const char* event) {
    if (OxObjTestRecordEvent) {
        OxObjTestRecordEvent(event);
    }
}

void Start() { Record("GoodModule.Start"); }

void End() { Record("GoodModule.End"); }

BOOL Entry(HINSTANCE, DWORD reason, void*) {
    Record(reason == OxObj::ModuleProcessAttach ? "GoodModule.Entry.Attach" : "GoodModule.Entry.Detach");
    return TRUE;
}

const bool staticInitialiserRan = [] {
    Record(OxObj::IsInsideStaticPart() ? "GoodModule.StaticInit.Inside" : "GoodModule.StaticInit.Outside");
    return true;
}();

struct CStaticObject {
    ~CStaticObject() {
        Record(OxObj::IsInsideStaticPart() ? "GoodModule.StaticExit.Inside" : "GoodModule.StaticExit.Outside");
    }
} staticObject;

} // namespace

OXOBJ_MODULE_WITH_ENTRY(Start, End, Entry)
