// The entry of the main program Calvex: leaves the start-up's static part
// (ending with -1 when a start-up initialiser failed) and runs the main
// routine, whose exception is shown as a warning with the exit code -1.
#include "CalvexApp.h"

#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "Win/Version.h"

OXOBJ_MODULE(nullptr, nullptr)

CALVEX_VERSION_INFO("FileDescription=Zentu PDF Calvex 3.0", "FileVersion=3.0.0.0", "ProductVersion=3.0.0.0",
                    "ProductName=Zentu PDF Calvex 3.0", "CompanyName=Zentu", "InternalName=Calvex",
                    "OriginalFilename=Calvex");

int main() {
    if (!OxObj::AttachExecutable()) {
        OxObj::BeginStaticPart();
        return -1;
    }
    int result = -1;
    try {
        result = ApplicationMain();
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
        result = -1;
    }
    OxObj::BeginStaticPart();
    return result;
}
