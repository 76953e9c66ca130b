// Error reports of the arrays, kept out of line so the templates stay small.

#include "OxObj/Array.h"

#include "OxObj/Exception.h"

namespace OxObj {

void ArrayRangeError() { OX_INTERNAL_ERROR(); }

void PointerArrayRangeError(int line) { OX_INTERNAL_ERROR_AT("PointerArray", line); }

void ArraySelfMoveError() { OX_INTERNAL_ERROR(); }

} // namespace OxObj
