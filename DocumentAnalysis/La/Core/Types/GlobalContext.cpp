/*
 * Holds one context per thread, so Current, Reset and the scaling act on the calling thread's
 * values.
 */
#include "Core/Types/GlobalContext.h"

#include <cstdint>

#include "OxObj/Rational.h"

namespace LA7 {

namespace {
// The context of the thread's analysis call.
thread_local CGlobalContext currentContext;
} // namespace

CGlobalContext& CGlobalContext::Current() { return currentContext; }

void CGlobalContext::Reset() { currentContext = CGlobalContext(); }

int ScaleByResolution(int numerator, int denominator) {
    // Widened before the division: resolution 300 with 1/8 gives 37.5, floored to 37.
    const OxObj::rational scaled(static_cast<std::int64_t>(currentContext.resolution) * numerator,
                                 static_cast<std::int64_t>(denominator));
    return scaled.Floor();
}

} // namespace LA7
