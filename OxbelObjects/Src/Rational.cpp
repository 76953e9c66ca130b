// Errors of the fraction construction.
#include "OxObj/Rational.h"

#include "OxObj/Exception.h"
#include "OxObj/Messages.h"

namespace OxObj {

void RationalDivideByZero() { GenerateCheck(ERR_DIVIDE_ZERO); }

void RationalOverflow() { GenerateCheck(ERR_RATIONAL_OVERFLOW); }

} // namespace OxObj
