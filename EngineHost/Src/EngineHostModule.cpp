// EngineHost.so is a module of the base library: its static part opens
// before the registrations of Registration.cpp run and closes when the
// module is attached (LoadModule, or AttachExecutable of a program linked
// with it); a registration that failed refuses the module.
#include "OxObj/Module.h"

OXOBJ_MODULE(nullptr, nullptr)
