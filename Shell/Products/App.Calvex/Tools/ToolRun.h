// The base library started with the product's registry roots around the work
// of one of the program's drawing tools, and ended after it; a library
// exception the work raises is reported as a warning.
#pragma once

#include <functional>

#include "OxObj/Exception.h"
#include "OxObj/Module.h"
#include "Base/Application/StartupSettings.h"

// The work's result, or 1 when the library cannot start or the work raised.
inline int RunWithLibrary(const std::function<int()>& work) {
    if (!OxObj::AttachExecutable()) {
        OxObj::BeginStaticPart();
        return 1;
    }
    int result = 1;
    if (OxObj::Initialize(ProductRegistryKey, ProductRegistryKey)) {
        try {
            result = work();
        } catch (OxObj::CException* exception) {
            OxObj::Warning(exception);
            exception->Delete();
        }
        OxObj::Clean();
    }
    OxObj::BeginStaticPart();
    return result;
}
