// The entry of an executable built on the library.
#include "OxObj/ExecutableMain.h"

#include "OxObj/Exception.h"
#include "OxObj/Module.h"

namespace OxObj {

int RunExecutable(const std::function<int()>& mainRoutine) {
    if (!AttachExecutable()) {
        BeginStaticPart();
        return -1;
    }
    int result = -1;
    try {
        result = mainRoutine();
    } catch (CException* exception) {
        Warning(exception);
        exception->Delete();
        result = -1;
    }
    BeginStaticPart();
    return result;
}

} // namespace OxObj
