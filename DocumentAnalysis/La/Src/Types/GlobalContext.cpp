/*
 * Holds the one current context and scales fractions by its resolution.
 */
#include "Src/Types/GlobalContext.h"

#include <cstdint>

#include "OxObj/Rational.h"

namespace LA7 {

namespace {
CGlobalContext currentContext;
}

CGlobalContext& CGlobalContext::Current() { return currentContext; }

void CGlobalContext::Reset() { currentContext = CGlobalContext(); }

int ScaleByResolution(int numerator, int denominator) {
    // The 64-bit product cannot overflow. At resolution 300, 1/7 gives 42 and -1/7 gives -43.
    const OxObj::rational scaled(static_cast<std::int64_t>(currentContext.resolution) * numerator,
                                 static_cast<std::int64_t>(denominator));
    return scaled.Floor();
}

} // namespace LA7
