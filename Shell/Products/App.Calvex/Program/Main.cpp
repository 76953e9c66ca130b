// The entry of the main program Calvex: leaves the start-up's static part
// (ending with -1 when a start-up initialiser failed) and runs the main
// routine, whose exception is shown as a warning with the exit code -1.
#include "Runs/Application/CalvexApp.h"

#include "OxObj/ExecutableMain.h"
#include "OxObj/Module.h"
#include "Win/Version.h"

OXOBJ_MODULE(nullptr, nullptr)

CALVEX_VERSION_INFO("FileDescription=Zentu PDF Calvex 3.0", "FileVersion=3.0.0.0", "ProductVersion=3.0.0.0",
                    "ProductName=Zentu PDF Calvex 3.0", "CompanyName=Zentu", "InternalName=Calvex",
                    "OriginalFilename=Calvex");

int main() {
    return OxObj::RunExecutable([] { return ApplicationMain(); });
}
