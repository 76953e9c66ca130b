// Slots of the engine interfaces that the engine does not offer: each keeps
// its place in the slot order and raises an internal error when called.
#pragma once

#define ENGINE_RESERVED_SLOT(n) virtual void ReservedSlot##n() = 0;
#define ENGINE_RESERVED_BODY(n)                                                                                        \
    void ReservedSlot##n() override { OX_INTERNAL_ERROR(); }
