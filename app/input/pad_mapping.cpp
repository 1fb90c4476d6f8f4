/*
 * Takes the pad's plain button set first and exchanges a and b in the result.
 */
#include "app/input/pad_mapping.hpp"

namespace marvex {

ButtonSet buttons_from_pad(const PadReading& pad, SwapAb swap)
{
    return apply_swap(buttons_from_pad(pad), swap);
}

} // namespace marvex
