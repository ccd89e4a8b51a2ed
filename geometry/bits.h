// Bit test of figure-type masks and figure flags.
#pragma once

#include "platform/types.h"

// True when bit n of the mask is set. Bit numbers outside 0..31 are never
// set (a figure type code t is tested as bit t - 1, so type 0 asks for bit -1).
inline bool IsBitSet(int n, DWORD mask)
{
    if (n < 0 || n > 31) return false;
    return (mask >> n) & 1u;
}
