// A module whose static initialiser raises an internal error at line 42:
// it must be refused.
#include "OxObj/Exception.h"
#include "OxObj/Module.h"

namespace {

const bool raised = OxObj::GenerateInternalError(OxObj::IET_Assert, u"", u"", __FILE__, 42, 0);

} // namespace

OXOBJ_MODULE(nullptr, nullptr)
