#pragma once

// Opens the legacy pipeline's global context (Core/Types/GlobalContext.h) for one
// piece of work: one legacy pipeline run, or one use by a stage that calls the
// legacy builders. The previous values come back when the scope ends, also when
// the work ends by an exception; scopes nest and restore in reverse order.

#include "Core/Types/GlobalContext.h"

namespace LA7 {

// The SingDet switch of the session's page flags: the page is treated with the
// SingDet settings.
constexpr unsigned SessionFlagSingDet = 0x1000;
// The legacy-only switch of the session's page flags.
constexpr unsigned SessionFlagLegacyOnly = 0x20;
// The switch that lifts whole text blocks out of pictures (instead of single text objects).
constexpr unsigned SessionFlagLiftTextBlocks = 0x8000;

class CGlobalContextScope {
public:
    // Saves the four values, marks the context active with the given resolution and,
    // when the current session has its first parameter object (the page flags), sets
    // the SingDet flag from its bit 0x1000 and the SingDet detection to its negation;
    // without that object both keep their values.
    explicit CGlobalContextScope(int resolution);
    ~CGlobalContextScope();
    CGlobalContextScope(const CGlobalContextScope&) = delete;
    CGlobalContextScope& operator=(const CGlobalContextScope&) = delete;

private:
    CGlobalContext saved;
};

// Bit 0x20 (legacy analysis only) of the page flags of the current session; false
// outside a session or when the session has no page flags object.
bool TestSessionParamsFlag();
// Whether the current session has page flags with every bit of the mask set.
bool TestSessionFlags(unsigned mask);

} // namespace LA7
