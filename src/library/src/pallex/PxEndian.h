// Byte-order reversal of 32-bit words.
#pragma once
#include "PxMemory.h"

inline PxUint32 PxSwap32(PxUint32 v) { return PxMemSwapOrder32(v); }
