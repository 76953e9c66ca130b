/*
 * Clears one mask's bits, then sets the other's, so set wins where both overlap.
 */
#include "OptionGroup.h"


namespace Engine {

DWORD COptionGroup::ModifyAttributes(DWORD clear, DWORD set) {
    attributes = (attributes & ~clear) | set;
    return attributes;
}

} // namespace Engine
